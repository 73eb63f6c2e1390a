// The index a results folder keeps of which test kept each of its files.
#include "diag/IndexFichiersTests.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace
{

namespace fs = std::filesystem;

TEST(IndexFichiersTestsTest, EachEntryIsNamedByTheLastTestThatKeptIt)
{
    const testsupport::TempFolder dossier("index");
    EXPECT_TRUE(index_fichiers_tests::Lit(dossier.path()).empty());
    ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "Scanner_07-12-0050_Lamp.txt", "Lamp"), 0);
    ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "graph;1.jpg", "135 Encoder"), 0);
    ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "[2026-01-01_00h00mn]MeasureOf[0007]", "Control"),
              0);
    // The same name kept again by another test is that test's now.
    ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "Scanner_07-12-0050_Lamp.txt", "Lamp 2"), 0);
    const std::map<std::string, std::string> attendu = {{"Scanner_07-12-0050_Lamp.txt", "Lamp 2"},
                                                        {"graph;1.jpg", "135 Encoder"},
                                                        {"[2026-01-01_00h00mn]MeasureOf[0007]", "Control"}};
    EXPECT_EQ(index_fichiers_tests::Lit(dossier.path()), attendu);
}

TEST(IndexFichiersTestsTest, ABrokenIndexNamesWhatItCanAndIsWrittenWhole)
{
    const struct
    {
        const char* name;
        std::string contenu;
        std::map<std::string, std::string> lu;
    } cas[] = {
        {"cut mid-line", "Lamp;a.txt\nCont", {{"a.txt", "Lamp"}}},
        {"lines without a test or a file", ";a.txt\nLamp;\n\nLamp;b.txt\n", {{"b.txt", "Lamp"}}},
        {"not text at all", std::string("\0\xff\x01", 3), {}},
    };
    for (const auto& c : cas)
    {
        SCOPED_TRACE(c.name);
        const testsupport::TempFolder dossier("index");
        dossier.write(index_fichiers_tests::NOM, c.contenu);
        EXPECT_EQ(index_fichiers_tests::Lit(dossier.path()), c.lu);
        ASSERT_EQ(index_fichiers_tests::Retient(dossier.path(), "c.txt", "Lamp"), 0);
        std::map<std::string, std::string> apres = c.lu;
        apres["c.txt"] = "Lamp";
        EXPECT_EQ(index_fichiers_tests::Lit(dossier.path()), apres);
    }
}

TEST(IndexFichiersTestsTest, AFolderThatCannotTakeTheIndexSaysWhy)
{
    const testsupport::TempFolder dossier("index");
    EXPECT_NE(index_fichiers_tests::Retient(dossier.path() / "missing", "a.txt", "Lamp"), 0);
    // A folder in the index's place is never taken for it.
    fs::create_directories(dossier.path() / index_fichiers_tests::NOM);
    EXPECT_TRUE(index_fichiers_tests::Lit(dossier.path()).empty());
    EXPECT_NE(index_fichiers_tests::Retient(dossier.path(), "a.txt", "Lamp"), 0);
}

} // namespace
