/*
 * Checks a table that maps an index to a 32-bit error code, the message built from that code and
 * the catalogue string of the same index, and the loading of catalogue files. The code table and
 * the current catalogue are static state shared by the whole process, so the first fixture sets
 * both before a test and clears them after it. The catalogue fixture works on local objects
 * instead and feeds them files written to a temporary folder.
 */
#include "toolbase/TableauCodeErreur.h"
#include "testsupport/TempFolder.h"
#include "toolbase/CatalogueChaines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Opens the inherited static table to the tests. As it is static, a code set here is seen by every
// instance, including those built earlier.
class CatalogueTest : public CTableauCodeErreur
{
  public:
    static void Affecte(unsigned index, std::uint32_t code) { m_Index[index] = code; }
    static void Vide() { m_Index.fill(0); }
};

class TableauCodeErreurTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_dataRoot.folder("Logs");
        CatalogueTest::Vide();
        auto chaines = std::make_shared<CCatalogueChaines>();
        // Strings exist for 10 and 11 only; the message tests use 12 as an index without text.
        chaines->Affecte_Chaine(10, "Disk %s full (%d)");
        chaines->Affecte_Chaine(11, "Plain");
        CCatalogueChaines::Affecte_Courant(chaines);
    }
    void TearDown() override
    {
        CCatalogueChaines::Affecte_Courant(nullptr);
        CatalogueTest::Vide();
    }
    testsupport::TempRoot m_dataRoot{"tableau"};
};

TEST_F(TableauCodeErreurTest, FieldsAreCutFromTheCode)
{
    // Cut from the top: C is the severity (12), 4A the module, 7 the type and 1234 the number.
    CatalogueTest::Affecte(5, 0xC4A71234u);
    CatalogueTest t;
    EXPECT_EQ(t.Donne_CodeErreur(5), 0xC4A71234u);
    EXPECT_EQ(t.Donne_Gravite(5), 12u);
    EXPECT_EQ(t.Donne_Module(5), 0x4Au);
    EXPECT_EQ(t.Donne_Type(5), 7u);
    EXPECT_EQ(t.Donne_Numero(5), 0x1234u);
    // 65536 is one past the last index; reading there gives 0.
    EXPECT_EQ(t.Donne_CodeErreur(65536), 0u);
    EXPECT_EQ(t.Donne_Gravite(70000), 0u);
}

TEST_F(TableauCodeErreurTest, LibelleFindsFirstIndexOfCode)
{
    CatalogueTest::Affecte(7, 0x80010002u);
    // The same code twice: the lower index wins, and a code found nowhere gives 0.
    CatalogueTest::Affecte(9, 0x80010002u);
    CatalogueTest t;
    EXPECT_EQ(t.Donne_Libelle(0x80010002u), 7u);
    EXPECT_EQ(t.Donne_Libelle(0x12345678u), 0u);
}

TEST_F(TableauCodeErreurTest, MessageFormatsCatalogueText)
{
    CatalogueTest::Affecte(10, 0xC0000010u);
    CatalogueTest t;
    // The prefix is the code as eight lower-case hex digits. It appears even when the code is 0 or
    // the text is missing, as for 11 and 12.
    EXPECT_STREQ(t.Donne_Message(10, "D:", 3), "#c0000010: Disk D: full (3)");
    EXPECT_STREQ(t.Donne_Message(11), "#00000000: Plain");
    EXPECT_STREQ(t.Donne_Message(12), "#00000000: ");
}

TEST_F(TableauCodeErreurTest, MessageBeyondTableIsEmptyWithCodeZero)
{
    CatalogueTest t;
    EXPECT_STREQ(t.Donne_Message(65536), "#00000000: ");
    EXPECT_STREQ(t.Donne_Message(0xFFFFFFFFu), "#00000000: ");
}

TEST_F(TableauCodeErreurTest, MessageWithoutCatalogueIsEmpty)
{
    // Takes away the catalogue that SetUp installed; the code is still printed and the arguments
    // are ignored.
    CCatalogueChaines::Affecte_Courant(nullptr);
    CatalogueTest::Affecte(10, 0x1u);
    CatalogueTest t;
    EXPECT_STREQ(t.Donne_Message(10, "x", 1), "#00000001: ");
}

TEST_F(TableauCodeErreurTest, ThreadsKeepTheirOwnResult)
{
    CatalogueTest t;
    std::vector<std::thread> fils;
    // One counter per thread, sized before they start, so no lock is needed; they are read after
    // the joins.
    std::vector<int> erreurs(4, 0);
    for (int n = 0; n < 4; ++n)
        fils.emplace_back(
            [&, n]
            {
                const std::string nom = std::string("T").append(std::to_string(n));
                // For n = 2 this is "#00000000: Disk T2 full (2)"; the code is 0 because SetUp
                // emptied the table.
                const std::string attendu =
                    std::string("#00000000: Disk ").append(nom).append(" full (").append(std::to_string(n)) +
                    ")";
                for (int i = 0; i < 500; ++i)
                {
                    const char* r = t.Donne_Message(10, nom.c_str(), n);
                    // Lets other threads format their own message before this one is compared; a
                    // result buffer shared between threads would show up here.
                    std::this_thread::yield();
                    if (attendu != r)
                        ++erreurs[n];
                }
            });
    for (auto& f : fils)
        f.join();
    for (int e : erreurs)
        EXPECT_EQ(e, 0);
}

class CatalogueChainesTest : public ::testing::Test
{
  protected:
    std::string ecrire(const std::string& contenu) { return m_folder.write("lang040C.lng", contenu); }
    testsupport::TempFolder m_folder{"catalogue"};
    fs::path m_dir = m_folder.path();
};

TEST_F(CatalogueChainesTest, LoadsNumberedLinesWithEscapes)
{
    CCatalogueChaines c;
    ASSERT_TRUE(c.Charge(ecrire("; comment\r\n1=Bonjour\r\n\r\n2=a\\tb\\nc\\\\\n3=\n4= x = y\n")));
    EXPECT_EQ(c.Donne_Chaine(1), "Bonjour");
    EXPECT_EQ(c.Donne_Chaine(2), "a\tb\nc\\");
    EXPECT_EQ(c.Donne_Chaine(3), "");
    EXPECT_EQ(c.Donne_Chaine(4), " x = y");
    EXPECT_EQ(c.Donne_Chaine(5), "");
}

struct CasMauvais
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* nom;
    const char* contenu;
};

class CatalogueMauvaisTest : public CatalogueChainesTest, public ::testing::WithParamInterface<CasMauvais>
{
};

TEST_P(CatalogueMauvaisTest, RefusesAndKeepsPreviousStrings)
{
    CCatalogueChaines c;
    // The two bad-escape cases also define string 1, so a load that stored text before refusing
    // the file would overwrite this value.
    c.Affecte_Chaine(1, "avant");
    EXPECT_FALSE(c.Charge(ecrire(GetParam().contenu)));
    EXPECT_EQ(c.Donne_Chaine(1), "avant");
}

INSTANTIATE_TEST_SUITE_P(
    Cas, CatalogueMauvaisTest,
    ::testing::Values(CasMauvais{"NoEquals", "1 Bonjour\n"}, CasMauvais{"NotANumber", "x=1\n"},
                      CasMauvais{"NumberTooBig", "99999999999=a\n"}, CasMauvais{"BadEscape", "1=a\\q\n"},
                      CasMauvais{"TrailingBackslash", "1=a\\\n"}, CasMauvais{"Binary", "\x01\x02\xff="}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(CatalogueChainesTest, MissingFileIsRefused)
{
    CCatalogueChaines c;
    EXPECT_FALSE(c.Charge((m_dir / "absent.lng").string()));
}

} // namespace
