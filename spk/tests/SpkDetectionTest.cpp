// The remover's detection on painted infrared planes and its settings files.
#include "DefectRemover.h"
#include "SpkFixture.h"

#include "algtest/LogCapture.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

namespace spktest
{
namespace
{

using defectpainter::DefectKind;
using defectpainter::PaintedFrame;
using spk::CImageDefectRemover;
using spk::CPlaneImage;

// The path ends in a slash because the folder is used as a plain prefix; as no such folder exists,
// every setting keeps its default.
const std::string kNoFolder = "/nonexistent-folder/";

struct Planes
{
    CPlaneImage rgb;
    CPlaneImage ir;
};

// Both planes are views of the frame's buffers, so the frame must outlive them and whatever is
// built on them.
Planes planesOf(PaintedFrame& frame)
{
    return {spk::colourPlanes(frame.damagedPlanes().data(), frame.width(), frame.height()),
            spk::bytePlane(frame.infraredRows().data(), frame.width(), frame.height(),
                           frame.infraredBytesPerRow())};
}

// The remover works on the frame's own planes: keep the frame alive as long as the remover, and
// expect a run to change it.
std::unique_ptr<CImageDefectRemover> remover(PaintedFrame& frame, const std::string& folder = kNoFolder,
                                             bool positive = false)
{
    const Planes p = planesOf(frame);
    return std::make_unique<CImageDefectRemover>("_MR_USED", folder, p.rgb, p.ir, positive);
}

// The comparisons are strict, so boxes that merely touch don't overlap: 10 to 20 and 20 to 30
// share nothing.
bool overlaps(const spk::SDefect& d, int left, int top, int right, int bottom)
{
    return d.left < right && left < d.right && d.top < bottom && top < d.bottom;
}

TEST(SpkDetectionTest, FindsEveryPaintedSpeckAndScratch)
{
    PaintedFrame frame = paintFrame({.shiftX = -3, .shiftY = 2, .dust = 30, .scratches = 2});
    auto r = remover(frame);
    ASSERT_EQ(r->Run(), int(frame.defects().size()));
    for (const auto& painted : frame.defects())
    {
        // Painted bounds are in colour coordinates and detected ones in infrared coordinates, so
        // the frame's shift is added before they are compared.
        const int sx = frame.shiftX(), sy = frame.shiftY();
        int found = 0;
        for (const spk::SDefect& d : r->defects())
            found +=
                overlaps(d, painted.left + sx, painted.top + sy, painted.right + sx, painted.bottom + sy);
        // Equal totals alone would also pass with one mark missed and one false defect found;
        // asking for one overlap per painted mark catches that.
        EXPECT_EQ(found, 1) << painted.left << "," << painted.top;
    }
}

// The search darkens each defect's left and upper neighbours: a 4 x 2 speck
// covers 15 pixels of the mask and is dropped, a 3 x 3 one covers 16 and stays.
TEST(SpkDetectionTest, KeepsDefectsOfSixteenPixelsAndDropsSmallerOnes)
{
    PaintedFrame frame(120, 80);
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 30, 30, 4, 2));
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 70, 40, 3, 3));
    auto r = remover(frame);
    ASSERT_EQ(r->Run(), 1);
    EXPECT_EQ(r->defects()[0].area, 16);
    // The mark was painted from column 70; its darkened left neighbour moves the bound to 69.
    EXPECT_EQ(r->defects()[0].left, 69);
}

TEST(SpkDetectionTest, PaddedAndUnpaddedRowsGiveTheSameDefects)
{
    // Both frames share seed 9 and so the same damage; they differ in row padding alone. The
    // ASSERT_NE below keeps the test from comparing two equal layouts, which would prove nothing
    // about the stride.
    PaintedFrame padded = paintFrame({.width = 357, .seed = 9});
    PaintedFrame unpadded = paintFrame({.width = 357, .padded = false, .seed = 9});
    ASSERT_NE(padded.infraredBytesPerRow(), unpadded.infraredBytesPerRow());
    auto a = remover(padded);
    auto b = remover(unpadded);
    ASSERT_EQ(a->Run(), b->Run());
    ASSERT_EQ(a->defects().size(), b->defects().size());
    for (size_t i = 0; i < a->defects().size(); ++i)
    {
        EXPECT_EQ(a->defects()[i].area, b->defects()[i].area);
        EXPECT_EQ(a->defects()[i].left, b->defects()[i].left);
        EXPECT_EQ(a->defects()[i].top, b->defects()[i].top);
        EXPECT_EQ(a->defects()[i].shiftX, b->defects()[i].shiftX);
    }
}

// A plane of 64 x 64: 200 everywhere but 100 pixels of 40 and 40 pixels of 60.
PaintedFrame knownHistogram()
{
    PaintedFrame frame(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            frame.infraredRows()[size_t(y) * size_t(frame.infraredBytesPerRow()) + size_t(x)] = 200;
    // A block of 10 x 10 from (20, 20), then one of 10 x 4 from (40, 40). Rows are addressed by
    // the frame's bytes per row, since they may be longer than 64.
    for (int i = 0; i < 100; ++i)
        frame
            .infraredRows()[size_t(20 + i / 10) * size_t(frame.infraredBytesPerRow()) + size_t(20 + i % 10)] =
            40;
    for (int i = 0; i < 40; ++i)
        frame
            .infraredRows()[size_t(40 + i / 10) * size_t(frame.infraredBytesPerRow()) + size_t(40 + i % 10)] =
            60;
    return frame;
}

// How the thresholds come about: of 4096 pixels 1 % is 40.96, which the 100 pixels of 40 exceed,
// so the threshold is one below, 39. 3 % is 122.88, which takes the 60s as well (140 together),
// giving 59. The deviation method with a multiplier of 1 gives 192.73 - 32.82 = 159.91, cut to
// 159.
struct MethodCase
{
    const char* name;
    const char* settings;
    int threshold;
};

class LutMethodTest : public testing::TestWithParam<MethodCase>
{
};

TEST_P(LutMethodTest, GivesItsThreshold)
{
    testsupport::TempFolder folder("spklut");
    folder.write("IDR_MR_USED.cst", std::string("[DEFECT_DETECTION]\n") + GetParam().settings);
    // With 0 % red there is nothing to subtract from the infrared plane, so method 2 must end at
    // method 1's threshold.
    folder.write("IDR.ini", "[DEFECT_DETECTION]\nPERCENT_RED_IN_IR_NEGA=0\n");
    PaintedFrame frame = knownHistogram();
    auto r = remover(frame, folder.path().string() + "/");
    // IR_Transform writes into the plane it is given, so it gets a copy that owns its samples and
    // keeps the row layout.
    CPlaneImage work = planesOf(frame).ir.copy();
    r->IR_Transform(work);
    EXPECT_EQ(r->threshold(), GetParam().threshold);
}

// Method 0 samples every 4th pixel: 256 samples, 9 of 40 and 3 of 60 among them:
// mean 192.73, deviation 32.82.
INSTANTIATE_TEST_SUITE_P(
    Methods, LutMethodTest,
    testing::Values(MethodCase{"ShareOfOnePercent", "LUT_DEFINITION_METHOD=1\n", 39},
                    MethodCase{"ShareOfThreePercent", "LUT_DEFINITION_METHOD=1\nLUT_PROPORTION_CEIL=0.03\n",
                               59},
                    MethodCase{"RedOfZeroPercentIsMethodOne", "LUT_DEFINITION_METHOD=2\n", 39},
                    MethodCase{"Deviation", "LUT_DEFINITION_METHOD=0\nLUT_STDDEV_MULT=1\n", 159},
                    MethodCase{"Unknown", "LUT_DEFINITION_METHOD=5\n", 0}),
    [](const auto& info) { return info.param.name; });

TEST(SpkDetectionTest, UnknownMethodMarksNothingAndSaysSo)
{
    testsupport::TempFolder folder("spklut");
    folder.write("IDR_MR_USED.cst", "[DEFECT_DETECTION]\nLUT_DEFINITION_METHOD=7\n");
    PaintedFrame frame = paintFrame({});
    // The capture starts before the remover is built, so that no line of the run can be missed.
    algtest::LogCapture log([](void* sink) { alg::setCallback(SPK_CALLBACK_LOG, sink); });
    auto r = remover(frame, folder.path().string() + "/");
    EXPECT_EQ(r->Run(), 0);
    EXPECT_TRUE(log.containsPrefix("IR_Transform => unknown LUT_DEFINITION_METHOD 7"));
    // Compared as a prefix because the measured time follows; the method's name is empty for an
    // unknown number.
    EXPECT_TRUE(log.containsPrefix("IR_Transform => LUT Definition Time (Method = ): "));
}

// Bright red everywhere at 100 %: the red estimate saturates and so do the sums,
// so no pixel wraps round into a false defect.
TEST(SpkDetectionTest, RedRemovalSaturatesInsteadOfWrapping)
{
    // 150 checks that a share above 100 % is kept as read, so the arithmetic itself has to
    // saturate.
    for (const char* percent : {"100", "150"})
    {
        testsupport::TempFolder folder("spkred");
        folder.write("IDR_MR_USED.cst", "[DEFECT_DETECTION]\nLUT_DEFINITION_METHOD=2\n");
        folder.write("IDR.ini", std::string("[DEFECT_DETECTION]\nPERCENT_RED_IN_IR_NEGA=") + percent + "\n");
        PaintedFrame frame(64, 64);
        // The planes lie one after the other, so the first 64 * 64 samples are the whole of plane
        // 0; the other two stay as painted.
        std::fill_n(frame.damagedPlanes().begin(), 64 * 64, uint16_t(4095));
        auto r = remover(frame, folder.path().string() + "/");
        EXPECT_EQ(r->Run(), 0) << percent;
        EXPECT_EQ(r->settings().percentRed, std::atoi(percent));
    }
}

// Method 0 on a plane whose sides are not multiples of 4 divides by the samples it took.
TEST(SpkDetectionTest, DeviationMethodCountsTheSamplesItTakes)
{
    // A grid with a step of 4 from (0, 0) takes columns 0 and 4 of rows 0 and 4, four samples,
    // while 6 * 5 / 16 is not even 2. Dividing by the latter would push the mean far above 100.
    PaintedFrame frame(6, 5);
    for (uint8_t& v : frame.infraredRows())
        v = 100;
    auto r = remover(frame);
    CPlaneImage work = planesOf(frame).ir.copy();
    r->IR_Transform(work);
    // A flat plane has a deviation of 0, so the threshold is the mean itself, whatever the
    // multiplier.
    EXPECT_EQ(r->threshold(), 100);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(work.at8(x, y), 255);
}

struct BorderCase
{
    int width;
    int height;
};

class BorderFillTest : public testing::TestWithParam<BorderCase>
{
};

TEST_P(BorderFillTest, IsClippedToSmallPlanes)
{
    const BorderCase c = GetParam();
    // The buffer has exactly the plane's size, without spare bytes, so a border fill that isn't
    // clipped would write past a row or past the end.
    std::vector<uint8_t> bytes(size_t(c.width) * size_t(c.height), 7);
    CPlaneImage plane = spk::bytePlane(bytes.data(), c.width, c.height, c.width);
    spk::FillBorder(plane, 8, 255);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
        {
            const bool border = x < 8 || y < 8 || x >= c.width - 8 || y >= c.height - 8;
            EXPECT_EQ(plane.at8(x, y), border ? 255 : 7) << x << "," << y;
        }
}

// In the first three sizes the borders of 8 meet and cover everything: in 10 x 10 the right border
// already starts at column 2. Only 20 x 18 keeps an inside, columns 8 to 11 of rows 8 and 9.
INSTANTIATE_TEST_SUITE_P(Sizes, BorderFillTest,
                         testing::Values(BorderCase{10, 10}, BorderCase{3, 40}, BorderCase{40, 5},
                                         BorderCase{20, 18}));

TEST(SpkSettingsTest, MissingFilesGiveEveryDefault)
{
    PaintedFrame frame(32, 32);
    auto r = remover(frame);
    const spk::RemoverSettings& s = r->settings();
    EXPECT_TRUE(s.flipIrDib);
    EXPECT_TRUE(s.doBlend);
    EXPECT_EQ(s.minDefectSize, 16);
    EXPECT_EQ(s.maxDefectSize, 65535);
    EXPECT_EQ(s.lutDefinitionMethod, 0);
    EXPECT_FLOAT_EQ(s.lutStdDevMult, 2.5f);
    EXPECT_EQ(s.percentRed, 5);
    // The positive flag changes the default share of red from 5 to 3.
    EXPECT_EQ(remover(frame, kNoFolder, true)->settings().percentRed, 3);
}

TEST(SpkSettingsTest, KeyPresentButEmptyReadsZero)
{
    testsupport::TempFolder folder("spkset");
    // "---" is the reader's own mark for a missing key, so CORRELATION_SIZE_X keeps its default of
    // 5. "yes" is not among the accepted words and reads false, although FLIP_IR_DIB is true by
    // default.
    folder.write("IDR_MR_USED.cst",
                 "[DEFECT_DETECTION]\nMIN_DEFECT_SIZE=\nLUT_STDDEV_MULT=\nCORRELATION_SIZE_X=---\n"
                 "[BLEND_AFTER_DR]\nDO_BLEND=\n[DEBUG]\nFLIP_IR_DIB=yes\n");
    folder.write("IDR.ini", "[DEFECT_DETECTION]\nPERCENT_RED_IN_IR_NEGA=12abc\n");
    PaintedFrame frame(32, 32);
    // The folder ends in a backslash here, which settingsPath turns into a slash; otherwise
    // neither file would be found and the defaults would show.
    auto r = remover(frame, folder.path().string() + "\\");
    const spk::RemoverSettings& s = r->settings();
    EXPECT_EQ(s.minDefectSize, 0);
    EXPECT_FLOAT_EQ(s.lutStdDevMult, 0.0f);
    EXPECT_EQ(s.correlationSizeX, 5);
    EXPECT_FALSE(s.doBlend);
    EXPECT_FALSE(s.flipIrDib);
    EXPECT_EQ(s.percentRed, 12);
}

} // namespace
} // namespace spktest
