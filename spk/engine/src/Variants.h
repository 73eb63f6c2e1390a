#pragma once
// Operation tables of the five variants and the detection and correction
// routines behind them.

#include "dre/DreEngine.h"

namespace dre
{

extern const DreOperations kDustOperations;
extern const DreOperations kRedEyeOperations;
extern const DreOperations kScratchOperations;
extern const DreOperations kHueRangeOperations;
extern const DreOperations kBandOperations;

// Detection against a nearest-values mean, shared by dust and scratch types 1 and 2.
struct NearestValuesDetection
{
    int polarity; // 0 dark, 1 light, 2 both
    int filterSize;
    float avgRatio;
    int darkThreshold;
    int lightThreshold;
    int darkAdaptation;
    int lightAdaptation;
    bool absoluteDifference;
    bool lightThresholds;
    double deviationFactor;
    int dilationFactor;
};
int nearestValuesDetect(DreContext* context, const void* image, const NearestValuesDetection& settings);
int scratchFilterDetect(DreContext* context, const void* image);

// Dust detection and correction, and the correction that the other filling
// variants share with it (fill window, fill pixels and the maps of a stage).
int dustDetect(DreContext* context, const void* image);
int dustCorrect(DreContext* context, void* image);

// Correction by neighbour fill with the buffers of the dust correction
// (target planes, output planes, scaled map, spare map).
int fillCorrection(DreContext* context, void* image, int fillWidth, int fillHeight, int fillPixels);
// The defect map scaled (or copied) to the target region's size.
int scaleDefectMap(DreContext* context, DreBitMap* result);
int scaleMapToTarget(const DreContext* context, const DreBitMap* source, DreBitMap* result);

// Scratch detection of types 3 and 4 (running medians), and the correction of
// both fix modes.
int scratchMedianDetect(DreContext* context, const void* image);
int scratchCorrect(DreContext* context, void* image);

int hueRangeDetect(DreContext* context, const void* image);
int hueRangeCorrect(DreContext* context, void* image);

int bandDetect(DreContext* context, const void* image);
int bandCorrect(DreContext* context, void* image);

int redEyeDetect(DreContext* context, const void* image);
int redEyeCorrect(DreContext* context, void* image);

// Dust work size: the region plus the filter size with its lowest bit cleared.
void dustWorkSize(DreContext* context);

} // namespace dre
