// The infrared plane becomes a two-level mask: 0 for defect candidates, 255
// elsewhere, through a table built from the plane's own statistics.

#include "DefectRemover.h"

#include "SpkLog.h"

#include "platform/clock.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace spk
{

namespace
{

// Upper limit for percentRed in RemoveRed; the lower limit of 1 there keeps the divisor from a
// division by zero.
constexpr int kRedPercentLargest = 100;
constexpr int kRedScale = 19200;
constexpr int kStatisticsStep = 4;

// Serves the log line in IR_Transform; an unknown method gives an empty name, not a null pointer.
const char* methodName(int method)
{
    switch (method)
    {
    case eCeilByStdDevMulti:
        return "eCeilByStdDevMulti";
    case eCeilByPercentileSum:
        return "eCeilByPercentileSum";
    case eRemoveRedAndCeilByPercentileSum:
        return "eRemoveRedAndCeilByPercentileSum";
    default:
        return "";
    }
}

// Mean minus a multiple of the deviation, over every 4th sample of every 4th row.
int thresholdByDeviation(const CPlaneImage& work, float multiple)
{
    // As many samples as are taken: a plane whose sides are not multiples of 4 still counts right.
    const uint64_t count = uint64_t((work.width + kStatisticsStep - 1) / kStatisticsStep) *
                           uint64_t((work.height + kStatisticsStep - 1) / kStatisticsStep);
    // Two passes are needed because the deviation is measured from the finished mean.
    uint64_t sum = 0;
    for (int y = 0; y < work.height; y += kStatisticsStep)
        for (int x = 0; x < work.width; x += kStatisticsStep)
            sum += work.at8(x, y);
    const float mean = float(sum) / float(count);
    double squares = 0;
    for (int y = 0; y < work.height; y += kStatisticsStep)
        for (int x = 0; x < work.width; x += kStatisticsStep)
        {
            const double d = work.at8(x, y) - mean;
            squares += d * d;
        }
    const float deviation = float(std::sqrt(squares / double(count)));
    IDR_LOG("MEAN = %.2f STDDEV = %.3f\n", double(mean), double(deviation));
    // A mean of 200, a deviation of 10 and a multiple of 2.5 give 175. A large multiple can make
    // the result negative; DefineLut then marks nothing, as no sample value lies below it.
    return int(mean - deviation * multiple);
}

// The value below which the wanted share of the plane lies.
int thresholdByShare(const CPlaneImage& work, float share, Threads threads)
{
    uint64_t histogram[256] = {};
    std::mutex adding;
    forBands(threads, work.height, kBandRows,
             [&](int first, int end)
             {
                 // Each band counts into its own table and takes the lock once to add it, so
                 // threads don't contend for every sample.
                 uint64_t counts[256] = {};
                 for (int y = first; y < end; ++y)
                 {
                     const uint8_t* row = work.byteRow(y);
                     for (int x = 0; x < work.width; ++x)
                         ++counts[row[x]];
                 }
                 const std::lock_guard lock(adding);
                 for (int v = 0; v < 256; ++v)
                     histogram[v] += counts[v];
             });
    // A plane of 400 x 100 with a share of 0.25 has a target of 10000 samples.
    const uint64_t target = uint64_t(double(work.width) * double(work.height) * double(share));
    uint64_t cumulative = 0;
    int i = 0;
    for (; i < 256; ++i)
    {
        cumulative += histogram[i];
        if (cumulative >= target)
            break;
    }
    // One less than the value at which the running count reaches the target: if that is 61, the
    // result is 60 and DefineLut marks 0 to 59, which keeps the marked share below the wanted one.
    // A share of 0 stops at once and gives 0, so nothing is marked. If the target is not reached,
    // i ends at 256 and the result is 255.
    return std::max(i - 1, 0);
}

// 0 below the step, 255 from it on.
void thresholdRow(uint8_t* __restrict row, int width, uint8_t step)
{
    for (int x = 0; x < width; ++x)
        row[x] = row[x] < step ? uint8_t(0) : uint8_t(255);
}

} // namespace

// Sets a frame n samples wide to v. The top and bottom rows are filled over the whole stride,
// padding included, while the rows between get n samples at either end. The side fills count
// samples as bytes, so they suit planes with one byte per sample.
void FillBorder(CPlaneImage& image, int n, uint8_t v)
{
    const int rowBytes = image.stride * image.bytesPerSample;
    for (int y = 0; y < image.height; ++y)
    {
        uint8_t* row = image.byteRow(y);
        if (y < n || y >= image.height - n)
        {
            std::fill(row, row + rowBytes, v);
            continue;
        }
        // The limits keep both fills inside the row when the image is narrower than n; the two may
        // then overlap, which does no harm.
        std::fill(row, row + std::min(n, image.width), v);
        std::fill(row + std::max(image.width - n, 0), row + image.width, v);
    }
}

// The red dye darkens the infrared plane too: a quarter-size estimate of the
// red, spread to its 3 x 3 neighbourhood, is added back before thresholding.
void CImageDefectRemover::RemoveRed(CPlaneImage& work) const
{
    // A percentage of 5 gives a divisor of 3840. A 4 x 4 block of red samples at 2400 sums to
    // 38400, so 10 is added to the infrared samples of that block.
    const int percent = std::clamp(m_settings.percentRed, 1, kRedPercentLargest);
    const int divisor = kRedScale / percent;
    // Rounded down, so up to three columns at the right and three rows at the bottom belong to no
    // block and stay unchanged. The RGB plane is read at the same coordinates as work and must
    // cover all blocks.
    const int qw = work.width / 4;
    const int qh = work.height / 4;
    if (qw == 0 || qh == 0)
        return;
    const size_t quarter = size_t(qw) * size_t(qh);
    uint8_t* a = m_workspace->redQuarter.take(quarter);
    forBands(m_threads, qh, kBandRows / 4,
             [&](int first, int end)
             {
                 for (int j = first; j < end; ++j)
                     for (int i = 0; i < qw; ++i)
                     {
                         int sum = 0;
                         for (int y = 4 * j; y < 4 * j + 4; ++y)
                             for (int x = 4 * i; x < 4 * i + 4; ++x)
                                 sum += m_imageRGB.at16(0, x, y);
                         a[size_t(j) * size_t(qw) + size_t(i)] = uint8_t(std::min(sum / divisor, 255));
                     }
             });
    uint8_t* b = m_workspace->redSpread.take(quarter);
    // The loops below skip the outermost blocks, which lack a full neighbourhood. Zero there means
    // that nothing is added along the edge, and nothing at all if either side has fewer than three
    // blocks.
    std::fill(b, b + quarter, uint8_t(0));
    // The spread reads rows of a that other bands filled, so it needs a second buffer and can
    // start only when the first pass is complete.
    forBands(m_threads, qh, kBandRows / 4,
             [&](int first, int end)
             {
                 for (int j = std::max(first, 1); j < std::min(end, qh - 1); ++j)
                     for (int i = 1; i < qw - 1; ++i)
                     {
                         uint8_t largest = 0;
                         for (int y = j - 1; y <= j + 1; ++y)
                             for (int x = i - 1; x <= i + 1; ++x)
                                 largest = std::max(largest, a[size_t(y) * size_t(qw) + size_t(x)]);
                         b[size_t(j) * size_t(qw) + size_t(i)] = largest;
                     }
             });
    forBands(m_threads, qh, kBandRows / 4,
             [&](int first, int end)
             {
                 for (int j = first; j < end; ++j)
                     for (int i = 0; i < qw; ++i)
                     {
                         const int add = b[size_t(j) * size_t(qw) + size_t(i)];
                         // The sum is limited before it is narrowed: 250 plus 10 becomes 255 and
                         // does not wrap to 4, which would look like a dark defect.
                         for (int y = 4 * j; y < 4 * j + 4; ++y)
                             for (int x = 4 * i; x < 4 * i + 4; ++x)
                                 work.at8(x, y) = uint8_t(std::min(work.at8(x, y) + add, 255));
                     }
             });
}

// Sets m_threshold and returns the matching table, but also changes work: the red correction and
// the border are written into it.
std::array<uint8_t, 256> CImageDefectRemover::DefineLut(CPlaneImage& work)
{
    std::array<uint8_t, 256> lut;
    const int method = m_settings.lutDefinitionMethod;
    // Comes before the statistics so that the threshold is taken from corrected samples. A
    // percentage of 0 switches the correction off.
    if (method == eRemoveRedAndCeilByPercentileSum && m_settings.percentRed != 0)
        RemoveRed(work);
    switch (method)
    {
    case eCeilByStdDevMulti:
        // The border is filled after the measurement here, because its 255s would raise the mean
        // and the deviation.
        m_threshold = thresholdByDeviation(work, m_settings.lutStdDevMult);
        FillBorder(work, kDetectionBorder, 255);
        break;
    case eCeilByPercentileSum:
    case eRemoveRedAndCeilByPercentileSum:
        // Here the border is filled first: its samples move to the top of the histogram and so
        // can't use up the share meant for dark ones, though they still count in the target. With
        // a threshold of up to 255 the border stays unmarked.
        FillBorder(work, kDetectionBorder, 255);
        m_threshold = thresholdByShare(work, m_settings.lutProportionCeil, m_threads);
        break;
    default:
        // An unknown method marks nothing, so the photo stays as it is.
        IDR_LOG("IR_Transform => unknown LUT_DEFINITION_METHOD %d: no defect marked", method);
        m_threshold = 0;
        lut.fill(255);
        return lut;
    }
    // The comparison is strict, so the threshold itself maps to 255. A threshold of 0 or less
    // gives a table of 255 throughout.
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = v < m_threshold ? 0 : 255;
    return lut;
}

void CImageDefectRemover::IR_Transform(CPlaneImage& work)
{
    const DWORD start = GetTickCount();
    const std::array<uint8_t, 256> lut = DefineLut(work);
    IDR_LOG("IR_Transform => LUT Definition Time (Method = %s): %d ms",
            methodName(m_settings.lutDefinitionMethod), int(GetTickCount() - start));
    // The table is a step, 0 below a value and 255 from it on: applied as a comparison, on vectors.
    int step = 0;
    // The number of leading zeros is the step: a threshold of 60 gives 60, a table full of 255
    // gives 0 and a table full of 0 gives 256.
    while (step < 256 && lut[size_t(step)] == 0)
        ++step;
    // DefineLut builds nothing but steps at present; the check sends a table of another shape to
    // the plain lookup below, so that it would still be applied correctly.
    bool isStep = true;
    for (int v = step; v < 256; ++v)
        isStep = isStep && lut[size_t(v)] == 255;
    const int width = work.width;
    forBands(m_threads, work.height, kBandRows,
             [&](int first, int end)
             {
                 for (int y = first; y < end; ++y)
                 {
                     uint8_t* row = work.byteRow(y);
                     if (!isStep)
                     {
                         for (int x = 0; x < width; ++x)
                             row[x] = lut[row[x]];
                     }
                     else if (step >= 256)
                     {
                         // A step of 256 needs its own case, since narrowed to a byte it would
                         // become 0 and turn the row to 255 instead of 0.
                         std::fill(row, row + width, uint8_t(0));
                     }
                     else
                     {
                         thresholdRow(row, width, uint8_t(step));
                     }
                 }
             });
}

} // namespace spk
