// A photo whose passes are cut among threads is the one-thread photo byte for byte: the mask, the
// repaired colours, the infrared plane and the measured statistics, with damage across the rows and
// columns where the passes cut the frame.
#include "RepairOutcome.h"

#include <gtest/gtest.h>

#include <string>

namespace xspktest
{
namespace
{

using defectpainter::PaintedFrame;

// Specks and a scratch across every eighth of the height (where the bands of rows meet), in each
// sixth of the width.
void damageAcrossBandEdges(PaintedFrame& frame)
{
    for (int k = 1; k < 8; ++k)
    {
        const int y = frame.height() * k / 8;
        for (int j = 1; j < 6; ++j)
            frame.paintDisc(frame.width() * j / 6 + 3 * k, y + (j % 3) - 1, 1 + (j + k) % 3);
    }
    frame.paintLine(frame.width() / 3, 2, frame.width() / 3 + 5, frame.height() - 3, 2);
}

struct ThreadedCase
{
    int width;
    int height;
    int shiftX;
    int shiftY;
    int resolution;
    uint32_t seed;
};

class ThreadedRepairTest : public testing::TestWithParam<ThreadedCase>
{
};

TEST_P(ThreadedRepairTest, GivesTheOneThreadRepair)
{
    const ThreadedCase c = GetParam();
    PaintedFrame frame = paintFrame({.width = c.width,
                                     .height = c.height,
                                     .shiftX = c.shiftX,
                                     .shiftY = c.shiftY,
                                     .dust = c.width * c.height / 2000,
                                     .scratches = 3,
                                     .seed = c.seed});
    damageAcrossBandEdges(frame);
    const RepairOutcome one = repairFrame(frame, spk::Threads::One, c.resolution);
    const RepairOutcome threaded = repairFrame(frame, spk::Threads::Machine, c.resolution);
    ASSERT_TRUE(one.built);
    ASSERT_TRUE(threaded.built);
    // The repair did something, so that the comparison means something.
    EXPECT_NE(one.colour, frame.damagedPlanes());
    EXPECT_GT(one.sweeps, 0);
    EXPECT_TRUE(one.mask == threaded.mask);
    EXPECT_TRUE(one.colour == threaded.colour);
    EXPECT_TRUE(one.infrared == threaded.infrared);
    EXPECT_EQ(one.greyMean, threaded.greyMean);
    EXPECT_EQ(one.greyStdDev, threaded.greyStdDev);
    EXPECT_EQ(one.sweeps, threaded.sweeps);
    EXPECT_EQ(one.toSettle, threaded.toSettle);
    ASSERT_EQ(one.blocks.size(), threaded.blocks.size());
    for (size_t i = 0; i < one.blocks.size(); ++i)
        EXPECT_TRUE(one.blocks[i].x == threaded.blocks[i].x && one.blocks[i].y == threaded.blocks[i].y)
            << "block " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ThreadedRepairTest,
    testing::Values(ThreadedCase{360, 240, 2, -1, 1, 1}, ThreadedCase{901, 603, -3, 2, 2, 2},
                    ThreadedCase{641, 2050, 4, -3, 2, 3}, ThreadedCase{517, 129, 0, 0, 1, 4}),
    [](const testing::TestParamInfo<ThreadedCase>& info)
    {
        const ThreadedCase& c = info.param;
        return std::to_string(c.width) + "x" + std::to_string(c.height) + "Seed" + std::to_string(c.seed);
    });

} // namespace
} // namespace xspktest
