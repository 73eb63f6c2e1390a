// Registration of each defect, the engine run per defect and the blend.
#include "DefectRemover.h"
#include "SpkFixture.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace spktest
{
namespace
{

using defectpainter::DefectKind;
using defectpainter::PaintedFrame;
using spk::CImageDefectRemover;

// Only builds the remover; a test that needs defects detected calls Run() itself. The remover
// works on the frame's own colour memory, so the frame must outlive it and its planes must not be
// replaced afterwards.
std::unique_ptr<CImageDefectRemover> registeredRemover(PaintedFrame& frame,
                                                       const std::string& folder = "/nonexistent-folder/")
{
    return std::make_unique<CImageDefectRemover>(
        "_MR_USED", folder, spk::colourPlanes(frame.damagedPlanes().data(), frame.width(), frame.height()),
        spk::bytePlane(frame.infraredRows().data(), frame.width(), frame.height(),
                       frame.infraredBytesPerRow()),
        false);
}

class DefectShiftTest : public testing::TestWithParam<std::pair<int, int>>
{
};

// The painter puts the infrared copy at colour + shift; spk's shift goes back.
TEST_P(DefectShiftTest, EveryDefectGetsThePaintedShift)
{
    const auto [sx, sy] = GetParam();
    PaintedFrame frame = paintFrame({.shiftX = sx, .shiftY = sy, .dust = 25});
    auto r = registeredRemover(frame);
    // Stops here on a wrong count, since the loop below would pass without checking anything if no
    // defect were found.
    ASSERT_EQ(r->Run(), int(frame.defects().size()));
    for (const spk::SDefect& d : r->defects())
    {
        // The sign turns round: a frame painted with (2, -1) must give (-2, 1).
        EXPECT_EQ(d.shiftX, -sx) << d.left << "," << d.top;
        EXPECT_EQ(d.shiftY, -sy) << d.left << "," << d.top;
    }
}

// The last pair needs -5 in x, the value at which the search starts by default, as
// EqualSumsKeepTheFirstCandidate shows.
INSTANTIATE_TEST_SUITE_P(Shifts, DefectShiftTest,
                         testing::Values(std::pair{0, 0}, std::pair{2, -1}, std::pair{-3, 4},
                                         std::pair{5, -4}));

// A flat colour image correlates equally everywhere: the first candidate stays.
TEST(SpkRegistrationTest, EqualSumsKeepTheFirstCandidate)
{
    PaintedFrame frame(120, 90);
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 50, 40, 4, 4));
    // Flattened after painting, so the infrared plane still shows the defect and Run() finds it,
    // while the colour gives no hint of the shift.
    std::fill(frame.damagedPlanes().begin(), frame.damagedPlanes().end(), uint16_t(1000));
    auto r = registeredRemover(frame);
    ASSERT_EQ(r->Run(), 1);
    // The search starts at its lowest corner and a later equal sum does not replace the best one.
    // Accepting ties would end on the last candidate instead.
    EXPECT_EQ(r->defects()[0].shiftX, -5);
    EXPECT_EQ(r->defects()[0].shiftY, -5);
}

// The kind is compared for dust cases only and the angle for scratch cases only; the field that
// does not apply holds 0.
struct ShapeCase
{
    const char* name;
    int width;
    int height;
    int variant;
    int kind;
    double angle;
};

class DefectShapeTest : public testing::TestWithParam<ShapeCase>
{
};

// The defect is made by hand instead of being detected, which gives its box an exact size. Right
// and bottom lie one past the last pixel: a 12 by 2 case covers columns 60 to 71 and rows 50 and
// 51.
TEST_P(DefectShapeTest, ChoosesVariantAndPreset)
{
    const ShapeCase& c = GetParam();
    PaintedFrame frame(200, 150);
    auto r = registeredRemover(frame);
    spk::SDefect d;
    d.left = 60;
    d.top = 50;
    d.right = 60 + c.width;
    d.bottom = 50 + c.height;
    r->defects().push_back(d);
    // An undamaged frame gives the engine nothing to change, which with the blend on would cause a
    // second pass. With it off there is one pass, and the engine's state read below comes from
    // that.
    r->settings().doBlend = false;
    ASSERT_TRUE(r->RGB_CorrectBlend());
    EXPECT_EQ(r->engine().variant(), c.variant);
    if (c.variant == DRE_DUST)
    {
        EXPECT_EQ(r->engine().presetKind(), c.kind);
    }
    else
    {
        EXPECT_EQ(r->engine().scratchAngle(), c.angle);
    }
}

// A box 6 times as long as wide is a scratch, at 0 degrees lying and 90 standing. At 2.5 to 1 (20
// by 8) or 1.5 to 1 (3 by 2) it is dust with preset 3, and near-square boxes get preset 1 or 2 by
// size.
INSTANTIATE_TEST_SUITE_P(Shapes, DefectShapeTest,
                         testing::Values(ShapeCase{"HorizontalScratch", 12, 2, DRE_SCRATCH, 0, 0.0},
                                         ShapeCase{"WideDust", 20, 8, DRE_DUST, 3, 0.0},
                                         ShapeCase{"VerticalScratch", 2, 12, DRE_SCRATCH, 0, 90.0},
                                         ShapeCase{"TallDust", 8, 20, DRE_DUST, 3, 0.0},
                                         ShapeCase{"SmallSquare", 5, 5, DRE_DUST, 1, 0.0},
                                         ShapeCase{"LargeSquare", 10, 9, DRE_DUST, 2, 0.0},
                                         ShapeCase{"InBetween", 3, 2, DRE_DUST, 3, 0.0}),
                         [](const auto& info) { return info.param.name; });

// Margins wider than the blanked border reach past the planes: those positions
// are left out, never read.
TEST(SpkRegistrationTest, MarginsBeyondThePlanesAreLeftOut)
{
    testsupport::TempFolder folder("spkmargin");
    folder.write("IDR_MR_USED.cst", "[DEFECT_DETECTION]\nCORRELATION_SIZE_X=12\nCORRELATION_SIZE_Y=12\n"
                                    "ENLARGE_FOR_CONVOLVE_X=10\nENLARGE_FOR_CONVOLVE_Y=10\n"
                                    "[MERIX_DR]\nENLARGE_FOR_DR_X=12\nENLARGE_FOR_DR_Y=12\n");
    PaintedFrame frame(100, 80);
    // With a margin of 12 this defect's window would start at 9 - 12 = -3. The next one ends at
    // column 90 and row 70, so its window would reach 102 of 100 columns and 82 of 80 rows.
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 9, 9, 4, 4));
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 86, 66, 4, 4));
    auto r = registeredRemover(frame, folder.path().string() + "/");
    EXPECT_EQ(r->Run(), 2);
    EXPECT_TRUE(r->RGB_CorrectBlend());
}

TEST(SpkRegistrationTest, LateralMarginGrowsFromLeftToRight)
{
    PaintedFrame frame(360, 100);
    auto r = registeredRemover(frame);
    spk::SDefect left, right;
    left.left = 0;
    left.right = 4;
    right.left = 350;
    right.right = 358;
    EXPECT_EQ(r->LateralMargin(left), 0);
    EXPECT_EQ(r->LateralMargin(right), 3);
}

// The engine's change everywhere in the window: pixels on a defect keep it, the
// next ones get half of it, and pixels 2 or more away get their saved values.
TEST(SpkRegistrationTest, BlendKeepsTheRepairOnlyOnAndNextToTheDefect)
{
    PaintedFrame frame(120, 90);
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 50, 40, 4, 4));
    auto r = registeredRemover(frame);
    ASSERT_EQ(r->Run(), 1);
    spk::SDefect& d = r->defects()[0];
    // Without a shift the mask and the colour share coordinates, which the loop below relies on
    // when it looks both up at the same x and y.
    d.shiftX = d.shiftY = 0;
    dre::WorkBuffer samples;
    // Must be saved before the samples are raised by 100, as these are the values the blend goes
    // back to.
    const spk::CPlaneImage saved = r->SavePatch(d, samples);
    std::vector<uint16_t>& rgb = frame.damagedPlanes();
    const std::vector<uint16_t> before = rgb;
    for (uint16_t& v : rgb)
        v = uint16_t(v + 100);
    EXPECT_GT(r->Blend(d, saved), 0);
    const spk::CPlaneImage& mask = r->transformedInfrared();
    // Inside the blend window: 2 + margin columns and 3 rows around the defect.
    for (int y = d.top - 3; y <= d.bottom + 2; ++y)
        for (int x = d.left - 2; x <= d.right + 1; ++x)
        {
            // Stays at 100 when no defect pixel (mask value 0) is in reach, which then counts as
            // far away. The search leaves out offsets of +3, but a defect there is past distance 2
            // and would change nothing.
            double nearest = 100;
            for (int qy = y - 3; qy <= y + 2; ++qy)
                for (int qx = x - 3; qx <= x + 2; ++qx)
                    if (mask.at8(qx, qy) == 0)
                        nearest = std::min(nearest, std::hypot(qx - x, qy - y));
            const int was = before[size_t(y) * 120 + size_t(x)];
            const int now = rgb[size_t(y) * 120 + size_t(x)];
            // A diagonal neighbour lies at about 1.41, between the cases, so its value is compared
            // with itself and left open.
            const int expected = nearest == 0   ? was + 100
                                 : nearest == 1 ? was + 50
                                 : nearest >= 2 ? was
                                                : now;
            EXPECT_EQ(now, expected) << x << "," << y;
        }
}

struct PassCase
{
    const char* name;
    bool colourDefect;
    bool doBlend;
    int lastPass;
};

class SecondPassTest : public testing::TestWithParam<PassCase>
{
};

// A defect seen only in the infrared plane gives the engine nothing to change:
// with the blend on it runs a second pass, with the blend off only one.
TEST_P(SecondPassTest, RunsAgainWhenTheFirstPassChangedTooLittle)
{
    const PassCase& c = GetParam();
    PaintedFrame frame(160, 120);
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 70, 50, 5, 5));
    // Has to come before the remover is built, because that takes a pointer to these planes. The
    // infrared plane keeps its defect.
    if (!c.colourDefect)
        frame.damagedPlanes() = frame.cleanPlanes();
    auto r = registeredRemover(frame);
    r->settings().doBlend = c.doBlend;
    ASSERT_EQ(r->Run(), 1);
    ASSERT_TRUE(r->RGB_CorrectBlend());
    EXPECT_EQ(r->engine().pass(), c.lastPass);
}

INSTANTIATE_TEST_SUITE_P(Passes, SecondPassTest,
                         testing::Values(PassCase{"RepairedAtOnce", true, true, 1},
                                         PassCase{"NothingChanged", false, true, 2},
                                         PassCase{"NoBlend", false, false, 1}),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace spktest
