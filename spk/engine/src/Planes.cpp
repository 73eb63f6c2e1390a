// Transfer between a caller's image and work planes, and plane utilities.

#include "Planes.h"

#include "RangeConversion.h"

#include <algorithm>
#include <cstring>

namespace dre
{
namespace
{

// The index counts samples, not bytes, so rowPadding and offsets must be in samples too. With
// width 100, pixelStep 3 and rowPadding 2 a row holds 302 samples; channel offset 2, x 5, y 1
// gives 2 + 15 + 302 = 319.
std::size_t sampleIndex(const DreGeometry& layout, int channel, int x, int y)
{
    const std::size_t rowSamples =
        static_cast<std::size_t>(layout.width) * layout.pixelStep + layout.rowPadding;
    return static_cast<std::size_t>(layout.offsets[channel]) +
           static_cast<std::size_t>(x) * layout.pixelStep + static_cast<std::size_t>(y) * rowSamples;
}

// Every size other than 1 is read as 16-bit, so callers check readable() first.
int readSample(const DreGeometry& layout, const void* image, std::size_t index)
{
    if (layout.bytesPerSample == 1)
        return static_cast<const std::uint8_t*>(image)[index];
    return static_cast<const std::uint16_t*>(image)[index];
}

// Nothing is clamped here: in a 1-byte image 256 is stored as 0. A caller that needs saturation
// must clamp before the call.
void writeSample(const DreGeometry& layout, void* image, std::size_t index, int value)
{
    if (layout.bytesPerSample == 1)
        static_cast<std::uint8_t*>(image)[index] = static_cast<std::uint8_t>(value & 0xFF);
    else
        static_cast<std::uint16_t*>(image)[index] = static_cast<std::uint16_t>(value);
}

bool readable(const DreGeometry& layout)
{
    return layout.bytesPerSample == 1 || layout.bytesPerSample == 2;
}

// Mirror of coordinate c into [low, high], repeated when the strip is wider
// than the inside part.
int reflect(int c, int low, int high)
{
    // The mirrored pattern repeats every 2n coordinates: n forwards, then n backwards. For low 2
    // and high 4, c = 1 gives p = 5 and returns 2, c = 0 gives p = 4 and returns 3. An empty range
    // (high below low) is not allowed, as n would be 0 or negative.
    const int n = high - low + 1;
    int p = (c - low) % (2 * n);
    // The remainder of a negative number is negative or zero in C++, so it is moved up into
    // 0..2n-1.
    if (p < 0)
        p += 2 * n;
    return p < n ? low + p : low + (2 * n - 1 - p);
}

// Columns low..high must already hold samples. The target columns lie outside that range, so the
// copy can run in place without reading what it has just written.
void mirrorColumns(Sample* planes, int width, int height, int fromColumn, int toColumn, int low, int high)
{
    for (int c = 0; c < 3; ++c)
    {
        Sample* plane = planeOf(planes, width, height, c);
        for (int y = 0; y < height; ++y)
            for (int x = fromColumn; x <= toColumn; ++x)
                plane[y * width + x] = plane[y * width + reflect(x, low, high)];
    }
}

void mirrorRows(Sample* planes, int width, int height, int fromRow, int toRow, int low, int high)
{
    for (int c = 0; c < 3; ++c)
    {
        Sample* plane = planeOf(planes, width, height, c);
        // Source rows lie in low..high and target rows outside it, so the two rows of a memcpy
        // never overlap. Whole rows are copied, including side columns that are already mirrored.
        for (int y = fromRow; y <= toRow; ++y)
            std::memcpy(plane + static_cast<std::size_t>(y) * width,
                        plane + static_cast<std::size_t>(reflect(y, low, high)) * width,
                        static_cast<std::size_t>(width) * sizeof(Sample));
    }
}

} // namespace

void readImageRect(const DreGeometry& layout, const void* image, int x, int y, int w, int h, Sample* planes,
                   int planeWidth, int planeHeight, int px, int py)
{
    // Any other sample size leaves the planes untouched, and the caller gets no signal of it.
    if (!readable(layout))
        return;
    Sample* out[3];
    for (int c = 0; c < 3; ++c)
        out[c] = planeOf(planes, planeWidth, planeHeight, c);
    const bool lumaChroma = layout.rangeMode == DRE_RANGE_LUMA_CHROMA;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            int v[3];
            for (int c = 0; c < 3; ++c)
                v[c] = readSample(layout, image, sampleIndex(layout, c, x + i, y + j));
            if (lumaChroma)
            {
                const int ycc[3] = {v[0], v[1], v[2]};
                lumaChromaToRgb(ycc[0], ycc[1], ycc[2], v);
            }
            const std::size_t at = static_cast<std::size_t>(py + j) * planeWidth + (px + i);
            // Converted values can run from -345 to 566; the clip limits decide how much of that
            // survives. They must be ordered low to high and fit the signed 16-bit Sample.
            for (int c = 0; c < 3; ++c)
                out[c][at] = static_cast<Sample>(std::clamp(v[c], layout.clip[c].low, layout.clip[c].high));
        }
}

// The origin rx0, ry0 of the widened rectangle may be negative; subtracting it turns image
// coordinates into plane coordinates. With region.x0 = 2 and margin 5, rx0 is -3, image column 0
// lands in plane column 3, and plane columns 2, 1, 0 repeat columns 3, 4, 5. The widened rectangle
// must overlap the image.
void cutOut(const DreGeometry& layout, const void* image, const DreRegion& region, int margin, Sample* planes)
{
    const int rx0 = region.x0 - margin;
    const int ry0 = region.y0 - margin;
    const int width = region.x1 - region.x0 + 1 + 2 * margin;
    const int height = region.y1 - region.y0 + 1 + 2 * margin;
    const int ix0 = std::max(0, rx0);
    const int iy0 = std::max(0, ry0);
    const int ix1 = std::min(layout.width - 1, region.x1 + margin);
    const int iy1 = std::min(layout.height - 1, region.y1 + margin);
    readImageRect(layout, image, ix0, iy0, ix1 - ix0 + 1, iy1 - iy0 + 1, planes, width, height, ix0 - rx0,
                  iy0 - ry0);
    const int low = ix0 - rx0;
    const int high = ix1 - rx0;
    const int top = iy0 - ry0;
    const int bottom = iy1 - ry0;
    // The order matters for the corners. The left strip covers all rows, so the top strip copies
    // rows whose left part is filled; the right strip then completes those top rows too, and the
    // bottom strip copies rows that are complete on both sides.
    if (low > 0)
        mirrorColumns(planes, width, height, 0, low - 1, low, high);
    if (top > 0)
        mirrorRows(planes, width, height, 0, top - 1, top, bottom);
    if (high < width - 1)
        mirrorColumns(planes, width, height, high + 1, width - 1, low, high);
    if (bottom < height - 1)
        mirrorRows(planes, width, height, bottom + 1, height - 1, top, bottom);
}

// The planes are exactly w x h, so w is also their row length. The target rectangle is not checked
// and must lie inside the image.
void writeBack(const DreGeometry& layout, void* image, const Sample* planes, int x, int y, int w, int h)
{
    if (!readable(layout))
        return;
    const Sample* in[3];
    for (int c = 0; c < 3; ++c)
        in[c] = planeOf(planes, w, h, c);
    const bool lumaChroma = layout.rangeMode == DRE_RANGE_LUMA_CHROMA;
    const int top = topValue(layout);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const std::size_t at = static_cast<std::size_t>(j) * w + i;
            int v[3] = {in[0][at], in[1][at], in[2][at]};
            if (lumaChroma)
            {
                const int rgb[3] = {v[0], v[1], v[2]};
                rgbToLumaChroma(rgb[0], rgb[1], rgb[2], top, v);
            }
            for (int c = 0; c < 3; ++c)
                writeSample(layout, image, sampleIndex(layout, c, x + i, y + j), v[c]);
        }
}

void copyPlanes(Sample* destination, const Sample* source, int width, int height)
{
    // Identical pointers mean there is nothing to do; memcpy does not allow overlap, so two sets
    // must otherwise be fully apart.
    if (destination != source)
        std::memcpy(destination, source, planeSetBytes(width, height));
}

void fillPlanes(Sample* planes, int width, int height, const int colour[3])
{
    for (int c = 0; c < 3; ++c)
        std::fill_n(planeOf(planes, width, height, c), planeSamples(width, height),
                    static_cast<Sample>(colour[c]));
}

int fillPlanesRect(Sample* planes, int width, int height, int x0, int y0, int x1, int y1, const int colour[3])
{
    // All limits are checked before the first write, so a refused call changes nothing.
    if (x0 < 0 || y0 < 0 || x0 > x1 || y0 > y1 || x1 >= width || y1 >= height)
        return DRE_ERR_ARGUMENT;
    for (int c = 0; c < 3; ++c)
    {
        Sample* plane = planeOf(planes, width, height, c);
        for (int y = y0; y <= y1; ++y)
            std::fill(plane + y * width + x0, plane + y * width + x1 + 1, static_cast<Sample>(colour[c]));
    }
    return DRE_OK;
}

int copyPlanesRect(Sample* destination, const Sample* source, int width, int height, int x0, int y0, int x1,
                   int y1, int dx, int dy)
{
    const int w = x1 - x0 + 1;
    const int h = y1 - y0 + 1;
    // The target is checked by its far edge: with width 10, dx 6 and w 5 the sum 11 is refused.
    if (x0 < 0 || y0 < 0 || w < 1 || h < 1 || x1 >= width || y1 >= height || dx < 0 || dy < 0 ||
        dx + w > width || dy + h > height)
        return DRE_ERR_ARGUMENT;
    for (int c = 0; c < 3; ++c)
    {
        const Sample* from = planeOf(source, width, height, c);
        Sample* to = planeOf(destination, width, height, c);
        // Bottom up when the rectangle moves down within one plane set.
        const bool upward = destination == source && dy > y0;
        for (int k = 0; k < h; ++k)
        {
            // For y0 = 0, dy = 1, h = 3 the rows go 2 to 3, 1 to 2, 0 to 1; top down, row 1 would
            // be overwritten before it was read. Overlap within a single row is left to memmove.
            const int j = upward ? h - 1 - k : k;
            std::memmove(to + (dy + j) * width + dx, from + (y0 + j) * width + x0,
                         static_cast<std::size_t>(w) * sizeof(Sample));
        }
    }
    return DRE_OK;
}

} // namespace dre
