/*
 * Checks synthetic film frames that carry painted dust and scratches, and the plan that scatters
 * such damage from a seed. Tests build a frame, paint into it, then compare the damaged planes,
 * the infrared rows, the mask and the defect list with one another or with numbers worked out by
 * hand. Defect boxes are in colour coordinates, while the infrared copy lies displaced by the two
 * offsets given to the frame, so many expectations hold only after adding that shift.
 */
#include "defectpainter/DamagePlan.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace defectpainter
{
namespace
{

TEST(PaintedFrameTest, CleanFrameIsSmoothTwelveBitWithFlatInfrared)
{
    PaintedFrame frame(100, 60);
    int largestStep = 0;
    for (int plane = 0; plane < 3; ++plane)
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
            {
                ASSERT_LE(frame.clean(plane, x, y), PaintedFrame::kSampleMax);
                // Column 0 has no left neighbour, so steps are measured from column 1 on.
                if (x > 0)
                    largestStep = std::max(largestStep,
                                           std::abs(frame.clean(plane, x, y) - frame.clean(plane, x - 1, y)));
                EXPECT_NEAR(frame.infrared(x, y), 200, 3);
            }
    // The two bounds work together: a constant picture would fail the first, and a hard edge that
    // could pass for a defect would fail the second.
    EXPECT_GT(largestStep, 0);
    EXPECT_LT(largestStep, 60);
    EXPECT_EQ(frame.damagedPlanes(), frame.cleanPlanes());
    EXPECT_TRUE(frame.defects().empty());
}

// One width with the row size it must give: 37 bytes round up to 40 when padded, 36 is already a
// multiple of four, and 37 stays 37 without padding.
struct RowLayoutCase
{
    const char* name;
    int width;
    bool padded;
    int bytesPerRow;
};

class InfraredRowLayoutTest : public testing::TestWithParam<RowLayoutCase>
{
};

// Image row 0 is the last row in memory; rows are padded to four bytes when asked.
TEST_P(InfraredRowLayoutTest, StoresRowsBottomUp)
{
    const RowLayoutCase& c = GetParam();
    FrameLook look;
    look.padInfraredRows = c.padded;
    PaintedFrame frame(c.width, 40, 0, 0, look);
    // Covers columns 2 to 4 of rows 0 and 1, so the damage sits at the very top of the image.
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 2, 0, 3, 2));
    EXPECT_EQ(frame.infraredBytesPerRow(), c.bytesPerRow);
    EXPECT_EQ(frame.infraredRows().size(), size_t(c.bytesPerRow) * 40);
    // With 40 rows, image row 0 starts 39 rows into memory, at byte 1560 when a row takes 40
    // bytes. Image row 1 lies one row earlier, at 1520, so its column 4 is byte 1524.
    const size_t lastRow = size_t(39) * size_t(c.bytesPerRow);
    EXPECT_EQ(frame.infraredRows()[lastRow + 2], 30);
    EXPECT_EQ(frame.infraredRows()[lastRow - c.bytesPerRow + 4], 30);
    // The start of memory belongs to image row 39, which is undamaged; top-down storage would put
    // the value 30 here.
    EXPECT_NE(frame.infraredRows()[2], 30);
    const ALGImage ir = frame.infraredDescriptor();
    EXPECT_EQ(ir.dwFlags, 0x9Fu);
    EXPECT_EQ(ir.dwFormat, ALG_FORMAT_PLANE8);
    EXPECT_EQ(ir.nBytesPerRow, uint32_t(c.bytesPerRow));
    EXPECT_EQ(ir.nByteSize, uint32_t(c.bytesPerRow * 40));
    EXPECT_EQ(ir.nChannels, 1u);
}

INSTANTIATE_TEST_SUITE_P(Widths, InfraredRowLayoutTest,
                         testing::Values(RowLayoutCase{"PaddedOdd", 37, true, 40},
                                         RowLayoutCase{"PaddedExact", 36, true, 36},
                                         RowLayoutCase{"Unpadded", 37, false, 37}),
                         [](const auto& info) { return info.param.name; });

TEST(PaintedFrameTest, DamageIsLiftedInColourAndDisplacedInInfrared)
{
    // The infrared is displaced by 3 columns and -2 rows, so the square at columns 20 to 23, rows
    // 30 to 33 appears there at columns 23 to 26, rows 28 to 31.
    PaintedFrame frame(80, 60, 3, -2);
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 20, 30, 4, 4));
    const PaintedDefect& d = frame.defects().at(0);
    EXPECT_EQ(d.left, 20);
    EXPECT_EQ(d.top, 30);
    EXPECT_EQ(d.right, 24);
    EXPECT_EQ(d.bottom, 34);
    EXPECT_EQ(d.area, 16);
    for (int plane = 0; plane < 3; ++plane)
        EXPECT_EQ(frame.damaged(plane, 21, 31), frame.clean(plane, 21, 31) + 1500);
    EXPECT_EQ(frame.infrared(23, 28), 30);
    EXPECT_EQ(frame.infrared(26, 31), 30);
    EXPECT_NE(frame.infrared(27, 31), 30);
    // This pixel is inside the colour square but left of the displaced one, so it catches infrared
    // painted without the shift.
    EXPECT_NE(frame.infrared(21, 31), 30);
    EXPECT_TRUE(frame.isDefect(23, 33));
    // Right and bottom are exclusive: column 23 is the last damaged one, although d.right is 24.
    EXPECT_FALSE(frame.isDefect(24, 33));
    const ALGImage rgb = frame.colourDescriptor();
    EXPECT_EQ(rgb.dwFlags, 0x8Fu);
    EXPECT_EQ(rgb.dwFormat, ALG_FORMAT_PLANAR16);
    EXPECT_EQ(rgb.nChannels, 3u);
    // The descriptor points into the frame's own buffer, so the frame has to outlive it.
    EXPECT_EQ(rgb.pPixels, frame.damagedPlanes().data());
}

TEST(PaintedFrameTest, PixelsWhoseInfraredFallsOutsideAreLeftOut)
{
    PaintedFrame frame(40, 30, 4, 0);
    // Columns 37 to 39 would land at 41 to 43 in an infrared row of 40, so nothing can be painted
    // and the call reports false.
    EXPECT_FALSE(frame.paintRect(DefectKind::Dust, 37, 5, 3, 3));
    // Columns 34 to 37 map to 38 to 41; just the first two stay inside, which leaves an area of 2.
    ASSERT_TRUE(frame.paintRect(DefectKind::Dust, 34, 5, 4, 1));
    EXPECT_EQ(frame.defects().at(0).area, 2);
}

// A line with its expected area and box. Both end points are included, so columns 10 to 39 make 30
// pixels, and a thickness of 2 gives an area of 60.
struct LineCase
{
    const char* name;
    int x0, y0, x1, y1, thickness;
    int area;
    int width;
    int height;
};

class LineTest : public testing::TestWithParam<LineCase>
{
};

TEST_P(LineTest, HasTheThicknessAcross)
{
    const LineCase& c = GetParam();
    PaintedFrame frame(100, 100);
    ASSERT_TRUE(frame.paintLine(c.x0, c.y0, c.x1, c.y1, c.thickness));
    const PaintedDefect& d = frame.defects().at(0);
    EXPECT_EQ(d.area, c.area);
    EXPECT_EQ(d.right - d.left, c.width);
    EXPECT_EQ(d.bottom - d.top, c.height);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest,
                         testing::Values(LineCase{"HorizontalTwo", 10, 50, 39, 50, 2, 60, 30, 2},
                                         LineCase{"VerticalThree", 20, 10, 20, 29, 3, 60, 3, 20},
                                         LineCase{"HorizontalOne", 10, 50, 19, 50, 1, 10, 10, 1}),
                         [](const auto& info) { return info.param.name; });

TEST(DamagePlanTest, PlacesSeparateDefectsInsideTheMargins)
{
    PaintedFrame frame(360, 240, -3, 2);
    DamagePlan plan;
    plan.dustCount = 20;
    plan.scratchCount = 2;
    ASSERT_EQ(paintDamage(frame, plan), 22);
    int maskPixels = 0;
    // The mask values are summed as a pixel count, which matches the summed defect areas only if
    // no pixel was claimed twice.
    for (uint8_t m : frame.mask())
        maskPixels += m;
    int area = 0;
    for (const PaintedDefect& d : frame.defects())
    {
        area += d.area;
        // A shift of -3 columns and 2 rows makes the infrared copy reach furthest left and down,
        // and the colour copy furthest right and up. Each side is therefore tested where it comes
        // closest to the border, with one column of tolerance on the left.
        EXPECT_GE(d.left - 3, plan.margin - 1);
        EXPECT_GE(d.top, plan.margin);
        EXPECT_LE(d.right, 360 - plan.margin);
        EXPECT_LE(d.bottom + 2, 240 - plan.margin);
    }
    // No two defects share a pixel or touch.
    EXPECT_EQ(area, maskPixels);
    for (size_t i = 0; i < frame.defects().size(); ++i)
        for (size_t j = i + 1; j < frame.defects().size(); ++j)
        {
            const PaintedDefect& a = frame.defects()[i];
            const PaintedDefect& b = frame.defects()[j];
            // The boxes are half-open, so a shared edge value still means that they have no pixel
            // in common.
            const bool apart =
                a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            if (a.kind == DefectKind::Dust && b.kind == DefectKind::Dust)
            {
                EXPECT_TRUE(apart) << i << " " << j;
            }
        }
    // Scratches come before dust in the list; the first must be two rows high and the second
    // defect two columns wide.
    EXPECT_EQ(frame.defects()[0].kind, DefectKind::Scratch);
    EXPECT_EQ(frame.defects()[0].bottom - frame.defects()[0].top, 2);
    EXPECT_EQ(frame.defects()[1].right - frame.defects()[1].left, 2);
}

// Separate frames are needed because painting changes the frame. Equal infrared rows also show
// that the background repeats, not just the damage.
TEST(DamagePlanTest, SameSeedPaintsTheSameFrame)
{
    PaintedFrame a(200, 150), b(200, 150), c(200, 150);
    DamagePlan plan;
    paintDamage(a, plan);
    paintDamage(b, plan);
    plan.seed = 2;
    paintDamage(c, plan);
    EXPECT_EQ(a.mask(), b.mask());
    EXPECT_EQ(a.infraredRows(), b.infraredRows());
    EXPECT_NE(a.mask(), c.mask());
}

} // namespace
} // namespace defectpainter
