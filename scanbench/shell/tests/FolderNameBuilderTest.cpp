/*
 * Checks how result folders are named, numbered and created, and how the naming rule is kept in an
 * INI file. Some tests only compose names in memory; those that create folders go through a
 * fixture helper that points the rule at a temporary folder. The fixture fixes both the time zone
 * and the clock, so dated names can be compared as whole strings.
 */
#include "shell/FolderNameBuilder.h"

#include "platform/virtual_clock.h"

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

// Dates come from the virtual clock (2026-01-01 00:00:00 UTC) read in UTC; folders go
// into a temporary folder of the test.
class FolderNameBuilderTest : public ::testing::Test
{
  protected:
    // Members are built before this body runs, so TZ already says UTC when tzset() reads it.
    FolderNameBuilderTest() { tzset(); }
    ~FolderNameBuilderTest() override { tzset(); }

    // The parent folder must be set before CreeRepertoire(), otherwise the folders would not land
    // in the temporary folder.
    CFolderNameBuilder Rule(int mode, const char* prefix = "tests")
    {
        CFolderNameBuilder rule(mode, prefix);
        rule.Affecte_DossierParent(folder.path().string());
        return rule;
    }

    // Order matters among these members: the clock is declared before the object that installs it,
    // so it is also destroyed after it.
    testsupport::ScopedEnv utc{"TZ", "UTC"};
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    testsupport::TempFolder folder{"folderrule"};
};

// Modes 0 and 1 carry the four-digit index, mode 2 the time instead, mode 3 a fixed word. An
// unknown mode such as 7 or -1 acts as mode 0. An empty or null prefix also drops the underscore
// that would follow it.
TEST_F(FolderNameBuilderTest, ComposesTheNameOfEachMode)
{
    const std::vector<std::pair<int, std::string>> cases = {{0, "tests_0000"},
                                                            {1, "tests_2026-01-01_0000"},
                                                            {2, "tests_2026-01-01_00-00-00"},
                                                            {3, "tests_Garbage"},
                                                            {7, "tests_0000"},
                                                            {-1, "tests_0000"}};
    for (const auto& [mode, name] : cases)
        EXPECT_EQ(CFolderNameBuilder(mode, "tests").Donne_Nom(), name) << mode;
    EXPECT_EQ(CFolderNameBuilder(7, "tests").Donne_Suffixe(), 0);
    EXPECT_EQ(CFolderNameBuilder(0, "").Donne_Nom(), "0000");
    EXPECT_EQ(CFolderNameBuilder(2, nullptr).Donne_Nom(), "2026-01-01_00-00-00");
    EXPECT_EQ(CFolderNameBuilder(3, "").Donne_Nom(), "Garbage");
}

TEST_F(FolderNameBuilderTest, PrefixLosesSeparatorsAndDots)
{
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a/b:c", "abc"}, {"..\\up", "up"}, {"a*b?c\"d<e>f|g", "abcdefg"}, {"plain name", "plain name"}};
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(CFolderNameBuilder::FiltrePrefixe(typed), kept) << typed;
}

TEST_F(FolderNameBuilderTest, IndexRestartsOnlyForAChangedModeOrPrefix)
{
    CFolderNameBuilder rule(0, "tests");
    rule.Suivant();
    rule.Suivant();
    EXPECT_EQ(rule.Donne_Nom(), "tests_0002");
    rule.Affecte_Suffixe(0);
    // "te/sts" filters down to "tests", the prefix already set, so the index stays at 2. The mode
    // change below, and later the prefix "run", do restart it at 0.
    rule.Affecte_Prefixe("te/sts");
    EXPECT_EQ(rule.Donne_Index(), 2);
    rule.Affecte_Suffixe(1);
    EXPECT_EQ(rule.Donne_Nom(), "tests_2026-01-01_0000");
    rule.Suivant();
    rule.Affecte_Prefixe("run");
    EXPECT_EQ(rule.Donne_Nom(), "run_2026-01-01_0000");

    CFolderNameBuilder garbage(3, "tests");
    // Mode 3 has no index in its name, and stepping it leaves the index at 0.
    garbage.Suivant();
    EXPECT_EQ(garbage.Donne_Index(), 0);
}

TEST_F(FolderNameBuilderTest, IndexPast9999WrapsAndMarksThePrefix)
{
    CFolderNameBuilder rule(0, "tests");
    for (int i = 0; i < CFolderNameBuilder::INDEX_MAX; ++i)
        rule.Suivant();
    EXPECT_EQ(rule.Donne_Nom(), "tests_9999");
    // One step past 9999 returns to 0, and the added '#' keeps the new names apart from the first
    // series: "tests_0000" is followed, a full round later, by "tests#_0000".
    rule.Suivant();
    EXPECT_EQ(rule.Donne_Index(), 0);
    EXPECT_EQ(rule.Donne_Prefixe(), "tests#");
    EXPECT_EQ(rule.Donne_Nom(), "tests#_0000");
}

TEST_F(FolderNameBuilderTest, CreatesTheNextFreeFolderInsideTheOwnersFolder)
{
    for (const char* taken : {"tests_0000", "tests_0001", "tests_0002"})
        fs::create_directory(folder.path() / taken);
    CFolderNameBuilder rule = Rule(0);
    // The rule starts at index 0 and passes over the three names already taken, giving 0003; the
    // next call must then give 0004.
    EXPECT_EQ(rule.CreeRepertoire(), "tests_0003");
    EXPECT_TRUE(fs::is_directory(folder.path() / "tests_0003"));
    EXPECT_EQ(rule.CreeRepertoire(), "tests_0004");
}

TEST_F(FolderNameBuilderTest, GarbageReusesItsFolder)
{
    CFolderNameBuilder rule = Rule(3);
    EXPECT_EQ(rule.CreeRepertoire(), "tests_Garbage");
    // This file must survive the second call, which shows that reuse does not empty the folder.
    std::ofstream(folder.path() / "tests_Garbage" / "kept.bmp") << "x";
    EXPECT_EQ(rule.CreeRepertoire(), "tests_Garbage");
    EXPECT_TRUE(fs::exists(folder.path() / "tests_Garbage" / "kept.bmp"));

    // A file of that name is no folder to reuse.
    CFolderNameBuilder file = Rule(3, "plain");
    std::ofstream(folder.path() / "plain_Garbage") << "x";
    EXPECT_EQ(file.CreeRepertoire(), "");
}

TEST_F(FolderNameBuilderTest, DateAndTimeNamesWaitForTheNextSecond)
{
    CFolderNameBuilder rule = Rule(2);
    EXPECT_EQ(rule.CreeRepertoire(), "tests_2026-01-01_00-00-00");
    // Seconds are the finest part of a mode 2 name, so without this step the second name would
    // equal the first, whose folder now exists.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(rule.CreeRepertoire(), "tests_2026-01-01_00-00-01");
}

TEST_F(FolderNameBuilderTest, AMissingOwnerFolderIsAFailure)
{
    CFolderNameBuilder rule = Rule(0);
    rule.Affecte_DossierParent((folder.path() / "missing").string());
    // An empty name is how failure is reported; the missing parent is not created on the way.
    EXPECT_EQ(rule.CreeRepertoire(), "");
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
}

TEST_F(FolderNameBuilderTest, SettingsRoundTrip)
{
    const std::string file = folder.file("scanbench.ini");
    CFolderNameBuilder defaults(0, "x");
    // Nothing has been saved yet, so the read replaces "x" and mode 0 with the defaults, "tests"
    // and mode 3.
    defaults.Lecture_INI(file.c_str(), "FolderBuilder");
    EXPECT_EQ(defaults.Donne_Prefixe(), "tests");
    EXPECT_EQ(defaults.Donne_Suffixe(), 3);

    CFolderNameBuilder written(1, "run:42");
    written.Sauvegarde_INI(file.c_str(), "FolderBuilder");
    CFolderNameBuilder read(0, "");
    read.Lecture_INI(file.c_str(), "FolderBuilder");
    EXPECT_EQ(read.Donne_Prefixe(), "run42");
    EXPECT_EQ(read.Donne_Suffixe(), 1);

    // Hand-edited values obey the same rules as typed ones: the prefix loses its slash and dot,
    // and the unknown suffix 9 falls back to 0.
    folder.write("hand.ini", "[FolderBuilder]\nPrefix=a/b.c\nSuffix=9\n");
    read.Lecture_INI(folder.file("hand.ini").c_str(), "FolderBuilder");
    EXPECT_EQ(read.Donne_Prefixe(), "abc");
    EXPECT_EQ(read.Donne_Suffixe(), 0);
}

} // namespace
