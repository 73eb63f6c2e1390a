// Photos of changing sizes built and repaired one after the other in one workspace are the photos
// that each gets in a workspace of its own: what a photo leaves in the buffers never reaches the next.
#include "RepairOutcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xspktest
{
namespace
{

using defectpainter::PaintedFrame;

struct ReusedPhoto
{
    int width;
    int height;
    bool padded;
    int resolution;
    uint32_t seed;
};

// Smaller and larger photos in turn, with and without padded infrared rows.
const ReusedPhoto kReusedPhotos[] = {
    {900, 600, true, 1, 1},  {360, 240, false, 2, 2},  {1201, 803, true, 2, 3},
    {517, 129, false, 1, 4}, {1201, 803, false, 1, 5}, {641, 2050, true, 2, 6},
};

TEST(WorkspaceReuseTest, PhotosOfChangingSizesGiveWhatFreshBuffersGive)
{
    xspk::XspkWorkspace shared;
    for (const ReusedPhoto& c : kReusedPhotos)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const PaintedFrame frame = paintFrame({.width = c.width,
                                               .height = c.height,
                                               .shiftX = 3,
                                               .shiftY = -2,
                                               .dust = c.width * c.height / 2000,
                                               .scratches = 3,
                                               .padded = c.padded,
                                               .seed = c.seed});
        const RepairOutcome reused = repairFrame(frame, spk::Threads::Machine, c.resolution, &shared);
        const RepairOutcome fresh = repairFrame(frame, spk::Threads::Machine, c.resolution);
        ASSERT_TRUE(fresh.built);
        EXPECT_NE(fresh.colour, frame.damagedPlanes());
        EXPECT_TRUE(reused.mask == fresh.mask);
        EXPECT_TRUE(reused.colour == fresh.colour);
        EXPECT_TRUE(reused.infrared == fresh.infrared);
        EXPECT_EQ(reused.greyMean, fresh.greyMean);
        EXPECT_EQ(reused.greyStdDev, fresh.greyStdDev);
        EXPECT_TRUE(reused.global == fresh.global);
    }
}

} // namespace
} // namespace xspktest
