// Each defect's shift from the infrared plane to the colour image: the
// displacement that best correlates its infrared patch with the colour
// image's grey, searched in a small range around it.

#include "DefectRemover.h"

#include "SpkLog.h"

#include "platform/clock.h"

#include <algorithm>

namespace spk
{

namespace
{

constexpr int kEmptyMean = 2048;

struct Rect
{
    int left;
    int top;
    int right; // excluded
    int bottom;
};

// Integer mean over the rectangle clipped to the plane.
int clippedMean(const CPlaneImage& plane, Rect r)
{
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, plane.width),
         std::min(r.bottom, plane.height)};
    if (r.left >= r.right || r.top >= r.bottom)
        return kEmptyMean;
    int64_t sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            sum += plane.at8(x, y);
    return int(sum / (int64_t(r.right - r.left) * (r.bottom - r.top)));
}

// G = (red + 2 green + blue) >> 6, kept to 8 bits.
CPlaneImage ReduceFrom3x16to8(const CPlaneImage& rgb, Threads threads)
{
    CPlaneImage grey = bytePlane(nullptr, rgb.width, rgb.height, rgb.width);
    grey.owned.resize(grey.totalSize);
    grey.data = grey.owned.data();
    forBands(threads, rgb.height, kBandRows,
             [&](int first, int end)
             {
                 const int width = rgb.width;
                 for (int y = first; y < end; ++y)
                 {
                     const uint16_t* __restrict r = &rgb.at16(0, 0, y);
                     const uint16_t* __restrict g = &rgb.at16(1, 0, y);
                     const uint16_t* __restrict b = &rgb.at16(2, 0, y);
                     uint8_t* __restrict out = grey.byteRow(y);
                     for (int x = 0; x < width; ++x)
                         out[x] = uint8_t((r[x] + 2 * g[x] + b[x]) >> 6);
                 }
             });
    return grey;
}

} // namespace

void CImageDefectRemover::IR_Convolve()
{
    const DWORD start = GetTickCount();
    const CPlaneImage grey = ReduceFrom3x16to8(m_imageRGB, m_threads);
    IDR_LOG("ReduceFrom3x16to8 %d ms", int(GetTickCount() - start));
    // Each defect's search reads the planes and writes its own shift alone.
    forBands(m_threads, int(m_defects.size()), 8,
             [&](int first, int end)
             {
                 for (int i = first; i < end; ++i)
                     FindShift(m_defects[size_t(i)], grey);
             });
}

// The first candidate with the largest correlation wins; patch positions that
// the margins push outside the infrared plane are left out of the sums.
void CImageDefectRemover::FindShift(SDefect& defect, const CPlaneImage& grey) const
{
    const RemoverSettings& s = m_settings;
    const int cx = s.correlationSizeX;
    const int cy = s.correlationSizeY;
    const Rect patch{defect.left - s.enlargeForConvolveX, defect.top - s.enlargeForConvolveY,
                     defect.right + s.enlargeForConvolveX, defect.bottom + s.enlargeForConvolveY};
    const int pw = patch.right - patch.left;
    const int ph = patch.bottom - patch.top;
    const int meanGrey =
        clippedMean(grey, {patch.left - cx, patch.top - cy, patch.right + cx, patch.bottom + cy});
    const int meanIR = clippedMean(m_imageIR, patch);
    const int c0 = std::max(patch.left, 0) - patch.left;
    const int c1 = std::min(patch.right, m_imageIR.width) - patch.left;
    const int r0 = std::max(patch.top, 0) - patch.top;
    const int r1 = std::min(patch.bottom, m_imageIR.height) - patch.top;
    bool found = false;
    int64_t best = 0;
    defect.shiftX = defect.shiftY = 0;
    for (int y0 = std::max(patch.top - cy, 0); y0 < std::min(grey.height - ph, patch.top + cy); ++y0)
        for (int x0 = std::max(patch.left - cx, 0); x0 < std::min(grey.width - pw, patch.left + cx); ++x0)
        {
            int64_t sum = 0;
            for (int r = r0; r < r1; ++r)
            {
                const uint8_t* g = grey.byteRow(y0 + r) + x0;
                const uint8_t* ir = m_imageIR.byteRow(patch.top + r) + patch.left;
                for (int c = c0; c < c1; ++c)
                    sum += int64_t(g[c] - meanGrey) * int64_t(ir[c] - meanIR);
            }
            if (!found || sum > best)
            {
                found = true;
                best = sum;
                defect.shiftX = x0 - patch.left;
                defect.shiftY = y0 - patch.top;
            }
        }
}

} // namespace spk
