#pragma once
// Histograms of work planes and searches over int bins. Searches answer the
// bin found or -1 when they run off the end.

#include "Planes.h"

namespace dre
{

constexpr int kRedRatioBins = 501; // 0..499 and an overflow bin 500

// Each value clamped to [low, high], bin = (value - low) / binWidth. With a
// map (the plane's size) only its set pixels count. The bins are cleared first.
void valueHistogram(const Sample* plane, int count, int low, int high, int binWidth, int* bins, int binCount);
int valueHistogramMasked(const Sample* plane, int width, int height, const DreBitMap* map, int low, int high,
                         int binWidth, int* bins, int binCount);

// Bin red * 100 / max(green, blue), 500 from 500 up; with green and blue 0:
// bin 0 for red 0, else 500. Inside the inclusive rectangle when given.
int redRatioBin(int red, int green, int blue);
int redRatioHistogram(const Sample* planes, int width, int height, const DreRegion* rect,
                      int bins[kRedRatioBins]);
// Sums bins from 500 down until the sum exceeds count: that bin * 0.01,
// -0.01 when it never does.
double redRatioLevel(const int bins[kRedRatioBins], int count);

// Sum of bins [start, end); start < 0, end < start or end >= binCount: DRE_ERR_HISTOGRAM.
constexpr int DRE_ERR_HISTOGRAM = -5;
int histogramSum(const int* bins, int binCount, int start, int end, int* sum);
// First bin at which the running sum reaches count.
int cumulativePosition(const int* bins, int binCount, int count);
// count = (percent * total + 50) / 100, total -1 meaning the sum of all bins.
int percentilePosition(const int* bins, int binCount, int percent, int total = -1);
// First maximum over the inclusive range; (-1, -1) is every bin.
int histogramArgMax(const int* bins, int binCount, int from, int to, int* position);

int firstAbove(const int* bins, int binCount, int from, int value);
int firstBelow(const int* bins, int binCount, int from, int value);
// Going backward from `from`: the first bin not above (not below) the value.
int lastNotAbove(const int* bins, int from, int value);
int lastNotBelow(const int* bins, int from, int value);
// Local extremes: a plateau belongs to the first of its bins met in the
// search direction; one that runs to the end of the bins is none.
int nextLocalMax(const int* bins, int binCount, int from);
int nextLocalMin(const int* bins, int binCount, int from);
int previousLocalMax(const int* bins, int binCount, int from);
int previousLocalMin(const int* bins, int binCount, int from);
// A local minimum with higher bins on both sides.
int nextValley(const int* bins, int binCount, int from);

} // namespace dre
