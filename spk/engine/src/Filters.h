#pragma once
// Line filters of the engine: the directional running median over work planes
// and moving averages with windows that shrink at the borders.

#include "MedianWindow.h"
#include "Planes.h"

namespace dre
{

// Direction codes: 0 along rows, 1 rising diagonal (one step right is one step
// up), 2 along columns, 3 falling diagonal (one step right is one step down).
enum MedianDirection : int
{
    MEDIAN_ROWS = 0,
    MEDIAN_RISING = 1,
    MEDIAN_COLUMNS = 2,
    MEDIAN_FALLING = 3,
};

// output(j) = median of input(j - L/2 .. j + L/2) along each line of the three
// planes, the window clipped to the line; a line shorter than L/2 + 1 takes the
// median of all its values. input and output are distinct plane sets. Window
// too small: DRE_ERR_MEDIAN; unknown direction: DRE_ERR_ARGUMENT.
int directionalMedian(const Sample* input, Sample* output, int width, int height, DreMedianWindow* window,
                      int length, int direction);

// output(j) = mean of input(j - a/2 .. j + a/2) clipped to the line, rounded
// half up; input and output distinct.
void movingAverage(const int* input, int* output, int count, int window);

// Every column with a vertical window, then every row with a horizontal one,
// in place. scratch holds 2 * max(width, height) ints.
void movingAverage2D(Sample* plane, int width, int height, int windowWidth, int windowHeight, int* scratch);

} // namespace dre
