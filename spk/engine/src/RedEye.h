#pragma once
// Red-eye variant: redness of a pixel, the working ratio level, blob growth
// and statistics, shared by its detection and correction.

#include "Planes.h"
#include "RedEyeBlob.h"

namespace dre
{

// Detection buffers: window planes, maps 1 to 4, the blob list.
enum RedEyeDetectionBuffer
{
    kEyePlanes = 0,
    kEyeMap1 = 1,
    kEyeMap2 = 2,
    kEyeMap3 = 3,
    kEyeMap4 = 4,
    kEyeBlobs = 5,
};

struct Redness
{
    double level; // working red ratio level
    int redLow;   // red clip limits: the range of the hue conversion
    int redHigh;
};

bool rednessTest(const Redness& redness, int r, int g, int b);
double rednessScore(const Redness& redness, int r, int g, int b);

// The layout with clip limits 0..255 in range mode 1.
DreGeometry eyeLayout(const DreGeometry& layout);

// Rectangle of a window in image pixels.
struct EyeWindow
{
    int x0;
    int y0;
    int width;
    int height;
};
// Point mode: the square of the half-size round the point, clipped; region mode: the region.
EyeWindow eyeWindow(const DreGeometry& layout, const DreRegion& region, int halfSize);

// The ratio parameter, or a level from the red-ratio histogram of the planes
// when the sensitivity is not 0.
double workingLevel(const Sample* planes, int width, int height, double ratio, int sensitivity);

// Marks the pixels of the planes that pass the redness test.
void rednessMap(const Sample* planes, int width, int height, const Redness& redness, DreBitMap* map);

// Region growth from (x, y) over source into result, accumulating the blob.
// The first growth takes every pixel; the refined one those scoring at least
// acceptLevel or within 0.5 of the pixel they are reached from.
int growBlob(DreBlob* blob, const Redness& redness, DreBitMap* result, DreBitMap* source, DreBitMap* waiting,
             int x, int y, bool refined, double acceptLevel);
// Centre, elongation and weighted score after a growth.
void finishBlob(DreBlob* blob, int centreWeight);
// Region mode: more than 4 pixels and an elongation of at most 0.89.
bool blobShapeOk(const DreBlob& blob);

// Detection window origin of the context (the point moved there when detection recentred it).
EyeWindow detectionWindow(const DreContext* context);

} // namespace dre
