#pragma once
// Pieces of the engine frame that every variant's operations share: buffer
// plan sizes, the stage dispatch of plans, buffer checks, region mapping,
// defect-map export and parameter range checks.

#include "dre/DreEngine.h"

#include <cstddef>

namespace dre
{

// The operation table of a variant, null outside 0..4.
const DreOperations* variantOperations(int variant);

// Plan entry sizes.
std::size_t planesBytes(int width, int height);
std::size_t mapBytes(int width, int height);
// Three histograms of 2^d ints, d = bit depth (plus 2 in range mode 1), at most 16.
std::size_t histogramBytes(const DreContext* context);
int histogramBins(const DreContext* context);

// Appends one plan entry.
struct Plan
{
    int* count;
    std::size_t* sizes;
    void add(std::size_t bytes) { sizes[(*count)++] = bytes; }
};

using StagePlan = void (*)(const DreContext* context, Plan& plan);
// Slot 1: the plan of the current stage (DRE_ERR_STATE outside 0 and 1).
int planForStage(DreContext* context, int* count, std::size_t* sizes, StagePlan detection,
                 StagePlan correction);
// Slot 1 of a variant with the given stage plans.
template <StagePlan Detection, StagePlan Correction>
int planStages(DreContext* context, int* count, std::size_t* sizes)
{
    return planForStage(context, count, sizes, Detection, Correction);
}
// Slot 2 for every variant: caller buffers against the plan.
int checkBuffersAgainstPlan(DreContext* context, int count, const std::size_t* sizes);
// Every buffer of a stage goes back to the caller when the stage ends.
void releaseAllBuffers(DreBufferTable& table);
// Slot 5: copies the defect map into the variant's spare map buffer and hands that out.
int exportDefectMap(DreContext* context, int spareBuffer, DreBitMap** map);
template <int SpareBuffer> int exportToSpare(DreContext* context, DreBitMap** map)
{
    return exportDefectMap(context, SpareBuffer, map);
}

// Source region checks of slot 6: stage 0 (else DRE_ERR_STATE), inside the source (else DRE_ERR_ARGUMENT).
int checkRegion(const DreContext* context, int x0, int y0, int x1, int y1);
bool regionSet(const DreRegion& region);
// Slot 6 after checkRegion: keeps the region, its size as the detection work size.
int storeRegion(DreContext* context, int x0, int y0, int x1, int y1);

// Whole scale factors from source to target: enlarged by (dx, dy), or reduced
// by (ix, iy); DRE_ERR_ARGUMENT when neither is whole.
struct ScaleFactors
{
    bool enlarged;
    int dx;
    int dy;
    int ix;
    int iy;
};
int scaleFactors(DreContext* context, ScaleFactors* factors);
// Slot 0 of the variants that map the region itself (all but red-eye).
int mapRegionByScale(DreContext* context);
// Map factors for the scaling toolkit: positive enlarges, negative reduces.
int mapScaleFactor(float scale);

// Range checks of the validations.
inline bool within(int v, int low, int high)
{
    return v >= low && v <= high;
}
inline bool withinF(double v, double low, double high)
{
    return v >= low && v <= high;
}
inline bool oddWithin(int v, int low, int high)
{
    return within(v, low, high) && (v & 1) == 1;
}
inline bool adaptationValid(int v)
{
    return v == -1 || within(v, 50, 200);
}
inline int sampleTop(const DreContext* context)
{
    return (1 << context->source.bitDepth) - 1;
}
// Fill window sides odd within [low, high] and pixels 1..width x height.
inline bool fillValid(int width, int height, int pixels, int low, int high)
{
    return oddWithin(width, low, high) && oddWithin(height, low, high) && within(pixels, 1, width * height);
}

} // namespace dre
