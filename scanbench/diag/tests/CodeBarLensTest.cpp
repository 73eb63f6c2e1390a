// The barcode lens check on the simulated scanner: the DX pass of each DX target caught, the two
// pictures composed, the interfaces measured on the sheet and judged against their window.
#include "CodeDxBench.h"

#include "../src/procedures/DiagnosticCodeDx.h"

#include "diag/OutilMesure.h"

#include "measure/MeasureSeries.h"
#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace codebarlenstest
{

using codedxbench::kBottomTarget;
using codedxbench::kTopTarget;

constexpr int kCodBarLens = 48;
constexpr int kPrescanTable = 0;

// The DX tracks seen from one side of the picture (downwards from row 0, or upwards from the last row):
// the first run of rows where marks alternate with the film's base along the row (the carrier's mask
// beside the tracks is dark all along, the film's base light all along). The middle of the run, where
// the interface between the two tracks lies; -1 without tracks.
double InterfaceRow(const CDib& image, bool fromTop)
{
    const int h = image.Height();
    std::vector<std::pair<int, int>> rows; // darkest and lightest green, from the side
    int light = 0;
    for (int k = 0; k < h / 2; ++k)
    {
        const int y = fromTop ? k : h - 1 - k;
        int darkest = 255;
        int lightest = 0;
        for (int x = 0; x < image.Width(); ++x)
        {
            const int green = image.PixelPtrTopLeft(x, y)[1];
            darkest = std::min(darkest, green);
            lightest = std::max(lightest, green);
        }
        rows.emplace_back(darkest, lightest);
        light = std::max(light, lightest);
    }
    int first = -1;
    int last = -1;
    for (int k = 0; k < static_cast<int>(rows.size()); ++k)
    {
        const auto [darkest, lightest] = rows[std::size_t(k)];
        if (darkest >= light / 3 || lightest <= 2 * light / 3)
        {
            if (first >= 0 && k - last > 3)
                break;
            continue;
        }
        if (first < 0)
            first = k;
        last = k;
    }
    if (first < 0)
        return -1.0;
    const double middle = (first + last + 1) / 2.0;
    return fromTop ? middle : h - middle;
}

class CodeBarLens : public ::testing::Test
{
  protected:
    // The technician places the top cross on the interface in the picture's upper half and the bottom
    // one on the interface in its lower half; the sheet gives their offsets from the picture's sides.
    void MeasuresAtTheSheet()
    {
        b.Bench().op.reponsesMesures.push_back(
            [this](CDiagnostic& test)
            {
                ASSERT_EQ(test.Donne_Outils().size(), 1u);
                SOutilMesure& outil = *test.Donne_Outils().front();
                const CDib& image = *outil.Donne_Image();
                const int h = image.Height();
                top = InterfaceRow(image, true);
                bottom = InterfaceRow(image, false);
                height = h;
                outil.decalageHautDx = static_cast<int>(top);
                outil.decalageBasDx = static_cast<int>(h - bottom);
            });
    }

    codedxbench::DxBench b;
    double top = -1;
    double bottom = -1;
    int height = 0;
};

// The bottom target's pass first, the top target's after: the composed picture shows the top one's
// interface in its upper half and the bottom one's in its lower half, where the operator measures them.
TEST_F(CodeBarLens, ComposesBothPassesAndJudgesTheMeasuredInterfaces)
{
    b.LoadAtPrompt("dx-135-bottom");
    b.LoadAtPrompt("dx-135-top");
    MeasuresAtTheSheet();
    CDiagnostic& test = b.motor.RunToTheEnd(kCodBarLens);
    EXPECT_FALSE(test.IsRunning());
    EXPECT_EQ(b.Bench().op.medias, (std::vector<std::string>{kBottomTarget, kTopTarget}));
    EXPECT_EQ(b.Count(WM_APP + 2), 2);

    ASSERT_EQ(b.Bench().op.feuilles.size(), 1u);
    EXPECT_EQ(b.Bench().op.feuilles[0].genre, 11u);
    EXPECT_EQ(b.Bench().op.feuilles[0].legende, "135 Offset Dx Interfaces");
    ASSERT_EQ(b.Bench().op.seriesFeuilles.size(), 1u);
    const CDiagnostic::SSerieFeuille& serie = b.Bench().op.seriesFeuilles[0];
    EXPECT_EQ(serie.codeBarreBas, &b.Bench().Manager().Donne_SerieCodeBarreBas());
    EXPECT_EQ(serie.codeBarreHaut, &b.Bench().Manager().Donne_SerieCodeBarreHaut());
    EXPECT_EQ(serie.historique, 1);
    EXPECT_DOUBLE_EQ(serie.hauteurCodeBarre, 0.8);

    ASSERT_GT(top, 0) << "no interface in the upper half";
    ASSERT_GT(bottom, 0) << "no interface in the lower half";
    EXPECT_LT(top, height / 4.0);
    EXPECT_GT(bottom, height * 3 / 4.0);
    EXPECT_EQ(test.GetMeasure("TopDXOffset"), static_cast<int>(top));
    EXPECT_EQ(test.GetMeasure("BottomDXOffset"), static_cast<int>(height - bottom));
    EXPECT_DOUBLE_EQ(test.GetMeasure("DxHeight"), 8.0);
    EXPECT_EQ(b.Logged("Distance edge - Top DX : " + std::to_string(static_cast<int>(top))), 1);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat() << " top " << top << " bottom "
                                   << height - bottom;
    EXPECT_EQ(test.Donne_Resultat(), "OK");
}

// A plain film at the top interface's prompt shows its tracks too far under the picture's top: the
// lens must be moved.
TEST_F(CodeBarLens, TracksOutsideTheWindowFail)
{
    b.LoadAtPrompt("dx-135-bottom");
    b.LoadAtPrompt("135-neg-24");
    MeasuresAtTheSheet();
    CDiagnostic& test = b.motor.RunToTheEnd(kCodBarLens);
    ASSERT_GT(top, 0);
    EXPECT_GT(top, 41);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Fail: Modify cod bar lens position");
}

// Without a pre-prescan caught there is nothing to measure.
TEST_F(CodeBarLens, NoPrePrescanFails)
{
    for (const int pass : {0, 1})
    {
        CDiagnostic& test = b.Bench().Test(kCodBarLens);
        test.ReleaseImages();
        test.Affecte_Resultat("");
        test.SetStateRunning();
        test.Affecte_EtapeAcquisition(pass);
        test.VerifiePositionCodBarLens(nullptr);
        EXPECT_TRUE(test.IsRejected()) << pass;
        EXPECT_EQ(test.Donne_Resultat(), "Fail: unable to catch preprescan") << pass;
    }
}

// The operator cancels at the top target's prompt: one pass only.
TEST_F(CodeBarLens, CancelAtTheSecondTargetFails)
{
    b.LoadAtPrompt("dx-135-bottom");
    b.LoadAtPrompt("", false);
    CDiagnostic& test = b.motor.RunToTheEnd(kCodBarLens);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Fail: user aborted");
    EXPECT_EQ(b.Count(WM_APP + 2), 1);
    EXPECT_TRUE(b.Bench().op.feuilles.empty());
}

// The offsets the operator measured against the window of the interfaces' height; the checks' window
// is two pixels wider on each side.
TEST(CodeBarLensWindow, TheMeasuredOffsetsMustLieInTheWindow)
{
    const struct
    {
        double height;
        int category;
        int top;
        int bottom;
        bool accepted;
    } cases[] = {
        {0.8, 0, 33, 41, true},
        {0.8, 0, 32, 37, false},
        {0.8, 0, 37, 42, false},
        {0.8, 2, 31, 43, true},
        {0.8, 2, 30, 37, false},
        {0.8, 3, 42, 37, false},
        {1.0, 0, 41, 51, true},
        {1.0, 0, 40, 45, false},
        // No height entered: no window.
        {0.0, 0, 33, 41, false},
    };
    for (const auto& c : cases)
    {
        const codedx::SFenetre window = codedx::FenetreCodeBarLens(c.height, c.category);
        EXPECT_EQ(window.Contient(c.top) && window.Contient(c.bottom), c.accepted)
            << c.height << " " << c.category << " " << c.top << " " << c.bottom;
    }
    // A value just inside the check's window is outside the test's.
    EXPECT_TRUE(codedx::FenetreCodeBarLens(0.8, 2).Contient(42));
    EXPECT_FALSE(codedx::FenetreCodeBarLens(0.8, 0).Contient(42));
}

} // namespace codebarlenstest
