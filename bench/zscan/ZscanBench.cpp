// The whole host on the simulator: prescan and high-resolution scan of a 24-exposure 135 film into
// JPEG files, with virtual time so that the scanner's and the driver's waits cost nothing; with the
// film exposure analysis, without then with defect removal (spk, xspk). The threads' fixed pauses
// pass while another thread computes, at a hundred times real speed: reading the next photo overlaps
// treating the last one, as on a real scanner.
//
// Beside the wall time: the run's processor time (cpu_s), the simulated scanner's part of it
// (sim_cpu_s), libjpeg-turbo's own time encoding the same photos in this process (jpeg_alone_cpu_s)
// and what the road costs over that encoding: road_over_jpeg = (cpu_s - sim_cpu_s) / jpeg_alone_cpu_s.
// The minor page faults of the process from the end of the first photo's encoding to the end of the
// last one's, the simulated scanner's own taken out, per photo: faults_per_photo_after_first, near 0
// when each photo reuses the pages of the one before; sys_s is the kernel's share of cpu_s; jpeg_KiB
// the average photo's file.

#include "FilmRun.h"
#include "ScanSession.h"

#include "autobalance/AnalysisContext.h"

#include "platform/clock.h"
#include "platform/virtual_clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <sched.h>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Fast enough that pauses cost little beside the work, slow enough that no polled time-out of the
// driver (a scan's end waits ten minutes) can pass during a photo's treatment.
constexpr unsigned kPauseSpeed = 100;

std::atomic<long long> g_jpegNanoseconds{0};
std::atomic<long long> g_renderNanoseconds{0};
// Processor time of the calling threads inside the encoder and inside the simulated scanner.
std::atomic<long long> g_jpegCpuNanoseconds{0};
std::atomic<long long> g_simCpuNanoseconds{0};
// Minor faults inside the simulator's data exchanges, and the process's and the simulator's counts at
// the end of the first and of the last encoding.
std::atomic<long long> g_simFaults{0};
std::atomic<int> g_encodings{0};
std::atomic<long long> g_faultsAtFirst{0};
std::atomic<long long> g_faultsAtLast{0};
std::atomic<long long> g_jpegBytes{0};

long long ThreadCpuNanoseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

long long MinorFaults(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return usage.ru_minflt;
}

double ProcessCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ProcessSysSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) / 1e6;
}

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

// scannersim::SimScanner::Escape, called with its object first.
using Escape = std::uint32_t (*)(void*, std::uint32_t, const void*, std::uint32_t, void*, std::uint32_t,
                                 std::uint32_t*);
#define TQ_SIM_ESCAPE "_ZN10scannersim10SimScanner6EscapeEjPKvjPvjPj"
constexpr std::uint32_t kSimDeviceFailure = 0x8007001F;

Escape RealEscape()
{
    static const Escape real = []
    {
        if (void* next = ::dlsym(RTLD_NEXT, TQ_SIM_ESCAPE))
            return reinterpret_cast<Escape>(next);
        // Loaded with the driver, out of the program's own scope: asked of the library itself.
        void* library = ::dlopen("libscannersim.so", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<Escape>(::dlsym(library, TQ_SIM_ESCAPE)) : nullptr;
    }();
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

// The processors this process may run on, which may be fewer than the machine's.
int UsableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return static_cast<int>(std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN)));
}

// Runs the host as options say, once per iteration, and sets the counters; the wall time, 0 on failure.
double Measure(benchmark::State& state, zscan::Options options)
{
    FilmRun run;
    options.output = run.Output();
    // zscan writes the scanner profile holding the film.
    options.film = "135-neg-24";
    std::ostringstream out;
    std::ostringstream err;
    double seconds = 0;
    double cpu = 0;
    int photos = 0;
    long long jpeg = 0;
    long long render = 0;
    long long jpegCpu = 0;
    long long simCpu = 0;
    long long faultsAfterFirst = 0;
    long long jpegBytes = 0;
    int photosAfterFirst = 0;
    double sys = 0;
    for (auto _ : state)
    {
        g_jpegNanoseconds = 0;
        g_renderNanoseconds = 0;
        g_jpegCpuNanoseconds = 0;
        g_simCpuNanoseconds = 0;
        g_simFaults = 0;
        g_encodings = 0;
        g_jpegBytes = 0;
        g_faultsAtFirst = 0;
        g_faultsAtLast = 0;
        platform::VirtualClock clock;
        clock.setPauseSpeed(kPauseSpeed);
        platform::ScopedClock installed(clock);
        const auto start = Clock::now();
        const double cpuStart = ProcessCpuSeconds();
        const double sysStart = ProcessSysSeconds();
        const int status = zscan::RunHost(options, {out, err, false, platform::Clock::kForever});
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        cpu += ProcessCpuSeconds() - cpuStart;
        sys += ProcessSysSeconds() - sysStart;
        jpegBytes += g_jpegBytes;
        if (g_encodings > 1)
        {
            faultsAfterFirst += g_faultsAtLast - g_faultsAtFirst;
            photosAfterFirst += g_encodings - 1;
        }
        jpeg += g_jpegNanoseconds;
        render += g_renderNanoseconds;
        jpegCpu += g_jpegCpuNanoseconds;
        simCpu += g_simCpuNanoseconds;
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
    if (photos > 0)
        state.counters["jpeg_KiB"] = static_cast<double>(jpegBytes) / 1024.0 / photos;
    state.counters["jpeg_share_pct"] = 100.0 * (jpeg / 1e9) / seconds;
    state.counters["analysis_render_share_pct"] = 100.0 * (render / 1e9) / seconds;
    state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["cpu_s"] = cpu;
    state.counters["sys_s"] = sys;
    if (photosAfterFirst > 0)
        state.counters["faults_per_photo_after_first"] =
            static_cast<double>(faultsAfterFirst) / photosAfterFirst;
    state.counters["sim_cpu_s"] = static_cast<double>(simCpu) / 1e9;
    state.counters["jpeg_alone_cpu_s"] = static_cast<double>(jpegCpu) / 1e9;
    if (jpegCpu > 0)
        state.counters["road_over_jpeg"] =
            (cpu - static_cast<double>(simCpu) / 1e9) / (static_cast<double>(jpegCpu) / 1e9);
    // The processors the run may use (its affinity, as taskset sets it): its wall time against its
    // processor time spread over them.
    const int processors = UsableProcessors();
    state.counters["processors"] = processors;
    state.counters["wall_over_cpu_per_core"] = cpu > 0 ? seconds / (cpu / processors) : 0.0;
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
    const long long cpuStart = ThreadCpuNanoseconds();
    const int result =
        real(handle, source, width, pitch, height, pixelFormat, jpeg, size, subsampling, quality, flags);
    g_jpegCpuNanoseconds += ThreadCpuNanoseconds() - cpuStart;
    // The encodings follow each other under the driver's lock.
    const long long faults = MinorFaults(RUSAGE_SELF) - g_simFaults;
    if (g_encodings++ == 0)
        g_faultsAtFirst = faults;
    g_faultsAtLast = faults;
    if (result == 0 && size)
        g_jpegBytes += static_cast<long long>(*size);
    g_jpegNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return result;
}

// The simulated scanner's exchanges, timed: the stand-in for the device is no part of the road. The
// Still Image stand-in calls the simulator's member through the dynamic linker, which binds it to the
// program's definition first; the object comes as the first argument.
//
// An exchange that brings image data, or a block of line records (up to 128 line sums of 4 bytes, each
// sum a whole infrared or green line drawn and summed by the simulator: milliseconds per block), does
// nearly all the simulator's work and lasts long enough to be preempted: it is timed on the thread's
// processor clock. The others (status and control, tens of thousands of a few microseconds each) are
// timed on the steady clock, which a process reads without a system call: two thread clock readings
// cost more than such an exchange, and half of that cost fell outside the timed span, on the road.
// Each counts at most kLongestShortExchange, so that a thread preempted inside one never charges its
// wait to the simulator.
constexpr std::uint32_t kDataExchangeBytes = 64;
constexpr auto kLongestShortExchange = std::chrono::microseconds(50);

extern "C" std::uint32_t TimedSimEscape(void* scanner, std::uint32_t function, const void* in,
                                        std::uint32_t inSize, void* out, std::uint32_t outSize,
                                        std::uint32_t* returned) __asm__(TQ_SIM_ESCAPE);
extern "C" std::uint32_t TimedSimEscape(void* scanner, std::uint32_t function, const void* in,
                                        std::uint32_t inSize, void* out, std::uint32_t outSize,
                                        std::uint32_t* returned)
{
    const Escape real = RealEscape();
    if (!real)
        return kSimDeviceFailure;
    if (outSize >= kDataExchangeBytes)
    {
        const long long cpuStart = ThreadCpuNanoseconds();
        const long long faultsStart = MinorFaults(RUSAGE_THREAD);
        const std::uint32_t result = real(scanner, function, in, inSize, out, outSize, returned);
        g_simCpuNanoseconds += ThreadCpuNanoseconds() - cpuStart;
        g_simFaults += MinorFaults(RUSAGE_THREAD) - faultsStart;
        return result;
    }
    // The fault counts' own system calls lie inside the span: they are charged to the simulator.
    const auto start = Clock::now();
    const long long faultsStart = MinorFaults(RUSAGE_THREAD);
    const std::uint32_t result = real(scanner, function, in, inSize, out, outSize, returned);
    g_simFaults += MinorFaults(RUSAGE_THREAD) - faultsStart;
    g_simCpuNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::min<Clock::duration>(Clock::now() - start, kLongestShortExchange))
                               .count();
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
