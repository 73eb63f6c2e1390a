#pragma once
// A prescanned film strip in the scanner's packed pixel format: one 32-bit
// word per pixel, rows along the film, the width across it.

#include "algframe/ALGImage.h"
#include "prescanstrip/Density.h"

#include <cstdint>
#include <vector>

namespace prescanstrip
{

class PrescanStrip
{
  public:
    // Every pixel starts at density 0 (no film).
    PrescanStrip(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    std::vector<uint32_t>& pixels() { return m_pixels; }

    bool contains(int row, int column) const
    {
        return row >= 0 && column >= 0 && row < m_height && column < m_width;
    }
    uint32_t word(int row, int column) const
    {
        return m_pixels[size_t(row) * size_t(m_width) + size_t(column)];
    }
    // Ignored outside the strip.
    void setDensity(int row, int column, const Density& density);

    // Descriptor as the driver builds it for the frame cutter: flags 0xCF,
    // format 0x08010AAC, byte size, one channel. It points into this strip.
    ALGImage descriptor();

  private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

} // namespace prescanstrip
