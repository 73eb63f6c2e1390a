/*
 * Runs the search with frame centres given beforehand and checks when they take the place of the
 * frames found. The centres are derived from the painted roll, optionally stretched or shifted,
 * and handed to a fresh context before the search starts. The log tells which path was taken, so a
 * LogCapture has to exist before that call, and the photo rows then tell where the frames were
 * put.
 */
#include "CutterFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace fsegtest
{
namespace
{

// Centres of the painted frames, spread by stretch around the first one.
std::vector<int32_t> centres(const prescanstrip::Roll& roll, double stretch, size_t count)
{
    std::vector<int32_t> rows;
    const double first = roll.frames()[0].begin + roll.frames()[0].length / 2;
    const double pitch = roll.layout().frameLength + roll.layout().gap;
    // The error grows along the strip: with stretch 1.05, centre 24 is off by 24 x 0.05 = 1.2
    // pitches, while centre 0 stays on the first frame. Only frame 0 is read, so count may exceed
    // the number of painted frames.
    for (size_t i = 0; i < count; ++i)
        rows.push_back(int32_t(first + double(i) * pitch * stretch));
    return rows;
}

struct Placed
{
    std::vector<SFsegPhotoInfo> photos;
};

// Uses EXPECT because ASSERT returns without a value and so works only in void functions. After a
// failed step the search still runs.
Placed findWithPositions(prescanstrip::PrescanStrip& strip, const std::vector<int32_t>& positions)
{
    Cutter cutter(strip);
    FSEG_use_photo_packer(cutter.handle(), 1);
    FSEG_use_image_op(cutter.handle(), 1);
    FSEG_use_frames_positions(cutter.handle(), 1);
    EXPECT_EQ(FSEG_set_frames_positions(cutter.handle(), int32_t(positions.size()), positions.data()),
              FSEG_OK);
    const SFsegParamDecoup param = params135();
    EXPECT_EQ(FSEG_find_photos(cutter.handle(), &param), FSEG_OK);
    return Placed{cutter.photos()};
}

TEST(KnownPositionsTest, RegularPositionsSkipTheSearch)
{
    const prescanstrip::Roll roll(roll135(25));
    prescanstrip::PrescanStrip strip = roll.paint();
    // At 1.02 the last centre is off by 24 x 0.02 = 0.48 of a pitch.
    const std::vector<int32_t> positions = centres(roll, 1.02, 25);
    LogCapture log;
    const Placed placed = findWithPositions(strip, positions);
    EXPECT_TRUE(log.containsPrefix("Trouve 25 vues ; lt = 525, lm = 535"));
    EXPECT_FALSE(log.containsPrefix("NPVSI"));
    ASSERT_EQ(placed.photos.size(), 25u);
    for (size_t k = 0; k < placed.photos.size(); ++k)
    {
        // 252 rows on either side of the given centre make 504. The rows follow the positions, not
        // the painted edges, and the quality is 0, unlike in the next test.
        EXPECT_EQ(placed.photos[k].nDebut, positions[k] - 252);
        EXPECT_EQ(placed.photos[k].nFin, positions[k] + 252);
        EXPECT_EQ(placed.photos[k].fQualite, 0.0f);
    }
}

TEST(KnownPositionsTest, WiderPositionsReplaceTheFramesFound)
{
    const prescanstrip::Roll roll(roll135(25));
    prescanstrip::PrescanStrip strip = roll.paint();
    const std::vector<int32_t> positions = centres(roll, 1.05, 25);
    LogCapture log;
    const Placed placed = findWithPositions(strip, positions);
    EXPECT_TRUE(log.containsPrefix("NPVSI"));
    EXPECT_TRUE(log.contains("m_APSNbFrames=25 => remplacement des positions", 0));
    ASSERT_EQ(placed.photos.size(), 25u);
    for (size_t k = 0; k < placed.photos.size(); ++k)
    {
        EXPECT_EQ(placed.photos[k].nDebut, positions[k] - 252);
        // A photo that would pass the end is cut at the last row and not moved back, so its start
        // stays 252 rows before the centre.
        EXPECT_EQ(placed.photos[k].nFin, std::min(positions[k] + 252, strip.height() - 1));
        EXPECT_GT(placed.photos[k].fQualite, 0.0f);
    }
}

TEST(KnownPositionsTest, OtherCountsAreNotAnApsFilm)
{
    const prescanstrip::Roll roll(roll135(24));
    prescanstrip::PrescanStrip strip = roll.paint();
    LogCapture log;
    // 24 frames are painted and 24 positions given, so the photo count cannot tell which of them
    // was used; the missing log line can.
    const Placed placed = findWithPositions(strip, centres(roll, 1.0, 24));
    EXPECT_FALSE(log.containsPrefix("Trouve"));
    EXPECT_EQ(placed.photos.size(), 24u);
}

TEST(KnownPositionsTest, AtMostFortyPositionsAreKept)
{
    const prescanstrip::Roll roll(roll135(40));
    prescanstrip::PrescanStrip strip = roll.paint();
    LogCapture log;
    // The setter accepts all 50 positions with FSEG_OK, and the last ten are dropped without an
    // error.
    const Placed placed = findWithPositions(strip, centres(roll, 1.0, 50));
    EXPECT_TRUE(log.containsPrefix("Trouve 40 vues"));
    EXPECT_EQ(placed.photos.size(), 40u);
}

TEST(KnownPositionsTest, PositionsNearTheEndsKeepTheNominalLength)
{
    const prescanstrip::Roll roll(roll135(15));
    prescanstrip::PrescanStrip strip = roll.paint();
    std::vector<int32_t> positions = centres(roll, 1.0, 15);
    // Puts the first centre on row 100. Half a photo before it would be row -152, so the photo is
    // moved to 0..504 and keeps its length.
    const int32_t shift = positions[0] - 100;
    for (int32_t& row : positions)
        row -= shift;
    const Placed placed = findWithPositions(strip, positions);
    ASSERT_EQ(placed.photos.size(), 15u);
    EXPECT_EQ(placed.photos[0].nDebut, 0);
    EXPECT_EQ(placed.photos[0].nFin, 504);
}

TEST(KnownPositionsTest, PositionNearTheStripEndEndsOnItsLastRowButOne)
{
    const prescanstrip::Roll roll(roll135(15));
    prescanstrip::PrescanStrip strip = roll.paint();
    std::vector<int32_t> positions = centres(roll, 1.0, 15);
    // Puts the last centre 100 rows before the end, where 252 more rows do not fit. The whole
    // photo moves back to end on height - 1, and the one before it keeps its place.
    const int32_t shift = strip.height() - 100 - positions.back();
    for (int32_t& row : positions)
        row += shift;
    const Placed placed = findWithPositions(strip, positions);
    ASSERT_EQ(placed.photos.size(), 15u);
    EXPECT_EQ(placed.photos[14].nFin, strip.height() - 1);
    EXPECT_EQ(placed.photos[14].nDebut, strip.height() - 1 - 504);
    EXPECT_EQ(placed.photos[13].nDebut, positions[13] - 252);
}

} // namespace
} // namespace fsegtest
