#pragma once

#include "rasterlib/Dib.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace fxtest
{

struct Bgr
{
    int b;
    int g;
    int r;
    friend bool operator==(const Bgr&, const Bgr&) = default;
};

// A 24-bit bitmap whose pixel (x, y) (memory rows) is given by colour.
CDib bitmap24(int width, int height, const std::function<Bgr(int x, int y)>& colour);
CDib uni24(int width, int height, Bgr colour);
// Deterministic pseudo-random texture, the same for a given seed.
CDib bruit24(int width, int height, std::uint32_t seed);

Bgr pixel(const CDib& dib, int x, int y);
void affecte(CDib& dib, int x, int y, Bgr colour);
bool memesPixels(const CDib& a, const CDib& b);

} // namespace fxtest
