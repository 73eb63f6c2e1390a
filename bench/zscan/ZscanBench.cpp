// The whole host on the simulator: prescan and high-resolution scan of a 24-exposure 135 film into
// JPEG files, with virtual time so that the scanner's and the driver's waits cost nothing.

#include "ScanSession.h"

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

void BM_PrescanAndScan24HighResolution(benchmark::State& state)
{
    Run run;
    zscan::Options options;
    options.output = run.Output();
    // zscan writes the scanner profile holding the film.
    options.film = "135-neg-24";
    std::ostringstream out;
    std::ostringstream err;
    double seconds = 0;
    int photos = 0;
    long long jpeg = 0;
    for (auto _ : state)
    {
        g_jpegNanoseconds = 0;
        platform::VirtualClock clock;
        platform::ScopedClock installed(clock);
        const auto start = Clock::now();
        const int status = zscan::RunHost(options, {out, err, false, platform::Clock::kForever});
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        jpeg += g_jpegNanoseconds;
        if (status != 0)
        {
            state.SkipWithError(("zscan failed: " + err.str()).c_str());
            return;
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
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_PrescanAndScan24HighResolution)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
