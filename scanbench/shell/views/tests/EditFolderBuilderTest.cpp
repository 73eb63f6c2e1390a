/*
 * Operates the modal folder-name dialog as a user would, typing a prefix and clicking suffix
 * buttons, and checks the live sample and what reaches the rule. Because DoModal blocks, each test
 * passes its actions as a function that runs inside the dialog's own event loop. Time zone and
 * clock are fixed, which makes the dated samples exact strings. The rule belongs to the fixture,
 * so it can be inspected after the dialog is gone.
 */
#include "shell/EditFolderBuilder.h"
#include "shell/ColorButton.h"

#include "platform/virtual_clock.h"

#include "testsupport/ScopedEnv.h"
#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>

namespace
{

class EditFolderBuilderTest : public ::testing::Test
{
  protected:
    // Members are constructed before this body runs, so TZ already reads UTC when tzset picks it
    // up.
    EditFolderBuilderTest() { tzset(); }
    ~EditFolderBuilderTest() override { tzset(); }

    // Runs the dialog and lets operate act on it while it is up.
    int Run(std::function<void(CEditFolderBuilder&)> operate)
    {
        CEditFolderBuilder dialog(rule, nullptr);
        // Queued before DoModal, the zero-delay timer fires once the modal loop runs. Capturing by
        // reference works because Run does not return until that loop has ended.
        QTimer::singleShot(0,
                           [&]
                           {
                               operate(dialog);
                               // If the actions left the dialog open, it is cancelled here;
                               // otherwise DoModal would never return and the test would hang.
                               if (dialog.isVisible())
                                   dialog.reject();
                           });
        return dialog.DoModal();
    }

    static std::string Sample(const CEditFolderBuilder& dialog)
    {
        return dialog.Donne_Exemple()->text().toStdString();
    }

    testsupport::ScopedEnv utc{"TZ", "UTC"};
    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    CFolderNameBuilder rule{CFolderNameBuilder::SuffixeGarbage, "tests"};
};

TEST_F(EditFolderBuilderTest, SampleFollowsThePrefixAndTheSuffixButtons)
{
    const int result = Run(
        [](CEditFolderBuilder& dialog)
        {
            EXPECT_EQ(Sample(dialog), "tests_Garbage");
            EXPECT_EQ(dialog.Donne_BoutonSuffixe(3)->Donne_Etat(), 1);
            EXPECT_FALSE(viewtest::grab_to_png(dialog, "folder_builder").empty());
            dialog.Donne_EditPrefixe()->clear();
            // The slash and the dot are refused, so "run/1.b" ends up as "run1b".
            QTest::keyClicks(dialog.Donne_EditPrefixe(), "run/1.b");
            EXPECT_EQ(dialog.Donne_EditPrefixe()->text().toStdString(), "run1b");
            EXPECT_EQ(Sample(dialog), "run1b_Garbage");

            QTest::mouseClick(dialog.Donne_BoutonSuffixe(1), Qt::LeftButton);
            EXPECT_EQ(Sample(dialog), "run1b_2026-01-01_0000");
            EXPECT_EQ(dialog.Donne_BoutonSuffixe(1)->Donne_Etat(), 1);
            EXPECT_EQ(dialog.Donne_BoutonSuffixe(3)->Donne_Etat(), 0);
            QTest::mouseClick(dialog.Donne_BoutonSuffixe(2), Qt::LeftButton);
            EXPECT_EQ(Sample(dialog), "run1b_2026-01-01_00-00-00");
            QTest::mouseClick(dialog.Donne_BoutonOK(), Qt::LeftButton);
        });
    // The edited prefix and suffix are in the rule once OK has closed the dialog.
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(rule.Donne_Prefixe(), "run1b");
    EXPECT_EQ(rule.Donne_Suffixe(), CFolderNameBuilder::SuffixeDateHeure);
}

TEST_F(EditFolderBuilderTest, CancelLeavesTheRuleAsItWas)
{
    const int result = Run(
        [](CEditFolderBuilder& dialog)
        {
            QTest::keyClicks(dialog.Donne_EditPrefixe(), "more");
            QTest::mouseClick(dialog.Donne_BoutonSuffixe(0), Qt::LeftButton);
            // The typed text is appended to the existing prefix "tests"; the sample changes at
            // once, but after Cancel the rule still yields "tests_Garbage".
            EXPECT_EQ(Sample(dialog), "testsmore_0000");
            QTest::mouseClick(dialog.Donne_BoutonAnnuler(), Qt::LeftButton);
        });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(rule.Donne_Nom(), "tests_Garbage");
}

} // namespace
