/*
 * Builds a synthetic scan and damages it while keeping the truth beside it. The constructor paints
 * smooth waves into the clean planes and the infrared plane, then copies the clean planes as the
 * starting point of the damaged ones. Shape functions turn rectangles, discs and lines into pixel
 * lists, and paintDefect is the one place that applies such a list, updating mask, damaged colour,
 * infrared and defect record together. The descriptors then expose the damaged and infrared
 * buffers without copying them.
 */
#include "defectpainter/PaintedFrame.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

namespace defectpainter
{

namespace
{

uint16_t smoothSample(double amplitude, double base, double phase)
{
    return uint16_t(std::lround(base + amplitude * std::sin(phase)));
}

} // namespace

// Sizes below 1 become 1, and the buffers are sized from the corrected members, not from the
// arguments. Padding rounds a row up to a multiple of four: 361 gives (361 + 3) / 4 * 4 = 364.
// Padding bytes stay 0.
PaintedFrame::PaintedFrame(int width, int height, int shiftX, int shiftY, const FrameLook& look)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_shiftX(shiftX), m_shiftY(shiftY),
      m_look(look), m_infraredBytesPerRow(look.padInfraredRows ? (m_width + 3) / 4 * 4 : m_width),
      m_clean(size_t(m_width) * size_t(m_height) * 3),
      m_infrared(size_t(m_infraredBytesPerRow) * size_t(m_height)),
      m_mask(size_t(m_width) * size_t(m_height), 0)
{
    paintClean();
    // Must follow paintClean, otherwise the damaged planes would start from zeros.
    m_damaged = m_clean;
}

// Slow waves, a different one per plane, so every pixel differs a little
// from its neighbours and the frame has no flat area.
void PaintedFrame::paintClean()
{
    const double twoPi = 2.0 * std::numbers::pi;
    for (int y = 0; y < m_height; ++y)
    {
        const double v = double(y) / m_height;
        for (int x = 0; x < m_width; ++x)
        {
            const double u = double(x) / m_width;
            // Base and amplitude keep the samples well inside the 12-bit range: this plane runs
            // from 600 to 2000, the next from 900 to 2100 and the last from 600 to 1600. Even with
            // the default lift of 1500 none reaches 4095.
            m_clean[index(0, x, y)] = smoothSample(700, 1300, twoPi * (1.1 * u + 0.3 * v));
            m_clean[index(1, x, y)] = smoothSample(600, 1500, twoPi * (0.7 * u - 0.9 * v) + 1.5);
            m_clean[index(2, x, y)] = smoothSample(500, 1100, twoPi * (0.5 * u + 1.3 * v) + 1.0);
            // Drawn at its own position without the shift, which applies to defects only. The
            // clamp keeps an unusual base or ripple from wrapping in 8 bits.
            m_infrared[infraredIndex(x, y)] = uint8_t(std::clamp(
                m_look.infraredBase +
                    int(std::lround(m_look.infraredRipple * std::sin(twoPi * (0.8 * u + 0.6 * v)))),
                0, 255));
        }
    }
}

bool PaintedFrame::paintDefect(DefectKind kind, const std::vector<PixelPosition>& pixels)
{
    // The box starts inside out, so the first pixel kept sets all four sides.
    PaintedDefect defect{kind, INT_MAX, INT_MAX, INT_MIN, INT_MIN, 0};
    for (const PixelPosition& p : pixels)
    {
        const int irX = p.x + m_shiftX;
        const int irY = p.y + m_shiftY;
        // Both positions must be inside, so a marked pixel always has its infrared counterpart.
        // With width 360 and shiftX 3, column 357 would land on 360 and is dropped.
        if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height || irX < 0 || irY < 0 || irX >= m_width ||
            irY >= m_height)
            continue;
        uint8_t& marked = m_mask[size_t(p.y) * size_t(m_width) + size_t(p.x)];
        // A pixel already painted stays with its first defect and is not counted again, so a
        // defect lying wholly on older damage returns false.
        if (marked)
            continue;
        marked = 1;
        // Lifted from the clean sample and capped: 2000 + 1500 gives 3500, and anything above 4095
        // becomes 4095.
        for (int plane = 0; plane < 3; ++plane)
            m_damaged[index(plane, p.x, p.y)] =
                uint16_t(std::min(int(m_clean[index(plane, p.x, p.y)]) + m_look.defectLift, kSampleMax));
        m_infrared[infraredIndex(irX, irY)] = uint8_t(std::clamp(m_look.infraredDefect, 0, 255));
        defect.left = std::min(defect.left, p.x);
        defect.top = std::min(defect.top, p.y);
        defect.right = std::max(defect.right, p.x + 1);
        defect.bottom = std::max(defect.bottom, p.y + 1);
        ++defect.area;
    }
    if (defect.area == 0)
        return false;
    m_defects.push_back(defect);
    return true;
}

std::vector<PixelPosition> rectPixels(int left, int top, int width, int height)
{
    std::vector<PixelPosition> pixels;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            pixels.push_back({x, y});
    return pixels;
}

// Keeps pixels whose squared distance from the centre is at most radius squared: radius 0 gives
// one pixel, radius 2 gives 13.
std::vector<PixelPosition> discPixels(int centreX, int centreY, int radius)
{
    std::vector<PixelPosition> pixels;
    for (int y = centreY - radius; y <= centreY + radius; ++y)
        for (int x = centreX - radius; x <= centreX + radius; ++x)
            if ((x - centreX) * (x - centreX) + (y - centreY) * (y - centreY) <= radius * radius)
                pixels.push_back({x, y});
    return pixels;
}

std::vector<PixelPosition> linePixels(int x0, int y0, int x1, int y1, int thickness)
{
    // Pixels over the segment whose signed distance across it lies in [-t/2, t/2):
    // exactly t pixels across a horizontal or vertical line.
    const double dx = x1 - x0;
    const double dy = y1 - y0;
    const double length = std::sqrt(dx * dx + dy * dy);
    const double half = std::max(thickness, 1) / 2.0;
    // Unit vector at right angles to the line. A line of length zero has no direction, so across
    // then measures y and sideways measures x, which gives a square of the line's thickness.
    const double acrossX = length > 0 ? -dy / length : 0.0;
    const double acrossY = length > 0 ? dx / length : 1.0;
    // Widens the search box enough to hold half the thickness on either side.
    const int reach = int(std::ceil(half));
    std::vector<PixelPosition> pixels;
    for (int y = std::min(y0, y1) - reach; y <= std::max(y0, y1) + reach; ++y)
        for (int x = std::min(x0, x1) - reach; x <= std::max(x0, x1) + reach; ++x)
        {
            // Position along the line as a fraction, 0 at the start and 1 at the end; the small
            // tolerance below keeps the end pixels despite rounding.
            const double along = length > 0 ? ((x - x0) * dx + (y - y0) * dy) / (length * length) : 0.0;
            const double across = (x - x0) * acrossX + (y - y0) * acrossY;
            const double sideways = length > 0 ? 0.0 : double(x - x0);
            // The lower limit is included and the upper is not. From (10,5) to (12,5) with
            // thickness 2, half is 1, so rows 4 and 5 are kept over columns 10 to 12: six pixels.
            if (along < -1e-9 || along > 1.0 + 1e-9 || across < -half || across >= half || sideways < -half ||
                sideways >= half)
                continue;
            pixels.push_back({x, y});
        }
    return pixels;
}

bool PaintedFrame::paintRect(DefectKind kind, int left, int top, int width, int height)
{
    return paintDefect(kind, rectPixels(left, top, width, height));
}

bool PaintedFrame::paintDisc(int centreX, int centreY, int radius)
{
    return paintDefect(DefectKind::Dust, discPixels(centreX, centreY, radius));
}

bool PaintedFrame::paintLine(int x0, int y0, int x1, int y1, int thickness)
{
    return paintDefect(DefectKind::Scratch, linePixels(x0, y0, x1, y1, thickness));
}

ALGImage PaintedFrame::colourDescriptor()
{
    ALGImage image{};
    image.dwFlags = 0x8F;
    image.dwFormat = ALG_FORMAT_PLANAR16;
    image.nWidth = uint32_t(m_width);
    image.nHeight = uint32_t(m_height);
    // Points at the live buffer: the descriptor is valid only while this frame exists and the
    // vector is not resized, and later defects show through it.
    image.pPixels = m_damaged.data();
    image.nBytesPerRow = uint32_t(m_width) * 2;
    // Covers all three planes: 360 by 240 gives 360 * 240 * 3 * 2 = 518400 bytes.
    image.nByteSize = uint32_t(m_damaged.size() * sizeof(uint16_t));
    image.nChannels = 3;
    return image;
}

ALGImage PaintedFrame::infraredDescriptor()
{
    ALGImage image{};
    image.dwFlags = 0x9F;
    image.dwFormat = ALG_FORMAT_PLANE8;
    image.nWidth = uint32_t(m_width);
    image.nHeight = uint32_t(m_height);
    // The first byte belongs to the bottom row of the image, since rows are stored bottom-up.
    image.pPixels = m_infrared.data();
    image.nBytesPerRow = uint32_t(m_infraredBytesPerRow);
    // Includes the row padding, so it equals bytes per row times height.
    image.nByteSize = uint32_t(m_infrared.size());
    image.nChannels = 1;
    return image;
}

} // namespace defectpainter
