// The whole host on the simulator: prescan and high-resolution scan of a 24-exposure 135 film into
// JPEG files, with virtual time so that the scanner's and the driver's waits cost nothing; with the
// film exposure analysis, without then with defect removal (spk, xspk).

#include "ScanSession.h"

#include "autobalance/AnalysisContext.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::atomic<long long> g_jpegNanoseconds{0};
std::atomic<long long> g_renderNanoseconds{0};
// The wall time of the run without defect removal: removal's share is what a run with it adds.
double g_secondsWithoutRemoval = 0;

using RenderScanCallback = bool (*)(void*, int, ALGImage*, GIAScanRenderParam*, ALGImage*,
                                    GIAScanRenderInfo*);

RenderScanCallback RealRenderScan()
{
    static const RenderScanCallback real = reinterpret_cast<RenderScanCallback>(::dlsym(
        RTLD_NEXT,
        "_ZN16CAnalysisContext12cbRenderScanEPviP8ALGImageP18GIAScanRenderParamS2_P17GIAScanRenderInfo"));
    return real;
}

using Compress = int (*)(void*, const unsigned char*, int, int, int, int, unsigned char**, unsigned long*,
                         int, int, int);

Compress RealCompress()
{
    static const Compress real = []
    {
        if (void* next = ::dlsym(RTLD_NEXT, "tjCompress2"))
            return reinterpret_cast<Compress>(next);
        void* library = ::dlopen("libturbojpeg.so.0", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<Compress>(::dlsym(library, "tjCompress2")) : nullptr;
    }();
    return real;
}

// A run's folders: data root and output; removed at the end.
class Run
{
  public:
    Run()
    {
        std::string pattern = (fs::temp_directory_path() / "zscan-bench-XXXXXX").string();
        m_folder = ::mkdtemp(pattern.data());
        const fs::path repository(TQ_SOURCE_DIR);
        fs::create_directories(m_folder / "root");
        for (const char* folder : {"Tq4400", "Constantes", "Parametres"})
            fs::copy(repository / "data" / folder, m_folder / "root" / folder, fs::copy_options::recursive);
        ::setenv("TQ4400_ROOT", (m_folder / "root").c_str(), 1);
        ::setenv("TQ4400_FILMS", (repository / "data" / "sim").c_str(), 1);
    }
    ~Run() { fs::remove_all(m_folder); }
    fs::path Output() const { return m_folder / "out"; }

  private:
    fs::path m_folder;
};

// Runs the host as options say, once per iteration, and sets the counters; the wall time, 0 on failure.
double Measure(benchmark::State& state, zscan::Options options)
{
    Run run;
    options.output = run.Output();
    // zscan writes the scanner profile holding the film.
    options.film = "135-neg-24";
    std::ostringstream out;
    std::ostringstream err;
    double seconds = 0;
    int photos = 0;
    long long jpeg = 0;
    long long render = 0;
    for (auto _ : state)
    {
        g_jpegNanoseconds = 0;
        g_renderNanoseconds = 0;
        platform::VirtualClock clock;
        platform::ScopedClock installed(clock);
        const auto start = Clock::now();
        const int status = zscan::RunHost(options, {out, err, false, platform::Clock::kForever});
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        jpeg += g_jpegNanoseconds;
        render += g_renderNanoseconds;
        if (status != 0)
        {
            state.SkipWithError(("zscan failed: " + err.str()).c_str());
            return 0;
        }
        // Every JPEG file the run wrote: the photos the driver found on the film.
        for (const auto& entry : fs::directory_iterator(options.output))
            photos += entry.path().extension() == ".jpg" ? 1 : 0;
        fs::remove_all(options.output);
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["photos"] = photos;
    state.counters["photos_per_s"] = photos / seconds;
    state.counters["jpeg_share_pct"] = 100.0 * (jpeg / 1e9) / seconds;
    state.counters["analysis_render_share_pct"] = 100.0 * (render / 1e9) / seconds;
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return seconds;
}

void BM_PrescanAndScan24HighResolution(benchmark::State& state)
{
    g_secondsWithoutRemoval = Measure(state, {});
}
BENCHMARK(BM_PrescanAndScan24HighResolution)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Arg 0: spk, 1: xspk.
void BM_PrescanAndScan24HighResolutionDefectRemoval(benchmark::State& state)
{
    zscan::Options options;
    options.defectRemoval = true;
    options.defectLibrary = state.range(0) == 0 ? "spk" : "xspk";
    state.SetLabel(options.defectLibrary);
    const double seconds = Measure(state, options);
    if (seconds > 0 && g_secondsWithoutRemoval > 0)
        state.counters["defect_removal_share_pct"] = 100.0 * (seconds - g_secondsWithoutRemoval) / seconds;
}
BENCHMARK(BM_PrescanAndScan24HighResolutionDefectRemoval)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

// The driver's JPEG encoder, timed.
extern "C" int tjCompress2(void* handle, const unsigned char* source, int width, int pitch, int height,
                           int pixelFormat, unsigned char** jpeg, unsigned long* size, int subsampling,
                           int quality, int flags)
{
    const Compress real = RealCompress();
    if (!real)
        return -1;
    const auto start = Clock::now();
    const int result =
        real(handle, source, width, pitch, height, pixelFormat, jpeg, size, subsampling, quality, flags);
    g_jpegNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return result;
}

// The analysis' scan rendering, timed: the driver calls the context's callback through the record, whose
// address the analysis library takes through its symbol table, so the program's definition comes first.
bool CAnalysisContext::cbRenderScan(void* context, int index, ALGImage* scan, GIAScanRenderParam* param,
                                    ALGImage* output, GIAScanRenderInfo* info)
{
    const RenderScanCallback real = RealRenderScan();
    if (!real)
        return false;
    const auto start = Clock::now();
    const bool result = real(context, index, scan, param, output, info);
    g_renderNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return result;
}
