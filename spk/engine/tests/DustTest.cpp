/*
 * Checks dust detection and correction through the engine's public calls, then the neighbour fill
 * on its own. The engine tests paint spots into a PlanarImage, run a detection or a whole cycle,
 * and compare the outcome with copies taken before. The fill tests pass two sets of planes and bit
 * maps straight to neighbourFill, and read from the returned pointer how many passes it took.
 */
#include "EngineImage.h"
#include "MapText.h"
#include "NeighbourFill.h"

#include "dre/DreEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dre::test
{
namespace
{

// Runs detection alone and answers the number of set pixels in the defect map, or -1 when
// detection does not succeed. The codes of the set-up calls are not looked at here.
int countDefects(const PlanarImage& image, const DreRegion& region, std::initializer_list<DreParam> params)
{
    DreContext context;
    image.init(&context, DRE_DUST);
    DRE_set_region(&context, region.x0, region.y0, region.x1, region.y1);
    DRE_set_params(&context, params);
    int count = -1;
    // DRE_detect takes a mutable pointer, hence the cast on the samples of a const image.
    if (DRE_detect(&context, const_cast<std::uint16_t*>(image.samples().data())) == DRE_OK)
    {
        // The map belongs to the context, so it is counted before DRE_release.
        const DreBitMap* map = context.defectMap;
        count = 0;
        for (int y = 0; y < map->height; ++y)
            for (int x = 0; x < map->width; ++x)
                count += mapGet(map, x, y);
    }
    DRE_release(&context);
    return count;
}

struct CandidateCase
{
    int red, green, blue;
    bool found;
};

class DustCandidates : public ::testing::TestWithParam<CandidateCase>
{
};

// With adaptation off and a dark threshold of 200 only a pixel whose three
// channels are all at most 200 can become a dark defect.
TEST_P(DustCandidates, DarkThresholdHoldsForEveryChannel)
{
    PlanarImage image(40, 40);
    image.fill(1000, 1000, 1000);
    // A single pixel inside the region differs from the field of 1000. Polarity 0 looks for dark
    // defects, and with dilation factor 1 a found pixel is counted as one, not as a grown patch.
    image.paint(20, 20, 20, 20, GetParam().red, GetParam().green, GetParam().blue);
    const int found =
        countDefects(image, {10, 10, 29, 29}, {{DRE_DUST_POLARITY, 0}, {DRE_DUST_DILATION_FACTOR, 1}});
    EXPECT_EQ(found, GetParam().found ? 1 : 0);
}

// 199 passes below the limit of 200; 201 is tried in the last and in the first channel, so a test
// of one channel alone would not satisfy the table.
INSTANTIATE_TEST_SUITE_P(Example, DustCandidates,
                         ::testing::Values(CandidateCase{150, 180, 199, true},
                                           CandidateCase{150, 180, 201, false},
                                           CandidateCase{201, 180, 150, false}));

TEST(DustDetection, AFlatRegionHasNoDefectAndIsLeftAsItWas)
{
    PlanarImage image(40, 40);
    // The darkest sample possible is 1200 - 15 = 1185, above the dark threshold of 900 used below,
    // so the texture offers no dark candidate.
    image.paintTexture(1200, 9);
    const PlanarImage before = image;
    EXPECT_EQ(countDefects(image, {5, 5, 30, 30}, {{DRE_DUST_POLARITY, 0}, {DRE_DUST_DARK_THRESHOLD, 900}}),
              0);
    ASSERT_EQ(dustCycle(image, {5, 5, 30, 30}, {{DRE_DUST_POLARITY, 0}, {DRE_DUST_DARK_THRESHOLD, 900}}),
              DRE_OK);
    // The whole image is compared, so the cycle must also write the region back bit for bit.
    EXPECT_EQ(image.samples(), before.samples());
}

struct PolarityCase
{
    const char* what;
    int polarity;
    bool darkRepaired;
    bool lightRepaired;
};

class DustPolarity : public ::testing::TestWithParam<PolarityCase>
{
};

// A textured 12-bit region with a dark and a light 3 x 3 spot; a repaired spot
// ends within 60 of the unspotted image (the texture's ramp and noise over the
// fill window), one left alone keeps its values.
TEST_P(DustPolarity, FindsAndFillsTheSpotsOfItsPolarity)
{
    PlanarImage clean(64, 48);
    // The texture spans at most 1485 to 1888 here (1500 + 200 + 126 + 47 + 15), which keeps it
    // clear of the dark threshold of 1000 and far below the light spot.
    clean.paintTexture(1500, 11);
    PlanarImage image = clean;
    image.paint(20, 20, 22, 22, 100, 150, 200);
    image.paint(40, 25, 42, 27, 3800, 3900, 4000);
    // dustCycle repairs in place, so the unrepaired state has to be kept before it runs.
    const PlanarImage spotted = image;
    ASSERT_EQ(dustCycle(image, {8, 8, 55, 39},
                        {{DRE_DUST_POLARITY, GetParam().polarity},
                         {DRE_DUST_DARK_THRESHOLD, 1000},
                         {DRE_DUST_LIGHT_THRESHOLD, 100}}),
              DRE_OK);
    const int darkError = largestDifference(image, clean, 20, 20, 22, 22);
    const int lightError = largestDifference(image, clean, 40, 25, 42, 27);
    // A repaired spot is measured against the clean image, one of the other polarity against the
    // spotted image, where not a single sample may differ.
    if (GetParam().darkRepaired)
        EXPECT_LE(darkError, 60) << GetParam().what;
    else
        EXPECT_EQ(largestDifference(image, spotted, 20, 20, 22, 22), 0) << GetParam().what;
    if (GetParam().lightRepaired)
        EXPECT_LE(lightError, 60) << GetParam().what;
    else
        EXPECT_EQ(largestDifference(image, spotted, 40, 25, 42, 27), 0) << GetParam().what;
    // Far from both spots nothing moves.
    EXPECT_EQ(largestDifference(image, spotted, 0, 0, 63, 15), 0) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Polarities, DustPolarity,
                         ::testing::Values(PolarityCase{"dark", 0, true, false},
                                           PolarityCase{"light", 1, false, true},
                                           PolarityCase{"both", 2, true, true}));

TEST(DustCorrection, RepairsATargetTwiceTheSourceSize)
{
    PlanarImage clean(48, 40);
    clean.paint(0, 0, 47, 39, 2000, 2100, 2200);
    PlanarImage source = clean;
    // The 2 x 2 spot at (20, 18) becomes the 4 x 4 block (40, 36) to (43, 39) in the doubled
    // target.
    source.paint(20, 18, 21, 19, 3900, 3900, 3900);
    PlanarImage target = source.enlarged(2);
    const PlanarImage spottedTarget = target;

    DreContext context;
    ASSERT_EQ(source.init(&context, DRE_DUST), DRE_OK);
    ASSERT_EQ(DRE_set_region(&context, 10, 10, 33, 29), DRE_OK);
    // Detection reads the small source and correction writes the large target. The target is set
    // up in between, because doing so ends the detection stage and maps the region.
    ASSERT_EQ(DRE_detect(&context, source.data()), DRE_OK);
    ASSERT_EQ(target.initTarget(&context, DRE_DUST), DRE_OK);
    EXPECT_EQ(context.targetRegion.x0, 20);
    // An inclusive end maps to the last pixel of its block: 29 x 2 + 1 = 59.
    EXPECT_EQ(context.targetRegion.y1, 59);
    ASSERT_EQ(DRE_correct(&context, target.data()), DRE_OK);
    EXPECT_EQ(DRE_release(&context), DRE_OK);

    const PlanarImage cleanTarget = clean.enlarged(2);
    EXPECT_EQ(largestDifference(target, cleanTarget, 40, 36, 43, 39), 0); // flat field: an exact fill
    // Rows 0 to 19 lie above the target region, which starts at row 20.
    EXPECT_EQ(largestDifference(target, spottedTarget, 0, 0, 95, 19), 0);
}

TEST(NeighbourFill, AThreeByThreeDefectInAFlatFieldFillsInOnePass)
{
    const int w = 9, h = 9;
    // Planes lie one after another, so a sample is at c * w * h + y * w + x. The second set starts
    // at 0, which shows later whether a pass wrote each pixel and not just the defects.
    std::vector<Sample> current(3 * w * h, 500), next(3 * w * h, 0);
    for (int c = 0; c < 3; ++c)
        for (int y = 3; y <= 5; ++y)
            for (int x = 3; x <= 5; ++x)
                current[c * w * h + y * w + x] = 4000;
    MapBlock defects(w, h), spare(w, h);
    mapFillRect(defects, 3, 3, 5, 5, 1);
    Sample* result = nullptr;
    // The window is 5 x 5, and 6 valid pixels are needed, or 3 at the border. Even the middle
    // defect (4, 4) sees 25 - 9 = 16 valid pixels, so nothing waits for a second pass.
    ASSERT_EQ(neighbourFill(current.data(), next.data(), w, h, {defects, spare, nullptr, nullptr},
                            {5, 5, 6, 3}, &result),
              DRE_OK);
    EXPECT_EQ(result, next.data()); // the first pass's planes: no second pass ran
    // The spare map receives the defects still open after a pass; none are left.
    EXPECT_TRUE(mapAllClear(spare));
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < w * h; ++i)
            ASSERT_EQ(result[c * w * h + i], 500);
}

TEST(NeighbourFill, ABorderPixelNeedsOnlyThreeValidPixels)
{
    const int w = 9, h = 9;
    std::vector<Sample> current(3 * w * h, 0), next(3 * w * h, 0);
    auto paint = [&](int x, int y, int v)
    {
        for (int c = 0; c < 3; ++c)
            current[c * w * h + y * w + x] = static_cast<Sample>(v);
    };
    // The corner pixel's clipped window (0..2, 0..2) holds three valid pixels.
    MapBlock defects({"XXX......", "XX.......", "X........", ".........", ".........", ".........",
                      ".........", ".........", "........."});
    MapBlock spare(w, h);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            paint(x, y, 100);
    // A different value at the farthest valid pixel makes the weighting visible in the result.
    paint(2, 2, 400);
    Sample* result = nullptr;
    ASSERT_EQ(neighbourFill(current.data(), next.data(), w, h, {defects, spare, nullptr, nullptr},
                            {5, 5, 6, 3}, &result),
              DRE_OK);
    EXPECT_EQ(result, next.data());
    const double near = 1.0 / std::sqrt(5.0);
    const double far = 1.0 / std::sqrt(8.0);
    // Valid pixels are weighted by the inverse of their distance. (2, 1) and (1, 2) lie at the
    // root of 5, (2, 2) at the root of 8: (0.894 x 100 + 0.354 x 400) / 1.248 = 184.99, rounded to
    // 185.
    const int expected = static_cast<int>((2 * near * 100 + far * 400) / (2 * near + far) + 0.5);
    EXPECT_EQ(result[0], expected);

    // Asking four at the border leaves the corner to the second pass.
    MapBlock again({"XXX......", "XX.......", "X........", ".........", ".........", ".........", ".........",
                    ".........", "........."});
    ASSERT_EQ(neighbourFill(current.data(), next.data(), w, h, {again, spare, nullptr, nullptr}, {5, 5, 6, 4},
                            &result),
              DRE_OK);
    // With only three valid pixels the corner is passed over at first; the second pass can use
    // neighbours filled by the first and writes into the planes that were the input.
    EXPECT_EQ(result, current.data()); // two passes: the planes swapped once
}

TEST(NeighbourFill, ValidPixelsCanComeFromAColourClassMap)
{
    const int w = 7, h = 7;
    std::vector<Sample> current(3 * w * h, 100), next(3 * w * h, 0);
    for (int c = 0; c < 3; ++c)
        for (int x = 0; x < w; ++x)
            current[c * w * h + 2 * w + x] = 900; // row 2 is the only class row
    MapBlock defects(w, h), spare(w, h), classFirst(w, h), classSecond(w, h);
    mapPut(defects, 3, 3, 1);
    // With a class map given, only its pixels serve as sources. The window of (3, 3) covers
    // columns 1 to 5 of row 2, exactly the 5 pixels asked for.
    mapFillRect(classFirst, 0, 2, 6, 2, 1);
    Sample* result = nullptr;
    ASSERT_EQ(neighbourFill(current.data(), next.data(), w, h, {defects, spare, classFirst, classSecond},
                            {5, 5, 5, 3}, &result),
              DRE_OK);
    // Exactly 900: any neighbour of value 100 taken into the average would lower it.
    EXPECT_EQ(result[3 * w + 3], 900);
    // The filled pixel joins the class in the second map, so a following pass could draw on it.
    EXPECT_EQ(mapGet(classSecond, 3, 3), 1);
}

} // namespace
} // namespace dre::test
