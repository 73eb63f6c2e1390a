#pragma once
// The painted frame the defect-removal benchmarks share: a high-resolution 135
// frame of 5400 x 3600 with about 400 dust specks and 5 scratches, the error
// measure inside the painted defects, and OpenCV's inpainting of the same frame
// for comparison (when the benchmarks were built with OpenCV).

#include "defectpainter/DamagePlan.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace defectbench
{

constexpr int kWidth = 5400;
constexpr int kHeight = 3600;

// Painted once per process; the damage is displaced by (2, -1) in the infrared plane.
const defectpainter::PaintedFrame& paintedFrame();

// Mean absolute difference to the clean frame over the painted defects' samples.
double meanErrorInsideDefects(const defectpainter::PaintedFrame& painted,
                              const std::vector<uint16_t>& planes);

// Whether OpenCV's inpainting is available to compare with.
bool openCvAvailable();
// Telea inpainting of radius 3 of each 16-bit plane in place, wrapped without
// copying, over the painter's true mask.
void openCvInpaint(std::vector<uint16_t>& planes, const defectpainter::PaintedFrame& painted);

// Runs SPK_find_and_remove_defects of the library at path on a fresh copy of the
// frame each iteration (the copy untimed); counters: the error inside the defects.
void findAndRemoveThroughInterface(benchmark::State& state, const char* libraryPath);
// OpenCV's inpainting timed the same way, skipped with a message without OpenCV.
void openCvInpaintBenchmark(benchmark::State& state);

inline double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace defectbench
