#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <source_location>
#include <string>

#include "link/CommandTable.h"
#include "link/ErreurScanner.h"
#include "link/FenetreSumG.h"
#include "link/RegistreAdc.h"
#include "link/RegistreSpi.h"
#include "link/ScannerAbstrait.h"
#include "link/TQScsiEmbarque.h"
#include "link/TimingsCCD.h"
#include "runtime/ConfigurationTq4400.h"

class CLamp;

// The scanner's low-level command set: one method per scanner command, each a uniform frame
// around one exchange of the device link. Ahead of most commands the scanner's error record is
// polled so scanner-side errors reach the error handlers; a failed exchange raises the
// communication error 0xC002 through SetGS_Error and returns false.
class CScannerTq4400BasNiveau : public CScannerAbstrait, public CTQScsiEmbarque
{
  public:
    static constexpr int GS_ERREUR_COMMUNICATION = 0xC002;
    static constexpr std::uint32_t TAILLE_STATUS = 1232;
    static constexpr std::uint32_t TAILLE_CONFIG = sizeof(SConfigurationTq4400);
    static constexpr std::uint32_t TAILLE_SCAN_PHOTO = 132;
    static constexpr std::uint32_t TAILLE_INFO_DEBUG = 64;
    static constexpr std::uint32_t TAILLE_STATUS_LAMPE = 56;
    static constexpr std::uint32_t TAILLE_EEPROM = 255;
    static constexpr std::uint32_t TAILLE_CONSIGNES_PV = 28;
    // The largest size in bytes the scanner's current FIFO may report: every FIFO read is bounded
    // by it, and a size above it is a scanner answering nonsense.
    static constexpr std::uint32_t TAILLE_FIFO_MAX = 1u << 20;
    static constexpr std::uint32_t TAILLE_CONSIGNES_PV_APS = 52;
    static constexpr std::uint32_t TAILLE_INFO_ACQ = 20;
    static constexpr std::uint32_t TAILLE_DEBUT_AUTOFOCUS = 16;
    static constexpr std::uint32_t TAILLE_INFO_MAGNETIQUE = 32768;
    static constexpr std::uint32_t TAILLE_GAINS_ADC = 24;
    static constexpr std::uint32_t TAILLE_DESCRIPTEUR = 12;
    static constexpr std::uint32_t TAILLE_PARAM_PRNU = 20;
    static constexpr std::uint32_t TAILLE_LOG = 64012;
    static constexpr std::uint32_t TAILLE_DUMP = 64012;
    static constexpr std::uint32_t TAILLE_INFO_CODEUR = 8;
    static constexpr std::uint32_t TAILLE_TOP_CODEUR = 8;
    static constexpr int NB_ENTREES_LUT = 4096;
    static constexpr int ENTREES_PAR_BLOC_LUT = 64;

    CScannerTq4400BasNiveau(HWND fenetreClient, const char* nomDevice);
    CScannerTq4400BasNiveau(HWND fenetreClient, int indexDevice);
    ~CScannerTq4400BasNiveau() override;

    // Enumeration with this driver's model table, for the driver's exported enumeration.
    static HRESULT EnumereScanners(int capacite, ZSCANScannerInfo* infos, int* nbInfos);

    // The lamp object is built with the lamp unit (CreeLampe is defined there); it is created on
    // first use and dropped by a reset or with this object. Each user holds it for its whole call, so
    // a reset or a control call from the host never frees it under the worker.
    std::shared_ptr<CLamp> CreeLampe();
    std::shared_ptr<CLamp> Donne_Lampe() const;
    void DetruitLampe();

    virtual void HardwareErrorExist(SErreurScanner erreur);
    virtual void HardwareWarningExist(SErreurScanner erreur);
    virtual void SetGS_Error(int code, int action);
    // The pending GS error (0 none) and a code's text; the scanner object answers them.
    virtual int GetGS_Error();
    virtual std::string GetGS_ErrorText(int code) const;

    bool ERR_Status_ErreurScanner();

    // General, scan and data commands.
    bool GEN_Control_Scan();
    bool GEN_Control_PauseScan(bool pause);
    bool GEN_Control_StopScan();
    bool GEN_Control_AnnuleScan();
    bool GEN_Control_InfoDebug(std::uint8_t index, const void* info64);
    bool GEN_Control_ResolutionScan(std::uint8_t resolution);
    bool GEN_Control_InitModeSimu(std::uint8_t param1, std::uint32_t param2);
    bool GEN_Control_ScanPhoto(const void* parametres132);
    bool GEN_Control_Test(std::uint8_t test);
    bool GEN_Control_Mode(std::uint8_t mode);
    bool GEN_Control_DebutBoucle();
    bool GEN_Control_FinBoucle();
    bool TEST_SPI(std::uint8_t valeur);
    bool GEN_Control_PC_Restarted();
    bool GEN_Control_SetParam(std::uint8_t index, std::uint32_t valeur);
    bool GEN_Control_LBA(std::uint8_t canal, std::uint32_t adresseBloc);

    bool GEN_Status_Version(std::uint32_t* version);
    bool GEN_Status(void* status1232);
    // Callers pass the data channel (0 colour, 1 infrared) and read that channel's free memory in bytes.
    bool GEN_Status_ScanPhoto(std::uint8_t photo, std::uint32_t* etat);
    bool GEN_Status_ScanEnCours(std::uint32_t* enCours);
    bool GEN_Status_EtatLectureDataScan(std::uint8_t canal, std::uint32_t* etat);
    bool GEN_Status_InfoDebug(std::uint8_t index, void* info64);
    bool GEN_Status_ResolutionScan(std::uint32_t* resolution);
    bool GEN_Status_TailleDataScan(std::uint8_t canal, std::uint32_t* taille);
    bool GEN_Config(void* config52);
    // Reads the window's values into sortie[0 .. fin - debut); capacite is sortie's size.
    bool GEN_Status_SumG(const SFenetreSumG& fenetre, std::uint32_t* sortie, std::uint32_t capacite);
    bool GEN_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags);
    bool GEN_IR_Status_LectureDataScan(void* tampon, std::uint32_t longueur, std::uint8_t flags);
    int GEN_Donne_NbPixelsParLigne(const TimingsCCD& fenetre, int resolution);

    // Lamp, film carrier and peripheral commands.
    bool Peripherique_Control_Signature(std::uint8_t peripherique);
    bool SPI_Control_EcritureReg(std::uint8_t module, std::uint32_t registre, std::uint32_t valeur);
    bool SPI_Control_LectureReg(std::uint8_t module, std::uint32_t registre);
    bool FL_Control_Position(std::uint8_t position);
    bool FL_Control_Lampe_Config(std::uint32_t secondesSteady, std::uint32_t secondesOff,
                                 std::uint32_t secondes3, std::uint32_t secondes4);
    bool FL_Control_Lampe_Reset();
    bool FL_Control_Lampe(std::uint32_t millivolt, bool infrarouge, std::uint32_t troisieme);
    bool FC_Control_Reset(std::uint8_t valeur);
    bool Peripherique_Control_LectureData(const void* donnees, std::uint32_t longueur);
    bool FC_Control_NiveauxFilm(std::uint32_t valeur);
    bool FC_Control_DetecteCartouche(bool detecte);
    bool FC_Control_Ejecte();
    bool FC_Control_PourcentNiveauFilm(std::uint32_t pourcent);

    bool Peripherique_Statut_Signature_Byte(std::uint8_t signature[3]);
    bool SPI_Status_LectureReg(std::uint8_t module, std::uint32_t registre, SRegistreSpi* resultat);
    bool FL_Status_Position(std::uint32_t* position);
    bool FL_Status_Lampe(void* status56);
    bool FC_Status_FilmPresent(std::uint32_t* present);
    bool FC_Status_Version(std::uint32_t* version);
    bool FC_Status_Type(std::int32_t* type);
    bool FC_FilmAPSEnCartouche(std::uint32_t* enCartouche);
    bool FC_Status_ConfigDone(std::uint32_t* fait);
    bool Peripherique_Status_LectureData(void* donnees, std::uint32_t longueur);
    bool FC_Status_VerifDone(std::uint32_t* fait);
    bool FC_Status_NbBytesToProgram(std::uint32_t* reste);
    // niveaux receives 8 bytes per level; capacite is its size in levels.
    bool FC_Status_NiveauxFilm(std::uint32_t nbNiveaux, bool drapeau, void* niveaux, std::uint32_t capacite);
    bool FC_Status_Nouveau(std::uint32_t* nouveau);
    bool Peripherique_Statut_Programme_EEPROM(std::uint32_t* etat);
    bool Peripherique_Get_EEPROM_Content(void* contenu255);
    bool SPI_Status_VersionModule(std::uint8_t module, std::uint8_t* premier, std::uint8_t* second);

    // Motor, APS, interface and slide carrier commands.
    bool MT_Control_Position(std::int32_t position);
    bool MT_Control_PositionZero();
    bool MT_Control_AjouteDelta(std::int32_t delta);
    bool MT_Control_Allume(std::uint8_t valeur, std::uint8_t drapeau);
    bool MT_Control_Eteint();
    bool MT_Control_ConsignesPV(const void* consignes28);
    bool MT_Calibration_Jeu();
    bool MT_Compensation_Jeu(std::int32_t compensation);
    bool MT_APS_Control_Allume(std::uint32_t valeur);
    bool MT_APS_Control_Eteint();
    bool MT_APS_Control_ConsignesPV_APS(const void* consignes52, std::uint8_t param1);
    bool MT_APS_Control_Engage();
    bool MT_APS_Control_P4();
    bool MT_APS_Control_TimingsCCD(std::uint8_t param1, const TimingsCCD& timings);
    bool MT_APS_Control_Recherche_Perfo(std::uint8_t valeur);
    bool MT_APS_Control_Degage();
    bool MT_APS_Control_PositionneAPS(std::int32_t position);
    bool INT_Control_InfoAcq(const void* info20);
    bool INT_Control_Reinit(bool drapeau);
    bool DIA_Control_ZeroChariot();
    bool DIA_Control_DebutAutofocus(const void* parametres16);
    bool DIA_Control_PositionAutofocus(std::uint8_t position);
    bool DIA_Control_StopAutofocus();
    bool DIA_Control_ConsigneAutofocus(std::uint8_t consigne);

    bool MT_Status_EstAllume(std::uint32_t* allume);
    bool MT_Status_ConsignesPV(void* consignes28);
    bool MT_Status_DelaisHsync(std::uint32_t nb, std::uint32_t* valeurs);
    bool MT_Status_TopMoteurCourant(std::int32_t* top);
    bool MT_Status_TableauCourantsAPS(std::uint32_t nb, std::uint32_t* valeurs);
    bool MT_Status_TableauPWM(std::uint32_t nb, std::uint32_t* valeurs);
    bool INT_Status_Fifo(std::uint32_t nb, std::uint32_t* valeurs);
    bool INT_Status_TailleFifo(std::uint32_t* taille);
    bool MT_Status_TopMoteurFinPrescan(std::int32_t* top);
    bool MT_Status_Jeu(std::int32_t* jeu);
    bool MT_Status_InfoMagnetique(void* tampon32768);
    bool MT_APS_Status_EtatEngagement(std::uint32_t* etat);
    bool MT_APS_Status_P4(std::uint32_t* etat);
    bool MT_APS_Status_EtatDegagement(std::uint32_t* etat);
    bool MT_APS_Status_EtatPosition(std::uint32_t* etat);
    bool MT_APS_Status_Recherche_Perfo(std::uint32_t* etat);
    bool DIA_Status_ZeroChariot(std::uint32_t* etat);
    bool DIA_Status_Autofocus(std::uint32_t* etat);
    bool DIA_Status_TailleAutofocus(std::uint32_t* taille);
    bool DIA_Status_NbLignesAutofocus(std::uint32_t* nbLignes);
    // One value per line into valeurs[0 .. nbLignes); capacite is valeurs' size.
    bool DIA_Status_ValeursAutofocus(std::uint32_t nbLignes, std::uint32_t* valeurs, std::uint32_t capacite);
    bool DIA_Status_PositionAutofocus(std::uint32_t* position);
    bool DIA_Status_ZeroChariotInstanne(std::uint32_t* etat);

    // Register, memory, timing and look-up table commands.
    bool ACEX_Control_EcritureReg(std::uint8_t registre, std::uint32_t valeur);
    bool ADC_Control_EcritureReg(SRegistreAdc ordre);
    bool ADC_Control_Gains(std::uint8_t frontal, const void* gains24);
    // Adjusts the caller's record (window after the line start, multiple of 8) before sending.
    bool CCD_Control_TimingRegs(TimingsCCD& timings);
    bool CCD_Control_ValeursTiming(const TimingsCCD& valeurs);
    bool CPU_Control_PurgeSCSI();
    bool DMA_Control_DebutTransfert();
    bool DMA_Control_FinTransfert();
    bool DMA_Control_TransfertSRAM(const void* descripteur12);
    bool FIFO_Control_EnvoiDonnees(const void* descripteur12);
    bool MAX_Control_EcritureReg(std::uint8_t registre, std::uint32_t valeur);
    bool PRNU_Control_Debut(const void* parametres20);
    bool SRAM_Control_Ecriture(const void* descripteur12);
    bool SRAM_Control_Ecriture_Lut(std::uint8_t table, std::uint32_t premiereEntree,
                                   const std::uint16_t* entrees64);

    bool ACEX_Status_LectureReg(std::uint8_t registre, std::uint32_t* valeur);
    bool ADC_Status_LectureReg(std::uint8_t frontal, std::uint32_t registre, std::uint32_t* valeur);
    bool ADC_Status_Gains(std::uint8_t frontal, void* gains24);
    bool CCD_Status_TimingRegs(TimingsCCD* timings);
    bool CPU_Status_LectureRegistreSCSI(std::uint8_t adresse, std::uint32_t masque, std::uint32_t* valeur);
    bool DMA_Status_Transfert(std::uint32_t* etat);
    bool MAX_Status_LectureReg(std::uint8_t registre, std::uint32_t* valeur);
    bool SRAM_Status_Lecture(std::uint32_t adresse, std::uint32_t* valeur);
    bool PRNU_Status_EnCours(std::uint32_t* enCours);

    // Black levels are triplets (colours 0, 1, 2) of 32-bit values, one per CCD pixel.
    bool SRAM_Control_Ecriture_LutLogBaseInverse();
    bool SRAM_Control_Ecriture_LutLog(int digitsParDO, const std::uint32_t* niveauxNoir, int nbPixels);
    bool SRAM_Control_Ecriture_LutLog_NiveauxNoir(int digitsParDO, const double valeurTheorique[3],
                                                  const std::uint32_t* niveauxNoir, const double offsets[3],
                                                  int nbPixels);
    bool SRAM_Control_Ecriture_LutLin(double pente, int debut);
    bool SRAM_Control_Ecriture_NiveauxNoir(const std::uint32_t* niveauxNoir, int nbPixels, int premierPixel,
                                           const std::uint32_t references[3]);

    // Encoder, error, log, dump and flash file commands.
    bool ERR_Status_(SErreurPosition* position);
    bool ERR_Log(void* log64012);
    bool Dump_FilmLevel(void* dump64012);
    bool DUMP_Datagramme(void* dump64012);
    bool DUMP_Coders(void* dump64012);
    bool CDR_Status_NbInfos(std::uint32_t* nb);
    // Records land at sortie[premier .. premier + nb); capacite is sortie's size in records.
    bool CDR_Status_TabInfos(std::uint32_t premier, std::uint32_t nb, void* sortie, std::uint32_t capacite);
    bool CDR_Status_TimeStamp(std::uint8_t selecteur, std::uint32_t premier, std::uint32_t nb,
                              std::uint32_t* sortie, std::uint32_t capacite);
    bool CDR_Status_TimeStampSum(std::uint8_t selecteur, std::uint32_t premier, std::uint32_t nb,
                                 std::uint32_t* sortie, std::uint32_t capacite);
    bool CDR_Status_NbTimeStamp(std::uint8_t selecteur, std::uint32_t* nb);
    bool CDR_Status_TopCourant(void* top8);
    bool Flash_Fichier_Ouvre(std::uint32_t fichier, std::uint8_t mode, std::uint32_t* handle);
    bool Flash_Fichier_Ferme(std::uint32_t handle, std::uint32_t* etat);
    bool Flash_Fichier_Lit(std::uint32_t handle, void* donnees, std::uint32_t longueur);
    bool Flash_Fichiers_Efface(std::uint32_t* etat);
    bool Flash_Fichier_EtatEcriture(std::uint32_t* etat);
    bool Flash_Options_EtatCmd(std::uint32_t* etat);

    bool ERR_Positionnement(std::uint32_t code, std::uint32_t action);
    bool DUMP_FilmLevel_Init();
    bool DUMP_Datagramme_Init();
    bool DUMP_Coders_Init();
    bool Flash_Fichier_Ecrit(std::uint32_t handle, const void* donnees, std::uint32_t longueur);
    bool Flash_Fichiers_Reset();
    bool Flash_Options_Ecrit(std::uint8_t option, const void* donnees, std::uint32_t longueur);

  protected:
    // A command as its sender names it: its row of the command table, the trace origin, and the place
    // in the source where the call is written (taken there by default).
    struct SEnvoi
    {
        SEnvoi(eCommande id, std::source_location lieu = std::source_location::current())
            : commande(Donne_Commande(id)), origine("ScanScsi"), lieu(lieu)
        {
        }
        SEnvoi(eCommande id, const char* origine, std::source_location lieu = std::source_location::current())
            : commande(Donne_Commande(id)), origine(origine), lieu(lieu)
        {
        }
        const SCommande& commande;
        const char* origine;
        std::source_location lieu;
    };

    // A trace origin and the place in the source where the call is written.
    struct SOrigine
    {
        SOrigine(const char* nom, std::source_location lieu = std::source_location::current())
            : nom(nom), lieu(lieu)
        {
        }
        const char* nom;
        std::source_location lieu;
    };

    // The command frame: the error poll when the table asks for it, a Debug trace (null format: none),
    // one exchange, and GS error 0xC002 when it fails. Commande sends the table's fixed data size;
    // CommandeComptee `nombre` elements of a counted command. The data area is the caller's output for
    // a status command.
    bool Commande(SEnvoi envoi, std::uint8_t param1, std::uint32_t param2, const void* donnees,
                  const char* format, ...) __attribute__((format(printf, 6, 7)));
    bool CommandeComptee(SEnvoi envoi, std::uint8_t param1, std::uint32_t param2, std::uint32_t nombre,
                         const void* donnees, const char* format, ...) __attribute__((format(printf, 7, 8)));
    bool EnvoieTablesLut(const std::uint16_t (&tables)[3][NB_ENTREES_LUT], std::uint8_t premiereTable,
                         bool traceEchec);
    // nb elements of a counted status command from element premier on, at most 128 per exchange.
    bool LectureParMorceaux(eCommande id, std::uint8_t param1, std::uint32_t premier, std::uint32_t nb,
                            void* sortie, std::source_location lieu = std::source_location::current());
    // Refuses (Error trace, false) a read whose elements would not fit the caller's array.
    bool VerifieCapacite(const char* commande, std::uint64_t fin, std::uint32_t capacite,
                         std::source_location lieu = std::source_location::current());
    void EcritTrace(SOrigine origine, const char* format, ...) __attribute__((format(printf, 3, 4)));

  private:
    bool Cadre(const SEnvoi& envoi, std::uint8_t param1, std::uint32_t param2, std::uint64_t longueur,
               const void* donnees, const char* format, va_list args);

  protected:
    // Shared ownership only so the lamp's deleter comes from the unit that creates it.
    mutable std::mutex m_VerrouLampe;
    std::shared_ptr<CLamp> m_pLampe;
};
