#pragma once
// Read access to the strip copy; every column and row is clamped into the image.

#include "algframe/ALGImage.h"

#include <algorithm>
#include <cstdint>

namespace dx
{

enum class Layer
{
    Green,
    Red
};

struct StripView
{
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    uint32_t word(int x, int y) const
    {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
    // 10-bit value of the layer.
    int value10(int x, int y, Layer layer) const
    {
        const uint32_t w = word(x, y);
        return int(layer == Layer::Red ? alg::packedRed(w) : alg::packedGreen(w));
    }
    // Upper 8 bits of the layer, as the track profiles read it.
    int value8(int x, int y, Layer layer) const
    {
        const uint32_t w = word(x, y);
        return int(layer == Layer::Red ? (w >> 24) : ((w >> 14) & 255));
    }
};

} // namespace dx
