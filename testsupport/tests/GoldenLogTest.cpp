/*
 * Tests the log comparison at three levels: the text of a difference, the round trip through a
 * file, and the path a log is given. The file tests work in a temporary folder and set the update
 * variable themselves, so a value from the surrounding run cannot change their outcome.
 */
#include "testsupport/GoldenLog.h"
#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Lines = std::vector<std::string>;

const Lines kLog = {"MON 03 reset", "MON 01 sdtr", "MON 00 line a", "MON 00 line b", "MON 02 run", "STA 00"};

TEST(GoldenLogTest, FirstDifferenceShowsTheLinesAroundItFromBothSides)
{
    Lines changed = kLog;
    changed[3] = "MON 07 line b";
    EXPECT_EQ(testsupport::first_difference(kLog, changed),
              "first difference at line 4 (expected 6 lines, got 6):\n"
              "    2  MON 01 sdtr\n"
              "    3  MON 00 line a\n"
              "  - 4  MON 00 line b\n"
              "  - 5  MON 02 run\n"
              "  - 6  STA 00\n"
              "  + 4  MON 07 line b\n"
              "  + 5  MON 02 run\n"
              "  + 6  STA 00\n");
    EXPECT_EQ(testsupport::first_difference(kLog, kLog), "");
}

TEST(GoldenLogTest, AShorterSideEndsWithEndOfLog)
{
    const Lines cut(kLog.begin(), kLog.begin() + 1);
    EXPECT_EQ(testsupport::first_difference(cut, Lines(kLog.begin(), kLog.begin() + 2)),
              "first difference at line 2 (expected 1 lines, got 2):\n"
              "    1  MON 03 reset\n"
              "  - 2  (end of log)\n"
              "  + 2  MON 01 sdtr\n"
              "  + 3  (end of log)\n");
    // No lines and one empty line are different logs, so the text must not be empty.
    EXPECT_NE(testsupport::first_difference({}, {""}), "");
}

TEST(GoldenLogTest, ComparesWithTheFileAndRewritesItOnlyWhenAsked)
{
    testsupport::TempFolder folder("golden");
    const std::filesystem::path golden = folder.file("tests/golden/boot.log");
    {
        // Removing the variable makes the missing file a failure; with a 1 from outside it would
        // be written here.
        testsupport::ScopedEnv off(testsupport::kGoldenUpdate, std::nullopt);
        const auto missing = testsupport::matches_golden_log(kLog, golden);
        EXPECT_FALSE(missing);
        EXPECT_NE(std::string(missing.message()).find("TQ_GOLDEN_UPDATE=1"), std::string::npos);
    }
    {
        testsupport::ScopedEnv on(testsupport::kGoldenUpdate, "1");
        // The folders tests/golden do not exist yet, so this also relies on write_file creating
        // them.
        EXPECT_TRUE(testsupport::matches_golden_log(kLog, golden));
    }
    EXPECT_EQ(testsupport::read_file(golden), "MON 03 reset\nMON 01 sdtr\nMON 00 line a\nMON 00 line b\n"
                                              "MON 02 run\nSTA 00\n");
    testsupport::ScopedEnv off(testsupport::kGoldenUpdate, std::nullopt);
    EXPECT_TRUE(testsupport::matches_golden_log(kLog, golden));
    Lines longer = kLog;
    longer.push_back("STA 61");
    const auto result = testsupport::matches_golden_log(longer, golden);
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("  + 7  STA 61"), std::string::npos) << result.message();
    EXPECT_EQ(testsupport::split_lines(testsupport::read_file(golden)), kLog)
        << "a failed comparison leaves it";
}

TEST(GoldenLogTest, LogsLiveUnderTheLibrarysTestFolder)
{
    // The variable is read on each call, so setting it for the scope is enough.
    testsupport::ScopedEnv tree("TQ_TEST_SOURCE_DIR", "/src/suite");
    EXPECT_EQ(testsupport::golden_path("tq4400", "boot.log"), "/src/suite/tq4400/tests/golden/boot.log");
}

} // namespace
