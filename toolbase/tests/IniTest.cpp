/*
 * Pins down how CIni and CIniLecture read, write, list and delete ini entries, using a real file
 * in a temporary folder. Tests usually place raw text with ecrire(), call the typed Echange, Donne
 * or Affecte methods, and then check both the variable and the text on disk through brut().
 * Echange follows the mode of the object: it stores the variable when writing and fills it when
 * reading, where CIni also saves the default of a missing key. The parameterised suites run one
 * parsing rule over a table of texts.
 */
#include "toolbase/Ini.h"
#include "toolbase/IniLecture.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class IniTest : public ::testing::Test
{
  protected:
    void ecrire(const std::string& contenu) const { testsupport::write_file(m_file, contenu); }
    std::string contenu() const { return testsupport::read_file(m_file); }
    // Reads through the static reader, so the result does not depend on the mode or remembered
    // section of the object being tested. The default "<absent>" tells a missing key from a stored
    // text.
    std::string brut(const char* section, const char* key) const
    {
        std::string v;
        CIni::StaticDonne(v, key, "<absent>", section, m_file.c_str());
        return v;
    }

    // Must stay ahead of m_dir and m_file, which are initialised from it in declaration order.
    testsupport::TempRoot m_root{"ini"};
    fs::path m_dir = m_root.path();
    std::string m_file = m_root.file("test.ini");
};

TEST_F(IniTest, MissingIntTakesDefaultAndCIniWritesItBack)
{
    // The file does not exist yet, so the key is missing. Read mode still returns true, hands over
    // the default and saves it.
    CIni ini(m_file.c_str(), "S", eIniLecture);
    int v = 0;
    EXPECT_TRUE(ini.Echange(v, 42, "Cle"));
    EXPECT_EQ(v, 42);
    EXPECT_EQ(brut("S", "Cle"), "42");
}

TEST_F(IniTest, MissingIntInCIniLectureIsNotWritten)
{
    CIniLecture ini(m_file.c_str(), "S");
    int v = 0;
    EXPECT_TRUE(ini.Echange(v, 42, "Cle"));
    EXPECT_EQ(v, 42);
    // The default reached the variable, yet the file was not even created: that is the difference
    // from CIni for an integer.
    EXPECT_FALSE(fs::exists(m_file));
}

TEST_F(IniTest, EmptyValueLeavesVariableAlone)
{
    // A key present with no text is a third state besides missing and filled. Echange then returns
    // false, ignores its default and leaves the variable as it was.
    ecrire("[S]\nTexte=\nNombre=\n");
    CIni ini(m_file.c_str(), "S", eIniLecture);
    std::string s = "avant";
    EXPECT_FALSE(ini.Echange(s, "defaut", "Texte"));
    EXPECT_EQ(s, "avant");
    int n = 7;
    EXPECT_FALSE(ini.Echange(n, 1, "Nombre"));
    EXPECT_EQ(n, 7);
}

TEST_F(IniTest, StoredMissingMarkerCountsAsMissing)
{
    // This exact text is read as if the key were missing, so the default replaces it both in the
    // variable and in the file. It can therefore not serve as an ordinary value.
    ecrire("[S]\nTexte=@@@@@\n");
    CIni ini(m_file.c_str(), "S", eIniLecture);
    std::string s;
    EXPECT_TRUE(ini.Echange(s, "defaut", "Texte"));
    EXPECT_EQ(s, "defaut");
    EXPECT_EQ(brut("S", "Texte"), "defaut");
}

TEST_F(IniTest, LongValuesAreReadWhole)
{
    // Echange and Donne must both return all 300 characters, so neither may pass the text through
    // a shorter fixed buffer.
    const std::string longue(300, 'x');
    ecrire("[S]\nChemin=" + longue + "\n");
    CIniLecture ini(m_file.c_str(), "S");
    std::string s;
    EXPECT_TRUE(ini.Echange(s, "", "Chemin"));
    EXPECT_EQ(s, longue);
    EXPECT_TRUE(ini.Donne(s, "Chemin", ""));
    EXPECT_EQ(s, longue);
}

TEST_F(IniTest, LongPathsWrittenAreReadBackWholeByEveryStringReader)
{
    // Paths alike in their first 99 characters: a reader that cut them would mix them up.
    const std::string dossier = "/data/" + std::string(93, 'd');
    // The prefix "/data/" has 6 characters and the run of 'd' has 93. If the sum changed, the
    // paths would no longer differ from the hundredth character on.
    ASSERT_EQ(dossier.size(), 99u);
    for (const std::string& chemin :
         {dossier + "/", dossier + "/photos/scan%04d.jpg", dossier + "/" + std::string(900, 'n') + ".jpg"})
    {
        // The length names the failing case: 100, 119 or 1004 characters. The middle path also
        // holds "%04d", which must come back literally and not be taken as a format.
        SCOPED_TRACE(chemin.size());
        CIni ecrit(m_file.c_str(), "Chemins", eIniEcriture);
        ASSERT_TRUE(ecrit.Affecte(chemin.c_str(), "Dossier"));
        // Echange takes a variable it may modify, while chemin is const, hence the copy.
        std::string copie = chemin;
        ASSERT_TRUE(ecrit.Echange(copie, "", "Copie"));

        CIniLecture lecture(m_file.c_str(), "Chemins");
        std::string lu;
        EXPECT_TRUE(lecture.Donne(lu, "Dossier", ""));
        EXPECT_EQ(lu, chemin);
        // Emptied so that the text left by Donne cannot satisfy the next comparison.
        lu.clear();
        EXPECT_TRUE(lecture.Echange(lu, "", "Copie"));
        EXPECT_EQ(lu, chemin);
        EXPECT_EQ(brut("Chemins", "Dossier"), chemin);
    }
}

TEST_F(IniTest, WriteModeWritesEveryType)
{
    CIni ini(m_file.c_str(), "Ecrit", eIniEcriture);
    std::string s = "texte";
    int i = -3;
    long l = 123456;
    // This value is above 2147483647, so it would come out wrong if it were formatted as a signed
    // 32-bit integer.
    unsigned long ul = 4000000000ul;
    unsigned char uc = 200;
    float f = 1.5f;
    double d = 2.25;
    bool b = true;
    CRect r(10, 20, 110, 220);
    CPoint p(-4, 5);
    // Colours keep their first component in the low byte: 0x00030201 is written as "1,2,3".
    unsigned long c = 0x00030201;
    EXPECT_TRUE(ini.Echange(s, "", "S"));
    EXPECT_TRUE(ini.Echange(i, 0, "I"));
    EXPECT_TRUE(ini.Echange(l, 0, "L"));
    EXPECT_TRUE(ini.Echange(ul, 0ul, "UL"));
    EXPECT_TRUE(ini.Echange(uc, 0, "UC"));
    EXPECT_TRUE(ini.Echange(f, 0.f, "F"));
    EXPECT_TRUE(ini.Echange(d, 0.0, "D"));
    EXPECT_TRUE(ini.Echange(b, false, "B"));
    EXPECT_TRUE(ini.Echange(r, CRect(), "R"));
    EXPECT_TRUE(ini.Echange(p, CPoint(), "P"));
    EXPECT_TRUE(ini.EchangeRGB(c, 0ul, "C"));
    EXPECT_EQ(brut("Ecrit", "S"), "texte");
    EXPECT_EQ(brut("Ecrit", "I"), "-3");
    EXPECT_EQ(brut("Ecrit", "L"), "123456");
    EXPECT_EQ(brut("Ecrit", "UL"), "4000000000");
    EXPECT_EQ(brut("Ecrit", "UC"), "200");
    // Reals are written with six decimals. 1.5 and 2.25 survive that form without loss, which is
    // why the read-back below can compare for exact equality.
    EXPECT_EQ(brut("Ecrit", "F"), "1.500000");
    EXPECT_EQ(brut("Ecrit", "D"), "2.250000");
    EXPECT_EQ(brut("Ecrit", "B"), "1");
    EXPECT_EQ(brut("Ecrit", "R"), "(10,20,110,220)");
    EXPECT_EQ(brut("Ecrit", "P"), "(-4,5)");
    EXPECT_EQ(brut("Ecrit", "C"), "1,2,3");

    // The same object changes direction and keeps its file and section. The second set of
    // variables and the defaults differ from the stored values, so equality at the end proves that
    // the values came from the file.
    ini.SetTypeEchange(eIniLecture);
    std::string s2;
    int i2 = 0;
    long l2 = 0;
    unsigned long ul2 = 0;
    unsigned char uc2 = 0;
    float f2 = 0;
    double d2 = 0;
    bool b2 = false;
    CRect r2;
    CPoint p2;
    unsigned long c2 = 0;
    EXPECT_TRUE(ini.Echange(s2, "", "S"));
    EXPECT_TRUE(ini.Echange(i2, 0, "I"));
    EXPECT_TRUE(ini.Echange(l2, 0, "L"));
    EXPECT_TRUE(ini.Echange(ul2, 0ul, "UL"));
    EXPECT_TRUE(ini.Echange(uc2, 0, "UC"));
    EXPECT_TRUE(ini.Echange(f2, 0.f, "F"));
    EXPECT_TRUE(ini.Echange(d2, 0.0, "D"));
    EXPECT_TRUE(ini.Echange(b2, false, "B"));
    EXPECT_TRUE(ini.Echange(r2, CRect(), "R"));
    EXPECT_TRUE(ini.Echange(p2, CPoint(), "P"));
    EXPECT_TRUE(ini.EchangeRGB(c2, 0ul, "C"));
    EXPECT_EQ(s2, s);
    EXPECT_EQ(i2, i);
    EXPECT_EQ(l2, l);
    EXPECT_EQ(ul2, ul);
    EXPECT_EQ(uc2, uc);
    EXPECT_EQ(f2, f);
    EXPECT_EQ(d2, d);
    EXPECT_EQ(b2, b);
    EXPECT_EQ(r2, r);
    EXPECT_EQ(p2, p);
    EXPECT_EQ(c2, c);
}

TEST_F(IniTest, UnsignedLongReadsBackWhatItWrote)
{
    ecrire("[U]\nMoinsUn=-1\n");
    CIni ini(m_file.c_str(), "U", eIniEcriture);
    // Both numbers exceed the largest signed long where unsigned long has 64 bits, which the shift
    // by 63 needs. A detour through double would also lose the 5, because doubles near 2^63 are
    // more than a thousand apart.
    unsigned long grands[] = {ULONG_MAX, (1ul << 63) + 5ul};
    EXPECT_TRUE(ini.Echange(grands[0], 0ul, "Max"));
    EXPECT_TRUE(ini.Echange(grands[1], 0ul, "Haut"));
    ini.SetTypeEchange(eIniLecture);
    unsigned long lu = 0;
    EXPECT_TRUE(ini.Echange(lu, 0ul, "Max"));
    EXPECT_EQ(lu, ULONG_MAX);
    EXPECT_TRUE(ini.Echange(lu, 0ul, "Haut"));
    EXPECT_EQ(lu, (1ul << 63) + 5ul);
    // A negative text wraps as the C library's unsigned reading does, and keeps its value through a save.
    EXPECT_TRUE(ini.Echange(lu, 0ul, "MoinsUn"));
    EXPECT_EQ(lu, ULONG_MAX);
    ini.SetTypeEchange(eIniEcriture);
    EXPECT_TRUE(ini.Echange(lu, 0ul, "MoinsUn"));
    ini.SetTypeEchange(eIniLecture);
    // Reset so that the last read cannot pass on the value left from the earlier one.
    lu = 0;
    EXPECT_TRUE(ini.Echange(lu, 0ul, "MoinsUn"));
    EXPECT_EQ(lu, ULONG_MAX);
}

TEST_F(IniTest, LongAndDoubleExchangesReadWithoutAMode)
{
    ecrire("[S]\nL=12\nD=2,5\n");
    // No exchange mode is given here, and the long and double exchanges must then read, not write.
    // Writing would replace "12" with 0, the starting value of the variable.
    CIni ini(m_file.c_str(), "S");
    long l = 0;
    double d = 0;
    EXPECT_TRUE(ini.Echange(l, 3L, "L"));
    EXPECT_EQ(l, 12);
    EXPECT_TRUE(ini.Echange(d, 0.0, "D"));
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(brut("S", "L"), "12") << "reading writes nothing over a present key";
}

TEST_F(IniTest, MissingTypedKeysWriteFormattedDefaults)
{
    CIni ini(m_file.c_str(), "D", eIniLecture);
    double d = 0;
    CRect r;
    CPoint p;
    unsigned long c = 0;
    bool b = false;
    EXPECT_TRUE(ini.Echange(d, 0.5, "D"));
    EXPECT_TRUE(ini.Echange(r, CRect(1, 2, 3, 4), "R"));
    EXPECT_TRUE(ini.Echange(p, CPoint(5, 6), "P"));
    // The default is saved in the same low-byte-first form: 0x0C, 0x0B and 0x0A become "12,11,10".
    EXPECT_TRUE(ini.EchangeRGB(c, 0x0A0B0Cul, "C"));
    EXPECT_TRUE(ini.Echange(b, true, "B"));
    EXPECT_EQ(d, 0.5);
    EXPECT_EQ(r, CRect(1, 2, 3, 4));
    EXPECT_EQ(p, CPoint(5, 6));
    EXPECT_EQ(c, 0x0A0B0Cul);
    EXPECT_TRUE(b);
    EXPECT_EQ(brut("D", "D"), "0.500000");
    EXPECT_EQ(brut("D", "R"), "(1,2,3,4)");
    EXPECT_EQ(brut("D", "P"), "(5,6)");
    EXPECT_EQ(brut("D", "C"), "12,11,10");
    EXPECT_EQ(brut("D", "B"), "1");
}

TEST_F(IniTest, DoubleReaderTurnsFirstCommaIntoPoint)
{
    ecrire("[S]\nV=2,5\n");
    CIni ini(m_file.c_str(), "S", eIniLecture);
    double d = 0;
    EXPECT_TRUE(ini.Donne(&d, "V", 0.0));
    EXPECT_EQ(d, 2.5);
    d = 0;
    EXPECT_TRUE(ini.Echange(d, 0.0, "V"));
    EXPECT_EQ(d, 2.5);
    // Donne returns false for a missing number although it sets the default. Echange returns true
    // in the same situation, so the two results are not interchangeable.
    EXPECT_FALSE(ini.Donne(&d, "Absent", 9.5));
    EXPECT_EQ(d, 9.5);
}

TEST_F(IniTest, BoolExchangeNeedsExactlyOne)
{
    ecrire("[S]\nB=2\n");
    CIni ini(m_file.c_str(), "S", eIniLecture);
    bool b = true;
    // Echange turns only 1 into true, so "2" gives false, while the call itself still succeeds.
    // Donne below accepts the same text as true, which means that switching between the two
    // methods can change a setting.
    EXPECT_TRUE(ini.Echange(b, true, "B"));
    EXPECT_FALSE(b);
    b = false;
    EXPECT_TRUE(ini.Donne(&b, "B", false));
    EXPECT_TRUE(b);
}

// One row serves both the int and the long reader, so attendu has to fit an int.
struct CasLecture
{
    const char* nom;
    const char* texte;
    bool ok;
    long attendu;
};

class IniLectureTypeeTest : public IniTest, public ::testing::WithParamInterface<CasLecture>
{
};

TEST_P(IniLectureTypeeTest, ReadsLikeTheCLibrary)
{
    ecrire(std::string("[S]\nK=") + GetParam().texte + "\n");
    CIniLecture ini(m_file.c_str(), "S");
    int i = -99;
    long l = -99;
    // Three numbers keep the outcomes apart: -99 means untouched, -1 means the default was taken,
    // and anything else was parsed. Empty text gives -1 and false here, whereas Echange would
    // leave the variable alone.
    EXPECT_EQ(ini.Donne(&i, "K", -1), GetParam().ok);
    EXPECT_EQ(i, GetParam().attendu);
    EXPECT_EQ(ini.Donne(&l, "K", -1L), GetParam().ok);
    EXPECT_EQ(l, GetParam().attendu);
}

// Digits are read up to the first other character, so "12abc" gives 12. Text without digits gives
// 0 and still counts as read, and quotes around a value are dropped. The nom field becomes part of
// the test name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cas, IniLectureTypeeTest,
    ::testing::Values(CasLecture{"Plain", "12", true, 12}, CasLecture{"Negative", "-7", true, -7},
                      CasLecture{"LeadingDigits", "12abc", true, 12}, CasLecture{"NoDigits", "abc", true, 0},
                      CasLecture{"Empty", "", false, -1}, CasLecture{"Quoted", "\"5\"", true, 5}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(IniTest, FloatLongUnsignedReadersTruncate)
{
    ecrire("[S]\nF=3,75\nN=-2.9\n");
    CIniLecture ini(m_file.c_str(), "S");
    float f = 0;
    long l = 0;
    unsigned long ul = 0;
    unsigned char uc = 0;
    EXPECT_TRUE(ini.Donne(&f, "F", 0.f));
    EXPECT_EQ(f, 3.75f);
    // The comma becomes a decimal point first, then the fraction is cut towards zero: 3,75 gives
    // 3, and -2.9 gives -2 rather than -3.
    EXPECT_TRUE(ini.Donne(&l, "F", 0L));
    EXPECT_EQ(l, 3);
    EXPECT_TRUE(ini.Donne(&l, "N", 0L));
    EXPECT_EQ(l, -2);
    EXPECT_FALSE(ini.Donne(&ul, "Absent", 17L));
    EXPECT_EQ(ul, 17u);
    EXPECT_FALSE(ini.Donne(&uc, "Absent", static_cast<unsigned char>(9)));
    EXPECT_EQ(uc, 9);
}

struct CasCouleur
{
    const char* nom;
    const char* texte;
    bool ok;
    unsigned long attendu;
};

class IniCouleurTest : public IniTest, public ::testing::WithParamInterface<CasCouleur>
{
};

TEST_P(IniCouleurTest, DonneCouleurCutsAtCommasAndSemicolons)
{
    ecrire(std::string("[S]\nC=") + GetParam().texte + "\n");
    CIniLecture ini(m_file.c_str(), "S");
    unsigned long c = 0xDEAD;
    // The starting value 0xDEAD and the default 0x1 separate two failures. With too few components
    // the variable stays untouched, while with empty text it receives the default; both return
    // false.
    EXPECT_EQ(ini.DonneCouleur(&c, "C", 0x1ul), GetParam().ok);
    EXPECT_EQ(c, GetParam().attendu);
}

// Each component keeps only its low eight bits: 300 becomes 300 - 256 = 44, so "10;20,300" gives
// 0x2C140A. Separators in a row count as one, so "1,,2;;3" still has three components.
INSTANTIATE_TEST_SUITE_P(Cas, IniCouleurTest,
                         ::testing::Values(CasCouleur{"Mixed", "10;20,300", true,
                                                      10ul | (20ul << 8) | (44ul << 16)},
                                           CasCouleur{"TwoTokens", "10,20", false, 0xDEADul},
                                           CasCouleur{"Empty", "", false, 0x1ul},
                                           CasCouleur{"DoubledSeparators", "1,,2;;3", true, 0x030201ul}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(IniTest, EchangeRGBWithoutCommasTakesDefault)
{
    ecrire("[S]\nC=12 13 14\n");
    CIni ini(m_file.c_str(), "S", eIniLecture);
    unsigned long c = 0;
    // Unlike DonneCouleur with too few components, EchangeRGB overwrites the variable with the
    // default when the text has no comma, and returns false.
    EXPECT_FALSE(ini.EchangeRGB(c, 0x112233ul, "C"));
    EXPECT_EQ(c, 0x112233ul);
}

TEST_F(IniTest, HexaDecReadsBothForms)
{
    ecrire("[S]\nH=0x1F\nD=31\nBad=0xZZ\n");
    CIniLecture ini(m_file.c_str(), "S");
    unsigned long v = 0;
    EXPECT_TRUE(ini.DonneHexaDec(&v, "H", 0));
    EXPECT_EQ(v, 31u);
    EXPECT_TRUE(ini.DonneHexaDec(&v, "D", 0));
    EXPECT_EQ(v, 31u);
    // A prefix without valid digits reads as 0 and returns true. The default 5 is used for the
    // missing key below, not for a malformed number.
    EXPECT_TRUE(ini.DonneHexaDec(&v, "Bad", 5));
    EXPECT_EQ(v, 0u);
    EXPECT_FALSE(ini.DonneHexaDec(&v, "Absent", 5));
    EXPECT_EQ(v, 5u);
}

struct CasPoint
{
    const char* nom;
    const char* texte;
    bool ok;
    int x, y;
};

class IniPointTest : public IniTest, public ::testing::WithParamInterface<CasPoint>
{
};

TEST_P(IniPointTest, ParsesPoint)
{
    ecrire(std::string("[S]\nP=") + GetParam().texte + "\n");
    CIni ini(m_file.c_str(), "S", eIniLecture);
    // Starting at (-1,-1) shows when the variable was left alone, since the default passed below
    // is (0,0).
    CPoint p(-1, -1);
    EXPECT_EQ(ini.Echange(p, CPoint(), "P"), GetParam().ok);
    EXPECT_EQ(p, CPoint(GetParam().x, GetParam().y));
}

// Parentheses are optional as a pair. A lone closing one makes the read fail and keeps the point,
// but a lone opening one succeeds with x as 0, not 3.
INSTANTIATE_TEST_SUITE_P(Cas, IniPointTest,
                         ::testing::Values(CasPoint{"Parenthesised", "(3,4)", true, 3, 4},
                                           CasPoint{"Bare", "3,4", true, 3, 4},
                                           CasPoint{"NoComma", "(34)", false, -1, -1},
                                           CasPoint{"InnerParenthesis", "3,4)", false, -1, -1},
                                           CasPoint{"LoneLeadingParenthesis", "(3,4", true, 0, 4}),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST_F(IniTest, RectangleMissingCommaKeepsWhatWasRead)
{
    ecrire("[S]\nR=(1,2,3)\n");
    CIni ini(m_file.c_str(), "S", eIniLecture);
    // Components are stored as they are read: 1, 2 and 3 arrive, and the fourth keeps its 9. A
    // false result therefore does not mean that the rectangle is unchanged.
    CRect r(9, 9, 9, 9);
    EXPECT_FALSE(ini.Echange(r, CRect(), "R"));
    EXPECT_EQ(r, CRect(1, 2, 3, 9));
}

TEST_F(IniTest, ListsSectionsAndKeys)
{
    ecrire("[Un]\na=1\nb=2\n[Deux]\nc=3\n");
    CIni ini(m_file.c_str());
    // The search fills the list that Donne_NbSection and Donne_Section read, so it has to come
    // first. RechercheChamps does the same for the keys of one section.
    ASSERT_TRUE(ini.RechercheSections());
    EXPECT_EQ(ini.Donne_NbSection(), 2);
    EXPECT_EQ(ini.Donne_Section(0), "Un");
    EXPECT_EQ(ini.Donne_Section(1), "Deux");
    ASSERT_TRUE(ini.RechercheChamps("Un"));
    EXPECT_EQ(ini.Donne_NbChamps(), 2);
    EXPECT_EQ(ini.Donne_Champs(1), "b");
    // An index below zero or equal to the count gives an empty string, so callers can't tell it
    // from an empty entry.
    EXPECT_EQ(ini.Donne_Champs(-1), "");
    EXPECT_EQ(ini.Donne_Champs(2), "");
    // A failed search also empties the key list; otherwise the two keys of "Un" would still be
    // counted.
    EXPECT_FALSE(ini.RechercheChamps("Absente"));
    EXPECT_EQ(ini.Donne_NbChamps(), 0);
}

TEST_F(IniTest, SectionGivenOnceIsKept)
{
    ecrire("[A]\nk=1\n[B]\nk=2\n");
    CIni ini(m_file.c_str(), "A");
    int v = 0;
    // A section passed to one call replaces the one from the constructor for later calls too. The
    // next read names no section and gets 2 from "B", not 1 from "A".
    EXPECT_TRUE(ini.Donne(&v, "k", 0, "B"));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(ini.Donne(&v, "k", 0));
    EXPECT_EQ(v, 2);
}

TEST_F(IniTest, DeleteKeyAndWholeSection)
{
    ecrire("[A]\nk=1\nm=2\n[B]\nk=2\n");
    CIni ini(m_file.c_str(), "A");
    EXPECT_TRUE(ini.Delete("k"));
    EXPECT_EQ(brut("A", "k"), "<absent>");
    EXPECT_EQ(brut("A", "m"), "2");
    EXPECT_TRUE(ini.DeleteSectionComplete("A"));
    EXPECT_EQ(brut("A", "m"), "<absent>");
    // A null key removes the whole section. With "A" already gone, nothing is left to list, so the
    // search below returns false.
    EXPECT_TRUE(ini.Delete(nullptr, "B"));
    EXPECT_FALSE(ini.RechercheSections());
}

TEST_F(IniTest, AffecteWritesTextForms)
{
    CIni ini(m_file.c_str(), "W");
    EXPECT_TRUE(ini.Affecte(12, "I"));
    EXPECT_TRUE(ini.Affecte(0.1, "D"));
    EXPECT_TRUE(ini.Affecte(true, "B"));
    // An unsigned char is stored as the number "255", not as a character.
    EXPECT_TRUE(ini.Affecte(static_cast<unsigned char>(255), "UC"));
    // From the low byte up, 0x40, 0x80 and 0xFF give "64,128,255".
    EXPECT_TRUE(ini.AffecteCouleur(0x00FF8040ul, "C"));
    // A string literal converts implicitly to bool, so without an overload for text this call
    // would store "1".
    EXPECT_TRUE(ini.Affecte("texte", "S"));
    EXPECT_EQ(brut("W", "I"), "12");
    EXPECT_EQ(brut("W", "D"), "0.100000");
    EXPECT_EQ(brut("W", "B"), "1");
    EXPECT_EQ(brut("W", "UC"), "255");
    EXPECT_EQ(brut("W", "C"), "64,128,255");
    EXPECT_EQ(brut("W", "S"), "texte");
}

TEST_F(IniTest, DonneStringReportsNonEmptyText)
{
    CIniLecture ini(m_file.c_str(), "S");
    std::string s;
    // For strings the result says whether the text obtained is non-empty, not whether the key
    // exists. A missing key thus returns true with "defaut" and false with an empty or null
    // default.
    EXPECT_TRUE(ini.Donne(s, "Absent", "defaut"));
    EXPECT_EQ(s, "defaut");
    EXPECT_FALSE(ini.Donne(s, "Absent", ""));
    EXPECT_FALSE(ini.Donne(s, "Absent", nullptr));
}

TEST_F(IniTest, DateRoundTripsInFrenchForm)
{
    CIni ini(m_file.c_str(), "T");
    // The leap day and the single-digit month and minute check the calendar and the zero padding:
    // the 5 is stored as "05".
    const CDateHeure date(2024, 2, 29, 13, 5, 59);
    EXPECT_TRUE(ini.Affecte(date, "Quand"));
    EXPECT_EQ(brut("T", "Quand"), "FRENCH DATE:29/02/2024 13:05:59");
    CDateHeure lue;
    EXPECT_TRUE(ini.Donne(lue, "Quand", CDateHeure()));
    EXPECT_EQ(lue, date);
}

TEST_F(IniTest, LocaleDateIsRewrittenWithPrefix)
{
    ecrire("[T]\nQuand=2023-07-14 08:30:00\n");
    CIni ini(m_file.c_str(), "T");
    CDateHeure lue;
    // Reading has a side effect here: a date stored without the prefix is understood, then saved
    // again in the prefixed form with the day first.
    EXPECT_TRUE(ini.Donne(lue, "Quand", CDateHeure()));
    EXPECT_EQ(lue, CDateHeure(2023, 7, 14, 8, 30, 0));
    EXPECT_EQ(brut("T", "Quand"), "FRENCH DATE:14/07/2023 08:30:00");
}

TEST_F(IniTest, UnreadableDateGivesDefaultOrNow)
{
    ecrire("[T]\nQuand=n'importe quoi\n");
    CIni ini(m_file.c_str(), "T");
    CDateHeure lue;
    const CDateHeure defaut(2020, 1, 2, 3, 4, 5);
    EXPECT_FALSE(ini.Donne(lue, "Quand", defaut));
    EXPECT_EQ(lue, defaut);
    // The default is itself an invalid date this time. The call still returns false, but the
    // variable must end up holding a valid date.
    EXPECT_FALSE(ini.Donne(lue, "Quand", CDateHeure()));
    EXPECT_TRUE(lue.EstValide());
}

TEST_F(IniTest, DateExchangeWritesDefaultWhenMissingEvenReadOnly)
{
    CIniLecture ini(m_file.c_str(), "T");
    CDateHeure d;
    EXPECT_TRUE(ini.Echange(d, CDateHeure(2021, 12, 31, 23, 59, 58), "Quand"));
    EXPECT_EQ(d, CDateHeure(2021, 12, 31, 23, 59, 58));
    // CIniLecture does save a missing date, although it leaves the file alone for a missing
    // integer.
    EXPECT_EQ(brut("T", "Quand"), "FRENCH DATE:31/12/2021 23:59:58");
}

TEST_F(IniTest, MissingFileReadsDefaultsAndWriteCreatesIt)
{
    CIni ini(m_file.c_str(), "S");
    int v = 0;
    EXPECT_FALSE(ini.Donne(&v, "k", 3));
    EXPECT_EQ(v, 3);
    // Donne supplies the default without saving it, so the file appears only with the Affecte
    // below.
    EXPECT_FALSE(fs::exists(m_file));
    EXPECT_TRUE(ini.Affecte(4, "k"));
    EXPECT_TRUE(fs::exists(m_file));
}

TEST_F(IniTest, WriteIntoMissingFolderFails)
{
    // Writing can create the file but not the folder that should hold it, so the failure shows up
    // as a false result from Affecte.
    CIni ini((m_dir / "absent" / "x.ini").c_str(), "S");
    EXPECT_FALSE(ini.Affecte(1, "k"));
}

TEST_F(IniTest, BinaryFileReadsWithoutHarm)
{
    std::string binaire;
    // As 37 is odd, every run of 256 steps yields each byte value once, so the 4096 bytes contain
    // each value 16 times, including zero bytes, line ends and brackets.
    for (int i = 0; i < 4096; ++i)
        binaire += static_cast<char>((i * 37) & 0xFF);
    ecrire(binaire);
    CIniLecture ini(m_file.c_str(), "S");
    int v = 0;
    EXPECT_TRUE(ini.Echange(v, 5, "k"));
    EXPECT_EQ(v, 5);
    // The result is ignored because arbitrary bytes may look like sections; the call only has to
    // return.
    ini.RechercheSections();
}

TEST_F(IniTest, NoFileMeansApplicationFile)
{
    // This name is shared by the whole process and is used by objects built without a file. It is
    // set back to empty below so that later tests do not inherit it.
    CIni::Affecte_NomFicIniApplication(m_file);
    CIni ini;
    EXPECT_EQ(ini.Donne_NomFicIni(), m_file);
    CIni::Affecte_NomFicIniApplication("");
    CIni vide;
    EXPECT_EQ(vide.Donne_NomFicIni(), "");
    // With no file name at all there is nowhere to write, and Affecte reports that by returning
    // false.
    EXPECT_FALSE(vide.Affecte(1, "k", "S"));
}

TEST_F(IniTest, StaticIntReader)
{
    ecrire("[S]\nk=8\n");
    int v = 0;
    EXPECT_TRUE(CIni::StaticDonne(v, "k", 1, "S", m_file.c_str()));
    EXPECT_EQ(v, 8);
    EXPECT_FALSE(CIni::StaticDonne(v, "x", 1, "S", m_file.c_str()));
    EXPECT_EQ(v, 1);
}

} // namespace
