/*
 * Follows CDiagnostic::Run from the start condition to the verdict, against a simulated scanner
 * and scripted operator answers. Most tests put a small procedure in place of a kind's own, which
 * notes its kind in ran, so an empty ran shows that the run stopped earlier. A run clears the old
 * texts, asks for the carrier it needs, reads the scanner's status and then goes to the procedure,
 * to the medium question or to "Not Yet implemented". Driver errors reach the page window as
 * messages, so those tests pump the queue before looking at the notifications.
 */
#include "DiagBench.h"

#include "diag/DiagnosticPage.h"

#include "carriers/PasseVue.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

namespace
{

// The command code given to FailCommand, with kEscapeStatus, to make the status read of a run
// fail.
constexpr std::uint8_t kGenStatus = 0x01;

class RunDriverTest : public ::testing::Test
{
  protected:
    // Every test begins without a carrier; those that need one insert it themselves.
    RunDriverTest()
    {
        Carrier(scannersim::SimCarrier::None);
        bench.Manager();
    }

    // The carrier in the simulator, and the scanner object set up on it.
    void Carrier(scannersim::SimCarrier carrier)
    {
        bench.r.Sim().InsertCarrier(carrier);
        const bool present = carrier != scannersim::SimCarrier::None;
        bench.AttendPasseVue(present);
        // An ASSERT leaves only this function: the test that called it goes on, marked as failed.
        ASSERT_EQ(bench.scanner->Donne_PasseVueCourante() != nullptr, present);
    }

    // A kind's procedure that says it ran and leaves its verdict.
    void Registered(int genre, int etat = CDiagnostic::ETAT_ACCEPTE)
    {
        // Takes the place of the kind's own procedure in this bench's table. The kind is not the
        // test's id: test 12 is of kind 11, test 29 of kind 25.
        bench.Manager().Donne_Procedures().Enregistre(genre,
                                                      [this, genre, etat](CDiagnostic& test)
                                                      {
                                                          ran.push_back(genre);
                                                          test.Affecte_Resultat("OK");
                                                          // With ETAT_EN_COURS the procedure sets no verdict
                                                          // and returns with the test still running, as an
                                                          // acquisition waiting for its next step does.
                                                          if (etat != CDiagnostic::ETAT_EN_COURS)
                                                              test.SetState(etat, true);
                                                      });
    }

    // The texts of the boxes in the order shown, without their button and icon flags.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> texts;
        for (const auto& [text, type] : box.shown)
            texts.push_back(text);
        return texts;
    }

    DiagBench bench;
    ActingMessageBox box;
    // Declared after box, whose address it holds, so it is destroyed first and the service never
    // points to a dead box.
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};
    std::vector<int> ran;
};

// The run stops early but still clears the old result, advice and log, which is why all three are
// filled beforehand. The state stays Useless.
TEST_F(RunDriverTest, AUselessTestOnlyShowsItsNameAgain)
{
    Registered(11);
    CDiagnostic& test = bench.Test(12);
    test.SetStateUseless(false);
    test.Affecte_Resultat("kept");
    test.Affecte_Conseil("advice");
    bench.page.log.push_back({0, "before"});
    test.Run(bench.fenetre);
    EXPECT_TRUE(test.IsUseless());
    EXPECT_EQ(test.Donne_Resultat(), "");
    EXPECT_EQ(test.Donne_Conseil(), "");
    EXPECT_EQ(bench.page.LogTexts(), std::vector<std::string>{"< Cal Filter Detect >"});
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(box.shown.empty());
}

TEST_F(RunDriverTest, TheOperatorIsAskedToRemoveTheCarrierUntilItIsGone)
{
    Registered(11);
    Carrier(scannersim::SimCarrier::Film135);
    // Each answer pairs a button with something to do while the box is up. The first Retry changes
    // nothing, so the question returns; the second removes the carrier, so two boxes are expected
    // and the run goes on.
    box.answers.push_back({IDRETRY, {}});
    box.answers.push_back({IDRETRY, [this] { bench.r.Sim().InsertCarrier(scannersim::SimCarrier::None); }});
    CDiagnostic& test = bench.Test(12);
    // Cleared after the carrier was set up, so that the traffic compared is that of the run alone.
    bench.r.ClearTraffic();
    test.Run(bench.fenetre);
    EXPECT_TRUE(bench.TrafficMatches("start_remove_carrier.log"));
    EXPECT_EQ(Shown(), std::vector<std::string>(2, "Please Remove any Film Carrier!"));
    EXPECT_EQ(box.shown[0].second, MB_RETRYCANCEL);
    EXPECT_EQ(ran, std::vector<int>{11});
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_NE(test.Donne_HeureDebut(), 0);
    EXPECT_EQ(bench.scanner->Donne_FenetreClient(), bench.fenetre);
}

// A carrier of the wrong type counts as missing: two Retry answers bring the question back and
// Cancel ends it, three boxes in all. The cancel rejects the test with an empty result, so that no
// failure text stands for the operator's choice.
TEST_F(RunDriverTest, AnApsCarrierKeepsThe135QuestionUpAndCancelRejectsWithoutResult)
{
    Registered(25);
    Carrier(scannersim::SimCarrier::Aps);
    box.answers.push_back({IDRETRY, {}});
    box.answers.push_back({IDRETRY, {}});
    box.answers.push_back({IDCANCEL, {}});
    CDiagnostic& test = bench.Test(29);
    bench.r.ClearTraffic();
    test.Run(bench.fenetre);
    EXPECT_TRUE(bench.TrafficMatches("start_135_cancelled.log"));
    EXPECT_EQ(Shown(), std::vector<std::string>(3, "Please Insert Film Carrier 135!"));
    EXPECT_EQ(box.shown[0].second, MB_RETRYCANCEL | MB_ICONINFORMATION);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "");
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(bench.page.texts["state"], "Bad ");
}

TEST_F(RunDriverTest, ACarrierInPlaceStartsTheProcedureWithoutAQuestion)
{
    Registered(25);
    Carrier(scannersim::SimCarrier::Film135);
    bench.Test(29).Run(bench.fenetre);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(ran, std::vector<int>{25});
}

// The fixture leaves no carrier in place, and the procedure is still reached without a box.
TEST_F(RunDriverTest, UpdateFirmwareSkipsTheStartCondition)
{
    Registered(4);
    bench.Test(27).Run(bench.fenetre);
    EXPECT_TRUE(box.shown.empty());
    EXPECT_EQ(ran, std::vector<int>{4});
}

TEST_F(RunDriverTest, AFailedStatusReadEndsWithTheLostScannerText)
{
    Registered(11);
    // Clears any error already pending, so that the single notification expected below comes from
    // the failed command.
    bench.scanner->SetGS_Error(0, 0);
    bench.r.Sim().FailCommand(stillimage::kEscapeStatus, kGenStatus);
    CDiagnostic& test = bench.Test(12);
    test.Run(bench.fenetre);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : USB/SCSI out");
    EXPECT_EQ(test.Donne_Conseil(),
              "1) switch off the scanner\n2) switch on the scanner\n3) 'Reset + Progam All'");
    EXPECT_TRUE(bench.r.Traced("#ERR ScanDiag   GEN_Config() failed"));
    EXPECT_TRUE(ran.empty());
    // The failed exchange leaves the driver's communication error pending: it reaches the page.
    CDiagnostic::PumpMessages();
    // The run only leaves the message in the queue for the page; it is looked at after the pump.
    ASSERT_EQ(bench.notifications.size(), 1u);
    EXPECT_EQ(bench.notifications[0].message, WM_APP + 6);
    EXPECT_EQ(bench.notifications[0].wParam, 0xC002u);
    EXPECT_TRUE(bench.r.Traced("Message UM_GS_ERROR ('[0xC002]"));
}

TEST_F(RunDriverTest, APendingBlockingErrorReachesThePageWindow)
{
    Registered(11);
    bench.r.Sim().FailCommand(stillimage::kEscapeStatus, kGenStatus);
    // Here an error is already pending when the run starts, in contrast to the test before. The
    // number of notifications is left open and only the last is checked.
    bench.scanner->SetGS_Error(0x4002, 0x8001);
    CDiagnostic& test = bench.Test(12);
    test.Run(bench.fenetre);
    EXPECT_EQ(test.Donne_Resultat(), "FAIL : USB/SCSI out");
    CDiagnostic::PumpMessages();
    ASSERT_FALSE(bench.notifications.empty());
    EXPECT_EQ(bench.notifications.back().message, WM_APP + 6);
    EXPECT_TRUE(bench.r.Traced("#ERR ScanDiag   Message UM_GS_ERROR ('"));
}

TEST_F(RunDriverTest, KindsWithoutProcedureEndNotYetImplemented)
{
    // One test is redefined for each kind in turn, so nothing but the kind differs between the
    // rounds.
    for (int genre : {65, 70, 79, 97})
    {
        SCOPED_TRACE(genre);
        CDiagnostic& test = bench.Test(5);
        test.Define(0, 0, genre, "", 0, 0, 0);
        test.Run(bench.fenetre);
        EXPECT_TRUE(test.IsRejected());
        EXPECT_EQ(test.Donne_Resultat(), "FAIL : Not Yet implemented");
    }
    // Checked once after the loop, so the warning of any one of the kinds satisfies it.
    EXPECT_TRUE(bench.r.Traced("#WRN ScanDiag   Not Yet implemented"));
    // Test 274 comes to the same ending with its definition as it stands, without a call to
    // Define.
    CDiagnostic& filterStability = bench.Test(274);
    filterStability.Run(bench.fenetre);
    EXPECT_EQ(filterStability.Donne_Resultat(), "FAIL : Not Yet implemented");
}

// No procedure is replaced here: the real ones run and must reach Accepted without an operator's
// verdict.
TEST_F(RunDriverTest, TheImageViewerAndTheDevelopersTestEndAcceptedOnTheirOwn)
{
    CDiagnostic& viewer = bench.Test(265);
    viewer.Run(bench.fenetre);
    EXPECT_TRUE(viewer.IsAccepted()) << viewer.Donne_Resultat();
    // The sheet is the operator's to judge: the log says the viewer is done, the verdict adds no text.
    EXPECT_EQ(viewer.Donne_Resultat(), "");
    ASSERT_EQ(bench.op.feuilles.size(), 1u);
    EXPECT_EQ(bench.op.feuilles[0].legende, "Image Viewer");
    EXPECT_EQ(bench.page.LogTexts().back(), "Done");

    CDiagnostic& dev = bench.Test(309);
    dev.Run(bench.fenetre);
    EXPECT_TRUE(dev.IsAccepted()) << dev.Donne_Resultat();
    EXPECT_EQ(dev.Donne_Resultat(), "");
    // Still the viewer's sheet alone: the second test opens none.
    EXPECT_EQ(bench.op.feuilles.size(), 1u);
}

TEST_F(RunDriverTest, AnAcquisitionKindAsksForItsMediumFirst)
{
    Registered(30, CDiagnostic::ETAT_EN_COURS);
    Carrier(scannersim::SimCarrier::Film135);
    CDiagnostic& test = bench.Test(35);
    // A step left from an earlier acquisition; the run that reaches the procedure must bring it
    // back to 0.
    test.Affecte_EtapeAcquisition(3);
    // The only scripted answer is a refusal, which rejects the test before its procedure. The next
    // run finds the queue empty and gets through.
    bench.op.reponsesMedia.push_back({false, {}});
    test.Run(bench.fenetre);
    EXPECT_EQ(bench.op.medias, std::vector<std::string>{"Color Target"});
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "");
    EXPECT_TRUE(ran.empty());

    test.Run(bench.fenetre);
    EXPECT_EQ(ran, std::vector<int>{30});
    EXPECT_TRUE(test.IsRunning());
    EXPECT_EQ(test.Donne_EtapeAcquisition(), 0);

    // The operator's abort ends the waiting acquisition.
    test.Abort(bench.fenetre);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(bench.page.LogTexts().back(), "Canceled by Operator");
    EXPECT_EQ(bench.page.switches["run"], true);
}

// Selecting a test hands it the driver's notifications through the page window (none without a
// page) and shows its help; the log's help request does both again.
TEST_F(RunDriverTest, SelectingATestMakesItsPageTheNotificationWindowAndShowsItsHelp)
{
    const HWND autre = platform::WindowRegistry::instance().create("other page");
    // With a page, that page becomes the client window; with a null page, the window set before
    // must stay.
    const struct
    {
        HWND page;
        HWND attendue;
    } cas[] = {{bench.fenetre, bench.fenetre}, {nullptr, autre}};
    for (const auto& c : cas)
    {
        CDiagnostic& test = bench.Test(12);
        // Set to the other window first, so that a change and the absence of one can be told
        // apart. The same is done again before the help message.
        bench.scanner->Affecte_FenetreClient(autre);
        bench.page.helps.clear();
        test.Select(c.page);
        EXPECT_EQ(test.Donne_Fenetre(), c.page);
        EXPECT_EQ(bench.scanner->Donne_FenetreClient(), c.attendue);
        EXPECT_EQ(bench.page.helps, std::vector<std::string>{"Cal Filter Detect"});

        bench.scanner->Affecte_FenetreClient(autre);
        // Starts at 1 so that the 0 expected below must have been written by the handler.
        LRESULT resultat = 1;
        EXPECT_TRUE(test.HandleMessage(CDiagnosticPage::WM_AIDE_LOG, 0, 0, resultat));
        EXPECT_EQ(resultat, 0);
        EXPECT_EQ(bench.scanner->Donne_FenetreClient(), c.attendue);
        EXPECT_EQ(bench.page.helps, std::vector<std::string>(2, "Cal Filter Detect"));
    }
    // The registry is a single shared instance that outlives the fixture, so the window made here
    // has to be taken out again.
    platform::WindowRegistry::instance().destroy(autre);
}

} // namespace
