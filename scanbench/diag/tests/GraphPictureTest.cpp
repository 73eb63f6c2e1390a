/*
 * Checks what a diagnostic test hands to its page or writes to disk, and which images it keeps.
 * The fixture's page draws a plain graph of whatever size it is asked for, so the picture tests
 * can follow a save from the graph's range, through the size requested from the page, to the JPEG
 * on disk. Other cases cover the switch position read from the simulated scanner, the log's
 * colours and the ownership of kept images.
 */
#include "DiagBench.h"

#include "measure/MeasureImage.h"
#include "rasterlib/Dib.h"

#include "platform/gdi_constants.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// The status command made to fail below, so that the switch position cannot be read.
constexpr std::uint8_t kGenConfig = 0x0A;

class GraphPictureTest : public ::testing::Test
{
  protected:
    GraphPictureTest()
    {
        bench.Serial();
        // Allocates a new image at each call and keeps no pointer to it, so releasing it falls to
        // the code that asked for the graph.
        bench.page.graph = [](int width, int height)
        {
            auto* image = new CDib(width, height, 24);
            image->Fill24Bits(RGB(200, 30, 30));
            return image;
        };
    }

    DiagBench bench;
};

// The upper ends given to SetGraphRange, then the pixel size the page should be asked for.
struct CasTaille
{
    double largeur, hauteur;
    int attenduLargeur, attenduHauteur;
};

TEST_F(GraphPictureTest, TheGraphIsSavedAtLeast1000By800AsAJpegBesideTheResults)
{
    // Each dimension is raised to its minimum on its own: 1001 by -300 keeps its width of 1001 and
    // gets a height of 800.
    const CasTaille cas[] = {{600, 400, 1000, 800}, {1200, 900, 1200, 900}, {1001, -300, 1001, 800}};
    CDiagnostic& test = bench.Test(37);
    fs::create_directories(test.GetResultFolder());
    for (const CasTaille& c : cas)
    {
        // Emptied for each case, so that a size of 1 proves one request per save.
        bench.page.graphSizes.clear();
        test.SetGraphRange(0, c.largeur, 0, c.hauteur);
        EXPECT_TRUE(test.SaveGraphPicture(nullptr, nullptr));
        ASSERT_EQ(bench.page.graphSizes.size(), 1u);
        EXPECT_EQ(bench.page.graphSizes[0], std::make_pair(c.attenduLargeur, c.attenduHauteur));
    }
    // Only the picture's size is raised; the page keeps the range as last given, negative end
    // included.
    EXPECT_EQ(bench.page.range, (std::vector<double>{0, 1001, 0, -300}));
    // The display name "135 Ratio RGB/IR" becomes one file name; the shown name stays.
    EXPECT_TRUE(fs::exists(test.GetResultFolder() + "Scanner_07-12-0042_135 Ratio RGB_IR.jpg"));
    EXPECT_EQ(test.Donne_Nom(), "135 Ratio RGB/IR");

    // The folder ends with a slash because the file name is appended to it directly.
    const std::string dossier = bench.r.root.file("pictures/");
    fs::create_directories(dossier);
    EXPECT_TRUE(test.SaveGraphPicture("Curve", dossier.c_str()));
    EXPECT_TRUE(fs::exists(dossier + "Curve.jpg"));
}

// Three separate causes give false: a folder that does not exist, a page without a graph to draw,
// and a test built without a page.
TEST_F(GraphPictureTest, AJpegThatCannotBeWrittenIsReportedAndTraced)
{
    CDiagnostic& test = bench.Test(36);
    const std::string absent = bench.r.root.file("missing/folder/");
    EXPECT_FALSE(test.SaveGraphPicture("Curve", absent.c_str()));
    EXPECT_TRUE(bench.r.Traced("#ERR ScanDiag   SauveJpeg(" + absent + "Curve.jpg) failed"));

    CMeasureImage image;
    EXPECT_FALSE(test.SaveMeasureImage(image, absent + "image.jpg"));

    bench.page.graph = nullptr;
    EXPECT_FALSE(test.SaveGraphPicture("Curve", nullptr));
    CDiagnostic sansPage(36, nullptr, &bench.Manager(), &bench.Manager());
    EXPECT_FALSE(sansPage.SaveGraphPicture("Curve", nullptr));
}

// The position found comes back through the second argument, and the result is 1 on a match, 0 on
// a mismatch and -1 when the read fails. The simulator's position is read first, so the later
// calls can be built from it.
TEST_F(GraphPictureTest, TheScsiSwitchPositionIsTheConfigurationsSecondByte)
{
    CDiagnostic& test = bench.Test(10);
    int position = -1;
    const int trouve = test.CheckScsiSwitchPosition(5, position);
    ASSERT_NE(trouve, -1);
    EXPECT_EQ(trouve, position == 5 ? 1 : 0);
    EXPECT_EQ(test.CheckScsiSwitchPosition(position, position), 1);
    EXPECT_EQ(test.CheckScsiSwitchPosition(position + 1, position), 0);
    bench.r.Sim().FailCommand(stillimage::kEscapeStatus, kGenConfig);
    EXPECT_EQ(test.CheckScsiSwitchPosition(5, position), -1);
}

TEST_F(GraphPictureTest, TheLogGoesToThePageWithItsColour)
{
    CDiagnostic& test = bench.Test(10);
    test.Log("plain", __FILE__, __LINE__);
    test.LogWithColour(CDiagnostic::COULEUR_ECHEC, "FAIL", __FILE__, __LINE__);
    ASSERT_EQ(bench.page.log.size(), 2u);
    EXPECT_EQ(bench.page.log[0].couleur, 0);
    EXPECT_EQ(bench.page.log[1].couleur, 10);
    EXPECT_EQ(bench.page.log[1].texte, "FAIL");
    // Without a page the text is dropped, so the bench's page still holds its two entries.
    CDiagnostic sansPage(10, nullptr, &bench.Manager(), &bench.Manager());
    sansPage.Log("nowhere", __FILE__, __LINE__);
    EXPECT_EQ(bench.page.log.size(), 2u);
}

} // namespace

namespace
{

// SetPhoto takes ownership even of an image it refuses, so the caller must not delete what it
// passed.
TEST(KeptImagesTest, EachEntryOwnsOneImageAndARunReleasesThemAll)
{
    DiagBench bench("tec", false);
    CDiagnostic& test = bench.Test(36);
    auto* first = new CDib(8, 8, 24);
    test.SetPhoto(0, 5, first);
    test.SelectPhoto(0, 5, true);
    EXPECT_EQ(test.GetPhoto(0, 5), first);
    EXPECT_TRUE(test.IsPhotoSelected(0, 5));
    auto* second = new CDib(4, 4, 24);
    test.SetPhoto(0, 5, second); // the first image goes
    EXPECT_EQ(test.GetPhoto(0, 5), second);
    test.SetPhoto(6, 0, new CDib(4, 4, 24)); // outside the tables: taken and freed
    test.SetPhoto(0, 100, new CDib(4, 4, 24));
    EXPECT_EQ(test.GetPhoto(6, 0), nullptr);
    EXPECT_FALSE(test.IsPhotoSelected(-1, 0));
    // The last valid entry, since 6 and 100 are already outside; it sits in another test to show
    // that the manager's release reaches both.
    bench.Test(37).SetPhoto(5, 99, new CDib(4, 4, 24));

    bench.Manager().FreeTestImages();
    EXPECT_EQ(test.GetPhoto(0, 5), nullptr);
    EXPECT_EQ(bench.Test(37).GetPhoto(5, 99), nullptr);
}

} // namespace
