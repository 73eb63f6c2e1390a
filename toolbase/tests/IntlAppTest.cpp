/*
 * Checks how CIntlApp picks a language, loads the matching text module and settles on metric or
 * imperial units. The tests typically set LANG, write small ".lng" modules and sometimes an ini
 * file in a temporary folder, call ChargeDLLRessources, and then look at the language ids and the
 * current catalogue. The environment and the current catalogue belong to the whole process, so the
 * fixture has to reset them around each test.
 */
#include "toolbase/IntlApp.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"
#include "toolbase/CatalogueChaines.h"
#include "toolbase/Ini.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

class IntlAppTest : public ::testing::Test
{
  protected:
    // The current catalogue would otherwise outlive the test, and NoModuleAtAllFails, for one,
    // expects to find it empty.
    void TearDown() override { CCatalogueChaines::Affecte_Courant(nullptr); }
    // Builds the same name as CIntlApp::NomModule: prefix, four hexadecimal digits, ".lng". The
    // single entry has number 1, which the tests look up.
    void module(const char* code, const char* texte) const
    {
        std::ofstream(m_Prefixe + code + ".lng") << "1=" << texte << "\n";
    }
    void ini(const std::string& contenu) const { std::ofstream(m_Ini) << contenu; }

    // The locale comes from these alone while the test runs; each test sets what it needs.
    testsupport::ScopedEnv m_LcAll{"LC_ALL", std::nullopt};
    testsupport::ScopedEnv m_LcMessages{"LC_MESSAGES", std::nullopt};
    testsupport::ScopedEnv m_LcMeasurement{"LC_MEASUREMENT", std::nullopt};
    testsupport::ScopedEnv m_Lang{"LANG", std::nullopt};
    testsupport::TempFolder m_folder{"intl"};
    std::string m_Ini = m_folder.file("app.ini");
    std::string m_Prefixe = m_folder.file("Textes");
};

TEST_F(IntlAppTest, UserLanguageWithItsOwnModule)
{
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    module("040C", "Bonjour");
    module("0409", "Hello");
    CIntlApp app(m_Ini.c_str());
    // 0xFFFF stands for "no language yet" until a load succeeds.
    EXPECT_EQ(app.Donne_LangID(), 0xFFFF);
    ASSERT_TRUE(app.ChargeDLLRessources(m_Prefixe.c_str(), true));
    EXPECT_EQ(app.Donne_LangID(), 0x040C);
    EXPECT_EQ(app.Donne_LangIDRegionalSettings(), 0x040C);
    EXPECT_TRUE(app.EstLangueFrancaise());
    EXPECT_FALSE(app.EstLangueAnglaise());
    EXPECT_EQ(CCatalogueChaines::Donne_Courant()->Donne_Chaine(1), "Bonjour");
}

TEST_F(IntlAppTest, SubLanguageFallsBackToPrimary)
{
    ::setenv("LANG", "fr_BE.UTF-8", 1);
    // Belgian French has an id of its own, 0x080C, but only the module for 0x040C exists. Both ids
    // must then report the module that was found.
    module("040C", "Bonjour");
    CIntlApp app(m_Ini.c_str());
    ASSERT_TRUE(app.ChargeDLLRessources(m_Prefixe.c_str(), true));
    EXPECT_EQ(app.Donne_LangID(), 0x040C);
    EXPECT_EQ(app.Donne_LangIDRegionalSettings(), 0x040C);
}

TEST_F(IntlAppTest, ConfiguredLanguageFallsBackToEnglish)
{
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    module("040C", "Bonjour");
    module("0409", "Hello");
    // 1031 is 0x0407, German, for which there is no module. The fallback is English, 0x0409 or
    // 1033, and not the French of the user's locale, which only the regional id keeps.
    ini("[INTL]\nLANGID=1031\n");
    CIntlApp app(m_Ini.c_str());
    ASSERT_TRUE(app.ChargeDLLRessources(m_Prefixe.c_str(), true));
    EXPECT_EQ(app.Donne_LangID(), 1033);
    EXPECT_TRUE(app.EstLangueAnglaise());
    EXPECT_EQ(app.Donne_LangIDRegionalSettings(), 0x040C);
    EXPECT_EQ(CCatalogueChaines::Donne_Courant()->Donne_Chaine(1), "Hello");
}

TEST_F(IntlAppTest, NoModuleAtAllFails)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    CIntlApp app(m_Ini.c_str());
    EXPECT_FALSE(app.ChargeDLLRessources(m_Prefixe.c_str(), true));
    EXPECT_EQ(app.Donne_LangIDRegionalSettings(), 0xFFFF);
    EXPECT_TRUE(CCatalogueChaines::Donne_Courant()->EstVide());
}

TEST_F(IntlAppTest, InactiveLoadLeavesCurrentCatalogue)
{
    ::setenv("LANG", "en_US.UTF-8", 1);
    module("0409", "Hello");
    CIntlApp app(m_Ini.c_str());
    // With false as second argument the module is loaded but not made current, so the shared
    // catalogue stays empty.
    ASSERT_TRUE(app.ChargeDLLRessources(m_Prefixe.c_str(), false));
    EXPECT_TRUE(CCatalogueChaines::Donne_Courant()->EstVide());
}

struct CasMetric
{
    const char* nom;
    const char* locale;
    const char* mesure;
    const char* ini;
    bool metrique;
};

class IntlMetricTest : public IntlAppTest, public ::testing::WithParamInterface<CasMetric>
{
};

TEST_P(IntlMetricTest, MetricFlag)
{
    ::setenv("LANG", GetParam().locale, 1);
    // setenv needs a real string, so a null mesure leaves the variable unset, as the fixture made
    // it.
    if (GetParam().mesure)
        ::setenv("LC_MEASUREMENT", GetParam().mesure, 1);
    module("0409", "Hello");
    ini(GetParam().ini);
    CIntlApp app(m_Ini.c_str());
    // The flag is true before loading whatever the settings say, so its value has meaning only
    // after ChargeDLLRessources.
    EXPECT_TRUE(app.IsMetric());
    ASSERT_TRUE(app.ChargeDLLRessources(m_Prefixe.c_str(), false));
    EXPECT_EQ(app.IsMetric(), GetParam().metrique);
}

// METRIC=1 and METRIC=0 override the locale. A missing or different value such as 7 falls back to
// it, and there LC_MEASUREMENT takes precedence over LANG.
INSTANTIATE_TEST_SUITE_P(
    Cas, IntlMetricTest,
    ::testing::Values(CasMetric{"MissingOnUSSystem", "en_US.UTF-8", nullptr, "", false},
                      CasMetric{"MissingOnMetricSystem", "en_GB.UTF-8", nullptr, "", true},
                      CasMetric{"MeasurementVariableWins", "en_US.UTF-8", "fr_FR.UTF-8", "", true},
                      CasMetric{"ForcedMetric", "en_US.UTF-8", nullptr, "[INTL]\nMETRIC=1\n", true},
                      CasMetric{"ForcedImperial", "fr_FR.UTF-8", nullptr, "[INTL]\nMETRIC=0\n", false},
                      CasMetric{"OtherValueAsks", "en_US", nullptr, "[INTL]\nMETRIC=7\n", false}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST_F(IntlAppTest, AffecteLangIdWritesSettingWithoutReload)
{
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    module("040C", "Bonjour");
    CIntlApp app(m_Ini.c_str());
    ASSERT_TRUE(app.ChargeDLLRessources(m_Prefixe.c_str(), true));
    // This changes the id and the ini entry at once, but the French texts stay current because
    // nothing is loaded again.
    app.Affecte_LangID(1033);
    EXPECT_EQ(app.Donne_LangID(), 1033);
    int lu = 0;
    EXPECT_TRUE(CIni::StaticDonne(lu, "LANGID", 0, "INTL", m_Ini.c_str()));
    EXPECT_EQ(lu, 1033);
    EXPECT_EQ(CCatalogueChaines::Donne_Courant()->Donne_Chaine(1), "Bonjour");
}

TEST_F(IntlAppTest, ReleaseOfLastHolderEmptiesCurrentCatalogue)
{
    ::setenv("LANG", "fr_FR.UTF-8", 1);
    module("040C", "Bonjour");
    CIntlApp app(m_Ini.c_str());
    ASSERT_TRUE(app.ChargeDLLRessources(m_Prefixe.c_str(), true));
    {
        // The copy shares the loaded module. Its destruction must not empty the catalogue while
        // app still holds the module; only the last release does.
        CIntlApp copie(app);
        EXPECT_EQ(copie.Donne_LangID(), 0x040C);
    }
    EXPECT_EQ(CCatalogueChaines::Donne_Courant()->Donne_Chaine(1), "Bonjour");
    app.LibereDLLRessources();
    EXPECT_TRUE(CCatalogueChaines::Donne_Courant()->EstVide());
}

TEST_F(IntlAppTest, ModuleNameCarriesFourHexDigits)
{
    // The id is padded to four upper-case digits, so 0x40C becomes "040C". Backslashes in the
    // prefix become slashes.
    EXPECT_EQ(CIntlApp::NomModule("Res", 0x40C), "Res040C.lng");
    EXPECT_EQ(CIntlApp::NomModule("dir\\Res", 0x409), "dir/Res0409.lng");
}

} // namespace
