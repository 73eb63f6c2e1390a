/*
 * Checks how a login and a help language are chosen at start-up. Both try the command line first
 * and then the stored setting, and a setting that begins with "?" opens a dialog with the rest as
 * its proposal. The dialogs are scripted: a test stores the answer before the call and afterwards
 * reads back which proposals were made. SelectionneLogin also makes its result the current login,
 * for which the flag and name queries then answer. The page tests check the table that turns the
 * page names of the login file into codes.
 */
#include "shell/LoginManager.h"
#include "shell/LangueAide.h"
#include "shell/TablePages.h"

#include "ScriptedStartDialogs.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

// The entries are built around the reader's edge cases: flags with values other than 1, an unknown
// page, a page repeated in the same and in another case, a login without a page section and one
// with an empty section. Number 3 is missing, so LOGIN_4 must not be read.
const char* const kLogins = "[LOGIN_0_DEFINITION]\n"
                            "LoginName=tec\nDisplayName=Technician\nInternalName=Technician\n"
                            "SuperUser=1\nAutoBoot=2\nAdvanceScanUser=1\n"
                            "[LOGIN_0_PAGES]\nBootPage=\nNoSuchPage=\nStatusPage=\nBootPage=x\nbootpage=\n"
                            "[LOGIN_1_DEFINITION]\n"
                            "LoginName=Prod\nDisplayName=Production\nInternalName=Production\nAutoBoot=1\n"
                            "DiagTopicFiltering=1\n"
                            "[LOGIN_2_DEFINITION]\n"
                            "LoginName=rd\nDisplayName=R&D\nInternalName=R&D\nAdvanceDiagnostic=1\n"
                            "NoBatchInDiagTitle=1\nMiddleResForAspkDiag=yes\n"
                            "[LOGIN_2_PAGES]\n"
                            "[LOGIN_4_DEFINITION]\n"
                            "LoginName=hidden\n";

class LoginManagerTest : public ::testing::Test
{
  protected:
    testsupport::TempFolder folder;
    // The folder must be declared before the manager, because this initialiser writes the login
    // file into it.
    CLoginManager manager{folder.write("Login.cst", kLogins)};
    ScriptedStartDialogs dialogs;
};

TEST_F(LoginManagerTest, ReadsLoginsUpToTheFirstGapBehindTheDefaultOne)
{
    // The built-in default login takes index 0 and pushes the file's entries up by one: LOGIN_0 to
    // LOGIN_2 become 1 to 3, which makes 4.
    ASSERT_EQ(manager.Donne_NbLogins(), 4);
    EXPECT_EQ(manager.Donne_Login(0).m_strDisplayName, "Unknown");
    EXPECT_EQ(manager.Donne_Login(0).m_strLoginName, "");
    const CLogin& tec = manager.Donne_Login(1);
    // The login name is held in upper case ("tec" becomes "TEC"), while the display name keeps its
    // spelling.
    EXPECT_EQ(tec.m_strLoginName, "TEC");
    EXPECT_EQ(tec.m_strDisplayName, "Technician");
    EXPECT_TRUE(tec.m_bSuperUser);
    EXPECT_FALSE(tec.m_bAutoBoot) << "a flag is set by exactly 1";
    EXPECT_TRUE(tec.m_bAdvanceScanUser);
    // Unknown names and a different case are skipped; a duplicated key counts once.
    EXPECT_EQ(tec.m_vPages, (std::vector<int>{0, 28}));
    EXPECT_TRUE(manager.Donne_Login(2).m_vPages.empty());
    EXPECT_TRUE(manager.Donne_Login(2).m_bAutoBoot);
    EXPECT_FALSE(manager.Donne_Login(3).m_bMiddleResForAspkDiag);
}

// A missing file is no error for the constructor. Names that the sample file would resolve then
// fall back to the default login at index 0.
TEST_F(LoginManagerTest, AMissingFileGivesOnlyTheDefaultLogin)
{
    CLoginManager empty(folder.file("none.cst"));
    EXPECT_EQ(empty.Donne_NbLogins(), 1);
    EXPECT_EQ(empty.SelectionneLogin("tec", "tec", dialogs), 0);
    EXPECT_EQ(empty.Donne_NomLogin(), "Unknown");
}

struct LoginCase
{
    const char* commandLine;
    const char* setting;
    std::optional<std::string> typed; // the identification dialog's answer
    const char* expectedProposal;     // nullptr: no dialog
    int expected;
};

class LoginChoiceTest : public LoginManagerTest, public ::testing::WithParamInterface<LoginCase>
{
};

TEST_P(LoginChoiceTest, ChoosesFromCommandLineThenSettings)
{
    const LoginCase& c = GetParam();
    // An answer is scripted just for the cases that expect a dialog, and it has to be in place
    // before SelectionneLogin asks for it.
    if (c.expectedProposal)
        dialogs.loginAnswers.push_back(c.typed);
    EXPECT_EQ(manager.SelectionneLogin(c.commandLine, c.setting, dialogs), c.expected);
    EXPECT_EQ(manager.Donne_IndexCourant(), c.expected);
    // Comparing the whole vector checks the proposed text and also that the dialog was opened
    // exactly once.
    if (c.expectedProposal)
        EXPECT_EQ(dialogs.loginProposals, std::vector<std::string>{c.expectedProposal});
    else
        EXPECT_TRUE(dialogs.loginProposals.empty());
}

// In the first row the command line matches, so the "?x" setting opens no dialog. With "?tec" the
// dialog proposes "tec", and the typed "tEc" matches regardless of case. No answer, an empty
// answer or a name unknown in both places gives the default login 0.
INSTANTIATE_TEST_SUITE_P(Table, LoginChoiceTest,
                         ::testing::Values(LoginCase{"tec", "?x", std::nullopt, nullptr, 1},
                                           LoginCase{"Tec", "", std::nullopt, nullptr, 1},
                                           LoginCase{"PROD", "", std::nullopt, nullptr, 2},
                                           // no command line: the settings value, "?" proposing the rest
                                           LoginCase{"", "?tec", std::string("tEc"), "tec", 1},
                                           LoginCase{"", "?tec", std::nullopt, "tec", 0},
                                           LoginCase{"", "?", std::string(""), "", 0},
                                           LoginCase{"", "rd", std::nullopt, nullptr, 3},
                                           // an unknown command-line name falls back to the settings
                                           LoginCase{"nobody", "?prod", std::string("prod"), "prod", 2},
                                           LoginCase{"nobody", "nobody", std::nullopt, nullptr, 0},
                                           // behind a gap in the file
                                           LoginCase{"hidden", "hidden", std::nullopt, nullptr, 0}));

TEST_F(LoginManagerTest, TheCurrentLoginAnswersTheFlagQueries)
{
    manager.SelectionneLogin("rd", "", dialogs);
    EXPECT_EQ(manager.Donne_NomLogin(), "R&D");
    EXPECT_EQ(manager.Donne_NomInterne(), "R&D");
    EXPECT_TRUE(manager.Donne_AdvanceDiagnostic());
    EXPECT_TRUE(manager.Donne_NoBatchInDiagTitle());
    EXPECT_FALSE(manager.EstSuperUser());
    // A second selection replaces the first entirely: AdvanceDiagnostic was true for "rd" and must
    // read false for "prod".
    manager.SelectionneLogin("prod", "", dialogs);
    EXPECT_TRUE(manager.EstAutoBoot());
    EXPECT_TRUE(manager.Donne_DiagTopicFiltering());
    EXPECT_FALSE(manager.Donne_AdvanceDiagnostic());
}

TEST(PageCodes, NamesAreExactAndFollowTheTable)
{
    EXPECT_EQ(CLoginManager::Donne_CodePage("BootPage"), 0);
    EXPECT_EQ(CLoginManager::Donne_CodePage("SensitoPage"), 29);
    EXPECT_EQ(CLoginManager::Donne_CodePage("sensitopage"), -1);
    EXPECT_EQ(CLoginManager::Donne_CodePage(""), -1);
    // Every row of the table must be found again under its own name, so two pages with one name
    // but different codes would fail here.
    for (const SDescriptionPage& page : TablePages())
        EXPECT_EQ(CLoginManager::Donne_CodePage(std::string(page.strNom)), page.nCode);
    EXPECT_EQ(DescriptionPage(30), nullptr);
    EXPECT_EQ(DescriptionPage(-1), nullptr);
    // This check is fatal because the next line dereferences the pointer.
    ASSERT_NE(DescriptionPage(7), nullptr);
    EXPECT_EQ(DescriptionPage(7)->nTemplate, 30780);
}

TEST(PageCodes, TheSuperUserSetLeavesOutFilmsTechnicianScanAndSensitometry)
{
    const auto set = PagesSuperUtilisateur();
    // The comparison covers the order as well as the content: 28 follows 0, 8 precedes 7 and 27
    // precedes 26. Of the codes 0 to 29, the four left out are 1, 2, 4 and 29, the last being
    // SensitoPage.
    const std::vector<int> pages(set.begin(), set.end());
    EXPECT_EQ(pages, (std::vector<int>{0,  28, 3,  5,  6,  8,  7,  9,  10, 11, 12, 13, 14,
                                       15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 26}));
}

// The proposal is looked at only when dialogAnswer is set, so rows without a dialog leave both
// null.
struct LanguageCase
{
    const char* commandLine;
    const char* setting;
    const char* dialogAnswer; // nullptr: no dialog expected
    const char* expectedProposal;
    int expected;
};

class LanguageChoiceTest : public ::testing::TestWithParam<LanguageCase>
{
};

TEST_P(LanguageChoiceTest, ChoosesFromCommandLineThenSettings)
{
    const LanguageCase& c = GetParam();
    ScriptedStartDialogs dialogs;
    if (c.dialogAnswer)
        dialogs.languageAnswer = c.dialogAnswer;
    EXPECT_EQ(ChoisitLangueAide(c.commandLine, c.setting, dialogs), c.expected);
    if (c.dialogAnswer)
        EXPECT_EQ(dialogs.languageProposals, std::vector<std::string>{c.expectedProposal});
    else
        EXPECT_TRUE(dialogs.languageProposals.empty());
}

// An unknown command-line language falls back to the setting, as "german" does to "french". The
// setting "?english" is proposed in upper case, a bare "?" proposes an empty text, and an unknown
// setting without "?" gives LANGUE_AUCUNE without asking.
INSTANTIATE_TEST_SUITE_P(Table, LanguageChoiceTest,
                         ::testing::Values(LanguageCase{"french", "?", nullptr, nullptr, LANGUE_FRANCAIS},
                                           LanguageCase{"English", "x", nullptr, nullptr, LANGUE_ANGLAIS},
                                           LanguageCase{"german", "french", nullptr, nullptr,
                                                        LANGUE_FRANCAIS},
                                           LanguageCase{"", "?english", "ENGLISH", "ENGLISH", LANGUE_ANGLAIS},
                                           // "FRANCAIS" ends the dialog with Cancel, its text "FRENCH"
                                           LanguageCase{"", "?english", "FRENCH", "ENGLISH", LANGUE_FRANCAIS},
                                           LanguageCase{"", "?", "", "", LANGUE_AUCUNE},
                                           LanguageCase{"", "german", nullptr, nullptr, LANGUE_AUCUNE}));

TEST(LanguageNames, NameTheLanguageOfTheTitle)
{
    EXPECT_STREQ(NomLangueAide(LANGUE_ANGLAIS), "English");
    EXPECT_STREQ(NomLangueAide(LANGUE_FRANCAIS), "French");
    EXPECT_STREQ(NomLangueAide(LANGUE_AUCUNE), "Unknown");
    // A known name is kept as the dialog's first choice, and an unknown one is replaced by
    // "ENGLISH".
    EXPECT_EQ(LangueInitialeDialogue("FRENCH"), "FRENCH");
    EXPECT_EQ(LangueInitialeDialogue("KLINGON"), "ENGLISH");
}

} // namespace
