/*
 * Builds small test bitmaps and compares them. The pixel helpers agree on blue, green, red byte
 * order and use rows as they lie in memory. Noise depends only on the size and the seed, so a
 * failing case can be repeated.
 */
#include "FxTestSupport.h"

#include "platform/seeded_random.h"

#include <cstring>

namespace fxtest
{

CDib bitmap24(int width, int height, const std::function<Bgr(int x, int y)>& colour)
{
    CDib dib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            affecte(dib, x, y, colour(x, y));
    return dib;
}

CDib uni24(int width, int height, Bgr colour)
{
    return bitmap24(width, height, [colour](int, int) { return colour; });
}

CDib bruit24(int width, int height, std::uint32_t seed)
{
    platform::SeededRandom gen(seed, 0);
    CDib dib(width, height, 24);
    for (int y = 0; y < height; ++y)
    {
        unsigned char* p = dib.PixelPtr(0, y);
        // Draws for the pixel bytes only, so row padding does not shift the sequence.
        for (int i = 0; i < 3 * width; ++i)
            p[i] = static_cast<unsigned char>(gen.next() & 0xFF);
    }
    return dib;
}

Bgr pixel(const CDib& dib, int x, int y)
{
    const unsigned char* p = dib.PixelPtr(x, y);
    return {p[0], p[1], p[2]};
}

void affecte(CDib& dib, int x, int y, Bgr colour)
{
    unsigned char* p = dib.PixelPtr(x, y);
    // The casts keep the low 8 bits; callers pass 0 to 255.
    p[0] = static_cast<unsigned char>(colour.b);
    p[1] = static_cast<unsigned char>(colour.g);
    p[2] = static_cast<unsigned char>(colour.r);
}

bool memesPixels(const CDib& a, const CDib& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
        return false;
    // Pixel bytes per row: 51 for 17 pixels at 24 bits. Padding after them is not compared, as its
    // content has no meaning.
    const long n = a.Width() * a.BitCount() / 8;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.PixelPtr(0, y), b.PixelPtr(0, y), static_cast<std::size_t>(n)) != 0)
            return false;
    return true;
}

} // namespace fxtest
