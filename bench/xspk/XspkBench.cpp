// xspk's SPK_find_and_remove_defects on the painted high-resolution frame,
// against OpenCV's Telea inpainting of the same frame with the true mask
// (OpenCV only fills; xspk also detects and registers).

#include "DefectRemovalHarness.h"

#include <benchmark/benchmark.h>

namespace
{

void XspkFindAndRemove(benchmark::State& state)
{
    defectbench::findAndRemoveThroughInterface(state, XSPK_LIBRARY_PATH);
}

void OpenCvInpaintTelea(benchmark::State& state)
{
    defectbench::openCvInpaintBenchmark(state);
}

} // namespace

BENCHMARK(XspkFindAndRemove)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenCvInpaintTelea)->Unit(benchmark::kMillisecond)->Iterations(3);
