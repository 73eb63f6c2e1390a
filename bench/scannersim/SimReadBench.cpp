// The simulator sits under every scan: a 64 KiB read chunk, of empty memory and of a high-resolution
// scan of the simulated 135 film, a status poll and the data of a whole high-resolution scan of the
// built-in 24-exposure film must stay cheap.
#include <scannersim/SimScanner.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

namespace
{

scannersim::SimProfile Running()
{
    scannersim::SimProfile profile;
    profile.booted = true;
    return profile;
}

std::array<std::uint8_t, 16> Block(std::uint8_t kind, std::uint8_t command, std::uint32_t length)
{
    std::array<std::uint8_t, 16> b{};
    b[0] = kind;
    b[2] = command;
    b[10] = std::uint8_t(length >> 24);
    b[11] = std::uint8_t(length >> 16);
    b[12] = std::uint8_t(length >> 8);
    b[13] = std::uint8_t(length);
    return b;
}

void ReadChunk(benchmark::State& state)
{
    std::uint64_t now = 0;
    scannersim::SimScanner sim(Running(), [&now] { return now; });
    std::vector<std::uint8_t> buffer(65536);
    const auto block = Block(0x88, 0x10, 65536);
    std::uint64_t sent = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(sim.Escape(0x1003, block.data(), 16, buffer.data(), 65536, nullptr));
        if (++sent % 1024 == 0)
            sim.ClearReceived();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 65536);
}
BENCHMARK(ReadChunk);

void PutLe32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

std::array<std::uint8_t, 16> Command(std::uint8_t kind, std::uint8_t command, std::uint8_t param1,
                                     std::uint32_t param2, std::uint32_t length)
{
    auto b = Block(kind, command, length);
    b[3] = param1;
    for (int i = 0; i < 4; ++i)
        b[6 + i] = std::uint8_t(param2 >> (24 - 8 * i));
    return b;
}

std::uint32_t Control(scannersim::SimScanner& sim, std::uint8_t command, std::uint8_t param1,
                      std::uint32_t param2, std::vector<std::uint8_t> data = {})
{
    const auto b = Command(0x8B, command, param1, param2, std::uint32_t(data.size()));
    return sim.Escape(0x1002, b.data(), 16, data.empty() ? nullptr : data.data(), std::uint32_t(data.size()),
                      nullptr);
}

// One look-up table in blocks of 64 entries: tables 0-2 logarithmic (the third at a quarter), tables 4 and
// up black levels of a few values.
void LoadTable(scannersim::SimScanner& sim, std::uint8_t table)
{
    for (std::uint32_t first = 0; first < 4096; first += 64)
    {
        std::vector<std::uint8_t> block(128);
        for (std::uint32_t k = 0; k < 64; ++k)
        {
            const double m = std::max<double>(first + k, 1.0);
            auto value = std::uint32_t(std::min(std::log10(4096.0 / m) * 64.0 * 300.0, 65535.0));
            if (table == 2)
                value /= 4;
            if (table >= 4)
                value = 6 + (first + k) % 5;
            block[2 * k] = std::uint8_t(value);
            block[2 * k + 1] = std::uint8_t(value >> 8);
        }
        Control(sim, 0x7C, table, first, block);
    }
}

// The lamp lit at the voltage given, and the two seconds it takes to settle let pass.
void LampOn(scannersim::SimScanner& sim, std::uint32_t millivolt, std::uint64_t& now)
{
    std::vector<std::uint8_t> lamp(12, 0);
    PutLe32(lamp.data(), millivolt);
    lamp[4] = 1;
    Control(sim, 0x23, 0, 0, lamp);
    Control(sim, 0x20, 1, 0);
    now += 2000;
}

// A high-scan block over the second picture of the built-in 135 film, colour and infrared, with the
// log look-up tables loaded and the lamp on, acquired to its end.
void AcquireHighScan(scannersim::SimScanner& sim, std::uint64_t& now)
{
    for (std::uint8_t table = 0; table < 3; ++table)
        LoadTable(sim, table);
    LampOn(sim, 12000, now);
    const std::int32_t begin = 6656 - 8 - 256, end = 10688 + 8 + 256; // picture 2 with the block margins
    const std::uint32_t pixels = 4200 - 1600, lines = std::uint32_t(end - begin);
    std::vector<std::uint8_t> record(132, 0);
    const std::uint32_t words[] = {0,
                                   0,
                                   1,
                                   0,
                                   std::uint32_t(begin),
                                   std::uint32_t(end),
                                   lines * pixels * 4,
                                   std::uint32_t(begin + 1500),
                                   std::uint32_t(end + 1500),
                                   lines * pixels};
    for (std::size_t i = 0; i < std::size(words); ++i)
        PutLe32(&record[4 * i], words[i]);
    const std::uint32_t timings[10] = {0, 6000, 1600, 4200, 14000, 14000, 14000, 14000, 100, 20000};
    for (int i = 0; i < 10; ++i)
        PutLe32(&record[4 * (16 + i)], timings[i]);
    PutLe32(&record[4 * 28], 2000);
    Control(sim, 0x05, 0, 0, record);
    Control(sim, 0x01, 0, 0);
    now += 60000;
}

// Bytes a second that a high-resolution film scan reads at, colour (0) or infrared (1).
void ReadFilmChunk(benchmark::State& state)
{
    const int channel = int(state.range(0));
    std::uint64_t now = 0;
    scannersim::SimScanner sim(Running(), [&now] { return now; });
    AcquireHighScan(sim, now);
    const std::uint64_t total = channel == 0 ? std::uint64_t(4560) * 2600 * 4 : std::uint64_t(4560) * 2600;
    std::vector<std::uint8_t> buffer(65536);
    const auto read = Block(0x88, channel == 0 ? 0x10 : 0x90, 65536);
    std::uint64_t offset = total;
    std::uint64_t sent = 0;
    for (auto _ : state)
    {
        if (offset + 65536 > total)
        {
            state.PauseTiming();
            Control(sim, 0x0E, std::uint8_t(channel), 0);
            offset = 0;
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(sim.Escape(0x1003, read.data(), 16, buffer.data(), 65536, nullptr));
        offset += 65536;
        if (++sent % 1024 == 0)
            sim.ClearReceived();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 65536);
}
BENCHMARK(ReadFilmChunk)->Arg(0)->Arg(1);

double ThreadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The colour look-up tables as the driver loads them for a scan, and black-level tables of a few levels.
void LoadTables(scannersim::SimScanner& sim)
{
    for (std::uint8_t table : {0, 1, 2, 4, 5, 6})
        LoadTable(sim, table);
}

// One high-scan block, colour only, swept back from its end as the driver's high scans are.
void StartHighScanBlock(scannersim::SimScanner& sim, std::uint64_t& now, std::int32_t begin, std::int32_t end,
                        std::uint32_t pixels)
{
    const std::uint32_t lines = std::uint32_t(end - begin);
    std::vector<std::uint8_t> record(132, 0);
    const std::uint32_t words[] = {
        0, 0,  1,  0, std::uint32_t(begin), std::uint32_t(end), lines * pixels * 4, 0, 0, 0, 0, 0,
        0, 86, 86, 86};
    for (std::size_t i = 0; i < std::size(words); ++i)
        PutLe32(&record[4 * i], words[i]);
    const std::uint32_t timings[10] = {0, 4384, 1424, 1424 + pixels, 11011, 3262, 10, 10001, 100, 20000};
    for (int i = 0; i < 10; ++i)
        PutLe32(&record[4 * (16 + i)], timings[i]);
    const std::uint32_t setpoints[7] = {100, 1, 2000, 10, 100, 0, 0};
    for (int i = 0; i < 7; ++i)
        PutLe32(&record[4 * (26 + i)], setpoints[i]);
    Control(sim, 0x05, 0, 0, record);
    Control(sim, 0x01, 0, 0);
    now += std::uint64_t(lines) * 2 + 1000; // 2 ms a line
}

// The data of a whole high-resolution scan of the built-in 24-exposure 135 film as the driver reads it:
// blocks of up to five pictures taken from the film's end, each picture's lines (its red row's lag
// included) read in 64 KiB chunks and the green line sums over it asked 255 at a time. A new simulator
// each scan. cpu_s is the processor time of one scan's exchanges; data_hash sums up what they gave, the
// same from one build to the next.
void ReadHighResolutionScan24(benchmark::State& state)
{
    constexpr std::uint32_t kPixels = 2952;
    constexpr std::uint32_t kLineBytes = kPixels * 4;
    constexpr std::int32_t kMargin = 256;
    constexpr std::int32_t kRedLag = 16;
    std::vector<std::uint8_t> buffer(65536);
    std::vector<std::uint8_t> sums(255 * 4);
    double cpu = 0.0;
    std::uint64_t bytes = 0;
    std::uint64_t hash = 0;
    const auto exchange = [&](scannersim::SimScanner& sim, const std::array<std::uint8_t, 16>& block,
                              std::uint8_t* data, std::uint32_t length)
    {
        const double start = ThreadCpuSeconds();
        sim.Escape(0x1003, block.data(), 16, data, length, nullptr);
        cpu += ThreadCpuSeconds() - start;
        for (std::uint32_t i = 0; i + 8 <= length; i += 8)
        {
            std::uint64_t word = 0;
            std::memcpy(&word, data + i, 8);
            hash = (hash ^ word) * 0x100000001B3ull;
        }
    };
    for (auto _ : state)
    {
        hash = 0;
        std::uint64_t now = 0;
        scannersim::SimScanner sim(Running(), [&now] { return now; });
        LoadTables(sim);
        LampOn(sim, 19000, now);
        const scannersim::FilmProfile& film = Running().film;
        const std::int32_t pitch = std::int32_t(film.frameLength + film.gap);
        const std::int32_t length = std::int32_t(film.frameLength);
        const auto pictureBegin = [&](int k) { return std::int32_t(film.start + film.leader) + k * pitch; };
        for (int last = film.frames - 1; last >= 0; last -= 5)
        {
            const int first = std::max(0, last - 4);
            const std::int32_t begin = pictureBegin(first) - kMargin - kRedLag;
            const std::int32_t end = pictureBegin(last) + length + kMargin;
            const double start = ThreadCpuSeconds();
            StartHighScanBlock(sim, now, begin, end, kPixels);
            cpu += ThreadCpuSeconds() - start;
            for (int k = last; k >= first; --k)
            {
                const std::uint64_t firstLine = std::uint64_t(end - (pictureBegin(k) + length));
                const std::uint64_t total = std::uint64_t(length + kRedLag) * kLineBytes;
                Control(sim, 0x0E, 0, std::uint32_t(firstLine * kLineBytes));
                for (std::uint64_t done = 0; done < total; done += 65536)
                {
                    const auto chunk = std::uint32_t(std::min<std::uint64_t>(65536, total - done));
                    exchange(sim, Block(0x88, 0x10, chunk), buffer.data(), chunk);
                    bytes += chunk;
                }
                const std::uint32_t top = std::uint32_t(pictureBegin(k) - kRedLag) / 8;
                const std::uint32_t count = std::uint32_t(length + kRedLag) / 8;
                for (std::uint32_t i = 0; i < count; i += 255)
                {
                    const std::uint32_t asked = std::min<std::uint32_t>(255, count - i);
                    exchange(sim, Command(0x89, 0x0C, std::uint8_t(asked), top + i, asked * 4), sums.data(),
                             asked * 4);
                }
                sim.ClearReceived();
            }
        }
    }
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["data_hash"] = double(std::uint32_t(hash ^ (hash >> 32)));
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(ReadHighResolutionScan24)->Unit(benchmark::kSecond)->Iterations(3);

void StatusRecord(benchmark::State& state)
{
    std::uint64_t now = 0;
    scannersim::SimScanner sim(Running(), [&now] { return now; });
    std::vector<std::uint8_t> record(1232);
    const auto block = Block(0x89, 0x01, 1232);
    std::uint64_t sent = 0;
    for (auto _ : state)
    {
        ++now;
        benchmark::DoNotOptimize(sim.Escape(0x1003, block.data(), 16, record.data(), 1232, nullptr));
        if (++sent % 1024 == 0)
            sim.ClearReceived();
    }
}
BENCHMARK(StatusRecord);

} // namespace
