/*
 * Checks the measuring classes against painted charts whose true geometry and levels are known.
 * Each test paints a chart with chosen options, reads it through CMeasureImage, CMeasureVector or
 * CDibBorderFinder, and compares the result with chart.truth or a formula. Edges and bars test the
 * spectrum, slanted edges the line fit, grey steps the histogram and borders, and crosses the
 * centre search.
 */
#include "measure/DibBorderFinder.h"
#include "measure/MeasureImage.h"
#include "measure/MeasureVector.h"

#include "PaintedChart.h"
#include "testcharts/TestCharts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

// The spectrum of the edge's column profile, derived, each bin over bin 0.
CMeasureVector EdgeTransfer(const CDib& picture)
{
    // Deriving the edge profile gives the blur's own shape, whose spectrum is the transfer. Bin 0
    // is the size of the step, so dividing by it removes the contrast and makes the first value 1.
    CMeasureVector profile = CMeasureImage(picture, 'A').Donne_MoyenneParColonne();
    profile.Derive(profile);
    CMeasureVector spectrum = profile.FftMagnitude();
    spectrum.MultiplyBy(1.0 / spectrum.Donne_Valeur(0));
    return spectrum;
}

class BoxEdgeTest : public ::testing::TestWithParam<int>
{
};

TEST_P(BoxEdgeTest, TransferIsTheBoxsOwn)
{
    const int radius = GetParam();
    const testcharts::Chart chart =
        PaintChart("step-edge", {{"width", 256}, {"position", 100}, {"blur", 1}, {"radius", radius}});
    const int box = int(chart.truth.number("box_width"));
    const CMeasureVector transfer = EdgeTransfer(chart.picture);
    ASSERT_EQ(transfer.Donne_Nombre(), 256);
    // The full spectrum is compared, including the mirrored upper half.
    for (int k = 0; k < 256; ++k)
        EXPECT_NEAR(transfer.Donne_Valeur(k), testcharts::BoxTransfer(box, k, 256), 1e-9) << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P(Radii, BoxEdgeTest, ::testing::Values(0, 1, 2, 3));

class GaussianEdgeTest : public ::testing::TestWithParam<double>
{
};

// The painted edge is rounded to 8 bits: its transfer follows the Gaussian's
// within 0.01 up to the Nyquist frequency.
TEST_P(GaussianEdgeTest, TransferFollowsTheGaussian)
{
    const double sigma = GetParam();
    // The edge lies between two pixels on purpose: a shift changes the phase of a spectrum but not
    // its magnitude, so the expected curve does not depend on the position.
    const testcharts::Chart chart =
        PaintChart("step-edge", {{"width", 512}, {"position", 200.3}, {"blur", 2}, {"sigma", sigma}});
    const CMeasureVector transfer = EdgeTransfer(chart.picture);
    ASSERT_EQ(transfer.Donne_Nombre(), 512);
    // For 512 samples, bin 256 is the Nyquist frequency, and k / 512.0 is the frequency in cycles
    // per pixel.
    for (int k = 0; k <= 256; ++k)
        EXPECT_NEAR(transfer.Donne_Valeur(k), testcharts::GaussianEdgeTransfer(sigma, k / 512.0), 0.01)
            << "bin " << k;
}

INSTANTIATE_TEST_SUITE_P(Sigmas, GaussianEdgeTest, ::testing::Values(0.8, 1.5, 3.0));

// Sharpness as the engine figures it: 400 x the largest bin other than 0, over bin 0.
double SharpnessRatio(const CMeasureVector& spectrum, int* at)
{
    CMeasureVector rest;
    rest.Extract(spectrum, 1, spectrum.Donne_Nombre() - 1);
    const double largest = rest.Donne_Maximum(at);
    *at += 1;
    return 400.0 * largest / spectrum.Donne_Valeur(0);
}

TEST(ChartReadingTest, BarsPeakAtTheirFundamentalAndBlurLowersTheSharpness)
{
    // The order matters: each entry must blur more than the one before, because the loop expects
    // the sharpness to fall every time.
    const std::vector<testcharts::Options> blurs = {
        {{"blur", 0}},
        {{"blur", 2}, {"sigma", 0.6}},
        {{"blur", 1}, {"radius", 1}},
        {{"blur", 2}, {"sigma", 1.5}},
        {{"blur", 2}, {"sigma", 2.5}},
    };
    // Larger than any real sharpness, so the first chart passes the comparison.
    double previous = 1e300;
    for (const testcharts::Options& blur : blurs)
    {
        testcharts::Options options = blur;
        options["width"] = 512;
        options["period"] = 16;
        const testcharts::Chart chart = PaintChart("bar-pattern", options);
        const CMeasureVector spectrum =
            CMeasureImage(chart.picture, 'A').Donne_MoyenneParColonne().FftMagnitude();
        int at = 0;
        const double sharpness = SharpnessRatio(spectrum, &at);
        // A period of 16 over 512 columns repeats 32 times, which puts the peak at bin 32.
        EXPECT_EQ(at, int(std::lround(chart.truth.number("fundamental") * 512))) << chart.truth.text("blur");
        EXPECT_LT(sharpness, previous) << chart.truth.text("blur");
        previous = sharpness;
    }
}

struct SlantCase
{
    double angle, x0, y0;
};

class SlantedEdgeTest : public ::testing::TestWithParam<SlantCase>
{
};

TEST_P(SlantedEdgeTest, RowCentroidsFitThePaintedLine)
{
    const SlantCase& c = GetParam();
    const testcharts::Chart chart = PaintChart(
        "slanted-edge", {{"width", 160}, {"height", 120}, {"angle", c.angle}, {"x0", c.x0}, {"y0", c.y0}});
    const CMeasureImage image(chart.picture, 'A');
    CMeasureVector centroids(image.Donne_Hauteur());
    for (int y = 0; y < image.Donne_Hauteur(); ++y)
    {
        CMeasureVector derivative;
        derivative.Derive(image.Donne_Ligne(y));
        double moment = 0.0;
        // The centroid of the derivative is the edge's position in that row, to a fraction of a
        // pixel: values of 50 at x = 1 and 150 at x = 2 give 350 / 200 = 1.75.
        for (int x = 0; x < derivative.Donne_Nombre(); ++x)
            moment += x * derivative.Donne_Valeur(x);
        centroids.SetValue(y, moment / derivative.Donne_Somme());
    }
    double slope = 0.0, offset = 0.0;
    centroids.LinearRegression(slope, offset);
    // The slope's tolerance is divided by the height, so that its error moves the line by at most
    // 0.05 pixel from the first row to the last.
    EXPECT_NEAR(slope, chart.truth.number("slope"), 0.05 / image.Donne_Hauteur());
    EXPECT_NEAR(offset, chart.truth.number("offset"), 0.05);
}

// The lines lean both ways, and one is exactly vertical.
INSTANTIATE_TEST_SUITE_P(Lines, SlantedEdgeTest,
                         ::testing::Values(SlantCase{5, 80.3, 60}, SlantCase{-8, 75.7, 10},
                                           SlantCase{2.5, 70, 0}, SlantCase{0, 81.25, 30},
                                           SlantCase{12, 50.5, 100}));

TEST(ChartReadingTest, GreyStepsGiveTheirAreasLevelsAndMedian)
{
    const testcharts::Chart chart = PaintChart("grey-wedge", {{"width", 240}, {"height", 30}, {"steps", 6}});
    const testcharts::Truth& truth = chart.truth;
    CMeasureImage grey(chart.picture, 'A');
    // An 'A' image holds three times the grey level, so a third brings the values back to the
    // chart's levels.
    grey.MultiplyBy(1.0 / 3.0);
    const CMeasureVector histogram = grey.Histogram(0, 255);
    const CMeasureVector profile = grey.Donne_MoyenneParColonne();
    double counted = 0.0, median = -1.0;
    for (int i = 0; i < int(truth.number("steps")); ++i)
    {
        const std::string patch = "patch" + std::to_string(i) + "_";
        const int level = int(truth.number(patch + "level"));
        EXPECT_EQ(histogram.Donne_Valeur(level), truth.number(patch + "area")) << patch;
        for (int x = int(truth.number(patch + "left")); x < int(truth.number(patch + "right")); ++x)
            EXPECT_NEAR(profile.Donne_Valeur(x), level, 1e-12) << patch << " column " << x;
        counted += truth.number(patch + "area");
        // The median is the first level whose running count passes half of the 7200 pixels. With
        // six equal patches of 1200, three reach just 3600, so the fourth decides. This needs the
        // levels to rise with the index.
        if (median < 0 && counted > 240 * 30 / 2)
            median = level;
    }
    EXPECT_EQ(histogram.Donne_Somme(), 240 * 30);
    // The median's half (50 percent) decides which columns are dark.
    int left = 0, right = 0, top = 0, bottom = 0;
    // The finder is given a pointer to a picture that is not const, and chart is const.
    testcharts::Chart copy = chart;
    ASSERT_TRUE(CDibBorderFinder(&copy.picture).FindBordersByHistogram(50, left, right, top, bottom));
    int firstBright = 0;
    // The left border is expected at the first patch that is not darker than half the median.
    while (truth.number("patch" + std::to_string(firstBright) + "_level") < int(median) / 2)
        ++firstBright;
    EXPECT_EQ(left, int(truth.number("patch" + std::to_string(firstBright) + "_left")));
    EXPECT_EQ(right, -1);
}

struct CrossCase
{
    const char* name;
    testcharts::Options options;
    bool found;
};

class CrossSearchTest : public ::testing::TestWithParam<CrossCase>
{
};

TEST_P(CrossSearchTest, FindsTheCentreAndChecksTheShape)
{
    testcharts::Options options = {{"width", 400}, {"height", 400}, {"cx", 190}, {"cy", 215}};
    // The case's options replace the defaults, so a case lists just what makes it different.
    for (const auto& [key, value] : GetParam().options)
        options[key] = value;
    testcharts::Chart chart = PaintChart("cross", options);
    const int cx = int(chart.truth.number("cx")), cy = int(chart.truth.number("cy"));
    const CDibBorderFinder finder(&chart.picture);
    // The area is off centre on purpose: its middle is 5 columns left of the cross and 5 rows
    // below it, so returning the middle would fail.
    const CRect area(cx - 70, cy - 70, cx + 60, cy + 80);
    CPoint centre;
    const bool found = chart.truth.number("dark") != 0 ? finder.FindDarkCross(area, centre)
                                                       : finder.FindBrightCross(area, centre);
    EXPECT_EQ(found, GetParam().found);
    // The candidate centre is stored whatever the check decides.
    EXPECT_EQ(centre, CPoint(cx, cy));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CrossSearchTest,
    ::testing::Values(
        CrossCase{"Dark", {}, true},
        CrossCase{"DarkThin", {{"thickness", 1}, {"arm_x", 30}, {"arm_y", 30}}, true},
        CrossCase{"DarkNoisy", {{"noise", 6}, {"seed", 3}}, true},
        CrossCase{"Bright", {{"dark", 0}, {"ground", 30}, {"cross", 220}}, true},
        CrossCase{
            "BrightNoisy", {{"dark", 0}, {"ground", 30}, {"cross", 220}, {"noise", 6}, {"seed", 9}}, true},
        CrossCase{
            "AtTheEdge", {{"cx", 40}, {"cy", 30}, {"arm_x", 20}, {"arm_y", 20}, {"thickness", 3}}, true},
        CrossCase{"ArmsTwoToOne", {{"arm_x", 60}, {"arm_y", 30}}, false},
        CrossCase{"GreyCorners", {{"corner_level", 40}}, false},
        CrossCase{
            "BrightGreyCorners", {{"dark", 0}, {"ground", 30}, {"cross", 220}, {"corner_level", 200}}, false},
        CrossCase{"ArmsBeyondReach", {{"arm_x", 130}, {"arm_y", 130}}, false},
        // A centre segment of mean 10 (3 x 10 = 30) gets thresholds of 60: a
        // ground of 61 ends the arms, one of 59 does not.
        CrossCase{
            "FloorEndsArmsAbove60", {{"cross", 10 / 3.0}, {"ground", 61 / 3.0}, {"thickness", 1}}, true},
        CrossCase{
            "FloorKeepsArmsBelow60", {{"cross", 10 / 3.0}, {"ground", 59 / 3.0}, {"thickness", 1}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartReadingTest, AnAreaPartlyOutsideCountsFromThePicture)
{
    testcharts::Chart chart = PaintChart("cross", {{"cx", 30}, {"cy", 40}, {"arm_x", 20}, {"arm_y", 20}});
    CPoint centre;
    EXPECT_TRUE(CDibBorderFinder(&chart.picture).FindDarkCross(CRect(-50, -20, 80, 90), centre));
    // The centre is counted from the picture's origin and not from the corner of the area, which
    // lies at -50, -20.
    EXPECT_EQ(centre, CPoint(30, 40));
    EXPECT_FALSE(CDibBorderFinder(&chart.picture).FindDarkCross(CRect(300, 300, 400, 400), centre));
}

} // namespace
