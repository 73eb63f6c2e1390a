// One simulated scanner reset again and again in one process, through ZSCAN_* only: after its cycles on
// the same handle, and after it was closed and opened again by a host run with a clock of its own.
#include "ZScanTestSupport.h"

#include <optional>
#include <string>

#include "testsupport/TempFolder.h"
#include "zscan/BuiltinAnalysis.h"

namespace
{

// The scanner after power-on, in its boot monitor, with a film in its 135 carrier.
scannersim::SimProfile ProfilMoniteur()
{
    return ProfilSimule("monitor",
                        [](scannersim::SimProfile& p)
                        {
                            p.filmWindowFirst = 1300;
                            p.filmWindowLast = 4400;
                            p.filmPresent = true;
                        });
}

UINT Fin(const std::vector<MSG>& messages)
{
    return messages.empty() ? 0 : messages.back().message;
}

// What one run of a host does with the scanner: open, reset from whatever state the last run left, a
// prescan and the scan of one photo, reset again on the same handle, close.
void RunDHote(HWND fenetre, const std::filesystem::path& sortie)
{
    zscan::BuiltinAnalysis analyse;
    ZSCANScannerInfo infos[4]{};
    int32_t nb = 0;
    ASSERT_EQ(ZSCAN_enumerate_scanners(4, infos, &nb), ZSCAN_OK);
    ZSCAN_HANDLE handle = nullptr;
    ASSERT_EQ(ZSCAN_open_scanner(infos[0].nId, fenetre, &handle), ZSCAN_OK);

    EXPECT_EQ(ZSCAN_reset_and_init(handle), ZSCAN_OK);
    int32_t code = 99;
    EXPECT_EQ(ZSCAN_check_config_code(handle, ZSCANCheckEmbedded, &code), ZSCAN_OK);
    EXPECT_EQ(code, 0);
    HoteZScan::Attend(1500);
    EXPECT_EQ(ZSCAN_set_resolution(handle, ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    EXPECT_EQ(ZSCAN_set_document_media(handle, ZSCANDocMediaPos), ZSCAN_OK);
    const _GIAInterface record = analyse.Interface();
    HoteZScan::MessagesEnAttente(fenetre);
    EXPECT_EQ(ZSCAN_prescan(handle, &record), ZSCAN_OK);
    EXPECT_EQ(Fin(HoteZScan::MessagesDuCycle(fenetre)), UM_PRESCAN_END);
    const std::string motif = (sortie / "scan%04d.jpg").string();
    EXPECT_EQ(ZSCAN_set_hr_output_formatstring(handle, motif.c_str()), ZSCAN_OK);
    EXPECT_EQ(ZSCAN_set_selection_state(handle, 0, ZSCANStateSelectedYes), ZSCAN_OK);
    EXPECT_EQ(ZSCAN_set_resolution(handle, ZSCANResolutionMiddleScan), ZSCAN_OK);
    EXPECT_EQ(ZSCAN_scan(handle), ZSCAN_OK);
    EXPECT_EQ(Fin(HoteZScan::MessagesDuCycle(fenetre)), UM_SCAN_END);

    EXPECT_EQ(ZSCAN_reset_and_init(handle), ZSCAN_OK);
    EXPECT_EQ(ZSCAN_check_config_code(handle, ZSCANCheckEmbedded, &code), ZSCAN_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ZSCAN_close_scanner(handle), ZSCAN_OK);
}

} // namespace

// Each run installs a virtual clock made in the same place as the last run's, starting again from its
// origin: the scanner's time must go on, or its boot after the next firmware download never ends.
TEST(ZScanReset, TheSameScannerResetsAfterItsCyclesAndInTheNextRunOfAHost)
{
    CurrentTestTracer traces;
    RacineDonnees racine{true};
    testsupport::InstalledScanners scanners({ProfilMoniteur()});
    testsupport::TempFolder sortie("tq_zscan_reset");
    std::optional<platform::VirtualClock> horloge;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        horloge.emplace();
        platform::ScopedClock installe(*horloge);
        const HWND fenetre = platform::WindowRegistry::instance().create("client");
        RunDHote(fenetre, sortie.path());
        platform::WindowRegistry::instance().destroy(fenetre);
    }
}
