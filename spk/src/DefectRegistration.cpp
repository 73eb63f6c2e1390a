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

Rect clip(Rect r, int width, int height)
{
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

// Integer mean of sample(x, y) over the rectangle clipped to width x height.
template <typename Sample> int clippedMean(const Sample& sample, int width, int height, Rect r)
{
    r = clip(r, width, height);
    if (r.left >= r.right || r.top >= r.bottom)
        return kEmptyMean;
    int64_t sum = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            sum += sample(x, y);
    return int(sum / (int64_t(r.right - r.left) * (r.bottom - r.top)));
}

// The colour image's grey G = (red + 2 green + blue) >> 6, kept to 8 bits, over one rectangle of
// it: each defect's search reads only the grey around the defect.
class GreyWindow
{
  public:
    GreyWindow(const CPlaneImage& rgb, Rect r, std::vector<uint8_t>& buffer)
        : m_left(r.left), m_top(r.top), m_width(std::max(r.right - r.left, 0))
    {
        const int width = m_width;
        const int height = std::max(r.bottom - r.top, 0);
        buffer.resize(size_t(width) * size_t(height));
        m_samples = buffer.data();
        for (int y = r.top; y < r.bottom; ++y)
        {
            const uint16_t* __restrict red = &rgb.at16(0, r.left, y);
            const uint16_t* __restrict green = &rgb.at16(1, r.left, y);
            const uint16_t* __restrict blue = &rgb.at16(2, r.left, y);
            uint8_t* __restrict out = m_samples + size_t(y - r.top) * size_t(width);
            for (int x = 0; x < width; ++x)
                out[x] = uint8_t((red[x] + 2 * green[x] + blue[x]) >> 6);
        }
    }

    // The samples of image row y from image column x on.
    const uint8_t* at(int x, int y) const
    {
        return m_samples + size_t(y - m_top) * size_t(m_width) + size_t(x - m_left);
    }

  private:
    int m_left;
    int m_top;
    int m_width;
    uint8_t* m_samples = nullptr;
};

Rect unite(Rect a, Rect b)
{
    if (a.left >= a.right || a.top >= a.bottom)
        return b;
    if (b.left >= b.right || b.top >= b.bottom)
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

void CImageDefectRemover::IR_Convolve()
{
    const DWORD start = GetTickCount();
    // The grey is drawn by each defect's search over what it reads.
    IDR_LOG("ReduceFrom3x16to8 %d ms", int(GetTickCount() - start));
    // Each defect's search reads the planes and writes its own shift alone.
    forBands(m_threads, int(m_defects.size()), 8,
             [&](int first, int end)
             {
                 std::vector<uint8_t> grey;
                 for (int i = first; i < end; ++i)
                     FindShift(m_defects[size_t(i)], grey);
             });
}

// The first candidate with the largest correlation wins; patch positions that
// the margins push outside the infrared plane are left out of the sums.
void CImageDefectRemover::FindShift(SDefect& defect, std::vector<uint8_t>& greyBuffer) const
{
    const int width = m_imageRGB.width;
    const int height = m_imageRGB.height;
    const RemoverSettings& s = m_settings;
    const int cx = s.correlationSizeX;
    const int cy = s.correlationSizeY;
    const Rect patch{defect.left - s.enlargeForConvolveX, defect.top - s.enlargeForConvolveY,
                     defect.right + s.enlargeForConvolveX, defect.bottom + s.enlargeForConvolveY};
    const int pw = patch.right - patch.left;
    const int ph = patch.bottom - patch.top;
    const Rect around{patch.left - cx, patch.top - cy, patch.right + cx, patch.bottom + cy};
    const int c0 = std::max(patch.left, 0) - patch.left;
    const int c1 = std::min(patch.right, m_imageIR.width) - patch.left;
    const int r0 = std::max(patch.top, 0) - patch.top;
    const int r1 = std::min(patch.bottom, m_imageIR.height) - patch.top;
    const int firstY = std::max(patch.top - cy, 0);
    const int endY = std::min(height - ph, patch.top + cy);
    const int firstX = std::max(patch.left - cx, 0);
    const int endX = std::min(width - pw, patch.left + cx);
    // The grey the mean and the candidates read.
    Rect read{firstX + c0, firstY + r0, endX - 1 + c1, endY - 1 + r1};
    if (firstY >= endY || firstX >= endX)
        read = {0, 0, 0, 0};
    const GreyWindow grey(m_imageRGB, unite(clip(around, width, height), clip(read, width, height)),
                          greyBuffer);
    const int meanGrey = clippedMean([&](int x, int y) { return *grey.at(x, y); }, width, height, around);
    const int meanIR = clippedMean([&](int x, int y) { return m_imageIR.at8(x, y); }, m_imageIR.width,
                                   m_imageIR.height, patch);
    bool found = false;
    int64_t best = 0;
    defect.shiftX = defect.shiftY = 0;
    for (int y0 = firstY; y0 < endY; ++y0)
        for (int x0 = firstX; x0 < endX; ++x0)
        {
            int64_t sum = 0;
            for (int r = r0; r < r1; ++r)
            {
                const uint8_t* g = grey.at(x0 + c0, y0 + r);
                const uint8_t* ir = m_imageIR.byteRow(patch.top + r) + (patch.left + c0);
                for (int c = 0; c < c1 - c0; ++c)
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
