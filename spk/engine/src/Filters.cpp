/*
 * Smooths image planes line by line, with a running median or a running mean. directionalMedian
 * splits each of three planes into straight lines that together cover every pixel once, and
 * medianOfLine slides one window along each. The caller's median window is shared by all lines and
 * restarted for each. movingAverage keeps a running sum over one line, and movingAverage2D applies
 * it to columns and then to rows through scratch memory.
 */
#include "Filters.h"

#include <algorithm>

namespace dre
{
namespace
{

struct Line
{
    int x;
    int y;
    int dx;
    int dy;
    int length;
};

// Counts the pixels from the start until a step leaves the plane. In a plane 5 wide and 3 high,
// going up and right from (0, 2) gives 3.
int lineLength(int width, int height, int x, int y, int dx, int dy)
{
    int n = 0;
    while (x >= 0 && y >= 0 && x < width && y < height)
    {
        ++n;
        x += dx;
        y += dy;
    }
    return n;
}

int medianOfLine(const Sample* in, Sample* out, int width, const Line& line, DreMedianWindow* window,
                 int length)
{
    auto at = [&](int j) { return (line.y + j * line.dy) * width + (line.x + j * line.dx); };
    const int half = length / 2;
    int value = 0;
    // The normal path starts by reading half + 1 samples, which a line this short does not have.
    // With length 5 that means lines of 1 or 2 pixels, and all of them get the same median.
    if (line.length < half + 1)
    {
        int code = medianStart(window, nullptr, 0, length);
        for (int j = 0; code == DRE_OK && j < line.length; ++j)
            code = medianInsert(window, in[at(j)]);
        if (code == DRE_OK)
            code = medianValue(window, &value);
        if (code != DRE_OK)
            return DRE_ERR_MEDIAN;
        for (int j = 0; j < line.length; ++j)
            out[at(j)] = static_cast<Sample>(value);
        return DRE_OK;
    }
    // Fills the window for the first pixel, which has no neighbours before it: samples 0 to half.
    int code = medianStart(window, nullptr, 0, length);
    for (int j = 0; code == DRE_OK && j <= half; ++j)
        code = medianInsert(window, in[at(j)]);
    for (int j = 0; code == DRE_OK && j < line.length; ++j)
    {
        if (j > 0)
        {
            // With length 5 on a line of 10, pixels 1 and 2 only add, 3 to 7 replace, and 8 and 9
            // only drop. On a line of 3 neither applies, since the window already holds the whole
            // line.
            const bool add = j + half <= line.length - 1;
            const bool drop = j - half - 1 >= 0;
            if (add && drop)
                code = medianReplace(window, in[at(j + half)]);
            else if (add)
                code = medianInsert(window, in[at(j + half)]);
            else if (drop)
                code = medianRemove(window);
        }
        if (code == DRE_OK)
            code = medianValue(window, &value);
        out[at(j)] = static_cast<Sample>(value);
    }
    return code == DRE_OK ? DRE_OK : DRE_ERR_MEDIAN;
}

// Rounded half up, also for negative sums.
int roundedMean(long sum, int count)
{
    const long twice = 2 * sum + count;
    const long divisor = 2L * count;
    // Division truncates toward zero, so a negative quotient with a remainder is lowered by one.
    // Sum -5 over 3 gives -7 / 6 = -1, corrected to -2.
    long q = twice / divisor;
    if (twice % divisor != 0 && twice < 0)
        --q;
    return static_cast<int>(q);
}

} // namespace

int directionalMedian(const Sample* input, Sample* output, int width, int height, DreMedianWindow* window,
                      int length, int direction)
{
    if (direction < MEDIAN_ROWS || direction > MEDIAN_FALLING)
        return DRE_ERR_ARGUMENT;
    // The window's storage belongs to the caller and is not enlarged here, so a longer filter is
    // refused.
    if (!window || length < 1 || length > window->capacity)
        return DRE_ERR_MEDIAN;
    for (int c = 0; c < 3; ++c)
    {
        const Sample* in = planeOf(input, width, height, c);
        Sample* out = planeOf(output, width, height, c);
        auto run = [&](int x, int y, int dx, int dy)
        {
            const Line line{x, y, dx, dy, lineLength(width, height, x, y, dx, dy)};
            return medianOfLine(in, out, width, line, window, length);
        };
        int code = DRE_OK;
        switch (direction)
        {
        case MEDIAN_ROWS:
            for (int y = 0; code == DRE_OK && y < height; ++y)
                code = run(0, y, 1, 0);
            break;
        case MEDIAN_COLUMNS:
            for (int x = 0; code == DRE_OK && x < width; ++x)
                code = run(x, 0, 0, 1);
            break;
        // Rising lines start on the left edge and then on the bottom row. The second loop begins
        // at x = 1 because the corner was already done by the first.
        case MEDIAN_RISING:
            for (int y = 0; code == DRE_OK && y < height; ++y)
                code = run(0, y, 1, -1);
            for (int x = 1; code == DRE_OK && x < width; ++x)
                code = run(x, height - 1, 1, -1);
            break;
        default:
            for (int y = 0; code == DRE_OK && y < height; ++y)
                code = run(0, y, 1, 1);
            for (int x = 1; code == DRE_OK && x < width; ++x)
                code = run(x, 0, 1, 1);
            break;
        }
        if (code != DRE_OK)
            return code;
    }
    return DRE_OK;
}

// Each sample enters and leaves the sum at most once, so the cost does not grow with the window.
// With window 5 and 10 values, the first mean covers 0 to 2 and divides by 3. An even window of 4
// also spans 5 values.
void movingAverage(const int* input, int* output, int count, int window)
{
    const int half = window / 2;
    long sum = 0;
    int first = 0; // window [first, last]
    int last = -1;
    for (int j = 0; j < count; ++j)
    {
        const int wantLast = std::min(count - 1, j + half);
        const int wantFirst = std::max(0, j - half);
        while (last < wantLast)
            sum += input[++last];
        while (first < wantFirst)
            sum -= input[first++];
        output[j] = roundedMean(sum, last - first + 1);
    }
}

// Lines are copied to scratch because movingAverage needs separate input and output. The row pass
// works on column means that are already rounded.
void movingAverage2D(Sample* plane, int width, int height, int windowWidth, int windowHeight, int* scratch)
{
    int* line = scratch;
    int* smoothed = scratch + std::max(width, height);
    for (int x = 0; x < width; ++x)
    {
        for (int y = 0; y < height; ++y)
            line[y] = plane[y * width + x];
        movingAverage(line, smoothed, height, windowHeight);
        for (int y = 0; y < height; ++y)
            plane[y * width + x] = static_cast<Sample>(smoothed[y]);
    }
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            line[x] = plane[y * width + x];
        movingAverage(line, smoothed, width, windowWidth);
        for (int x = 0; x < width; ++x)
            plane[y * width + x] = static_cast<Sample>(smoothed[x]);
    }
}

} // namespace dre
