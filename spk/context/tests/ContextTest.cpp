// The context layer over a stand-in for a library's processing: defaults, what
// a refused call leaves, and when the processing runs.
#include "SPKContext.h"
#include "SpkLibrary.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <tuple>
#include <vector>

namespace spk
{

namespace
{
// Shared by all tests in this program, so a test sets the counter to 0 before counting and
// switches g_throw off again after use.
int g_processed = 0;
bool g_throw = false;
} // namespace

// Definitions this program supplies in place of a real library's: the count is kept and written,
// and the defect size is not supported.
const LibraryInterface kLibraryInterface{true, false};

void processDefects(SPKContext& context)
{
    ++g_processed;
    // Throws after counting the call but before setting the defect count, so a failed run leaves
    // that count as it was.
    if (g_throw)
        throw std::bad_alloc();
    context.setDefectCount(42);
}

namespace
{

// An 8 by 6 photo that passes verification: 16 bytes a row and 288 in all for colour, 8 and 48 for
// infrared. The infrared flags 0x9F are 0x8F plus the 0x10 that marks an infrared plane. The
// descriptors point into these vectors, so the object has to outlive any context built from it.
struct Images
{
    std::vector<uint16_t> colour = std::vector<uint16_t>(8 * 6 * 3, 100);
    std::vector<uint8_t> infrared = std::vector<uint8_t>(8 * 6, 200);
    ALGImage rgb() { return {0x8F, ALG_FORMAT_PLANAR16, 8, 6, colour.data(), 16, 8 * 6 * 6, 0, 3, {}}; }
    ALGImage ir() { return {0x9F, ALG_FORMAT_PLANE8, 8, 6, infrared.data(), 8, 8 * 6, 0, 1, {}}; }
};

// Gathers what the setters and the processing can change in a context, so that two states compare
// in one step.
auto fields(const SPKContext& c)
{
    return std::make_tuple(c.resultImage().pPixels, c.resultImage().dwFormat, c.settingsFolder(),
                           c.filmCarrierType(), c.mediaType(), c.filmAging(), c.resolution(),
                           c.defectCount());
}

TEST(SpkContextTest, StartsWithTheDefaultsAndTheWholeCurrentFolder)
{
    testsupport::TempFolder temp("spkctx");
    // Deeper than the 260 characters a fixed buffer would keep.
    std::filesystem::path deep = temp.path();
    while (deep.string().size() <= 300)
        deep /= "a-rather-long-folder-name";
    std::filesystem::create_directories(deep);
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(deep);
    Images images;
    SPKContext context(images.rgb(), images.ir());
    // Goes back before the checks, so that a failing one cannot leave later tests in a folder that
    // is about to be removed.
    std::filesystem::current_path(previous);

    // Canonical because the system may report the current folder with its links resolved, while
    // the temporary path may contain some.
    EXPECT_EQ(context.settingsFolder(), std::filesystem::canonical(deep).string());
    EXPECT_EQ(context.resultImage().pPixels, images.colour.data());
    EXPECT_FALSE(context.filmCarrierType().has_value());
    EXPECT_EQ(context.mediaType(), 0);
    EXPECT_EQ(context.filmAging(), 1);
    EXPECT_EQ(context.resolution(), 1);
    EXPECT_EQ(context.defectCount(), 0);
    EXPECT_EQ(context.verify(), SPK_OK);
}

struct RefusedCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table capture nothing and get the image they
    // may spoil as an argument.
    int32_t (*call)(SPKContext& context, ALGImage& spare);
    int32_t code;
};

const RefusedCase kRefused[] = {
    {"Media", [](SPKContext& c, ALGImage&) { return c.setMediaType(2); }, SPK_ERR_MEDIA_TYPE},
    {"Carrier", [](SPKContext& c, ALGImage&) { return c.setFilmCarrierType(5); }, SPK_ERR_MEDIA_TYPE},
    {"Aging", [](SPKContext& c, ALGImage&) { return c.setFilmAging(3); }, SPK_ERR_FILM_AGING},
    {"Resolution", [](SPKContext& c, ALGImage&) { return c.setResolution(-1); }, SPK_ERR_RESOLUTION},
    {"Folder", [](SPKContext& c, ALGImage&) { return c.setConfigFilePath(nullptr); }, SPK_ERR_CONFIG_PATH},
    {"ResultNull", [](SPKContext& c, ALGImage&) { return c.setResultImage(nullptr); }, SPK_ERR_RESULT_IMAGE},
    {"ResultWithoutPixels",
     [](SPKContext& c, ALGImage& spare)
     {
         spare.pPixels = nullptr;
         return c.setResultImage(&spare);
     },
     SPK_ERR_RESULT_IMAGE},
    {"CallbackKind", [](SPKContext& c, ALGImage&) { return c.setCallback(5, nullptr); },
     SPK_ERR_CALLBACK_KIND},
};

class RefusedCallTest : public testing::TestWithParam<RefusedCase>
{
};

TEST_P(RefusedCallTest, LeavesEveryFieldAsItWas)
{
    Images images;
    SPKContext context(images.rgb(), images.ir());
    // Moves each setting away from its default, 0 to 1 for the media type and 1 to 0 for aging, so
    // that a refused call which reset a field would be noticed too.
    ASSERT_EQ(context.setMediaType(1), SPK_OK);
    ASSERT_EQ(context.setFilmCarrierType(2), SPK_OK);
    ASSERT_EQ(context.setFilmAging(0), SPK_OK);
    ASSERT_EQ(context.setResolution(2), SPK_OK);
    ASSERT_EQ(context.setConfigFilePath("settings/"), SPK_OK);
    const auto before = fields(context);
    ALGImage spare = images.rgb();
    EXPECT_EQ(GetParam().call(context, spare), GetParam().code);
    EXPECT_EQ(fields(context), before);
}

INSTANTIATE_TEST_SUITE_P(Calls, RefusedCallTest, testing::ValuesIn(kRefused),
                         [](const auto& info) { return info.param.name; });

TEST(SpkContextTest, ProcessingRunsOnlyAfterAPassedVerification)
{
    Images images;
    ALGImage broken = images.ir();
    // Without the 0x10 bit the image is still complete but no longer counts as an infrared plane,
    // so it is the format check that refuses it.
    broken.dwFlags = 0x8F;
    SPKContext refused(images.rgb(), broken);
    g_processed = 0;
    EXPECT_EQ(refused.findAndRemoveDefects(), SPK_ERR_IR_IMAGE);
    EXPECT_EQ(g_processed, 0);

    SPKContext context(images.rgb(), images.ir());
    EXPECT_EQ(context.findAndRemoveDefects(), SPK_OK);
    EXPECT_EQ(g_processed, 1);
    EXPECT_EQ(context.defectCount(), 42);
}

TEST(SpkContextTest, NoExceptionLeavesThroughTheExports)
{
    Images images;
    ALGImage rgb = images.rgb();
    ALGImage ir = images.ir();
    SPK_HANDLE handle = SPK_create_context(&rgb, &ir);
    g_throw = true;
    EXPECT_EQ(SPK_find_and_remove_defects(handle), SPK_ERR_CONTEXT);
    // Reached even if the check above fails, since EXPECT does not end the test; otherwise later
    // tests would throw as well.
    g_throw = false;
    // Starts at -1 so that the 0 below proves that the getter wrote it; the processing threw
    // before it could store 42.
    int32_t count = -1;
    EXPECT_EQ(SPK_get_defect_count(handle, &count), SPK_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SPK_destroy_context(handle), SPK_OK);
}

} // namespace
} // namespace spk
