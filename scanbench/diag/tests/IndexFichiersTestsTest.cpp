// The index a results folder keeps of which test kept each of its files.
#include "diag/IndexFichiersTests.h"
#include "diag/LigneResultat.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace
{

namespace fs = std::filesystem;

using index_fichiers_tests::SEntree;

// The stamp has the form that verdict lines write after StartTime, so a time made here can be set
// against one in such a line. An entry given 0 instead has no start.
std::time_t At(const char* heure)
{
    return ligne_resultat::LitHeure(heure);
}

TEST(IndexFichiersTestsTest, EachEntryIsNamedByTheLastRunThatKeptIt)
{
    const testsupport::TempFolder dossier("index");
    // A folder that has no index yet reads as an empty map, not as a failure.
    EXPECT_TRUE(index_fichiers_tests::Lit(dossier.path()).empty());
    const std::time_t matin = At("2026-12-18_09:30:00");
    ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "Scanner_07-12-0050_Lamp.txt", {"Lamp", matin}),
              0);
    // This entry has no start, and its name holds the separator: it must come back as
    // "graph;1.jpg", not cut at the semicolon.
    ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "graph;1.jpg", {"135 Encoder", 0}), 0);
    ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "[2026-01-01_00h00mn]MeasureOf[0007]",
                                            {"Control", matin + 60}),
              0);
    // The same name kept again by another run is that run's now.
    ASSERT_EQ(
        index_fichiers_tests::Retient(dossier.path(), "Scanner_07-12-0050_Lamp.txt", {"Lamp 2", matin + 120}),
        0);
    // Four calls leave three entries: keeping the Lamp file again replaces both its test and its
    // start, 09:32 for 09:30, and the other two stay as they were.
    const std::map<std::string, SEntree> attendu = {
        {"Scanner_07-12-0050_Lamp.txt", {"Lamp 2", matin + 120}},
        {"graph;1.jpg", {"135 Encoder", 0}},
        {"[2026-01-01_00h00mn]MeasureOf[0007]", {"Control", matin + 60}}};
    EXPECT_EQ(index_fichiers_tests::Lit(dossier.path()), attendu);
}

// A start of 09:30 against a verdict's 09:40 is refused. An entry at 0, or a line without
// StartTime, leaves nothing to compare, and the file then goes with the verdict.
TEST(IndexFichiersTestsTest, AFileGoesWithItsOwnRunsVerdictOnly)
{
    const std::time_t debut = At("2026-12-18_09:30:00");
    const struct
    {
        const char* name;
        SEntree entree;
        std::string ligne;
        bool va;
    } cas[] = {
        {"that run's verdict",
         {"Lamp", debut},
         "Lamp;'1-1-1;Accepted;;StartTime;2026-12-18_09:30:00;Endtime;2026-12-18_09:31:00;nbr Measures;0;",
         true},
        {"a later run's",
         {"Lamp", debut},
         "Lamp;'1-1-1;Accepted;;StartTime;2026-12-18_09:40:00;Endtime;2026-12-18_09:41:00;nbr Measures;0;",
         false},
        {"a file no run dates",
         {"Lamp", 0},
         "Lamp;'1-1-1;Accepted;;StartTime;2026-12-18_09:40:00;Endtime;2026-12-18_09:41:00;nbr Measures;0;",
         true},
        {"a line of the older form", {"Lamp", debut}, "Lamp;'1-1-1;Accepted;OK", true},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index_fichiers_tests::EstDuVerdict(c.entree, c.ligne), c.va);
    }
}

// An entry is one line: the test, the start if there is one, then the file. A valid start with
// nothing after it would leave no file, so "2026-12-18_09:30:00;" is itself read as the name.
TEST(IndexFichiersTestsTest, ABrokenIndexNamesWhatItCanAndIsWrittenWhole)
{
    const struct
    {
        const char* name;
        // One case begins with a zero byte, so its length of 3 is given by hand; built from the
        // bare literal, the string would be empty.
        std::string contenu;
        std::map<std::string, SEntree> lu;
    } cas[] = {
        {"cut mid-line", "Lamp;a.txt\nCont", {{"a.txt", {"Lamp", 0}}}},
        {"lines without a test or a file", ";a.txt\nLamp;\n\nLamp;b.txt\n", {{"b.txt", {"Lamp", 0}}}},
        {"a start that is no time is the file's name",
         "Lamp;2026-02-31_00:00:00;b.txt\nLamp;2026-12-18_09:30:00;\n",
         {{"2026-02-31_00:00:00;b.txt", {"Lamp", 0}}, {"2026-12-18_09:30:00;", {"Lamp", 0}}}},
        {"not text at all", std::string("\0\xff\x01", 3), {}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.name);
        const testsupport::TempFolder dossier("index");
        dossier.write(index_fichiers_tests::NOM, c.contenu);
        EXPECT_EQ(index_fichiers_tests::Lit(dossier.path()), c.lu);
        ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "c.txt", {"Lamp", 0}), 0);
        // Adding an entry must keep those that could be read and must not join the new one to a
        // cut tail: after "Cont", which has no line end, c.txt still reads back on its own.
        std::map<std::string, SEntree> apres = c.lu;
        apres["c.txt"] = {"Lamp", 0};
        EXPECT_EQ(index_fichiers_tests::Lit(dossier.path()), apres);
    }
}

TEST(IndexFichiersTestsTest, AFolderThatCannotTakeTheIndexSaysWhy)
{
    const testsupport::TempFolder dossier("index");
    EXPECT_NE(index_fichiers_tests::Retient(dossier.path() / "missing", "a.txt", {"Lamp", 0}), 0);
    // A folder in the index's place is never taken for it.
    fs::create_directories(dossier.path() / index_fichiers_tests::NOM);
    // Reading gives the same empty map here as for a missing index, so the nonzero code from
    // Retient is what tells a caller that something is wrong.
    EXPECT_TRUE(index_fichiers_tests::Lit(dossier.path()).empty());
    EXPECT_NE(index_fichiers_tests::Retient(dossier.path(), "a.txt", {"Lamp", 0}), 0);
}

} // namespace
