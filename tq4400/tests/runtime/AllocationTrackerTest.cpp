/*
 * Checks the bookkeeping of the allocation tracker, the text it traces, the history files it
 * writes and the free functions that report large or failed allocations. The tracker tests feed
 * invented addresses and sizes to a local tracker, then compare its counters or search the traced
 * lines. The fixture supplies a virtual clock, so ages in the trace are exact, and a tracer that
 * collects the lines. Where a report would open a message box or use the clipboard, in-memory
 * services are installed for the length of the test.
 */
#include "runtime/AllocationTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TracerTestSupport.h"
#include "platform/clock.h"
#include "platform/memory_clipboard.h"
#include "platform/memory_message_box.h"
#include "platform/paths.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"

namespace
{

constexpr std::uint32_t MIB = 1048576;

// Gives distinct addresses 16 bytes apart that are never dereferenced here. Fake(0) is 0x10000, so
// even the first one is not null and is not ignored by the tracker.
const void* Fake(std::uintptr_t n)
{
    return reinterpret_cast<const void*>(0x10000 + n * 16);
}

long Count(const std::vector<std::string>& lines, const std::string& part)
{
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

class AllocationTrackerTest : public testing::Test
{
  protected:
    platform::VirtualClock m_Clock;
    platform::ScopedClock m_ClockScope{m_Clock};
    CurrentTestTracer m_Tracer;
};

} // namespace

TEST_F(AllocationTrackerTest, FollowsMemoryInUseAndPeak)
{
    CAllocationTracker tracker(100 * MIB);
    tracker.AjouteAllocation(Fake(1), 1000, "a.cpp", 1);
    tracker.AjouteAllocation(Fake(2), 500, "a.cpp", 2);
    tracker.RetireAllocation(Fake(1), "a.cpp", 3);
    // 1000 + 500 makes the peak of 1500. Releasing the first block lowers the amount in use to 500
    // and leaves the peak alone.
    EXPECT_EQ(tracker.MemoireUtilisee(), 500u);
    EXPECT_EQ(tracker.Donne_Pic(), 1500u);
    EXPECT_EQ(tracker.Donne_NombreVivantes(), 1u);
}

TEST_F(AllocationTrackerTest, NullPointerIsIgnored)
{
    CAllocationTracker tracker(100 * MIB);
    tracker.AjouteAllocation(nullptr, 1000, "a.cpp", 1);
    tracker.RetireAllocation(nullptr, "a.cpp", 1);
    EXPECT_EQ(tracker.MemoireUtilisee(), 0u);
    // A null pointer must leave no mark at all, neither in the totals, nor in the history, nor in
    // the trace.
    EXPECT_TRUE(tracker.Donne_Historique().empty());
    EXPECT_EQ(Count(m_Tracer.LinesAfterReport(), "AT |"), 0);
}

TEST_F(AllocationTrackerTest, SamePointerTwiceKeepsOneRecord)
{
    CAllocationTracker tracker(100 * MIB);
    tracker.AjouteAllocation(Fake(1), 10, "a.cpp", 1);
    tracker.AjouteAllocation(Fake(1), 10, "a.cpp", 2);
    EXPECT_EQ(tracker.Donne_NombreVivantes(), 1u);
    // The second registration is reported but not added, otherwise the total would be 20.
    EXPECT_EQ(tracker.MemoireUtilisee(), 10u);
    EXPECT_EQ(Count(m_Tracer.LinesAfterReport(), "est déja dans la liste"), 1);
}

TEST_F(AllocationTrackerTest, CrossingTheThresholdTracesTheFullStateOnce)
{
    CAllocationTracker tracker(100 * MIB);
    tracker.AjouteAllocation(Fake(1), 60 * MIB, "a.cpp", 1);
    // 60 + 50 = 110 MiB passes the limit of 100. The third allocation stays above it and must not
    // trace the full state again.
    tracker.AjouteAllocation(Fake(2), 50 * MIB, "a.cpp", 2);
    tracker.AjouteAllocation(Fake(3), 1, "a.cpp", 3);
    const auto lines = m_Tracer.LinesAfterReport();
    EXPECT_EQ(Count(lines, "AT | La mémoire utilisée est supérieure à 100 MB"), 2);
    // 62914560 is 60 MiB, the amount in use before the second block is added, while the peak of
    // 115343360, or 110 MiB, already includes it.
    EXPECT_EQ(Count(lines, "AT | Memoire utilisée = 62914560 / Pic = 115343360"), 1);
    EXPECT_EQ(Count(lines, "AT | Allocation[0000] ptr="), 1);
}

TEST_F(AllocationTrackerTest, ReleasingAnUnknownPointerSaysSo)
{
    CAllocationTracker tracker(100 * MIB);
    tracker.RetireAllocation(Fake(9), "b.cpp", 77);
    const auto lines = m_Tracer.LinesAfterReport();
    ASSERT_EQ(Count(lines, "non trouvé dans la liste"), 1);
    // The entry carries the file and line passed by the caller of RetireAllocation, which is what
    // makes the faulty release findable.
    EXPECT_EQ(Count(lines, "b.cpp(77): -Inf ScanAlloc  AT | pointeur"), 1);
}

struct LargeCase
{
    const char* name;
    std::uint32_t size;
    bool traced;
};

class AllocationTrackerLarge : public AllocationTrackerTest, public testing::WithParamInterface<LargeCase>
{
};

TEST_P(AllocationTrackerLarge, TracesAllocationAndReleaseAboveOneMegabyte)
{
    // The limit is set far above the sizes used, so no threshold message mixes with the counted
    // lines. 4000 MiB is 4194304000, which still fits in 32 bits.
    CAllocationTracker tracker(4000u * MIB);
    tracker.AjouteAllocation(Fake(1), GetParam().size, "a.cpp", 1);
    // Moves the virtual clock, so the age traced at release is exactly 250 ms however long the
    // test takes.
    m_Clock.advance(std::chrono::milliseconds(250));
    tracker.RetireAllocation(Fake(1), "a.cpp", 2);
    const auto lines = m_Tracer.LinesAfterReport();
    EXPECT_EQ(Count(lines, "AT | Allocation de "), GetParam().traced ? 1 : 0);
    EXPECT_EQ(Count(lines, " ms apres allocation"), GetParam().traced ? 1 : 0);
    if (GetParam().traced)
    {
        EXPECT_EQ(Count(lines, "(1048576 bytes) 250 ms apres allocation"), 1);
    }
}

// The two sizes sit on either side of the limit: exactly 1048576 bytes is traced, one byte less is
// not.
INSTANTIATE_TEST_SUITE_P(Sizes, AllocationTrackerLarge,
                         testing::Values(LargeCase{"OneMegabyte", 1048576, true},
                                         LargeCase{"JustBelow", 1048575, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AllocationTrackerTest, HistoryKeepsTheLast16384)
{
    CAllocationTracker tracker(4000u * MIB);
    // Starts at 0 and makes 16385 allocations, one more than the history holds. Entry number 0 is
    // dropped, which leaves numbers 1 to 16384.
    for (std::uintptr_t n = 0; n < 16385; ++n)
        tracker.AjouteAllocation(Fake(n), 1, "a.cpp", 1);
    const auto history = tracker.Donne_Historique();
    ASSERT_EQ(history.size(), 16384u);
    EXPECT_EQ(history.front().numero, 1);
    EXPECT_EQ(history.back().numero, 16384);
}

TEST_F(AllocationTrackerTest, StateListsLiveRecordsNewestFirst)
{
    CAllocationTracker tracker(100 * MIB);
    // Called while the tracker is empty, to get the "nothing in use" form before the listing with
    // two records.
    tracker.TraceEtat("s.cpp", 5);
    tracker.AjouteAllocation(Fake(1), 10, "first.cpp", 11);
    tracker.AjouteAllocation(Fake(2), 20, "second.cpp", 22);
    m_Clock.advance(std::chrono::milliseconds(40));
    tracker.TraceEtat("s.cpp", 6);
    const auto lines = m_Tracer.LinesAfterReport();
    // The checks below use fixed positions, so an extra or missing line has to stop the test here.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_NE(lines[1].find("AT | Aucune Memoire utilisée"), std::string::npos);
    EXPECT_NE(lines[4].find("AT | Memoire utilisée = 30 / Pic = 30"), std::string::npos);
    // Records are listed under the place that allocated them, not under the s.cpp passed to
    // TraceEtat. The second allocation, number 0001, comes first.
    EXPECT_NE(lines[5].find("second.cpp(22):"), std::string::npos);
    EXPECT_NE(lines[5].find("AT | Allocation[0001] ptr="), std::string::npos);
    EXPECT_NE(lines[5].find("taille=20 depuis 40 ms"), std::string::npos);
    EXPECT_NE(lines[6].find("first.cpp(11):"), std::string::npos);
    EXPECT_NE(lines[7].find("AT | -----"), std::string::npos);
}

TEST_F(AllocationTrackerTest, HistoryFilesAreWrittenUnderTheRoot)
{
    const auto root = platform::data_root();
    {
        // The inner block ends the tracker's life before allocation.tracker.txt is read below; the
        // dump file is read while the tracker is still alive.
        CAllocationTracker tracker(100 * MIB);
        tracker.AjouteAllocation(Fake(1), 10, "a.cpp", 1);
        tracker.AjouteAllocation(Fake(2), 20, "b.cpp", 2);
        ASSERT_TRUE(tracker.EcritHistorique());
        const auto lines =
            testsupport::split_lines(testsupport::read_file(root / "allocation.tracker.dump.txt"));
        ASSERT_EQ(lines.size(), 2u);
        // The second line starts with entry number 1 and the total in use after it, 10 + 20 = 30.
        // Its last field is the size of that allocation, 20.
        EXPECT_EQ(lines[1].substr(0, 5), "1\t30\t");
        EXPECT_NE(lines[1].find("\tb.cpp\t"), std::string::npos);
        EXPECT_EQ(lines[1].substr(lines[1].size() - 3), "\t20");
    }
    EXPECT_EQ(testsupport::split_lines(testsupport::read_file(root / "allocation.tracker.txt")).size(), 2u);
}

struct HookCase
{
    const char* name;
    std::size_t size;
    bool reported;
};

class AllocationHook : public AllocationTrackerTest, public testing::WithParamInterface<HookCase>
{
};

TEST_P(AllocationHook, ReportsOnlyRequestsAbove20800KiB)
{
    // The box and the clipboard are declared before the scopes that install them, so they are
    // still alive when those scopes end.
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxScope(&box);
    platform::MemoryClipboard clipboard;
    platform::ScopedInstall<platform::Clipboard, platform::install_clipboard> clipboardScope(&clipboard);
    // The hook must return true in both cases: a large request is reported, not refused.
    EXPECT_TRUE(HookAllocation(GetParam().size, 1, 42));
    EXPECT_EQ(box.shown().size(), GetParam().reported ? 1u : 0u);
    EXPECT_EQ(clipboard.text().has_value(), GetParam().reported);
    const auto lines = m_Tracer.LinesAfterReport();
    // The size is shown in whole KB, so 21299201 bytes still reads as 20800.
    EXPECT_EQ(Count(lines, "(AllocHook) RequestNumber : 42 -> Allocation importante de mémoire (20800 KB) "),
              GetParam().reported ? 1 : 0);
    if (GetParam().reported)
    {
        // Checked inside the condition because no box is shown for the smaller size and the list
        // is then empty.
        EXPECT_EQ(box.shown()[0].text.rfind("[AllocationTrackerHook] -- ouvrez", 0), 0u);
    }
}

// 20800 * 1024 = 21299200, which is still accepted silently; one more byte triggers the report.
INSTANTIATE_TEST_SUITE_P(Sizes, AllocationHook,
                         testing::Values(HookCase{"AtTheLimit", 21299200, false},
                                         HookCase{"OneByteMore", 21299201, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AllocationTrackerTest, NewHandlerReportsAndRefusesRetry)
{
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxScope(&box);
    platform::MemoryClipboard clipboard;
    platform::ScopedInstall<platform::Clipboard, platform::install_clipboard> clipboardScope(&clipboard);
    // A new handler that returns 0 tells the runtime not to try the allocation again, so the
    // request fails after the report.
    EXPECT_EQ(NewHandler(2048 * 1024), 0);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text.rfind("[AllocationTrackerNewHandler]", 0), 0u);
    // 2048 * 1024 bytes must be traced as 2048 KB, as an error rather than as information.
    EXPECT_EQ(Count(m_Tracer.LinesAfterReport(),
                    "#ERR ScanAlloc  (NewHandler) Erreur d'allocation - demande de 2048 KB"),
              1);
}

TEST_F(AllocationTrackerTest, MissingHooksAreReported)
{
    // Traced as information, not as an error: running without the hooks is allowed but must be
    // visible.
    SignaleHooksAbsents();
    EXPECT_EQ(
        Count(m_Tracer.LinesAfterReport(),
              "-Inf ScanAlloc  USE_DEBUG_ALLOCATION_HOOKS : les hook d'allocation ne sont pas installés"),
        1);
}
