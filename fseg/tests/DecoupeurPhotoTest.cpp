/*
 * Tests the cutter step by step on small uniform or painted strips, without going through the C
 * interface's context. A cutter is first given its strip by prepare(), which builds the profile,
 * the row weights and the film end that later steps work from; then single steps are called on
 * their own, often with a hand-written photo list. Positions are rows along the strip, and a
 * photo's length is its end minus its begin. The parameter conversion that feeds prepare() is
 * checked separately at the start.
 */
#include "DecoupeurPhoto.h"

#include "CutterFixture.h"
#include "LogCapture.h"
#include "ParamConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace fseg
{
namespace
{

using fsegtest::LogCapture;

StripImage view(const prescanstrip::PrescanStrip& strip)
{
    // Passes a pointer into the strip's pixels, so the strip has to outlive the use of the view;
    // the tests declare it before the cutter.
    return StripImage{strip.pixels().data(), strip.width(), strip.height()};
}

ParamDecoup param135()
{
    return toParamDecoup(fsegtest::params135());
}

SPhotoDecoupe photo(int begin, int end, double quality = 0.0)
{
    SPhotoDecoupe p;
    p.nDebut = begin;
    p.nFin = end;
    p.fQualite = quality;
    return p;
}

prescanstrip::PrescanStrip uniform(int width, int height, uint32_t word)
{
    prescanstrip::PrescanStrip strip(width, height);
    for (uint32_t& pixel : strip.pixels())
        pixel = word;
    return strip;
}

TEST(ParamConversionTest, SwapsTheKernelAndPhotoWords)
{
    // Each field gets a value of its own, so two swapped fields fail. The reals are exact in float
    // and can be compared for equality after widening to double; 0.3f would not equal 0.3.
    SFsegParamDecoup record{};
    record.dwFrontConvolution = 1;
    record.dwTailleConvolution = 2;
    record.dwNbMoyennes = 3;
    record.fMoyenneMinX = 4.5f;
    record.fMoyenneMaxX = 5.5f;
    record.dwTailleIntervue = 6;
    record.dwTaillePhoto = 7;
    record.fCoefFront = 0.25f;
    record.fCoefLongueur = 0.5f;
    record.fCoefInter = 0.75f;
    const ParamDecoup param = toParamDecoup(record);
    EXPECT_EQ(param.dwFrontConvolution, 1u);
    EXPECT_EQ(param.dwTailleConvolution, 2u);
    EXPECT_EQ(param.dwNbMoyennes, 3u);
    EXPECT_EQ(param.fMoyenneMinX, 4.5);
    EXPECT_EQ(param.fMoyenneMaxX, 5.5);
    EXPECT_EQ(param.dwTailleIntervue, 6u);
    EXPECT_EQ(param.dwTaillePhoto, 7u);
    EXPECT_EQ(param.fCoefFront, 0.25);
    EXPECT_EQ(param.fCoefLongueur, 0.5);
    EXPECT_EQ(param.fCoefInter, 0.75);
}

// The driver hands the record over as raw words: 0 front, 4 kernel, 20 gap,
// 24 photo, 28/32 the nominal pair; the cutter's own set keeps kernel, front
// at 0 and 4 and photo, gap at 32 and 36.
TEST(ParamConversionTest, ReadsTheInterfaceRecordWordByWord)
{
    uint8_t bytes[sizeof(SFsegParamDecoup)] = {};
    // The argument's type decides how many bytes are written, hence the explicit integer types and
    // the f suffixes: a plain 10.0 would write 8 bytes and run over the next field.
    auto put = [&](size_t offset, auto value) { std::memcpy(bytes + offset, &value, sizeof value); };
    put(0, uint32_t(5));
    put(4, uint32_t(10));
    put(8, uint32_t(3));
    put(12, 10.0f);
    put(16, 90.0f);
    put(20, uint32_t(21));
    put(24, uint32_t(504));
    // Differs from the 504 at offset 24, so that a nominal length read from the wrong word shows
    // up.
    put(28, int32_t(500));
    put(32, int32_t(180));
    put(36, 1.0f);
    put(40, 0.5f);
    put(44, 0.25f);
    SFsegParamDecoup record;
    std::memcpy(&record, bytes, sizeof record);
    EXPECT_EQ(record.nLongueurNominale, 500);
    EXPECT_EQ(record.nHauteurNominale, 180);

    const ParamDecoup param = toParamDecoup(record);
    uint8_t out[sizeof(ParamDecoup)];
    std::memcpy(out, &param, sizeof out);
    auto word = [&](size_t offset)
    {
        uint32_t value;
        std::memcpy(&value, out + offset, sizeof value);
        return value;
    };
    auto real = [&](size_t offset)
    {
        double value;
        std::memcpy(&value, out + offset, sizeof value);
        return value;
    };
    EXPECT_EQ(word(0), 10u);
    EXPECT_EQ(word(4), 5u);
    EXPECT_EQ(word(8), 3u);
    // The first double sits at 16, after three 4-byte words; bytes 12 to 15 between them belong to
    // no field and are not checked.
    EXPECT_EQ(real(16), 10.0);
    EXPECT_EQ(real(24), 90.0);
    EXPECT_EQ(word(32), 504u);
    EXPECT_EQ(word(36), 21u);
    EXPECT_EQ(real(40), 1.0);
    EXPECT_EQ(real(48), 0.5);
    EXPECT_EQ(real(56), 0.25);
}

struct LookupCase
{
    const char* name;
    uint32_t word;
    bool mediaAsIs;
    double perColumn; // profile contribution of one sampled column
};

class DensityLookupTest : public testing::TestWithParam<LookupCase>
{
};

TEST_P(DensityLookupTest, ProfileSumsTheLookupOfEachChannel)
{
    // Band 10-90 % of 20 columns: columns 2 to 17, every second one: 8 columns.
    const prescanstrip::PrescanStrip strip = uniform(20, 100, GetParam().word);
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), GetParam().mediaAsIs, param135());
    // All rows are alike, so row 50 stands for the others, and a strip of 100 rows is short enough
    // to keep plain sums. The AsIs case expects 8 * (100 + 200 + 300) = 4800.
    EXPECT_DOUBLE_EQ(cutter.profile()[50], 8 * GetParam().perColumn);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, DensityLookupTest,
    testing::Values(LookupCase{"ClearNegative", alg::packWord(0, 0, 0), false, 3 * 1023.0},
                    LookupCase{"DenseNegative", alg::packWord(1023, 1023, 1023), false, 3 * 3.0},
                    LookupCase{"MidNegative", alg::packWord(401, 401, 401), false,
                               3 * std::round(1023.0 / std::pow(10.0, 401 * double(0.0024926686f)))},
                    LookupCase{"AsIs", alg::packWord(100, 200, 300), true, 600.0},
                    LookupCase{"BlueFieldAboveTenBits", 0xC00u, true, 1023.0}),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST(PreparationTest, ShortStripIsNotNormalisedAndWeighsEveryRowOne)
{
    prescanstrip::RollLayout layout;
    layout.frameCount = 1;
    layout.leader = layout.trailer = 100;
    const prescanstrip::PrescanStrip strip = prescanstrip::Roll(layout).paint();
    // The premise of the test: a layout that grew past 800 rows would be normalised and no longer
    // exercise the short path.
    ASSERT_LE(strip.height(), 800);
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    for (double weight : cutter.weights())
        EXPECT_EQ(weight, 1.0);
    EXPECT_GT(cutter.profile()[10], 1000.0); // sums, not means
}

TEST(PreparationTest, LongStripProfileIsTheMeanChannelValueAndTheGateIsCapped)
{
    prescanstrip::RollLayout layout = fsegtest::roll135(4);
    // Without noise and texture the film base is one constant value, which can be compared with a
    // computed one.
    layout.noiseSigma = 0.0;
    layout.texture = 0.0;
    layout.openGateRows = 200;
    const prescanstrip::Roll roll(layout);
    const prescanstrip::PrescanStrip strip = roll.paint();
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    const auto& profile = cutter.profile();
    // Turns the three base densities into light: 0.25, 0.55 and 0.75 give about 575, 288 and 182,
    // with a mean near 348. Each channel is rounded before averaging, as in the lookup.
    const double base =
        (std::round(1023 / std::pow(10.0, prescanstrip::sampleForDensity(0.25) * 2.55 / 1023)) +
         std::round(1023 / std::pow(10.0, prescanstrip::sampleForDensity(0.55) * 2.55 / 1023)) +
         std::round(1023 / std::pow(10.0, prescanstrip::sampleForDensity(0.75) * 2.55 / 1023))) /
        3;
    EXPECT_NEAR(profile[100], base, 1.0);
    // The open gate is brighter than any film but is capped at the film base level.
    EXPECT_DOUBLE_EQ(profile[strip.height() - 1], profile[100]);
    EXPECT_EQ(cutter.weights()[100], 1.0);
    // Row 100 of the second frame is well inside the picture, where a row weighs a tenth of a film
    // base row.
    EXPECT_NEAR(cutter.weights()[roll.frames()[1].begin + 100], 0.1, 1e-6);
}

TEST(PreparationTest, FinFilmIsTheLastRowBeforeAConstantEnd)
{
    prescanstrip::PrescanStrip strip = uniform(20, 400, alg::packWord(300, 300, 300));
    // The varying part has to end on a row unlike the constant end: 299 % 7 is 5, so row 299 holds
    // 305 against 300. Row 294, with remainder 0, looks just like the end and could not mark it.
    for (int row = 0; row < 300; ++row)
        for (int column = 0; column < 20; ++column)
            strip.pixels()[size_t(row) * 20 + size_t(column)] = alg::packWord(300 + row % 7, 300, 300);
    DecoupeurPhoto cutter;
    // Opened before prepare(), the call that logs the film end.
    LogCapture log;
    cutter.prepare(view(strip), false, param135());
    EXPECT_EQ(cutter.finFilm(), 299);
    EXPECT_TRUE(log.contains("FinFilm = 299", 0));
}

TEST(PreparationTest, ConstantStripKeepsItsFullLength)
{
    const prescanstrip::PrescanStrip strip = uniform(20, 400, alg::packWord(300, 300, 300));
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    // No row differs from the last one, so no film end is found and the full 400 rows count. The
    // kernel of 10 then leaves 400 - 10 = 390 convolved samples.
    EXPECT_EQ(cutter.finFilm(), 400);
    EXPECT_EQ(cutter.convolvedLength(), 390);
}

TEST(EdgeScoreTest, BeginAndEndScoresHaveOppositeSigns)
{
    prescanstrip::PrescanStrip strip = uniform(20, 400, alg::packWord(100, 100, 100));
    for (int row = 200; row < 400; ++row)
        for (int column = 0; column < 20; ++column)
            strip.pixels()[size_t(row) * 20 + size_t(column)] = alg::packWord(600, 600, 600);
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    // Dense rows from 200 on: the profile falls there, so a photo begins near row 200.
    const int64_t index = 200 - 7;
    // The same step is scored as a begin with 1 and as an end with 2, so one result is the
    // negative of the other. Full scale is 100, and the flat stretch around 50 gives 0.
    EXPECT_NEAR(cutter.edgeScore(index, 1), 100.0, 1e-9);
    EXPECT_NEAR(cutter.edgeScore(index, 2), -100.0, 1e-9);
    EXPECT_NEAR(cutter.edgeScore(50, 1), 0.0, 1e-9);
    EXPECT_NEAR(cutter.bellScore(504, 504), 100.0, 1e-9);
    // Ten rows over the wanted 504 still score in full; 26 rows over no longer do.
    EXPECT_NEAR(cutter.bellScore(514, 504), 100.0, 1e-9);
    EXPECT_LT(cutter.bellScore(530, 504), 100.0);
}

// Without length or gap scores nothing beats 0 beside the one frame: each
// region longer than the shortest photo gets a photo spanning all of it.
TEST(RegionSearchTest, RegionsWithoutEdgesGetAPhotoSpanningThem)
{
    prescanstrip::RollLayout layout = fsegtest::roll135(1);
    // Leader and trailer are both longer than the shortest photo, so a region worth searching
    // remains on each side of the frame.
    layout.leader = 900;
    layout.trailer = 700;
    layout.noiseSigma = 0.0;
    layout.texture = 0.0;
    const prescanstrip::PrescanStrip strip = prescanstrip::Roll(layout).paint();
    ParamDecoup param = param135();
    param.fCoefInter = 0.0;
    param.fCoefLongueur = 0.0;
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param);
    std::vector<SPhotoDecoupe> photos;
    ASSERT_TRUE(cutter.search(param, photos, SearchMode::Coarse, 504, nullptr));
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_NEAR(photos[1].nDebut, 900, 2);
    EXPECT_EQ(photos[0].nDebut, 0);
    EXPECT_EQ(photos[0].nFin, photos[1].nDebut);
    EXPECT_EQ(photos[0].fQualite, 0.0);
    EXPECT_EQ(photos[2].nDebut, photos[1].nFin);
    // The search runs on convolved samples, so the last region ends with them, 10 rows before the
    // end of the strip.
    EXPECT_EQ(photos[2].nFin, cutter.convolvedLength());
    EXPECT_EQ(photos[2].fQualite, 0.0);
}

TEST(ForgottenPhotoTest, MisplacedPhotoBesideAHoleIsRedistributed)
{
    const prescanstrip::PrescanStrip strip = uniform(20, 3000, 0);
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    // The hole from 1104 to 1575 is 471 rows, too few for a photo of 504. Counted from the end of
    // the first photo it is 1071 rows, exactly 2 * 504 + 3 * 21, so two photos fit with regular
    // gaps: one at 504 + 21 = 525, the next at 1029 + 21 = 1050.
    std::vector<SPhotoDecoupe> photos{photo(0, 504, 90), photo(600, 1104, 90), photo(1575, 2079, 90)};
    cutter.insertForgottenPhotos(photos);
    ASSERT_EQ(photos.size(), 4u);
    EXPECT_EQ(photos[1].nDebut, 525);
    EXPECT_EQ(photos[1].nFin, 1029);
    // The 90 of the misplaced photo is not kept; the redistributed one carries 10.
    EXPECT_EQ(photos[1].fQualite, 10.0);
    EXPECT_EQ(photos[2].nDebut, 1050);
    EXPECT_EQ(photos[2].nFin, 1554);
    EXPECT_EQ(photos[3].nDebut, 1575);
}

TEST(ForgottenPhotoTest, RegularListIsLeftAlone)
{
    const prescanstrip::PrescanStrip strip = uniform(20, 3000, 0);
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    // Gaps of exactly 21 leave nothing to insert, and the 1446 free rows after 1554 are not filled
    // either.
    std::vector<SPhotoDecoupe> photos{photo(0, 504), photo(525, 1029), photo(1050, 1554)};
    cutter.insertForgottenPhotos(photos);
    ASSERT_EQ(photos.size(), 3u);
    EXPECT_EQ(photos[1].nDebut, 525);
}

struct LengthCase
{
    const char* name;
    int begin;
    int end;
    bool kept;
    // Not read when kept is false.
    int wantedBegin;
};

class NominalLengthTest : public testing::TestWithParam<LengthCase>
{
};

TEST_P(NominalLengthTest, BringsEveryPhotoToTheNominalLength)
{
    const prescanstrip::PrescanStrip strip = uniform(20, 3000, 0);
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    std::vector<SPhotoDecoupe> photos{photo(GetParam().begin, GetParam().end)};
    cutter.bringToLength(photos, 500);
    ASSERT_EQ(photos.size(), GetParam().kept ? 1u : 0u);
    if (GetParam().kept)
    {
        EXPECT_EQ(photos[0].nDebut, GetParam().wantedBegin);
        EXPECT_EQ(photos[0].nFin, GetParam().wantedBegin + 500);
    }
}

// Half the difference goes to each side, in whole rows: 540 rows lose 20 in front, while 425 rows
// gain 75 / 2 = 37 there, so 1000 becomes 963. A photo 30 % short is dropped. Growth stays inside
// the convolved length: 10 - 37 is held at 0, and the far end is held at 3000 - 10 = 2990, so that
// photo begins at 2490.
INSTANTIATE_TEST_SUITE_P(Lengths, NominalLengthTest,
                         testing::Values(LengthCase{"Exact", 1000, 1500, true, 1000},
                                         LengthCase{"LongerIsCentred", 1000, 1540, true, 1020},
                                         LengthCase{"FifteenPercentShorterGrows", 1000, 1425, true, 963},
                                         LengthCase{"ThirtyPercentShorterGoes", 1000, 1350, false, 0},
                                         LengthCase{"GrowsInsideTheStart", 10, 435, true, 0},
                                         LengthCase{"GrowsInsideTheEnd", 2540, 2965, true, 2490}),
                         [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST(ReframeTest, PhotoStartingInsideThePictureMovesBack)
{
    prescanstrip::PrescanStrip strip(40, 700);
    prescanstrip::PrescanStripPainter painter(strip);
    painter.paintFilmBase(prescanstrip::Density::grey(0.3));
    painter.paintFrame(prescanstrip::Frame{100.0, 500.0, prescanstrip::Density::grey(1.2), 0.0},
                       prescanstrip::ImageBand{0, 40});
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    // The picture covers rows 100 to 600, so this photo starts 10 rows late and ends 10 rows past
    // it.
    std::vector<SPhotoDecoupe> photos{photo(110, 610)};
    LogCapture log;
    cutter.reframe(photos);
    // The shift is half of the 11 rows counted in front, 5.5 cut to 5, so the photo goes only part
    // of the way back to row 100. Both ends move together and the length stays 500.
    EXPECT_EQ(photos[0].nDebut, 105);
    EXPECT_EQ(photos[0].nFin, 605);
    EXPECT_TRUE(log.contains("Photo 0 : Decadrage GAUCHE de 5.500000 pixels  [11<-,0->]", 0));
}

TEST(ReframeTest, PhotoEndingInsideThePictureMovesOn)
{
    prescanstrip::PrescanStrip strip(40, 700);
    prescanstrip::PrescanStripPainter painter(strip);
    painter.paintFilmBase(prescanstrip::Density::grey(0.3));
    painter.paintFrame(prescanstrip::Frame{100.0, 500.0, prescanstrip::Density::grey(1.2), 0.0},
                       prescanstrip::ImageBand{0, 40});
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    std::vector<SPhotoDecoupe> photos{photo(88, 588)};
    cutter.reframe(photos);
    // The photo stops 12 rows before the picture ends at 600 and moves on by half of that, 6.
    EXPECT_EQ(photos[0].nDebut, 94);
    EXPECT_EQ(photos[0].nFin, 594);
}

TEST(ReframeTest, FramedPhotoStays)
{
    prescanstrip::PrescanStrip strip(40, 700);
    prescanstrip::PrescanStripPainter painter(strip);
    painter.paintFilmBase(prescanstrip::Density::grey(0.3));
    painter.paintFrame(prescanstrip::Frame{100.0, 500.0, prescanstrip::Density::grey(1.2), 0.0},
                       prescanstrip::ImageBand{0, 40});
    DecoupeurPhoto cutter;
    cutter.prepare(view(strip), false, param135());
    // Starts one row before the picture, close enough to be left alone; the log line shows that
    // the photo was examined and not skipped.
    std::vector<SPhotoDecoupe> photos{photo(99, 599)};
    LogCapture log;
    cutter.reframe(photos);
    EXPECT_EQ(photos[0].nDebut, 99);
    EXPECT_TRUE(log.containsPrefix("Photo 0 : PAS DE Decadrage"));
}

} // namespace
} // namespace fseg
