/*
 * Builds 24-bit test pictures and reads colours back from them. Both builders paint through peint,
 * and moyenne reads through pixel, so the blue, green, red byte order is handled in just these two
 * places. Rectangles are half-open and are not clipped, so the caller must keep them inside the
 * picture.
 */
#include "ExpositionFixtures.h"

#include <algorithm>

namespace fixtures
{

std::unique_ptr<CDib> uni(int width, int height, Rgb colour)
{
    auto image = std::make_unique<CDib>(width, height, 24);
    peint(*image, 0, 0, width, height, colour);
    return image;
}

std::unique_ptr<CDib> degrade(int width, int height, int from, int to, Rgb cast)
{
    auto image = std::make_unique<CDib>(width, height, 24);
    for (int x = 0; x < width; ++x)
    {
        // Reaches from in the first column and to in the last: 60 to 160 over 200 columns gives
        // 110 at x = 100. The max keeps a one-column picture from dividing by zero.
        const int v = from + (to - from) * x / std::max(width - 1, 1);
        auto octet = [](int c) { return std::clamp(c, 0, 255); };
        peint(*image, x, 0, x + 1, height, Rgb{octet(v + cast.r), octet(v + cast.g), octet(v + cast.b)});
    }
    return image;
}

void peint(CDib& image, int x0, int y0, int x1, int y1, Rgb colour)
{
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x)
        {
            unsigned char* p = image.PixelPtrTopLeft(x, y);
            p[0] = static_cast<unsigned char>(colour.b);
            p[1] = static_cast<unsigned char>(colour.g);
            p[2] = static_cast<unsigned char>(colour.r);
        }
    }
}

Rgb pixel(const CDib& image, int x, int y)
{
    const unsigned char* p = image.PixelPtrTopLeft(x, y);
    return Rgb{p[2], p[1], p[0]};
}

Rgb moyenne(const CDib& image, int x0, int y0, int x1, int y1)
{
    long long r = 0, g = 0, b = 0, n = 0;
    for (int y = y0; y < y1; ++y)
    {
        for (int x = x0; x < x1; ++x, ++n)
        {
            const Rgb c = pixel(image, x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
    }
    // An empty rectangle gives black; otherwise the means are truncated.
    return n ? Rgb{static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n)} : Rgb{};
}

} // namespace fixtures
