/*
 * Stores a strip as one 32-bit word per pixel, row by row, with red from bit 22, green from bit 12
 * and blue from bit 0. Reads and writes go through shiftOf and maskOf, so they must agree with the
 * constructor's packing.
 */
#include "edgestrip/EdgeStrip.h"

#include <algorithm>
#include <cmath>

namespace edgestrip
{

namespace
{

int shiftOf(Layer layer)
{
    return layer == Layer::Red ? 22 : layer == Layer::Green ? 12 : 0;
}
uint32_t maskOf(Layer layer)
{
    return layer == Layer::Blue ? 0xFFFu : 0x3FFu;
}

} // namespace

EdgeStrip::EdgeStrip(int width, int height, uint32_t level)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0))
{
    level = std::min(level, 1023u);
    m_pixels.assign(size_t(m_width) * size_t(m_height), (level << 22) | (level << 12) | level);
}

// Outside the strip the result is 0, the same as a stored 0.
uint32_t EdgeStrip::value(int x, int y, Layer layer) const
{
    if (!contains(x, y))
        return 0;
    return (m_pixels[size_t(y) * size_t(m_width) + size_t(x)] >> shiftOf(layer)) & maskOf(layer);
}

void EdgeStrip::setValue(int x, int y, Layer layer, double value)
{
    if (!contains(x, y))
        return;
    // Rounds and clamps to ten bits so that a layer can't spill into its neighbour.
    const uint32_t v = uint32_t(std::clamp(std::lround(value), 0L, 1023L));
    uint32_t& word = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
    word = (word & ~(maskOf(layer) << shiftOf(layer))) | (v << shiftOf(layer));
}

// pPixels points into the strip's own storage, so the strip must outlive the descriptor.
ALGImage EdgeStrip::descriptor()
{
    ALGImage image{};
    image.dwFlags = ALG_HAS_BASIC | ALG_HAS_BYTE_SIZE;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = uint32_t(m_width);
    image.nHeight = uint32_t(m_height);
    image.pPixels = m_pixels.data();
    image.nByteSize = uint32_t(m_pixels.size() * sizeof(uint32_t));
    return image;
}

} // namespace edgestrip
