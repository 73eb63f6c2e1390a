// Photos of changing sizes treated one after the other in one workspace are the photos that each
// gets in a workspace of its own: what a photo leaves in the buffers never reaches the next one.
#include "RemovalOutcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spktest
{
namespace
{

using defectpainter::PaintedFrame;

struct ReusedPhoto
{
    int width;
    int height;
    bool padded;
    int lutMethod;
    uint32_t seed;
};

// Smaller and larger photos in turn, with and without padded infrared rows, both ways of thresholding.
const ReusedPhoto kReusedPhotos[] = {
    {900, 600, true, spk::eCeilByStdDevMulti, 1},
    {360, 240, false, spk::eRemoveRedAndCeilByPercentileSum, 2},
    {1201, 803, true, spk::eRemoveRedAndCeilByPercentileSum, 3},
    {517, 129, false, spk::eCeilByStdDevMulti, 4},
    {1201, 803, false, spk::eCeilByStdDevMulti, 5},
    {640, 1100, true, spk::eCeilByStdDevMulti, 6},
};

TEST(WorkspaceReuseTest, PhotosOfChangingSizesGiveWhatFreshBuffersGive)
{
    spk::SpkWorkspace shared;
    for (const ReusedPhoto& c : kReusedPhotos)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const PaintedFrame frame = paintFrame({.width = c.width,
                                               .height = c.height,
                                               .shiftX = 2,
                                               .shiftY = -1,
                                               .dust = c.width * c.height / 1500,
                                               .scratches = 3,
                                               .padded = c.padded,
                                               .seed = c.seed});
        const RemovalOutcome reused =
            removeFrame(frame, spk::Threads::Machine, "/nonexistent-folder/", c.lutMethod, &shared);
        const RemovalOutcome fresh =
            removeFrame(frame, spk::Threads::Machine, "/nonexistent-folder/", c.lutMethod);
        ASSERT_GT(fresh.count, 0);
        EXPECT_NE(fresh.colour, frame.damagedPlanes());
        expectSameRemoval(reused, fresh);
    }
}

// The pool lends a photo a workspace no other photo holds, and the next photo the one given back.
TEST(WorkspacePoolTest, LendsEachPhotoItsOwnAndReusesWhatComesBack)
{
    spk::WorkspacePool<spk::SpkWorkspace> pool;
    const spk::SpkWorkspace* first = nullptr;
    {
        const auto a = pool.lend();
        const auto b = pool.lend();
        EXPECT_NE(&*a, &*b);
        first = &*a;
        EXPECT_EQ(pool.idle(), 0u);
    }
    EXPECT_EQ(pool.idle(), 2u);
    const auto again = pool.lend();
    EXPECT_TRUE(&*again == first || pool.idle() == 1u);
    EXPECT_EQ(pool.idle(), 1u);
}

} // namespace
} // namespace spktest
