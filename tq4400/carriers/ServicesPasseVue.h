#pragma once

#include <cstdint>
#include <string>

#include "carriers/ParamAcqIntensite.h"
#include "link/GainsADC.h"
#include "link/RegistreSpi.h"
#include "link/TimingsCCD.h"

// What a carrier asks of the scanner it sits in, and no more: the device commands it sends (film motor,
// carrier module registers, slide autofocus, sensor set-up and read-out), the error state, the lamp and
// filter for the media, the calibrated line, the debug modes and the few settings a carrier reads or
// changes. The scanner object implements it; a carrier holds no other view of the scanner.
class IServicesPasseVue
{
  public:
    virtual ~IServicesPasseVue() = default;

    // ---- errors
    virtual void SetGS_Error(int code, int action) = 0;
    virtual int GetGS_Error() = 0;
    virtual std::string GetGS_ErrorText(int code) const = 0;

    // ---- film motor and carrier
    virtual bool MT_Control_Position(std::int32_t position) = 0;
    virtual bool MT_Control_Eteint() = 0;
    virtual bool MT_Status_TopMoteurCourant(std::int32_t* top) = 0;
    virtual bool FC_Control_Ejecte() = 0;
    virtual bool SPI_Control_EcritureReg(std::uint8_t module, std::uint32_t registre,
                                         std::uint32_t valeur) = 0;
    virtual bool SPI_Control_LectureReg(std::uint8_t module, std::uint32_t registre) = 0;
    virtual bool SPI_Status_LectureReg(std::uint8_t module, std::uint32_t registre,
                                       SRegistreSpi* resultat) = 0;

    // ---- slide carriage and autofocus
    virtual bool DIA_Control_ZeroChariot() = 0;
    virtual bool DIA_Control_DebutAutofocus(const void* parametres16) = 0;
    virtual bool DIA_Control_PositionAutofocus(std::uint8_t position) = 0;
    virtual bool DIA_Control_StopAutofocus() = 0;
    virtual bool DIA_Control_ConsigneAutofocus(std::uint8_t consigne) = 0;
    virtual bool DIA_Status_ZeroChariot(std::uint32_t* etat) = 0;
    virtual bool DIA_Status_ZeroChariotInstanne(std::uint32_t* etat) = 0;
    virtual bool DIA_Status_Autofocus(std::uint32_t* etat) = 0;
    virtual bool DIA_Status_TailleAutofocus(std::uint32_t* taille) = 0;
    virtual bool DIA_Status_NbLignesAutofocus(std::uint32_t* nbLignes) = 0;
    virtual bool DIA_Status_PositionAutofocus(std::uint32_t* position) = 0;
    virtual bool DIA_Status_ValeursAutofocus(std::uint32_t nbLignes, std::uint32_t* valeurs,
                                             std::uint32_t capacite) = 0;

    // ---- sensor set-up and read-out
    virtual bool ADC_Control_Gains(std::uint8_t frontal, const void* gains24) = 0;
    virtual bool CCD_Control_TimingRegs(TimingsCCD& timings) = 0;
    virtual bool INT_Control_InfoAcq(const void* info20) = 0;
    virtual bool INT_Control_Reinit(bool drapeau) = 0;
    virtual bool GEN_Control_LBA(std::uint8_t canal, std::uint32_t adresseBloc) = 0;
    virtual bool GEN_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags) = 0;
    virtual bool GEN_IR_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags) = 0;
    virtual int GEN_Donne_NbPixelsParLigne(const TimingsCCD& fenetre, int resolution) = 0;
    virtual bool SRAM_Control_Ecriture_LutLogBaseInverse() = 0;

    // ---- lamp and filter for the current media
    virtual bool CTL_LampeVoltageMedia(bool force) = 0;
    virtual bool CTL_PositionFiltreMedia(bool init, bool attente) = 0;

    // ---- settings and state
    virtual void Affecte_Media(int media) = 0;
    virtual bool ForceCalibration(bool force) = 0;
    virtual bool EstInitDiapoAutorisee() const = 0;
    virtual int Donne_ModeAcquisition() const = 0;
    virtual bool Donne_UtiliseSpk() const = 0;
    virtual void Affecte_UtiliseSpk(bool utilise) = 0;
    virtual bool EstModeDebug(std::uint32_t bits) const = 0;
    virtual ParamAcqIntensite Donne_ParamAcqIntensite(int type) const = 0;
    virtual TimingsCCD Donne_TimingsCalibres(int masque, int set) const = 0;
    virtual GainsADC Donne_GainsCalibres(int masque, int set) const = 0;
    // Where the driver's debug files go (created when missing), ending with a separator.
    virtual std::string Donne_DossierDebug() const = 0;
};
