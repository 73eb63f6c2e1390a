#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScannerTestSupport.h"
#include "carriers/ServicesPasseVue.h"
#include "link/ScannerDeTest.h"
#include "platform/profile.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"

// A data root of the test's own with an empty "Tq4400/Constantes" folder, or the shipped files.
class RacineDonnees
{
  public:
    explicit RacineDonnees(bool fichiersLivres = false)
    {
        // The folders must exist before anything is written, since opening an output file does not
        // create them. The copy below then merges the contents of the delivered folder into
        // "Tq4400", because its target is already there.
        std::filesystem::create_directories(m_Racine.path() / "Tq4400" / "Constantes");
        if (fichiersLivres)
            std::filesystem::copy(DossierDonneesLivrees(), m_Racine.path() / "Tq4400",
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
    }

    // Paths under this root, whatever TQ4400_ROOT says later (a test tracer has a root of its own).
    std::string Fichier(const std::string& nom) const { return (m_Racine.path() / "Tq4400" / nom).string(); }
    std::string Constantes() const { return Fichier("Constantes/tq4400data.cst"); }
    std::string Parametres() const { return Fichier("tq4400data.ini"); }

    // Each call builds a new object on the same two files, owned by the caller. Tests that look at
    // saved settings release it before they read the file.
    std::unique_ptr<CGestionDonnees> Nouveau(IServicesPasseVue* services = nullptr, bool sauve = true) const
    {
        return std::make_unique<CGestionDonnees>(services, Constantes(), Parametres(), sauve);
    }

    static void Ecrit(const std::string& chemin, const std::string& texte)
    {
        // The flush for this path comes before the file is replaced, so that the new text is the
        // last thing written here.
        platform::profile_flush(chemin);
        // Binary mode keeps the line ends as given, and earlier contents are dropped. The stream
        // is a temporary, closed at the end of the statement, so the text can be read once the
        // function returns.
        std::ofstream(chemin, std::ios::binary) << texte;
    }

    static std::string Lit(const std::string& chemin, const char* section, const char* cle)
    {
        // A missing key yields a marker instead of an empty string, so a test can tell it from a
        // key with an empty value.
        return platform::profile_read(chemin, section, cle).value_or("<absent>");
    }

  private:
    testsupport::TempRoot m_Racine{"tq_scanner"};
};

// A carrier's scanner that only counts the calibrations asked for: no device behind it, so every
// command fails and every setting reads as none.
class CScannerCalibrationDeTest : public IServicesPasseVue
{
  public:
    bool ForceCalibration(bool force) override
    {
        // Just the calls with force set are counted; a call with false also reports success but
        // leaves the count alone.
        nbCalibrations += force ? 1 : 0;
        return true;
    }
    // Starts at 0 and is not reset by the class, so a test that checks several steps compares
    // differences or clears it.
    int nbCalibrations = 0;

    // Errors are dropped, so GetGS_Error answers 0 even after one has been set.
    void SetGS_Error(int, int) override {}
    int GetGS_Error() override { return 0; }
    std::string GetGS_ErrorText(int) const override { return {}; }
    bool MT_Control_Position(std::int32_t) override { return false; }
    bool MT_Control_Eteint() override { return false; }
    // The status reads return false without writing through their pointers, so the caller's
    // variables keep what they held.
    bool MT_Status_TopMoteurCourant(std::int32_t*) override { return false; }
    bool FC_Control_Ejecte() override { return false; }
    bool SPI_Control_EcritureReg(std::uint8_t, std::uint32_t, std::uint32_t) override { return false; }
    bool SPI_Control_LectureReg(std::uint8_t, std::uint32_t) override { return false; }
    bool SPI_Status_LectureReg(std::uint8_t, std::uint32_t, SRegistreSpi*) override { return false; }
    bool DIA_Control_ZeroChariot() override { return false; }
    bool DIA_Control_DebutAutofocus(const void*) override { return false; }
    bool DIA_Control_PositionAutofocus(std::uint8_t) override { return false; }
    bool DIA_Control_StopAutofocus() override { return false; }
    bool DIA_Control_ConsigneAutofocus(std::uint8_t) override { return false; }
    bool DIA_Status_ZeroChariot(std::uint32_t*) override { return false; }
    bool DIA_Status_ZeroChariotInstanne(std::uint32_t*) override { return false; }
    bool DIA_Status_Autofocus(std::uint32_t*) override { return false; }
    bool DIA_Status_TailleAutofocus(std::uint32_t*) override { return false; }
    bool DIA_Status_NbLignesAutofocus(std::uint32_t*) override { return false; }
    bool DIA_Status_PositionAutofocus(std::uint32_t*) override { return false; }
    bool DIA_Status_ValeursAutofocus(std::uint32_t, std::uint32_t*, std::uint32_t) override { return false; }
    bool ADC_Control_Gains(std::uint8_t, const void*) override { return false; }
    bool CCD_Control_TimingRegs(TimingsCCD&) override { return false; }
    bool INT_Control_InfoAcq(const void*) override { return false; }
    bool INT_Control_Reinit(bool) override { return false; }
    bool GEN_Control_LBA(std::uint8_t, std::uint32_t) override { return false; }
    bool GEN_Status_LectureDataScan(void*, std::uint32_t, std::uint8_t) override { return false; }
    bool GEN_IR_Status_LectureDataScan(void*, std::uint32_t, std::uint8_t) override { return false; }
    int GEN_Donne_NbPixelsParLigne(const TimingsCCD&, int) override { return 0; }
    bool SRAM_Control_Ecriture_LutLogBaseInverse() override { return false; }
    bool CTL_LampeVoltageMedia(bool) override { return false; }
    bool CTL_PositionFiltreMedia(bool, bool) override { return false; }
    void Affecte_Media(int) override {}
    // Besides ForceCalibration, this is the one answer of true in the class.
    bool EstInitDiapoAutorisee() const override { return true; }
    int Donne_ModeAcquisition() const override { return 0; }
    bool Donne_UtiliseSpk() const override { return false; }
    // The value is not kept: Donne_UtiliseSpk stays false after a call with true.
    void Affecte_UtiliseSpk(bool) override {}
    bool EstModeDebug(std::uint32_t) const override { return false; }
    // The braces value-initialise the result, so a structure of plain numbers comes back with
    // zeros.
    ParamAcqIntensite Donne_ParamAcqIntensite(int) const override { return {}; }
    TimingsCCD Donne_TimingsCalibres(int, int) const override { return {}; }
    GainsADC Donne_GainsCalibres(int, int) const override { return {}; }
    std::string Donne_DossierDebug() const override { return {}; }
};
