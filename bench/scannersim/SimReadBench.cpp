// The simulator sits under every scan: a 64 KiB read chunk, of empty memory and of a high-resolution
// scan of the simulated 135 film, and a status poll must stay cheap.
#include <scannersim/SimScanner.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// A high-scan block over the second picture of the built-in 135 film, colour and infrared, with the
// log look-up tables loaded and the lamp on, acquired to its end.
void AcquireHighScan(scannersim::SimScanner& sim, std::uint64_t& now)
{
    for (std::uint8_t table = 0; table < 3; ++table)
        for (std::uint32_t first = 0; first < 4096; first += 64)
        {
            std::vector<std::uint8_t> block(128);
            for (std::uint32_t k = 0; k < 64; ++k)
            {
                const double m = std::max<double>(first + k, 1.0);
                auto value = std::uint32_t(std::min(std::log10(4096.0 / m) * 64.0 * 300.0, 65535.0));
                if (table == 2)
                    value /= 4;
                block[2 * k] = std::uint8_t(value);
                block[2 * k + 1] = std::uint8_t(value >> 8);
            }
            Control(sim, 0x7C, table, first, block);
        }
    std::vector<std::uint8_t> lamp(12, 0);
    PutLe32(lamp.data(), 12000);
    lamp[4] = 1;
    Control(sim, 0x23, 0, 0, lamp);
    Control(sim, 0x20, 1, 0);
    now += 2000;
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
