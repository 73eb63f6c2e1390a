// Whole prescans driven through ZSCAN_* on the simulator, with the host's small analysis.
#include "ZScanTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "magtrack/MTR_ProcessedFrame.h"
#include "magtrack/MTR_RawFrame.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "zscan/BuiltinAnalysis.h"

#include <turbojpeg.h>

namespace
{

// True as soon as one block-read message carries a count above zero, false for an empty list. The
// callers hand it the raw message list: MessagesSansTransferts leaves these transfer messages out,
// so its result would give false every time.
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
    // Starts from the "running" profile and only widens the film window to 1300..4400 and puts a
    // film in. Tests that need another film or carrier change the returned copy before they build
    // the host, or change the simulator afterwards.
    return ProfilSimule("running",
                        [](scannersim::SimProfile& p)
                        {
                            p.filmWindowFirst = 1300;
                            p.filmWindowLast = 4400;
                            p.filmPresent = true;
                        });
}

// The nominal 135 photo of the prescans in their own units (4032 tops and 2946 CCD pixels, 8 of each a row
// and a column), which the frame cutter looks for.
void PhotoNominale135(const RacineDonnees& racine)
{
    // In rows and columns of 8, 4032 tops give 504, and 2946 pixels give 368.25, kept as 368. The
    // high and middle prescans get the same figures, so a test may choose either resolution.
    for (const char* section : {"TAILLE_PHOTO_PrescanHR_135", "TAILLE_PHOTO_PrescanMR_135"})
    {
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO_LONGUEUR", "504");
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO_HAUTEUR", "368");
    }
    // The sizes for 120 film, and further down those for APS, are set here too, so the same
    // function serves the tests that put in another carrier than 135.
    for (const char* section : {"TAILLE_PHOTO_PrescanHR_120", "TAILLE_PHOTO_PrescanMR_120"})
    {
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO_LONGUEUR", "784");
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO_HAUTEUR", "650");
    }
    // The 784 repeats the photo length written just above for 120 film; change the two together.
    for (const char* section : {"DECOUPAGE_PrescanHR_120", "DECOUPAGE_PrescanMR_120"})
    {
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO", "784");
        platform::profile_write(racine.Constantes(), section, "TAILLE_INTERVUE", "84");
    }
    for (const char* section : {"DECOUPAGE_PrescanHR_APS", "DECOUPAGE_PrescanMR_APS"})
    {
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO", "420");
        platform::profile_write(racine.Constantes(), section, "TAILLE_INTERVUE", "42");
    }
    // One flush after the last write covers all the sections, since every write goes to the same
    // constants.
    platform::profile_flush(racine.Constantes());
}

// Width and height of a document's unanalysed prescan bitmap.
std::pair<int32_t, int32_t> TailleDib(ZSCAN_HANDLE handle, int32_t index)
{
    // The pair stays at -1, -1 when the query fails or gives no bitmap, a size no real bitmap has,
    // so a comparison with an expected size fails instead of reading a null block.
    HGLOBAL bloc = nullptr;
    std::pair<int32_t, int32_t> taille{-1, -1};
    // The code alone is not enough: for a document that does not exist the query answers ZSCAN_OK
    // with a null block, as the frame positions test checks.
    if (ZSCAN_get_document_prescan_dib(handle, index, ZSCANAnalysedNo, &bloc) != ZSCAN_OK || !bloc)
        return taille;
    const auto* tete = static_cast<const std::uint8_t*>(GlobalLock(bloc));
    // The block opens with a BITMAPINFOHEADER: its size in bytes 0 to 3, the width at 4 and the
    // height at 8, both signed 32-bit. Copying the bytes avoids reading them through a pointer of
    // another type.
    std::memcpy(&taille.first, tete + 4, 4);
    std::memcpy(&taille.second, tete + 8, 4);
    GlobalUnlock(bloc);
    // The block belongs to the caller of the query, so it is freed here once unlocked; both sizes
    // have been copied out by then.
    GlobalFree(bloc);
    // A DIB stored from the top row down has a negative height; the callers want the plain number
    // of rows.
    taille.second = std::abs(taille.second);
    return taille;
}

// The smallest, over the columns of a scanned JPEG (across the film), of the standard deviation of the
// column's grey levels along the film: the mount and the gate beside the slide read the same on every line.
double VariationMinimaleLeLongDuFilm(const std::string& chemin)
{
    // Decodes the JPEG to grey, then takes each column's standard deviation from its sum and its
    // sum of squares, and keeps the smallest. One constant column is enough to bring the result
    // close to 0, however varied the rest of the picture is.
    const std::string octets = testsupport::read_file(chemin);
    tjhandle d = tjInitDecompress();
    int largeur = 0;
    int hauteur = 0;
    int sousEchantillon = 0;
    int espace = 0;
    std::vector<unsigned char> gris;
    auto* donnees = reinterpret_cast<const unsigned char*>(octets.data());
    // The header is read first because the grey buffer can only be sized once the width and height
    // are known.
    bool ok =
        tjDecompressHeader3(d, donnees, octets.size(), &largeur, &hauteur, &sousEchantillon, &espace) == 0;
    if (ok)
    {
        // One byte a pixel. The pitch of 0 given to the decoder means rows packed at the width,
        // which is what the index y * width + x below relies on.
        gris.resize(static_cast<std::size_t>(largeur) * hauteur);
        ok = tjDecompress2(d, donnees, octets.size(), gris.data(), largeur, 0, hauteur, TJPF_GRAY, 0) == 0;
    }
    // Released before the result is looked at, so the failure return below leaks no decompressor.
    tjDestroy(d);
    // A negative value cannot be a standard deviation, so an image that does not decode fails the
    // caller's "greater than 2.0" check. The test for a zero height also keeps the divisions below
    // defined.
    if (!ok || largeur == 0 || hauteur == 0)
        return -1.0;
    // Far above what 8-bit grey levels can reach (127.5 at most), so the first column always
    // replaces it.
    double minimum = 1e9;
    for (int x = 0; x < largeur; ++x)
    {
        double somme = 0.0;
        double carres = 0.0;
        for (int y = 0; y < hauteur; ++y)
        {
            const double v = gris[static_cast<std::size_t>(y) * largeur + x];
            somme += v;
            carres += v * v;
        }
        const double moyenne = somme / hauteur;
        // Variance as the mean of the squares less the square of the mean. For a column of 100 and
        // 104 the mean is 102, and 10408 - 10404 = 4 gives a deviation of 2. On a constant column
        // rounding can leave a tiny negative difference, which would make the square root NaN,
        // hence the floor at 0.
        minimum = std::min(minimum, std::sqrt(std::max(0.0, carres / hauteur - moyenne * moyenne)));
    }
    return minimum;
}

// The host's prescan of a positive film at middle resolution, with the cycle's two messages.
void PrescanPositifMoyen(HoteZScan& hote, zscan::BuiltinAnalysis& analyse)
{
    // A failed ASSERT in here returns from this function only, not from the test that called it.
    // Each caller therefore checks HasFatalFailure() right after the call and stops there.
    HoteZScan::Attend(1500);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), ZSCANDocMediaPos), ZSCAN_OK);
    // The record is a local of this function, but the analysis behind it is the caller's and still
    // counts the renderings of a later scan. The callers declare the analysis before the host, so
    // it is destroyed after it.
    const _GIAInterface record = analyse.Interface();
    ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
    // Reading the cycle's messages to the end also leaves the host ready for the next order, which
    // the driver would refuse while a prescan runs.
    ASSERT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
              (std::vector<UINT>{UM_PRESCAN_BEGIN, UM_PRESCAN_END}));
}

} // namespace

// The same film is prescanned under both media, each time with a new host and a new analysis, so
// neither the documents nor the counts of one case reach the next.
TEST(ZScanPrescan, ANegativeRunsTheEdgePassFirstAPositiveGoesStraightToThePrescanBothFindTheDocuments)
{
    struct Cas
    {
        ZSCANDocMedia media;
        std::vector<UINT> suite;
    };
    // The first begin and UM_PRESCAN_DX_END of the negative frame the edge pass; the second begin
    // opens the prescan proper. A positive has the one pair only.
    const Cas cas[] = {
        {ZSCANDocMediaNeg, {UM_PRESCAN_BEGIN, UM_PRESCAN_DX_END, UM_PRESCAN_BEGIN, UM_PRESCAN_END}},
        {ZSCANDocMediaPos, {UM_PRESCAN_BEGIN, UM_PRESCAN_END}},
    };
    for (const Cas& c : cas)
    {
        zscan::BuiltinAnalysis analyse;
        HoteZScan hote(ProfilPrescan(), PhotoNominale135);
        HoteZScan::Attend(1500);
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), c.media), ZSCAN_OK);
        // Takes out what was posted before the order, so that the list compared below starts with
        // this prescan.
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        const _GIAInterface record = analyse.Interface();
        ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
        // While it runs, the next prescan and a new framing are refused.
        EXPECT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_ERR_PRESCAN_REFUSED);
        // Both refusals have to be asked before the cycle's messages are collected: once the end
        // message is in, the same calls would be accepted.
        EXPECT_EQ(ZSCAN_recalculate_framing(hote.Handle(), ZSCANFramingTypeManual),
                  ZSCAN_ERR_FRAMING_REFUSED);
        const std::vector<MSG> messages = HoteZScan::MessagesDuCycle(hote.Fenetre());
        EXPECT_EQ(MessagesSansTransferts(messages), c.suite) << c.media;
        // Uses the unfiltered list, since the comparison above has dropped the block reads.
        EXPECT_TRUE(LuPendantLeCycle(messages)) << c.media;
        EXPECT_TRUE(analyse.OrderOpened());
        // A document at each of the film's 24 pictures, every one handed to the analysis.
        int32_t nb = -1;
        ASSERT_EQ(ZSCAN_get_document_count(hote.Handle(), &nb), ZSCAN_OK);
        // A lower bound only, as the cutter may find more than the 24 pictures. The next check is
        // exact: whatever the count, the analysis must have seen that same number of documents.
        EXPECT_GE(nb, 24);
        EXPECT_EQ(analyse.Documents(), nb);

        // The kept strip comes to the host as a global memory block it frees.
        HGLOBAL bande = nullptr;
        ASSERT_EQ(ZSCAN_get_prescan_band_dib(hote.Handle(), ZSCANAnalysedYes, &bande), ZSCAN_OK);
        ASSERT_NE(bande, nullptr);
        // 40 bytes is the size of a BITMAPINFOHEADER alone, so a larger block holds something
        // after its header.
        EXPECT_GT(GlobalSize(bande), 40u);
        // GlobalFree returns null on success and the handle itself on failure.
        EXPECT_EQ(GlobalFree(bande), nullptr);
    }
}

// The refusal must come back as the return code of ZSCAN_prescan itself, not later as a message,
// so no cycle is waited for here.
TEST(ZScanPrescan, AnAnalysisThatRefusesTheOrderRefusesThePrescan)
{
    zscan::BuiltinAnalysis analyse;
    // Set before the order is given, because the analysis is asked to open its order during the
    // ZSCAN_prescan call.
    analyse.Refuse(zscan::BuiltinAnalysis::Step::OpenOrder);
    HoteZScan hote(ProfilPrescan());
    HoteZScan::Attend(1500);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    const _GIAInterface record = analyse.Interface();
    EXPECT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_ERR_PRESCAN_REFUSED);
}

// The cancel is sent in the middle of the transfer, then the messages must close with the abort
// and hold no normal end.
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
    // Waits for a first block read, so the cancel falls on a prescan that is already moving data
    // rather than on one still starting. The messages taken here are gone from the queue, and the
    // list below holds only what follows.
    const std::vector<MSG> debut = HoteZScan::MessagesJusquA(hote.Fenetre(), {UM_BLOCK_READ});
    ASSERT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
    const std::vector<UINT> suite = MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre()));
    ASSERT_FALSE(suite.empty());
    EXPECT_EQ(suite.back(), UM_CYCLE_ABORTED);
    // Checked over the whole list, not just its end: a prescan end followed by the abort would
    // tell the host twice, and differently, how the cycle finished.
    EXPECT_EQ(std::count(suite.begin(), suite.end(), UM_PRESCAN_END), 0);
    // The scanner takes the next order once the film is out.
    EXPECT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
}

// One prescan gives the strip, then the host's own frames replace the documents found on it. The
// rest of the test reads these three documents, so the indices 0 to 2 are valid and 3 is the first
// that is not.
TEST(ZScanPrescan, TheHostsFramePositionsBecomeTheDocumentsTheHostReads)
{
    zscan::BuiltinAnalysis analyse;
    HoteZScan hote(ProfilPrescan());
    PrescanPositifMoyen(hote, analyse);
    if (::testing::Test::HasFatalFailure())
        return;

    // A frame past the end of the strip refuses the whole set.
    const ZSCANFramePosition horsBande[] = {{300, 800}, {20000, 20500}};
    // The first frame is valid by itself and is accepted in the next call, so the refusal comes
    // from the second one.
    EXPECT_EQ(ZSCAN_set_frame_positions(hote.Handle(), 2, horsBande), ZSCAN_ERR_FRAMING_REFUSED);

    // Given out of order, the frames come back along the strip; the cycle posts its end only.
    const ZSCANFramePosition vues[] = {{1300, 1800}, {300, 800}, {2300, 2800}};
    // The set begins with its middle frame, so neither the given order nor its reverse is the
    // order along the strip.
    ASSERT_EQ(ZSCAN_set_frame_positions(hote.Handle(), 3, vues), ZSCAN_OK);
    EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
              (std::vector<UINT>{UM_PRESCAN_END}));
    int32_t nb = -1;
    ASSERT_EQ(ZSCAN_get_document_count(hote.Handle(), &nb), ZSCAN_OK);
    ASSERT_EQ(nb, 3);

    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), "out/photo_%02d.jpg"), ZSCAN_OK);
    // The first index is added to the document's own: documents 0, 1 and 2 are written as
    // photo_05, photo_06 and photo_07.
    ASSERT_EQ(ZSCAN_set_first_document_index(hote.Handle(), 5), ZSCAN_OK);
    for (int32_t i = 0; i < nb; ++i)
    {
        SCOPED_TRACE(i);
        int32_t imprimable = -1;
        ASSERT_EQ(ZSCAN_get_document_printability(hote.Handle(), i, &imprimable), ZSCAN_OK);
        EXPECT_EQ(imprimable, 1);
        ZSCANDocumentBarcode codeBarre{};
        ASSERT_EQ(ZSCAN_get_document_barcode(hote.Handle(), i, &codeBarre), ZSCAN_OK);
        EXPECT_EQ(codeBarre.frame_number, i + 1) << "a film without edge marks is numbered in order";
        EXPECT_EQ(codeBarre.semi_frame, ZSCANFullFrame);
        // Starts as a pointer that is not null and must not be used, so the null checked below can
        // only have been written by the call.
        CMTR_RawFrame* brute = reinterpret_cast<CMTR_RawFrame*>(&nb);
        ASSERT_EQ(ZSCAN_get_mtr_raw_frame(hote.Handle(), i, &brute), ZSCAN_OK);
        EXPECT_EQ(brute, nullptr) << "135 film has no magnetic data";
        char chemin[64] = {};
        ASSERT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), i, sizeof chemin, chemin), ZSCAN_OK);
        // The literal 0 stands for the padding of %02d and is right only while the number has one
        // digit; here it goes from 5 to 7.
        EXPECT_EQ(std::string(chemin), "out/photo_0" + std::to_string(5 + i) + ".jpg");
        // This variable hides the outer analysis object inside the loop; it only chooses between
        // the analysed and the unanalysed bitmap.
        for (const ZSCANAnalysed analyse : {ZSCANAnalysedYes, ZSCANAnalysedNo})
        {
            HGLOBAL bloc = nullptr;
            ASSERT_EQ(ZSCAN_get_document_prescan_dib(hote.Handle(), i, analyse, &bloc), ZSCAN_OK);
            ASSERT_NE(bloc, nullptr);
            EXPECT_GT(GlobalSize(bloc), 40u);
            EXPECT_EQ(GlobalFree(bloc), nullptr) << "the host frees the bitmaps";
        }
    }
    // A path buffer with no room for the terminating zero.
    char court[17] = "inchange";
    // "out/photo_05.jpg" has 16 characters and needs 17 bytes with its zero. The size given is 16,
    // one short, and the buffer must keep its earlier text rather than receive a cut path.
    EXPECT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), 0, 16, court), ZSCAN_ERR_BUFFER_TOO_SMALL);
    EXPECT_STREQ(court, "inchange");
    // The prescan bitmap of a document that does not exist is none, without a code.
    HGLOBAL aucun = reinterpret_cast<HGLOBAL>(&nb);
    EXPECT_EQ(ZSCAN_get_document_prescan_dib(hote.Handle(), 3, ZSCANAnalysedYes, &aucun), ZSCAN_OK);
    EXPECT_EQ(aucun, nullptr);

    // Offsets are kept per document; one out of range is ignored.
    ASSERT_EQ(ZSCAN_set_frame_offset(hote.Handle(), 1, 12), ZSCAN_OK);
    // Only three documents exist, yet the call answers ZSCAN_OK: an offset out of range is dropped
    // without an error code.
    ASSERT_EQ(ZSCAN_set_frame_offset(hote.Handle(), 9, 12), ZSCAN_OK);
    int32_t decalage = -1;
    ASSERT_EQ(ZSCAN_get_frame_offset(hote.Handle(), 1, &decalage), ZSCAN_OK);
    EXPECT_EQ(decalage, 12);
    ASSERT_EQ(ZSCAN_get_frame_offset(hote.Handle(), 9, &decalage), ZSCAN_OK);
    // The variable still held 12 from the read before, so 0 is an answer written by the driver and
    // not a leftover.
    EXPECT_EQ(decalage, 0);
    EXPECT_EQ(ZSCAN_set_selection_state(hote.Handle(), 2, ZSCANStateSelectedYes), ZSCAN_OK);
    // Unlike the offsets, a selection out of range is reported. Index 2 above is the last
    // document, and 3 the first past it.
    EXPECT_EQ(ZSCAN_set_selection_state(hote.Handle(), 3, ZSCANStateSelectedYes), ZSCAN_ERR_INVALID_ARGUMENT);

    // A manual framing of the kept strip at a prescan resolution is a prescan cycle of its own.
    ASSERT_EQ(ZSCAN_recalculate_framing(hote.Handle(), ZSCANFramingTypeManual), ZSCAN_OK);
    // Unlike ZSCAN_set_frame_positions above, which posted the end alone, this framing also posts
    // its begin.
    EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
              (std::vector<UINT>{UM_PRESCAN_BEGIN, UM_PRESCAN_END}));
}

// Selects two documents that are not neighbours, so that a scan of the first ones, or of all of
// them, would show in the files.
TEST(ZScanPrescan, SelectedDocumentsAreScannedIntoTheirFilesWithTheScansMessages)
{
    zscan::BuiltinAnalysis analyse;
    // Declared before the host, so the folder is destroyed after it and is still there while the
    // driver may write.
    testsupport::TempFolder sortie("tq_zscan_scan");
    HoteZScan hote(ProfilPrescan(), PhotoNominale135);
    PrescanPositifMoyen(hote, analyse);
    if (::testing::Test::HasFatalFailure())
        return;
    int32_t nb = 0;
    ASSERT_EQ(ZSCAN_get_document_count(hote.Handle(), &nb), ZSCAN_OK);
    // Documents 1 and 3 are selected below, so at least four have to exist.
    ASSERT_GE(nb, 4);

    const std::string motif = (sortie.path() / "scan%04d.jpg").string();
    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), motif.c_str()), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_selection_state(hote.Handle(), 1, ZSCANStateSelectedYes), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_selection_state(hote.Handle(), 3, ZSCANStateSelectedYes), ZSCAN_OK);
    // The resolution has to leave the prescan value before ZSCAN_scan; the strip and the selection
    // made under the other resolution are kept.
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_scan(hote.Handle()), ZSCAN_OK);
    EXPECT_EQ(ZSCAN_scan(hote.Handle()), ZSCAN_ERR_SCAN_REFUSED) << "one scan at a time";
    const std::vector<MSG> messages = HoteZScan::MessagesDuCycle(hote.Fenetre());
    EXPECT_EQ(MessagesSansTransferts(messages), (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));
    EXPECT_TRUE(LuPendantLeCycle(messages));
    // The progress only rises, posted once per value, and ends complete.
    std::vector<LPARAM> progression;
    for (const MSG& m : messages)
        if (m.message == UM_PROGRESS)
            progression.push_back(m.lParam);
    ASSERT_FALSE(progression.empty());
    // Looks for a first pair where a value is at least as large as the next. 10, 20, 20 would be
    // caught at the second pair, so finding none means a strict rise with no repeat.
    EXPECT_TRUE(std::adjacent_find(progression.begin(), progression.end(), std::greater_equal<>()) ==
                progression.end());
    EXPECT_EQ(progression.back(), 100);
    EXPECT_EQ(analyse.ScansRendered(), 2);

    // One JPEG file per selected document, at the path the host reads back.
    for (int32_t i = 0; i < nb; ++i)
    {
        char chemin[512] = {};
        // A document that is not selected has a path too; only the presence of the file tells
        // whether it was scanned.
        ASSERT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), i, sizeof chemin, chemin), ZSCAN_OK);
        const bool selectionne = i == 1 || i == 3;
        ASSERT_EQ(std::filesystem::exists(chemin), selectionne) << chemin;
        if (selectionne)
        {
            // FF D8 is the marker that opens every JPEG file.
            EXPECT_EQ(testsupport::read_file(chemin).substr(0, 2), "\xFF\xD8") << chemin;
        }
    }
}

// Covers wide numbers in the output pattern from the setting to the files on disk, with two
// documents so that names cut too short would fall together.
TEST(ZScanPrescan, AWideNumberNamesEachScannedDocumentApartAndOneNoFileNameHoldsIsRefused)
{
    zscan::BuiltinAnalysis analyse;
    testsupport::TempFolder sortie("tq_zscan_noms");
    HoteZScan hote(ProfilPrescan(), PhotoNominale135);
    PrescanPositifMoyen(hote, analyse);
    if (::testing::Test::HasFatalFailure())
        return;

    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), (sortie.path() / "scan%070d.jpg").c_str()),
              ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_first_document_index(hote.Handle(), 7), ZSCAN_OK);
    // A number wider than a file name is refused as it is set; the pattern before it stays.
    for (const char* motif : {"scan%0256d.jpg", "scan%999999999d.jpg", "scan%.300d.jpg"})
    {
        // Each refused pattern is tried after the good one was set. The names checked at the end
        // come from the %070d pattern, which shows that a refusal replaces nothing.
        EXPECT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), (sortie.path() / motif).c_str()),
                  ZSCAN_ERR_INVALID_ARGUMENT)
            << motif;
    }
    ASSERT_EQ(ZSCAN_set_selection_state(hote.Handle(), 0, ZSCANStateSelectedYes), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_selection_state(hote.Handle(), 1, ZSCANStateSelectedYes), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_scan(hote.Handle()), ZSCAN_OK);
    EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
              (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));

    // Two JPEG files, each named with its whole number at the width asked, where the host reads them.
    std::set<std::string> attendus;
    for (int32_t i : {0, 1})
    {
        // 69 zeros and one digit make the width of 70. The first index 7 gives 7 and 8 for the two
        // documents; a first index above 8 would need one zero less.
        const std::string nom = "scan" + std::string(69, '0') + std::to_string(7 + i) + ".jpg";
        char chemin[512] = {};
        ASSERT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), i, sizeof chemin, chemin), ZSCAN_OK);
        EXPECT_EQ(std::string(chemin), (sortie.path() / nom).string());
        EXPECT_EQ(testsupport::read_file(chemin).substr(0, 2), "\xFF\xD8") << chemin;
        attendus.insert(nom);
    }
    std::set<std::string> ecrits;
    for (const auto& entree : std::filesystem::directory_iterator(sortie.path()))
        ecrits.insert(entree.path().filename().string());
    // Comparing the whole folder catches what the per-document checks cannot, such as an extra
    // file left under a shortened name.
    EXPECT_EQ(ecrits, attendus);
}

TEST(ZScanPrescan, TheDefaultStripFilmsArePrescannedIntoTheirDocumentsAndScanned)
{
    struct Cas
    {
        const char* film;
        scannersim::SimCarrier carrier;
        ZSCANDocMedia media;
        int32_t documents; // the pictures that fit the prescan's length
        std::vector<UINT> prescan;
    };
    // The edge pass depends on the film as well as the media: in the table below it runs for the
    // 135 negative, but not for the 120 negative nor for black and white 135.
    const std::vector<UINT> avecPasseDx = {UM_PRESCAN_BEGIN, UM_PRESCAN_DX_END, UM_PRESCAN_BEGIN,
                                           UM_PRESCAN_END};
    const std::vector<UINT> sansPasseDx = {UM_PRESCAN_BEGIN, UM_PRESCAN_END};
    const Cas cas[] = {
        {"135-neg-36", scannersim::SimCarrier::Film135, ZSCANDocMediaNeg, 24, avecPasseDx},
        {"135-pos-36", scannersim::SimCarrier::Film135, ZSCANDocMediaPos, 24, sansPasseDx},
        {"135-bw-24", scannersim::SimCarrier::Film135, ZSCANDocMediaBW, 24, sansPasseDx},
        {"120-neg-12", scannersim::SimCarrier::Film120, ZSCANDocMediaNeg, 12, sansPasseDx},
        {"slide-1", scannersim::SimCarrier::MountedSlide, ZSCANDocMediaPos, 1, sansPasseDx},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.film);
        scannersim::SimProfile profil = ProfilPrescan();
        std::string erreur;
        // The film description is loaded into the profile before the host is built, so the
        // simulator starts with it; on failure the loader's text is printed.
        ASSERT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" /
                                                    (std::string(c.film) + ".film"),
                                                profil.film, erreur))
            << erreur;
        profil.carrier = c.carrier;
        zscan::BuiltinAnalysis analyse;
        testsupport::TempFolder sortie("tq_zscan_film");
        HoteZScan hote(profil, PhotoNominale135);
        HoteZScan::Attend(1500);
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), c.media), ZSCAN_OK);
        const _GIAInterface record = analyse.Interface();
        ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
        EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())), c.prescan);
        int32_t nb = 0;
        ASSERT_EQ(ZSCAN_get_document_count(hote.Handle(), &nb), ZSCAN_OK);
        EXPECT_GE(nb, c.documents);
        // Stops the case here, because nb - 1 is used below as the index of a document.
        ASSERT_GT(nb, 0);
        if (c.carrier == scannersim::SimCarrier::MountedSlide)
        {
            // One document, the mount's window at its nominal size, prescanned with the focus the
            // autofocus found at the slide's best.
            EXPECT_EQ(nb, 1);
            EXPECT_EQ(TailleDib(hote.Handle(), 0), (std::pair<int32_t, int32_t>{476, 312}));
            // Distance counted upwards from the best focus on a circle of 250. With a best of 240
            // and a position found at 5, 5 - 240 + 250 gives 15, still accepted; one step below
            // the best gives 249 and fails.
            const int ecart =
                (static_cast<int>(hote.Sim().State().autofocusPosition) - profil.film.bestFocus + 250) % 250;
            EXPECT_LE(ecart, 15) << hote.Sim().State().autofocusPosition;
        }

        const std::string motif = (sortie.path() / "scan%04d.jpg").string();
        ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), motif.c_str()), ZSCAN_OK);
        // The last document lies farthest along the film, and is also the only one when the
        // carrier holds a slide.
        ASSERT_EQ(ZSCAN_set_selection_state(hote.Handle(), nb - 1, ZSCANStateSelectedYes), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_scan(hote.Handle()), ZSCAN_OK);
        EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
                  (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));
        char chemin[512] = {};
        ASSERT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), nb - 1, sizeof chemin, chemin), ZSCAN_OK);
        EXPECT_EQ(testsupport::read_file(chemin).substr(0, 2), "\xFF\xD8") << chemin;
        if (c.carrier == scannersim::SimCarrier::MountedSlide)
        {
            // A column that falls on the mount or the gate hardly varies along the film, so the
            // least varied column tells whether the scan stays inside the picture. A file that
            // does not decode gives -1.0 and fails as well.
            EXPECT_GT(VariationMinimaleLeLongDuFilm(chemin), 2.0) << "the scan holds some mount or gate";
        }
    }
}

// The prescan is accepted, and the failure of its autofocus reaches the host later: an error
// message with its code, then the abort, with no document left to read.
TEST(ZScanPrescan, ASlideWhoseAutofocusReadsNoImageEndsThePrescanWithTheImageDataError)
{
    scannersim::SimProfile profil = ProfilPrescan();
    std::string erreur;
    ASSERT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / "slide-1.film",
                                            profil.film, erreur))
        << erreur;
    profil.carrier = scannersim::SimCarrier::MountedSlide;
    zscan::BuiltinAnalysis analyse;
    HoteZScan hote(profil, PhotoNominale135);
    HoteZScan::Attend(1500);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    // The sweep's data size answered as its trailer alone.
    constexpr std::uint8_t STATUS_TAILLE_AUTOFOCUS = 0xA2;
    // Scripted after the start-up wait and before the order, so that it is the prescan's own
    // autofocus that gets this answer.
    hote.Sim().ScriptStatus(STATUS_TAILLE_AUTOFOCUS, {131072});
    const _GIAInterface record = analyse.Interface();
    ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
    const std::vector<MSG> messages = HoteZScan::MessagesDuCycle(hote.Fenetre());
    const std::vector<UINT> suite = MessagesSansTransferts(messages);
    // Guards the two-element range taken from the end just below.
    ASSERT_GE(suite.size(), 2u);
    EXPECT_EQ((std::vector<UINT>(suite.end() - 2, suite.end())),
              (std::vector<UINT>{UM_GS_ERROR, UM_CYCLE_ABORTED}));
    // Searched in the full messages, because the filtered list keeps only the message numbers and
    // the error code is in wParam.
    const auto message =
        std::find_if(messages.begin(), messages.end(), [](const MSG& m) { return m.message == UM_GS_ERROR; });
    ASSERT_NE(message, messages.end());
    EXPECT_EQ(message->wParam, 0xC011u);
    int32_t nb = -1;
    ASSERT_EQ(ZSCAN_get_document_count(hote.Handle(), &nb), ZSCAN_OK);
    EXPECT_EQ(nb, 0);
}

// The frames the host never asked for go with their documents (the leak check at exit sees any left);
// the one it took stays whole after a new prescan and the close, for the host to release.
TEST(ZScanPrescan, MagneticFramesTheHostNeverTookAreFreedWithTheirDocuments)
{
    scannersim::FilmProfile film;
    std::string erreur;
    ASSERT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / "aps-15.film",
                                            film, erreur))
        << erreur;
    zscan::BuiltinAnalysis analyse;
    // Declared outside the host's block so that the frame can be read and released after the host
    // has closed.
    CMTR_ProcessedFrame* prise = nullptr;
    {
        HoteZScan hote(ProfilPrescan(), PhotoNominale135);
        hote.Sim().InsertCarrier(film.carrier);
        hote.Sim().LoadFilm(film);
        // The carrier and the film are changed on a running simulator here, and the driver gets a
        // longer wait than in the other tests before the first order.
        HoteZScan::Attend(3000);
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        const _GIAInterface record = analyse.Interface();
        // The second prescan replaces the documents of the first. Only one frame is ever asked
        // for, so the others of both rounds remain with the driver.
        for (int prescan = 0; prescan < 2; ++prescan)
        {
            ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
            ASSERT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())).back(),
                      UINT(UM_PRESCAN_END));
            if (prescan == 0)
            {
                ASSERT_EQ(ZSCAN_get_mtr_processed_frame(hote.Handle(), 1, &prise), ZSCAN_OK);
            }
        }
        ASSERT_NE(prise, nullptr);
    }
    // Reading a member after the host is gone makes a memory checker report a frame that was freed
    // with its document.
    const auto format = static_cast<int>(prise->m_CombinedPrintAspectRatio);
    EXPECT_GE(format, 0);
    delete prise;
}

// Follows an APS film from the carrier to one scanned photo: its type and identification first,
// then the magnetic frames of each document, which pass to the host.
TEST(ZScanPrescan, AnApsFilmGivesItsIdentificationFrameCountAndMagneticFramesThatTheHostReleases)
{
    scannersim::FilmProfile film;
    std::string erreur;
    ASSERT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / "aps-25.film",
                                            film, erreur))
        << erreur;
    zscan::BuiltinAnalysis analyse;
    testsupport::TempFolder sortie("tq_zscan_aps");
    HoteZScan hote(ProfilPrescan(), PhotoNominale135);
    hote.Sim().InsertCarrier(film.carrier);
    hote.Sim().LoadFilm(film);
    HoteZScan::Attend(3000);
    ZSCANDocType type{};
    ASSERT_EQ(ZSCAN_get_document_type(hote.Handle(), &type), ZSCAN_OK);
    ASSERT_EQ(type, ZSCANDocTypeAPS);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), ZSCANDocMediaNeg), ZSCAN_OK);
    const _GIAInterface record = analyse.Interface();
    ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
    const std::vector<MSG> messages = HoteZScan::MessagesDuCycle(hote.Fenetre());
    // Compared with a 135 negative, the second pass also posts UM_FRAME_FINDER just before its
    // end.
    EXPECT_EQ(MessagesSansTransferts(messages),
              (std::vector<UINT>{UM_PRESCAN_BEGIN, UM_PRESCAN_DX_END, UM_PRESCAN_BEGIN, UM_FRAME_FINDER,
                                 UM_PRESCAN_END}));

    ZSCANFilmBarcode codeBarre{};
    ASSERT_EQ(ZSCAN_get_film_barcode(hote.Handle(), &codeBarre), ZSCAN_OK);
    EXPECT_EQ(codeBarre.aps_frame_count, film.frames);
    // The identification comes in three parts, the last two counting as groups of three digits:
    // 12, 345 and 678 read as 12345678.
    EXPECT_EQ(codeBarre.aps_fid[0] * 1000000 + codeBarre.aps_fid[1] * 1000 + codeBarre.aps_fid[2],
              static_cast<int32_t>(film.filmId));

    // A document at each picture, each with its frame's magnetic record.
    int32_t nb = 0;
    ASSERT_EQ(ZSCAN_get_document_count(hote.Handle(), &nb), ZSCAN_OK);
    ASSERT_EQ(nb, film.frames);
    int avecTrames = 0;
    for (int32_t i = 0; i < nb; ++i)
    {
        CMTR_ProcessedFrame* traitee = nullptr;
        CMTR_RawFrame* brute = nullptr;
        ASSERT_EQ(ZSCAN_get_mtr_processed_frame(hote.Handle(), i, &traitee), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_get_mtr_raw_frame(hote.Handle(), i, &brute), ZSCAN_OK);
        CMTR_ProcessedFrame* encore = nullptr;
        ASSERT_EQ(ZSCAN_get_mtr_processed_frame(hote.Handle(), i, &encore), ZSCAN_OK);
        // As both calls give the same object, it is deleted once, through traitee; deleting encore
        // too would free it twice.
        EXPECT_EQ(encore, traitee) << "the same frame for every call";
        avecTrames += traitee != nullptr;
        // The magnetic record tells the print format: no optical value beside it.
        int32_t optique = -1;
        ASSERT_EQ(ZSCAN_get_aps_optical_par(hote.Handle(), i, &optique), ZSCAN_OK);
        EXPECT_EQ(optique, 0) << "document " << i;
        // The driver never releases them: the host does.
        delete traitee;
        // May be null, which delete accepts; a raw frame is not required of each document, whereas
        // the count below requires a processed one.
        delete brute;
    }
    EXPECT_EQ(avecTrames, nb);

    // One photo of the film scanned.
    const std::string motif = (sortie.path() / "aps%02d.jpg").string();
    ASSERT_EQ(ZSCAN_set_hr_output_formatstring(hote.Handle(), motif.c_str()), ZSCAN_OK);
    // Document 0 is scanned after its magnetic frames were deleted by the host, so the scan must
    // not need them.
    ASSERT_EQ(ZSCAN_set_selection_state(hote.Handle(), 0, ZSCANStateSelectedYes), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_scan(hote.Handle()), ZSCAN_OK);
    EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
              (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));
    char chemin[512] = {};
    ASSERT_EQ(ZSCAN_get_scanned_image_path(hote.Handle(), 0, sizeof chemin, chemin), ZSCAN_OK);
    EXPECT_EQ(testsupport::read_file(chemin).substr(0, 2), "\xFF\xD8") << chemin;
}

// A new framing of the kept strip asked once the host has chosen the scan's resolution is a cycle of that
// resolution: it begins and ends with the scan's messages, and the scanner takes the next order after it.
TEST(ZScanPrescan, ANewFramingAtAScanResolutionEndsWithTheScansMessages)
{
    enum class Cadrage
    {
        Auto,
        Manuel,
        Positions
    };
    struct Cas
    {
        const char* nom;
        ZSCANResolution resolution;
        Cadrage cadrage;
    };
    // Both scan resolutions are crossed with the three ways to ask for a framing, each on a new
    // host with its own prescan.
    const Cas cas[] = {
        {"middle, automatic", ZSCANResolutionMiddleScan, Cadrage::Auto},
        {"middle, manual", ZSCANResolutionMiddleScan, Cadrage::Manuel},
        {"middle, frame positions", ZSCANResolutionMiddleScan, Cadrage::Positions},
        {"high, automatic", ZSCANResolutionHighScan, Cadrage::Auto},
        {"high, manual", ZSCANResolutionHighScan, Cadrage::Manuel},
        {"high, frame positions", ZSCANResolutionHighScan, Cadrage::Positions},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        zscan::BuiltinAnalysis analyse;
        HoteZScan hote(ProfilPrescan(), PhotoNominale135);
        HoteZScan::Attend(1500);
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        ASSERT_EQ(ZSCAN_set_document_media(hote.Handle(), ZSCANDocMediaPos), ZSCAN_OK);
        const _GIAInterface record = analyse.Interface();
        ASSERT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
        ASSERT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
                  (std::vector<UINT>{UM_PRESCAN_BEGIN, UM_PRESCAN_END}));

        // Changed after the prescan and before the framing: the resolution in force when the
        // framing is asked decides which pair of messages the cycle posts.
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), c.resolution), ZSCAN_OK);
        const ZSCANFramePosition vues[] = {{300, 800}, {1300, 1800}};
        switch (c.cadrage)
        {
        case Cadrage::Auto:
            ASSERT_EQ(ZSCAN_recalculate_framing(hote.Handle(), ZSCANFramingTypeAuto), ZSCAN_OK);
            break;
        case Cadrage::Manuel:
            ASSERT_EQ(ZSCAN_recalculate_framing(hote.Handle(), ZSCANFramingTypeManual), ZSCAN_OK);
            break;
        case Cadrage::Positions:
            // At a prescan resolution this call posts its end only; at a scan resolution it must
            // post both messages like the other two ways.
            ASSERT_EQ(ZSCAN_set_frame_positions(hote.Handle(), 2, vues), ZSCAN_OK);
            break;
        }
        EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
                  (std::vector<UINT>{UM_SCAN_BEGIN, UM_SCAN_END}));
        const std::vector<std::string> textes = hote.Textes();
        // The right messages are not enough: this text must not appear among those the host has
        // gathered either.
        EXPECT_EQ(std::count_if(textes.begin(), textes.end(),
                                [](const std::string& t)
                                { return t.find("InitPhotoAvantLecture() a retourn") != std::string::npos; }),
                  0);
        // The cycle is over: the next prescan is taken.
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        // Back at the prescan resolution, the order must be accepted and run whole, which it could
        // not be if the framing had left its cycle open.
        EXPECT_EQ(ZSCAN_prescan(hote.Handle(), &record), ZSCAN_OK);
        EXPECT_EQ(MessagesSansTransferts(HoteZScan::MessagesDuCycle(hote.Fenetre())),
                  (std::vector<UINT>{UM_PRESCAN_BEGIN, UM_PRESCAN_END}));
    }
}
