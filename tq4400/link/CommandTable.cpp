/*
 * Describes the scanner's commands in one constant table and finds a row in two ways.
 * Donne_Commande goes from an eCommande straight to its row, because the row number is the
 * enumeration value; a compile-time check holds the table to that. TrouveCommande goes the other
 * way, from direction, number and param1 to the first row that fits, so the order of rows also
 * decides between variants of one number. TableCommandes hands out the whole table for reading.
 * Nothing here sends a command or changes at run time.
 */
#include "link/CommandTable.h"

#include <iterator>

namespace
{

using E = eCommande;
// A command number means something only together with its direction: 0x01 is CPU_Monitor_SDTR
// under Monitor, GEN_Control_Scan under Control and GEN_Status under Status. The column decides,
// not the name: Peripherique_Monitor_LectureSignature is a Control row. Monitor rows use the
// numbers 0x00 to 0x0B, once each, and none of them asks for the error poll.
constexpr eSens M = eSens::Monitor;
// Control is the one direction where a number can have several rows: 0x01, 0x09, 0x0B, 0x43, 0x50
// and 0x76. Their param1 tells them apart; under 0x01, for instance, 0 is GEN_Control_Scan, 1
// GEN_Control_PauseScan, 2 GEN_Control_StopScan and 3 GEN_Control_AnnuleScan. A new row that
// reuses a number needs a param1 of its own, or a place after the fixed ones if it is LIBRE.
constexpr eSens C = eSens::Control;
// Each Status row has a nonzero data size and a number of its own within this direction. The verb
// in a name does not give the direction: Flash_Fichier_Ouvre and Flash_Fichiers_Efface are Status
// rows, while Flash_Fichier_Ecrit is a Control row that shares the number 0xB0 with the first.
constexpr eSens S = eSens::Status;
// In the param1 column, LIBRE lets TrouveCommande accept any byte, where a plain number accepts
// that byte alone. A 0 is therefore a real condition, not a blank: FL_Status_Position, with 0, is
// not found for a param1 of 1, while FL_Control_Position, with LIBRE, is. The 16-bit type is wider
// than the byte it is compared with, which leaves room for a marker that no param1 can equal.
constexpr std::int16_t LIBRE = SCommande::PARAM1_LIBRE;
// With FIXE the size column is the whole length of the data: 132 bytes for GEN_Control_ScanPhoto,
// and 0 for a command that carries none, such as Ping.
constexpr bool FIXE = false;
// With COMPTE the size column is the length of one element, and the total depends on how many are
// transferred: ten elements of FC_Status_NiveauxFilm, at 8 bytes each, make 80 bytes. For rows
// with a size of 1, such as Flash_Fichier_Lit, the count is the number of bytes. Changing a row
// between FIXE and COMPTE changes what its size means, so the two columns must be edited together.
constexpr bool COMPTE = true;
// Marks a command to be preceded by the error poll. Most Control and Status rows have it,
// including the DUMP init commands, whose matching dump reads do not.
constexpr bool POLL = true;
// Besides the Monitor rows, this marks Ping, TEST_SPI, GEN_Status_Version,
// GEN_Control_PC_Restarted, the ACEX register commands, the two SCSI ones, the dump reads, and the
// ERR rows other than ERR_Positionnement. The choice is made row by row and does not follow from
// the direction or the size, so a new row needs its own decision.
constexpr bool SANS_POLL = false;

// Columns: command, direction, number, param1 of a variant (LIBRE: any), data bytes (per element when
// counted), fixed or counted, error poll first, name.
// clang-format off
constexpr SCommande TABLE[] = {
    {E::Ping,                                  C, 0x00, 0,     0,     FIXE,   SANS_POLL, "Ping"},
    {E::CPU_Monitor_ProgramLine,               M, 0x00, LIBRE, 1,     COMPTE, SANS_POLL, "CPU_Monitor_ProgramLine"},
    {E::CPU_Monitor_SDTR,                      M, 0x01, 0,     0,     FIXE,   SANS_POLL, "CPU_Monitor_SDTR"},
    {E::CPU_Monitor_DoRam,                     M, 0x02, 0,     0,     FIXE,   SANS_POLL, "CPU_Monitor_DoRam"},
    {E::CPU_Monitor_Reset,                     M, 0x03, 0,     0,     FIXE,   SANS_POLL, "CPU_Monitor_Reset"},
    {E::ACEX_Monitor_ProgramLine,              M, 0x04, LIBRE, 1,     COMPTE, SANS_POLL, "ACEX_Monitor_ProgramLine"},
    {E::ACEX_Monitor_Boot,                     M, 0x05, 0,     0,     FIXE,   SANS_POLL, "ACEX_Monitor_Boot"},
    {E::Peripherique_Monitor_EcritureBloc,     M, 0x06, LIBRE, 1,     COMPTE, SANS_POLL, "Peripherique_Monitor_EcritureBloc"},
    {E::Peripherique_Monitor_Programme,        M, 0x07, LIBRE, 0,     FIXE,   SANS_POLL, "Peripherique_Monitor_Programme"},
    {E::Peripherique_Monitor_Verifie,          M, 0x08, LIBRE, 0,     FIXE,   SANS_POLL, "Peripherique_Monitor_Verifie"},
    {E::Peripherique_Monitor_EcritureEEPROM,   M, 0x09, LIBRE, 2,     FIXE,   SANS_POLL, "Peripherique_Monitor_EcritureEEPROM"},
    {E::Peripherique_Monitor_LectureEEPROM,    M, 0x0A, LIBRE, 2,     FIXE,   SANS_POLL, "Peripherique_Monitor_LectureEEPROM"},
    {E::Peripherique_Monitor_EnvoiDonnees,     M, 0x0B, LIBRE, 1,     COMPTE, SANS_POLL, "Peripherique_Monitor_EnvoiDonnees"},
    {E::Peripherique_Monitor_LectureSignature, C, 0x0D, LIBRE, 0,     FIXE,   SANS_POLL, "Peripherique_Monitor_LectureSignature"},
    {E::ERR_Status_ErreurScanner,              S, 0x61, 0,     36,    FIXE,   SANS_POLL, "ERR_Status_ErreurScanner"},
    {E::GEN_Control_Scan,                      C, 0x01, 0,     0,     FIXE,   POLL, "GEN_Control_Scan"},
    {E::GEN_Control_PauseScan,                 C, 0x01, 1,     0,     FIXE,   POLL, "GEN_Control_PauseScan"},
    {E::GEN_Control_StopScan,                  C, 0x01, 2,     0,     FIXE,   POLL, "GEN_Control_StopScan"},
    {E::GEN_Control_AnnuleScan,                C, 0x01, 3,     0,     FIXE,   POLL, "GEN_Control_AnnuleScan"},
    {E::GEN_Control_InfoDebug,                 C, 0x02, LIBRE, 64,    FIXE,   POLL, "GEN_Control_InfoDebug"},
    {E::GEN_Control_ResolutionScan,            C, 0x03, LIBRE, 0,     FIXE,   POLL, "GEN_Control_ResolutionScan"},
    {E::GEN_Control_InitModeSimu,              C, 0x04, LIBRE, 0,     FIXE,   POLL, "GEN_Control_InitModeSimu"},
    {E::GEN_Control_ScanPhoto,                 C, 0x05, 0,     132,   FIXE,   POLL, "GEN_Control_ScanPhoto"},
    {E::GEN_Control_Test,                      C, 0x06, LIBRE, 0,     FIXE,   POLL, "GEN_Control_Test"},
    {E::GEN_Control_Mode,                      C, 0x08, LIBRE, 0,     FIXE,   POLL, "GEN_Control_Mode"},
    {E::GEN_Control_DebutBoucle,               C, 0x09, 1,     0,     FIXE,   POLL, "GEN_Control_DebutBoucle"},
    {E::GEN_Control_FinBoucle,                 C, 0x09, 0,     0,     FIXE,   POLL, "GEN_Control_FinBoucle"},
    {E::TEST_SPI,                              C, 0x0A, LIBRE, 0,     FIXE,   SANS_POLL, "TEST_SPI"},
    {E::GEN_Control_PC_Restarted,              C, 0x0B, 0,     0,     FIXE,   SANS_POLL, "GEN_Control_PC_Restarted"},
    {E::GEN_Control_SetParam,                  C, 0x0C, LIBRE, 0,     FIXE,   POLL, "GEN_Control_SetParam"},
    {E::GEN_Control_LBA,                       C, 0x0E, LIBRE, 0,     FIXE,   POLL, "GEN_Control_LBA"},
    {E::GEN_Status_Version,                    S, 0x00, 0,     4,     FIXE,   SANS_POLL, "GEN_Status_Version"},
    {E::GEN_Status,                            S, 0x01, 0,     1232,  FIXE,   POLL, "GEN_Status"},
    {E::GEN_Status_ScanPhoto,                  S, 0x03, LIBRE, 4,     FIXE,   POLL, "GEN_Status_ScanPhoto"},
    {E::GEN_Status_ScanEnCours,                S, 0x04, 0,     4,     FIXE,   POLL, "GEN_Status_ScanEnCours"},
    {E::GEN_Status_EtatLectureDataScan,        S, 0x05, LIBRE, 4,     FIXE,   POLL, "GEN_Status_EtatLectureDataScan"},
    {E::GEN_Status_InfoDebug,                  S, 0x06, LIBRE, 64,    FIXE,   POLL, "GEN_Status_InfoDebug"},
    {E::GEN_Status_ResolutionScan,             S, 0x07, 0,     4,     FIXE,   POLL, "GEN_Status_ResolutionScan"},
    {E::GEN_Status_TailleDataScan,             S, 0x08, LIBRE, 4,     FIXE,   POLL, "GEN_Status_TailleDataScan"},
    {E::GEN_Config,                            S, 0x0A, 0,     52,    FIXE,   POLL, "GEN_Config"},
    {E::GEN_Status_SumG,                       S, 0x0C, LIBRE, 4,     COMPTE, POLL, "GEN_Status_SumG"},
    {E::Peripherique_Control_Signature,        C, 0x0B, LIBRE, 0,     FIXE,   POLL, "Peripherique_Control_Signature"},
    {E::SPI_Control_EcritureReg,               C, 0x10, LIBRE, 0,     FIXE,   POLL, "SPI_Control_EcritureReg"},
    {E::SPI_Control_LectureReg,                C, 0x11, LIBRE, 0,     FIXE,   POLL, "SPI_Control_LectureReg"},
    {E::FL_Control_Position,                   C, 0x20, LIBRE, 0,     FIXE,   POLL, "FL_Control_Position"},
    {E::FL_Control_Lampe_Config,               C, 0x21, 0,     16,    FIXE,   POLL, "FL_Control_Lampe_Config"},
    {E::FL_Control_Lampe_Reset,                C, 0x22, 0,     0,     FIXE,   POLL, "FL_Control_Lampe_Reset"},
    {E::FL_Control_Lampe,                      C, 0x23, 0,     12,    FIXE,   POLL, "FL_Control_Lampe"},
    {E::FC_Control_Reset,                      C, 0x30, LIBRE, 0,     FIXE,   POLL, "FC_Control_Reset"},
    {E::Peripherique_Control_LectureData,      C, 0x31, 0,     1,     COMPTE, POLL, "Peripherique_Control_LectureData"},
    {E::FC_Control_NiveauxFilm,                C, 0x32, 0,     0,     FIXE,   POLL, "FC_Control_NiveauxFilm"},
    {E::FC_Control_DetecteCartouche,           C, 0x33, LIBRE, 0,     FIXE,   POLL, "FC_Control_DetecteCartouche"},
    {E::FC_Control_Ejecte,                     C, 0x34, 0,     0,     FIXE,   POLL, "FC_Control_Ejecte"},
    {E::FC_Control_PourcentNiveauFilm,         C, 0x35, 0,     0,     FIXE,   POLL, "FC_Control_PourcentNiveauFilm"},
    {E::Peripherique_Statut_Signature_Byte,    S, 0x0B, 0,     3,     FIXE,   POLL, "Peripherique_Statut_Signature_Byte"},
    {E::SPI_Status_LectureReg,                 S, 0x10, LIBRE, 8,     FIXE,   POLL, "SPI_Status_LectureReg"},
    {E::FL_Status_Position,                    S, 0x20, 0,     4,     FIXE,   POLL, "FL_Status_Position"},
    {E::FL_Status_Lampe,                       S, 0x21, 0,     56,    FIXE,   POLL, "FL_Status_Lampe"},
    {E::FC_Status_FilmPresent,                 S, 0x30, 0,     4,     FIXE,   POLL, "FC_Status_FilmPresent"},
    {E::FC_Status_Version,                     S, 0x31, 0,     4,     FIXE,   POLL, "FC_Status_Version"},
    {E::FC_Status_Type,                        S, 0x32, 0,     4,     FIXE,   POLL, "FC_Status_Type"},
    {E::FC_FilmAPSEnCartouche,                 S, 0x33, 0,     4,     FIXE,   POLL, "FC_FilmAPSEnCartouche"},
    {E::FC_Status_ConfigDone,                  S, 0x34, 0,     4,     FIXE,   POLL, "FC_Status_ConfigDone"},
    {E::Peripherique_Status_LectureData,       S, 0x35, 0,     1,     COMPTE, POLL, "Peripherique_Status_LectureData"},
    {E::FC_Status_VerifDone,                   S, 0x36, 0,     4,     FIXE,   POLL, "FC_Status_VerifDone"},
    {E::FC_Status_NbBytesToProgram,            S, 0x37, 0,     4,     FIXE,   POLL, "FC_Status_NbBytesToProgram"},
    {E::FC_Status_NiveauxFilm,                 S, 0x38, LIBRE, 8,     COMPTE, POLL, "FC_Status_NiveauxFilm"},
    {E::FC_Status_Nouveau,                     S, 0x39, 0,     4,     FIXE,   POLL, "FC_Status_Nouveau"},
    {E::Peripherique_Statut_Programme_EEPROM,  S, 0x90, 0,     4,     FIXE,   POLL, "Peripherique_Statut_Programme_EEPROM"},
    {E::Peripherique_Get_EEPROM_Content,       S, 0x91, 0,     255,   FIXE,   POLL, "Peripherique_Get_EEPROM_Content"},
    {E::MT_Control_Position,                   C, 0x40, 0,     0,     FIXE,   POLL, "MT_Control_Position"},
    {E::MT_Control_PositionZero,               C, 0x41, 0,     0,     FIXE,   POLL, "MT_Control_PositionZero"},
    {E::MT_Control_AjouteDelta,                C, 0x42, 0,     0,     FIXE,   POLL, "MT_Control_AjouteDelta"},
    {E::MT_Control_Eteint,                     C, 0x43, 0,     0,     FIXE,   POLL, "MT_Control_Eteint"},
    {E::MT_Control_Allume,                     C, 0x43, LIBRE, 0,     FIXE,   POLL, "MT_Control_Allume"},
    {E::MT_Control_ConsignesPV,                C, 0x44, 0,     28,    FIXE,   POLL, "MT_Control_ConsignesPV"},
    {E::MT_Calibration_Jeu,                    C, 0x45, 0,     0,     FIXE,   POLL, "MT_Calibration_Jeu"},
    {E::MT_Compensation_Jeu,                   C, 0x46, 0,     0,     FIXE,   POLL, "MT_Compensation_Jeu"},
    {E::MT_APS_Control_Eteint,                 C, 0x50, 0,     0,     FIXE,   POLL, "MT_APS_Control_Eteint"},
    {E::MT_APS_Control_Allume,                 C, 0x50, 1,     0,     FIXE,   POLL, "MT_APS_Control_Allume"},
    {E::MT_APS_Control_ConsignesPV_APS,        C, 0x51, LIBRE, 52,    FIXE,   POLL, "MT_APS_Control_ConsignesPV_APS"},
    {E::MT_APS_Control_Engage,                 C, 0x52, 0,     0,     FIXE,   POLL, "MT_APS_Control_Engage"},
    {E::MT_APS_Control_P4,                     C, 0x53, 0,     0,     FIXE,   POLL, "MT_APS_Control_P4"},
    {E::MT_APS_Control_TimingsCCD,             C, 0x54, LIBRE, 40,    FIXE,   POLL, "MT_APS_Control_TimingsCCD"},
    {E::MT_APS_Control_Recherche_Perfo,        C, 0x56, LIBRE, 0,     FIXE,   POLL, "MT_APS_Control_Recherche_Perfo"},
    {E::MT_APS_Control_Degage,                 C, 0x57, 0,     0,     FIXE,   POLL, "MT_APS_Control_Degage"},
    {E::MT_APS_Control_PositionneAPS,          C, 0x58, 0,     0,     FIXE,   POLL, "MT_APS_Control_PositionneAPS"},
    {E::INT_Control_InfoAcq,                   C, 0x59, 0,     20,    FIXE,   POLL, "INT_Control_InfoAcq"},
    {E::INT_Control_Reinit,                    C, 0x5A, LIBRE, 0,     FIXE,   POLL, "INT_Control_Reinit"},
    {E::DIA_Control_ZeroChariot,               C, 0xA0, 0,     0,     FIXE,   POLL, "DIA_Control_ZeroChariot"},
    {E::DIA_Control_DebutAutofocus,            C, 0xA1, 0,     16,    FIXE,   POLL, "DIA_Control_DebutAutofocus"},
    {E::DIA_Control_PositionAutofocus,         C, 0xA2, LIBRE, 0,     FIXE,   POLL, "DIA_Control_PositionAutofocus"},
    {E::DIA_Control_StopAutofocus,             C, 0xA3, 0,     0,     FIXE,   POLL, "DIA_Control_StopAutofocus"},
    {E::DIA_Control_ConsigneAutofocus,         C, 0xA4, LIBRE, 0,     FIXE,   POLL, "DIA_Control_ConsigneAutofocus"},
    {E::MT_Status_EstAllume,                   S, 0x40, 0,     4,     FIXE,   POLL, "MT_Status_EstAllume"},
    {E::MT_Status_ConsignesPV,                 S, 0x41, 0,     28,    FIXE,   POLL, "MT_Status_ConsignesPV"},
    {E::MT_Status_DelaisHsync,                 S, 0x42, 0,     4,     COMPTE, POLL, "MT_Status_DelaisHsync"},
    {E::MT_Status_TopMoteurCourant,            S, 0x43, 0,     4,     FIXE,   POLL, "MT_Status_TopMoteurCourant"},
    {E::MT_Status_TableauCourantsAPS,          S, 0x44, 0,     4,     COMPTE, POLL, "MT_Status_TableauCourantsAPS"},
    {E::MT_Status_TableauPWM,                  S, 0x45, 0,     4,     COMPTE, POLL, "MT_Status_TableauPWM"},
    {E::INT_Status_Fifo,                       S, 0x46, 0,     4,     COMPTE, POLL, "INT_Status_Fifo"},
    {E::INT_Status_TailleFifo,                 S, 0x47, 0,     4,     FIXE,   POLL, "INT_Status_TailleFifo"},
    {E::MT_Status_TopMoteurFinPrescan,         S, 0x48, 0,     4,     FIXE,   POLL, "MT_Status_TopMoteurFinPrescan"},
    {E::MT_Status_Jeu,                         S, 0x49, 0,     4,     FIXE,   POLL, "MT_Status_Jeu"},
    {E::MT_Status_InfoMagnetique,              S, 0x50, 0,     32768, FIXE,   POLL, "MT_Status_InfoMagnetique"},
    {E::MT_APS_Status_EtatEngagement,          S, 0x52, 0,     4,     FIXE,   POLL, "MT_APS_Status_EtatEngagement"},
    {E::MT_APS_Status_P4,                      S, 0x53, 0,     4,     FIXE,   POLL, "MT_APS_Status_P4"},
    {E::MT_APS_Status_EtatDegagement,          S, 0x54, 0,     4,     FIXE,   POLL, "MT_APS_Status_EtatDegagement"},
    {E::MT_APS_Status_EtatPosition,            S, 0x55, 0,     4,     FIXE,   POLL, "MT_APS_Status_EtatPosition"},
    {E::MT_APS_Status_Recherche_Perfo,         S, 0x56, 0,     4,     FIXE,   POLL, "MT_APS_Status_Recherche_Perfo"},
    {E::DIA_Status_ZeroChariot,                S, 0xA0, 0,     4,     FIXE,   POLL, "DIA_Status_ZeroChariot"},
    {E::DIA_Status_Autofocus,                  S, 0xA1, 0,     4,     FIXE,   POLL, "DIA_Status_Autofocus"},
    {E::DIA_Status_TailleAutofocus,            S, 0xA2, 0,     4,     FIXE,   POLL, "DIA_Status_TailleAutofocus"},
    {E::DIA_Status_NbLignesAutofocus,          S, 0xA3, 0,     4,     FIXE,   POLL, "DIA_Status_NbLignesAutofocus"},
    {E::DIA_Status_ValeursAutofocus,           S, 0xA4, 0,     4,     FIXE,   POLL, "DIA_Status_ValeursAutofocus"},
    {E::DIA_Status_PositionAutofocus,          S, 0xA5, 0,     4,     FIXE,   POLL, "DIA_Status_PositionAutofocus"},
    {E::DIA_Status_ZeroChariotInstanne,        S, 0xA6, 0,     4,     FIXE,   POLL, "DIA_Status_ZeroChariotInstanne"},
    {E::ACEX_Control_EcritureReg,              C, 0x70, LIBRE, 0,     FIXE,   SANS_POLL, "ACEX_Control_EcritureReg"},
    {E::ADC_Control_EcritureReg,               C, 0x71, LIBRE, 4,     FIXE,   POLL, "ADC_Control_EcritureReg"},
    {E::ADC_Control_Gains,                     C, 0x72, LIBRE, 24,    FIXE,   POLL, "ADC_Control_Gains"},
    {E::CCD_Control_TimingRegs,                C, 0x73, 0,     40,    FIXE,   POLL, "CCD_Control_TimingRegs"},
    {E::CPU_Control_PurgeSCSI,                 C, 0x75, 0,     0,     FIXE,   SANS_POLL, "CPU_Control_PurgeSCSI"},
    {E::DMA_Control_FinTransfert,              C, 0x76, 0,     0,     FIXE,   POLL, "DMA_Control_FinTransfert"},
    {E::DMA_Control_DebutTransfert,            C, 0x76, 1,     0,     FIXE,   POLL, "DMA_Control_DebutTransfert"},
    {E::DMA_Control_TransfertSRAM,             C, 0x77, 0,     12,    FIXE,   POLL, "DMA_Control_TransfertSRAM"},
    {E::FIFO_Control_EnvoiDonnees,             C, 0x78, 0,     12,    FIXE,   POLL, "FIFO_Control_EnvoiDonnees"},
    {E::MAX_Control_EcritureReg,               C, 0x79, LIBRE, 0,     FIXE,   POLL, "MAX_Control_EcritureReg"},
    {E::PRNU_Control_Debut,                    C, 0x7A, 0,     20,    FIXE,   POLL, "PRNU_Control_Debut"},
    {E::SRAM_Control_Ecriture,                 C, 0x7B, 0,     12,    FIXE,   POLL, "SRAM_Control_Ecriture"},
    {E::SRAM_Control_Ecriture_Lut,             C, 0x7C, LIBRE, 128,   FIXE,   POLL, "SRAM_Control_Ecriture_Lut"},
    {E::ACEX_Status_LectureReg,                S, 0x70, LIBRE, 4,     FIXE,   SANS_POLL, "ACEX_Status_LectureReg"},
    {E::ADC_Status_LectureReg,                 S, 0x71, LIBRE, 4,     FIXE,   POLL, "ADC_Status_LectureReg"},
    {E::ADC_Status_Gains,                      S, 0x72, LIBRE, 24,    FIXE,   POLL, "ADC_Status_Gains"},
    {E::CCD_Status_TimingRegs,                 S, 0x73, 0,     40,    FIXE,   POLL, "CCD_Status_TimingRegs"},
    {E::CPU_Status_LectureRegistreSCSI,        S, 0x74, LIBRE, 4,     FIXE,   SANS_POLL, "CPU_Status_LectureRegistreSCSI"},
    {E::DMA_Status_Transfert,                  S, 0x75, 0,     4,     FIXE,   POLL, "DMA_Status_Transfert"},
    {E::MAX_Status_LectureReg,                 S, 0x76, LIBRE, 4,     FIXE,   POLL, "MAX_Status_LectureReg"},
    {E::SRAM_Status_Lecture,                   S, 0x77, 0,     4,     FIXE,   POLL, "SRAM_Status_Lecture"},
    {E::PRNU_Status_EnCours,                   S, 0x78, 0,     4,     FIXE,   POLL, "PRNU_Status_EnCours"},
    {E::ERR_Status_,                           S, 0x60, 0,     12,    FIXE,   SANS_POLL, "ERR_Status_"},
    {E::ERR_Log,                               S, 0x62, 0,     64012, FIXE,   SANS_POLL, "ERR_Log"},
    {E::Dump_FilmLevel,                        S, 0x63, 0,     64012, FIXE,   SANS_POLL, "Dump_FilmLevel"},
    {E::DUMP_Datagramme,                       S, 0x64, 0,     64012, FIXE,   SANS_POLL, "DUMP_Datagramme"},
    {E::DUMP_Coders,                           S, 0x65, 0,     64012, FIXE,   SANS_POLL, "DUMP_Coders"},
    {E::CDR_Status_NbInfos,                    S, 0x80, 0,     4,     FIXE,   POLL, "CDR_Status_NbInfos"},
    {E::CDR_Status_TabInfos,                   S, 0x81, 0,     8,     COMPTE, POLL, "CDR_Status_TabInfos"},
    {E::CDR_Status_TimeStamp,                  S, 0x82, LIBRE, 4,     COMPTE, POLL, "CDR_Status_TimeStamp"},
    {E::CDR_Status_TimeStampSum,               S, 0x83, LIBRE, 4,     COMPTE, POLL, "CDR_Status_TimeStampSum"},
    {E::CDR_Status_NbTimeStamp,                S, 0x84, LIBRE, 4,     FIXE,   POLL, "CDR_Status_NbTimeStamp"},
    {E::CDR_Status_TopCourant,                 S, 0x85, 0,     8,     FIXE,   POLL, "CDR_Status_TopCourant"},
    {E::Flash_Fichier_Ouvre,                   S, 0xB0, LIBRE, 4,     FIXE,   POLL, "Flash_Fichier_Ouvre"},
    {E::Flash_Fichier_Ferme,                   S, 0xB1, 0,     4,     FIXE,   POLL, "Flash_Fichier_Ferme"},
    {E::Flash_Fichier_Lit,                     S, 0xB2, 0,     1,     COMPTE, POLL, "Flash_Fichier_Lit"},
    {E::Flash_Fichiers_Efface,                 S, 0xB3, 0,     4,     FIXE,   POLL, "Flash_Fichiers_Efface"},
    {E::Flash_Fichier_EtatEcriture,            S, 0xB4, 0,     4,     FIXE,   POLL, "Flash_Fichier_EtatEcriture"},
    {E::Flash_Options_EtatCmd,                 S, 0xB5, 0,     4,     FIXE,   POLL, "Flash_Options_EtatCmd"},
    {E::ERR_Positionnement,                    C, 0x60, 0,     12,    FIXE,   POLL, "ERR_Positionnement"},
    {E::DUMP_FilmLevel_Init,                   C, 0x61, 0,     0,     FIXE,   POLL, "DUMP_FilmLevel_Init"},
    {E::DUMP_Datagramme_Init,                  C, 0x62, 0,     0,     FIXE,   POLL, "DUMP_Datagramme_Init"},
    {E::DUMP_Coders_Init,                      C, 0x63, 0,     0,     FIXE,   POLL, "DUMP_Coders_Init"},
    {E::Flash_Fichier_Ecrit,                   C, 0xB0, 0,     1,     COMPTE, POLL, "Flash_Fichier_Ecrit"},
    {E::Flash_Fichiers_Reset,                  C, 0xB1, 0,     0,     FIXE,   POLL, "Flash_Fichiers_Reset"},
    {E::Flash_Options_Ecrit,                   C, 0xB2, LIBRE, 1,     COMPTE, POLL, "Flash_Options_Ecrit"},
};
// clang-format on

constexpr bool RangsDansLOrdre()
{
    // Compares each row's identifier with its position. A row left out in the middle shows at
    // once: without CPU_Monitor_SDTR, which is 2, CPU_Monitor_DoRam would stand at position 2 with
    // the value 3. Two rows swapped or one entered twice fail in the same way.
    for (std::size_t i = 0; i < std::size(TABLE); ++i)
        if (static_cast<std::size_t>(TABLE[i].id) != i)
            return false;
    // The loop cannot see rows missing at the end, since those before them still match, so the
    // length is compared with NOMBRE as well. This needs NOMBRE to stay the last enumerator, with
    // the values before it counting up from 0 without gaps.
    return std::size(TABLE) == static_cast<std::size_t>(E::NOMBRE);
}
// A table out of step stops the build instead of making Donne_Commande return the wrong row. To
// add a command, put its enumerator before NOMBRE and its row at the same position here. Only
// identifiers and length are checked: a wrong number, size, flag or name in a row still compiles.
static_assert(RangsDansLOrdre(), "one row per eCommande, in its order");

} // namespace

// Returns a reference into the constant table, valid for the life of the program, so callers may
// keep it and need not copy the row.
const SCommande& Donne_Commande(eCommande id)
{
    // Indexes without a bounds check, relying on the assertion above for the match between value
    // and row: CPU_Monitor_DoRam is 3 and gives TABLE[3]. The argument must be a real command;
    // NOMBRE itself, or an integer cast from beyond it, would read past the end.
    return TABLE[static_cast<std::size_t>(id)];
}

// The span refers to the static table and copies nothing, so it stays valid and gives read access
// only. A position in it, converted to eCommande, is the command of that row.
std::span<const SCommande> TableCommandes()
{
    return TABLE;
}

// Finds the row that describes a command known only by its direction, number and param1. The
// result points into the table, so the caller must not free it, and must test it for null before
// use.
const SCommande* TrouveCommande(eSens sens, std::uint8_t numero, std::uint8_t param1)
{
    // The scan takes the first row that fits, so a fixed variant has to stand before a LIBRE row
    // of the same number. Control 0x43 with param1 0 stops at MT_Control_Eteint, and any other
    // value goes on to MT_Control_Allume; in the reverse order, MT_Control_Eteint would never be
    // found. Control 0x0B works the same way: 0 gives GEN_Control_PC_Restarted, the rest
    // Peripherique_Control_Signature. As rows follow the enumeration, moving an enumerator can
    // change this outcome.
    for (const SCommande& commande : TABLE)
        if (commande.sens == sens && commande.numero == numero &&
            (commande.param1 == SCommande::PARAM1_LIBRE || commande.param1 == param1))
            return &commande;
    // Reached for an unknown number, and also for a known one whose rows all have a fixed param1
    // that differs: Control 0x01 stops at 3, so a param1 of 4 ends here. A number that exists in
    // another direction only ends here too.
    return nullptr;
}
