// Whole exchanges of a host with the driver on the simulator, through ZSCAN_* only: the reset from the
// boot monitor, presence queries, cancel and eject, scanner errors, and the client window going away.
#include "ZScanTestSupport.h"

#include <algorithm>
#include <vector>

#include "platform/handles.h"

namespace
{

// The messages that can close a cycle, whether it succeeds, is aborted or ends in a manual
// prescan.
constexpr UINT FINS[] = {UM_PRESCAN_END, UM_SCAN_END, UM_CYCLE_ABORTED, UM_PRESCAN_END_MANUAL};

std::vector<MSG> MessagesDuCycle(HWND fenetre)
{
    // The elements are written out one by one, so a message added to FINS is not waited for until
    // it is added here too.
    return HoteZScan::MessagesJusquA(fenetre, {FINS[0], FINS[1], FINS[2], FINS[3]});
}

// The worker accepts the carrier after a few reads.
void AttendPasseVue()
{
    // A plain pause, not a check: a test that needs the carrier accepted calls this before its
    // first request.
    HoteZScan::Attend(1500);
}

} // namespace

TEST(ZScanCycles, AResetFromTheBootMonitorDownloadsTheShippedFirmwareAndInitialises)
{
    HoteZScan hote(testsupport::sim_profile("monitor"));
    ASSERT_EQ(ZSCAN_reset_and_init(hote.Handle()), ZSCAN_OK);
    // Starts at 99 so that the 0 checked below must have been written by the driver.
    int32_t code = 99;
    ASSERT_EQ(ZSCAN_check_config_code(hote.Handle(), ZSCANCheckEmbedded, &code), ZSCAN_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ZSCAN_control_scanner(hote.Handle(), ZSCANControlStandby), ZSCAN_OK);
    // Standby only: preheating is not something this scanner does.
    EXPECT_EQ(ZSCAN_control_scanner(hote.Handle(), ZSCANControlPreheat), ZSCAN_ERR_INVALID_ARGUMENT);
}

TEST(ZScanCycles, AScannerThatNeverReachesStandbyFailsTheReset)
{
    // Same boot monitor start as the test above, with only neverReady changed, so the failure
    // comes from the wait for standby.
    HoteZScan hote(ProfilSimule("monitor", [](scannersim::SimProfile& p) { p.neverReady = true; }));
    EXPECT_EQ(ZSCAN_reset_and_init(hote.Handle()), ZSCAN_ERR_RESET_FAILED);
}

TEST(ZScanCycles, PresenceQueriesFollowTheFilmAndTheCartridge)
{
    HoteZScan hote;
    AttendPasseVue();
    int32_t present = -1;
    ASSERT_EQ(ZSCAN_get_film_presence(hote.Handle(), &present), ZSCAN_OK);
    EXPECT_EQ(present, 0);
    hote.Sim().SetFilmPresent(true);
    ASSERT_EQ(ZSCAN_get_film_presence(hote.Handle(), &present), ZSCAN_OK);
    EXPECT_EQ(present, 1);
    // Put back to -1 because it already holds the 1 expected from the next call.
    present = -1;
    ASSERT_EQ(ZSCAN_get_film_presence_on_period(hote.Handle(), nullptr, &present), ZSCAN_OK);
    EXPECT_EQ(present, 1);

    // A signalled cancel event ends the period early: no steady answer.
    const HANDLE annule = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    // The event is manual-reset and created signalled, so it stays signalled however often the
    // driver waits on it. With -1 restored, the check after the call shows that a failed query
    // leaves the output alone.
    present = -1;
    EXPECT_EQ(ZSCAN_get_film_presence_on_period(hote.Handle(), annule, &present), ZSCAN_ERR_PRESENCE_FAILED);
    EXPECT_EQ(present, -1);
    platform::close_handle(annule);

    hote.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
    hote.Sim().SetCartridge(true);
    // The new carrier also has to be noticed before the queries; the type then reads APS without
    // the host having set it.
    AttendPasseVue();
    ASSERT_EQ(ZSCAN_get_cartridge_presence(hote.Handle(), &present), ZSCAN_OK);
    EXPECT_EQ(present, 1);
    ZSCANDocType type{};
    ASSERT_EQ(ZSCAN_get_document_type(hote.Handle(), &type), ZSCAN_OK);
    EXPECT_EQ(type, ZSCANDocTypeAPS);
}

TEST(ZScanCycles, CancellingWhileIdleEjectsAndEndsWithTheAbortMessageOnly)
{
    HoteZScan hote;
    AttendPasseVue();
    // Empties the queue of messages left from opening, which would otherwise break the exact
    // comparison below.
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    ASSERT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
    EXPECT_EQ(MessagesSansTransferts(MessagesDuCycle(hote.Fenetre())), (std::vector<UINT>{UM_CYCLE_ABORTED}));
}

TEST(ZScanCycles, AScanWithoutASelectedDocumentEndsWithItsErrorAndTheAbort)
{
    HoteZScan hote;
    AttendPasseVue();
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    // The request itself is accepted; the missing selection is reported later, through the window.
    ASSERT_EQ(ZSCAN_scan(hote.Handle()), ZSCAN_OK);
    const std::vector<MSG> messages = MessagesDuCycle(hote.Fenetre());
    const std::vector<UINT> suite = MessagesSansTransferts(messages);
    // Guards the step back of two from the end. Only the last two messages are compared, so others
    // may come before them.
    ASSERT_GE(suite.size(), 2u);
    EXPECT_EQ((std::vector<UINT>(suite.end() - 2, suite.end())),
              (std::vector<UINT>{UM_GS_ERROR, UM_CYCLE_ABORTED}));
    const auto erreur =
        std::find_if(messages.begin(), messages.end(), [](const MSG& m) { return m.message == UM_GS_ERROR; });
    EXPECT_EQ(erreur->wParam, 0xC00Bu); // no photo selected
    EXPECT_EQ(erreur->lParam, 0x8001);
}

TEST(ZScanCycles, AHardwareErrorRefusesCancelAndScanAndReachesTheWindowWithTheScannersCodes)
{
    HoteZScan hote;
    AttendPasseVue();
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    // Error 0x4003 and action 2 must come back unchanged as wParam and lParam. Unlike the missing
    // selection above, this error makes the calls themselves fail.
    hote.Sim().RaiseHardwareError(0x4003, 2);
    EXPECT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_ERR_CANCEL_REFUSED);
    EXPECT_EQ(ZSCAN_scan(hote.Handle()), ZSCAN_ERR_SCAN_REFUSED);
    // Takes what is already queued instead of waiting for an end message, since both requests were
    // refused and no cycle runs. Two refusals still leave a single error message.
    const std::vector<MSG> messages = HoteZScan::MessagesEnAttente(hote.Fenetre());
    ASSERT_EQ(MessagesSansTransferts(messages), (std::vector<UINT>{UM_GS_ERROR}));
    // The scanner's own error and action replace the driver's notification.
    EXPECT_EQ(messages.back().wParam, 0x4003u);
    EXPECT_EQ(messages.back().lParam, 2);
}

TEST(ZScanCycles, MessagesFollowTheWindowSetAndAClosedWindowLosesThemWithoutHarm)
{
    HoteZScan hote;
    AttendPasseVue();
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    const HWND autre = platform::WindowRegistry::instance().create("autre");
    ASSERT_EQ(ZSCAN_set_msg_window(hote.Handle(), autre), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
    EXPECT_EQ(MessagesSansTransferts(MessagesDuCycle(autre)), (std::vector<UINT>{UM_CYCLE_ABORTED}));
    // This queue was emptied before the switch, so any message found here would have gone to the
    // wrong window.
    EXPECT_TRUE(HoteZScan::MessagesEnAttente(hote.Fenetre()).empty());

    // The host's window goes away: the driver posts nothing and carries on.
    platform::WindowRegistry::instance().destroy(autre);
    ASSERT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
    // No window is left to receive the end of the cycle, so the test can only let time pass.
    HoteZScan::Attend(5000);
    EXPECT_EQ(ZSCAN_set_msg_window(hote.Handle(), autre), ZSCAN_ERR_NOT_A_WINDOW);
    HWND lue = nullptr;
    ASSERT_EQ(ZSCAN_get_msg_window(hote.Handle(), &lue), ZSCAN_OK);
    EXPECT_EQ(lue, autre) << "the closed window stays set until the host sets another";
    ASSERT_EQ(ZSCAN_set_msg_window(hote.Handle(), hote.Fenetre()), ZSCAN_OK);
    // A complete cycle on the restored window shows that the driver survived the one whose
    // messages were lost.
    ASSERT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
    EXPECT_EQ(MessagesSansTransferts(MessagesDuCycle(hote.Fenetre())), (std::vector<UINT>{UM_CYCLE_ABORTED}));
}
