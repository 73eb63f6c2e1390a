/*
 * Holds the known control and status commands as two constant tables and checks a block's data
 * length against them. A command number is looked up in the table for its kind of block, which
 * yields a pointer to a static entry or null. A found entry then goes to the length check together
 * with the block's parameters, and the entry's rule decides whether its size is an exact byte
 * count, the size of one item or an upper limit. Nothing here changes at run time, so the returned
 * pointers stay valid for the whole program.
 */
#include "CommandTable.h"

#include <iterator>

namespace scannersim
{
namespace
{

using R = LengthRule;

// Entries with size 0 under the Fixed rule accept no data at all, so such a command has only its
// block parameters to work with. Numbers left out, such as 0x07, count as unknown. Keep each
// number unique: the search returns the first match, and a second entry with the same number would
// have no effect.
constexpr CommandSpec kControl[] = {
    {0x00, R::Fixed, 0, "Ping"},
    {0x01, R::Fixed, 0, "GEN_Control_Scan"},
    {0x02, R::Fixed, 64, "GEN_Control_InfoDebug"},
    {0x03, R::Fixed, 0, "GEN_Control_ResolutionScan"},
    {0x04, R::Fixed, 0, "GEN_Control_InitModeSimu"},
    {0x05, R::Fixed, 132, "GEN_Control_ScanPhoto"},
    {0x06, R::Fixed, 0, "GEN_Control_Test"},
    {0x08, R::Fixed, 0, "GEN_Control_Mode"},
    {0x09, R::Fixed, 0, "GEN_Control_Boucle"},
    {0x0A, R::Fixed, 0, "TEST_SPI"},
    {0x0B, R::Fixed, 0, "GEN_Control_PC_Restarted"},
    {0x0C, R::Fixed, 0, "GEN_Control_SetParam"},
    {0x0D, R::Fixed, 0, "Peripherique_Signature"},
    {0x0E, R::Fixed, 0, "GEN_Control_LBA"},
    {0x10, R::Fixed, 0, "SPI_Control_EcritureReg"},
    {0x11, R::Fixed, 0, "SPI_Control_LectureReg"},
    {0x20, R::Fixed, 0, "FL_Control_Position"},
    {0x21, R::Fixed, 16, "FL_Control_Lampe_Config"},
    {0x22, R::Fixed, 0, "FL_Control_Lampe_Reset"},
    {0x23, R::Fixed, 12, "FL_Control_Lampe"},
    {0x30, R::Fixed, 0, "FC_Control_Reset"},
    {0x31, R::UpTo, 0x10000, "Peripherique_Control_LectureData"},
    {0x32, R::Fixed, 0, "FC_Control_NiveauxFilm"},
    {0x33, R::Fixed, 0, "FC_Control_DetecteCartouche"},
    {0x34, R::Fixed, 0, "FC_Control_Ejecte"},
    {0x35, R::Fixed, 0, "FC_Control_PourcentNiveauFilm"},
    {0x40, R::Fixed, 0, "MT_Control_Position"},
    {0x41, R::Fixed, 0, "MT_Control_PositionZero"},
    {0x42, R::Fixed, 0, "MT_Control_AjouteDelta"},
    {0x43, R::Fixed, 0, "MT_Control_Allume"},
    {0x44, R::Fixed, 28, "MT_Control_ConsignesPV"},
    {0x45, R::Fixed, 0, "MT_Calibration_Jeu"},
    {0x46, R::Fixed, 0, "MT_Compensation_Jeu"},
    {0x50, R::Fixed, 0, "MT_APS_Control_Allume"},
    {0x51, R::Fixed, 52, "MT_APS_Control_ConsignesPV_APS"},
    {0x52, R::Fixed, 0, "MT_APS_Control_Engage"},
    {0x53, R::Fixed, 0, "MT_APS_Control_P4"},
    {0x54, R::Fixed, 40, "MT_APS_Control_TimingsCCD"},
    {0x56, R::Fixed, 0, "MT_APS_Control_Recherche_Perfo"},
    {0x57, R::Fixed, 0, "MT_APS_Control_Degage"},
    {0x58, R::Fixed, 0, "MT_APS_Control_PositionneAPS"},
    {0x59, R::Fixed, 20, "INT_Control_InfoAcq"},
    {0x5A, R::Fixed, 0, "INT_Control_Reinit"},
    {0x60, R::Fixed, 12, "ERR_Positionnement"},
    {0x61, R::Fixed, 0, "DUMP_FilmLevel_Init"},
    {0x62, R::Fixed, 0, "DUMP_Datagramme_Init"},
    {0x63, R::Fixed, 0, "DUMP_Coders_Init"},
    {0x70, R::Fixed, 0, "ACEX_Control_EcritureReg"},
    {0x71, R::Fixed, 4, "ADC_Control_EcritureReg"},
    {0x72, R::Fixed, 24, "ADC_Control_Gains"},
    {0x73, R::Fixed, 40, "CCD_Control_TimingRegs"},
    {0x75, R::Fixed, 0, "CPU_Control_PurgeSCSI"},
    {0x76, R::Fixed, 0, "DMA_Control_Transfert"},
    {0x77, R::Fixed, 12, "DMA_Control_TransfertSRAM"},
    {0x78, R::Fixed, 12, "FIFO_Control_EnvoiDonnees"},
    {0x79, R::Fixed, 0, "MAX_Control_EcritureReg"},
    {0x7A, R::Fixed, 20, "PRNU_Control_Debut"},
    {0x7B, R::Fixed, 12, "SRAM_Control_Ecriture"},
    {0x7C, R::Fixed, 128, "SRAM_Control_Ecriture_Lut"},
    {0xA0, R::Fixed, 0, "DIA_Control_ZeroChariot"},
    {0xA1, R::Fixed, 16, "DIA_Control_DebutAutofocus"},
    {0xA2, R::Fixed, 0, "DIA_Control_PositionAutofocus"},
    {0xA3, R::Fixed, 0, "DIA_Control_StopAutofocus"},
    {0xA4, R::Fixed, 0, "DIA_Control_ConsigneAutofocus"},
    {0xB0, R::UpTo, 0x10000, "Flash_Fichier_Ecrit"},
    {0xB1, R::Fixed, 0, "Flash_Fichiers_Reset"},
    {0xB2, R::UpTo, 0x10000, "Flash_Options_Ecrit"},
};

// These numbers are independent of the control table, so 0x10 appears in both with different
// lengths, 0 there and 8 here. The sizes of the large records must agree with the constants in
// Defaults.h, for example 1232 with kStatusRecordSize and 64012 with kDumpSize; nothing in this
// table ties the two together.
constexpr CommandSpec kStatus[] = {
    {0x00, R::Fixed, 4, "GEN_Status_Version"},
    {0x01, R::Fixed, 1232, "GEN_Status"},
    {0x03, R::Fixed, 4, "GEN_Status_ScanPhoto"},
    {0x04, R::Fixed, 4, "GEN_Status_ScanEnCours"},
    {0x05, R::Fixed, 4, "GEN_Status_EtatLectureDataScan"},
    {0x06, R::Fixed, 64, "GEN_Status_InfoDebug"},
    {0x07, R::Fixed, 4, "GEN_Status_ResolutionScan"},
    {0x08, R::Fixed, 4, "GEN_Status_TailleDataScan"},
    {0x0A, R::Fixed, 52, "GEN_Config"},
    {0x0B, R::Fixed, 3, "Peripherique_Statut_Signature_Byte"},
    {0x0C, R::CountParam1, 4, "GEN_Status_SumG"},
    {0x10, R::Fixed, 8, "SPI_Status_LectureReg"},
    {0x20, R::Fixed, 4, "FL_Status_Position"},
    {0x21, R::Fixed, 56, "FL_Status_Lampe"},
    {0x30, R::Fixed, 4, "FC_Status_FilmPresent"},
    {0x31, R::Fixed, 4, "FC_Status_Version"},
    {0x32, R::Fixed, 4, "FC_Status_Type"},
    {0x33, R::Fixed, 4, "FC_FilmAPSEnCartouche"},
    {0x34, R::Fixed, 4, "FC_Status_ConfigDone"},
    {0x35, R::UpTo, 0x10000, "Peripherique_Status_LectureData"},
    {0x36, R::Fixed, 4, "FC_Status_VerifDone"},
    {0x37, R::Fixed, 4, "FC_Status_NbBytesToProgram"},
    {0x38, R::CountParam2, 8, "FC_Status_NiveauxFilm"},
    {0x39, R::Fixed, 4, "FC_Status_Nouveau"},
    {0x40, R::Fixed, 4, "MT_Status_EstAllume"},
    {0x41, R::Fixed, 28, "MT_Status_ConsignesPV"},
    {0x42, R::CountParam2, 4, "MT_Status_DelaisHsync"},
    {0x43, R::Fixed, 4, "MT_Status_TopMoteurCourant"},
    {0x44, R::CountParam2, 4, "MT_Status_TableauCourantsAPS"},
    {0x45, R::CountParam2, 4, "MT_Status_TableauPWM"},
    {0x46, R::CountParam2, 4, "INT_Status_Fifo"},
    {0x47, R::Fixed, 4, "INT_Status_TailleFifo"},
    {0x48, R::Fixed, 4, "MT_Status_TopMoteurFinPrescan"},
    {0x49, R::Fixed, 4, "MT_Status_Jeu"},
    {0x50, R::Fixed, 32768, "MT_Status_InfoMagnetique"},
    {0x52, R::Fixed, 4, "MT_APS_Status_EtatEngagement"},
    {0x53, R::Fixed, 4, "MT_APS_Status_P4"},
    {0x54, R::Fixed, 4, "MT_APS_Status_EtatDegagement"},
    {0x55, R::Fixed, 4, "MT_APS_Status_EtatPosition"},
    {0x56, R::Fixed, 4, "MT_APS_Status_Recherche_Perfo"},
    {0x60, R::Fixed, 12, "ERR_Status_"},
    {0x61, R::Fixed, 36, "ERR_Status_ErreurScanner"},
    {0x62, R::Fixed, 64012, "ERR_Log"},
    {0x63, R::Fixed, 64012, "Dump_FilmLevel"},
    {0x64, R::Fixed, 64012, "DUMP_Datagramme"},
    {0x65, R::Fixed, 64012, "DUMP_Coders"},
    {0x70, R::Fixed, 4, "ACEX_Status_LectureReg"},
    {0x71, R::Fixed, 4, "ADC_Status_LectureReg"},
    {0x72, R::Fixed, 24, "ADC_Status_Gains"},
    {0x73, R::Fixed, 40, "CCD_Status_TimingRegs"},
    {0x74, R::Fixed, 4, "CPU_Status_LectureRegistreSCSI"},
    {0x75, R::Fixed, 4, "DMA_Status_Transfert"},
    {0x76, R::Fixed, 4, "MAX_Status_LectureReg"},
    {0x77, R::Fixed, 4, "SRAM_Status_Lecture"},
    {0x78, R::Fixed, 4, "PRNU_Status_EnCours"},
    {0x80, R::Fixed, 4, "CDR_Status_NbInfos"},
    {0x81, R::Chunk24, 8, "CDR_Status_TabInfos"},
    {0x82, R::Chunk24, 4, "CDR_Status_TimeStamp"},
    {0x83, R::Chunk24, 4, "CDR_Status_TimeStampSum"},
    {0x84, R::Fixed, 4, "CDR_Status_NbTimeStamp"},
    {0x85, R::Fixed, 8, "CDR_Status_TopCourant"},
    {0x90, R::Fixed, 4, "Peripherique_Statut_Programme_EEPROM"},
    {0x91, R::Fixed, 255, "Peripherique_Get_EEPROM_Content"},
    {0xA0, R::Fixed, 4, "DIA_Status_ZeroChariot"},
    {0xA1, R::Fixed, 4, "DIA_Status_Autofocus"},
    {0xA2, R::Fixed, 4, "DIA_Status_TailleAutofocus"},
    {0xA3, R::Fixed, 4, "DIA_Status_NbLignesAutofocus"},
    {0xA4, R::Fixed, 4, "DIA_Status_ValeursAutofocus"},
    {0xA5, R::Fixed, 4, "DIA_Status_PositionAutofocus"},
    {0xA6, R::Fixed, 4, "DIA_Status_ZeroChariotInstanne"},
    {0xB0, R::Fixed, 4, "Flash_Fichier_Ouvre"},
    {0xB1, R::Fixed, 4, "Flash_Fichier_Ferme"},
    {0xB2, R::UpTo, 0x10000, "Flash_Fichier_Lit"},
    {0xB3, R::Fixed, 4, "Flash_Fichiers_Efface"},
    {0xB4, R::Fixed, 4, "Flash_Fichier_EtatEcriture"},
    {0xB5, R::Fixed, 4, "Flash_Options_EtatCmd"},
};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a separate
// count to keep in step. The result points into the table itself and must not be freed.
template <std::size_t N> const CommandSpec* Find(const CommandSpec (&table)[N], std::uint8_t number)
{
    // A plain scan from the front, so the lookup does not rely on the entries being sorted.
    for (const auto& entry : table)
        if (entry.number == number)
            return &entry;
    return nullptr;
}

} // namespace

const CommandSpec* FindControlSpec(std::uint8_t number)
{
    return Find(kControl, number);
}

const CommandSpec* FindStatusSpec(std::uint8_t number)
{
    return Find(kStatus, number);
}

// Expects an entry that was really found: the null result of a failed lookup has to be handled
// before this call. It only compares numbers and reads no data.
bool LengthMatches(const CommandSpec& entry, std::uint8_t param1, std::uint32_t param2, std::uint32_t length)
{
    switch (entry.rule)
    {
    case LengthRule::Fixed:
        // For these commands param1 and param2 have no influence on the length.
        return length == entry.size;
    case LengthRule::CountParam1:
        // A count of 0 asks for a length of 0. With the size 4 of GEN_Status_SumG, param1 = 3
        // requires exactly 12 bytes.
        return std::uint64_t(param1) * entry.size == length;
    case LengthRule::CountParam2:
        // The product is formed in 64 bits because param2 can be any 32-bit value. With param2 =
        // 0x40000001 and size 4, a 32-bit product would wrap to 4 and accept a length of 4; here
        // it is 0x100000004 and matches no 32-bit length.
        return std::uint64_t(param2) * entry.size == length;
    case LengthRule::Chunk24:
        // Only the top byte counts the items, and the lower 24 bits play no part in the check. For
        // example, param2 = 0x03000010 with size 8 means 3 items, so the length must be 24.
        return std::uint64_t(param2 >> 24) * entry.size == length;
    case LengthRule::UpTo:
        // The limit itself is included and so is an empty block: 0 and 0x10000 both pass for a
        // size of 0x10000, while 0x10001 does not.
        return length <= entry.size;
    }
    // Reached only when the rule holds a value outside the enumeration. The switch has no default,
    // which lets compilers warn when a new rule is added without a case.
    return false;
}

} // namespace scannersim
