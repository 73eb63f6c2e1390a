/*
 * Holds a strip as one vector of packed pixel words, row after row, and lends that memory out
 * through a descriptor.
 */
#include "prescanstrip/PrescanStrip.h"

#include <algorithm>

namespace prescanstrip
{

// Negative sizes become 0. The vector is sized from the clamped members, so it has to stay
// declared after them.
PrescanStrip::PrescanStrip(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)),
      m_pixels(size_t(m_width) * size_t(m_height), 0)
{
}

void PrescanStrip::setDensity(int row, int column, const Density& density)
{
    if (!contains(row, column))
        return;
    m_pixels[size_t(row) * size_t(m_width) + size_t(column)] = alg::packWord(
        sampleForDensity(density.red), sampleForDensity(density.green), sampleForDensity(density.blue));
}

ALGImage PrescanStrip::descriptor()
{
    ALGImage image{};
    image.dwFlags = ALG_HAS_BASIC | ALG_HAS_BYTE_SIZE | ALG_HAS_CHANNELS;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = uint32_t(m_width);
    image.nHeight = uint32_t(m_height);
    // Valid only while the strip lives and its vector is not resized.
    image.pPixels = m_pixels.data();
    image.nByteSize = uint32_t(m_pixels.size() * 4);
    image.nChannels = 1;
    return image;
}

} // namespace prescanstrip
