// Every control and status command, built from the block layout, is understood; a block whose data
// length disagrees with the command is refused.
#include "SimHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace simtest;

namespace
{

// One row of a command table: the command number, its two parameters and the exact data length it
// takes. For a control command the length is what the test sends, for a status command the size of
// the buffer it reads into. The same row feeds the test at the right length and, unless its length
// is variable, the test at one byte more, so a wrong length in a row shows up from both sides.
struct CommandCase
{
    // Becomes the last part of the GoogleTest name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    std::uint8_t number;
    std::uint8_t param1;
    // Signed values are written as their two's complement: 0xFFFFFA24 is -1500.
    std::uint32_t param2;
    std::uint32_t length;
};

std::string CaseName(const testing::TestParamInfo<CommandCase>& info)
{
    return info.param.name;
}

// The parameterized tests all run on this one profile, so the APS rows, such as 0x52, must be
// accepted with a mounted slide in place as well.
scannersim::SimProfile SlideRunning()
{
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::MountedSlide;
    return profile;
}

// Kept apart from FixedControlTest because GoogleTest instantiates by fixture: this one gets every
// row, the other only those of fixed length.
class ControlCommandTest : public testing::TestWithParam<CommandCase>
{
};

TEST_P(ControlCommandTest, AcceptedWithItsDataLength)
{
    const auto& c = GetParam();
    // A new simulator for each row, so a command that changes the mode or moves a motor cannot
    // affect the next one.
    Harness h(SlideRunning());
    EXPECT_EQ(h.Control(c.number, c.param1, c.param2, std::vector<std::uint8_t>(c.length)), 0u);
    // The last entry of the simulator's log must be this command. The number is in two hex digits
    // but the parameters are decimal: SPI_Control_EcritureReg gives "CTL 10 p1=2 p2=42773 len=0",
    // 42773 being 0xA715.
    EXPECT_EQ(
        h.sim->Received().back().Text(), "CTL " +
                                             [&]
                                             {
                                                 // Two digits and the terminating zero; a one-byte
                                                 // number never needs more.
                                                 char hex[3];
                                                 std::snprintf(hex, sizeof hex, "%02X", c.number);
                                                 return std::string(hex);
                                             }() +
                                             " p1=" + std::to_string(c.param1) + " p2=" +
                                             std::to_string(c.param2) + " len=" + std::to_string(c.length));
}

class FixedControlTest : public testing::TestWithParam<CommandCase>
{
};

TEST_P(FixedControlTest, RefusedWithOneByteTooMany)
{
    const auto& c = GetParam();
    Harness h(SlideRunning());
    // A command that takes no data is covered too: its length of 0 becomes 1, and that single byte
    // must be enough for a refusal.
    EXPECT_EQ(h.Control(c.number, c.param1, c.param2, std::vector<std::uint8_t>(c.length + 1)),
              scannersim::SimScanner::kDeviceFailure);
}

// A number may appear several times when param1 selects the action, as 0x01 does for scan, pause,
// stop and cancel; only the names must differ. A new row is picked up by both control suites
// without further change.
const CommandCase kControlCases[] = {
    {"Ping", 0x00, 0, 0, 0},
    {"GEN_Control_Scan", 0x01, 0, 0, 0},
    {"GEN_Control_PauseScan", 0x01, 1, 1, 0},
    {"GEN_Control_StopScan", 0x01, 2, 0, 0},
    {"GEN_Control_AnnuleScan", 0x01, 3, 0, 0},
    {"GEN_Control_InfoDebug", 0x02, 5, 0, 64},
    {"GEN_Control_ResolutionScan", 0x03, 2, 0, 0},
    {"GEN_Control_InitModeSimu", 0x04, 8, 2500, 0},
    {"GEN_Control_ScanPhoto", 0x05, 0, 0, 132},
    {"GEN_Control_Test", 0x06, 7, 0, 0},
    {"GEN_Control_Mode", 0x08, 3, 0, 0},
    {"GEN_Control_DebutBoucle", 0x09, 1, 0, 0},
    {"GEN_Control_FinBoucle", 0x09, 0, 0, 0},
    {"TEST_SPI", 0x0A, 4, 0, 0},
    {"GEN_Control_PC_Restarted", 0x0B, 0, 0, 0},
    {"Peripherique_Control_Signature", 0x0B, 2, 0, 0},
    {"GEN_Control_SetParam", 0x0C, 1, 300, 0},
    {"MonitorSignature", 0x0D, 1, 0, 0},
    {"GEN_Control_LBA", 0x0E, 1, 0, 0},
    {"SPI_Control_EcritureReg", 0x10, 2, 0xA715, 0},
    {"SPI_Control_LectureReg", 0x11, 2, 0x15, 0},
    {"FL_Control_Position", 0x20, 3, 0, 0},
    {"FL_Control_Lampe_Config", 0x21, 0, 0, 16},
    {"FL_Control_Lampe_Reset", 0x22, 0, 0, 0},
    {"FL_Control_Lampe", 0x23, 0, 0, 12},
    {"FC_Control_Reset", 0x30, 1, 0, 0},
    {"Peripherique_Control_LectureData", 0x31, 0, 0, 10},
    {"FC_Control_NiveauxFilm", 0x32, 0, 40, 0},
    {"FC_Control_DetecteCartouche", 0x33, 1, 0, 0},
    {"FC_Control_Ejecte", 0x34, 0, 0, 0},
    {"FC_Control_PourcentNiveauFilm", 0x35, 0, 60, 0},
    {"MT_Control_Position", 0x40, 0, 0xFFFFFA24, 0},
    {"MT_Control_PositionZero", 0x41, 0, 0, 0},
    {"MT_Control_AjouteDelta", 0x42, 0, 250, 0},
    {"MT_Control_Allume", 0x43, 2, 200, 0},
    {"MT_Control_Eteint", 0x43, 0, 0xFF, 0},
    {"MT_Control_ConsignesPV", 0x44, 0, 0, 28},
    {"MT_Calibration_Jeu", 0x45, 0, 0, 0},
    {"MT_Compensation_Jeu", 0x46, 0, 10, 0},
    {"MT_APS_Control_Allume", 0x50, 1, 100, 0},
    {"MT_APS_Control_Eteint", 0x50, 0, 0, 0},
    {"MT_APS_Control_ConsignesPV_APS", 0x51, 2, 0, 52},
    {"MT_APS_Control_Engage", 0x52, 0, 0, 0},
    {"MT_APS_Control_P4", 0x53, 0, 0, 0},
    {"MT_APS_Control_TimingsCCD", 0x54, 1, 0, 40},
    {"MT_APS_Control_Recherche_Perfo", 0x56, 1, 0, 0},
    {"MT_APS_Control_Degage", 0x57, 0, 0, 0},
    {"MT_APS_Control_PositionneAPS", 0x58, 0, 1200, 0},
    {"INT_Control_InfoAcq", 0x59, 0, 0, 20},
    {"INT_Control_Reinit", 0x5A, 1, 0, 0},
    {"ERR_Positionnement", 0x60, 0, 0, 12},
    {"DUMP_FilmLevel_Init", 0x61, 0, 0, 0},
    {"DUMP_Datagramme_Init", 0x62, 0, 0, 0},
    {"DUMP_Coders_Init", 0x63, 0, 0, 0},
    {"ACEX_Control_EcritureReg", 0x70, 1, 0, 0},
    {"ADC_Control_EcritureReg", 0x71, 0, 5, 4},
    {"ADC_Control_Gains", 0x72, 0, 0, 24},
    {"CCD_Control_TimingRegs", 0x73, 0, 0, 40},
    {"CPU_Control_PurgeSCSI", 0x75, 0, 0, 0},
    {"DMA_Control_DebutTransfert", 0x76, 1, 0, 0},
    {"DMA_Control_FinTransfert", 0x76, 0, 0, 0},
    {"DMA_Control_TransfertSRAM", 0x77, 0, 0, 12},
    {"FIFO_Control_EnvoiDonnees", 0x78, 0, 0, 12},
    {"MAX_Control_EcritureReg", 0x79, 3, 9, 0},
    {"PRNU_Control_Debut", 0x7A, 0, 0, 20},
    {"SRAM_Control_Ecriture", 0x7B, 0, 0, 12},
    {"SRAM_Control_Ecriture_Lut", 0x7C, 4, 4032, 128},
    {"DIA_Control_ZeroChariot", 0xA0, 0, 0, 0},
    {"DIA_Control_DebutAutofocus", 0xA1, 0, 0, 16},
    {"DIA_Control_PositionAutofocus", 0xA2, 40, 0, 0},
    {"DIA_Control_StopAutofocus", 0xA3, 0, 0, 0},
    {"DIA_Control_ConsigneAutofocus", 0xA4, 30, 0, 0},
    {"Flash_Fichiers_Reset", 0xB1, 0, 0, 0},
    {"Flash_Options_Ecrit", 0xB2, 1, 0, 8},
};

// The cases whose data length is fixed by the command (variable-length data is bounded only).
template <std::size_t N>
std::vector<CommandCase> FixedLength(const CommandCase (&cases)[N],
                                     std::initializer_list<std::uint8_t> variable)
{
    // Rows are dropped by command number, so rows sharing a listed number all go together, and the
    // rest keep their table order. Taking the array by reference lets N be deduced.
    std::vector<CommandCase> fixed;
    for (const auto& c : cases)
        if (std::find(variable.begin(), variable.end(), c.number) == variable.end())
            fixed.push_back(c);
    return fixed;
}

INSTANTIATE_TEST_SUITE_P(EveryControl, ControlCommandTest, testing::ValuesIn(kControlCases), CaseName);
// The numbers listed here are left out of the refusal test only; their rows still run in the
// acceptance test. 0x31 shows why: its row sends 10 bytes, while the carrier tests send it 4, and
// both are accepted.
INSTANTIATE_TEST_SUITE_P(EveryControl, FixedControlTest,
                         testing::ValuesIn(FixedLength(kControlCases, {0x31, 0xB0, 0xB2})), CaseName);

class StatusCommandTest : public testing::TestWithParam<CommandCase>
{
};

TEST_P(StatusCommandTest, AnsweredWithItsDataLength)
{
    const auto& c = GetParam();
    Harness h(SlideRunning());
    // Set before the query, so that the rows asking for autofocus results run with three lines in
    // place.
    h.sim->SetAutofocusLines({11, 12, 13});
    // The buffer's size is the length the command is asked with. Only the return code is checked
    // here, not what the answer holds.
    std::vector<std::uint8_t> out(c.length, 0xCC);
    EXPECT_EQ(h.Status(c.number, c.param1, c.param2, out), 0u);
}

class FixedStatusTest : public testing::TestWithParam<CommandCase>
{
};

TEST_P(FixedStatusTest, RefusedWithOneByteTooMany)
{
    const auto& c = GetParam();
    Harness h(SlideRunning());
    std::vector<std::uint8_t> out(c.length + 1);
    EXPECT_EQ(h.Status(c.number, c.param1, c.param2, out), scannersim::SimScanner::kDeviceFailure);
}

// Status numbers are a separate set from the control numbers: 0x76 is MAX_Status_LectureReg here
// and a DMA command among the controls. In some rows the length follows from a parameter and the
// two must be changed together: 0x42, 0x44, 0x45 and 0x46 read four bytes for each unit of param2
// (16 gives 64, 64 gives 256), and 0x0C reads four for each unit of param1 (255 gives 1020).
const CommandCase kStatusCases[] = {
    {"GEN_Status_Version", 0x00, 0, 0, 4},
    {"GEN_Status", 0x01, 0, 0, 1232},
    {"GEN_Status_ScanPhoto", 0x03, 0, 0, 4},
    {"GEN_Status_ScanEnCours", 0x04, 0, 0, 4},
    {"GEN_Status_EtatLectureDataScan", 0x05, 1, 0, 4},
    {"GEN_Status_InfoDebug", 0x06, 2, 0, 64},
    {"GEN_Status_ResolutionScan", 0x07, 0, 0, 4},
    {"GEN_Status_TailleDataScan", 0x08, 0, 0, 4},
    {"GEN_Config", 0x0A, 0, 0, 52},
    {"Peripherique_Statut_Signature_Byte", 0x0B, 0, 0, 3},
    {"GEN_Status_SumG", 0x0C, 255, 100, 1020},
    {"SPI_Status_LectureReg", 0x10, 2, 0x15, 8},
    {"FL_Status_Position", 0x20, 0, 0, 4},
    {"FL_Status_Lampe", 0x21, 0, 0, 56},
    {"FC_Status_FilmPresent", 0x30, 0, 0, 4},
    {"FC_Status_Version", 0x31, 0, 0, 4},
    {"FC_Status_Type", 0x32, 0, 0, 4},
    {"FC_FilmAPSEnCartouche", 0x33, 0, 0, 4},
    {"FC_Status_ConfigDone", 0x34, 0, 0, 4},
    {"Peripherique_Status_LectureData", 0x35, 0, 0, 16},
    {"FC_Status_VerifDone", 0x36, 0, 0, 4},
    {"FC_Status_NbBytesToProgram", 0x37, 0, 0, 4},
    {"FC_Status_NiveauxFilm", 0x38, 1, 10, 80},
    {"FC_Status_Nouveau", 0x39, 0, 0, 4},
    {"MT_Status_EstAllume", 0x40, 0, 0, 4},
    {"MT_Status_ConsignesPV", 0x41, 0, 0, 28},
    {"MT_Status_DelaisHsync", 0x42, 0, 16, 64},
    {"MT_Status_TopMoteurCourant", 0x43, 0, 0, 4},
    {"MT_Status_TableauCourantsAPS", 0x44, 0, 8, 32},
    {"MT_Status_TableauPWM", 0x45, 0, 64, 256},
    {"INT_Status_Fifo", 0x46, 0, 4, 16},
    {"INT_Status_TailleFifo", 0x47, 0, 0, 4},
    {"MT_Status_TopMoteurFinPrescan", 0x48, 0, 0, 4},
    {"MT_Status_Jeu", 0x49, 0, 0, 4},
    {"MT_Status_InfoMagnetique", 0x50, 0, 0, 32768},
    {"MT_APS_Status_EtatEngagement", 0x52, 0, 0, 4},
    {"MT_APS_Status_P4", 0x53, 0, 0, 4},
    {"MT_APS_Status_EtatDegagement", 0x54, 0, 0, 4},
    {"MT_APS_Status_EtatPosition", 0x55, 0, 0, 4},
    {"MT_APS_Status_Recherche_Perfo", 0x56, 0, 0, 4},
    {"ERR_Status_", 0x60, 0, 0, 12},
    {"ERR_Status_ErreurScanner", 0x61, 0, 0, 36},
    {"ERR_Log", 0x62, 0, 0, 64012},
    {"Dump_FilmLevel", 0x63, 0, 0, 64012},
    {"DUMP_Datagramme", 0x64, 0, 0, 64012},
    {"DUMP_Coders", 0x65, 0, 0, 64012},
    {"ACEX_Status_LectureReg", 0x70, 10, 0, 4},
    {"ADC_Status_LectureReg", 0x71, 1, 3, 4},
    {"ADC_Status_Gains", 0x72, 0, 0, 24},
    {"CCD_Status_TimingRegs", 0x73, 0, 0, 40},
    {"CPU_Status_LectureRegistreSCSI", 0x74, 0x20, 0, 4},
    {"DMA_Status_Transfert", 0x75, 0, 0, 4},
    {"MAX_Status_LectureReg", 0x76, 3, 0, 4},
    {"SRAM_Status_Lecture", 0x77, 0, 0x1000, 4},
    {"PRNU_Status_EnCours", 0x78, 0, 0, 4},
    {"CDR_Status_NbInfos", 0x80, 0, 0, 4},
    {"CDR_Status_TabInfos", 0x81, 0, 0x8000000A, 1024},
    {"CDR_Status_TimeStamp", 0x82, 1, 0x2C00010A, 176},
    {"CDR_Status_TimeStampSum", 0x83, 1, 0x0A000000, 40},
    {"CDR_Status_NbTimeStamp", 0x84, 1, 0, 4},
    {"CDR_Status_TopCourant", 0x85, 0, 0, 8},
    {"Peripherique_Statut_Programme_EEPROM", 0x90, 0, 0, 4},
    {"Peripherique_Get_EEPROM_Content", 0x91, 0, 0, 255},
    {"DIA_Status_ZeroChariot", 0xA0, 0, 0, 4},
    {"DIA_Status_Autofocus", 0xA1, 0, 0, 4},
    {"DIA_Status_TailleAutofocus", 0xA2, 0, 0, 4},
    {"DIA_Status_NbLignesAutofocus", 0xA3, 0, 0, 4},
    {"DIA_Status_ValeursAutofocus", 0xA4, 0, 2, 4},
    {"DIA_Status_PositionAutofocus", 0xA5, 0, 0, 4},
    {"DIA_Status_ZeroChariotInstanne", 0xA6, 0, 0, 4},
    {"Flash_Fichier_Ouvre", 0xB0, 'r', 0, 4},
    {"Flash_Fichier_Ferme", 0xB1, 0, 0, 4},
    {"Flash_Fichiers_Efface", 0xB3, 0, 0, 4},
    {"Flash_Fichier_EtatEcriture", 0xB4, 0, 0, 4},
    {"Flash_Options_EtatCmd", 0xB5, 0, 0, 4},
};

INSTANTIATE_TEST_SUITE_P(EveryStatus, StatusCommandTest, testing::ValuesIn(kStatusCases), CaseName);
// 0x35 returns data of variable length: its row reads 16 bytes, the carrier tests read 4.
INSTANTIATE_TEST_SUITE_P(EveryStatus, FixedStatusTest,
                         testing::ValuesIn(FixedLength(kStatusCases, {0x35, 0xB2})), CaseName);

// Each number is unknown in one direction only: 0x07 is a valid status command and 0x02 a valid
// control command, so this also checks that the two sets are not mixed.
TEST(BlockShapeTest, UnknownCommandNumbersAreRefused)
{
    Harness h;
    EXPECT_EQ(h.Control(0x07), scannersim::SimScanner::kDeviceFailure);
    std::vector<std::uint8_t> out(4);
    EXPECT_EQ(h.Status(0x02, 0, 0, out), scannersim::SimScanner::kDeviceFailure);
}

TEST(BlockShapeTest, WrongOpcodeOrReservedBytesAreRefused)
{
    Harness h;
    std::vector<std::uint8_t> out(4);
    auto status = CommandBlock(0x8B, 0x00, 0, 0, 4); // control opcode on the status escape
    EXPECT_EQ(h.sim->Escape(0x1003, status.data(), 16, out.data(), 4, nullptr),
              scannersim::SimScanner::kDeviceFailure);
    // Built afresh with the right opcode, so that byte 4 is the only thing wrong with the block.
    status = CommandBlock(0x89, 0x00, 0, 0, 4);
    status[4] = 1;
    EXPECT_EQ(h.sim->Escape(0x1003, status.data(), 16, out.data(), 4, nullptr),
              scannersim::SimScanner::kDeviceFailure);
    status = CommandBlock(0x89, 0x00, 0, 0, 4);
    // The block itself is valid again, but its stated size is 15 instead of 16. That is reported
    // as an invalid argument, not as a device failure like the two bad blocks above.
    EXPECT_EQ(h.sim->Escape(0x1003, status.data(), 15, out.data(), 4, nullptr),
              scannersim::SimScanner::kInvalidArg);
}

TEST(BlockShapeTest, BlockLengthMustEqualTheDataArea)
{
    Harness h;
    std::vector<std::uint8_t> out(8);
    // Four bytes is the right length for command 0x00, so the refusal can only come from the
    // 8-byte data area passed with it.
    const auto block = CommandBlock(0x89, 0x00, 0, 0, 4);
    EXPECT_EQ(h.sim->Escape(0x1003, block.data(), 16, out.data(), 8, nullptr),
              scannersim::SimScanner::kDeviceFailure);
}

TEST(BlockShapeTest, MonitorLengthByteCarriesTheLowBitsOfTheDataSize)
{
    Harness h(Harness::PoweredOn());
    auto line = ProgramLine(0x1000, std::vector<std::uint8_t>(16, 0xAB));
    // Byte 4 of the six-byte monitor block carries the data size, 24 here. The first call shows
    // the block is accepted as built; setting that byte to 23 then makes it disagree with the 24
    // bytes passed.
    auto block = MonitorBlock(0, 0, 24);
    EXPECT_EQ(h.sim->Escape(0x1001, block.data(), 6, line.data(), 24, nullptr), 0u);
    block[4] = 23;
    EXPECT_EQ(h.sim->Escape(0x1001, block.data(), 6, line.data(), 24, nullptr),
              scannersim::SimScanner::kDeviceFailure);
}

TEST(BlockShapeTest, MonitorValueByteIsZeroForCpuAndAcexCommands)
{
    Harness h(Harness::PoweredOn());
    const auto line = ProgramLine(0x1000, std::vector<std::uint8_t>(16, 0xAB));
    EXPECT_EQ(h.Monitor(0, 1, line), scannersim::SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Monitor(1, 2), scannersim::SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Monitor(3, 0x80), scannersim::SimScanner::kDeviceFailure);
    // The refused commands must leave no trace: the mode is still 0 and no program bytes were
    // stored.
    EXPECT_EQ(h.sim->State().mode, 0);
    EXPECT_TRUE(h.sim->State().cpuImage.Empty());
    // The same line with a zero value is accepted, which shows that the value byte alone caused
    // the first refusal.
    EXPECT_EQ(h.Monitor(0, 0, line), 0u);
}

TEST(BlockShapeTest, MonitorWriteBlockValueIsTheFirstRecordFlag)
{
    Harness h;
    const auto line = ProgramLine(0x0000, std::vector<std::uint8_t>(16, 0x5A));
    // The value is a flag, so 2 is refused although the line itself is good.
    EXPECT_EQ(h.Monitor(6, 2, line), scannersim::SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Monitor(6, 1, line), 0u);
    // Value 0 marks a following record. It starts at 0x0010, right after the 16 bytes of the
    // first, so the image ends up 16 + 16 = 32 bytes long.
    EXPECT_EQ(h.Monitor(6, 0, ProgramLine(0x0010, std::vector<std::uint8_t>(16, 0x5B))), 0u);
    EXPECT_EQ(h.sim->State().peripheralImage.bytes.size(), 32u);
}

TEST(BlockShapeTest, ReturnedSizeIsTheDataAreaOnSuccess)
{
    Harness h;
    std::vector<std::uint8_t> out(4);
    const auto block = CommandBlock(0x89, 0x00, 0, 0, 4);
    // Starts at a value the call cannot return here, so a size left unwritten would fail the
    // check.
    std::uint32_t returned = 99;
    EXPECT_EQ(h.sim->Escape(0x1003, block.data(), 16, out.data(), 4, &returned), 0u);
    EXPECT_EQ(returned, 4u);
    // The answer is read as little-endian, so the 2 is in its fourth byte.
    EXPECT_EQ(Le32(out.data()), 0x02000000u);
}

TEST(BlockShapeTest, ParamTwoIsBigEndianInTheBlock)
{
    Harness h;
    ASSERT_EQ(h.Control(0x40, 0, 0xFFFFFA24), 0u); // MT_Control_Position(-1500)
    // The position is read back only after the motor has had simulated time to arrive.
    h.Wait(1000);
    EXPECT_EQ(std::int32_t(h.Word(0x43)), -1500);
    // Entry 0 is the position command itself, whatever was sent after it.
    const auto block = h.sim->Received()[0].block;
    // Bytes 6 to 9 hold param2 with the most significant byte first, the opposite of the order in
    // which answers are read. Little-endian would give 24 FA FF FF.
    EXPECT_EQ(block[6], 0xFF);
    EXPECT_EQ(block[7], 0xFF);
    EXPECT_EQ(block[8], 0xFA);
    EXPECT_EQ(block[9], 0x24);
}

TEST(BlockShapeTest, IdentityNeedsNoInputAnd144Bytes)
{
    Harness h;
    std::vector<std::uint8_t> out(144);
    EXPECT_EQ(h.sim->Escape(0x1004, nullptr, 0, out.data(), 144, nullptr), 0u);
    // The ranges exclude their end: bytes 8 to 10 and 16 to 21 are compared, and whatever follows
    // each text is not.
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 11), "QYX");
    EXPECT_EQ(std::string(out.begin() + 16, out.begin() + 22), "TQ4400");
    // Too small a buffer for the identity is an invalid argument, whereas a command block that
    // disagrees with its data area is a device failure.
    std::vector<std::uint8_t> small(100);
    EXPECT_EQ(h.sim->Escape(0x1004, nullptr, 0, small.data(), 100, nullptr),
              scannersim::SimScanner::kInvalidArg);
}

} // namespace
