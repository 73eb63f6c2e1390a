#include "shell/ScanBenchApp.h"

#include "shell/LoginManager.h"

#include "ScanBenchRoot.h"

#include "diag/DiagnosticSauvegarde.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"

#include "platform/clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using ::testing::HasSubstr;

const std::vector<std::string> kTecEnglish = {"Login=tec", "Language=english"};

std::string Title(const std::string& text, const char* mode, const char* user, const char* language)
{
    return text + " (" + mode + ") - SCANBENCH 5.0.14 for " + user + " (" + language + " help) ";
}

// A diagnostic manager that answers as told and records the exit's calls.
class RecordingDiagnostic : public CDiagnosticSauvegarde
{
  public:
    bool EstFichierDiagnosticSauve() const override { return saved; }
    void UpdateIniFiles() override { ++iniUpdates; }
    bool SaveFilesToFlash(CDiagnosticInterface* display) override
    {
        displays.push_back(display);
        return flashPasses;
    }

    bool saved = true;
    bool flashPasses = true;
    int iniUpdates = 0;
    std::vector<CDiagnosticInterface*> displays;
};

class ScanBenchAppTest : public ::testing::Test
{
  protected:
    ~ScanBenchAppTest() override { CLoginManager::Libere(); }
    ScanBenchRoot r;
};

TEST_F(ScanBenchAppTest, StartsOnTheOnlyScannerAndEndsInOrder)
{
    {
        CScanBenchApp app(r.dialogs);
        EXPECT_FALSE(app.EstRefuse());
        EXPECT_EQ(CScanBenchApp::Donne_Instance(), &app);
        ASSERT_TRUE(app.Prepare(kTecEnglish));
        EXPECT_EQ(app.Donne_Titre(), Title("TQ4400 A", "AutoDetect", "Technician", "English"));
        ASSERT_TRUE(app.EstScannerOuvert());
        EXPECT_TRUE(r.dialogs.offeredScanners.empty()) << "one scanner: no choice dialog";
        EXPECT_TRUE(r.Boxes().empty());
        ASSERT_NE(app.Donne_ListesNommees(), nullptr);
        EXPECT_FALSE(app.Donne_Scanner()->Donne_GestionDonnees()->EstSauvegardeFinale());
        EXPECT_FALSE(app.EstOptionDonneesPhoto(CScanBenchApp::MODE_DEBUG_OVERTORQUE)) << "no AutoBoot";
        app.DeconnecteScanner();
        EXPECT_EQ(app.Donne_Scanner(), nullptr);
    }
    EXPECT_EQ(CScanBenchApp::Donne_Instance(), nullptr);
    const std::string log = r.Log();
    const std::string settings = r.File("Parametres/scanbench.ini");
    EXPECT_THAT(log, HasSubstr("Obsolete or Inexistant '" + settings + "': default '" + settings +
                               "' was generated"));
    EXPECT_THAT(log, HasSubstr(std::string(36, '#')));
    EXPECT_THAT(log, HasSubstr("Fin de l'appli"));
}

TEST_F(ScanBenchAppTest, AnUpToDateSettingsFileIsKeptWithoutWarning)
{
    {
        CScanBenchApp first(r.dialogs);
    }
    CLoginManager::Libere();
    std::filesystem::remove_all(r.root.path() / "Logs");
    CScanBenchApp again(r.dialogs);
    EXPECT_FALSE(again.EstRefuse());
    EXPECT_EQ(r.Log().find("Obsolete"), std::string::npos);
}

struct CatalogueCase
{
    const char* name;
    void (*spoil)(const ScanBenchRoot&);
    const char* message;
};

class CatalogueRefusalTest : public ScanBenchAppTest, public ::testing::WithParamInterface<CatalogueCase>
{
};

TEST_P(CatalogueRefusalTest, EndsWithAnErrorCodeAfterItsMessage)
{
    GetParam().spoil(r);
    CScanBenchApp app(r.dialogs);
    EXPECT_TRUE(app.EstRefuse());
    EXPECT_EQ(app.Donne_CodeSortie(), 1);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{GetParam().message});
}

INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueRefusalTest,
    ::testing::Values(CatalogueCase{"missing",
                                    [](const ScanBenchRoot& r)
                                    { std::filesystem::remove(r.File("Constantes/scanbench_diag.cst")); },
                                    "No scanbench_diag.cst file"},
                      CatalogueCase{"edited",
                                    [](const ScanBenchRoot& r) {
                                        std::ofstream(r.File("Constantes/scanbench_diag.cst"), std::ios::app)
                                            << "\n; edited\n";
                                    },
                                    "Bad scanbench_diag.cst file"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedStartCase
{
    const char* name;
    std::vector<std::string> parameters;
    const char* setup; // file to remove, or "" for none
    const char* message;
};

class RefusedStartTest : public ScanBenchAppTest, public ::testing::WithParamInterface<RefusedStartCase>
{
};

TEST_P(RefusedStartTest, EndsNormallyAfterItsMessage)
{
    const RefusedStartCase& c = GetParam();
    if (*c.setup)
        std::filesystem::remove(r.File(c.setup));
    CScanBenchApp app(r.dialogs);
    EXPECT_FALSE(app.Prepare(c.parameters));
    EXPECT_EQ(app.Donne_CodeSortie(), 0);
    ASSERT_FALSE(r.Boxes().empty());
    EXPECT_THAT(r.Boxes().back(), HasSubstr(c.message));
    EXPECT_EQ(app.Donne_Scanner(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedStartTest,
    ::testing::Values(
        RefusedStartCase{
            "unknown_login", {"Login=nobody", "Language=english"}, "", "Login unknown\nAccess denied"},
        RefusedStartCase{"no_logins", kTecEnglish, "Constantes/Logins/Login.cst",
                         "Login unknown\nAccess denied"},
        RefusedStartCase{"unknown_language", {"Login=tec", "Language=german"}, "", "Langage unknown !!!"},
        RefusedStartCase{"no_constants", kTecEnglish, "Constantes/scanbench.cst",
                         "absent : impossible de lancer l'application"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScanBenchAppTest, TheSettingsProposeTecAndTheLanguageDialogAnswersFrench)
{
    r.dialogs.loginAnswers.push_back(std::string("tec"));
    r.dialogs.languageAnswer = "FRENCH";
    CScanBenchApp app(r.dialogs);
    ASSERT_TRUE(app.Prepare({}));
    EXPECT_EQ(r.dialogs.loginProposals, std::vector<std::string>{"tec"});
    EXPECT_EQ(r.dialogs.languageProposals, std::vector<std::string>{"ENGLISH"});
    EXPECT_EQ(app.Donne_Titre(), Title("TQ4400 A", "AutoDetect", "Technician", "French"));
}

} // namespace
