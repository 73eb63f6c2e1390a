/*
 * Times MTRRoll in both directions on one hand-built frame. DecodeFrame gives a fresh roll a copy
 * of the frame on each iteration and takes back a processed and a raw frame. ProduceFrame decodes
 * the frame once before timing starts, then has a fresh roll encode that raw frame on each
 * iteration.
 */
#include "magtrack/MTRRoll.h"
#include "magtrack_fixtures/TrackBuilder.h"

#include <benchmark/benchmark.h>

using mtr_fixtures::FieldBlock;
using mtr_fixtures::TrackBuilder;

namespace
{

// A frame as a camera and a photofinisher write it: two camera fields on C1 and C2,
// an order request on P2.
Data SampleFrame()
{
    Data data;
    TrackBuilder camera;
    camera.Add(FieldBlock(0x0C, 0x08).Numbers({98, 20, 15, 40, 30}).Bits({{0x60, 3}, {0x10, 1}}).Number(2))
        .Add(FieldBlock(0x0A, 0x21).Chars({88, 72}).Numbers({12, 34}));
    data.C1 = camera.Build();
    data.C2 = camera.Build();
    data.P2 = TrackBuilder().Add(FieldBlock(0x07, 0x0C).Numbers({0, 2, 10, 20, 30, 40, 35, 99})).Build();
    return data;
}

void DecodeFrame(benchmark::State& state)
{
    const Data sample = SampleFrame();
    for (auto _ : state)
    {
        MTRRoll roll;
        // AddFrame gets a fresh copy each time, so nothing it does to its input carries over to
        // the next iteration.
        Data data = sample;
        OpticalFrameDataIn optical;
        optical.frameNumber = 1;
        Data* pData = &data;
        OpticalFrameDataIn* pOptical = &optical;
        roll.AddFrame(1, pData, pOptical);
        CMTR_ProcessedFrame* processed = nullptr;
        CMTR_RawFrame* raw = nullptr;
        roll.getProcessedFrame(1, processed);
        roll.getRawFrame(1, raw);
        benchmark::DoNotOptimize(processed);
        // Both frames belong to the caller once returned; without these deletes memory would grow
        // with the iteration count.
        delete processed;
        delete raw;
    }
}
BENCHMARK(DecodeFrame);

void ProduceFrame(benchmark::State& state)
{
    MTRRoll reader;
    Data sample = SampleFrame();
    OpticalFrameDataIn optical;
    Data* pData = &sample;
    OpticalFrameDataIn* pOptical = &optical;
    reader.AddFrame(1, pData, pOptical);
    CMTR_RawFrame* raw = nullptr;
    reader.getRawFrame(1, raw);
    char message[256];
    for (auto _ : state)
    {
        MTRRoll roll;
        Data data{};
        roll.ProduceRawFrame(1, raw, data, nullptr);
        // Error reports are drained until none is left, and that counts in the measured time.
        while (roll.GetNextError(message))
        {
        }
        benchmark::DoNotOptimize(data);
    }
    delete raw;
}
BENCHMARK(ProduceFrame);

} // namespace
