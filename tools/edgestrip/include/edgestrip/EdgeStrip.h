#pragma once
// A synthetic film edge strip in the scanner's packed pixel format:
// one 32-bit word per pixel, rows along the film.

#include "algframe/ALGImage.h"

#include <cstdint>
#include <vector>

namespace edgestrip
{

enum class Layer
{
    Red,
    Green,
    Blue
};

class EdgeStrip
{
  public:
    // Every layer starts at the same 10-bit level.
    EdgeStrip(int width, int height, uint32_t level = 512);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    std::vector<uint32_t>& pixels() { return m_pixels; }

    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    // 10-bit value of a layer; 0 outside the strip.
    uint32_t value(int x, int y, Layer layer) const;
    // Ignored outside the strip; the value is clamped to 0..1023.
    void setValue(int x, int y, Layer layer, double value);

    // Descriptor as the driver builds it for the decoder: flags 0x4F, format 0x08010AAC.
    ALGImage descriptor();

  private:
    int m_width;
    int m_height;
    std::vector<uint32_t> m_pixels;
};

} // namespace edgestrip
