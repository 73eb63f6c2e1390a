// Whole prescans driven through ZSCAN_* on the simulator, with the host's small analysis.
#include "ZScanTestSupport.h"

#include <algorithm>
#include <vector>

#include "zscan/BuiltinAnalysis.h"

namespace
{

std::vector<UINT> Suite(const std::vector<MSG>& messages)
{
    std::vector<UINT> suite;
    for (const MSG& m : messages)
        if (m.message != UM_BLOCK_READ && m.message != UM_PROGRESS)
            suite.push_back(m.message);
    return suite;
}

bool LuPendantLeCycle(const std::vector<MSG>& messages)
{
    for (const MSG& m : messages)
        if (m.message == UM_BLOCK_READ && m.wParam > 0)
            return true;
    return false;
}

// The simulated scanner's carrier window wide enough for the shipped 135 windows.
scannersim::SimProfile ProfilPrescan()
{
    return ProfilSimule("running",
                        [](scannersim::SimProfile& p)
                        {
                            p.filmWindowFirst = 1300;
                            p.filmWindowLast = 4400;
                            p.filmPresent = true;
                        });
}

std::vector<MSG> MessagesDuCycle(HWND fenetre)
{
    return HoteZScan::MessagesJusquA(fenetre,
                                     {UM_PRESCAN_END, UM_SCAN_END, UM_CYCLE_ABORTED, UM_PRESCAN_END_MANUAL});
}

} // namespace

TEST(ZScanPrescan, ANegativeRunsTheEdgePassFirstAPositiveGoesStraightToThePrescan)
{
    struct Cas
    {
        ZSCANDocMedia media;
        std::vector<UINT> suite;
    };
    const Cas cas[] = {
        {ZSCANDocMediaNeg, {UM_PRESCAN_BEGIN, UM_PRESCAN_DX_END, UM_PRESCAN_BEGIN, UM_PRESCAN_END}},
        {ZSCANDocMediaPos, {UM_PRESCAN_BEGIN, UM_PRESCAN_END}},
    };
    for (const Cas& c : cas)
    {
        zscan::BuiltinAnalysis analyse;
        HoteZScan hote(ProfilPrescan());
        HoteZScan::Attend(1500);
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), c.media), ZSCAN_OK);
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        const _GIAInterface record = analyse.Interface();
        ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
        // While it runs, the next prescan and a new framing are refused.
        EXPECT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_ERR_PRESCAN_REFUSED);
        EXPECT_EQ(ZSCAN_recalculate_framing(hote.Handle(), ZSCANFramingTypeManual),
                  ZSCAN_ERR_FRAMING_REFUSED);
        const std::vector<MSG> messages = MessagesDuCycle(hote.Fenetre());
        EXPECT_EQ(Suite(messages), c.suite) << c.media;
        EXPECT_TRUE(LuPendantLeCycle(messages)) << c.media;
        EXPECT_TRUE(analyse.OrderOpened());

        // The kept strip comes to the host as a global memory block it frees.
        HGLOBAL bande = nullptr;
        ASSERT_EQ(ZSCAN_get_prescan_band_dib(hote.Handle(), ZSCANAnalysedYes, &bande), ZSCAN_OK);
        ASSERT_NE(bande, nullptr);
        EXPECT_GT(GlobalSize(bande), 40u);
        EXPECT_EQ(GlobalFree(bande), nullptr);
    }
}

TEST(ZScanPrescan, AnAnalysisThatRefusesTheOrderRefusesThePrescan)
{
    zscan::BuiltinAnalysis analyse;
    analyse.Refuse(zscan::BuiltinAnalysis::Step::OpenOrder);
    HoteZScan hote(ProfilPrescan());
    HoteZScan::Attend(1500);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    const _GIAInterface record = analyse.Interface();
    EXPECT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_ERR_PRESCAN_REFUSED);
}

TEST(ZScanPrescan, CancellingAPrescanEndsItWithTheAbortMessage)
{
    zscan::BuiltinAnalysis analyse;
    HoteZScan hote(ProfilPrescan());
    HoteZScan::Attend(1500);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), ZSCANDocMediaPos), ZSCAN_OK);
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    const _GIAInterface record = analyse.Interface();
    ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
    const std::vector<MSG> debut = HoteZScan::MessagesJusquA(hote.Fenetre(), {UM_BLOCK_READ});
    ASSERT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
    const std::vector<UINT> suite = Suite(MessagesDuCycle(hote.Fenetre()));
    ASSERT_FALSE(suite.empty());
    EXPECT_EQ(suite.back(), UM_CYCLE_ABORTED);
    EXPECT_EQ(std::count(suite.begin(), suite.end(), UM_PRESCAN_END), 0);
    // The scanner takes the next order once the film is out.
    EXPECT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
}
