#include "CatchesTestSupport.h"
#include "ScanTestSupport.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

namespace
{

constexpr int DOCUMENT = 2;

// A middle scan with infrared defect removal of the documents given, the client registered (or
// not) before it starts.
void Scan(ScanSimule& c, CScannerInterface* client, std::initializer_list<int> documents)
{
    c.Prepare(2);
    c.Selectionne(documents);
    c.Scanner().Affecte_EtatSpk(true, 0);
    c.Scanner().Affecte_ScannerInterface(client);
    ASSERT_TRUE(c.Scanner().Scan());
    ASSERT_EQ(Suite(c.Messages()), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
}

struct SCasFlags
{
    const char* nom;
    std::function<void(CInterfaceEnregistreuse&)> reglage;
    bool inscrit;
    std::vector<int> slots;
    bool analyseEcrit = false; // the analysis writes the photo's file: no JPEG is made
};

void PrintTo(const SCasFlags& cas, std::ostream* os)
{
    *os << cas.nom;
}

class CatchesScan : public testing::TestWithParam<SCasFlags>
{
};

} // namespace

// Only the stages whose flag is set are caught, in the order of the photo's treatment, and nothing
// at all without a registered client; the photo is saved either way. The finished image is caught
// only when the driver makes the JPEG.
TEST_P(CatchesScan, CatchOnlyTheFlaggedStagesOfARegisteredClient)
{
    const SCasFlags& cas = GetParam();
    CInterfaceEnregistreuse client;
    cas.reglage(client);
    ScanSimule c;
    c.Analyse().ecritFichier = cas.analyseEcrit;
    ASSERT_NO_FATAL_FAILURE(Scan(c, cas.inscrit ? &client : nullptr, {DOCUMENT}));
    EXPECT_EQ(client.Slots(), cas.slots);
    EXPECT_EQ(std::filesystem::exists(c.Image(DOCUMENT)), !cas.analyseEcrit);
    c.Scanner().Affecte_ScannerInterface(nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, CatchesScan,
    testing::Values(SCasFlags{"Defaut", [](CInterfaceEnregistreuse&) {}, true, {7}},
                    SCasFlags{"SansBrutNiInfrarougeBrut",
                              [](CInterfaceEnregistreuse& c)
                              {
                                  c.CapteTout(true);
                                  c.Affecte_CatchRawScan(false);
                                  c.Affecte_CatchRawScanDib(false);
                                  c.Affecte_CatchIRRaw(false);
                              },
                              true,
                              {3, 9, 7}},
                    SCasFlags{"NonInscrit", [](CInterfaceEnregistreuse& c) { c.CapteTout(true); }, false, {}},
                    SCasFlags{"AnalyseEcrivantLeFichier", [](CInterfaceEnregistreuse&) {}, true, {}, true}),
    [](const testing::TestParamInfo<SCasFlags>& info) { return std::string(info.param.nom); });

// Every stage of a scanned infrared photo, on the treatment thread: the composed planes, their
// bitmap, the image before defect removal, the infrared image raw and rebuilt, the finished image,
// each of the photo's size and numbers. The finished image is the one then saved.
TEST(CatchesScan, EveryStageOfAPhotoIsCaughtInTheTreatmentsOrderAndTheFinishedImageIsTheOneSaved)
{
    CInterfaceEnregistreuse client;
    client.CapteTout(true);
    std::vector<std::uint16_t> plans;
    std::size_t ecartsBrut = 0;
    std::size_t pixelsBrut = 0;
    client.surImage = [&](int slot, const ALGImage& image)
    {
        if (slot == 6 && image.pPixels)
        {
            const auto* valeurs = static_cast<const std::uint16_t*>(image.pPixels);
            plans.assign(valeurs, valeurs + image.nByteSize / 2);
        }
    };
    client.surDib = [&](int slot, CDib& image)
    {
        if (slot == 4 && !plans.empty())
        {
            // Each sample of the planes over 16, as the driver's other bitmaps hold their pixels:
            // blue, green, red, the first row first in memory.
            const std::size_t plan = plans.size() / 3;
            for (int y = 0; y < image.Height(); y += 7)
                for (int x = 0; x < image.Width(); x += 5)
                {
                    const unsigned char* p = image.GetBits() + y * image.Pitch() + 3 * x;
                    for (std::size_t c = 0; c < 3; ++c)
                    {
                        const std::size_t i =
                            (2 - c) * plan + static_cast<std::size_t>(y) * image.Width() + x;
                        ecartsBrut += p[c] != std::min(255, plans[i] >> 4);
                        ++pixelsBrut;
                    }
                }
        }
        if (slot == 7)
            for (int y = 0; y < image.Height(); ++y)
                for (int x = 0; x < image.Width(); ++x)
                {
                    unsigned char* p = image.PixelPtr(x, y);
                    p[0] = 40; // blue, green, red
                    p[1] = 120;
                    p[2] = 200;
                }
    };
    ScanSimule c;
    ASSERT_NO_FATAL_FAILURE(Scan(c, &client, {DOCUMENT}));

    const std::vector<SCatch> catches = client.Catches();
    ASSERT_EQ(client.Slots(), (std::vector<int>{6, 4, 3, 8, 9, 7}));
    for (const SCatch& catchPhoto : catches)
    {
        EXPECT_EQ(catchPhoto.thread, catches.front().thread);
        EXPECT_EQ(catchPhoto.index, DOCUMENT);
        // The planes come without the photo's place in the scan.
        EXPECT_EQ(catchPhoto.position, catchPhoto.slot == 6 ? -1 : 0) << catchPhoto.slot;
    }
    EXPECT_NE(catches.front().thread, std::this_thread::get_id());

    // Composition at middle scan: 4 pixels a prescan pixel, across and along.
    const SDocumentScan document = c.Documents()(DOCUMENT);
    const int largeur = document.nHauteur * 4;
    const int hauteur = document.nLargeur * 4;
    const SCatch& brut = catches[0];
    EXPECT_EQ(brut.flags, 0xEFu);
    EXPECT_EQ(brut.format, 0x88010010u);
    EXPECT_EQ(brut.largeur, largeur);
    EXPECT_EQ(brut.hauteur, hauteur);
    EXPECT_EQ(brut.octets, static_cast<std::uint32_t>(largeur * hauteur * 6));
    EXPECT_EQ(brut.octetsPlan, static_cast<std::uint32_t>(largeur * hauteur * 2));
    EXPECT_EQ(brut.canaux, 3u);
    EXPECT_EQ(catches[1].bits, 24);
    EXPECT_EQ(catches[1].largeur, largeur);
    EXPECT_EQ(catches[1].hauteur, hauteur);
    ASSERT_GT(pixelsBrut, 0u);
    EXPECT_EQ(ecartsBrut, 0u);

    // The rest at the size of the saved photo: colour in 24 bits, infrared in 8.
    ImageDecodee jpeg;
    ASSERT_TRUE(DecodeJpeg(c.Image(DOCUMENT), jpeg));
    for (std::size_t i = 2; i < catches.size(); ++i)
    {
        SCOPED_TRACE(catches[i].slot);
        EXPECT_EQ(catches[i].bits, catches[i].slot == 8 || catches[i].slot == 9 ? 8 : 24);
        EXPECT_EQ(catches[i].largeur, jpeg.largeur);
        EXPECT_EQ(catches[i].hauteur, jpeg.hauteur);
    }
    // The image before defect removal is written beside the photos while it is caught.
    EXPECT_TRUE(std::filesystem::exists(c.Dossier() + "ScanBeforeIR_0002.bmp"));
    // What the client painted on the finished image is what was saved.
    double somme[3] = {};
    for (std::size_t p = 0; p < jpeg.rgb.size(); p += 3)
        for (int k = 0; k < 3; ++k)
            somme[k] += jpeg.rgb[p + k];
    const double pixels = static_cast<double>(jpeg.rgb.size() / 3);
    EXPECT_NEAR(somme[0] / pixels, 200, 2);
    EXPECT_NEAR(somme[1] / pixels, 120, 2);
    EXPECT_NEAR(somme[2] / pixels, 40, 2);
    c.Scanner().Affecte_ScannerInterface(nullptr);
}

// Each photo of a scan gives its finished image with its place in the scan and its document.
TEST(CatchesScan, EachPhotoIsCaughtWithItsPlaceInTheScanAndItsDocument)
{
    CInterfaceEnregistreuse client;
    ScanSimule c;
    ASSERT_NO_FATAL_FAILURE(Scan(c, &client, {1, 3}));
    const std::vector<SCatch> catches = client.Catches();
    ASSERT_EQ(client.Slots(), (std::vector<int>{7, 7}));
    EXPECT_EQ(catches[0].position, 0);
    EXPECT_EQ(catches[1].position, 1);
    EXPECT_EQ((std::set<int>{catches[0].index, catches[1].index}), (std::set<int>{1, 3}));
    c.Scanner().Affecte_ScannerInterface(nullptr);
}
