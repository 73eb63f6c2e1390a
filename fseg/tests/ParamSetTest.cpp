/*
 * Covers the two steps that fit a parameter set to a film size: choosing the ratio that suits the
 * strip, and scaling the set by a given ratio. Ratios count relative to the first entry of their
 * list, which stands for the size the set was written for. The choice only reports an index and
 * leaves the set and the photo list alone, while the scaling rewrites the caller's set in place.
 */
#include "CutterFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace fsegtest
{
namespace
{

// The 120 film sizes, relative to the 6 x 4.5 format the set was written for.
const float RATIOS_120[] = {5.5f, 4.2f, 6.86f, 7.6f, 8.4f, 11.0f, 16.5f, 0.0f};

// The lengths and the gap match what paint120 paints for ratio 0, frames of 300 rows with 20
// between them; everything else is taken over from the 135 set.
SFsegParamDecoup params120()
{
    SFsegParamDecoup param = params135();
    param.dwTaillePhoto = 300;
    param.nLongueurNominale = 300;
    param.dwTailleIntervue = 20;
    return param;
}

prescanstrip::PrescanStrip paint120(int ratioIndex)
{
    prescanstrip::RollLayout layout;
    layout.frameCount = 6;
    // The length follows from the ratio to entry 0: index 1 gives 300 x 4.2 / 5.5 = 229.09, so 229
    // rows, and index 5 gives 600. The gap stays at 20 for every format.
    layout.frameLength = int(300 * RATIOS_120[ratioIndex] / RATIOS_120[0]);
    layout.gap = 20;
    layout.leader = layout.trailer = 100;
    layout.noiseSigma = 2.0;
    layout.texture = 0.15;
    layout.edgeSoftness = 3.0;
    layout.pitchJitter = 5.0;
    return prescanstrip::Roll(layout).paint();
}

class FilmSizeChoiceTest : public testing::TestWithParam<int>
{
};

TEST_P(FilmSizeChoiceTest, PicksThePaintedFormat)
{
    prescanstrip::PrescanStrip strip = paint120(GetParam());
    Cutter cutter(strip);
    const SFsegParamDecoup param = params120();
    // Starts outside the list, so an index that was never written cannot pass for ratio 0.
    int32_t index = -1;
    EXPECT_EQ(FSEG_find_best_param_set(cutter.handle(), &param, RATIOS_120, &index), FSEG_OK);
    EXPECT_EQ(index, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Formats120, FilmSizeChoiceTest, testing::Values(0, 1, 3, 5),
                         [](const testing::TestParamInfo<int>& info)
                         { return "Ratio" + std::to_string(info.param); });

// Photos stored earlier must survive the choice: the single fixed photo has to be the only one
// afterwards, still at row 10, although the strip shows six frames.
TEST(FilmSizeChoiceTest, LeavesThePhotoListAlone)
{
    prescanstrip::PrescanStrip strip = paint120(3);
    Cutter cutter(strip);
    const SFsegPhotoInfo kept{10, 110, 0.0f, 0, 0};
    ASSERT_EQ(FSEG_find_photos_fixed(cutter.handle(), 1, &kept), FSEG_OK);
    const SFsegParamDecoup param = params120();
    int32_t index = -1;
    // Created after the fixed photo is stored, so it holds only what the choice logs.
    LogCapture log;
    ASSERT_EQ(FSEG_find_best_param_set(cutter.handle(), &param, RATIOS_120, &index), FSEG_OK);
    EXPECT_EQ(cutter.count(), 1);
    EXPECT_EQ(cutter.photos()[0].nDebut, 10);
    // 300 x 7.6 / 5.5 = 414.5, cut to 414, is the length painted for ratio 3.
    EXPECT_TRUE(log.contains("TailleNominaleReele(414,180)\n", 0));
    EXPECT_TRUE(log.contains("Nouvel m_IndexTailleFilm = 3\n", 0));
}

TEST(FilmSizeChoiceTest, EqualMeansKeepTheFirstRatio)
{
    prescanstrip::PrescanStrip strip = paint120(0);
    Cutter cutter(strip);
    const SFsegParamDecoup param = params120();
    // Equal ratios lead to equal means, and a tie must not displace the earlier index.
    const float same[] = {5.5f, 5.5f, 0.0f};
    int32_t index = -1;
    EXPECT_EQ(FSEG_find_best_param_set(cutter.handle(), &param, same, &index), FSEG_OK);
    EXPECT_EQ(index, 0);
}

TEST(FilmSizeChoiceTest, FilmWithoutPhotosQualifiesNoRatio)
{
    prescanstrip::PrescanStrip strip(40, 3000);
    prescanstrip::PrescanStripPainter(strip).paintFilmBase(prescanstrip::Density::grey(0.4));
    Cutter cutter(strip);
    SFsegParamDecoup param = params120();
    param.fCoefLongueur = 0.0f;
    // 7 is no ratio's index in this list, and the -1 expected below shows that a failed choice
    // overwrites the output as well.
    int32_t index = 7;
    EXPECT_EQ(FSEG_find_best_param_set(cutter.handle(), &param, RATIOS_120, &index), FSEG_ERR_NO_RATIO);
    EXPECT_EQ(index, -1);
}

TEST(ParamScalingTest, ScalesPhotoLengthAndNominalLength)
{
    prescanstrip::PrescanStrip strip(4, 100);
    Cutter cutter(strip);
    const float ratios[] = {1.0f, 0.8f, 0.0f};
    SFsegParamDecoup param = params135();
    param.dwTaillePhoto = 500;
    param.nLongueurNominale = 504;
    // Index 1 scales by 0.8 / 1.0, so 500 becomes 400 and 504 becomes 403.2, stored as 403. The
    // gap, the nominal height and the front convolution do not depend on the format length and
    // stay as they are.
    SFsegParamDecoup scaled = param;
    ASSERT_EQ(FSEG_ajust_param_set(cutter.handle(), &scaled, ratios, 1), FSEG_OK);
    EXPECT_EQ(scaled.dwTaillePhoto, 400u);
    EXPECT_EQ(scaled.nLongueurNominale, 403);
    EXPECT_EQ(scaled.dwTailleIntervue, param.dwTailleIntervue);
    EXPECT_EQ(scaled.nHauteurNominale, param.nHauteurNominale);
    EXPECT_EQ(scaled.dwFrontConvolution, param.dwFrontConvolution);

    // Index 0 is the reference itself, so the factor is 1 and both lengths come back unchanged.
    SFsegParamDecoup same = param;
    ASSERT_EQ(FSEG_ajust_param_set(cutter.handle(), &same, ratios, 0), FSEG_OK);
    EXPECT_EQ(same.dwTaillePhoto, 500u);
    EXPECT_EQ(same.nLongueurNominale, 504);
}

struct RatioCase
{
    const char* name;
    std::vector<float> ratios;
    int index;
};

class RatioIndexTest : public testing::TestWithParam<RatioCase>
{
};

// A valid index is not negative and lies before the 0.0f end mark: in a list of two ratios, index
// 2 already points at the mark. A refused call must leave the set untouched, which the 504 from
// params135 shows.
TEST_P(RatioIndexTest, IsRefusedOutsideTheList)
{
    prescanstrip::PrescanStrip strip(4, 100);
    Cutter cutter(strip);
    SFsegParamDecoup param = params135();
    EXPECT_EQ(FSEG_ajust_param_set(cutter.handle(), &param, GetParam().ratios.data(), GetParam().index),
              FSEG_ERR_RATIO);
    EXPECT_EQ(param.dwTaillePhoto, 504u);
}

INSTANTIATE_TEST_SUITE_P(Lists, RatioIndexTest,
                         testing::Values(RatioCase{"EmptyList", {0.0f}, 0},
                                         RatioCase{"IndexAtTheEnd", {1.0f, 0.8f, 0.0f}, 2},
                                         RatioCase{"NegativeIndex", {1.0f, 0.8f, 0.0f}, -1}),
                         [](const testing::TestParamInfo<RatioCase>& info) { return info.param.name; });

TEST(FilmSizeChoiceTest, EmptyListQualifiesNoRatio)
{
    prescanstrip::PrescanStrip strip = paint120(0);
    Cutter cutter(strip);
    const SFsegParamDecoup param = params120();
    // FSEG_ajust_param_set answers FSEG_ERR_RATIO for this same list, since there the index is at
    // fault; here there is just nothing to choose from.
    const float none[] = {0.0f};
    int32_t index = 0;
    EXPECT_EQ(FSEG_find_best_param_set(cutter.handle(), &param, none, &index), FSEG_ERR_NO_RATIO);
}

} // namespace
} // namespace fsegtest
