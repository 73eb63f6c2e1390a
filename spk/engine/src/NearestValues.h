#pragma once
// Nearest-values mean: the mean of the k window values closest to the centre
// value, taken bin pair by bin pair from a histogram.

#include "Planes.h"

namespace dre
{

// histogram[v - low] holds the count of value v, low <= v <= high.
int nearestValuesMean(const int* histogram, int low, int high, int wanted, int centre);

// For each pixel at least side / 2 from every border whose candidate sample is
// non-zero: each channel's nearest-values mean over the side x side window;
// other pixels of the inside copy their input, the border keeps what output
// held. histograms holds 3 * histogramBins ints; a plane whose values span more
// bins: DRE_ERR_HISTOGRAM. candidates may be output's first plane.
int nearestValuesFilter(const Sample* planes, int width, int height, const Sample* candidates, int side,
                        int wanted, int histogramBins, int* histograms, Sample* output);

} // namespace dre
