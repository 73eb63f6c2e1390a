/*
 * Feeds the searches damaged parameters and checks that they end and that their photos lie within
 * the strip. The first test draws its sets from a seeded generator and takes each through choice,
 * scaling and both searches on one context; the second singles out a huge gap. Neither expects a
 * number of photos, so finding none also passes.
 */
#include "CutterFixture.h"

#include "platform/seeded_random.h"
#include "prescanstrip/PrescanStripPainter.h"

#include <gtest/gtest.h>

namespace fsegtest
{
namespace
{

// Parameter sets straight from a damaged carrier file: every search ends,
// succeeds or refuses cleanly, and hands out only photos lying on the strip.
TEST(OddParametersTest, EverySearchKeepsPhotosOnTheStrip)
{
    prescanstrip::RollLayout layout = roll135(3);
    layout.leader = layout.trailer = 150;
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(layout).paint();
    // The fixed seed repeats the same 60 trials on each run, so the trial number in the trace is
    // enough to find a failing set again. Values are drawn in source order: adding or moving a
    // draw changes those that follow.
    platform::SeededRandom random(20261212, 0);
    auto pick = [&](int low, int high) { return random.between(low, high); };
    auto real = [&](double low, double high) { return float(random.uniform(low, high)); };
    for (int trial = 0; trial < 60; ++trial)
    {
        SCOPED_TRACE(trial);
        SFsegParamDecoup param{};
        param.dwFrontConvolution = uint32_t(pick(0, 40));
        param.dwTailleConvolution = uint32_t(pick(0, 40));
        // The two bounds are drawn independently, so the minimum can come out above the maximum.
        param.fMoyenneMinX = real(-50, 120);
        param.fMoyenneMaxX = real(-50, 150);
        param.dwTailleIntervue = uint32_t(pick(0, 200));
        param.dwTaillePhoto = uint32_t(pick(0, 900));
        param.nLongueurNominale = pick(-100, 2000);
        param.nHauteurNominale = pick(-10, 300);
        param.fCoefFront = real(-1, 2);
        param.fCoefLongueur = real(-1, 2);
        param.fCoefInter = real(-1, 2);
        // A braced list is evaluated from left to right, so these draws keep their order as well.
        // The first ratio, which the others are relative to, can be negative.
        const float ratios[] = {real(-2, 8), real(0.1, 8), real(-1, 20), 0.0f};

        Cutter cutter(strip);
        FSEG_use_auto_cropping(cutter.handle(), pick(0, 1));
        FSEG_use_photo_packer(cutter.handle(), pick(0, 1));
        FSEG_set_media_type(cutter.handle(), pick(0, 1));
        int32_t index = 0;
        const int32_t choice = FSEG_find_best_param_set(cutter.handle(), &param, ratios, &index);
        EXPECT_TRUE(choice == FSEG_OK || choice == FSEG_ERR_NO_RATIO);
        SFsegParamDecoup scaled = param;
        // The code is ignored on purpose: whether the set was scaled or refused, both searches
        // have to cope with what it now holds.
        FSEG_ajust_param_set(cutter.handle(), &scaled, ratios, pick(0, 2));
        for (int search = 0; search < 2; ++search)
        {
            const int32_t code = search == 0 ? FSEG_find_photos(cutter.handle(), &scaled)
                                             : FSEG_find_photos_max(cutter.handle(), &scaled);
            // Tiles piling up far beyond the strip are refused rather than cut.
            EXPECT_TRUE(code == FSEG_OK || (search == 1 && code == FSEG_ERR_CONTEXT)) << code;
            // Runs after a refused search as well, so whatever list the context then holds must
            // keep to the same bounds.
            for (const SFsegPhotoInfo& photo : cutter.photos())
            {
                EXPECT_LE(0, photo.nDebut);
                EXPECT_LT(photo.nDebut, photo.nFin);
                EXPECT_LE(photo.nFin, strip.height());
                // The width of a photo is measured along the strip and its height across it, which
                // is why the height equals the width of the strip.
                EXPECT_EQ(photo.nLargeur, photo.nFin - photo.nDebut);
                EXPECT_EQ(photo.nHauteur, strip.width());
            }
        }
    }
}

// A gap far longer than the strip (a damaged value) bounds no walk along it: on
// a blank strip, where no edge stops a walk, the search still ends at once.
TEST(OddParametersTest, GapFarBeyondTheStripEndsTheSearch)
{
    prescanstrip::PrescanStrip strip(48, 300);
    prescanstrip::PrescanStripPainter painter(strip);
    painter.paintFilmBase(prescanstrip::Density{0.3, 0.5, 0.8});
    SFsegParamDecoup param{};
    param.dwFrontConvolution = 2;
    param.dwTailleConvolution = 4;
    param.dwNbMoyennes = 1;
    param.fMoyenneMinX = 10.0f;
    param.fMoyenneMaxX = 90.0f;
    // About 2.05 billion rows on a strip of 300. The value still fits a positive int32_t, but
    // twice the value does not.
    param.dwTailleIntervue = 0x7A000004;
    param.dwTaillePhoto = 60;
    param.nLongueurNominale = 60;
    param.nHauteurNominale = 40;
    param.fCoefFront = 1.0f;
    param.fCoefLongueur = 0.5f;
    param.fCoefInter = 0.0f;
    Cutter cutter(strip);
    FSEG_use_auto_cropping(cutter.handle(), 1);
    FSEG_use_photo_packer(cutter.handle(), 1);
    ASSERT_EQ(FSEG_find_photos(cutter.handle(), &param), FSEG_OK);
    for (const SFsegPhotoInfo& photo : cutter.photos())
    {
        EXPECT_LE(0, photo.nDebut);
        EXPECT_LE(photo.nFin, strip.height());
    }
}

} // namespace
} // namespace fsegtest
