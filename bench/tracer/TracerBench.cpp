// Tracing from four threads at once: lines per second and the longest time a
// caller waited inside one trace call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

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
std::atomic<std::int64_t> g_LongestStallNs{0};
std::barrier<> g_End(THREADS);

void TraceFromThreads(benchmark::State& state, bool writerThread)
{
    CTracer* tracer = Tracers().Get(writerThread);
    if (state.thread_index() == 0)
        g_LongestStallNs = 0;
    std::int64_t longest = 0;
    int n = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        TraceInfo(tracer, "ScanScsi", __FILE__, __LINE__, "thread %d entry %d value %08X",
                  state.thread_index(), n, static_cast<unsigned>(n * 2654435761u));
        const auto stall = std::chrono::steady_clock::now() - start;
        longest = std::max<std::int64_t>(longest,
                                         std::chrono::duration_cast<std::chrono::nanoseconds>(stall).count());
        ++n;
    }
    std::int64_t seen = g_LongestStallNs.load();
    while (longest > seen && !g_LongestStallNs.compare_exchange_weak(seen, longest))
    {
    }
    g_End.arrive_and_wait();
    state.SetItemsProcessed(state.iterations());
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["longest_stall_us"] = benchmark::Counter(
        static_cast<double>(g_LongestStallNs.load()) / 1000.0, benchmark::Counter::kAvgThreads);
}

void BM_TraceDriverTracer(benchmark::State& state)
{
    TraceFromThreads(state, false);
}

void BM_TraceWriterThreadTracer(benchmark::State& state)
{
    TraceFromThreads(state, true);
}

} // namespace

BENCHMARK(BM_TraceDriverTracer)->Threads(THREADS)->UseRealTime();
BENCHMARK(BM_TraceWriterThreadTracer)->Threads(THREADS)->UseRealTime();
