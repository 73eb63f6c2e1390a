#pragma once
// Every command the driver sends to the scanner, in one table: the command-set senders take their
// numbers, data sizes and error polls from it, and the traffic recorder its names. The simulator
// keeps a table of its own, so that a wrong number here still shows in the tests.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Direction of a command: a monitor block (escape 0x1001) or a control block (0x1002) carries data
// to the scanner, a status block (0x1003) brings data back.
enum class eSens : std::uint8_t
{
    Monitor,
    Control,
    Status,
};

// One enumerator per row of the table, in the same order.
enum class eCommande : std::uint8_t
{
    // Link and boot monitor.
    Ping,
    CPU_Monitor_ProgramLine,
    CPU_Monitor_SDTR,
    CPU_Monitor_DoRam,
    CPU_Monitor_Reset,
    ACEX_Monitor_ProgramLine,
    ACEX_Monitor_Boot,
    Peripherique_Monitor_EcritureBloc,
    Peripherique_Monitor_Programme,
    Peripherique_Monitor_Verifie,
    Peripherique_Monitor_EcritureEEPROM,
    Peripherique_Monitor_LectureEEPROM,
    Peripherique_Monitor_EnvoiDonnees,
    Peripherique_Monitor_LectureSignature,
    ERR_Status_ErreurScanner,
    // General, scan and data.
    GEN_Control_Scan,
    GEN_Control_PauseScan,
    GEN_Control_StopScan,
    GEN_Control_AnnuleScan,
    GEN_Control_InfoDebug,
    GEN_Control_ResolutionScan,
    GEN_Control_InitModeSimu,
    GEN_Control_ScanPhoto,
    GEN_Control_Test,
    GEN_Control_Mode,
    GEN_Control_DebutBoucle,
    GEN_Control_FinBoucle,
    TEST_SPI,
    GEN_Control_PC_Restarted,
    GEN_Control_SetParam,
    GEN_Control_LBA,
    GEN_Status_Version,
    GEN_Status,
    GEN_Status_ScanPhoto,
    GEN_Status_ScanEnCours,
    GEN_Status_EtatLectureDataScan,
    GEN_Status_InfoDebug,
    GEN_Status_ResolutionScan,
    GEN_Status_TailleDataScan,
    GEN_Config,
    GEN_Status_SumG,
    // Lamp, filter, film carrier and peripherals.
    Peripherique_Control_Signature,
    SPI_Control_EcritureReg,
    SPI_Control_LectureReg,
    FL_Control_Position,
    FL_Control_Lampe_Config,
    FL_Control_Lampe_Reset,
    FL_Control_Lampe,
    FC_Control_Reset,
    Peripherique_Control_LectureData,
    FC_Control_NiveauxFilm,
    FC_Control_DetecteCartouche,
    FC_Control_Ejecte,
    FC_Control_PourcentNiveauFilm,
    Peripherique_Statut_Signature_Byte,
    SPI_Status_LectureReg,
    FL_Status_Position,
    FL_Status_Lampe,
    FC_Status_FilmPresent,
    FC_Status_Version,
    FC_Status_Type,
    FC_FilmAPSEnCartouche,
    FC_Status_ConfigDone,
    Peripherique_Status_LectureData,
    FC_Status_VerifDone,
    FC_Status_NbBytesToProgram,
    FC_Status_NiveauxFilm,
    FC_Status_Nouveau,
    Peripherique_Statut_Programme_EEPROM,
    Peripherique_Get_EEPROM_Content,
    // Motors, APS, interface and slide carrier.
    MT_Control_Position,
    MT_Control_PositionZero,
    MT_Control_AjouteDelta,
    MT_Control_Eteint,
    MT_Control_Allume,
    MT_Control_ConsignesPV,
    MT_Calibration_Jeu,
    MT_Compensation_Jeu,
    MT_APS_Control_Eteint,
    MT_APS_Control_Allume,
    MT_APS_Control_ConsignesPV_APS,
    MT_APS_Control_Engage,
    MT_APS_Control_P4,
    MT_APS_Control_TimingsCCD,
    MT_APS_Control_Recherche_Perfo,
    MT_APS_Control_Degage,
    MT_APS_Control_PositionneAPS,
    INT_Control_InfoAcq,
    INT_Control_Reinit,
    DIA_Control_ZeroChariot,
    DIA_Control_DebutAutofocus,
    DIA_Control_PositionAutofocus,
    DIA_Control_StopAutofocus,
    DIA_Control_ConsigneAutofocus,
    MT_Status_EstAllume,
    MT_Status_ConsignesPV,
    MT_Status_DelaisHsync,
    MT_Status_TopMoteurCourant,
    MT_Status_TableauCourantsAPS,
    MT_Status_TableauPWM,
    INT_Status_Fifo,
    INT_Status_TailleFifo,
    MT_Status_TopMoteurFinPrescan,
    MT_Status_Jeu,
    MT_Status_InfoMagnetique,
    MT_APS_Status_EtatEngagement,
    MT_APS_Status_P4,
    MT_APS_Status_EtatDegagement,
    MT_APS_Status_EtatPosition,
    MT_APS_Status_Recherche_Perfo,
    DIA_Status_ZeroChariot,
    DIA_Status_Autofocus,
    DIA_Status_TailleAutofocus,
    DIA_Status_NbLignesAutofocus,
    DIA_Status_ValeursAutofocus,
    DIA_Status_PositionAutofocus,
    DIA_Status_ZeroChariotInstanne,
    // Registers, memories, timings and look-up tables.
    ACEX_Control_EcritureReg,
    ADC_Control_EcritureReg,
    ADC_Control_Gains,
    CCD_Control_TimingRegs,
    CPU_Control_PurgeSCSI,
    DMA_Control_FinTransfert,
    DMA_Control_DebutTransfert,
    DMA_Control_TransfertSRAM,
    FIFO_Control_EnvoiDonnees,
    MAX_Control_EcritureReg,
    PRNU_Control_Debut,
    SRAM_Control_Ecriture,
    SRAM_Control_Ecriture_Lut,
    ACEX_Status_LectureReg,
    ADC_Status_LectureReg,
    ADC_Status_Gains,
    CCD_Status_TimingRegs,
    CPU_Status_LectureRegistreSCSI,
    DMA_Status_Transfert,
    MAX_Status_LectureReg,
    SRAM_Status_Lecture,
    PRNU_Status_EnCours,
    // Encoder, error, log, dumps and flash files.
    ERR_Status_,
    ERR_Log,
    Dump_FilmLevel,
    DUMP_Datagramme,
    DUMP_Coders,
    CDR_Status_NbInfos,
    CDR_Status_TabInfos,
    CDR_Status_TimeStamp,
    CDR_Status_TimeStampSum,
    CDR_Status_NbTimeStamp,
    CDR_Status_TopCourant,
    Flash_Fichier_Ouvre,
    Flash_Fichier_Ferme,
    Flash_Fichier_Lit,
    Flash_Fichiers_Efface,
    Flash_Fichier_EtatEcriture,
    Flash_Options_EtatCmd,
    ERR_Positionnement,
    DUMP_FilmLevel_Init,
    DUMP_Datagramme_Init,
    DUMP_Coders_Init,
    Flash_Fichier_Ecrit,
    Flash_Fichiers_Reset,
    Flash_Options_Ecrit,
    NOMBRE
};

struct SCommande
{
    static constexpr std::int16_t PARAM1_LIBRE = -1;

    eCommande id;
    eSens sens;
    std::uint8_t numero;
    // The param1 that tells this command from others of the same number, or PARAM1_LIBRE.
    std::int16_t param1;
    // Data bytes of the exchange; for a counted command, bytes of one element (1: a byte count).
    std::uint32_t taille;
    bool compte;
    // The command set's frame polls the scanner's error record before the exchange. The link's own
    // senders never poll.
    bool poll;
    const char* nom;

    constexpr std::uint32_t Longueur(std::uint32_t nombre) const { return compte ? taille * nombre : taille; }
};

// The row of a command.
const SCommande& Donne_Commande(eCommande id);

// Every row, in the order of eCommande.
std::span<const SCommande> TableCommandes();

// The command a block carries: the first row of that direction and number whose param1 matches,
// null for a number the driver never sends.
const SCommande* TrouveCommande(eSens sens, std::uint8_t numero, std::uint8_t param1);
