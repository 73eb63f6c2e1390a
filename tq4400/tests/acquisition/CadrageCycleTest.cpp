// Re-framing cycles of a prescanned film, driven through ZSCAN_* on the simulator.
#include "interface/ZScanTestSupport.h"

#include <vector>

#include "zscan/BuiltinAnalysis.h"

namespace
{

// The simulated scanner's carrier window wide enough for the shipped 135 windows, a film loaded.
scannersim::SimProfile ProfilFilm()
{
    return ProfilSimule("running",
                        [](scannersim::SimProfile& p)
                        {
                            p.filmWindowFirst = 1300;
                            p.filmWindowLast = 4400;
                            p.filmPresent = true;
                        });
}

// Asks for the messages up to one of the four ends and returns the last one collected, or 0 when
// none came.
UINT FinDuCycle(HWND fenetre)
{
    const std::vector<MSG> messages = HoteZScan::MessagesJusquA(
        fenetre, {UM_PRESCAN_END, UM_SCAN_END, UM_CYCLE_ABORTED, UM_PRESCAN_END_MANUAL});
    return messages.empty() ? 0 : messages.back().message;
}

int NbDocuments(ZSCAN_HANDLE scanner)
{
    // Starts at -1, which no count can be, so a call that leaves it unwritten cannot pass for zero
    // documents. EXPECT is used because gtest's ASSERT macros need a function returning void.
    int32_t nb = -1;
    EXPECT_EQ(ZSCAN_get_document_count(scanner, &nb), ZSCAN_OK);
    return nb;
}

int Numero(ZSCAN_HANDLE scanner, int index)
{
    ZSCANDocumentBarcode code{};
    EXPECT_EQ(ZSCAN_get_document_barcode(scanner, index, &code), ZSCAN_OK);
    return code.frame_number;
}

// Each test starts from a finished prescan: a fatal failure in SetUp keeps the test body from
// running.
class CadrageCycle : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        HoteZScan::Attend(1500);
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), ZSCANDocMediaPos), ZSCAN_OK);
        // Takes the messages already waiting, before the prescan starts, so that FinDuCycle does
        // not read them as this cycle's.
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
        ASSERT_EQ(FinDuCycle(hote.Fenetre()), UM_PRESCAN_END);
    }

    // The order of declaration matters: record is built from analyse, and hote, declared last, is
    // destroyed first, while the record whose address the prescan received still exists.
    zscan::BuiltinAnalysis analyse;
    _GIAInterface record = analyse.Interface();
    HoteZScan hote{ProfilFilm()};
};

} // namespace

TEST_F(CadrageCycle, TheHostsPositionsThenTheirRecutAndTheMaximumLayoutFrameTheKeptStrip)
{
    // The pairs are given in descending order. The checks cover the numbering, 1 for index 0 and 2
    // for index 1, not which position each document took.
    const ZSCANFramePosition positions[] = {{1200, 1800}, {100, 700}};
    ASSERT_EQ(ZSCAN_set_frame_positions(hote.Handle(), 2, positions), ZSCAN_OK);
    EXPECT_NE(FinDuCycle(hote.Fenetre()), UM_CYCLE_ABORTED);
    ASSERT_EQ(NbDocuments(hote.Handle()), 2);
    EXPECT_EQ(Numero(hote.Handle(), 0), 1);
    EXPECT_EQ(Numero(hote.Handle(), 1), 2);

    // The documents re-cut by their offsets keep the host's selection.
    ASSERT_EQ(ZSCAN_set_selection_state(hote.Handle(), 1, ZSCANStateSelectedYes), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_frame_offset(hote.Handle(), 0, 24), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_recalculate_framing(hote.Handle(), ZSCANFramingTypeAuto), ZSCAN_OK);
    EXPECT_NE(FinDuCycle(hote.Fenetre()), UM_CYCLE_ABORTED);
    ASSERT_EQ(NbDocuments(hote.Handle()), 2);
    // Document 0 was given an offset of 24 and must read 0 after the re-cut; starting from -1
    // shows that the call wrote that 0.
    int32_t decalage = -1;
    EXPECT_EQ(ZSCAN_get_frame_offset(hote.Handle(), 0, &decalage), ZSCAN_OK);
    EXPECT_EQ(decalage, 0);
    EXPECT_EQ(Numero(hote.Handle(), 1), 2);

    // The largest regular layout numbers its photos from 1.
    ASSERT_EQ(ZSCAN_recalculate_framing(hote.Handle(), ZSCANFramingTypeManual), ZSCAN_OK);
    EXPECT_NE(FinDuCycle(hote.Fenetre()), UM_CYCLE_ABORTED);
    const int maximum = NbDocuments(hote.Handle());
    for (int i = 0; i < maximum; ++i)
        EXPECT_EQ(Numero(hote.Handle(), i), i + 1);
}
