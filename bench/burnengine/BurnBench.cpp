// A 200 MB tree of result files burnt onto a pseudo-drive's image file through
// the engine's exports, against xorriso making an image of the same tree with
// "xorriso -as mkisofs -J" in the same run.
#include "burnengine/BurnEngine.h"
#include "burntest/DiscImage.h"

#include "testsupport/Files.h"
#include "testsupport/ScopedEnv.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 10;
constexpr std::size_t kFileSize = 1000 * 1000; // 20 x 10 x 1 MB = 200 MB

namespace fs = std::filesystem;

// The tree and the image files, in a folder of their own removed when the program ends.
struct Tree
{
    Tree()
    {
        std::string bytes(kFileSize, '\0');
        unsigned seed = 1;
        for (int f = 0; f < kFolders; ++f)
            for (int i = 0; i < kFilesPerFolder; ++i)
            {
                for (char& c : bytes)
                    c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
                testsupport::write_file(
                    source / ("Scanner_" + std::to_string(f)) / ("Scan" + std::to_string(i) + ".raw"), bytes);
            }
    }
    ~Tree() { fs::remove_all(root); }

    const fs::path root = fs::temp_directory_path() / ("burnbench_" + std::to_string(::getpid()));
    const fs::path source = root / "Results";
    const double bytes = static_cast<double>(kFolders) * kFilesPerFolder * kFileSize;
};

const Tree& tree()
{
    static const Tree instance;
    return instance;
}

void BM_BurnEngineOntoPseudoDrive(benchmark::State& state)
{
    const Tree& t = tree();
    const std::string image = (t.root / "engine.iso").string();
    // A DVD pseudo-drive fast enough that libburn's speed emulation does not slow it.
    testsupport::ScopedEnv drive("TQ4400_BURN_DRIVES",
                                 burntest::pseudo_drive_setting(image, ",kind=DVD+RW,speed=1000"));
    for (auto _ : state)
    {
        fs::remove(image);
        CALL_GetDeviceCount();
        CALL_SelectDevice(0);
        CALL_ClearAll();
        CALL_CreateDir("", "Results");
        CALL_InsertDir("/Results", t.source.c_str(), "*.*", 1, 0);
        CALL_SetVolumeID("BENCH");
        CALL_SetWriteSpeed(0);
        if (!CALL_Prepare())
            state.SkipWithError("the image could not be prepared");
        burntest::Completion completion;
        if (!CALL_Burn(&burntest::Completion::call, &completion) || !completion.wait() ||
            completion.code() != 0)
            state.SkipWithError("the burn failed");
    }
    CALL_SelectDevice(255);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.bytes));
}

void BM_XorrisoMkisofs(benchmark::State& state)
{
    const Tree& t = tree();
    const std::string image = (t.root / "xorriso.iso").string();
    const std::string command = "xorriso -as mkisofs -quiet -J -V BENCH -o '" + image + "' '" +
                                t.source.string() + "' > /dev/null 2>&1";
    for (auto _ : state)
    {
        fs::remove(image);
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("xorriso failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.bytes));
}

BENCHMARK(BM_BurnEngineOntoPseudoDrive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_XorrisoMkisofs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
