// spk, xspk and OpenCV's Telea inpainting on the same painted high-resolution
// frame, and spk's time split into detection, registration and repair with blend.

#include "DefectRemovalHarness.h"
#include "DefectRemover.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace
{

using Clock = std::chrono::steady_clock;

void SpkFindAndRemove(benchmark::State& state)
{
    defectbench::findAndRemoveThroughInterface(state, SPK_LIBRARY_PATH);
}

void XspkFindAndRemove(benchmark::State& state)
{
    defectbench::findAndRemoveThroughInterface(state, XSPK_LIBRARY_PATH);
}

void OpenCvInpaintTelea(benchmark::State& state)
{
    defectbench::openCvInpaintBenchmark(state);
}

// The registration runs a second time on its own to be timed; detection is the
// rest of the detection run.
void SpkSteps(benchmark::State& state)
{
    double detection = 0, registration = 0, repair = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        defectpainter::PaintedFrame frame = defectbench::paintedFrame();
        spk::CImageDefectRemover remover(
            "_MR_USED", "/nonexistent-folder/",
            spk::colourPlanes(frame.damagedPlanes().data(), frame.width(), frame.height()),
            spk::bytePlane(frame.infraredRows().data(), frame.width(), frame.height(),
                           frame.infraredBytesPerRow()),
            false);
        state.ResumeTiming();
        auto start = Clock::now();
        remover.Run();
        const double run = defectbench::millisecondsSince(start);
        start = Clock::now();
        remover.IR_Convolve();
        registration = defectbench::millisecondsSince(start);
        detection = run - registration;
        start = Clock::now();
        remover.RGB_CorrectBlend();
        repair = defectbench::millisecondsSince(start);
    }
    state.counters["detection_ms"] = detection;
    state.counters["registration_ms"] = registration;
    state.counters["repair_blend_ms"] = repair;
}

} // namespace

BENCHMARK(SpkFindAndRemove)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(SpkSteps)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(XspkFindAndRemove)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(OpenCvInpaintTelea)->Unit(benchmark::kMillisecond)->Iterations(2);
