/*
 * Runs the CSaveCD dialog through burns that finish, ask, fail or find no writer, and checks its
 * controls, boxes and result. In the scripted tests the burner's state lives in a BurnerScript
 * shared with the test: the test changes a field, calls OnTimer, and the dialog shows the new
 * state. Message boxes go to an in-memory service, so an answer has to be queued before the tick
 * that asks. The other tests use the program's own burner selection, steered by an environment
 * variable that is set before the dialog is built.
 */
#include "shell/SaveCD.h"
#include "shell/ControlId.h"

#include "../../tests/RecordingBurner.h"

#include "burntest/DiscImage.h"
#include "viewtest/GrabToPng.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"

#include "testsupport/ScopedEnv.h"
#include "testsupport/TempFolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <string_view>
#include <thread>
#include <vector>

namespace
{

// Notes the progress bar's value each time a box comes up.
class BarWatchingBox : public platform::MemoryMessageBox
{
  public:
    // The bar is read before the base class handles the box, so the value is the one on show as
    // the box comes up.
    int show(std::string_view text, std::string_view caption, UINT type) override
    {
        if (bar)
            barAtShow.push_back(bar->value());
        return MemoryMessageBox::show(text, caption, type);
    }

    // Not owned. While it is null no value is noted, so a test sets it just before the box it
    // wants to watch.
    QProgressBar* bar = nullptr;
    std::vector<int> barAtShow;
};

class SaveCDTest : public ::testing::Test
{
  protected:
    // Gives null when the control found under the id is not a T; most callers use the result
    // unchecked, so id and type must match.
    template <class T> T* control(CSaveCD& dialog, int id)
    {
        return qobject_cast<T*>(FindControl(dialog, id));
    }

    // Declaration order matters here: box outlives the installation that points to it, and folder
    // exists before settings is written into it.
    BarWatchingBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed{&box};
    testsupport::TempFolder folder;
    std::string settings = folder.write("SaveCD.ini", "[PARAMETRES]\nSPEED=4\n");
    // Shared with the burner that the dialog selects, so the test can go on changing the state
    // after the dialog is built.
    std::shared_ptr<BurnerScript> script = std::make_shared<BurnerScript>();
};

// The timer's ticks are driven by the test, one state of the script at a time.
TEST_F(SaveCDTest, FollowsAScriptedBurnFromIdleToFinished)
{
    CSaveCD dialog(nullptr, 3, {folder.folder("results")}, "TQ4400_LIN", nullptr,
                   RecordingBurner::Selection(script), settings);
    dialog.OnInitDialog();
    dialog.show();
    EXPECT_TRUE(dialog.Donne_Timer().isActive());
    EXPECT_EQ(dialog.Donne_Timer().interval(), 100);
    auto* burn = control<QPushButton>(dialog, CSaveCDModele::IDC_GRAVE);
    auto* exit = control<QPushButton>(dialog, CSaveCDModele::IDC_SORTIE);
    auto* speeds = control<QComboBox>(dialog, CSaveCDModele::IDC_VITESSES);
    auto* status = control<QLabel>(dialog, CSaveCDModele::IDC_STATUT);
    auto* progress = control<QProgressBar>(dialog, CSaveCDModele::IDC_PROGRESSION);
    EXPECT_FALSE(control<QPushButton>(dialog, CSaveCDModele::IDC_ARRET)->isVisible()) << "Stop is hidden";
    EXPECT_FALSE(control<QLineEdit>(dialog, CSaveCDModele::IDC_VOLUME)->isEnabled());
    EXPECT_EQ(control<QLineEdit>(dialog, CSaveCDModele::IDC_VOLUME)->text(), "TQ4400_LIN");
    ASSERT_EQ(speeds->count(), 5);
    // SPEED=4 in the settings does not read as 4X: the list opens at 8X.
    EXPECT_EQ(speeds->currentText(), "8X");

    dialog.OnTimer();
    EXPECT_EQ(status->text(), "Idle");
    // From the click until the burn ends, Burn, Exit and the speed list stay locked against a
    // second start, leaving or a change of speed.
    burn->click();
    EXPECT_FALSE(burn->isEnabled());
    EXPECT_FALSE(exit->isEnabled());
    EXPECT_FALSE(speeds->isEnabled());

    script->state = IGraveurCD::ETAT_ANALYSE;
    dialog.OnTimer();
    EXPECT_EQ(status->text(), "Analyse CD");
    script->state = IGraveurCD::ETAT_GRAVURE;
    script->percent = 42;
    dialog.OnTimer();
    EXPECT_EQ(status->text(), "Burning ... ");
    EXPECT_EQ(progress->value(), 42);
    EXPECT_FALSE(viewtest::grab_to_png(dialog, "burning").empty());
    // Finalising reports no progress of its own here, so the bar has to stay at the 97 of the last
    // write.
    script->state = IGraveurCD::ETAT_FINALISATION;
    script->percent = 97; // the last write seen
    dialog.OnTimer();
    EXPECT_EQ(status->text(), "Finalisation .. ");
    EXPECT_EQ(progress->value(), 97);
    // Idle after a burn means that it is over: the status becomes \"Burn done\" and the bar goes
    // to 100 although the script now says 0.
    script->state = IGraveurCD::ETAT_REPOS;
    script->percent = 0; // the writer's progress returns to 0 at the end of every burn
    box.bar = progress;
    dialog.OnTimer();
    EXPECT_EQ(box.barAtShow, std::vector<int>{100}) << "the end is on show when its box comes up";
    EXPECT_EQ(status->text(), "Burn done");
    EXPECT_EQ(progress->value(), 100);
    EXPECT_FALSE(burn->isEnabled()) << "one dialog burns once";
    EXPECT_TRUE(exit->isEnabled());
    EXPECT_EQ(dialog.focusWidget(), exit) << "Exit is the next action";
    // A further idle tick must neither pull the bar back to the script's 0 nor lose the finished
    // display.
    dialog.OnTimer();
    EXPECT_EQ(progress->value(), 100);
    EXPECT_FALSE(viewtest::grab_to_png(dialog, "burn_done").empty());

    exit->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.Donne_Timer().isActive());
}

TEST_F(SaveCDTest, AsksTheOperatorWithTheTimerStopped)
{
    CSaveCD dialog(nullptr, 3, {folder.folder("results")}, "TQ4400_LIN", nullptr,
                   RecordingBurner::Selection(script), settings);
    dialog.OnInitDialog();
    control<QPushButton>(dialog, CSaveCDModele::IDC_GRAVE)->click();
    // The state says that the burner waits for a decision, and the status picks the question put
    // to the operator.
    script->state = IGraveurCD::ETAT_DECISION;
    script->status = IGraveurCD::STATUT_MEDIA_NON_VIDE;
    // The box answers from inside OnTimer, so the answer must be waiting beforehand; Cancel
    // reaches the burner as CHOIX_ABANDON.
    box.queueAnswer(IDCANCEL);
    dialog.OnTimer();
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Media is not empty !!");
    EXPECT_EQ(script->choice, IGraveurCD::CHOIX_ABANDON);
    EXPECT_TRUE(dialog.Donne_Timer().isActive()) << "the timer runs again";
    EXPECT_TRUE(control<QPushButton>(dialog, CSaveCDModele::IDC_GRAVE)->isEnabled())
        << "an abandon gives Burn back";
}

TEST_F(SaveCDTest, ProgramWithoutBurnerSaysSoAndClosesWithExit)
{
    // Declared before the dialog, so the setting is in place when the dialog looks for a drive and
    // lasts until it is gone.
    testsupport::ScopedEnv noDrive("TQ4400_BURN_DRIVES", std::string("scan=off"));
    CSaveCD dialog(nullptr, 7, {folder.folder("linearity")}, "LINEARITY01", nullptr,
                   SelectionGraveurDuProgramme, settings);
    dialog.OnInitDialog();
    dialog.show();
    EXPECT_EQ(control<QLabel>(dialog, CSaveCDModele::IDC_STATUT)->text(), CSaveCDModele::TEXTE_SANS_GRAVEUR);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, CSaveCDModele::TEXTE_SANS_GRAVEUR);
    EXPECT_FALSE(control<QPushButton>(dialog, CSaveCDModele::IDC_GRAVE)->isEnabled());
    EXPECT_FALSE(control<QComboBox>(dialog, CSaveCDModele::IDC_VITESSES)->isEnabled());
    // A tick without a writer must leave Exit usable, which the assertion below needs: click()
    // does nothing on a disabled button.
    dialog.OnTimer();
    EXPECT_FALSE(viewtest::grab_to_png(dialog, "no_writer").empty());
    auto* exit = control<QPushButton>(dialog, CSaveCDModele::IDC_SORTIE);
    ASSERT_TRUE(exit->isEnabled());
    exit->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(SaveCDTest, AFailedBurnShowsItsReasonInABoxAndTheStatusAndOffersBurnAgain)
{
    CSaveCD dialog(nullptr, 7, {folder.folder("results")}, "TQ4400_LIN", nullptr,
                   RecordingBurner::Selection(script), settings);
    dialog.OnInitDialog();
    dialog.show();
    auto* burn = control<QPushButton>(dialog, CSaveCDModele::IDC_GRAVE);
    burn->click();
    script->state = IGraveurCD::ETAT_GRAVURE;
    dialog.OnTimer();
    // The outcome and its reason are set before the tick that sees ETAT_ERREUR, since that tick
    // builds the box text from them.
    script->success = false;
    script->errorMessage = "Binary Magic error: the recorder did not write the session";
    script->state = IGraveurCD::ETAT_ERREUR;
    dialog.OnTimer();
    EXPECT_EQ(control<QLabel>(dialog, CSaveCDModele::IDC_STATUT)->text(), "Burn failed");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Burn failed: Binary Magic error: the recorder did not write the session");
    // Unlike a finished burn, a failed one gives Burn back so that the operator can try again.
    EXPECT_TRUE(burn->isEnabled());
    EXPECT_TRUE(control<QPushButton>(dialog, CSaveCDModele::IDC_SORTIE)->isEnabled());
    EXPECT_FALSE(viewtest::grab_to_png(dialog, "failed_burn").empty());
    // The script still stands at ETAT_ERREUR, so this tick sees the same failure again and must
    // not raise a second box.
    dialog.OnTimer();
    EXPECT_EQ(box.shown().size(), 1u) << "said once";
    EXPECT_EQ(control<QLabel>(dialog, CSaveCDModele::IDC_STATUT)->text(), "Burn failed");
}

// The program's own writer on a pseudo-drive, at 1X so that the burn lasts.
TEST_F(SaveCDTest, FollowsARealBurnOntoAPseudoDrive)
{
    const std::string image = folder.file("disc.iso");
    testsupport::ScopedEnv drive("TQ4400_BURN_DRIVES", burntest::pseudo_drive_setting(image));
    const std::string results = folder.folder("Scanner_01-02-0003");
    // At the usual 1X data rate of 150 KiB/s, 3 MiB take about 20 seconds: long enough to catch
    // the dialog burning, and well within the limit of two minutes.
    const std::string payload(3 * 1024 * 1024, 'p');
    folder.write("Scanner_01-02-0003/Raw.bin", payload);
    CSaveCD dialog(nullptr, 7, {results}, "SCANNER_RESULTS", nullptr, SelectionGraveurDuProgramme, settings);
    dialog.OnInitDialog();
    dialog.show();
    auto* speeds = control<QComboBox>(dialog, CSaveCDModele::IDC_VITESSES);
    auto* status = control<QLabel>(dialog, CSaveCDModele::IDC_STATUT);
    ASSERT_GT(speeds->count(), 1);
    EXPECT_EQ(speeds->itemText(speeds->count() - 1), "48X");
    // Setting the index in code does not emit activated, which Qt keeps for a user's choice, so
    // the signal is sent by hand for the dialog to take the speed.
    speeds->setCurrentIndex(0);
    emit speeds->activated(0);
    control<QPushButton>(dialog, CSaveCDModele::IDC_GRAVE)->click();

    bool grabbed = false;
    burntest::DiscImage disc;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Polls until the payload's file turns up in the disc image. The time limit ends the loop if
    // the burn hangs or fails, and the checks below then report it.
    while (std::chrono::steady_clock::now() < limit && !disc.files.count("/Scanner_01-02-0003/Raw.bin"))
    {
        dialog.OnTimer();
        if (!grabbed && status->text() == "Burning ... ")
            grabbed = !viewtest::grab_to_png(dialog, "real_burn").empty();
        // The image is read once the dialog reports the end and has freed Exit, not while the
        // writer may still be filling the file.
        if (status->text() == CSaveCDModele::TEXTE_GRAVE &&
            control<QPushButton>(dialog, CSaveCDModele::IDC_SORTIE)->isEnabled())
            disc = burntest::read_disc_image(image);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(grabbed) << "the dialog was seen burning";
    ASSERT_TRUE(disc.read);
    // The volume name arrives cut to 11 characters: SCANNER_RESULTS becomes SCANNER_RES.
    EXPECT_EQ(disc.volumeId, "SCANNER_RES");
    EXPECT_EQ(disc.files.at("/Scanner_01-02-0003/Raw.bin"), payload);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, CSaveCDModele::TEXTE_GRAVE);
    control<QPushButton>(dialog, CSaveCDModele::IDC_SORTIE)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
