// Answers that follow the device model: registers, memories, lamp, filter, motor, carriers, flash
// files, encoder tables, dumps, the status record and the firmware log.
#include "SimHarness.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <string>

using namespace simtest;
using scannersim::SimScanner;

namespace
{

// Packs each value into four bytes in list order, so three values make the 12-byte payload of the
// lamp order. An empty list gives an empty vector and the loop body does not run.
std::vector<std::uint8_t> Words(std::initializer_list<std::uint32_t> words)
{
    std::vector<std::uint8_t> bytes(words.size() * 4);
    std::size_t i = 0;
    for (auto w : words)
        PutLe32(&bytes[4 * i++], w);
    return bytes;
}

// The scanner is given an APS carrier, a cartridge, a lit lamp and one error, then a single
// 1232-byte record is read for all of them. The offsets are absolute: a 56-byte lamp block read
// with 0x21 holds its voltage at byte 4, so here the same word sits at 136 + 4 = 140.
TEST(StatusRecordTest, CarriesModeCartridgeLampAndErrorAtTheirOffsets)
{
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::Aps;
    profile.cartridge = true;
    Harness h(profile);
    ASSERT_EQ(h.Control(0x23, 0, 0, Words({12000, 0, 0})), 0u); // lamp 12 V
    // The two arguments land side by side, the code at byte 196 and its companion value at byte
    // 200. The long error record keeps the same pair at bytes 4 and 8.
    h.sim->RaiseHardwareError(0x4002, 2);
    std::vector<std::uint8_t> record(1232);
    ASSERT_EQ(h.Status(0x01, 0, 0, record), 0u);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(Le32(&record[192]), 3u);     // standby
    EXPECT_EQ(record[19], 1);              // cartridge present
    EXPECT_EQ(Le32(&record[32]), 1u);      // APS carrier
    EXPECT_EQ(Le32(&record[140]), 12000u); // lamp block at 136: millivolt
    EXPECT_EQ(Le32(&record[196]), 0x4002u);
    EXPECT_EQ(Le32(&record[200]), 2u);
}

// The two errors of the profile form a queue. Request 0x61 gives the front pair at bytes 4 and 8
// of a long record, and 0x60 gives the front code at byte 0 of a short one with the corrected flag
// at byte 8.
TEST(ErrorRecordTest, HardwareErrorPairsComeOneAtATimeUntilCleared)
{
    auto profile = Harness::Running();
    profile.hardwareErrors = {{0x4002, 2}, {0x4003, 1}};
    Harness h(profile);
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0x4002u);
    EXPECT_EQ(Le32(&record[8]), 2u);
    // Reading does not advance the queue: 0x61 has already shown 0x4002 and 0x60 still finds it in
    // front. The write of zeros below is what moves on to 0x4003.
    std::vector<std::uint8_t> shortStatus(12);
    ASSERT_EQ(h.Status(0x60, 0, 0, shortStatus), 0u);
    EXPECT_EQ(Le32(&shortStatus[0]), 0x4002u);
    EXPECT_EQ(shortStatus[8], 0); // not corrected

    ASSERT_EQ(h.Control(0x60, 0, 0, Words({0, 0, 0})), 0u); // ERR_Positionnement(0, 0)
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0x4003u);
    // The second write of zeros empties the queue, so the code reads 0 and the corrected flag
    // turns to 1. After the first such write another error was still waiting.
    ASSERT_EQ(h.Control(0x60, 0, 0, Words({0, 0, 0})), 0u);
    ASSERT_EQ(h.Status(0x60, 0, 0, shortStatus), 0u);
    EXPECT_EQ(Le32(&shortStatus[0]), 0u);
    EXPECT_EQ(shortStatus[8], 1); // corrected
}

// The request that clears an error when its words are zero stores one when they carry a code, here
// 0x4001 with the value 1.
TEST(ErrorRecordTest, PcErrorWrittenIntoTheScannerShowsInTheRecord)
{
    Harness h;
    ASSERT_EQ(h.Control(0x60, 0, 0, Words({0x4001, 1, 0})), 0u);
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0x4001u);
    EXPECT_EQ(Le32(&record[8]), 1u);
    // The error is the PC's: the scanner holds none of its own to correct, so the next cycle may start.
    std::vector<std::uint8_t> shortStatus(12);
    ASSERT_EQ(h.Status(0x60, 0, 0, shortStatus), 0u);
    EXPECT_EQ(Le32(&shortStatus[0]), 0x4001u);
    EXPECT_EQ(shortStatus[8], 1);
}

// Word 20 holds the warning's code and word 24 its stamp, both as byte offsets. The same code is
// raised twice, so the stamp is what tells a reader that a second warning came. The test asks just
// for a different stamp, not for a given step.
TEST(ErrorRecordTest, EachWarningGetsANewStamp)
{
    Harness h;
    h.sim->RaiseWarning(1);
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[20]), 1u);
    const auto stamp = Le32(&record[24]);
    h.sim->RaiseWarning(1);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_NE(Le32(&record[24]), stamp);
    EXPECT_EQ(Le32(&record[4]), 0u); // no error with it
}

TEST(FirmwareLogTest, RingStartsAtTheNextSlotAndHoldsTheEntries)
{
    Harness h;
    h.sim->RaiseHardwareError(0x4005, 1);
    // The block is a 12-byte header followed by 64-byte entries: 12 + 64 * 1000 = 64012.
    std::vector<std::uint8_t> log(64012);
    ASSERT_EQ(h.Status(0x62, 0, 0, log), 0u);
    const std::uint32_t next = Le32(&log[0]);
    // At least two entries are expected, one from before the error and the error's own. The check
    // must abort the test here, because a next slot of 0 would make the index next - 1 wrap around
    // and point outside the block.
    ASSERT_GE(next, 2u);
    const std::uint8_t* last = &log[12 + 64 * (next - 1)];
    // The type is a 16-bit number with its low byte first; the shift binds tighter than the
    // bitwise or. The text from byte 24 is read up to its terminating zero, within the 40 bytes
    // left in the entry.
    EXPECT_EQ(last[6] | last[7] << 8, 16); // error type
    EXPECT_EQ(Le32(last + 16), 0x4005u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(last + 24)), "GS error @ action #");
    const std::uint8_t* empty = &log[12 + 64 * next];
    EXPECT_EQ(empty[6] | empty[7] << 8, 0);
}

// Entries 0 to 999 fill the thousand slots and entries 1000 to 1004 overwrite slots 0 to 4. The
// next slot is then 5, which still holds entry 5, the oldest, while slot 4 just before it holds
// 1004. The loop counter is stored as each entry's first word, so a slot shows which entry it
// kept.
TEST(FirmwareLogTest, WrapsAfterAThousandEntries)
{
    scannersim::FirmwareLog log;
    for (int i = 0; i < 1005; ++i)
        log.Add(std::uint32_t(i), scannersim::FirmwareLog::Info, 12, 1, 0, "x");
    std::vector<std::uint8_t> block(scannersim::FirmwareLog::kBlockSize);
    log.Serialise(block.data());
    EXPECT_EQ(Le32(&block[0]), 5u);
    EXPECT_EQ(Le32(&block[12 + 64 * 5]), 5u);    // oldest entry kept
    EXPECT_EQ(Le32(&block[12 + 64 * 4]), 1004u); // newest
}

// The versions start at byte 6 and sit four bytes apart, so the positions checked are 6 + 4n for n
// = 0, 2, 3, 6 and 8. None of them is a multiple of four. The motor's 26 is the same number its
// module answers over SPI in the test below.
TEST(ConfigRecordTest, ModuleVersionsSitAtTheirPositions)
{
    Harness h;
    std::vector<std::uint8_t> config(52);
    ASSERT_EQ(h.Status(0x0A, 0, 0, config), 0u);
    const std::uint8_t acex[4] = {5, 0, 2, 0};
    EXPECT_TRUE(std::equal(acex, acex + 4, &config[6]));
    EXPECT_EQ(config[14], 26); // Motor
    EXPECT_EQ(config[18], 40); // Filter
    EXPECT_EQ(config[30], 37); // FC_APS
    const std::uint8_t ram[4] = {3, 1, 3, 0};
    EXPECT_TRUE(std::equal(ram, ram + 4, &config[38]));
}

// A register is read in two steps: 0x11 asks a module for it, and 0x10 fetches the answer once the
// module's delay has passed. The eight answer bytes hold two pairs, a validity flag at 0 and 4
// with the value after it at 1 and 5. Fetching too early succeeds as a request but leaves the
// flags at 0.
TEST(SpiTest, RegisterAnswerIsValidOnlyAMomentAfterItsRequest)
{
    Harness h;
    std::vector<std::uint8_t> result(8);
    ASSERT_EQ(h.Status(0x10, 1, 0, result), 0u);
    EXPECT_EQ(result[0], 0);
    ASSERT_EQ(h.Control(0x11, 1, 0), 0u);
    ASSERT_EQ(h.Control(0x11, 1, 1), 0u);
    ASSERT_EQ(h.Status(0x10, 1, 0, result), 0u);
    EXPECT_EQ(result[0], 0) << "asked, not answered yet";
    EXPECT_EQ(result[4], 0);
    h.Wait(5);
    ASSERT_EQ(h.Status(0x10, 1, 1, result), 0u);
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], 26); // motor module's software version, in register 1
    EXPECT_EQ(result[4], 1);
    EXPECT_EQ(result[5], 26);
    // The register's number is the low byte and the value the high byte of one word. Reading the
    // value back takes a request of its own, with its own wait.
    ASSERT_EQ(h.Control(0x10, 2, 0xA715), 0u); // value 0xA7 into register 0x15 of module 2
    ASSERT_EQ(h.Control(0x11, 2, 0x15), 0u);
    h.Wait(10);
    ASSERT_EQ(h.Status(0x10, 2, 0x15, result), 0u);
    EXPECT_EQ(result[1], 0xA7);
    EXPECT_EQ(result[5], 0xA7);
}

// With a delay of 50 ms, the fetch after 10 ms gives eight zero bytes. The further 40 ms bring the
// total to exactly 50, and the answer is valid at that moment, so the delay's end counts as
// answered.
TEST(SpiTest, ASlowModuleIsStillNotReadyWhenTheUsualWaitIsOver)
{
    Harness h;
    h.sim->SetSpiAnswerDelay(50);
    ASSERT_EQ(h.Control(0x11, 2, 0x15), 0u);
    h.Wait(10);
    std::vector<std::uint8_t> result(8);
    ASSERT_EQ(h.Status(0x10, 2, 0x15, result), 0u);
    EXPECT_EQ(result, std::vector<std::uint8_t>(8, 0));
    h.Wait(40);
    ASSERT_EQ(h.Status(0x10, 2, 0x15, result), 0u);
    EXPECT_EQ(result[4], 1);
}

TEST(SpiTest, TheStressTestRunsFromItsStartToItsStop)
{
    Harness h;
    ASSERT_EQ(h.Control(0x06, 1), 0u);
    EXPECT_TRUE(h.sim->State().spiStressTest);
    ASSERT_EQ(h.Control(0x06, 5), 0u);
    EXPECT_TRUE(h.sim->State().spiStressTest) << "another test leaves it running";
    ASSERT_EQ(h.Control(0x06, 0), 0u);
    EXPECT_FALSE(h.sim->State().spiStressTest);
}

// Register 2 of the light source module after its answer delay.
std::uint8_t LightStatus(Harness& h, std::uint8_t reg = 2)
{
    // The checks are EXPECT because googletest's ASSERT macros return without a value and do not
    // compile in a function that returns one.
    EXPECT_EQ(h.Control(0x11, 2, reg), 0u);
    // This moves the simulated clock, so each call also gives the lamp and the wheel 10 ms more. A
    // test that reads the register several times must count that time in.
    h.Wait(10);
    std::vector<std::uint8_t> result(8);
    EXPECT_EQ(h.Status(0x10, 2, reg, result), 0u);
    return result[5];
}

// The top bit, 0x80, is set while the wheel stands: 0x83 becomes 0x03 when the move to 100 starts.
// The three readings after that order come 10, 20 and 30 ms into the move, and all of them still
// lack the bit. Overheating is withdrawn before the lamp failure is set, so each fault is read by
// itself.
TEST(LightSourceTest, StatusRegisterFollowsTheLampAndTheWheel)
{
    Harness h;
    EXPECT_EQ(LightStatus(h), 0x82) << "lamp off, wheel standing";
    ASSERT_EQ(h.Control(0x23, 0, 0, Words({15000, 0, 0})), 0u);
    EXPECT_EQ(LightStatus(h), 0x81) << "the PWM changes while the lamp comes up";
    h.Wait(30000);
    EXPECT_EQ(LightStatus(h), 0x83) << "lit and steady";
    ASSERT_EQ(h.Control(0x20, 100), 0u);
    EXPECT_EQ(LightStatus(h), 0x03) << "the wheel turns";
    h.sim->SetLampOverheating(true);
    EXPECT_EQ(LightStatus(h), 0x12);
    h.sim->SetLampOverheating(false);
    h.sim->SetLampFailure(true);
    EXPECT_EQ(LightStatus(h), 0x00);
}

// The count rises when a move ends, not when it is ordered: it is still 0 after the 10 ms that
// LightStatus takes. The waits let both moves finish, 0 to 50 and back to 0, which gives 2.
TEST(LightSourceTest, RegisterFiveCountsTheMovesTheWheelFinished)
{
    Harness h;
    ASSERT_EQ(h.Control(0x20, 50), 0u);
    EXPECT_EQ(LightStatus(h, 5), 0) << "still turning";
    h.Wait(1000);
    ASSERT_EQ(h.Control(0x20, 0), 0u);
    h.Wait(1000);
    EXPECT_EQ(LightStatus(h, 5), 2);
}

// Moves are counted from the moment the warning is armed, so the move to 10 does not count, 20 is
// the first and 30 the second. There is no wait between the orders: the warning comes when the
// move is ordered, not when it ends. Words 5 and 6 of the record match bytes 20 and 24 of the
// block read with 0x61.
TEST(LightSourceTest, AWarningComesWithTheChosenMove)
{
    Harness h;
    ASSERT_EQ(h.Control(0x20, 10), 0u);
    h.sim->RaiseWarningAtFilterMove(2, 0x2A);
    ASSERT_EQ(h.Control(0x20, 20), 0u);
    EXPECT_EQ(h.sim->State().errorRecord[5], 0u);
    ASSERT_EQ(h.Control(0x20, 30), 0u);
    EXPECT_EQ(h.sim->State().errorRecord[5], 0x2Au);
    const auto stamp = h.sim->State().errorRecord[6];
    ASSERT_EQ(h.Control(0x20, 40), 0u);
    EXPECT_EQ(h.sim->State().errorRecord[6], stamp) << "once";
}

TEST(SpiTest, UnknownModuleNeverValidates)
{
    Harness h;
    ASSERT_EQ(h.Control(0x11, 7, 1), 0u);
    std::vector<std::uint8_t> result(8);
    ASSERT_EQ(h.Status(0x10, 7, 1, result), 0u);
    EXPECT_EQ(result[0], 0);
}

// The position word keeps the old place, 0, for as long as the wheel turns and shows 4 when the
// move is over. The register is asked for once, while the wheel is moving, and the fetch a second
// later still gives the finished state.
TEST(FilterTest, MoveEndsAfterItsTimeAndShowsInRegisterTwo)
{
    Harness h;
    ASSERT_EQ(h.Control(0x20, 4), 0u);
    ASSERT_EQ(h.Control(0x11, 2, 2), 0u);
    std::vector<std::uint8_t> result(8);
    ASSERT_EQ(h.Status(0x10, 2, 2, result), 0u);
    EXPECT_EQ(result[5] & 0x80, 0);
    EXPECT_EQ(h.Word(0x20), 0u);
    h.Wait(1000);
    ASSERT_EQ(h.Status(0x10, 2, 2, result), 0u);
    EXPECT_EQ(result[5] & 0x80, 0x80);
    EXPECT_EQ(h.Word(0x20), 4u);
}

// The warm-up time is the first of the four configured words, 20000 ms. The lamp reports itself
// working as soon as it is switched on but steady only later, and it already is when exactly that
// time has passed.
TEST(LampTest, ColdLampIsSteadyAfterItsConfiguredTime)
{
    Harness h;
    ASSERT_EQ(h.Control(0x21, 0, 0, Words({20000, 90000, 1800000, 30000})), 0u);
    ASSERT_EQ(h.Control(0x23, 0, 0, Words({12000, 1, 0})), 0u);
    std::vector<std::uint8_t> lamp(56);
    ASSERT_EQ(h.Status(0x21, 0, 0, lamp), 0u);
    EXPECT_EQ(Le32(&lamp[4]), 12000u);
    EXPECT_EQ(lamp[8], 1);  // infrared
    EXPECT_EQ(lamp[9], 0);  // not steady yet
    EXPECT_EQ(lamp[10], 1); // working
    h.Wait(20000);
    ASSERT_EQ(h.Status(0x21, 0, 0, lamp), 0u);
    EXPECT_EQ(lamp[9], 1);
    EXPECT_EQ(Le32(&lamp[12]), 20000u);
}

// The third word of the lamp order is a delay in milliseconds. Until the 5000 ms are over the
// voltage stays at 12000 and the word at byte 40 marks the waiting order; then the voltage drops
// to 0, with the fan still running.
TEST(LampTest, ZeroVoltageWithADelaySwitchesOffLater)
{
    Harness h;
    ASSERT_EQ(h.Control(0x23, 0, 0, Words({12000, 0, 0})), 0u);
    ASSERT_EQ(h.Control(0x23, 0, 0, Words({0, 0, 5000})), 0u);
    std::vector<std::uint8_t> lamp(56);
    ASSERT_EQ(h.Status(0x21, 0, 0, lamp), 0u);
    EXPECT_EQ(Le32(&lamp[4]), 12000u);
    EXPECT_EQ(Le32(&lamp[40]), 1u); // order pending
    h.Wait(5000);
    ASSERT_EQ(h.Status(0x21, 0, 0, lamp), 0u);
    EXPECT_EQ(Le32(&lamp[4]), 0u);
    EXPECT_EQ(lamp[11], 1); // the fan still runs
}

// The order to light a broken lamp is accepted, and the failure shows just in the status bytes.
// The 100 seconds waited are more than three times the 30 after which the working lamp above reads
// as lit and steady.
TEST(LampTest, BrokenLampNeverSteadies)
{
    Harness h;
    h.sim->SetLampFailure(true);
    ASSERT_EQ(h.Control(0x23, 0, 0, Words({12000, 0, 0})), 0u);
    h.Wait(100000);
    std::vector<std::uint8_t> lamp(56);
    ASSERT_EQ(h.Status(0x21, 0, 0, lamp), 0u);
    EXPECT_EQ(lamp[9], 0);
    EXPECT_EQ(lamp[10], 0);
}

// Positions travel as unsigned words in two's complement, so -2000 is sent as 0xFFFFF830 and cast
// back when read. At 20 steps a millisecond, 50 ms bring the motor about halfway. Request 0x40
// goes to an absolute position, 0x42 moves by a difference (-2000 + 500 = -1500), and 0x41 zeroes
// the count at once, with no wait needed before the read.
TEST(MotorTest, MovesOverTimeAndKeepsNegativePositions)
{
    Harness h;
    ASSERT_EQ(h.Control(0x40, 0, std::uint32_t(-2000)), 0u);
    h.Wait(50);
    const auto midway = std::int32_t(h.Word(0x43));
    EXPECT_LT(midway, 0);
    EXPECT_GT(midway, -2000);
    h.Wait(1000);
    EXPECT_EQ(std::int32_t(h.Word(0x43)), -2000);
    ASSERT_EQ(h.Control(0x42, 0, 500), 0u);
    h.Wait(1000);
    EXPECT_EQ(std::int32_t(h.Word(0x43)), -1500);
    ASSERT_EQ(h.Control(0x41), 0u);
    EXPECT_EQ(h.Word(0x43), 0u);
}

// Two relative moves whose sum passes an end of the step count, then a move back from there.
struct TravelEndCase
{
    const char* name;
    // Ordered twice. One such move fits a signed 32-bit count but two do not: 2 * 1074594560 =
    // 2149189120, which is 1705473 past the largest value, 2147483647.
    std::int32_t delta;
    // The count at which the motor must be held, the largest or smallest signed 32-bit value. Its
    // sign also decides which way the test moves back.
    std::int32_t stop;
    // The error expected at the stop: 0x4002 for a forward stall, 0x4003 for a rewind.
    std::uint32_t overtorque;
};

class MotorTravelTest : public ::testing::TestWithParam<TravelEndCase>
{
};

// The second move is ordered before the clock advances, when the motor has hardly left 0. It has
// to add to the first move's target, since from the current position it would end near 1074594560,
// well short of the stop.
TEST_P(MotorTravelTest, MovesPastTheEndOfTheTravelStallAgainstItsStop)
{
    const TravelEndCase& c = GetParam();
    Harness h;
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Control(0x42, 0, std::uint32_t(c.delta)), 0u);
    ASSERT_EQ(h.Control(0x42, 0, std::uint32_t(c.delta)), 0u);
    h.Wait(1000);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0u) << "nothing stalls on the way";
    // 2^27 ms at that speed cover 2684354560 steps, more than the 2147483648 between 0 and the
    // farther end.
    h.Wait(std::uint64_t(1) << 27); // 2^31 steps and more at 20 steps a millisecond
    EXPECT_EQ(std::int32_t(h.Word(0x43)), c.stop);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), c.overtorque);
    EXPECT_EQ(Le32(&record[8]), 1u);

    // The stall's error has to be cleared first, or the last check would find it again and could
    // not tell whether the move back stalled.
    ASSERT_EQ(h.Control(0x60, 0, 0, Words({0, 0, 0})), 0u); // ERR_Positionnement(0, 0)
    // The move back points inwards, so the sum with the stop stays within 32 bits: 2147483647 -
    // 1000 = 2147482647 for the forward case.
    const std::int32_t back = c.stop > 0 ? -1000 : 1000;
    ASSERT_EQ(h.Control(0x42, 0, std::uint32_t(back)), 0u);
    h.Wait(1000);
    EXPECT_EQ(std::int32_t(h.Word(0x43)), c.stop + back);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0u) << "the move off the stop is free";
}

// The last argument turns each case's name into the end of its test name, so the names must be
// unique and made of characters googletest accepts there.
INSTANTIATE_TEST_SUITE_P(
    BothEnds, MotorTravelTest,
    ::testing::Values(TravelEndCase{"Forward", 1074594560, std::numeric_limits<std::int32_t>::max(), 0x4002},
                      TravelEndCase{"Rewind", -1074594560, std::numeric_limits<std::int32_t>::min(), 0x4003}),
    [](const ::testing::TestParamInfo<TravelEndCase>& info) { return std::string(info.param.name); });

// The last step is itself a valid target. The motor arrives and rests there with no error, unlike
// the relative moves above, whose target lies beyond it.
TEST(MotorTest, AMoveToTheLastStepStopsThereWithoutStalling)
{
    Harness h;
    ASSERT_EQ(h.Control(0x40, 0, 0x7FFFFFFFu), 0u);
    h.Wait(std::uint64_t(1) << 27);
    EXPECT_EQ(h.Word(0x43), 0x7FFFFFFFu);
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0u);
}

// A motor that overtorques a second into its run stalls the way it turns: forward or rewind.
TEST(MotorTest, ATimedOvertorqueNamesTheWayTheMotorRan)
{
    struct Case
    {
        const char* name;
        std::int32_t direction; // the set-points' direction: 0 forward
        // When true, the motor turns against the direction asked for. Direction 1 then runs
        // forward, and the error is the forward one.
        bool reversedWiring;
        std::uint32_t overtorque;
    };
    for (const Case& c : {Case{"forward", 0, false, 0x4002}, Case{"rewind", 1, false, 0x4003},
                          Case{"rewind asked, forward turned", 1, true, 0x4002}})
    {
        SCOPED_TRACE(c.name);
        Harness h;
        h.sim->SetMotorFaults({.reversedWiring = c.reversedWiring, .overtorque = true});
        // Seven words of four bytes make the 28-byte block. The direction is the second of them.
        std::vector<std::uint8_t> setpoints(28);
        const std::int32_t words[7] = {40, c.direction, 250, 2000, 50, 300, 12};
        for (int i = 0; i < 7; ++i)
            simtest::PutLe32(setpoints.data() + 4 * i, std::uint32_t(words[i]));
        // The set-points must come before the motor is switched on: without them it runs forward
        // at top speed, whatever direction the case names.
        ASSERT_EQ(h.Control(0x44, 0, 0, setpoints), 0u); // MT_Control_ConsignesPV
        ASSERT_EQ(h.Control(0x43, 1, 255), 0u);          // on
        std::vector<std::uint8_t> record(36);
        // The two readings enclose the one-second mark: the first at 900 ms finds no error, the
        // second at 900 + 300 = 1200 ms finds the stall.
        h.Wait(900);
        ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
        EXPECT_EQ(Le32(&record[4]), 0u) << "not before a second";
        h.Wait(300);
        ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
        EXPECT_EQ(Le32(&record[4]), c.overtorque);
        EXPECT_EQ(Le32(&record[8]), 1u);
    }
}

// The motor is first brought to 255 steps before the last one, 0x7FFFFFFF - 0x7FFFFF00. Switched
// on, it has no target to stop at, so it runs into the end and reports a forward stall, where an
// ordered move to the same step ends quietly.
TEST(MotorTest, ARunThatReachesTheLastStepStallsThere)
{
    Harness h;
    ASSERT_EQ(h.Control(0x40, 0, 0x7FFFFF00u), 0u);
    h.Wait(std::uint64_t(1) << 27);
    ASSERT_EQ(h.Word(0x43), 0x7FFFFF00u);
    ASSERT_EQ(h.Control(0x43, 1, 255), 0u); // on: without set-points, forward at top speed
    h.Wait(100);
    EXPECT_EQ(h.Word(0x43), 0x7FFFFFFFu);
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0x4002u);
}

// The type word reads 0 for 135, 2 for 120 and all ones with no carrier in place. The flag at 0x39
// is cleared by reading it, so a second reader no longer sees that the carrier is new. Ejecting
// takes time: the film counts as gone after the 3000 ms wait.
TEST(CarrierTest, TypeVersionPresenceAndNewFlag)
{
    Harness h;
    EXPECT_EQ(h.Word(0x32), 0u);  // 135
    EXPECT_EQ(h.Word(0x31), 27u); // FC_135 version
    EXPECT_EQ(h.Word(0x39), 1u);
    EXPECT_EQ(h.Word(0x39), 0u); // read once
    h.sim->InsertCarrier(scannersim::SimCarrier::None);
    EXPECT_EQ(h.Word(0x32), 0xFFFFFFFFu);
    h.sim->InsertCarrier(scannersim::SimCarrier::Film120);
    h.sim->SetFilmPresent(true);
    EXPECT_EQ(h.Word(0x32), 2u);
    EXPECT_EQ(h.Word(0x30), 1u);
    ASSERT_EQ(h.Control(0x34), 0u); // eject
    h.Wait(3000);
    EXPECT_EQ(h.Word(0x30), 0u);
}

// Each operation is ordered, caught in one of its waiting states, then given five seconds to reach
// its final one: 18 for the engagement, 13 for the search, 1 for the disengagement. The last is
// ordered with 0x57 but followed through 0x54. The film still counts as present while it is being
// wound back.
TEST(ApsTest, EngageWithACartridgeEndsEngaged)
{
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::Aps;
    profile.cartridge = true;
    Harness h(profile);
    EXPECT_EQ(h.Word(0x33), 1u); // film in its cartridge
    ASSERT_EQ(h.Control(0x52), 0u);
    const auto engaging = h.Word(0x52);
    EXPECT_TRUE(engaging >= 1 && engaging <= 11) << engaging; // one of the waiting states
    h.Wait(5000);
    EXPECT_EQ(h.Word(0x52), 18u);
    ASSERT_EQ(h.Control(0x56, 1), 0u);
    const auto searching = h.Word(0x56);
    EXPECT_TRUE(searching >= 1 && searching <= 4) << searching;
    h.Wait(5000);
    EXPECT_EQ(h.Word(0x56), 13u);
    ASSERT_EQ(h.Control(0x57), 0u);
    const auto disengaging = h.Word(0x54);
    EXPECT_TRUE(disengaging >= 101 && disengaging <= 107) << disengaging;
    EXPECT_EQ(h.Word(0x30), 1u);
    h.Wait(5000);
    EXPECT_EQ(h.Word(0x54), 1u);
    EXPECT_EQ(h.Word(0x30), 0u); // wound back into the cartridge
}

// The failure needs no wait: state 14 and error 0x4004 can be read straight after the order, which
// is itself accepted.
TEST(ApsTest, EngageWithoutACartridgeFailsWithAHardwareError)
{
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::Aps;
    Harness h(profile);
    ASSERT_EQ(h.Control(0x52), 0u);
    EXPECT_EQ(h.Word(0x52), 14u);
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0x4004u);
}

// The two status words have opposite senses. 0xA0 reads 0 while the carriage travels and 1 once it
// is at zero, whereas 0xA1 reads 1 while the autofocus runs and 0 when it has ended. An autofocus
// line past the three that were set answers with a marker value, not with a failed request.
TEST(SlideCarrierTest, CarriageZeroAndAutofocus)
{
    auto profile = Harness::Running();
    profile.carrier = scannersim::SimCarrier::MountedSlide;
    Harness h(profile);
    h.sim->SetAutofocusLines({100, 200, 300});
    EXPECT_EQ(h.Word(0xA3), 3u);
    EXPECT_EQ(h.Word(0xA2), 12u);
    EXPECT_EQ(h.Word(0xA4, 0, 2), 300u);
    EXPECT_EQ(h.Word(0xA4, 0, 3), 0xDEADBEEFu); // no such line
    ASSERT_EQ(h.Control(0xA0), 0u);
    EXPECT_EQ(h.Word(0xA0), 0u);
    h.Wait(2000);
    EXPECT_EQ(h.Word(0xA0), 1u);
    ASSERT_EQ(h.Control(0xA1, 0, 0, std::vector<std::uint8_t>(16)), 0u);
    EXPECT_EQ(h.Word(0xA1), 1u);
    h.Wait(2000);
    EXPECT_EQ(h.Word(0xA1), 0u);
}

// A block carries 64 entries of two bytes, low byte first, and the third argument is the index of
// its first entry. Entry 63 of the block is thus 0x103F and lands at 128 + 63 = 191. A start must
// be a multiple of 64 below 4096, which is why 100 and 4096 are refused.
TEST(MemoryTest, LookUpTableBlocksLandInTheirTable)
{
    Harness h;
    std::vector<std::uint8_t> block(128);
    for (int i = 0; i < 64; ++i)
    {
        block[2 * i] = std::uint8_t(i);
        block[2 * i + 1] = 0x10;
    }
    ASSERT_EQ(h.Control(0x7C, 5, 128, block), 0u);
    EXPECT_EQ(h.sim->State().luts[5][128], 0x1000);
    EXPECT_EQ(h.sim->State().luts[5][191], 0x103F);
    EXPECT_EQ(h.Control(0x7C, 3, 0, block), SimScanner::kDeviceFailure);    // no table 3
    EXPECT_EQ(h.Control(0x7C, 0, 100, block), SimScanner::kDeviceFailure);  // not a block start
    EXPECT_EQ(h.Control(0x7C, 0, 4096, block), SimScanner::kDeviceFailure); // past the table
}

// The three words are the first address, the number of cells and the value. Four cells from 0x200
// end at 0x203, and 0x204 keeps its zero. A count far beyond the memory is refused.
TEST(MemoryTest, SramWriteFillsAndReadsBack)
{
    Harness h;
    ASSERT_EQ(h.Control(0x7B, 0, 0, Words({0x200, 4, 0xABCD})), 0u);
    EXPECT_EQ(h.Word(0x77, 0, 0x203), 0xABCDu);
    EXPECT_EQ(h.Word(0x77, 0, 0x204), 0u);
    EXPECT_EQ(h.Control(0x7B, 0, 0, Words({0, 0x7FFFFFFF, 1})), SimScanner::kDeviceFailure);
}

// The descriptor gives the count, the step and the first value: 100, 103, 106, 109, 112. The size
// at 0x47 is in bytes, 5 * 4 = 20, and the last value starts at byte 16.
TEST(MemoryTest, FifoIsFilledFromItsDescriptor)
{
    Harness h;
    ASSERT_EQ(h.Control(0x78, 0, 0, Words({5, 3, 100})), 0u);
    EXPECT_EQ(h.Word(0x47), 20u);
    std::vector<std::uint8_t> fifo(20);
    ASSERT_EQ(h.Status(0x46, 0, 5, fifo), 0u);
    EXPECT_EQ(Le32(&fifo[16]), 112u);
}

// Each block first puts a valid value in place where there is one, then sends an argument out of
// range and checks that the earlier state is still there. The arguments have to be checked before
// anything is stored for this to hold.
TEST(RefusedCommandTest, LeavesTheStateAsItWas)
{
    Harness h;
    ASSERT_EQ(h.Control(0x35, 0, 50), 0u);
    EXPECT_EQ(h.Control(0x35, 0, 101), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.sim->State().filmLevelThreshold, 50u);

    ASSERT_EQ(h.Control(0x50, 1, 0), 0u);
    EXPECT_EQ(h.Control(0x50, 2, 0), SimScanner::kDeviceFailure);
    EXPECT_TRUE(h.sim->State().apsMotorOn);

    ASSERT_EQ(h.Control(0x78, 0, 0, Words({4, 1, 10})), 0u);
    EXPECT_EQ(h.Control(0x5A, 2), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.sim->State().fifo.size(), 4u);

    EXPECT_EQ(h.Control(0x71, 0, 0x105, Words({7})), SimScanner::kDeviceFailure);
    // The map must stay empty: a refused register number may not leave even a default entry
    // behind.
    EXPECT_TRUE(h.sim->State().adcRegs.empty());

    EXPECT_EQ(h.Control(0xA0), SimScanner::kDeviceFailure); // a 135 carrier has no carriage
    // A minute passes so that a carriage move scheduled in spite of the refusal would have had
    // time to end and show.
    h.Wait(60000);
    EXPECT_FALSE(h.sim->State().carriageAtZero);
    EXPECT_EQ(h.sim->State().carriageZeroAt, 0u);
}

// The timing window, words 3 and 4 of the block, must be one the CCD can read, or the write is
// refused; 110 to 158 is. The value written with 0x79 is read back with 0x76, while the other
// registers here use one number both ways.
TEST(RegisterTest, TimingGainAdcMaxAndAcexRegistersReadBack)
{
    Harness h;
    auto timings = Words({100, 168, 110, 158, 1, 2, 3, 4, 5, 6});
    ASSERT_EQ(h.Control(0x73, 0, 0, timings), 0u);
    std::vector<std::uint8_t> back(40);
    ASSERT_EQ(h.Status(0x73, 0, 0, back), 0u);
    EXPECT_EQ(back, timings);
    ASSERT_EQ(h.Control(0x71, 1, 7, Words({0x55})), 0u);
    EXPECT_EQ(h.Word(0x71, 1, 7), 0x55u);
    auto gains = Words({1, 2, 3, 4, 5, 6});
    ASSERT_EQ(h.Control(0x72, 0, 0, gains), 0u);
    std::vector<std::uint8_t> gainsBack(24);
    ASSERT_EQ(h.Status(0x72, 0, 0, gainsBack), 0u);
    EXPECT_EQ(gainsBack, gains);
    ASSERT_EQ(h.Control(0x79, 4, 0x99), 0u);
    EXPECT_EQ(h.Word(0x76, 4), 0x99u);
    ASSERT_EQ(h.Control(0x70, 20, 0x1234), 0u);
    EXPECT_EQ(h.Word(0x70, 20), 0x1234u);
}

// Request 0x04 turns the simulation mode on, and writing 0 to register 1 through 0x70 turns it
// off. Registers 10 to 12 hold the sums of the three colours and read 0 outside that mode.
TEST(RegisterTest, LineSumsAreNonZeroOnlyInSimulationMode)
{
    Harness h;
    EXPECT_EQ(h.Word(0x70, 10), 0u);
    ASSERT_EQ(h.Control(0x04, 8, 2500), 0u);
    EXPECT_NE(h.Word(0x70, 10), 0u);
    EXPECT_NE(h.Word(0x70, 12), 0u);
    ASSERT_EQ(h.Control(0x70, 1, 0), 0u); // simulation off
    EXPECT_EQ(h.Word(0x70, 11), 0u);
}

// Both operations are started under one number and followed under another: 0x7A shows at 0x78 and
// 0x76 at 0x75. The status is 1 while they run and 0 half a second later.
TEST(RegisterTest, PrnuAndDmaRunThenEnd)
{
    Harness h;
    ASSERT_EQ(h.Control(0x7A, 0, 0, std::vector<std::uint8_t>(20)), 0u);
    EXPECT_EQ(h.Word(0x78), 1u);
    h.Wait(500);
    EXPECT_EQ(h.Word(0x78), 0u);
    ASSERT_EQ(h.Control(0x76, 1), 0u);
    EXPECT_EQ(h.Word(0x75), 1u);
    h.Wait(500);
    EXPECT_EQ(h.Word(0x75), 0u);
}

// The request word packs the number of records into its top byte and the index of the first into
// its low bits: 0x80 and 0x8A are 128 and 138. Each record holds its own index, so one landing in
// the wrong place shows. The second chunk asks for ten more records than remain; those places come
// back as zeros and the request still succeeds.
TEST(EncoderTest, ChunkedRecordReadsLandAtTheirAbsoluteIndex)
{
    Harness h;
    std::vector<std::array<std::uint8_t, 8>> infos(300);
    for (std::size_t i = 0; i < infos.size(); ++i)
        PutLe32(infos[i].data(), std::uint32_t(i));
    h.sim->SetEncoderInfos(infos);
    EXPECT_EQ(h.Word(0x80), 300u);
    std::vector<std::uint8_t> chunk(1024);
    ASSERT_EQ(h.Status(0x81, 0, 0x8000008A, chunk), 0u); // 128 records from 138
    EXPECT_EQ(Le32(&chunk[0]), 138u);
    EXPECT_EQ(Le32(&chunk[8 * 127]), 265u);
    std::vector<std::uint8_t> last(352);
    ASSERT_EQ(h.Status(0x81, 0, 0x2C00010A, last), 0u); // 44 records from 266
    EXPECT_EQ(Le32(&last[8 * 33]), 299u);
    EXPECT_EQ(Le32(&last[8 * 34]), 0u); // past the table
}

// The request asks for two sums from index 1. They run from the first stamp of the table, not from
// the first one asked for: 10 + 20 = 30, then 30 + 30 = 60.
TEST(EncoderTest, TimeStampSumsAccumulate)
{
    Harness h;
    h.sim->SetTimeStamps(2, {10, 20, 30, 40});
    EXPECT_EQ(h.Word(0x84, 2), 4u);
    std::vector<std::uint8_t> sums(8);
    ASSERT_EQ(h.Status(0x83, 2, 0x02000001, sums), 0u);
    EXPECT_EQ(Le32(&sums[0]), 30u);
    EXPECT_EQ(Le32(&sums[4]), 60u);
}

TEST(DumpTest, FilmLevelDumpHoldsItsCountAndValues)
{
    Harness h;
    h.sim->SetFilmLevels({7, 8, 9});
    std::vector<std::uint8_t> dump(64012);
    ASSERT_EQ(h.Status(0x63, 0, 0, dump), 0u);
    EXPECT_EQ(Le32(&dump[0]), 3u);
    EXPECT_EQ(Le32(&dump[12]), 7u);
    EXPECT_EQ(Le32(&dump[20]), 9u);
}

// Arming empties the dump, hence the count of 0. The level at the starting position, 50, is not
// recorded, so the first value is the 60 met at step 100. The dump already holds the levels right
// after the move is ordered.
TEST(DumpTest, ArmedFilmLevelDumpRecordsTheNextMoves)
{
    Harness h;
    h.sim->SetFilmLevels({50, 60, 70, 80}); // every 100 steps from 0
    ASSERT_EQ(h.Control(0x61), 0u);         // DUMP_FilmLevel_Init
    std::vector<std::uint8_t> dump(64012);
    ASSERT_EQ(h.Status(0x63, 0, 0, dump), 0u);
    EXPECT_EQ(Le32(&dump[0]), 0u);
    ASSERT_EQ(h.Control(0x40, 0, 350), 0u); // 350 steps: the levels at 100, 200 and 300
    ASSERT_EQ(h.Status(0x63, 0, 0, dump), 0u);
    EXPECT_EQ(Le32(&dump[0]), 3u);
    EXPECT_EQ(Le32(&dump[12]), 60u);
    EXPECT_EQ(Le32(&dump[16]), 70u);
    EXPECT_EQ(Le32(&dump[20]), 80u);
}

TEST(ScanDataTest, ScanProducesDataThatReadsConsume)
{
    Harness h;
    // A middle-resolution block of 200 lines with its infrared window, 2 ms a line.
    std::vector<std::uint8_t> record(132, 0);
    // The sizes must agree with one another. The 400 steps from 10000 to 10400 give 200 lines at
    // two steps a line, and the line from 400 to 5600 is 5200 CCD pixels, or 2600 at the middle
    // resolution. Colour takes four bytes a pixel and infrared one. The infrared window has the
    // same length, 1500 steps further on.
    const std::uint32_t words[] = {0, 0, 2, 0, 10000, 10400, 200 * 2600 * 4, 11500, 11900, 200 * 2600};
    for (std::size_t i = 0; i < std::size(words); ++i)
        PutLe32(&record[4 * i], words[i]);
    PutLe32(&record[4 * 18], 400);  // HBlankD
    PutLe32(&record[4 * 19], 5600); // HBlankF
    PutLe32(&record[4 * 28], 2000); // microseconds a line
    ASSERT_EQ(h.Control(0x05, 0, 0, record), 0u);
    ASSERT_EQ(h.Control(0x01, 0, 0), 0u);
    EXPECT_EQ(h.Word(0x04), 1u);
    EXPECT_EQ(h.Word(0x05, 0), 1u);
    h.Wait(100); // 50 lines
    const auto ready = h.Word(0x08, 0);
    EXPECT_EQ(ready, 50u * 2600 * 4);
    // The word at 0x03 is the room left in a buffer of 0x10000000 bytes, so it and the bytes ready
    // add up to that size.
    EXPECT_EQ(h.Word(0x03, 0), 0x10000000u - ready);
    std::vector<std::uint8_t> chunk(4096);
    ASSERT_EQ(h.Read(0x00, chunk), 0u);
    EXPECT_EQ(h.Word(0x08, 0), ready - 4096);
    // By now the 200 lines, 400 ms in all, are complete. Nothing was read from the infrared
    // channel, so its whole 520000 bytes are still waiting.
    h.Wait(10000);
    EXPECT_EQ(h.Word(0x04), 0u);
    EXPECT_EQ(h.Word(0x05, 1), 2u); // infrared finished
    EXPECT_EQ(h.Word(0x08, 1), 200u * 2600);
}

// A file is opened with 'w' or 'r', passed in chunks of up to 65536 bytes here, and closed with
// 0xB1. The 70000 bytes need two chunks, 65536 and 4464.
TEST(FlashTest, FileWrittenInChunksReadsBackInChunks)
{
    Harness h;
    std::vector<std::uint8_t> content(70000);
    // The fill counts up in bytes and wraps from 255 to 0.
    std::iota(content.begin(), content.end(), 0);
    ASSERT_EQ(h.Word(0xB0, 'w', 3), 0u);
    ASSERT_EQ(h.Control(0xB0, 0, 3, {content.begin(), content.begin() + 65536}), 0u);
    EXPECT_EQ(h.Word(0xB4), 3u); // busy
    // A chunk sent while the flash is still writing is refused and adds nothing to the file. The
    // same chunk is sent again after the wait, and the file ends up at 70000 bytes.
    EXPECT_EQ(h.Control(0xB0, 0, 3, {content.begin() + 65536, content.end()}), SimScanner::kDeviceFailure);
    h.Wait(1000);
    EXPECT_EQ(h.Word(0xB4), 1u);
    ASSERT_EQ(h.Control(0xB0, 0, 3, {content.begin() + 65536, content.end()}), 0u);
    h.Wait(1000);
    EXPECT_EQ(h.Word(0xB1, 0, 3), 0u);
    h.Wait(1000);

    // Opening for reading returns the file's size. Each read then continues where the last one
    // ended, with no offset in the request.
    EXPECT_EQ(h.Word(0xB0, 'r', 3), 70000u);
    std::vector<std::uint8_t> first(65536), second(4464);
    ASSERT_EQ(h.Status(0xB2, 0, 3, first), 0u);
    ASSERT_EQ(h.Status(0xB2, 0, 3, second), 0u);
    EXPECT_EQ(h.Word(0xB1, 0, 3), 0u);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, content);
}

// The open handle has already read to byte 100 when the file is replaced by one of 10, so its
// position lies past the end. The read succeeds and gives zeros. The buffer is filled with 0xEE
// beforehand to show that the zeros were really written into it.
TEST(FlashTest, FileShrunkUnderAnOpenHandleReadsAsEnded)
{
    Harness h;
    h.sim->SetFlashFile(4, std::vector<std::uint8_t>(100, 0x11));
    ASSERT_EQ(h.Word(0xB0, 'r', 4), 100u);
    std::vector<std::uint8_t> chunk(100);
    ASSERT_EQ(h.Status(0xB2, 0, 4, chunk), 0u);
    h.sim->SetFlashFile(4, std::vector<std::uint8_t>(10, 0x22));
    std::vector<std::uint8_t> more(16, 0xEE);
    ASSERT_EQ(h.Status(0xB2, 0, 4, more), 0u);
    EXPECT_EQ(more, std::vector<std::uint8_t>(16, 0));
}

// The state word at 0xB4 reads 0 for an area not set up, 1 when it is ready and 3 while it is
// busy. Opening an absent file for reading gives all ones, which keeps it apart from the size of
// an existing one.
TEST(FlashTest, TheAreaReportsWhetherTheFactorySetItUpUntilItIsWritten)
{
    // A scanner leaves the factory with its file area set up: finished, holding no file.
    Harness usine;
    EXPECT_EQ(usine.Word(0xB4), 1u);
    EXPECT_EQ(usine.Word(0xB0, 'r', 0), 0xFFFFFFFFu);
    // One whose area was never written says so until the first write.
    scannersim::SimProfile vierge = Harness::Running();
    vierge.flashInitialised = false;
    Harness h(vierge);
    EXPECT_EQ(h.Word(0xB4), 0u);
    ASSERT_EQ(h.Control(0xB1, 0, 0, {}), 0u); // the file system's reset sets it up
    h.Wait(1000);
    EXPECT_EQ(h.Word(0xB4), 1u);
}

// The erase at 0xB3 is started by a read request, and its answer tells whether it was taken: 0
// when started, all ones when the flash is busy. A busy flash refuses an opening for writing the
// same way.
TEST(FlashTest, MissingFileAndBusyFlashAreRefused)
{
    Harness h;
    EXPECT_EQ(h.Word(0xB0, 'r', 9), 0xFFFFFFFFu);
    h.sim->SetFlashBusy(true);
    EXPECT_EQ(h.Word(0xB4), 3u);
    EXPECT_EQ(h.Word(0xB0, 'w', 0), 0xFFFFFFFFu);
    EXPECT_EQ(h.Word(0xB3), 0xFFFFFFFFu);
    h.sim->SetFlashBusy(false);
    EXPECT_EQ(h.Word(0xB3), 0u);
    h.Wait(1000);
    EXPECT_EQ(h.Word(0xB4), 1u);
}

TEST(FlashTest, FilesSurviveAResetButNotAnErase)
{
    Harness h;
    h.sim->SetFlashFile(0, {1, 2, 3});
    ASSERT_EQ(h.Monitor(3, 0), 0u);
    EXPECT_EQ(h.sim->State().flashFiles.at(0).size(), 3u);
    h.sim->PowerCycle();
    EXPECT_EQ(h.sim->State().flashFiles.count(0), 1u);
    Harness running;
    running.sim->SetFlashFile(0, {1});
    EXPECT_EQ(running.Word(0xB3), 0u);
    EXPECT_EQ(running.Word(0xB0, 'r', 0), 0xFFFFFFFFu);
}

// The options have a state word of their own at 0xB5: 0 before the first command, 3 while it is
// carried out, 1 afterwards.
TEST(FlashTest, OptionsCommandIsBusyThenDone)
{
    Harness h;
    EXPECT_EQ(h.Word(0xB5), 0u);
    ASSERT_EQ(h.Control(0xB2, 4, 0, {1, 2, 3, 4}), 0u);
    EXPECT_EQ(h.Word(0xB5), 3u);
    h.Wait(1000);
    EXPECT_EQ(h.Word(0xB5), 1u);
}

} // namespace

namespace
{

// Timing registers as the driver builds them from values: window 2896..3096, gate start 100,
// gate length 3000, integration times per colour.
std::vector<std::uint8_t> Timings(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    // Each colour's integration starts at the gate's end less its time, so 500 ticks start at 2600
    // and stop at 3100. A time above 3100 would wrap around, since the words are unsigned.
    const std::uint32_t end = 100 + 3000;
    return Words({10, 20, 2896, 3096, end - r, end - g, end - b, 0, 100, end});
}

// Just the last three words of the 0x72 block change between the readings. The shutter stays
// closed, so the levels are 30 + 20 + 2.5 and 30 + 40 + 2.5, with the fraction dropped: 40 more
// offset codes raise the level by 20.
TEST(LineSumTest, DarkLevelFollowsTheAdcOffsetLinearly)
{
    Harness h;
    ASSERT_EQ(h.Control(0x04, 1, 2500), 0u); // simulation mode, full resolution
    ASSERT_EQ(h.Control(0x73, 0, 0, Timings(500, 500, 500)), 0u);
    ASSERT_EQ(h.Control(0x72, 0, 0, Words({100, 100, 100, 40, 40, 40})), 0u);
    const auto m0 = h.Word(0x70, 10) / 200; // 200 pixels in the window
    ASSERT_EQ(h.Control(0x72, 0, 0, Words({100, 100, 100, 80, 80, 80})), 0u);
    const auto m1 = h.Word(0x70, 10) / 200;
    EXPECT_EQ(m0, 52u); // 30 + 40 / 2, and 2.5 of dark current over the 2500-tick line
    EXPECT_EQ(m1, 72u);
}

TEST(LineSumTest, LightGrowsWithIntegrationTimeAndNeedsAnOpenFilter)
{
    Harness h;
    ASSERT_EQ(h.Control(0x04, 2, 2500), 0u); // middle resolution: half the pixels
    ASSERT_EQ(h.Control(0x23, 0, 0, Words({12000, 0, 0})), 0u);
    ASSERT_EQ(h.Control(0x73, 0, 0, Timings(500, 1000, 2000)), 0u);
    // The lamp has been switched on, but the filter wheel still stands at the shutter, so this is
    // the dark sum to subtract from the lit ones.
    const auto dark = h.Word(0x70, 10);
    ASSERT_EQ(h.Control(0x20, 3), 0u); // filter away from the shutter
    h.Wait(2000);
    const auto red = h.Word(0x70, 10), green = h.Word(0x70, 11), blue = h.Word(0x70, 12);
    EXPECT_GT(red, dark);
    // The window's 200 CCD pixels make 100 at this resolution, so dividing by 100 gives the level
    // of one pixel. With the dark part taken off, light follows the integration time: 1000 and
    // 2000 ticks give two and four times what 500 give.
    EXPECT_EQ((green - dark) / 100, 2 * ((red - dark) / 100));
    EXPECT_EQ((blue - dark) / 100, 4 * ((red - dark) / 100));
    // Each pixel adds the same whole level, so the sum of 100 pixels is a multiple of 100.
    EXPECT_EQ(red % 100, 0u);
}

} // namespace
