/*
 * Runs the whole search through the C interface on painted strips and compares the photos with
 * what was painted. findPhotos() is the common path: it opens a context, sets the switches,
 * searches, and copies the result out before the context closes. Rolls with regular, half,
 * positive, faint or blank frames have to give photos in the right places. Flat or very short
 * strips and extreme parameters check instead that the search ends, reports success and stays on
 * the strip.
 */
#include "CutterFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fsegtest
{
namespace
{

// Edges may land one row outside a painted frame (the last row of film base
// weighs more than the first row of the picture) and re-framing may move them.
constexpr double EDGE_TOLERANCE = 2.0;

struct Found
{
    std::vector<SFsegPhotoInfo> photos;
    int32_t code = 0;
};

Found findPhotos(prescanstrip::PrescanStrip& strip, const SFsegParamDecoup& param, int media = 0)
{
    Cutter cutter(strip);
    cutter.use135Switches();
    // Has to follow use135Switches(), which sets the media type to 0 itself and would undo the
    // choice.
    FSEG_set_media_type(cutter.handle(), media);
    Found found;
    found.code = FSEG_find_photos(cutter.handle(), &param);
    found.photos = cutter.photos();
    return found;
}

void expectOnFrames(const std::vector<SFsegPhotoInfo>& photos, const std::vector<prescanstrip::Frame>& frames,
                    const SFsegParamDecoup& param, int stripWidth)
{
    // Leaves only this function when the sizes differ: the loop below is spared an index out of
    // range, but the calling test goes on.
    ASSERT_EQ(photos.size(), frames.size());
    for (size_t i = 0; i < photos.size(); ++i)
    {
        SCOPED_TRACE("photo " + std::to_string(i));
        EXPECT_NEAR(photos[i].nDebut, frames[i].begin, EDGE_TOLERANCE);
        EXPECT_NEAR(photos[i].nFin, frames[i].begin + frames[i].length, EDGE_TOLERANCE);
        // Begin and end may each be off by EDGE_TOLERANCE, but the length has to match exactly,
        // because photos are handed out at the nominal length.
        EXPECT_EQ(photos[i].nFin - photos[i].nDebut, param.nLongueurNominale);
        EXPECT_EQ(photos[i].nLargeur, param.nLongueurNominale);
        EXPECT_EQ(photos[i].nHauteur, stripWidth);
    }
}

class RollLengthTest : public testing::TestWithParam<int>
{
};

TEST_P(RollLengthTest, FindsEveryFrameOfA135Roll)
{
    const prescanstrip::Roll roll(roll135(GetParam()));
    prescanstrip::PrescanStrip strip = roll.paint();
    const SFsegParamDecoup param = params135();
    const Found found = findPhotos(strip, param);
    EXPECT_EQ(found.code, FSEG_OK);
    expectOnFrames(found.photos, roll.frames(), param, strip.width());
}

INSTANTIATE_TEST_SUITE_P(Rolls, RollLengthTest, testing::Values(24, 36),
                         [](const testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Exposures"; });

TEST(FindPhotosTest, FindsHalfFrames)
{
    prescanstrip::RollLayout layout = roll135(8);
    layout.halfFrames = true;
    layout.leader = layout.trailer = 120;
    const prescanstrip::Roll roll(layout);
    prescanstrip::PrescanStrip strip = roll.paint();
    SFsegParamDecoup param = params135();
    // Two photos of 241 rows and a gap of 21 make 503 rows, about one full frame of 504, so 8
    // exposures give 16 photos. The searched and the nominal length are changed together,
    // otherwise the photos would be looked for at one length and handed out at another.
    param.dwTaillePhoto = 241;
    param.nLongueurNominale = 241;
    const Found found = findPhotos(strip, param);
    EXPECT_EQ(found.photos.size(), 16u);
    // Bounded by both sizes, since the EXPECT above does not stop the test when the count is
    // wrong.
    for (size_t i = 0; i < found.photos.size() && i < roll.frames().size(); ++i)
        EXPECT_NEAR(found.photos[i].nDebut, roll.frames()[i].begin, EDGE_TOLERANCE) << i;
}

TEST(FindPhotosTest, FindsFramesOfPositiveFilmWithValuesAsTheyAre)
{
    prescanstrip::RollLayout layout = roll135(8);
    // The negative picture density makes the pictures lighter than the base. Taken as they are,
    // samples rise with density, so the base still has the higher values and the pictures the
    // lower ones, the same direction as converted negative film.
    layout.base = prescanstrip::Density::grey(2.2);
    layout.pictureDensity = -1.2;
    const prescanstrip::Roll roll(layout);
    prescanstrip::PrescanStrip strip = roll.paint();
    const SFsegParamDecoup param = params135();
    expectOnFrames(findPhotos(strip, param, 1).photos, roll.frames(), param, strip.width());
}

TEST(FindPhotosTest, FaintFrameIsFoundWithALowerQuality)
{
    prescanstrip::RollLayout layout = roll135(8);
    layout.faintFrames = {3};
    const prescanstrip::Roll roll(layout);
    prescanstrip::PrescanStrip strip = roll.paint();
    const SFsegParamDecoup param = params135();
    const Found found = findPhotos(strip, param);
    expectOnFrames(found.photos, roll.frames(), param, strip.width());
    for (size_t i = 0; i < found.photos.size(); ++i)
    {
        if (i != 3)
        {
            // Strictly below each of the others, so the quality singles out the doubtful photo
            // even though its position is within tolerance.
            EXPECT_LT(found.photos[3].fQualite, found.photos[i].fQualite) << i;
        }
    }
}

// Length and gap scores alone place a photo of nominal length in the blank place.
TEST(FindPhotosTest, BlankFrameStillReceivesAPhotoBetweenItsNeighbours)
{
    prescanstrip::RollLayout layout = roll135(8);
    layout.missingFrames = {3};
    const prescanstrip::Roll roll(layout);
    prescanstrip::PrescanStrip strip = roll.paint();
    const Found found = findPhotos(strip, params135());
    ASSERT_EQ(found.photos.size(), 8u);
    const SFsegPhotoInfo& blank = found.photos[3];
    // The neighbours leave about 504 + 2 * 21 = 546 rows, so a photo of 504 has some play. No
    // painted edge fixes its place, hence the checks on order and length alone.
    EXPECT_GE(blank.nDebut, found.photos[2].nFin);
    EXPECT_LE(blank.nFin, found.photos[4].nDebut);
    EXPECT_EQ(blank.nFin - blank.nDebut, 504);
    for (size_t i = 0; i < found.photos.size(); ++i)
    {
        if (i != 3)
        {
            EXPECT_LT(blank.fQualite, found.photos[i].fQualite) << i;
        }
    }
}

TEST(FindPhotosTest, FlatStripWithoutLengthScoreFindsNothing)
{
    // No frames and no noise: the strip offers no edge to the search.
    prescanstrip::RollLayout layout = roll135(0);
    layout.leader = 3000;
    layout.noiseSigma = 0.0;
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(layout).paint();
    SFsegParamDecoup param = params135();
    param.fCoefLongueur = 0.0f;
    LogCapture log;
    const Found found = findPhotos(strip, param);
    // Finding nothing counts as success; the empty list and the logged message are what tell the
    // caller.
    EXPECT_EQ(found.code, FSEG_OK);
    EXPECT_TRUE(found.photos.empty());
    EXPECT_TRUE(log.contains("Impossible de trouver une photo : le film est-il bien inséré ?", 2));
}

TEST(FindPhotosTest, FlatStripWithLengthScoreGetsPhotosOfNominalLength)
{
    prescanstrip::RollLayout layout = roll135(0);
    layout.leader = 3000;
    layout.noiseSigma = 0.0;
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(layout).paint();
    // The default length weight of 0.5 is the one difference from the flat strip test above, and
    // it is enough to have photos placed where there is no edge.
    const Found found = findPhotos(strip, params135());
    ASSERT_FALSE(found.photos.empty());
    for (const SFsegPhotoInfo& photo : found.photos)
        EXPECT_EQ(photo.nFin - photo.nDebut, 504);
}

struct ShortCase
{
    const char* name;
    int height;
};

class ShortProfileTest : public testing::TestWithParam<ShortCase>
{
};

TEST_P(ShortProfileTest, FindsNothingAndSucceeds)
{
    prescanstrip::PrescanStrip strip(40, GetParam().height);
    prescanstrip::PrescanStripPainter(strip).paintFilmBase(prescanstrip::Density::grey(0.4));
    const Found found = findPhotos(strip, params135());
    EXPECT_EQ(found.code, FSEG_OK);
    EXPECT_TRUE(found.photos.empty());
}

// Kernel of 10: 14 rows give 4 convolved samples; 413 rows give 403, the shortest photo.
INSTANTIATE_TEST_SUITE_P(Heights, ShortProfileTest,
                         testing::Values(ShortCase{"OneRow", 1}, ShortCase{"ShorterThanKernel", 9},
                                         ShortCase{"FourSamples", 14}, ShortCase{"MinimumPhotoLength", 413}),
                         [](const testing::TestParamInfo<ShortCase>& info) { return info.param.name; });

struct KernelCase
{
    const char* name;
    uint32_t front;
    uint32_t size;
};

class KernelShapeTest : public testing::TestWithParam<KernelCase>
{
};

// Whatever the kernel's shape, every photo handed out lies on the strip.
TEST_P(KernelShapeTest, PhotosStayOnTheStrip)
{
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(roll135(6)).paint();
    SFsegParamDecoup param = params135();
    param.dwFrontConvolution = GetParam().front;
    param.dwTailleConvolution = GetParam().size;
    const Found found = findPhotos(strip, param);
    EXPECT_EQ(found.code, FSEG_OK);
    // An empty list passes as well: the test is about bounds and does not ask that such kernels
    // find the frames.
    for (const SFsegPhotoInfo& photo : found.photos)
    {
        EXPECT_LE(0, photo.nDebut);
        EXPECT_LT(photo.nDebut, photo.nFin);
        EXPECT_LE(photo.nFin, strip.height());
    }
}

// 4000000000 is above 2147483647 and would read as -294967296 in a signed 32-bit number, and 400
// front taps reach far past a kernel of 10. A row computed straight from such values would fall
// off the strip.
INSTANTIATE_TEST_SUITE_P(Kernels, KernelShapeTest,
                         testing::Values(KernelCase{"NoFrontTaps", 0, 10}, KernelCase{"AllFrontTaps", 10, 10},
                                         KernelCase{"FrontPastKernel", 400, 10},
                                         KernelCase{"Huge", 4000000000u, 12},
                                         KernelCase{"LongerThanStrip", 5, 4000000000u}),
                         [](const testing::TestParamInfo<KernelCase>& info) { return info.param.name; });

TEST(FindPhotosTest, FrontConvolutionOfZeroStillFindsTheFrames)
{
    const prescanstrip::Roll roll(roll135(6));
    prescanstrip::PrescanStrip strip = roll.paint();
    SFsegParamDecoup param = params135();
    param.dwFrontConvolution = 0;
    // Only the count is checked; where the photos land without front taps is left open.
    EXPECT_EQ(findPhotos(strip, param).photos.size(), 6u);
}

// A shift larger than the shortest photo must not keep splitting regions forever.
TEST(FindPhotosTest, ShiftLongerThanThePhotoEnds)
{
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(roll135(2)).paint();
    SFsegParamDecoup param = params135();
    // The 60 front taps are three times the photo of 20 rows. Endless splitting would show as a
    // test that does not return, not as a failed check.
    param.dwFrontConvolution = 60;
    param.dwTailleConvolution = 70;
    param.dwTaillePhoto = 20;
    param.nLongueurNominale = 20;
    const Found found = findPhotos(strip, param);
    EXPECT_EQ(found.code, FSEG_OK);
    for (const SFsegPhotoInfo& photo : found.photos)
        EXPECT_LE(photo.nFin, strip.height());
}

TEST(FindPhotosTest, TinyPhotoLengthEnds)
{
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(roll135(1)).paint();
    SFsegParamDecoup param = params135();
    param.dwFrontConvolution = 0;
    // One row a photo and no gap make the smallest positive step the search can be given, so the
    // number of photos is left open and only the return code is checked.
    param.dwTaillePhoto = 1;
    param.dwTailleIntervue = 0;
    param.nLongueurNominale = 1;
    EXPECT_EQ(findPhotos(strip, param).code, FSEG_OK);
}

TEST(FindPhotosTest, LogsTheParameterSetInItsOwnWordOrder)
{
    prescanstrip::PrescanStrip strip = prescanstrip::Roll(roll135(2)).paint();
    SFsegParamDecoup param = params135();
    // Differs from the 1 in params135(), so the logged 3 has to come from this record.
    param.dwNbMoyennes = 3;
    // Has to exist before the search, whose lines it collects.
    LogCapture log;
    findPhotos(strip, param);
    EXPECT_TRUE(log.contains("ParamDecoup.dwFrontConvolution= 5", 0));
    EXPECT_TRUE(log.contains("ParamDecoup.dwNbMoyennes=       3", 0));
    EXPECT_TRUE(log.contains("ParamDecoup.dwTailleConvolution=10", 0));
    EXPECT_TRUE(log.contains("ParamDecoup.dwTailleIntervue=   21", 0));
    EXPECT_TRUE(log.contains("ParamDecoup.dwTaillePhoto=      504", 0));
    EXPECT_TRUE(log.contains("ParamDecoup.fCoefLongueur=      0.50", 0));
    EXPECT_TRUE(log.contains("ParamDecoup.fMoyenneMaxX=       90.00", 0));
    // Covers all captured lines, not just the parameter lines checked above.
    for (const LoggedLine& line : log.lines())
        EXPECT_EQ(line.module, "ScanCut");
}

} // namespace
} // namespace fsegtest
