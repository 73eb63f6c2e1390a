/*
 * Runs the red-eye stage end to end on a synthetic face: a flat skin colour with red discs as
 * pupils. runEye takes a context through set-up, detection, reading of the blobs and parameters,
 * correction and release, and hands the results back in an EyeRun. A region of a single pixel
 * selects point mode with one blob sought, while a larger region seeks two. Correction works in
 * place unless a separate target is given, so tests that compare pixels keep a copy made
 * beforehand. The remaining tests cover the working level, targets of another size and the order
 * in which queries are allowed.
 */
#include "EngineImage.h"

#include "dre/DreRedEye.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace dre::test
{
namespace
{

constexpr int kFaceSkin[3] = {180, 140, 120}; // red / green below 1.6: never red enough
// Red is 200 / 40 = 5 times the other channels, far above the level of 1.6.
constexpr int kPupil[3] = {200, 40, 40};

// Pixels at exactly the radius belong to the disc. Radius 4 therefore gives 9 + 2 * (7 + 7 + 5 +
// 1) = 49 pixels, the count the tests expect of a blob.
void disc(PlanarImage& image, int cx, int cy, int radius, const int colour[3])
{
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                image.paint(x, y, x, y, colour[0], colour[1], colour[2]);
}

PlanarImage face()
{
    PlanarImage image(100, 80, 8);
    image.fill(kFaceSkin[0], kFaceSkin[1], kFaceSkin[2]);
    return image;
}

struct EyeRun
{
    // -99 marks a step that did not run: correct keeps it when detection fails.
    int detect = -99;
    int correct = -99;
    DreBlobResult blobs[2] = {};
    DreEyeParams params{};
};

// Detection on source, correction on target (source itself when null).
EyeRun runEye(PlanarImage& source, PlanarImage* target, const DreRegion& region,
              std::initializer_list<DreParam> params = {})
{
    // The checks in here are EXPECT_ ones: ASSERT_ returns without a value, which a function
    // returning EyeRun cannot do, and it would also skip the release.
    EyeRun run;
    DreContext context;
    EXPECT_EQ(source.init(&context, DRE_RED_EYE), DRE_OK);
    EXPECT_EQ(DRE_set_region(&context, region.x0, region.y0, region.x1, region.y1), DRE_OK);
    EXPECT_EQ(DRE_set_params(&context, params), DRE_OK);
    run.detect = DRE_detect(&context, source.data());
    if (run.detect == DRE_OK)
    {
        // The second pointer must be given when two blobs are sought, or the call is refused. With
        // one sought, blobs[1] keeps its zeros.
        EXPECT_EQ(
            DRE_get_blobs(&context, &run.blobs[0], context.eye.blobCount == 2 ? &run.blobs[1] : nullptr),
            DRE_OK);
        DRE_get_eye_params(&context, &run.params);
        PlanarImage& repaired = target ? *target : source;
        // The same context is carried over to the target, so the blobs found on source steer the
        // correction there.
        EXPECT_EQ(repaired.initTarget(&context, DRE_RED_EYE), DRE_OK);
        run.correct = DRE_correct(&context, repaired.data());
    }
    EXPECT_EQ(DRE_release(&context), DRE_OK);
    return run;
}

// Neighbouring channels may differ by one step for rounding. Bare skin fails at once, with red 40
// above green.
bool grey(const PlanarImage& image, int x, int y)
{
    return std::abs(image.at(0, x, y) - image.at(1, x, y)) <= 1 &&
           std::abs(image.at(1, x, y) - image.at(2, x, y)) <= 1;
}

// The middle between the largest and smallest channel, as in HLS: 120 for the pupil colour.
// Starting lo at 255 suits 8-bit images only.
int lightness(const PlanarImage& image, int x, int y)
{
    int hi = 0, lo = 255;
    for (int c = 0; c < 3; ++c)
    {
        hi = std::max(hi, image.at(c, x, y));
        lo = std::min(lo, image.at(c, x, y));
    }
    return (hi + lo) / 2;
}

TEST(RedEyePoint, FindsThePupilNearThePointAndRetonesIt)
{
    PlanarImage image = face();
    disc(image, 50, 40, 4, kPupil);
    const PlanarImage before = image;
    // The disc begins at column 46, so the point itself lies on skin and the pupil has to be
    // searched for.
    const EyeRun run = runEye(image, nullptr, {45, 40, 45, 40}); // just left of the pupil
    ASSERT_EQ(run.detect, DRE_OK);
    ASSERT_EQ(run.correct, DRE_OK);
    EXPECT_EQ(run.blobs[0].count, 49);
    EXPECT_EQ(run.blobs[0].centreX, 50);
    EXPECT_EQ(run.blobs[0].centreY, 40);
    EXPECT_EQ(run.blobs[0].xMin, 46);
    EXPECT_TRUE(grey(image, 50, 40));
    EXPECT_LT(lightness(image, 50, 40), lightness(before, 50, 40));
    EXPECT_TRUE(grey(image, 46, 40)); // edge pixels too
    // Beyond the ring round the blob nothing moves.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            if (std::abs(x - 50) > 6 || std::abs(y - 40) > 6)
            {
                ASSERT_EQ(largestDifference(image, before, x, y, x, y), 0) << x << "," << y;
            }
}

TEST(RedEyePoint, NoRedPixelWithinTheHalfSizeChangesNothing)
{
    PlanarImage image = face();
    disc(image, 90, 70, 3, kPupil); // 40 pixels away, half-size 30
    const PlanarImage before = image;
    const EyeRun run = runEye(image, nullptr, {50, 40, 50, 40});
    // Finding nothing is a success with an empty blob, and correction then succeeds without
    // touching a sample.
    EXPECT_EQ(run.detect, DRE_OK);
    EXPECT_EQ(run.correct, DRE_OK);
    EXPECT_EQ(run.blobs[0].count, 0);
    EXPECT_EQ(image.samples(), before.samples());
}

TEST(RedEyeRegion, TwoPupilsSideBySideAreBothKept)
{
    PlanarImage image = face();
    disc(image, 30, 40, 4, kPupil);
    disc(image, 60, 41, 4, kPupil);
    const EyeRun run = runEye(image, nullptr, {10, 20, 89, 60});
    ASSERT_EQ(run.detect, DRE_OK);
    EXPECT_EQ(run.blobs[0].count, 49);
    EXPECT_EQ(run.blobs[1].count, 49);
    // The sum leaves open which pupil comes first. Coordinates relative to the region would give
    // 70, as it starts at column 10.
    EXPECT_EQ(run.blobs[0].centreX + run.blobs[1].centreX, 90); // both pupils, in image pixels
    EXPECT_TRUE(grey(image, 30, 40));
    EXPECT_TRUE(grey(image, 60, 41));
}

TEST(RedEyeRegion, OfTwoPupilsOneAboveTheOtherOnlyTheBestStays)
{
    PlanarImage image = face();
    disc(image, 45, 30, 4, kPupil);
    // At radius 5 this disc has 81 pixels against 49, yet the test does not fix which of the two
    // wins.
    disc(image, 45, 52, 5, kPupil);
    const EyeRun run = runEye(image, nullptr, {20, 15, 79, 70});
    ASSERT_EQ(run.detect, DRE_OK);
    EXPECT_GT(run.blobs[0].count, 0);
    EXPECT_EQ(run.blobs[1].count, 0);
    EXPECT_EQ(grey(image, 45, 30), !grey(image, 45, 52)); // exactly one of them re-toned
}

TEST(RedEyeRegion, AFourPixelBlobIsRejectedInRegionModeAndKeptAtAPoint)
{
    PlanarImage image = face();
    image.paint(50, 40, 51, 41, kPupil[0], kPupil[1], kPupil[2]);
    // Copied before the first run, because runEye corrects its source in place.
    PlanarImage copy = image;
    const EyeRun region = runEye(image, nullptr, {30, 30, 70, 50});
    EXPECT_EQ(region.blobs[0].count, 0);
    const EyeRun point = runEye(copy, nullptr, {50, 40, 50, 40});
    EXPECT_EQ(point.blobs[0].count, 4);
    EXPECT_TRUE(grey(copy, 51, 41));
}

TEST(RedEyeLevel, SensitivityMovesTheWorkingLevelAlongTheRatioHistogram)
{
    // Red ratios in the region: 10 pixels at 2.0, 10 at 1.2, 5 at 4.0, the rest below 1.
    PlanarImage image(60, 40, 8);
    image.fill(100, 120, 120);
    image.paint(10, 10, 19, 10, 200, 100, 100);
    image.paint(10, 20, 19, 20, 120, 100, 100);
    image.paint(10, 30, 14, 30, 200, 50, 50);
    const EyeRun neutral = runEye(image, nullptr, {0, 0, 59, 39});
    // Without a sensitivity the level equals the default ratio of 1.6.
    EXPECT_FLOAT_EQ(neutral.params.level, 1.6f);
    // s = 50: T = S_160 + ((S_100 - S_160) * 50 + 50) / 100 = 15 + 5, first reached going down at 120.
    const EyeRun raised = runEye(image, nullptr, {0, 0, 59, 39}, {{DRE_EYE_SENSITIVITY, 50}});
    EXPECT_FLOAT_EQ(raised.params.level, 1.2f);
    // s = -50: T = S_160 + (-50 * (S_160 - S_300) + 50) / 100 = 15 - 4, first reached going up at 201.
    const EyeRun lowered = runEye(image, nullptr, {0, 0, 59, 39}, {{DRE_EYE_SENSITIVITY, -50}});
    EXPECT_FLOAT_EQ(lowered.params.level, 2.01f);
}

TEST(RedEyeScale, ATargetTwiceTheSizeIsRetonedRoundTheScaledBlob)
{
    PlanarImage source = face();
    disc(source, 50, 40, 4, kPupil);
    PlanarImage target = source.enlarged(2);
    const PlanarImage before = target;
    const EyeRun run = runEye(source, &target, {50, 40, 50, 40});
    ASSERT_EQ(run.correct, DRE_OK);
    EXPECT_TRUE(grey(target, 100, 80));
    // Target column 93 comes from source column 46, the left edge of the disc, so the scaled blob
    // must reach its border.
    EXPECT_TRUE(grey(target, 93, 80));
    EXPECT_LT(lightness(target, 100, 80), lightness(before, 100, 80));
    // The enlarged disc starts at row 72, which leaves the rows up to 60 well clear of it.
    EXPECT_EQ(largestDifference(target, before, 0, 0, 199, 60), 0);
}

TEST(RedEyeScale, ATargetHalfTheSizeGreysTheBlobBlocks)
{
    PlanarImage source = face();
    disc(source, 50, 40, 4, kPupil);
    // Takes every second source sample, so target pixel (25, 20) has the pupil colour of source
    // pixel (50, 40).
    PlanarImage target(50, 40, 8);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            for (int c = 0; c < 3; ++c)
                target.at(c, x, y) = static_cast<std::uint16_t>(source.at(c, 2 * x, 2 * y));
    const PlanarImage before = target;
    const EyeRun run = runEye(source, &target, {50, 40, 50, 40});
    ASSERT_EQ(run.correct, DRE_OK);
    EXPECT_TRUE(grey(target, 25, 20));
    // A full block of blob pixels: the grey of the pupil times the inner factor 0.5.
    const int expected = static_cast<int>((0.299 * 200 + 0.587 * 40 + 0.114 * 40) * 0.5 + 0.5);
    EXPECT_EQ(target.at(0, 25, 20), expected);
    EXPECT_EQ(largestDifference(target, before, 0, 0, 49, 15), 0);
}

TEST(RedEyeBlobs, AnswerOnlyARedEyeContextAfterDetection)
{
    PlanarImage image = face();
    DreContext context;
    DreBlobResult first, second;
    image.init(&context, DRE_RED_EYE);
    DRE_set_region(&context, 10, 10, 40, 40);
    // The missing second pointer is reported before the missing list, although neither is there
    // yet.
    EXPECT_EQ(DRE_get_blobs(&context, &first, nullptr), DRE_ERR_ARGUMENT); // two blobs sought
    EXPECT_EQ(DRE_get_blobs(&context, &first, &second), DRE_ERR_STATE);    // no list yet
    EXPECT_EQ(DRE_get_blobs(nullptr, &first, &second), DRE_ERR_ARGUMENT);
    DreEyeParams params;
    EXPECT_EQ(DRE_get_eye_params(&context, nullptr), DRE_ERR_ARGUMENT);
    // Unlike the blobs, the parameters can be read before detection and then hold their defaults.
    ASSERT_EQ(DRE_get_eye_params(&context, &params), DRE_OK);
    EXPECT_FLOAT_EQ(params.ratio, 1.6f);
    DRE_release(&context);

    DreContext dust;
    image.init(&dust, DRE_DUST);
    DRE_set_region(&dust, 10, 10, 40, 40);
    ASSERT_EQ(DRE_detect(&dust, image.data()), DRE_OK);
    // Detection has succeeded here, but a dust context has no blobs to hand out.
    EXPECT_EQ(DRE_get_blobs(&dust, &first, &second), DRE_ERR_STATE);
    DRE_release(&dust);
}

} // namespace
} // namespace dre::test
