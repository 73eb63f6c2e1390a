/*
 * Runs the application object on a temporary root with simulated scanners and scripted dialogs,
 * and checks its titles, message boxes, exit codes, logs and copied files. The constructor does
 * the early work (catalogue check, settings file, update gate), Prepare() handles login, language
 * and scanner, and the destructor writes the closing log lines and copies files back. A test
 * therefore spoils files or writes settings before it builds the application, and reads end-of-run
 * results after the application's scope has closed. CLoginManager is released between two
 * applications of one test, and again by the fixture.
 */
#include "shell/ScanBenchApp.h"

#include "shell/LoginManager.h"

#include "ScanBenchRoot.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticSauvegarde.h"
#include "tq4400/ZScan.h"

#include "testsupport/FlushedRewrites.h"
#include "testsupport/LockWaiter.h"

#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/scoped_install.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace
{

using ::testing::HasSubstr;

// The files the update gate exchanges with the partner folder. The gate tests write them there and
// look for them under "Tq4400/".
constexpr const char* kDriverFiles[] = {"tq4400data.ini", "Cod135.ini", "CodAPS.ini", "Cod120.ini",
                                        "CodMountedSlide.ini"};

// The login "tec" shows as "Technician" in the window title, and "english" as "English".
const std::vector<std::string> kTecEnglish = {"Login=tec", "Language=english"};

// Builds the whole expected title, trailing blank included, because the tests compare it for
// equality. "TQ4400 A", "AutoDetect", "Technician" and "English" give "TQ4400 A (AutoDetect) -
// SCANBENCH 5.0.14 for Technician (English help) ".
std::string AppTitle(const std::string& text, const char* mode, const char* user, const char* language)
{
    // The version is a literal, so a new version in the application's title fails these
    // comparisons until it is changed here too.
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
    // A destructor's body runs before the members are destroyed, so the login manager is released
    // while the root's folder, clock and message box are still in place.
    ~ScanBenchAppTest() override { CLoginManager::Libere(); }
    ScanBenchRoot r;
};

TEST_F(ScanBenchAppTest, StartsOnTheOnlyScannerAndEndsInOrder)
{
    {
        // The inner scope ends the application before the checks below, which need the cleared
        // instance pointer and the log's closing line.
        CScanBenchApp app(r.dialogs);
        EXPECT_FALSE(app.EstRefuse());
        EXPECT_EQ(CScanBenchApp::Donne_Instance(), &app);
        ASSERT_TRUE(app.Prepare(kTecEnglish));
        // "AutoDetect" is the mode when no scanner name was given and there was nothing to choose;
        // a scanner picked in the dialog or named by a parameter gives "Forced".
        EXPECT_EQ(app.Donne_Titre(), AppTitle("TQ4400 A", "AutoDetect", "Technician", "English"));
        ASSERT_TRUE(app.EstScannerOuvert());
        EXPECT_TRUE(r.dialogs.offeredScanners.empty()) << "one scanner: no choice dialog";
        EXPECT_TRUE(r.Boxes().empty());
        ASSERT_NE(app.Donne_ListesNommees(), nullptr);
        EXPECT_FALSE(app.Donne_Scanner()->Donne_GestionDonnees()->EstSauvegardeFinale());
        EXPECT_FALSE(app.EstOptionDonneesPhoto(CScanBenchApp::MODE_DEBUG_OVERTORQUE)) << "no AutoBoot";
        // The driver's functions take the scanner the application holds as their handle, until it lets it go.
        const auto handle = reinterpret_cast<ZSCAN_HANDLE>(app.Donne_Scanner());
        HWND fenetre = nullptr;
        EXPECT_EQ(ZSCAN_get_msg_window(handle, &fenetre), ZSCAN_OK);
        app.DeconnecteScanner();
        EXPECT_EQ(app.Donne_Scanner(), nullptr);
        // The handle's old value is passed again on purpose: the driver interface has to answer
        // with an error code once the scanner has been let go.
        EXPECT_EQ(ZSCAN_get_msg_window(handle, &fenetre), ZSCAN_ERR_INVALID_HANDLE);
    }
    EXPECT_EQ(CScanBenchApp::Donne_Instance(), nullptr);
    const std::string log = r.Log();
    const std::string settings = r.File("Parametres/scanbench.ini");
    // The same path stands twice in the message: once as the file found wanting, once as the
    // default generated in its place.
    EXPECT_THAT(log, HasSubstr("Obsolete or Inexistant '" + settings + "': default '" + settings +
                               "' was generated"));
    // A substring match, so a longer run of '#' passes as well.
    EXPECT_THAT(log, HasSubstr(std::string(36, '#')));
    EXPECT_THAT(log, HasSubstr("Fin de l'appli"));
}

TEST_F(ScanBenchAppTest, ReadsAConstantAsTextFromTheConstantsFile)
{
    CScanBenchApp app(r.dialogs);
    ASSERT_TRUE(app.Prepare(kTecEnglish));
    // Starts with a text no lookup returns, so the checks below show that the call really wrote
    // its output.
    std::string text = "stale";
    EXPECT_TRUE(app.Donne_Constante("MODEL_TQ4400_Pro", "SCSIPRODID", text));
    EXPECT_EQ(text, "TQ4400 Pro");
    EXPECT_TRUE(app.Donne_Constante("MODEL_TQ4400", "MAXMEMSIZE", text));
    EXPECT_EQ(text, "128MB") << "a value the named lists cannot read as a number";
    EXPECT_FALSE(app.Donne_Constante("MODEL_TQ4400", "NOSUCHKEY", text));
    // A key that is not found empties the output as well as returning false; the previous "128MB"
    // must not survive.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(app.Donne_Constante("NOSUCHSECTION", "SN", text));
}

// The first application exists just to bring the settings file up to date. Its log is then
// removed, otherwise its own "Obsolete" line would be found by the search at the end.
TEST_F(ScanBenchAppTest, AnUpToDateSettingsFileIsKeptWithoutWarning)
{
    {
        CScanBenchApp first(r.dialogs);
    }
    CLoginManager::Libere();
    std::filesystem::remove_all(r.root.path() / "Logs");
    CScanBenchApp again(r.dialogs);
    EXPECT_FALSE(again.EstRefuse());
    // Log() lists the "Logs" folder, and that listing throws if the folder is absent, so this line
    // also relies on the second application having created it again.
    EXPECT_EQ(r.Log().find("Obsolete"), std::string::npos);
}

struct CatalogueCase
{
    const char* name;
    // A plain function pointer, so the lambdas of the table can capture nothing and get the root
    // as their argument.
    void (*spoil)(const ScanBenchRoot&);
    const char* message;
};

class CatalogueRefusalTest : public ScanBenchAppTest, public ::testing::WithParamInterface<CatalogueCase>
{
};

// A bad catalogue is refused in the constructor, without Prepare(), and gives exit code 1. The
// refusals made by Prepare() further down leave the code at 0.
TEST_P(CatalogueRefusalTest, EndsWithAnErrorCodeAfterItsMessage)
{
    GetParam().spoil(r);
    CScanBenchApp app(r.dialogs);
    EXPECT_TRUE(app.EstRefuse());
    EXPECT_EQ(app.Donne_CodeSortie(), 1);
    // Compares the whole list, so a second box would fail the test too.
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
                                        // An appended comment line is enough to have the file
                                        // refused, although no entry changes. The unnamed stream
                                        // closes at the end of the statement, so the text is on
                                        // disk before the application reads it.
                                        std::ofstream(r.File("Constantes/scanbench_diag.cst"), std::ios::app)
                                            << "\n; edited\n";
                                    },
                                    "Bad scanbench_diag.cst file"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedStartCase
{
    // Becomes the last part of the test's name, where googletest accepts letters, digits and
    // underscores.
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
    // An empty setup string has the terminating zero as its first character, which reads as false,
    // and no file is removed.
    if (*c.setup)
        std::filesystem::remove(r.File(c.setup));
    CScanBenchApp app(r.dialogs);
    EXPECT_FALSE(app.Prepare(c.parameters));
    EXPECT_EQ(app.Donne_CodeSortie(), 0);
    // Stops the test here when no box was shown, because back() on an empty vector is undefined.
    ASSERT_FALSE(r.Boxes().empty());
    // Looks at the last box and for a part of its text, so earlier boxes and a path in front of
    // the message do not matter.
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

// Without parameters both dialogs are asked. The proposals checked below are what the application
// offered them; the answers decide the title, where "FRENCH" becomes "French".
TEST_F(ScanBenchAppTest, TheSettingsProposeTecAndTheLanguageDialogAnswersFrench)
{
    r.dialogs.loginAnswers.push_back(std::string("tec"));
    r.dialogs.languageAnswer = "FRENCH";
    CScanBenchApp app(r.dialogs);
    ASSERT_TRUE(app.Prepare({}));
    EXPECT_EQ(r.dialogs.loginProposals, std::vector<std::string>{"tec"});
    EXPECT_EQ(r.dialogs.languageProposals, std::vector<std::string>{"ENGLISH"});
    EXPECT_EQ(app.Donne_Titre(), AppTitle("TQ4400 A", "AutoDetect", "Technician", "French"));
}

// The update gate: the driver's data files come from the partner folder at
// start and go back at the end.
class UpdateGate : public ScanBenchAppTest
{
  protected:
    // Leaves the gate ready but for its folder: settings file current, partner files written,
    // marker present. A test then calls Setting() and builds its own application.
    UpdateGate()
    {
        {
            CScanBenchApp first(r.dialogs); // brings the settings to the version
        }
        CLoginManager::Libere();
        // Drops the boxes of the first application, so that the tests can compare the complete
        // list with their own.
        r.box.clear();
        // Each partner file holds its own name, so a file copied under another's name would be
        // noticed.
        for (const char* name : kDriverFiles)
            partner.write(name, std::string("[FROM]\nPartner=") + name + "\n");
        // The marker file is empty: its presence is what counts, together with a partner folder in
        // the settings.
        r.Write("Constantes/ScanbenchUpdateGate6.cst", "");
    }
    // Must be called before the application is built, as the gate is decided in the constructor.
    void Setting(const std::string& folder)
    {
        platform::profile_write(r.File("Parametres/scanbench.ini"), "UPDATE_GATE", "PartnerFolder",
                                folder.c_str());
    }
    std::string Driver(const char* name) const
    {
        return testsupport::read_file(r.File(std::string("Tq4400/") + name));
    }

    // Goes when the test ends, after the applications, which are locals of the test bodies; their
    // copy back still finds the folder.
    testsupport::TempFolder partner{"partner"};
};

TEST_F(UpdateGate, CopiesFromThePartnerAtStartAndBackAtTheEnd)
{
    // The folder is given with a trailing slash here and without one in the next tests; both forms
    // have to work.
    Setting(partner.path().string() + "/");
    {
        CScanBenchApp app(r.dialogs);
        EXPECT_TRUE(app.EstModeUpdateGate());
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"MODE : UPDATE GATE 6"});
        EXPECT_EQ(Driver("Cod120.ini"), "[FROM]\nPartner=Cod120.ini\n");
        // Changed while the application runs, after the copy at start, so the new content can
        // reach the partner folder by the copy at the end alone.
        testsupport::write_file(r.File("Tq4400/CodAPS.ini"), "[CHANGED]\n");
    }
    EXPECT_EQ(testsupport::read_file(partner.file("CodAPS.ini")), "[CHANGED]\n");
    const std::string log = r.Log();
    EXPECT_THAT(log, HasSubstr("SCANBENCH EST EN MODE UPDATE GATE 6"));
    EXPECT_THAT(log, HasSubstr("SCANBENCH ETAIT EN MODE UPDATE GATE 6"));
}

TEST_F(UpdateGate, AFileThatCouldNotBeCopiedIsNamedInTheBox)
{
    // One missing source does not turn the gate off: the mode is still announced, and the same box
    // gives the full path of the file.
    std::filesystem::remove(partner.file("CodAPS.ini"));
    Setting(partner.path().string());
    CScanBenchApp app(r.dialogs);
    EXPECT_TRUE(app.EstModeUpdateGate());
    EXPECT_EQ(r.Boxes(),
              std::vector<std::string>{"MODE : UPDATE GATE 6\nNot copied: " + partner.file("CodAPS.ini")});
}

// Each settings file comes whole, flushed with its folder, and what a cut copy left beside it (the routine's
// temporary, or an older copy's ".tq~") is cleared.
TEST_F(UpdateGate, EachFileIsRewrittenDurablyAndWhatACutCopyLeftIsCleared)
{
    Setting(partner.path().string());
    // Two leftovers lie in the driver's folder and one in the partner's, so the clearing is
    // checked at both places the gate writes to.
    const std::vector<std::string> cut = {r.File("Tq4400/.Cod120.ini.0123456789abcdef.tmp"),
                                          r.File("Tq4400/.tq~Ab12Cd"), partner.file(".tq~Zz0099")};
    for (const std::string& file : cut)
        testsupport::write_file(file, "half a copy");
    testsupport::FlushedRewrites steps;
    {
        // Declared before the application and so destroyed after it: the copy back made by the
        // application's destructor still goes through the recording steps.
        const platform::ScopedInstall<platform::RewriteSteps, platform::install_rewrite_steps> installed(
            &steps);
        CScanBenchApp app(r.dialogs);
        ASSERT_TRUE(app.EstModeUpdateGate());
        for (const char* name : kDriverFiles)
        {
            EXPECT_TRUE(steps.durable(r.File(std::string("Tq4400/") + name))) << name;
            EXPECT_EQ(Driver(name), std::string("[FROM]\nPartner=") + name + "\n");
        }
    }
    // Checked after the scope, because the partner's files are rewritten when the application
    // ends.
    for (const char* name : kDriverFiles)
        EXPECT_TRUE(steps.durable(partner.file(name))) << name;
    for (const std::string& file : cut)
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
    // No "Not copied" line follows the mode, so the leftovers did not count as failed copies.
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"MODE : UPDATE GATE 6"});
}

// A settings file another program is writing is copied once it is done, never into its write.
TEST_F(UpdateGate, TheCopyWaitsForAnotherWriterOfTheFile)
{
    Setting(partner.path().string());
    const std::string target = r.File("Tq4400/CodAPS.ini");
    const std::string before = testsupport::read_file(target);
    // The lock is the one the profile functions use for the target file. The application is built
    // in the first function, which expects the partner's content; the second expects the file
    // still as it was before.
    EXPECT_TRUE(testsupport::waits_for_lock(
        platform::profile_lock_path(target),
        [&]
        {
            CScanBenchApp app(r.dialogs);
            EXPECT_TRUE(app.EstModeUpdateGate());
            EXPECT_EQ(Driver("CodAPS.ini"), "[FROM]\nPartner=CodAPS.ini\n");
        },
        [&] { EXPECT_EQ(testsupport::read_file(target), before); }));
}

// A source that reads other than its size is not whole (a process file claims no bytes and gives some): it
// is named in the box and the driver's file stays as it was.
TEST_F(UpdateGate, ASourceReadCutShortIsNotCopied)
{
    // The regular file has to go first, since create_symlink() fails on a name that exists.
    std::filesystem::remove(partner.file("CodAPS.ini"));
    std::filesystem::create_symlink("/proc/self/status", partner.file("CodAPS.ini"));
    Setting(partner.path().string());
    const std::string before = Driver("CodAPS.ini");
    CScanBenchApp app(r.dialogs);
    EXPECT_EQ(r.Boxes(),
              std::vector<std::string>{"MODE : UPDATE GATE 6\nNot copied: " + partner.file("CodAPS.ini")});
    EXPECT_EQ(Driver("CodAPS.ini"), before);
    // A refused source does not hold up the others: this file still arrives.
    EXPECT_EQ(Driver("Cod120.ini"), "[FROM]\nPartner=Cod120.ini\n");
}

TEST_F(UpdateGate, StaysOffWithoutMarkerOrFolderOrWhenRunningFromThePartnerFolder)
{
    const struct
    {
        const char* name;
        bool marker;
        // A function rather than a text, because the folders' paths are not known until the test
        // runs.
        std::function<std::string(const ScanBenchRoot&, const testsupport::TempFolder&)> folder;
    } cases[] = {
        {"no marker", false, [](const auto&, const auto& p) { return p.path().string(); }},
        {"empty setting", true, [](const auto&, const auto&) { return std::string(); }},
        {"root itself, in capitals", true,
         [](const ScanBenchRoot& r, const auto&) { return EnMajuscules(r.root.path().string()); }},
    };
    for (const auto& c : cases)
    {
        // The marker is removed or written anew for each case, since the first case takes it away
        // from the following ones.
        if (!c.marker)
            std::filesystem::remove(r.File("Constantes/ScanbenchUpdateGate6.cst"));
        else
            r.Write("Constantes/ScanbenchUpdateGate6.cst", "");
        Setting(c.folder(r, partner));
        CScanBenchApp app(r.dialogs);
        EXPECT_FALSE(app.EstModeUpdateGate()) << c.name;
        EXPECT_TRUE(r.Boxes().empty()) << c.name;
        CLoginManager::Libere();
    }
}

} // namespace
