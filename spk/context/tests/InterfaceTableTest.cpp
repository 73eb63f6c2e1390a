// The SPK_* interface as the driver binds it, the same table for spk and xspk:
// verification order and codes, setters and getters, the library-wide slots.
#include "LoadedSpk.h"

#include "algtest/LogCapture.h"
#include "defectpainter/PaintedFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace spktest
{
namespace
{

// Global because the case tables below store their lambdas as plain function pointers, which
// cannot capture a fixture. The tables are built before the library is loaded, but the lambdas
// read g_api only when a test calls them.
SpkApi g_api;

// Whether the library under test is spk (which counts its defects) or xspk.
bool isSpk()
{
    // The name comes from the build as a macro; any name other than "spk" takes the xspk branches.
    return std::string(SPK_LIBRARY_NAME) == "spk";
}

// Fills the log slot of the library under test.
void installLogSink(void* sink)
{
    // The slot can only be reached through a context, but it belongs to the library: the sink
    // stays after this context is destroyed. No removal runs here, so a tiny frame will do.
    defectpainter::PaintedFrame frame(4, 4);
    ALGImage rgb = frame.colourDescriptor();
    ALGImage ir = frame.infraredDescriptor();
    SPK_HANDLE context = g_api.create_context(&rgb, &ir);
    g_api.set_callback(context, SPK_CALLBACK_LOG, sink);
    g_api.destroy_context(context);
}

// Loads the library once per suite and gives each test a fresh frame and at most one context. The
// parameterised suites below inherit the static set-up, so each of them loads and unloads the
// library again.
class SpkInterfaceTest : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        s_library = new LoadedLibrary(SPK_LIBRARY_PATH);
        // dlerror holds the reason only until the next dl call, so it is read right here.
        ASSERT_TRUE(s_library->loaded()) << dlerror();
        ASSERT_TRUE(bindSpk(*s_library, g_api));
    }
    static void TearDownTestSuite()
    {
        delete s_library;
        // Reset so that SetUp can tell an unloaded library from a live one, and the next suite
        // starts from null.
        s_library = nullptr;
    }
    void SetUp() override
    {
        // A failed dlopen still leaves an object behind, so both the pointer and loaded() are
        // checked. Without the skip, tests would call through null entry points.
        if (!s_library || !s_library->loaded())
            GTEST_SKIP() << "library not loaded";
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so no test has to clean up. A test that destroys
        // m_context itself must set it to null, or it is destroyed twice.
        if (m_context)
            g_api.destroy_context(m_context);
    }

    // Meant to be called once per test: a second call would overwrite m_context and the first
    // context would never be destroyed.
    SPK_HANDLE create()
    {
        m_rgb = m_frame.colourDescriptor();
        m_ir = m_frame.infraredDescriptor();
        m_context = g_api.create_context(&m_rgb, &m_ir);
        return m_context;
    }

    // The byte sizes in the case tables follow from this size: a full colour image of three 16-bit
    // channels takes 30 x 20 x 6 = 3600 bytes.
    defectpainter::PaintedFrame m_frame{30, 20};
    // The descriptors are members, not locals of create(), so they exist for as long as the
    // context made from them.
    ALGImage m_rgb{};
    ALGImage m_ir{};
    SPK_HANDLE m_context = nullptr;
    static LoadedLibrary* s_library;
};

LoadedLibrary* SpkInterfaceTest::s_library = nullptr;

// --- Verification -----------------------------------------------------------

struct VerificationCase
{
    // Becomes the last part of the test name, so it must be unique in the table and hold only
    // letters and digits.
    const char* name;
    // Damages one or both descriptors before the context is made. A plain function pointer, so the
    // lambdas cannot capture anything.
    void (*spoil)(ALGImage& rgb, ALGImage& ir);
    int32_t code;
};

// Rows with a single fault show which code it gives; rows with two faults pin the order of the
// checks. BothIncomplete, for example, sets both heights to 0 and expects the code of the colour
// image, so that image is looked at first.
const VerificationCase kVerificationCases[] = {
    {"WellFormed", [](ALGImage&, ALGImage&) {}, SPK_OK},
    {"RgbFlagsIncomplete", [](ALGImage& rgb, ALGImage&) { rgb.dwFlags = 0x87; }, SPK_ERR_RGB_IMAGE},
    {"RgbWidthZero", [](ALGImage& rgb, ALGImage&) { rgb.nWidth = 0; }, SPK_ERR_RGB_IMAGE},
    {"RgbPixelsNull", [](ALGImage& rgb, ALGImage&) { rgb.pPixels = nullptr; }, SPK_ERR_RGB_IMAGE},
    {"BothIncomplete", [](ALGImage& rgb, ALGImage& ir) { rgb.nHeight = ir.nHeight = 0; }, SPK_ERR_RGB_IMAGE},
    {"IrFlagsIncomplete", [](ALGImage&, ALGImage& ir) { ir.dwFlags = 0x9B; }, SPK_ERR_IR_IMAGE},
    {"IrHeightZero", [](ALGImage&, ALGImage& ir) { ir.nHeight = 0; }, SPK_ERR_IR_IMAGE},
    // Incomplete images are found before wrong formats, whichever image they are.
    {"IrIncompleteBeforeRgbFormat",
     [](ALGImage& rgb, ALGImage& ir)
     {
         // The colour image has a wrong format and the infrared one no pixels. Were each image
         // checked completely in turn, the colour code would come back.
         rgb.dwFormat = ALG_FORMAT_PLANE8;
         ir.pPixels = nullptr;
     },
     SPK_ERR_IR_IMAGE},
    {"RgbOneChannel", [](ALGImage& rgb, ALGImage&) { rgb.nChannels = 1; }, SPK_ERR_RGB_IMAGE},
    // The result starts as a copy of the colour image, so its checks see the same fault first.
    {"RgbFormatPlane8", [](ALGImage& rgb, ALGImage&) { rgb.dwFormat = ALG_FORMAT_PLANE8; },
     SPK_ERR_RGB_IMAGE},
    {"IrThreeChannels", [](ALGImage&, ALGImage& ir) { ir.nChannels = 3; }, SPK_ERR_IR_IMAGE},
    {"IrFormatPlanar16", [](ALGImage&, ALGImage& ir) { ir.dwFormat = ALG_FORMAT_PLANAR16; },
     SPK_ERR_IR_IMAGE},
    {"IrFormatBitmap8", [](ALGImage&, ALGImage& ir) { ir.dwFormat = ALG_FORMAT_BITMAP8; }, SPK_OK},
    {"IrFlagBitClear", [](ALGImage&, ALGImage& ir) { ir.dwFlags = 0x8F; }, SPK_ERR_IR_IMAGE},
    {"IrRowsShorterThanWidth", [](ALGImage&, ALGImage& ir) { ir.nBytesPerRow = ir.nWidth - 1; },
     SPK_ERR_IR_IMAGE},
    {"IrByteSizeTooSmall", [](ALGImage&, ALGImage& ir) { ir.nByteSize = ir.nBytesPerRow * ir.nHeight - 1; },
     SPK_ERR_IR_IMAGE},
    {"RgbByteSizeTooSmall",
     [](ALGImage& rgb, ALGImage&)
     {
         // One byte short: 30 x 20 x 6 - 1 = 3599. The flag is set so that the size counts as
         // given; the rows below show that a size of 0 passes as "not given".
         rgb.dwFlags |= ALG_HAS_BYTE_SIZE;
         rgb.nByteSize = rgb.nWidth * rgb.nHeight * 6 - 1;
     },
     SPK_ERR_RGB_IMAGE},
    {"RgbByteSizeOnePlane", [](ALGImage& rgb, ALGImage&) { rgb.nByteSize = rgb.nWidth * rgb.nHeight * 2; },
     SPK_ERR_RGB_IMAGE},
    {"RgbByteSizeNotGiven", [](ALGImage& rgb, ALGImage&) { rgb.nByteSize = 0; }, SPK_OK},
    {"IrByteSizeNotGiven", [](ALGImage&, ALGImage& ir) { ir.nByteSize = 0; }, SPK_OK},
    {"IrFormatBeforeSize",
     [](ALGImage&, ALGImage& ir)
     {
         // Two faults in one image: the channel count alone gives the infrared code, the width of
         // 28 against 30 alone gives SPK_ERR_CONTEXT, as in IrNarrower. Getting the infrared code
         // shows that sizes are compared last.
         ir.nChannels = 3;
         ir.nWidth -= 2;
     },
     SPK_ERR_IR_IMAGE},
    {"IrNarrower", [](ALGImage&, ALGImage& ir) { ir.nWidth -= 2; }, SPK_ERR_CONTEXT},
    {"IrShorter", [](ALGImage&, ALGImage& ir) { ir.nHeight -= 1; }, SPK_ERR_CONTEXT},
};

class VerificationTest : public SpkInterfaceTest, public testing::WithParamInterface<VerificationCase>
{
};

TEST_P(VerificationTest, FirstFailingCheckGivesItsCode)
{
    // Does not use create(), which would build the descriptors and the context in one go and leave
    // no moment to spoil them.
    m_rgb = m_frame.colourDescriptor();
    m_ir = m_frame.infraredDescriptor();
    GetParam().spoil(m_rgb, m_ir);
    m_context = g_api.create_context(&m_rgb, &m_ir);
    // Creation accepts a faulty descriptor as long as it is not null; the fault only shows in the
    // verification.
    ASSERT_NE(m_context, nullptr);
    EXPECT_EQ(g_api.verify_context(m_context), GetParam().code);
    // The removal verifies again by itself and must stop with the same code. For the rows that
    // expect SPK_OK this is a real run on the undamaged frame.
    EXPECT_EQ(g_api.find_and_remove_defects(m_context), GetParam().code);
}

// The generator puts the row name in place of an index, so a failure reads
// Checks/VerificationTest.FirstFailingCheckGivesItsCode/RgbWidthZero.
INSTANTIATE_TEST_SUITE_P(Checks, VerificationTest, testing::ValuesIn(kVerificationCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(SpkInterfaceTest, CreateRefusesANullDescriptor)
{
    // One descriptor serves in both positions, as only the null one matters here. Destroying a
    // null context counts as success, so a caller need not check the handle before releasing it.
    ALGImage rgb = m_frame.colourDescriptor();
    EXPECT_EQ(g_api.create_context(&rgb, nullptr), nullptr);
    EXPECT_EQ(g_api.create_context(nullptr, &rgb), nullptr);
    EXPECT_EQ(g_api.destroy_context(nullptr), SPK_OK);
}

// --- Setters and getters ----------------------------------------------------

struct SetterCase
{
    const char* name;
    // Gets a spare colour descriptor that the row may alter before passing it on; rows about plain
    // values ignore it.
    int32_t (*call)(SPK_HANDLE context, ALGImage& spare);
    // What the setter itself returns, as opposed to verifyAfter: a setter can accept an image that
    // the next verification rejects.
    int32_t code;
    // The verification afterwards: a refused call leaves the context as it was.
    int32_t verifyAfter;
};

// Takes the image by value, so the caller's descriptor stays as it was unless the result is
// assigned back to it.
ALGImage withFormat(ALGImage image, uint32_t format)
{
    image.dwFormat = format;
    return image;
}

// The value rows sit on the limits and just beyond them. The carrier type, for example, accepts -1
// and 4 and refuses -2 and 5, and it does so with the code of the media type, having none of its
// own here.
const SetterCase kSetterCases[] = {
    {"MediaNegative", [](SPK_HANDLE c, ALGImage&) { return g_api.set_media_type(c, 0); }, SPK_OK, SPK_OK},
    {"MediaPositive", [](SPK_HANDLE c, ALGImage&) { return g_api.set_media_type(c, 1); }, SPK_OK, SPK_OK},
    {"MediaTwo", [](SPK_HANDLE c, ALGImage&) { return g_api.set_media_type(c, 2); }, SPK_ERR_MEDIA_TYPE,
     SPK_OK},
    {"MediaMinusOne", [](SPK_HANDLE c, ALGImage&) { return g_api.set_media_type(c, -1); }, SPK_ERR_MEDIA_TYPE,
     SPK_OK},
    {"CarrierMinusOne", [](SPK_HANDLE c, ALGImage&) { return g_api.set_FC_type(c, -1); }, SPK_OK, SPK_OK},
    {"CarrierFour", [](SPK_HANDLE c, ALGImage&) { return g_api.set_FC_type(c, 4); }, SPK_OK, SPK_OK},
    {"CarrierFive", [](SPK_HANDLE c, ALGImage&) { return g_api.set_FC_type(c, 5); }, SPK_ERR_MEDIA_TYPE,
     SPK_OK},
    {"CarrierMinusTwo", [](SPK_HANDLE c, ALGImage&) { return g_api.set_FC_type(c, -2); }, SPK_ERR_MEDIA_TYPE,
     SPK_OK},
    {"AgingZero", [](SPK_HANDLE c, ALGImage&) { return g_api.set_film_aging(c, 0); }, SPK_OK, SPK_OK},
    {"AgingTwo", [](SPK_HANDLE c, ALGImage&) { return g_api.set_film_aging(c, 2); }, SPK_OK, SPK_OK},
    {"AgingThree", [](SPK_HANDLE c, ALGImage&) { return g_api.set_film_aging(c, 3); }, SPK_ERR_FILM_AGING,
     SPK_OK},
    {"AgingMinusOne", [](SPK_HANDLE c, ALGImage&) { return g_api.set_film_aging(c, -1); }, SPK_ERR_FILM_AGING,
     SPK_OK},
    {"ResolutionZero", [](SPK_HANDLE c, ALGImage&) { return g_api.set_resolution(c, 0); }, SPK_OK, SPK_OK},
    {"ResolutionTwo", [](SPK_HANDLE c, ALGImage&) { return g_api.set_resolution(c, 2); }, SPK_OK, SPK_OK},
    {"ResolutionThree", [](SPK_HANDLE c, ALGImage&) { return g_api.set_resolution(c, 3); },
     SPK_ERR_RESOLUTION, SPK_OK},
    {"CallbackDebugImage", [](SPK_HANDLE c, ALGImage&) { return g_api.set_callback(c, 0, nullptr); }, SPK_OK,
     SPK_OK},
    {"CallbackReserved", [](SPK_HANDLE c, ALGImage&) { return g_api.set_callback(c, 1, nullptr); }, SPK_OK,
     SPK_OK},
    {"CallbackLogEmptied", [](SPK_HANDLE c, ALGImage&) { return g_api.set_callback(c, 2, nullptr); }, SPK_OK,
     SPK_OK},
    {"CallbackKindThree", [](SPK_HANDLE c, ALGImage&) { return g_api.set_callback(c, 3, nullptr); },
     SPK_ERR_CALLBACK_KIND, SPK_OK},
    {"CallbackKindMinusOne", [](SPK_HANDLE c, ALGImage&) { return g_api.set_callback(c, -1, nullptr); },
     SPK_ERR_CALLBACK_KIND, SPK_OK},
    {"ConfigFolder", [](SPK_HANDLE c, ALGImage&) { return g_api.set_config_file_path(c, "settings/"); },
     SPK_OK, SPK_OK},
    {"ConfigFolderNull", [](SPK_HANDLE c, ALGImage&) { return g_api.set_config_file_path(c, nullptr); },
     SPK_ERR_CONFIG_PATH, SPK_OK},
    {"ResultSame", [](SPK_HANDLE c, ALGImage& spare) { return g_api.set_result_image(c, &spare); }, SPK_OK,
     SPK_OK},
    {"ResultNull", [](SPK_HANDLE c, ALGImage&) { return g_api.set_result_image(c, nullptr); },
     SPK_ERR_RESULT_IMAGE, SPK_OK},
    {"ResultIncomplete",
     [](SPK_HANDLE c, ALGImage& spare)
     {
         // Incomplete flags are refused by the setter at once, so the context keeps its former
         // result image and still verifies.
         spare.dwFlags = 0x07;
         return g_api.set_result_image(c, &spare);
     },
     SPK_ERR_RESULT_IMAGE, SPK_OK},
    // Format and size pass the setter and fail the next verification.
    {"ResultWrongFormat",
     [](SPK_HANDLE c, ALGImage& spare)
     {
         spare = withFormat(spare, ALG_FORMAT_PLANE8);
         return g_api.set_result_image(c, &spare);
     },
     SPK_OK, SPK_ERR_RESULT_IMAGE},
    {"ResultOneChannel",
     [](SPK_HANDLE c, ALGImage& spare)
     {
         // Accepted by the setter, since the descriptor is complete; from then on the context
         // fails verification with the code of the result image.
         spare.nChannels = 1;
         return g_api.set_result_image(c, &spare);
     },
     SPK_OK, SPK_ERR_RESULT_IMAGE},
    {"ResultShortBuffer",
     [](SPK_HANDLE c, ALGImage& spare)
     {
         // Two bytes, one 16-bit sample, are missing: 3600 - 2 = 3598.
         spare.dwFlags |= ALG_HAS_BYTE_SIZE;
         spare.nByteSize = spare.nWidth * spare.nHeight * 6 - 2;
         return g_api.set_result_image(c, &spare);
     },
     SPK_OK, SPK_ERR_RESULT_IMAGE},
    {"ResultWider",
     [](SPK_HANDLE c, ALGImage& spare)
     {
         // The byte size grows with the width, to 31 x 20 x 6 = 3720. Left at its old value it
         // could fail as too short, and the size mismatch between the images would not be what is
         // tested.
         spare.nWidth += 1;
         spare.nByteSize = spare.nWidth * spare.nHeight * 6;
         return g_api.set_result_image(c, &spare);
     },
     SPK_OK, SPK_ERR_CONTEXT},
    {"CorrectGrain", [](SPK_HANDLE c, ALGImage&) { return g_api.set_correct_grain(c, 1); },
     SPK_ERR_NOT_SUPPORTED, SPK_OK},
    {"DefectPixels", [](SPK_HANDLE c, ALGImage&) { return g_api.get_defect_pixels(c, 0, nullptr, nullptr); },
     SPK_ERR_NOT_SUPPORTED, SPK_OK},
    {"DefectCountNullOutput", [](SPK_HANDLE c, ALGImage&) { return g_api.get_defect_count(c, nullptr); },
     SPK_ERR_NULL_OUTPUT, SPK_OK},
};

class SetterTest : public SpkInterfaceTest, public testing::WithParamInterface<SetterCase>
{
};

TEST_P(SetterTest, ChecksItsArgumentAfterTheContext)
{
    ASSERT_NE(create(), nullptr);
    // Describes the same frame as the colour image, so an unaltered spare matches the context in
    // format and size.
    ALGImage spare = m_frame.colourDescriptor();
    EXPECT_EQ(GetParam().call(m_context, spare), GetParam().code);
    // Verified after every call, so a refused value that had been stored all the same would show
    // up here if it broke the context.
    EXPECT_EQ(g_api.verify_context(m_context), GetParam().verifyAfter);
    // The slots belong to the library and would carry over into the next test. The codes are not
    // checked, because after rows such as ResultWrongFormat the context no longer verifies and
    // refuses this call too.
    g_api.set_callback(m_context, SPK_CALLBACK_LOG, nullptr);
    g_api.set_callback(m_context, SPK_CALLBACK_DEBUG_IMAGE, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Calls, SetterTest, testing::ValuesIn(kSetterCases),
                         [](const auto& info) { return info.param.name; });

// Every setter verifies first: a broken context refuses even a valid value.
TEST_F(SpkInterfaceTest, SettersOnABrokenContextGiveTheVerificationCode)
{
    m_rgb = m_frame.colourDescriptor();
    m_ir = m_frame.infraredDescriptor();
    // Only the colour flags are spoiled, so each call below must answer with the code of the
    // colour image.
    m_rgb.dwFlags = 0x8E;
    m_context = g_api.create_context(&m_rgb, &m_ir);
    ALGImage result = m_frame.colourDescriptor();
    // Each argument is one that a sound context accepts, so a refusal can only come from the
    // verification.
    const int32_t codes[] = {
        g_api.set_media_type(m_context, 1),         g_api.set_FC_type(m_context, 1),
        g_api.set_film_aging(m_context, 0),         g_api.set_resolution(m_context, 2),
        g_api.set_callback(m_context, 2, nullptr),  g_api.set_config_file_path(m_context, "x/"),
        g_api.set_result_image(m_context, &result), g_api.find_and_remove_defects(m_context),
    };
    for (int32_t code : codes)
        EXPECT_EQ(code, SPK_ERR_RGB_IMAGE);
    // A refused result image did not replace the (broken) one: the colour image is still at fault.
    EXPECT_EQ(g_api.verify_context(m_context), SPK_ERR_RGB_IMAGE);
}

TEST_F(SpkInterfaceTest, NullContextIsRefusedByEveryCall)
{
    ALGImage result = m_frame.colourDescriptor();
    // A marker: the refused get_defect_count must not write to its output, so 7 has to survive.
    int32_t count = 7;
    const int32_t codes[] = {
        g_api.verify_context(nullptr),
        g_api.find_and_remove_defects(nullptr),
        g_api.set_media_type(nullptr, 0),
        g_api.set_FC_type(nullptr, 0),
        g_api.set_film_aging(nullptr, 0),
        g_api.set_resolution(nullptr, 0),
        g_api.set_callback(nullptr, 2, nullptr),
        g_api.set_config_file_path(nullptr, "x/"),
        g_api.set_result_image(nullptr, &result),
        g_api.get_defect_count(nullptr, &count),
    };
    for (int32_t code : codes)
        EXPECT_EQ(code, SPK_ERR_CONTEXT);
    EXPECT_EQ(count, 7);
    // The calls without support answer the same for a null context as for a good one, unlike those
    // in the list above.
    EXPECT_EQ(g_api.set_correct_grain(nullptr, 0), SPK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(g_api.get_defect_pixels(nullptr, 0, nullptr, nullptr), SPK_ERR_NOT_SUPPORTED);
}

TEST_F(SpkInterfaceTest, DefectCountAndSizeDifferByLibrary)
{
    ASSERT_NE(create(), nullptr);
    int32_t count = 7;
    // Both libraries report success, but only spk writes a count, 0 before any run. With xspk the
    // caller's 7 stays, so callers must initialise the variable.
    EXPECT_EQ(g_api.get_defect_count(m_context, &count), SPK_OK);
    EXPECT_EQ(count, isSpk() ? 0 : 7);
    int32_t size = 9;
    if (isSpk())
    {
        // spk refuses the call whatever the output pointer is, while xspk does look at the pointer
        // and reports a null one.
        EXPECT_EQ(g_api.get_defect_size(m_context, 0, &size), SPK_ERR_NOT_SUPPORTED);
        EXPECT_EQ(g_api.get_defect_size(m_context, 0, nullptr), SPK_ERR_NOT_SUPPORTED);
    }
    else
    {
        EXPECT_EQ(g_api.get_defect_size(m_context, 0, &size), SPK_OK);
        EXPECT_EQ(g_api.get_defect_size(m_context, 0, nullptr), SPK_ERR_NULL_OUTPUT);
    }
    // Neither library writes the size, not even xspk with its SPK_OK, so the initial 9 remains.
    EXPECT_EQ(size, 9);
}

// --- Processing as the driver runs it ----------------------------------------

TEST_F(SpkInterfaceTest, FrameWithoutDefectsLeavesColourAndResultUntouched)
{
    ASSERT_NE(create(), nullptr);
    defectpainter::PaintedFrame resultFrame(30, 20);
    // A reference, not a copy, so the check after the run reads the frame's own samples.
    std::vector<uint16_t>& resultPixels = resultFrame.damagedPlanes();
    // 77 marks the result buffer. With nothing to repair, the library must not even copy the
    // colour image into it.
    std::fill(resultPixels.begin(), resultPixels.end(), uint16_t(77));
    ALGImage result = resultFrame.colourDescriptor();
    // A copy by value, taken before the run, to compare the colour samples with afterwards.
    const std::vector<uint16_t> before = m_frame.damagedPlanes();
    ASSERT_EQ(g_api.set_config_file_path(m_context, "/nonexistent-folder/"), SPK_OK);
    ASSERT_EQ(g_api.set_FC_type(m_context, 1), SPK_OK);
    ASSERT_EQ(g_api.set_result_image(m_context, &result), SPK_OK);
    EXPECT_EQ(g_api.find_and_remove_defects(m_context), SPK_OK);
    EXPECT_EQ(m_frame.damagedPlanes(), before);
    EXPECT_TRUE(std::all_of(resultPixels.begin(), resultPixels.end(), [](uint16_t v) { return v == 77; }));
    // Each library starts from the value that makes the check below mean something: spk must
    // overwrite 5 with 0, while xspk writes nothing and must leave the 0 alone.
    int32_t count = isSpk() ? 5 : 0;
    EXPECT_EQ(g_api.get_defect_count(m_context, &count), SPK_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(SpkInterfaceTest, LogSinkHearsTheRunUntilEmptied)
{
    ASSERT_NE(create(), nullptr);
    ASSERT_EQ(g_api.set_config_file_path(m_context, "/nonexistent-folder/"), SPK_OK);
    {
        // The sink is installed through a context of its own while m_context is already open.
        // Hearing the run of m_context thus shows that the slot is shared by all contexts of the
        // library.
        algtest::LogCapture log(&installLogSink);
        ASSERT_EQ(g_api.find_and_remove_defects(m_context), SPK_OK);
        EXPECT_FALSE(log.lines().empty());
        if (!isSpk())
        {
            EXPECT_TRUE(log.containsPrefix("Temps total: "));
        }
        // Drops the lines of the first run, so that the final check speaks for the second run
        // alone.
        log.clear();
        // Empties through m_context a slot that another context filled.
        ASSERT_EQ(g_api.set_callback(m_context, SPK_CALLBACK_LOG, nullptr), SPK_OK);
        ASSERT_EQ(g_api.find_and_remove_defects(m_context), SPK_OK);
        EXPECT_TRUE(log.lines().empty());
    }
}

} // namespace
} // namespace spktest
