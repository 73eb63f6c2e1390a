/*
 * Exercises the cutting paths through the flat interface on small synthetic strips. Pixels encode
 * their own position, so the tests can tell from a cut image which strip row and column it was
 * taken from. Fixed frames and regular tiling give predictable ranges without any picture content,
 * which lets the tests check the turn, the handling of strip edges, the coverage limit and the
 * descriptor checks with exact numbers.
 */
#include "CutterFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace fsegtest
{
namespace
{

// Each pixel holds its own row and column, so a cut shows where it came from.
class CodedStrip
{
  public:
    CodedStrip(int width, int height)
        : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height))
    {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                m_pixels[size_t(row) * size_t(width) + size_t(column)] = code(row, column);
    }

    // Values are unique while columns stay below 4096. Row 100, column 3 gives 100 * 4096 + 3 =
    // 409603.
    static uint32_t code(int row, int column) { return (uint32_t(row) << 12) | uint32_t(column); }

    // The descriptor points into m_pixels, so the strip must outlive the Cutter built from it. The
    // tests declare the strip first for that reason.
    ALGImage descriptor()
    {
        ALGImage image{};
        image.dwFlags = 0xCF;
        image.dwFormat = ALG_FORMAT_PACKED30;
        image.nWidth = uint32_t(m_width);
        image.nHeight = uint32_t(m_height);
        image.pPixels = m_pixels.data();
        image.nByteSize = uint32_t(m_pixels.size() * 4);
        image.nChannels = 1;
        return image;
    }

  private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

// The last three fields are results; FSEG_find_photos_fixed does not read them.
SFsegPhotoInfo frame(int begin, int end)
{
    return SFsegPhotoInfo{begin, end, 0.0f, 0, 0};
}

// Strip widths inside one band of columns turned at once, over several with a tail, and a cut large
// enough for its pages to be put in place ahead; plain and mirrored.
struct QuarterTurnCase
{
    const char* name;
    int width;
    int length;
    bool mirrored;
};

// GoogleTest finds this overload by its name and prints the case name instead of the raw bytes of
// the structure.
void PrintTo(const QuarterTurnCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuarterTurnTest : public testing::TestWithParam<QuarterTurnCase>
{
};

TEST_P(QuarterTurnTest, FilmRunsAlongTheCutImageWidth)
{
    const QuarterTurnCase& c = GetParam();
    CodedStrip strip(c.width, 1000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    // Must come before the search, because the photos are cut inside FSEG_find_photos_fixed.
    FSEG_use_image_op(cutter.handle(), c.mirrored ? 1 : 0);
    const SFsegPhotoInfo wanted = frame(100, 100 + c.length);
    ASSERT_EQ(FSEG_find_photos_fixed(cutter.handle(), 1, &wanted), FSEG_OK);
    const std::vector<SFsegPhotoInfo> photos = cutter.photos();
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0].nLargeur, c.length);
    EXPECT_EQ(photos[0].nHauteur, c.width);
    EXPECT_EQ(photos[0].fQualite, 0.0f);
    const std::vector<uint32_t> cut = cutter.cut(0);
    ASSERT_EQ(cut.size(), size_t(c.length) * size_t(c.width));
    int wrong = 0;
    // k is a strip column and becomes a row of the cut; t counts strip rows from the start of the
    // photo and becomes a column, taken from the far end when mirrored. In a mirrored cut of 50
    // rows, strip row 100 lands in column 49.
    for (int k = 0; k < c.width; ++k)
    {
        for (int t = 0; t < c.length; ++t)
        {
            const int column = c.mirrored ? c.length - 1 - t : t;
            const uint32_t value = cut[size_t(k) * size_t(c.length) + size_t(column)];
            // The counter grows on each mismatch but only the first five are printed, so a wrong
            // turn does not flood the output.
            if (value != CodedStrip::code(100 + t, k) && ++wrong <= 5)
                ADD_FAILURE() << "strip row " << 100 + t << ", column " << k << ": " << value;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// Columns are turned 32 at a time: 8 stays inside one band, and 75 makes two full bands and a tail
// of 11. The large case takes 400 * 700 * 4 = 1120000 bytes, above the 64-page threshold of 262144
// bytes with 4 KiB pages.
INSTANTIATE_TEST_SUITE_P(ImageOperation, QuarterTurnTest,
                         testing::Values(QuarterTurnCase{"Plain", 8, 50, false},
                                         QuarterTurnCase{"Mirrored", 8, 50, true},
                                         QuarterTurnCase{"PlainWide", 75, 61, false},
                                         QuarterTurnCase{"MirroredWide", 75, 61, true},
                                         QuarterTurnCase{"MirroredLarge", 400, 700, true}),
                         [](const testing::TestParamInfo<QuarterTurnCase>& info)
                         { return std::string(info.param.name); });

// The wanted rows count only when the expected code is FSEG_OK; the failing cases leave them at 0.
struct FixedCase
{
    const char* name;
    int begin;
    int end;
    int32_t code;
    int wantedBegin;
    int wantedEnd;
};

class FixedFrameTest : public testing::TestWithParam<FixedCase>
{
};

TEST_P(FixedFrameTest, FramesAreKeptOnTheStrip)
{
    const FixedCase& c = GetParam();
    CodedStrip strip(4, 1000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    // Puts a photo in the list beforehand, so that a failing call is also shown to drop the
    // earlier result.
    const SFsegPhotoInfo earlier = frame(10, 60);
    ASSERT_EQ(FSEG_find_photos_fixed(cutter.handle(), 1, &earlier), FSEG_OK);
    // The valid frame comes first: when the second one is refused, a photo has already been added
    // and must disappear as well.
    const SFsegPhotoInfo wanted[2] = {frame(200, 300), frame(c.begin, c.end)};
    EXPECT_EQ(FSEG_find_photos_fixed(cutter.handle(), 2, wanted), c.code);
    const std::vector<SFsegPhotoInfo> photos = cutter.photos();
    if (c.code != FSEG_OK)
    {
        // A failed call leaves no photo without its cut image.
        EXPECT_TRUE(photos.empty());
        return;
    }
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[1].nDebut, c.wantedBegin);
    EXPECT_EQ(photos[1].nFin, c.wantedEnd);
    // Without mirroring, the first value of the cut is column 0 of the photo's first row, which
    // shows that the pixels follow the shifted range and not the requested one.
    EXPECT_EQ(cutter.cut(1).front(), CodedStrip::code(c.wantedBegin, 0));
}

// The strip has 1000 rows. 100 to 1300 would have to move back by 301 and start at -201; -500 to
// 900 becomes 0 to 1400. Neither fits after its single shift, so both are refused.
INSTANTIATE_TEST_SUITE_P(
    Frames, FixedFrameTest,
    testing::Values(FixedCase{"Inside", 300, 700, FSEG_OK, 300, 700},
                    FixedCase{"BeforeTheStart", -20, 480, FSEG_OK, 0, 500},
                    FixedCase{"PastTheEnd", 900, 1100, FSEG_OK, 799, 999},
                    FixedCase{"LongerThanTheStrip", 100, 1300, FSEG_ERR_FRAME_RANGE, 0, 0},
                    FixedCase{"StartLongerThanTheStrip", -500, 900, FSEG_ERR_FRAME_RANGE, 0, 0},
                    FixedCase{"Empty", 300, 300, FSEG_ERR_FRAME_RANGE, 0, 0},
                    FixedCase{"Reversed", 500, 400, FSEG_ERR_FRAME_RANGE, 0, 0}),
    [](const testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

// Changes only the three lengths that drive the layout and takes the other fields from params135.
SFsegParamDecoup tiling(uint32_t slot, uint32_t gap, int32_t length)
{
    SFsegParamDecoup param = params135();
    param.dwTaillePhoto = slot;
    param.dwTailleIntervue = gap;
    param.nLongueurNominale = length;
    return param;
}

TEST(TilingTest, TilesTheStripWithRegularPhotos)
{
    CodedStrip strip(6, 2000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    const SFsegParamDecoup param = tiling(300, 20, 280);
    ASSERT_EQ(FSEG_find_photos_max(cutter.handle(), &param), FSEG_OK);
    const std::vector<SFsegPhotoInfo> photos = cutter.photos();
    // Slots 10-310, 330-630, ... while a slot ends below 2000 - 300 - 20.
    const int begins[] = {20, 340, 660, 980, 1300, 1620};
    // The fifth slot ends at 1590, below 1680, so a sixth follows; it ends at 1910 and stops the
    // loop. Its middle is 1760, hence the last start at 1620.
    ASSERT_EQ(photos.size(), std::size(begins));
    for (size_t i = 0; i < photos.size(); ++i)
    {
        EXPECT_EQ(photos[i].nDebut, begins[i]);
        EXPECT_EQ(photos[i].nFin, begins[i] + 280);
        EXPECT_EQ(photos[i].nLargeur, 280);
        EXPECT_EQ(photos[i].nHauteur, 6);
        EXPECT_EQ(cutter.cut(int(i))[0], CodedStrip::code(begins[i], 0));
    }
}

struct TilingCase
{
    const char* name;
    uint32_t slot;
    uint32_t gap;
    int32_t length;
};

class TilingEdgeTest : public testing::TestWithParam<TilingCase>
{
};

TEST_P(TilingEdgeTest, PhotosStayOnTheStripOrThereAreNone)
{
    CodedStrip strip(4, 1000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    const SFsegParamDecoup param = tiling(GetParam().slot, GetParam().gap, GetParam().length);
    // Layouts that yield nothing still count as success, so the loop below may have no photo to
    // check.
    EXPECT_EQ(FSEG_find_photos_max(cutter.handle(), &param), FSEG_OK);
    for (const SFsegPhotoInfo& photo : cutter.photos())
    {
        EXPECT_LE(0, photo.nDebut);
        EXPECT_LT(photo.nDebut, photo.nFin);
        EXPECT_LE(photo.nFin, 1000);
    }
}

// The first layout leaves a limit of 0 and the second could not advance, so both stop before
// tiling. With slots of 200 and photos of 600, the first photo starts at -195 and is moved to 0 to
// 600. Photos of 5000 rows are trimmed to the whole strip, and a negative length gives reversed
// ranges that are dropped.
INSTANTIATE_TEST_SUITE_P(Layouts, TilingEdgeTest,
                         testing::Values(TilingCase{"NoRoomForASlot", 900, 100, 900},
                                         TilingCase{"NoSlotNoGap", 0, 0, 100},
                                         TilingCase{"PhotoLongerThanSlot", 200, 10, 600},
                                         TilingCase{"PhotoLongerThanStrip", 100, 10, 5000},
                                         TilingCase{"NegativeLength", 100, 10, -50}),
                         [](const testing::TestParamInfo<TilingCase>& info) { return info.param.name; });

// Slots of one row give 1999 photos of 1500 rows each, about three million rows against the 32000
// allowed for this strip. The refusal must leave an empty list and a context that still verifies.
TEST(TilingTest, TilesPilingFarBeyondTheStripAreRefused)
{
    CodedStrip strip(4, 2000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    const SFsegParamDecoup param = tiling(1, 0, 1500);
    EXPECT_EQ(FSEG_find_photos_max(cutter.handle(), &param), FSEG_ERR_CONTEXT);
    EXPECT_EQ(cutter.count(), 0);
    EXPECT_EQ(FSEG_verify_context(cutter.handle()), FSEG_OK);
}

TEST(CutTest, FixedFramesCoveringTheStripManyTimesAreRefused)
{
    CodedStrip strip(4, 1000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    // 17 * 999 = 16983 rows exceed the limit of 16 * 1000, while 16 * 999 = 15984 rows stay under
    // it. The second call also shows that a refusal does not prevent a later search.
    const std::vector<SFsegPhotoInfo> frames(17, frame(0, 999));
    EXPECT_EQ(FSEG_find_photos_fixed(cutter.handle(), int32_t(frames.size()), frames.data()),
              FSEG_ERR_CONTEXT);
    EXPECT_EQ(cutter.count(), 0);
    const std::vector<SFsegPhotoInfo> fewer(16, frame(0, 999));
    EXPECT_EQ(FSEG_find_photos_fixed(cutter.handle(), int32_t(fewer.size()), fewer.data()), FSEG_OK);
    EXPECT_EQ(cutter.count(), 16);
}

// The slot and its gap take exactly the 300 rows, leaving a limit of 0. The boundary itself gives
// no photo.
TEST(TilingTest, StripTooShortForASlotGivesNoPhoto)
{
    CodedStrip strip(4, 300);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    const SFsegParamDecoup param = tiling(280, 20, 280);
    EXPECT_EQ(FSEG_find_photos_max(cutter.handle(), &param), FSEG_OK);
    EXPECT_EQ(cutter.count(), 0);
}

TEST(CutTest, EachSearchReplacesThePhotoList)
{
    CodedStrip strip(4, 2000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    const SFsegParamDecoup param = tiling(300, 20, 280);
    ASSERT_EQ(FSEG_find_photos_max(cutter.handle(), &param), FSEG_OK);
    // More than one photo is needed here, or a list that was not replaced could pass the final
    // check.
    ASSERT_GT(cutter.count(), 1);
    const SFsegPhotoInfo wanted = frame(5, 25);
    ASSERT_EQ(FSEG_find_photos_fixed(cutter.handle(), 1, &wanted), FSEG_OK);
    EXPECT_EQ(cutter.count(), 1);
}

// Each refused descriptor differs from the accepted one in a single respect, which is put back
// before the next attempt, so a failure points to one check.
TEST(CutTest, DescriptorMustMatchTheCutImage)
{
    CodedStrip strip(8, 1000);
    const ALGImage image = strip.descriptor();
    Cutter cutter(&image);
    const SFsegPhotoInfo wanted = frame(100, 150);
    ASSERT_EQ(FSEG_find_photos_fixed(cutter.handle(), 1, &wanted), FSEG_OK);
    std::vector<uint32_t> pixels(50 * 8);
    ALGImage out{};
    out.dwFlags = 0x4F;
    out.dwFormat = ALG_FORMAT_PACKED30;
    // Swapping the sides leaves the byte count at 1600, so only the comparison of width and height
    // can refuse it.
    out.nWidth = 8; // swapped with the height
    out.nHeight = 50;
    out.pPixels = pixels.data();
    out.nByteSize = 50 * 8 * 4;
    EXPECT_EQ(FSEG_get_cutted_image(cutter.handle(), 0, &out), FSEG_ERR_IMAGE);
    out.nWidth = 50;
    out.nHeight = 8;
    EXPECT_EQ(FSEG_get_cutted_image(cutter.handle(), 0, &out), FSEG_OK);
    out.nByteSize -= 4;
    EXPECT_EQ(FSEG_get_cutted_image(cutter.handle(), 0, &out), FSEG_ERR_IMAGE);
    out.nByteSize += 4;
    out.dwFormat = ALG_FORMAT_BITMAP8;
    EXPECT_EQ(FSEG_get_cutted_image(cutter.handle(), 0, &out), FSEG_ERR_IMAGE);
    out.dwFormat = ALG_FORMAT_PACKED30;
    out.pPixels = nullptr;
    EXPECT_EQ(FSEG_get_cutted_image(cutter.handle(), 0, &out), FSEG_ERR_IMAGE);
    EXPECT_EQ(FSEG_get_cutted_image(cutter.handle(), 0, nullptr), FSEG_ERR_IMAGE);
}

} // namespace
} // namespace fsegtest
