// Boot monitor versus running firmware: the downloads must arrive whole and intact before the CPU,
// the logic device or a peripheral module runs them.
#include "SimHarness.h"

#include <hexwriter/HexWriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

using namespace simtest;
using scannersim::SimScanner;

namespace
{

// Command numbers passed as the first argument of Harness::Monitor. Program lines travel under
// kCpuLine, kAcexLine and kPeriphBlock, and a separate command then starts what they carried.
constexpr std::uint8_t kCpuLine = 0, kSdtr = 1, kDoRam = 2, kReset = 3, kAcexLine = 4, kAcexBoot = 5;
constexpr std::uint8_t kPeriphBlock = 6, kPeriphProgram = 7, kPeriphVerify = 8, kWriteEeprom = 9,
                       kReadEeprom = 10, kSendData = 11;

// One contiguous run of bytes. The address is absolute: ParseHex has already added the base of the
// last type 04 record.
struct Record
{
    std::uint32_t address;
    std::vector<std::uint8_t> data;
};

// Reads back the data records of a generated HEX text (types 00 and 04 only, as the writer makes them).
std::vector<Record> ParseHex(const std::string& text)
{
    std::vector<Record> records;
    std::istringstream in(text);
    std::string line;
    std::uint32_t base = 0;
    // Captures the line by reference, so it reads whichever line the loop holds. An offset at or
    // past the end of the line throws instead of yielding a zero.
    auto byte = [&](std::size_t at) { return std::uint8_t(std::stoul(line.substr(at, 2), nullptr, 16)); };
    while (std::getline(in, line))
    {
        // getline removes only the line feed. A carriage return left in place would count towards
        // the length check below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Eleven characters make the shortest record: the colon, two digits of count, four of
        // address, two of type and two of check sum. The check sum itself is not compared here.
        if (line.size() < 11 || line[0] != ':')
            continue;
        const std::uint8_t count = byte(1);
        const std::uint32_t address = std::uint32_t(byte(3)) << 8 | byte(5);
        const std::uint8_t type = byte(7);
        // A type 04 record gives the upper 16 bits of the addresses that follow, until the next
        // one. Data bytes 00 02 make the base 0x20000, so a data record at 0x0010 lands at
        // 0x20010.
        if (type == 4)
            base = (std::uint32_t(byte(9)) << 8 | byte(11)) << 16;
        if (type != 0)
            continue;
        Record r{base + address, {}};
        for (std::uint8_t i = 0; i < count; ++i)
            r.data.push_back(byte(9 + 2 * i));
        records.push_back(std::move(r));
    }
    return records;
}

// The common reflected CRC-32, one bit at a time: it starts from all ones and is complemented at
// the end, so no bytes at all give 0. The tests put its result in the profile as the check sum the
// simulator expects of an image.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (auto b : bytes)
    {
        crc ^= b;
        // The subtraction turns the low bit into a mask, all ones for 1 and zero for 0, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Sends records merged into lines of at most 247 bytes, as the driver's CPU download does.
std::uint32_t SendMerged(Harness& h, std::uint8_t command, const std::vector<Record>& records)
{
    std::size_t i = 0;
    while (i < records.size())
    {
        Record line = records[i++];
        // A record joins only if it starts exactly where the line ends and the sum stays within
        // 247 bytes. Of 16-byte records fifteen fit, making 240; a sixteenth would make 256 and
        // starts the next line. A gap in the addresses also starts a new line.
        while (i < records.size() && records[i].address == line.address + line.data.size() &&
               line.data.size() + records[i].data.size() <= 247)
        {
            line.data.insert(line.data.end(), records[i].data.begin(), records[i].data.end());
            ++i;
        }
        // The first refusal ends the download and is handed back, so the remaining lines are never
        // sent.
        if (auto r = h.Monitor(command, 0, ProgramLine(line.address, line.data)); r != 0)
            return r;
    }
    return 0;
}

TEST(BootMonitorTest, AnswersOnlyMonitorBlocksAfterPowerOn)
{
    Harness h(Harness::PoweredOn());
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu); // GEN_Status_Version: no firmware to answer
    EXPECT_EQ(h.Control(0x00), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Monitor(kSdtr, 0), 0u);
    EXPECT_EQ(h.sim->State().boot, scannersim::SimState::Boot::Monitor);
}

TEST(BootMonitorTest, DoRamWithoutAnImageIsRefused)
{
    Harness h(Harness::PoweredOn());
    EXPECT_EQ(h.Monitor(kDoRam, 0), SimScanner::kDeviceFailure);
}

TEST(BootMonitorTest, MalformedProgramLinesAreRefusedAndBlockTheBoot)
{
    Harness h(Harness::PoweredOn());
    // One byte more than the 247 that SendMerged allows itself.
    auto tooLong = ProgramLine(0, std::vector<std::uint8_t>(248));
    EXPECT_EQ(h.Monitor(kCpuLine, 0, tooLong), SimScanner::kDeviceFailure);
    auto countWrong = ProgramLine(0, std::vector<std::uint8_t>(16));
    countWrong[7] = 17;
    EXPECT_EQ(h.Monitor(kCpuLine, 0, countWrong), SimScanner::kDeviceFailure);
    // This line is well formed and accepted, yet the boot below is still refused: an earlier
    // refusal spoils the whole download, not just its own line.
    EXPECT_EQ(h.Monitor(kCpuLine, 0, ProgramLine(0x100, {1, 2, 3})), 0u);
    EXPECT_EQ(h.Monitor(kDoRam, 0), SimScanner::kDeviceFailure);
}

TEST(FirmwareDownloadTest, GeneratedHexBootsTheCpuAndTheLogicDeviceToStandby)
{
    const auto cpu = hexwriter::pattern(3000, 7);
    const auto acex = hexwriter::pattern(1200, 8);
    auto profile = Harness::PoweredOn();
    profile.checkCpuCrc = true;
    // The check sums are taken from the raw patterns, so they hold only if writing to HEX,
    // parsing, merging and sending all leave the bytes unchanged.
    profile.cpuImageCrc = Crc32(cpu);
    profile.checkAcexCrc = true;
    profile.acexImageCrc = Crc32(acex);
    profile.bootMs = 1500;
    Harness h(profile);

    // Loading at 0x20000 puts the image beyond 16-bit addresses, so the type 04 handling of
    // ParseHex is exercised as well. The logic device's image starts at 0.
    const auto cpuRecords = ParseHex(hexwriter::to_intel_hex({{0x20000, cpu}}));
    const auto acexRecords = ParseHex(hexwriter::to_intel_hex({{0x0, acex}}, {32, false}));
    ASSERT_EQ(h.Monitor(kReset, 0), 0u);
    ASSERT_EQ(h.Monitor(kSdtr, 0), 0u);
    ASSERT_EQ(SendMerged(h, kCpuLine, cpuRecords), 0u);
    ASSERT_EQ(h.Monitor(kDoRam, 0), 0u);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);

    // The logic device's lines go out one record each, without merging, and only once kDoRam has
    // started the CPU.
    for (const auto& r : acexRecords)
        ASSERT_EQ(h.Monitor(kAcexLine, 0, ProgramLine(r.address, r.data)), 0u);
    ASSERT_EQ(h.Monitor(kAcexBoot, 0), 0u);
    std::vector<std::uint8_t> status(1232);
    ASSERT_EQ(h.Status(0x01, 0, 0, status), 0u);
    // Bytes 192 to 195 of the status block hold the state, low byte first. It stays at 2 until the
    // profile's bootMs has passed, which the wait of 1500 below covers exactly.
    EXPECT_EQ(Le32(&status[192]), 2u); // ACEX boot
    h.Wait(1500);
    ASSERT_EQ(h.Status(0x01, 0, 0, status), 0u);
    EXPECT_EQ(Le32(&status[192]), 3u); // standby
    // Flat must equal the bare pattern, with no filler for the 0x20000 bytes below the load
    // address.
    EXPECT_EQ(h.sim->State().cpuImage.Flat(), cpu);
    EXPECT_EQ(h.sim->State().acexImage.Flat(), acex);
}

TEST(FirmwareDownloadTest, LogicDeviceWithARefusedLineDoesNotBoot)
{
    Harness h;
    ASSERT_EQ(h.Monitor(kAcexLine, 0, ProgramLine(0, {1, 2, 3, 4})), 0u);
    EXPECT_EQ(h.Monitor(kAcexLine, 0, ProgramLine(4, std::vector<std::uint8_t>(248))),
              SimScanner::kDeviceFailure);
    // A good line for the same address does not make up for the refused one.
    ASSERT_EQ(h.Monitor(kAcexLine, 0, ProgramLine(4, {5, 6})), 0u);
    EXPECT_EQ(h.Monitor(kAcexBoot, 0), SimScanner::kDeviceFailure);
    EXPECT_FALSE(h.sim->State().acexBooted);

    // A download started afresh after the boot attempt is judged on its own lines.
    ASSERT_EQ(h.Monitor(kReset, 0), 0u);
    // The reset went back to the monitor, so the CPU needs a program and a start before the logic
    // device's lines can follow.
    ASSERT_EQ(h.Monitor(kCpuLine, 0, ProgramLine(0, {1, 2, 3, 4})), 0u);
    ASSERT_EQ(h.Monitor(kDoRam, 0), 0u);
    ASSERT_EQ(h.Monitor(kAcexLine, 0, ProgramLine(0, {1, 2, 3, 4})), 0u);
    EXPECT_EQ(h.Monitor(kAcexBoot, 0), 0u);
}

TEST(FirmwareDownloadTest, AnImageWithOneAlteredByteDoesNotStart)
{
    auto cpu = hexwriter::pattern(600, 3);
    auto profile = Harness::PoweredOn();
    profile.checkCpuCrc = true;
    profile.cpuImageCrc = Crc32(cpu);
    Harness h(profile);
    // The check sum was taken before this flip. Every line is still well formed and accepted, so
    // the difference shows only when kDoRam checks the whole image.
    cpu[100] ^= 1;
    ASSERT_EQ(SendMerged(h, kCpuLine, ParseHex(hexwriter::to_intel_hex({{0, cpu}}))), 0u);
    EXPECT_EQ(h.Monitor(kDoRam, 0), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.sim->State().boot, scannersim::SimState::Boot::Monitor);
}

TEST(FirmwareDownloadTest, NeverReadyStaysInAcexBoot)
{
    auto profile = Harness::PoweredOn();
    profile.neverReady = true;
    Harness h(profile);
    ASSERT_EQ(h.Monitor(kCpuLine, 0, ProgramLine(0, {1, 2, 3, 4})), 0u);
    ASSERT_EQ(h.Monitor(kDoRam, 0), 0u);
    ASSERT_EQ(h.Monitor(kAcexLine, 0, ProgramLine(0, {5, 6})), 0u);
    ASSERT_EQ(h.Monitor(kAcexBoot, 0), 0u);
    // Forty times the boot time used in the test above, so a state still at 2 is not merely a slow
    // boot.
    h.Wait(60000);
    std::vector<std::uint8_t> status(1232);
    ASSERT_EQ(h.Status(0x01, 0, 0, status), 0u);
    EXPECT_EQ(Le32(&status[192]), 2u);
}

TEST(FirmwareDownloadTest, ResetReturnsToTheMonitorAndForgetsRam)
{
    Harness h;
    // A register is written first so that the empty map after the reset shows it was cleared, not
    // that it was never filled.
    ASSERT_EQ(h.Control(0x70, 3, 77), 0u); // ACEX register
    ASSERT_EQ(h.Monitor(kReset, 0), 0u);
    EXPECT_EQ(h.sim->State().boot, scannersim::SimState::Boot::Monitor);
    EXPECT_TRUE(h.sim->State().acexRegs.empty());
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu);
}

TEST(FirmwareDownloadTest, OtherProtocolVersionIsAnswered)
{
    auto profile = Harness::Running();
    profile.protocolVersion = 0x01050000;
    Harness h(profile);
    EXPECT_EQ(h.Word(0x00), 0x01050000u);
}

class PeripheralTest : public testing::Test
{
  protected:
    // Sends the program in 64-byte blocks, each at its own offset; 700 bytes make ten full blocks
    // and one of 60. Only the first block carries the parameter 1, and a second Load replaces the
    // program of the first. A failed ASSERT here leaves only this helper, and the calling test
    // goes on.
    void Load(const std::vector<std::uint8_t>& program)
    {
        for (std::size_t i = 0; i < program.size(); i += 64)
        {
            const std::vector<std::uint8_t> part(program.begin() + i,
                                                 program.begin() + std::min(program.size(), i + 64));
            ASSERT_EQ(h.Monitor(kPeriphBlock, i == 0 ? 1 : 0, ProgramLine(std::uint32_t(i), part)), 0u);
        }
    }

    // Requests the signature, then polls for it; a first byte of zero means not there yet. It uses
    // EXPECT because gtest's ASSERT macros need a function returning void.
    std::array<std::uint8_t, 3> Signature(std::uint8_t module)
    {
        EXPECT_EQ(h.Control(0x0D, module), 0u);
        std::vector<std::uint8_t> out(3);
        // At most 200 polls of 100 ms, 20 seconds in all, after which a silent module yields three
        // zeros.
        for (int poll = 0; poll < 200 && out[0] == 0; ++poll)
        {
            h.Wait(100);
            EXPECT_EQ(h.Status(0x0B, 0, 0, out), 0u);
        }
        return {out[0], out[1], out[2]};
    }

    Harness h;
};

TEST_F(PeripheralTest, SignatureArrivesAfterAFewPolls)
{
    h.sim->SetPeripheralSignature(1, {0x1E, 0x92, 0x03});
    EXPECT_EQ(Signature(1), (std::array<std::uint8_t, 3>{0x1E, 0x92, 0x03}));
    // Module 2 keeps its default signature, and the answer already given for module 1 must not be
    // returned again.
    EXPECT_EQ(Signature(2), (std::array<std::uint8_t, 3>{0x1E, 0x93, 0x07}));
}

TEST_F(PeripheralTest, ProgrammingAndVerificationOfAnAtmega8)
{
    const auto program = hexwriter::pattern(700, 21);
    Load(program);
    EXPECT_EQ(h.Word(0x37), 700u); // FC_Status_NbBytesToProgram
    // The low bits name the module and 0x80 is the ATmega8 flag, so module 2 is sent as 0x82.
    ASSERT_EQ(h.Monitor(kPeriphProgram, 0x80 | 2), 0u);
    // Values below 0x8000 count bytes done; from 0x8000 up they are outcomes.
    EXPECT_LT(h.Word(0x34), 0x8000u);
    h.Wait(3000);
    EXPECT_EQ(h.Word(0x34), 0x8000u); // FC_Status_ConfigDone: finished
    ASSERT_EQ(h.Monitor(kPeriphVerify, 2), 0u);
    h.Wait(3000);
    EXPECT_EQ(h.Word(0x36), 0x8004u); // FC_Status_VerifDone: succeeded
    EXPECT_EQ(h.sim->State().peripherals.at(2).program, program);

    // Loaded but not programmed: verification compares the module's program with the loaded one,
    // so another pattern of the same length must fail.
    Load(hexwriter::pattern(700, 22));
    ASSERT_EQ(h.Monitor(kPeriphVerify, 2), 0u);
    h.Wait(3000);
    EXPECT_EQ(h.Word(0x36), 0x8008u); // bad program
}

TEST_F(PeripheralTest, ProgressCountsTheBytesDoneOnTheClockBeforeEachOutcome)
{
    Load(hexwriter::pattern(1000, 3));
    ASSERT_EQ(h.Monitor(kPeriphProgram, 0x80 | 2), 0u);
    std::vector<std::uint32_t> programming;
    // The wait sits in the loop's increment, so each reading is 250 ms after the last. The loop
    // ends with the first outcome, which is kept as the last element and still sorts after every
    // byte count.
    for (std::uint32_t state = 0; state < 0x8000; h.Wait(250))
        programming.push_back(state = h.Word(0x34));
    EXPECT_EQ(programming.back(), 0x8000u);
    EXPECT_TRUE(std::is_sorted(programming.begin(), programming.end())) << programming.size();
    EXPECT_GT(programming[programming.size() / 2], 0u);
    ASSERT_EQ(h.Monitor(kPeriphVerify, 2), 0u);
    h.Wait(750);
    const std::uint32_t halfway = h.Word(0x36);
    EXPECT_GT(halfway, 0u);
    EXPECT_LT(halfway, 1000u);
}

TEST_F(PeripheralTest, AProgrammedImageCarriesTheModulesSoftwareVersion)
{
    auto program = hexwriter::pattern(300, 4);
    // The simulator takes the module's software version from this byte of the image.
    program[0x10] = 41;
    Load(program);
    ASSERT_EQ(h.Monitor(kPeriphProgram, 0x80 | 1), 0u);
    h.Wait(3000);
    EXPECT_EQ(h.Word(0x34), 0x8000u);
    EXPECT_EQ(h.sim->State().peripherals.at(1).softwareVersion, 41);
    EXPECT_EQ(h.sim->State().peripherals.at(2).softwareVersion, -1);
    // The configuration and status records say so too; the light source keeps the profile's.
    std::vector<std::uint8_t> config(52);
    ASSERT_EQ(h.Status(0x0A, 0, 0, config), 0u);
    // The end pointer is exclusive, so this compares bytes 14 to 17: 41 as a 32-bit value, low
    // byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(&config[14], &config[18]), (std::vector<std::uint8_t>{41, 0, 0, 0}));
    EXPECT_EQ(config[18], 40);
    std::vector<std::uint8_t> status(1232);
    ASSERT_EQ(h.Status(0x01, 0, 0, status), 0u);
    EXPECT_EQ(status[6], 41);
    EXPECT_EQ(status[2], 40);
}

TEST_F(PeripheralTest, AHeldScriptAnswersItsLastValueForEver)
{
    h.sim->ScriptStatus(0x34, {5, 0x8001}, true);
    EXPECT_EQ(h.Word(0x34), 5u);
    for (int read = 0; read < 3; ++read)
        EXPECT_EQ(h.Word(0x34), 0x8001u);
    // A new script replaces the held one. Without the hold flag its value is answered once, and
    // the next read no longer gives it.
    h.sim->ScriptStatus(0x34, {0x8002});
    EXPECT_EQ(h.Word(0x34), 0x8002u);
    EXPECT_NE(h.Word(0x34), 0x8002u);
}

TEST_F(PeripheralTest, ProgrammingWithTheWrongControllerFlagDoesNotSynchronise)
{
    Load({1, 2, 3, 4});
    ASSERT_EQ(h.Monitor(kPeriphProgram, 1), 0u); // the motor module is an ATmega8: 0x80 is missing
    // The failure is there at once, without the wait that a successful run needs.
    EXPECT_EQ(h.Word(0x34), 0x8003u);
}

TEST_F(PeripheralTest, EepromIsReadThenWrittenBack)
{
    // The two bytes are the start offset and the number of bytes. The status shows 0x8005 while
    // reading and 0x8004 when done; writing uses 0x8001 and 0x8000.
    ASSERT_EQ(h.Monitor(kReadEeprom, 0, {0, 255}), 0u);
    EXPECT_EQ(h.Word(0x90), 0x8005u);
    h.Wait(500);
    EXPECT_EQ(h.Word(0x90), 0x8004u);
    std::vector<std::uint8_t> content(255);
    ASSERT_EQ(h.Status(0x91, 0, 0, content), 0u);
    // No kSendData comes before this write of 255 bytes; it is accepted after the read.
    ASSERT_EQ(h.Monitor(kWriteEeprom, 0, {0, 255}), 0u);
    EXPECT_EQ(h.Word(0x90), 0x8001u);
    h.Wait(500);
    EXPECT_EQ(h.Word(0x90), 0x8000u);
    EXPECT_EQ(h.Monitor(kReadEeprom, 0, {200, 100}), SimScanner::kDeviceFailure); // past the EEPROM
}

TEST_F(PeripheralTest, EepromWriteTakesTheBytesSentBeforeIt)
{
    ASSERT_EQ(h.Monitor(kSendData, 0, {11, 22, 33}), 0u);
    // Three bytes from offset 10 fill 10, 11 and 12. The checks on 9 and 13 below catch a write
    // that is shifted or too long.
    ASSERT_EQ(h.Monitor(kWriteEeprom, 0, {10, 3}), 0u);
    h.Wait(500);
    EXPECT_EQ(h.Word(0x90), 0x8000u);
    ASSERT_EQ(h.Monitor(kReadEeprom, 0, {0, 255}), 0u);
    h.Wait(500);
    std::vector<std::uint8_t> content(255);
    ASSERT_EQ(h.Status(0x91, 0, 0, content), 0u);
    EXPECT_EQ(content[9], 0u);
    EXPECT_EQ(content[10], 11u);
    EXPECT_EQ(content[11], 22u);
    EXPECT_EQ(content[12], 33u);
    EXPECT_EQ(content[13], 0u);
    // A read from elsewhere brings its bytes to the front of the block.
    ASSERT_EQ(h.Monitor(kReadEeprom, 0, {11, 2}), 0u);
    h.Wait(500);
    ASSERT_EQ(h.Status(0x91, 0, 0, content), 0u);
    EXPECT_EQ(content[0], 22u);
    EXPECT_EQ(content[1], 33u);
    EXPECT_EQ(content[2], 0u);

    // Neither the three bytes sent earlier nor those just read make up for the missing one.
    ASSERT_EQ(h.Monitor(kSendData, 0, {1, 2}), 0u);
    EXPECT_EQ(h.Monitor(kWriteEeprom, 0, {0, 3}), SimScanner::kDeviceFailure); // fewer bytes than asked
}

TEST_F(PeripheralTest, SentDataComesBackThroughTheDataRead)
{
    ASSERT_EQ(h.Monitor(kSendData, 0, {9, 8, 7}), 0u);
    std::vector<std::uint8_t> out(3);
    ASSERT_EQ(h.Status(0x35, 0, 0, out), 0u);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{9, 8, 7}));
}

TEST_F(PeripheralTest, UnknownModuleIsRefused)
{
    EXPECT_EQ(h.Monitor(kPeriphVerify, 9), SimScanner::kDeviceFailure);
}

TEST_F(PeripheralTest, ModuleNotFittedNeverAnswersItsSignature)
{
    // Unlike kPeriphVerify above, the request for module 9 is itself accepted; only the answer
    // stays away, so this runs through all the polls.
    EXPECT_EQ(Signature(9), (std::array<std::uint8_t, 3>{0, 0, 0}));
}

} // namespace
