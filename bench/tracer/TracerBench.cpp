// Tracing from four threads at once: lines per second, the longest time a caller
// waited inside one trace call and the 99.9th percentile of those waits; alone, and beside twice as
// many busy loops as the machine has processors, so that any thread may lose its processor at any
// point of a call. Beside the busy loops, the floor of the driver's tracer: each call formats a line
// as long as the tracer's with one snprintf into the thread's buffer and writes it with one pwrite at
// the place an atomic counter gives it in one file, with no lock, ring or rotation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "platform/profile.h"
#include "runtime/Tracer.h"

namespace
{

constexpr int THREADS = 4;

// Tracers writing under a temp root of their own, removed at exit.
class BenchTracers
{
  public:
    BenchTracers()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tq_bench_tracer_XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_Root = pattern;
        ::setenv("TQ4400_ROOT", m_Root.c_str(), 1);
        // Every entry is written: Show_Debug makes the held-back ring one entry deep.
        platform::profile_write((m_Root / "Tracer.ini").string(), "Tracer", "Show_Debug", "1");
        m_Driver = std::make_unique<CTracer>("Logs/Driver", "Tracer.ini", false, false, 20, 4194304);
        m_Writer = std::make_unique<CTracer>("Logs/Writer", "Tracer.ini", true, false, 20, 4194304);
    }
    ~BenchTracers()
    {
        m_Driver.reset();
        m_Writer.reset();
        std::error_code error;
        std::filesystem::remove_all(m_Root, error);
    }

    CTracer* Get(bool writerThread) const { return writerThread ? m_Writer.get() : m_Driver.get(); }
    const std::filesystem::path& Root() const { return m_Root; }

  private:
    std::filesystem::path m_Root;
    std::unique_ptr<CTracer> m_Driver;
    std::unique_ptr<CTracer> m_Writer;
};

BenchTracers& Tracers()
{
    static BenchTracers tracers;
    return tracers;
}

const bool g_Ready = (Tracers(), true);

// Waits counted by the microsecond; the last bucket gathers everything longer.
constexpr std::size_t STALL_BUCKETS = 100000;

class Stalls
{
  public:
    void Clear()
    {
        std::lock_guard lock(m_Verrou);
        m_Counts.assign(STALL_BUCKETS, 0);
        m_LongestNs = 0;
    }
    void Add(const std::vector<std::uint64_t>& counts, std::int64_t longestNs)
    {
        std::lock_guard lock(m_Verrou);
        for (std::size_t i = 0; i < counts.size(); ++i)
            m_Counts[i] += counts[i];
        m_LongestNs = std::max(m_LongestNs, longestNs);
    }
    double LongestUs() const { return static_cast<double>(m_LongestNs) / 1000.0; }
    // The wait below which this share of the calls stayed, to the microsecond above.
    double QuantileUs(double share) const
    {
        std::uint64_t total = 0;
        for (std::uint64_t count : m_Counts)
            total += count;
        const auto wanted = static_cast<std::uint64_t>(share * static_cast<double>(total));
        std::uint64_t seen = 0;
        for (std::size_t i = 0; i < m_Counts.size(); ++i)
        {
            seen += m_Counts[i];
            if (seen > wanted)
                return static_cast<double>(i + 1);
        }
        return static_cast<double>(m_Counts.size());
    }

  private:
    std::mutex m_Verrou;
    std::vector<std::uint64_t> m_Counts = std::vector<std::uint64_t>(STALL_BUCKETS, 0);
    std::int64_t m_LongestNs = 0;
};

// Threads spinning on every processor, twice over, for their lifetime.
class BusyLoops
{
  public:
    BusyLoops()
    {
        const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < 2 * processors; ++i)
            m_Threads.emplace_back(
                [this]
                {
                    std::uint64_t n = 0;
                    while (!m_Stop.load(std::memory_order_relaxed))
                        benchmark::DoNotOptimize(++n);
                });
    }
    ~BusyLoops()
    {
        m_Stop = true;
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    BusyLoops(const BusyLoops&) = delete;
    BusyLoops& operator=(const BusyLoops&) = delete;

  private:
    std::atomic<bool> m_Stop{false};
    std::vector<std::thread> m_Threads;
};

Stalls g_Stalls;
std::unique_ptr<BusyLoops> g_Busy;
std::barrier<> g_Start(THREADS);
std::barrier<> g_End(THREADS);

// A call's text formatted into the thread's own buffer: what the machine alone stalls the same loop.
void FormatAlone(CTracer*, int thread, int n)
{
    thread_local char text[256];
    std::snprintf(text, sizeof text, "thread %d entry %d value %08X", thread, n,
                  static_cast<unsigned>(n * 2654435761u));
    benchmark::DoNotOptimize(text);
}

// The floor's file, new for each run, and the place of its next line.
class FloorFile
{
  public:
    FloorFile()
    {
        m_Fd =
            ::open((Tracers().Root() / "Floor.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    }
    ~FloorFile()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    FloorFile(const FloorFile&) = delete;
    FloorFile& operator=(const FloorFile&) = delete;

    void Write(const char* text, std::size_t length)
    {
        const auto place = m_Next.fetch_add(static_cast<off_t>(length), std::memory_order_relaxed);
        benchmark::DoNotOptimize(::pwrite(m_Fd, text, length, place));
    }

  private:
    int m_Fd = -1;
    std::atomic<off_t> m_Next{0};
};

std::unique_ptr<FloorFile> g_Floor;

// The bytes of a traced line with the default header, in one snprintf: file(line):, date and time, tag,
// origin, message and newline.
void FormatAndWrite(CTracer*, int thread, int n)
{
    thread_local char text[512];
    const int length = std::snprintf(text, sizeof text, "%s(%d):%s-Inf %-10s thread %d entry %d value %08X\n",
                                     __FILE__, __LINE__, "2026-01-01 12:00:00 ", "ScanScsi", thread, n,
                                     static_cast<unsigned>(n * 2654435761u));
    g_Floor->Write(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

void Trace(CTracer* tracer, int thread, int n)
{
    TraceInfo(tracer, "ScanScsi", __FILE__, __LINE__, "thread %d entry %d value %08X", thread, n,
              static_cast<unsigned>(n * 2654435761u));
}

template <void (*Call)(CTracer*, int, int)>
void TraceFromThreads(benchmark::State& state, CTracer* tracer, bool busy = false)
{
    if (state.thread_index() == 0)
    {
        g_Stalls.Clear();
        if (busy)
            g_Busy = std::make_unique<BusyLoops>();
        if (Call == FormatAndWrite)
            g_Floor = std::make_unique<FloorFile>();
    }
    g_Start.arrive_and_wait();
    std::vector<std::uint64_t> counts(STALL_BUCKETS, 0);
    std::int64_t longest = 0;
    int n = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Call(tracer, state.thread_index(), n);
        const std::int64_t stall =
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                .count();
        longest = std::max(longest, stall);
        ++counts[std::min<std::size_t>(static_cast<std::size_t>(stall / 1000), STALL_BUCKETS - 1)];
        ++n;
    }
    g_Stalls.Add(counts, longest);
    g_End.arrive_and_wait();
    if (state.thread_index() == 0)
    {
        g_Busy.reset();
        g_Floor.reset();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Every thread reports the same figures of all four: the average over threads is that figure.
    state.counters["max_stall_us"] =
        benchmark::Counter(g_Stalls.LongestUs(), benchmark::Counter::kAvgThreads);
    state.counters["p999_stall_us"] =
        benchmark::Counter(g_Stalls.QuantileUs(0.999), benchmark::Counter::kAvgThreads);
}

void BM_TraceDriverTracer(benchmark::State& state)
{
    TraceFromThreads<Trace>(state, Tracers().Get(false));
}

void BM_TraceWriterThreadTracer(benchmark::State& state)
{
    TraceFromThreads<Trace>(state, Tracers().Get(true));
}

// The floor under both: the longest a thread of this machine stalls doing no more than formatting.
void BM_FormatWithoutTracer(benchmark::State& state)
{
    TraceFromThreads<FormatAlone>(state, nullptr);
}

// The driver's tracer, and the floor under it, on a machine with more runnable threads than processors.
void BM_TraceDriverTracerBesideBusyLoops(benchmark::State& state)
{
    TraceFromThreads<Trace>(state, Tracers().Get(false), true);
}

void BM_FormatWithoutTracerBesideBusyLoops(benchmark::State& state)
{
    TraceFromThreads<FormatAlone>(state, nullptr, true);
}

void BM_FormatAndWriteWithoutTracerBesideBusyLoops(benchmark::State& state)
{
    TraceFromThreads<FormatAndWrite>(state, nullptr, true);
}

} // namespace

BENCHMARK(BM_TraceDriverTracer)->Threads(THREADS)->UseRealTime();
BENCHMARK(BM_TraceWriterThreadTracer)->Threads(THREADS)->UseRealTime();
BENCHMARK(BM_FormatWithoutTracer)->Threads(THREADS)->UseRealTime();
BENCHMARK(BM_TraceDriverTracerBesideBusyLoops)->Threads(THREADS)->UseRealTime();
BENCHMARK(BM_FormatWithoutTracerBesideBusyLoops)->Threads(THREADS)->UseRealTime();
BENCHMARK(BM_FormatAndWriteWithoutTracerBesideBusyLoops)->Threads(THREADS)->UseRealTime();
