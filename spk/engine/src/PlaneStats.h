#pragma once
// Statistics over work planes.

#include "Planes.h"

namespace dre
{

// Per plane; ties keep the first value seen.
void planeMinMax(const Sample* planes, int width, int height, int minimum[3], int maximum[3]);

// Population standard deviation of each plane over an inclusive rectangle of
// the planes (null: whole planes); a rectangle outside: DRE_ERR_ARGUMENT.
int planeStdDev(const Sample* planes, int width, int height, const DreRegion* rect, double deviation[3]);

// Population mean and standard deviation of a list.
void listMeanStdDev(const double* values, int count, double* mean, double* deviation);

// Standard deviation of each plane over the pixels set in a and clear in b
// (maps of the planes' size); 0 without pixels or variance.
int maskedStdDev(const Sample* planes, int width, int height, const DreBitMap* a, const DreBitMap* b,
                 double deviation[3]);

} // namespace dre
