// A defect-removal library shows a host exactly the fifteen SPK_* functions,
// needs no image-processing library of its own, and keeps its callback slots to
// itself when other algorithm libraries share the process.
#include "LoadedSpk.h"

#include "defectpainter/PaintedFrame.h"
#include "filmcode/DxInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace spktest
{
namespace
{

// Output lines of a command; false when it did not run through.
bool commandLines(const std::string& command, std::vector<std::string>& lines)
{
    // Standard error is discarded, so a complaint from the tool never mixes into the parsed lines.
    FILE* output = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!output)
        return false;
    // fgets keeps the newline and returns at most 1023 characters at a time, so a longer output
    // line arrives as several entries.
    char line[1024];
    while (std::fgets(line, sizeof line, output))
        lines.emplace_back(line);
    // pclose returns a wait status, not an exit code, hence the two macros. A tool that is not
    // installed makes the shell exit with 127, which gives false here; lines read up to then stay
    // in the vector.
    const int status = ::pclose(output);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The comparison below works both ways, so adding or dropping an export in the library means
// changing this set too.
const std::set<std::string> kInterface = {
    "SPK_create_context",    "SPK_destroy_context",   "SPK_find_and_remove_defects",
    "SPK_get_defect_count",  "SPK_get_defect_pixels", "SPK_get_defect_size",
    "SPK_set_FC_type",       "SPK_set_callback",      "SPK_set_config_file_path",
    "SPK_set_correct_grain", "SPK_set_film_aging",    "SPK_set_media_type",
    "SPK_set_resolution",    "SPK_set_result_image",  "SPK_verify_context",
};

TEST(SpkExportsTest, DefinesExactlyTheFifteenInterfaceFunctions)
{
    const std::string library = SPK_LIBRARY_PATH;
    // Checked first, so that a wrong path is reported as such and not as a failure of nm.
    ASSERT_TRUE(std::filesystem::is_regular_file(library)) << library;
    std::vector<std::string> lines;
    // -D reads the dynamic symbol table, which is what a host can bind to, and --defined-only
    // leaves out what the library itself imports.
    ASSERT_TRUE(commandLines("nm -D --defined-only '" + library + "'", lines));
    std::set<std::string> functions;
    for (const std::string& line : lines)
    {
        std::istringstream words(line);
        std::string value, type, name;
        // nm prints value, type letter and name, as in "0000000000001a20 T SPK_verify_context".
        // Lines with fewer than three words are skipped.
        if (!(words >> value >> type >> name))
            continue;
        // rfind with position 0 can only match at the start: it yields 0 for a name that begins
        // with _Z, the prefix of mangled C++ names, and npos otherwise. The check comes before the
        // type filter, so exported C++ data fails the test as well.
        EXPECT_NE(name.rfind("_Z", 0), 0u) << "C++ symbol exported: " << name;
        // T is code, W a weak symbol and i an indirect function. Symbols of other types do not
        // enter the comparison.
        if (type == "T" || type == "W" || type == "i")
            functions.insert(name);
    }
    EXPECT_EQ(functions, kInterface);
}

TEST(SpkExportsTest, NeedsNoOpenCv)
{
    std::vector<std::string> lines;
    ASSERT_TRUE(commandLines(std::string("objdump -p '") + SPK_LIBRARY_PATH + "'", lines));
    // Counts the dependency lines so that output without a single one cannot pass as "no OpenCV
    // found".
    int needed = 0;
    for (const std::string& line : lines)
        if (line.find("NEEDED") != std::string::npos)
        {
            ++needed;
            // The search is case-sensitive and matches part of a name, so libopencv_core.so would
            // be caught.
            EXPECT_EQ(line.find("opencv"), std::string::npos) << line;
        }
    EXPECT_GT(needed, 0);
}

struct Heard
{
    int spk = 0;
    int other = 0;
};
// The sinks receive no user pointer from the library, so their counts have to live in a global.
// Each test that reads them resets it first.
Heard g_heard;

// Handed over as void*, so the compiler cannot check this signature against the one the library
// calls; a change there has to be made here by hand.
int spkSink(const char*, int, int, const char*, const char*)
{
    ++g_heard.spk;
    return 0;
}

int otherSink(const char*, int, int, const char*, const char*)
{
    ++g_heard.other;
    return 0;
}

// The barcode decoder logs on any strip; a blank one is enough.
void decodeBlankStrip(const LoadedLibrary& filmcode, void* sink)
{
    // decltype only takes the type from the header and does not refer to the function itself, so
    // the test needs no link to the library for it.
    auto create = filmcode.symbol<decltype(&DX_create_context)>("DX_create_context");
    auto setCallback = filmcode.symbol<decltype(&DX_set_callback)>("DX_set_callback");
    auto decode = filmcode.symbol<decltype(&DX_find_and_decode)>("DX_find_and_decode");
    auto destroy = filmcode.symbol<decltype(&DX_destroy_context)>("DX_destroy_context");
    // A failed ASSERT leaves only this helper, which must return void for it; the calling test
    // goes on.
    ASSERT_TRUE(create && setCallback && decode && destroy);
    // One 32-bit word per pixel, all of equal value: 200 x 8200 = 1,640,000 words, or 6,560,000
    // bytes in nByteSize.
    std::vector<uint32_t> pixels(200 * 8200, alg::packWord(512, 512, 512));
    ALGImage strip{};
    strip.dwFlags = ALG_HAS_BASIC | ALG_HAS_BYTE_SIZE;
    strip.dwFormat = ALG_FORMAT_PACKED30;
    strip.nWidth = 200;
    strip.nHeight = 8200;
    strip.pPixels = pixels.data();
    strip.nByteSize = uint32_t(pixels.size() * 4);
    DX_HANDLE context = create(&strip);
    ASSERT_NE(context, nullptr);
    // A null sink means "leave the slot as it is", not "empty it". The callers rely on this to
    // find out which sink an earlier call left behind.
    if (sink)
        setCallback(context, 2, sink);
    decode(context);
    destroy(context);
}

void removeDefects(const SpkApi& api, void* sink)
{
    defectpainter::PaintedFrame frame(60, 40);
    frame.paintRect(defectpainter::DefectKind::Dust, 25, 18, 4, 4);
    ALGImage rgb = frame.colourDescriptor();
    ALGImage ir = frame.infraredDescriptor();
    SPK_HANDLE context = api.create_context(&rgb, &ir);
    ASSERT_NE(context, nullptr);
    // As in decodeBlankStrip, null skips the call, so the run logs to whatever the slot already
    // holds.
    if (sink)
        api.set_callback(context, SPK_CALLBACK_LOG, sink);
    // The folder does not exist, and the removal is still expected to succeed.
    api.set_config_file_path(context, "/nonexistent-folder/");
    EXPECT_EQ(api.find_and_remove_defects(context), SPK_OK);
    api.destroy_context(context);
}

TEST(SpkExportsTest, LogSinkOfOneLibraryIsNeverCalledByAnother)
{
    LoadedLibrary spk(SPK_LIBRARY_PATH);
    LoadedLibrary filmcode(FILMCODE_LIBRARY_PATH);
    ASSERT_TRUE(spk.loaded() && filmcode.loaded()) << dlerror();
    SpkApi api;
    ASSERT_TRUE(bindSpk(spk, api));

    // Order matters from here on: each step builds on the sinks that the steps before it left in
    // the two libraries.
    g_heard = {};
    removeDefects(api, reinterpret_cast<void*>(&spkSink));
    decodeBlankStrip(filmcode, nullptr);
    EXPECT_GT(g_heard.spk, 0);
    // Taken after both libraries have run, so any later rise must come from the calls that follow.
    const int heardBySpkSink = g_heard.spk;

    decodeBlankStrip(filmcode, reinterpret_cast<void*>(&otherSink));
    EXPECT_GT(g_heard.other, 0);
    // The decoder has just logged to its own sink; had it also reached the slot of spk, this count
    // would have moved.
    EXPECT_EQ(g_heard.spk, heardBySpkSink);
    const int heardByOther = g_heard.other;
    // No sink is passed, so the rise in g_heard.spk shows that the slot still holds spkSink,
    // although the context that set it was destroyed long ago.
    removeDefects(api, nullptr);
    EXPECT_EQ(g_heard.other, heardByOther);
    EXPECT_GT(g_heard.spk, heardBySpkSink);

    // Leave both slots empty for whoever loads the libraries next.
    removeDefects(api, nullptr);
    // Emptying takes an explicit set_callback with null, which removeDefects never makes. The call
    // needs a context that verifies, so a tiny frame is made for it.
    defectpainter::PaintedFrame frame(4, 4);
    ALGImage rgb = frame.colourDescriptor();
    ALGImage ir = frame.infraredDescriptor();
    SPK_HANDLE context = api.create_context(&rgb, &ir);
    api.set_callback(context, SPK_CALLBACK_LOG, nullptr);
    api.destroy_context(context);
    decodeBlankStrip(filmcode, nullptr);
}

// spk and xspk export the same names; loaded together each keeps its own slots.
TEST(SpkExportsTest, TwoDefectRemovalLibrariesKeepSeparateSlots)
{
    LoadedLibrary one(SPK_LIBRARY_PATH);
    LoadedLibrary other(OTHER_SPK_LIBRARY_PATH);
    ASSERT_TRUE(one.loaded() && other.loaded()) << dlerror();
    SpkApi oneApi, otherApi;
    ASSERT_TRUE(bindSpk(one, oneApi) && bindSpk(other, otherApi));
    // Opening one file twice gives the same handle and the same addresses. Different addresses
    // prove that two separate libraries are under test.
    ASSERT_NE(oneApi.set_callback, otherApi.set_callback);

    g_heard = {};
    removeDefects(oneApi, reinterpret_cast<void*>(&spkSink));
    // Remembered before the second library runs, which must raise only the other count.
    const int heard = g_heard.spk;
    EXPECT_GT(heard, 0);
    removeDefects(otherApi, reinterpret_cast<void*>(&otherSink));
    EXPECT_GT(g_heard.other, 0);
    EXPECT_EQ(g_heard.spk, heard);

    // A sink outlives its context, so each library gets a short-lived context just to empty its
    // log slot.
    for (const SpkApi* api : {&oneApi, &otherApi})
    {
        defectpainter::PaintedFrame frame(4, 4);
        ALGImage rgb = frame.colourDescriptor();
        ALGImage ir = frame.infraredDescriptor();
        SPK_HANDLE context = api->create_context(&rgb, &ir);
        api->set_callback(context, SPK_CALLBACK_LOG, nullptr);
        api->destroy_context(context);
    }
}

// A host may unload the library right after a removal, while the row threads the removal started
// are still finishing their slices or waiting for the next ones: the code they run stays in place.
TEST(SpkExportsTest, UnloadingTheLibraryLeavesItsRowThreadsTheirCode)
{
    {
        // The inner block ends the life of the library object, and so calls dlclose, before the
        // check below. The pointers in api must not be used after it.
        LoadedLibrary library(SPK_LIBRARY_PATH);
        ASSERT_TRUE(library.loaded()) << dlerror();
        SpkApi api;
        ASSERT_TRUE(bindSpk(library, api));
        removeDefects(api, nullptr);
    }
    // RTLD_NOLOAD loads nothing: it returns a handle only if the library is already in the
    // process. A non-null result therefore shows that libplatform.so outlasted the dlclose above.
    EXPECT_NE(::dlopen("libplatform.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

} // namespace
} // namespace spktest
