// The simulator sits under every scan: a 64 KiB read chunk and a status poll must stay cheap.
#include <scannersim/SimScanner.h>

#include <benchmark/benchmark.h>

#include <array>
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
