/*
 * Drives the film measurement page and its state machine with a scripted screen and no scanner.
 * Each test builds a page on a temporary folder, activates it and starts a control strip measure,
 * then sends timer ticks, Cancel or a page change by hand. The outcome is read from the machine's
 * state, the screen's records and the history folder.
 */
#include "sensito/SensitoFilmPage.h"

#include "EcranScripte.h"

#include "platform/memory_message_box.h"
#include "platform/window.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace SensitoFilm;

class SensitoFilmMachineRoad : public ::testing::Test
{
  protected:
    // Installing returns the service in place before, which the destructor puts back so that no
    // pointer to boxes remains once the fixture is gone.
    SensitoFilmMachineRoad() { previous = platform::install_message_box(&boxes); }
    ~SensitoFilmMachineRoad() override { platform::install_message_box(previous); }

    // One correction key in the references file is enough for a control strip measure to start;
    // without it the machine stays idle.
    void StoreReference()
    {
        root.write("SensitoFilm/History/References.ini", "[REFERENCE_0_CORRECTION]\nDENSITY_DMin_R=0\n");
    }

    testsupport::TempFolder root{"sensito"};
    platform::MemoryMessageBox boxes;
    platform::MessageBoxService* previous = nullptr;
    CEcranScripte screen;
};

TEST_F(SensitoFilmMachineRoad, AControlStripWithoutAReferenceOpensNothingAndStaysIdle)
{
    CSensitoFilmPage page(root.path().string(), nullptr, nullptr, &screen);
    page.OnSetActive();
    EXPECT_FALSE(page.OnInitDialog());
    page.OnMesureControle();
    EXPECT_EQ(page.Machine().Donne_EtatCourant(), ETAT_REPOS);
    EXPECT_EQ(screen.ouvertures, 0);
}

TEST_F(SensitoFilmMachineRoad, AFilmPresenceThatKeepsFailingIsAskedAgainAtEachTickUntilCancel)
{
    StoreReference();
    // Without a scanner the driver refuses the handle on every call.
    CSensitoFilmPage page(root.path().string(), nullptr, nullptr, &screen);
    page.OnSetActive();
    page.OnMesureControle();
    ASSERT_EQ(page.Machine().Donne_EtatCourant(), ETAT_ACQUISITION_CONTROLE);
    EXPECT_EQ(screen.titres, std::vector<std::string>{"CONTROL STRIP MEASURE"});
    EXPECT_EQ(screen.periode, CSensitoFilmMachine::PERIODE_MINUTERIE_MS);
    // The ticks are called directly, with no real timer. A hundred refusals in a row must neither
    // change the state, stop the timer nor raise a message box; Cancel alone ends the wait and
    // sets the period to 0.
    for (int tick = 0; tick < 100; ++tick)
        page.Machine().OnTimer();
    EXPECT_EQ(page.Machine().Donne_EtatCourant(), ETAT_ACQUISITION_CONTROLE);
    EXPECT_TRUE(screen.EstOuvert());
    EXPECT_EQ(screen.periode, CSensitoFilmMachine::PERIODE_MINUTERIE_MS) << "the tick goes on";
    EXPECT_TRUE(boxes.shown().empty());
    page.Machine().OnCancel();
    EXPECT_EQ(page.Machine().Donne_EtatCourant(), ETAT_REPOS);
    EXPECT_FALSE(screen.EstOuvert());
    EXPECT_EQ(screen.periode, 0u);
}

TEST_F(SensitoFilmMachineRoad, CancelOrLeavingThePageClosesTheDialogAndWritesNothing)
{
    StoreReference();
    CSensitoFilmPage page(root.path().string(), nullptr, nullptr, &screen);
    // Cancel comes first because it brings the machine back to idle, so the second pass on the
    // same page also starts from there.
    for (const bool quitte : {false, true})
    {
        SCOPED_TRACE(quitte ? "leaving the page" : "Cancel");
        page.OnSetActive();
        page.OnMesureControle();
        ASSERT_TRUE(screen.EstOuvert());
        // The handle is copied now because closing resets the one held by the screen, and the post
        // below needs the old value.
        const HWND fenetre = screen.fenetre;
        if (quitte)
            page.OnKillActive();
        else
            page.Machine().OnCancel();
        EXPECT_FALSE(screen.EstOuvert());
        // The driver's later notifications find no window.
        EXPECT_FALSE(
            platform::WindowRegistry::instance().post(fenetre, CSensitoFilmMachine::MSG_FIN_PRESCAN, 0, 0));
        // Both ways close the dialog, but only Cancel returns the machine to idle; leaving the
        // page keeps the acquisition state.
        EXPECT_EQ(page.Machine().Donne_EtatCourant(), quitte ? ETAT_ACQUISITION_CONTROLE : ETAT_REPOS);
    }
    EXPECT_FALSE(std::filesystem::exists(root.path() / "SensitoFilm/History/Sensitos.ini"));
    EXPECT_FALSE(std::filesystem::exists(root.path() / "SensitoFilm/History/Sensito.csv"));
}

} // namespace
