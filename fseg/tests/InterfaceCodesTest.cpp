/*
 * Checks which code a refused call gives back. A table of calls is run against a null handle and
 * then against contexts built on unusable strips, where the same refusal must come out whatever
 * the function. The other codes are provoked one by one on a good strip, and the context must
 * still verify afterwards. The last tests follow the log sink, which sits in a process-wide slot
 * and so reaches contexts created before as well as after it was set.
 */
#include "CutterFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace fsegtest
{
namespace
{

// A ratio list ends at its first 0.0f, so this one holds two ratios, at indexes 0 and 1.
const float RATIOS[] = {1.0f, 0.8f, 0.0f};
// Nothing but the end mark: a list with no ratio in it, which gives FSEG_ERR_NO_RATIO, while a
// null list gives FSEG_ERR_RATIO.
const float NO_RATIO[] = {0.0f};

// Every exported function but create and destroy, called with sensible arguments.
struct Call
{
    const char* name;
    std::function<int32_t(FSEG_HANDLE)> run;
};

// The arguments are static so that the lambdas can use them without a capture and the pointers
// stay valid after this function returns. The calls share them, which does no harm as long as the
// tests expect nothing but refusals. A new exported function has to be added here to be covered by
// the null and bad strip tests.
std::vector<Call> everyCall()
{
    static SFsegParamDecoup param = params135();
    static SFsegPhotoInfo info{};
    static int32_t out = 0;
    static int32_t rows[1] = {500};
    static std::vector<uint32_t> pixels(16);
    return {
        {"verify", [](FSEG_HANDLE h) { return FSEG_verify_context(h); }},
        {"set_media_type", [](FSEG_HANDLE h) { return FSEG_set_media_type(h, 0); }},
        {"set_frames_positions", [](FSEG_HANDLE h) { return FSEG_set_frames_positions(h, 1, rows); }},
        {"use_frames_positions", [](FSEG_HANDLE h) { return FSEG_use_frames_positions(h, 0); }},
        {"use_auto_cropping", [](FSEG_HANDLE h) { return FSEG_use_auto_cropping(h, 0); }},
        {"use_photo_packer", [](FSEG_HANDLE h) { return FSEG_use_photo_packer(h, 0); }},
        {"use_image_op", [](FSEG_HANDLE h) { return FSEG_use_image_op(h, 0); }},
        {"find_photos", [](FSEG_HANDLE h) { return FSEG_find_photos(h, &param); }},
        {"find_photos_max", [](FSEG_HANDLE h) { return FSEG_find_photos_max(h, &param); }},
        {"find_photos_fixed", [](FSEG_HANDLE h) { return FSEG_find_photos_fixed(h, 1, &info); }},
        {"find_best_param_set",
         [](FSEG_HANDLE h) { return FSEG_find_best_param_set(h, &param, RATIOS, &out); }},
        {"ajust_param_set", [](FSEG_HANDLE h) { return FSEG_ajust_param_set(h, &param, RATIOS, 0); }},
        {"get_photo_count", [](FSEG_HANDLE h) { return FSEG_get_photo_count(h, &out); }},
        {"get_photo_info", [](FSEG_HANDLE h) { return FSEG_get_photo_info(h, 0, &info); }},
        {"get_cutted_image",
         [](FSEG_HANDLE h)
         {
             // Width and height stay 0. The context is judged before this descriptor, so the
             // expected refusal does not depend on it.
             ALGImage image{};
             image.dwFlags = 0x4F;
             image.dwFormat = ALG_FORMAT_PACKED30;
             image.pPixels = pixels.data();
             return FSEG_get_cutted_image(h, 0, &image);
         }},
        {"set_callback", [](FSEG_HANDLE h) { return FSEG_set_callback(h, 0, nullptr); }},
    };
}

// The handle is judged before the other arguments: get_photo_info asks for photo 0 where no photo
// can exist, and still has to answer with the context code.
TEST(InterfaceCodesTest, NullContextIsRefusedEverywhere)
{
    for (const Call& call : everyCall())
        EXPECT_EQ(call.run(nullptr), FSEG_ERR_CONTEXT) << call.name;
    // Destroying a null handle succeeds, so cleanup code needs no test for null.
    EXPECT_EQ(FSEG_destroy_context(nullptr), FSEG_OK);
}

// One descriptor with a single defect. The sound values are flags 0xCF, the packed format, real
// pixels and 2400 bytes: 20 pixels of 4 bytes make a row of 80 bytes, times 30 rows.
struct StripCase
{
    const char* name;
    uint32_t flags;
    uint32_t format;
    bool pixels;
    uint32_t byteSize;
};

class BadStripTest : public testing::TestWithParam<StripCase>
{
};

// Creation hands out a context even for these descriptors, and the defect only comes back as
// FSEG_ERR_IMAGE from the later calls. A non-null handle therefore says nothing about the strip;
// callers have to look at FSEG_verify_context or at the code of the call itself.
TEST_P(BadStripTest, IsRefusedByEveryFunction)
{
    // 600 words are 2400 bytes, so the buffer is never smaller than the size a case states. It is
    // declared before the Cutter and so outlives it.
    std::vector<uint32_t> pixels(20 * 30);
    ALGImage image{};
    image.dwFlags = GetParam().flags;
    image.dwFormat = GetParam().format;
    image.nWidth = 20;
    image.nHeight = 30;
    image.pPixels = GetParam().pixels ? pixels.data() : nullptr;
    image.nByteSize = GetParam().byteSize;
    Cutter cutter(&image);
    ASSERT_NE(cutter.handle(), nullptr);
    for (const Call& call : everyCall())
        EXPECT_EQ(call.run(cutter.handle()), FSEG_ERR_IMAGE) << call.name;
}

// 0xCB is 0xCF without bit 0x04 and 0xC7 is 0xCF without bit 0x08, so in these two cases the field
// is filled in but the flags do not declare it. 2396 is 2400 less a single 4-byte pixel.
INSTANTIATE_TEST_SUITE_P(Strips, BadStripTest,
                         testing::Values(StripCase{"BitmapFormat", 0xCF, ALG_FORMAT_BITMAP8, true, 2400},
                                         StripCase{"NoHeightBit", 0xCB, ALG_FORMAT_PACKED30, true, 2400},
                                         StripCase{"NoPixelsBit", 0xC7, ALG_FORMAT_PACKED30, true, 2400},
                                         StripCase{"NullPixels", 0xCF, ALG_FORMAT_PACKED30, false, 2400},
                                         StripCase{"BufferSmallerThanRows", 0xCF, ALG_FORMAT_PACKED30, true,
                                                   2396}),
                         [](const testing::TestParamInfo<StripCase>& info) { return info.param.name; });

TEST(InterfaceCodesTest, NullDescriptorMakesAContextThatVerifyRefuses)
{
    // The cast gives the null a type, which selects the constructor that takes a descriptor.
    Cutter cutter(static_cast<const ALGImage*>(nullptr));
    ASSERT_NE(cutter.handle(), nullptr);
    EXPECT_EQ(FSEG_verify_context(cutter.handle()), FSEG_ERR_IMAGE);
}

// Each remaining code, from the call that gives it.
struct CodeCase
{
    const char* name;
    int32_t code;
    std::function<int32_t(FSEG_HANDLE)> run;
};

class ErrorCodeTest : public testing::TestWithParam<CodeCase>
{
};

// The second check holds for the failing cases too: a refused call must leave the context usable
// for the next one.
TEST_P(ErrorCodeTest, IsReturned)
{
    // Bare film base, 8 pixels wide and 1000 rows long. That is enough for a valid context, and it
    // sets the row limit that the FrameOffTheStrip case runs past.
    prescanstrip::PrescanStrip strip(8, 1000);
    prescanstrip::PrescanStripPainter(strip).paintFilmBase(prescanstrip::Density::grey(0.4));
    Cutter cutter(strip);
    EXPECT_EQ(GetParam().run(cutter.handle()), GetParam().code);
    EXPECT_EQ(FSEG_verify_context(cutter.handle()), FSEG_OK);
}

// These live at namespace scope so that the lambdas below can reach them without a capture.
SFsegParamDecoup g_param = params135();
SFsegPhotoInfo g_info{10, 20, 0.0f, 0, 0};
int32_t g_out = 0;
int32_t g_rows[2] = {100, 600};

// Different causes can share a code: FSEG_ERR_RATIO stands for a null ratio list and for a null
// output index, FSEG_ERR_COUNT for zero frames and for a null count output. The case names become
// test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorCodeTest,
    testing::Values(
        CodeCase{"Success", FSEG_OK, [](FSEG_HANDLE h) { return FSEG_find_photos(h, &g_param); }},
        CodeCase{"MediaType", FSEG_ERR_MEDIA_TYPE, [](FSEG_HANDLE h) { return FSEG_set_media_type(h, 2); }},
        CodeCase{"UsePositions", FSEG_ERR_USE_POSITIONS,
                 [](FSEG_HANDLE h) { return FSEG_use_frames_positions(h, -1); }},
        CodeCase{"NoPositions", FSEG_ERR_POSITIONS,
                 [](FSEG_HANDLE h) { return FSEG_set_frames_positions(h, 0, g_rows); }},
        CodeCase{"NullPositions", FSEG_ERR_POSITIONS,
                 [](FSEG_HANDLE h) { return FSEG_set_frames_positions(h, 2, nullptr); }},
        CodeCase{"NegativePositionCount", FSEG_ERR_POSITIONS,
                 [](FSEG_HANDLE h) { return FSEG_set_frames_positions(h, -3, g_rows); }},
        CodeCase{"AutoCropping", FSEG_ERR_AUTO_CROPPING,
                 [](FSEG_HANDLE h) { return FSEG_use_auto_cropping(h, 5); }},
        CodeCase{"PhotoPacker", FSEG_ERR_PHOTO_PACKER,
                 [](FSEG_HANDLE h) { return FSEG_use_photo_packer(h, 2); }},
        CodeCase{"ImageOperation", FSEG_ERR_IMAGE_OP, [](FSEG_HANDLE h) { return FSEG_use_image_op(h, 3); }},
        CodeCase{"FindNullParam", FSEG_ERR_NULL_PARAM,
                 [](FSEG_HANDLE h) { return FSEG_find_photos(h, nullptr); }},
        CodeCase{"TileNullParam", FSEG_ERR_NULL_PARAM,
                 [](FSEG_HANDLE h) { return FSEG_find_photos_max(h, nullptr); }},
        CodeCase{"ChoiceNullParam", FSEG_ERR_NULL_PARAM,
                 [](FSEG_HANDLE h) { return FSEG_find_best_param_set(h, nullptr, RATIOS, &g_out); }},
        CodeCase{"ScaleNullParam", FSEG_ERR_NULL_PARAM,
                 [](FSEG_HANDLE h) { return FSEG_ajust_param_set(h, nullptr, RATIOS, 0); }},
        CodeCase{"ChoiceNullRatios", FSEG_ERR_RATIO,
                 [](FSEG_HANDLE h) { return FSEG_find_best_param_set(h, &g_param, nullptr, &g_out); }},
        CodeCase{"ChoiceNullOut", FSEG_ERR_RATIO,
                 [](FSEG_HANDLE h) { return FSEG_find_best_param_set(h, &g_param, RATIOS, nullptr); }},
        CodeCase{"ScaleNullRatios", FSEG_ERR_RATIO,
                 [](FSEG_HANDLE h) { return FSEG_ajust_param_set(h, &g_param, nullptr, 0); }},
        CodeCase{"ChoiceWithoutRatio", FSEG_ERR_NO_RATIO,
                 [](FSEG_HANDLE h) { return FSEG_find_best_param_set(h, &g_param, NO_RATIO, &g_out); }},
        CodeCase{"FixedWithoutFrames", FSEG_ERR_COUNT,
                 [](FSEG_HANDLE h) { return FSEG_find_photos_fixed(h, 0, &g_info); }},
        CodeCase{"CountNullOut", FSEG_ERR_COUNT,
                 [](FSEG_HANDLE h) { return FSEG_get_photo_count(h, nullptr); }},
        CodeCase{"InfoIndexAtCount", FSEG_ERR_INDEX,
                 [](FSEG_HANDLE h)
                 {
                     // Stores one photo, so index 0 is valid and index 1, equal to the count, is
                     // the first one past the end.
                     FSEG_find_photos_fixed(h, 1, &g_info);
                     SFsegPhotoInfo info{};
                     return FSEG_get_photo_info(h, 1, &info);
                 }},
        CodeCase{"InfoNegativeIndex", FSEG_ERR_INDEX,
                 [](FSEG_HANDLE h)
                 {
                     SFsegPhotoInfo info{};
                     return FSEG_get_photo_info(h, -1, &info);
                 }},
        CodeCase{"CutIndexOutOfRange", FSEG_ERR_INDEX,
                 [](FSEG_HANDLE h)
                 {
                     // A fresh context holds no photo, so even index 0 is out of range. The index
                     // code is expected although the image is empty as well.
                     ALGImage image{};
                     return FSEG_get_cutted_image(h, 0, &image);
                 }},
        CodeCase{"FixedNullFrames", FSEG_ERR_NULL_INFO,
                 [](FSEG_HANDLE h) { return FSEG_find_photos_fixed(h, 1, nullptr); }},
        CodeCase{"InfoNullOut", FSEG_ERR_NULL_INFO,
                 [](FSEG_HANDLE h)
                 {
                     // Photo 0 has to exist here, or the index would be wrong too and the null
                     // output would not be the only fault.
                     FSEG_find_photos_fixed(h, 1, &g_info);
                     return FSEG_get_photo_info(h, 0, nullptr);
                 }},
        CodeCase{"CallbackKind", FSEG_ERR_CALLBACK_KIND,
                 [](FSEG_HANDLE h) { return FSEG_set_callback(h, 3, nullptr); }},
        CodeCase{"FrameOffTheStrip", FSEG_ERR_FRAME_RANGE,
                 [](FSEG_HANDLE h)
                 {
                     // The frame starts on the strip but ends at row 1300, beyond its 1000 rows.
                     const SFsegPhotoInfo frame{100, 1300, 0.0f, 0, 0};
                     return FSEG_find_photos_fixed(h, 1, &frame);
                 }}),
    [](const testing::TestParamInfo<CodeCase>& info) { return info.param.name; });

// The capture's sink sits in slot 2, and the refused kinds 3 and -1 lie outside the slots. Had
// either call emptied the sink, the line for the photo would not arrive. Its length is 20 - 10 =
// 10.
TEST(CallbackTest, KindOutsideTheSlotsLeavesTheSinkInPlace)
{
    prescanstrip::PrescanStrip strip(8, 1000);
    Cutter cutter(strip);
    LogCapture log;
    EXPECT_EQ(FSEG_set_callback(cutter.handle(), 3, nullptr), FSEG_ERR_CALLBACK_KIND);
    EXPECT_EQ(FSEG_set_callback(cutter.handle(), -1, nullptr), FSEG_ERR_CALLBACK_KIND);
    const SFsegPhotoInfo frame{10, 20, 0.0f, 0, 0};
    FSEG_find_photos_fixed(cutter.handle(), 1, &frame);
    EXPECT_TRUE(log.contains("DecoupeListePhotos --> photo 0 (10,20) [longueur = 10]\n", 0));
}

TEST(CallbackTest, EmptiedSinkStopsLoggingAndSlotsOutliveTheirContext)
{
    LogCapture log;
    prescanstrip::PrescanStrip strip(8, 1000);
    const SFsegPhotoInfo frame{10, 20, 0.0f, 0, 0};
    {
        Cutter cutter(strip);
        FSEG_find_photos_fixed(cutter.handle(), 1, &frame);
    }
    // Proves that lines do arrive, and from a context that did not install the sink; without this,
    // the empty log at the end would mean nothing.
    EXPECT_FALSE(log.lines().empty());
    log.clear();
    Cutter cutter(strip);
    // A null sink set through this context silences a capture that was installed before the
    // context existed, because the slot belongs to the process.
    ASSERT_EQ(FSEG_set_callback(cutter.handle(), 2, nullptr), FSEG_OK);
    FSEG_find_photos_fixed(cutter.handle(), 1, &frame);
    EXPECT_TRUE(log.lines().empty());
}

} // namespace
} // namespace fsegtest
