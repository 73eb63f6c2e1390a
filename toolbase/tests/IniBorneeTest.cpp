/*
 * Checks that reads limited to a range through CIniBornee yield either the value in the file or
 * the given default, and that refusals are reported through a callback. The tests write a small
 * section to a temporary ini file, open it, wrap the reader in a CIniBornee built with avertir(),
 * and then compare the variable, the return value and the refusals gathered in m_Refus. The last
 * test also covers a missing key and write mode.
 */
#include "toolbase/IniBornee.h"
#include "toolbase/IniLecture.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class IniBorneeTest : public ::testing::Test
{
  protected:
    void ecrire(const std::string& valeur) const
    {
        testsupport::write_file(m_file, "[S]\nK=" + valeur + "\n");
    }

    // The returned function keeps a pointer to the fixture, so it must not be called after the
    // fixture is gone. One refusal becomes one entry of the form "file key=text".
    CIniBornee::Avertissement avertir()
    {
        return [this](const std::string& fichier, const char* cle, const std::string& texte)
        { m_Refus.push_back(fichier + " " + cle + "=" + texte); };
    }

    testsupport::TempRoot m_root{"ini_bornee"};
    std::string m_file = m_root.file("test.ini");
    std::vector<std::string> m_Refus;
};

struct CasEntier
{
    const char* texte;
    int attendu;
    bool refuse;
};

TEST_F(IniBorneeTest, AnIntegerOutsideItsRangeIsRefusedAndTheDefaultKept)
{
    // The range is -8 to 100 and the default is 7. Both bounds belong to the range, so "100"
    // passes while "101" gives 7. Blanks around a number are accepted, but trailing letters are
    // not.
    for (const CasEntier& cas :
         {CasEntier{"12", 12, false}, CasEntier{"-8", -8, false}, CasEntier{"100", 100, false},
          CasEntier{"101", 7, true}, CasEntier{"-9", 7, true}, CasEntier{"2147483647", 7, true},
          CasEntier{"-2147483648", 7, true}, CasEntier{"99999999999999999999999", 7, true},
          CasEntier{" 42 ", 42, false}, CasEntier{"1e30", 7, true}, CasEntier{"nan", 7, true},
          CasEntier{"12abc", 7, true}})
    {
        ecrire(cas.texte);
        // The list grows from one pass to the next, and the size check below expects only this
        // case's refusal.
        m_Refus.clear();
        CIniLecture ini(m_file.c_str(), "S");
        CIniBornee bornee(ini, eIniLecture, avertir());
        // 55 is neither the default nor an expected result, so a variable left untouched would
        // fail the check.
        int valeur = 55;
        EXPECT_EQ(bornee.Echange(valeur, 7, -8, 100, "K"), !cas.refuse) << cas.texte;
        EXPECT_EQ(valeur, cas.attendu) << cas.texte;
        ASSERT_EQ(m_Refus.size(), cas.refuse ? 1u : 0u) << cas.texte;
        if (cas.refuse)
        {
            EXPECT_EQ(m_Refus[0], m_file + " K=" + cas.texte);
        }
    }
}

struct CasReel
{
    const char* texte;
    double attendu;
    bool refuse;
};

TEST_F(IniBorneeTest, AbsurdRealsAreRefusedBeforeTheyReachAConversion)
{
    for (const CasReel& cas :
         {CasReel{"0.5", 0.5, false}, CasReel{"0,25", 0.25, false}, CasReel{"1e30", 2.0, true},
          CasReel{"1e300", 2.0, true}, CasReel{"-1e300", 2.0, true}, CasReel{"nan", 2.0, true},
          CasReel{"inf", 2.0, true}, CasReel{"10.5", 2.0, true}, CasReel{"3", 3.0, false},
          CasReel{"0.5x", 2.0, true}})
    {
        ecrire(cas.texte);
        m_Refus.clear();
        CIniLecture ini(m_file.c_str(), "S");
        CIniBornee bornee(ini, eIniLecture, avertir());
        float simple = 9.0f;
        double double_ = 9.0;
        bornee.Echange(simple, 2.0f, -10.0f, 10.0f, "K");
        bornee.Echange(double_, 2.0, -10.0, 10.0, "K");
        EXPECT_FLOAT_EQ(simple, static_cast<float>(cas.attendu)) << cas.texte;
        EXPECT_DOUBLE_EQ(double_, cas.attendu) << cas.texte;
        // The float and the double exchange each report once, so a refused text leaves two
        // entries.
        EXPECT_EQ(m_Refus.size(), cas.refuse ? 2u : 0u) << cas.texte;
    }
}

TEST_F(IniBorneeTest, UnsignedWordsRefuseNegativeTextInsteadOfWrapping)
{
    ecrire("-1");
    CIniLecture ini(m_file.c_str(), "S");
    CIniBornee bornee(ini, eIniLecture, avertir());
    std::uint32_t mot = 3;
    EXPECT_FALSE(bornee.Echange(mot, 32u, 1u, 0xFFFFu, "K"));
    EXPECT_EQ(mot, 32u);
    EXPECT_EQ(m_Refus.size(), 1u);
}

TEST_F(IniBorneeTest, AMissingKeyTakesTheDefaultWithoutWarningAndWritingWritesTheValue)
{
    testsupport::write_file(m_file, "[S]\n");
    {
        CIni ini(m_file.c_str(), "S", eIniLecture);
        CIniBornee bornee(ini, eIniLecture, avertir());
        int valeur = 0;
        EXPECT_TRUE(bornee.Echange(valeur, 7, 0, 10, "K"));
        EXPECT_EQ(valeur, 7);
    }
    EXPECT_TRUE(m_Refus.empty());
    std::string ecrit;
    CIni::StaticDonne(ecrit, "K", "", "S", m_file.c_str());
    EXPECT_EQ(ecrit, "7");

    // Write mode does not apply the range: 4000 reaches the file although the upper bound is 10.
    CIni ini(m_file.c_str(), "S", eIniEcriture);
    CIniBornee bornee(ini, eIniEcriture, avertir());
    int valeur = 4000;
    bornee.Echange(valeur, 7, 0, 10, "K");
    CIni::StaticDonne(ecrit, "K", "", "S", m_file.c_str());
    EXPECT_EQ(ecrit, "4000");
}

} // namespace
