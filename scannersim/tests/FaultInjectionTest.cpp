// Faults a test can inject: failed exchanges, disconnection, failed read chunks, scripted answers,
// read state 3, and their profile forms.
#include "SimHarness.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <thread>

using namespace simtest;
using scannersim::SimScanner;

namespace
{

// The count covers exchanges in either direction: the control spends the first failure and the
// status read the second. Word shows a failed exchange as 0xDEADBEEF, which many tests here rely
// on.
TEST(FaultInjectionTest, NextExchangesFailThenRecover)
{
    Harness h;
    h.sim->FailNextExchanges(2);
    EXPECT_EQ(h.Control(0x00), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
}

TEST(FaultInjectionTest, OneCommandFailsWhileOthersPass)
{
    Harness h;
    // The count of 1 is spent by the first matching status read, which returns exactly the code
    // given here. The same command then succeeds without any reset.
    h.sim->FailCommand(0x1003, 0x61, 1, 0x80070015);
    std::vector<std::uint8_t> record(36);
    EXPECT_EQ(h.Status(0x61, 0, 0, record), 0x80070015u);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
    EXPECT_EQ(h.Status(0x61, 0, 0, record), 0u);
}

TEST(FaultInjectionTest, ACommandCanFailAfterSomeOfItsBlocksWentThrough)
{
    Harness h;
    // Two status reads of command 0x00 pass and the next one fails. The read of 0x78 sits between
    // them on purpose: if it were counted, the second 0x00 would already be the third block and
    // fail.
    h.sim->FailCommandAfter(0x1003, 0x00, 2, 1);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
    EXPECT_NE(h.Word(0x78), 0xDEADBEEFu); // other commands do not count
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
}

// Unplugging keeps the scanner's state: after Reconnect the firmware answers with no new program
// load, unlike after PowerCycle.
TEST(FaultInjectionTest, DisconnectAnswersNotConnectedUntilReconnected)
{
    Harness h;
    h.sim->Disconnect();
    EXPECT_FALSE(h.sim->IsConnected());
    EXPECT_EQ(h.Control(0x00), SimScanner::kDeviceNotConnected);
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu);
    h.sim->Reconnect();
    EXPECT_EQ(h.Control(0x00), 0u);
    EXPECT_EQ(h.Word(0x00), 0x02000000u); // the scanner kept running
}

TEST(FaultInjectionTest, PowerCycleBringsBackTheBootMonitor)
{
    Harness h(Harness::PoweredOn());
    // Monitor command 0 loads a program line and command 2 starts it; only then does the status
    // read answer 0x02000000.
    ASSERT_EQ(h.Monitor(0, 0, ProgramLine(0, {1, 2})), 0u);
    ASSERT_EQ(h.Monitor(2, 0), 0u);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
    h.sim->PowerCycle();
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu);
}

TEST(FaultInjectionTest, PowerCycleLeavesTheBusThenNeedsItsFirmwareAgain)
{
    Harness h; // firmware running
    ASSERT_EQ(h.Word(0x00), 0x02000000u);
    h.sim->PowerCycle(5000);
    EXPECT_FALSE(h.sim->IsConnected());
    // While the device is away, scanner and monitor commands alike answer kDeviceNotConnected.
    // Once it is back without firmware, the same control gives kDeviceFailure, so the code tells
    // the two states apart.
    EXPECT_EQ(h.Control(0x00), SimScanner::kDeviceNotConnected);
    EXPECT_EQ(h.Monitor(3, 0), SimScanner::kDeviceNotConnected);
    // Waiting 4999 and then 1 pins the boundary: the device returns at exactly 5000.
    h.Wait(4999);
    EXPECT_FALSE(h.sim->IsConnected());
    h.Wait(1);
    EXPECT_TRUE(h.sim->IsConnected());
    // Back in the boot monitor: the scanner's commands fail until the firmware is loaded and started.
    EXPECT_EQ(h.Control(0x00), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu);
    ASSERT_EQ(h.Monitor(0, 0, ProgramLine(0, {1, 2})), 0u);
    ASSERT_EQ(h.Monitor(2, 0), 0u);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
}

TEST(FaultInjectionTest, ChosenReadChunkFails)
{
    Harness h;
    // Chunks are counted from one, so the opening read passes and the first continuation fails.
    // The fault is used up by that, and repeating the same continuation succeeds.
    h.sim->FailReadChunk(2);
    std::vector<std::uint8_t> chunk(65536);
    EXPECT_EQ(h.Read(0x00, chunk), 0u);
    EXPECT_EQ(h.Read(0x10, chunk), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Read(0x10, chunk), 0u);
}

TEST(FaultInjectionTest, ScriptedStatusAnswersComeFirst)
{
    Harness h;
    h.sim->ScriptStatus(0x32, {0xFFFFFFFF, 0xFFFFFFFF, 1});
    EXPECT_EQ(h.Word(0x32), 0xFFFFFFFFu);
    EXPECT_EQ(h.Word(0x32), 0xFFFFFFFFu);
    EXPECT_EQ(h.Word(0x32), 1u);
    EXPECT_EQ(h.Word(0x32), 0u); // back to the model: 135 carrier
}

TEST(FaultInjectionTest, ReadStateThreeReportsAScannerError)
{
    Harness h;
    // One switch has to show in both status words and in the two matching words of the large
    // record, at bytes 1208 and 1212.
    h.sim->SetReadState3(true);
    EXPECT_EQ(h.Word(0x05, 0), 3u);
    EXPECT_EQ(h.Word(0x05, 1), 3u);
    std::vector<std::uint8_t> record(1232);
    ASSERT_EQ(h.Status(0x01, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[1208]), 3u);
    EXPECT_EQ(Le32(&record[1212]), 3u);
}

TEST(FaultInjectionTest, NeverReadyKeepsTimedOperationsRunning)
{
    Harness h;
    h.sim->SetNeverReady(true);
    ASSERT_EQ(h.Control(0x7A, 0, 0, std::vector<std::uint8_t>(20)), 0u);
    h.Wait(60000);
    EXPECT_EQ(h.Word(0x78), 1u);
}

TEST(FaultInjectionTest, NeverReadyKeepsTheEjectionRunning)
{
    Harness h;
    h.sim->SetNeverReady(true);
    ASSERT_EQ(h.Control(0x34), 0u);
    // The wait is ten times that of the test above, and the word at byte 192 of the record must
    // still hold 6.
    h.Wait(600000);
    std::vector<std::uint8_t> record(1232);
    ASSERT_EQ(h.Status(0x01, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[192]), 6u);
}

TEST(FaultInjectionTest, NeverReadyLampNeverSteadies)
{
    Harness h;
    h.sim->SetNeverReady(true);
    std::vector<std::uint8_t> order(12);
    PutLe32(order.data(), 12000);
    ASSERT_EQ(h.Control(0x23, 0, 0, order), 0u);
    h.Wait(600000);
    std::vector<std::uint8_t> lamp(56);
    ASSERT_EQ(h.Status(0x21, 0, 0, lamp), 0u);
    // The ordered 12000 is taken over at once; only the flag in byte 9 is held back by the switch.
    EXPECT_EQ(Le32(&lamp[4]), 12000u);
    EXPECT_EQ(lamp[9], 0u);
    h.sim->SetNeverReady(false);
    // No further wait is needed: the time already passed counts as soon as the switch is cleared.
    ASSERT_EQ(h.Status(0x21, 0, 0, lamp), 0u);
    EXPECT_EQ(lamp[9], 1u);
}

TEST(FaultInjectionTest, PhotoMemoryCanBeShrunk)
{
    Harness h;
    h.sim->SetPhotoMemory(1000);
    EXPECT_EQ(h.Word(0x03, 0), 1000u);
}

TEST(FaultInjectionTest, ProfileFaultsApplyFromTheStart)
{
    auto profile = Harness::Running();
    profile.failExchange = 2;
    profile.failReadChunk = 1;
    profile.flashBusy = true;
    profile.readState3 = true;
    Harness h(profile);
    // The three reads come first because exchanges are counted from one: the second fails and the
    // fault is spent, so the chunk failure below can only come from failReadChunk.
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
    EXPECT_EQ(h.Word(0x00), 0xDEADBEEFu);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
    std::vector<std::uint8_t> chunk(16);
    EXPECT_EQ(h.Read(0, chunk), SimScanner::kDeviceFailure);
    EXPECT_EQ(h.Word(0xB4), 3u);
    EXPECT_EQ(h.Word(0x05, 0), 3u);
}

TEST(FaultInjectionTest, DisconnectedProfileStartsUnplugged)
{
    auto profile = Harness::Running();
    profile.disconnected = true;
    Harness h(profile);
    EXPECT_EQ(h.Control(0x00), SimScanner::kDeviceNotConnected);
}

TEST(ReceivedRecordTest, ChunkedReadOf150000BytesShowsItsTraffic)
{
    Harness h;
    std::vector<std::uint8_t> buffer(150000);
    std::uint32_t offset = 0;
    std::uint8_t flags = 0x80;
    while (offset < buffer.size())
    {
        // The last chunk is what remains: 150000 - 2 x 65536 = 18928 bytes.
        const std::uint32_t chunk = std::min<std::uint32_t>(std::uint32_t(buffer.size()) - offset, 65536);
        const auto block = ReadBlock(flags, chunk);
        ASSERT_EQ(h.sim->Escape(0x1003, block.data(), 16, buffer.data() + offset, chunk, nullptr), 0u);
        offset += chunk;
        // Every chunk after the first carries the continuation bit, so the flags go from 0x80 to
        // 0x90 and stay there.
        flags |= 0x10;
    }
    EXPECT_EQ(h.sim->ReceivedText(),
              (std::vector<std::string>{"RD flags=80 len=65536", "RD flags=90 len=65536",
                                        "RD flags=90 len=18928"}));
}

TEST(ReceivedRecordTest, EachFamilyHasItsLineAndFailuresAreMarked)
{
    Harness h;
    ASSERT_EQ(h.Control(0x08, 3), 0u);
    EXPECT_EQ(h.Word(0x00), 0x02000000u);
    EXPECT_EQ(h.Monitor(1, 0), 0u);
    std::vector<std::uint8_t> id(144);
    ASSERT_EQ(h.sim->Escape(0x1004, nullptr, 0, id.data(), 144, nullptr), 0u);
    h.sim->Disconnect();
    // The result is ignored here because the recorded line shows it: a failed exchange is still
    // recorded, with its code after the exclamation mark.
    h.Control(0x00);
    EXPECT_EQ(
        h.sim->ReceivedText(),
        (std::vector<std::string>{"CTL 08 p1=3 p2=0 len=0", "STA 00 p1=0 p2=0 len=4", "MON 01 v=0 len=0",
                                  "ID len=144", "CTL 00 p1=0 p2=0 len=0 !8007048F"}));
    const auto blocks = h.sim->Received();
    // The raw block is kept beside the text: 0x8B, the command in byte 2 and p1 in byte 3.
    EXPECT_EQ(blocks[0].block,
              (std::vector<std::uint8_t>{0x8B, 0, 0x08, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    h.sim->ClearReceived();
    EXPECT_TRUE(h.sim->Received().empty());
}

TEST(ReceivedRecordTest, DataSentToTheScannerIsKept)
{
    Harness h;
    ASSERT_EQ(h.Control(0x0C, 1, 77), 0u);
    // The first four bytes are 12000, low byte first: 0x2EE0 is sent as E0 2E 00 00.
    ASSERT_EQ(h.Control(0x23, 0, 0, {0xE0, 0x2E, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 0u);
    const auto blocks = h.sim->Received();
    EXPECT_EQ(blocks[1].dataIn.size(), 12u);
    EXPECT_EQ(blocks[1].dataIn[0], 0xE0);
    // Command 0x0C stored its second number under its first, so parameter 1 now reads 77.
    EXPECT_EQ(h.sim->State().params.at(1), 77u);
}

} // namespace

namespace
{

TEST(ConcurrencyTest, EscapesFromSeveralThreadsAreSerialised)
{
    Harness h;
    std::vector<std::thread> threads;
    // Each thread writes only its own parameter number and keeps its blocks and buffer local, so
    // the harness is all they share.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&h, t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    const auto block = CommandBlock(0x8B, 0x0C, std::uint8_t(t), std::uint32_t(i), 0);
                    EXPECT_EQ(h.sim->Escape(0x1002, block.data(), 16, nullptr, 0, nullptr), 0u);
                    std::uint8_t out[4];
                    const auto status = CommandBlock(0x89, 0x00, 0, 0, 4);
                    EXPECT_EQ(h.sim->Escape(0x1003, status.data(), 16, out, 4, nullptr), 0u);
                }
            });
    // The join must come before the checks, since the threads use the harness by reference and the
    // totals are final only then.
    for (auto& thread : threads)
        thread.join();
    // 4 threads x 200 rounds x 2 exchanges = 1600, so a lost record would show. Thread 3 sends its
    // values in order, which leaves 199 however the threads interleave.
    EXPECT_EQ(h.sim->Received().size(), 1600u);
    EXPECT_EQ(h.sim->State().params.at(3), 199u);
}

} // namespace

namespace
{

// Blocks of random bytes and sizes are answered or refused, never read or written past their areas.
TEST(GarbageInputTest, RandomBlocksNeverHarmTheSimulator)
{
    Harness h;
    // The fixed seed makes a failing run repeatable. Adding or removing a call to next() shifts
    // all later blocks.
    platform::XorShift32Random random(12345);
    auto next = [&random] { return random.next(); };
    for (int i = 0; i < 5000; ++i)
    {
        // Half the blocks have the full 16 bytes; the others have 0 to 19, which includes empty
        // and overlong ones.
        std::vector<std::uint8_t> in(next() % 2 ? 16 : next() % 20);
        for (auto& b : in)
            b = std::uint8_t(next());
        if (in.size() >= 3 && next() % 2)
            in[0] = std::array<std::uint8_t, 4>{0x02, 0x88, 0x89, 0x8B}[next() % 4];
        // A quarter of the buffers can reach 69999 bytes, beyond the 65536 that the chunked reads
        // use.
        std::vector<std::uint8_t> out(next() % 4 ? next() % 64 : next() % 70000);
        for (auto& b : out)
            b = std::uint8_t(next());
        if (in.size() == 16 && next() % 4)
        { // a well-formed block around random numbers
            in[1] = in[4] = in[5] = in[14] = in[15] = 0;
            // The length field gets the real buffer size, high byte first, so 300 becomes 00 00 01
            // 2C. Without this, few random blocks would carry a length that fits.
            PutBe32(&in[10], std::uint32_t(out.size()));
        }
        const std::uint32_t function = 0x1000 + next() % 6;
        // The result is not checked, as an answer and a refusal are equally fine. Empty vectors
        // are passed as null with size 0.
        h.sim->Escape(function, in.empty() ? nullptr : in.data(), std::uint32_t(in.size()),
                      out.empty() ? nullptr : out.data(), std::uint32_t(out.size()), nullptr);
        h.Wait(next() % 50);
    }
    // Refused blocks are recorded too, so the count equals the number of rounds.
    EXPECT_EQ(h.sim->Received().size(), 5000u);
}

} // namespace

namespace
{

TEST(FaultInjectionTest, ProfileErrorsShowOnceTheFirmwareRuns)
{
    auto profile = Harness::PoweredOn();
    // The error is set before any firmware runs and must survive the reset, load and start, to
    // appear in the word at byte 4 of the record.
    profile.hardwareErrors = {{0x4002, 2}};
    Harness h(profile);
    ASSERT_EQ(h.Monitor(3, 0), 0u); // CPU reset
    ASSERT_EQ(h.Monitor(0, 0, ProgramLine(0, {1, 2, 3})), 0u);
    ASSERT_EQ(h.Monitor(2, 0), 0u);
    std::vector<std::uint8_t> record(36);
    ASSERT_EQ(h.Status(0x61, 0, 0, record), 0u);
    EXPECT_EQ(Le32(&record[4]), 0x4002u);
}

} // namespace
