/*
 * Builds test pictures whose bytes follow from coordinates or offsets, and reads or compares their
 * pixels, so that a test can compute an expected value instead of storing a reference image.
 * codee24 stores what attendu24 returns and lire24 reads the same byte order back, so the three
 * have to change together.
 */
#include "TestImages.h"

#include <cstring>

namespace test_images
{

std::unique_ptr<CDib> codee24(int width, int height)
{
    auto dib = std::make_unique<CDib>(width, height, 24);
    for (int y = 0; y < height; ++y)
    {
        unsigned char* p = dib->PixelPtr(0, y);
        for (int x = 0; x < width; ++x, p += 3)
        {
            const Bgr c = attendu24(x, y);
            p[0] = static_cast<unsigned char>(c.b);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.r);
        }
    }
    return dib;
}

std::unique_ptr<CDib> codee8(int width, int height)
{
    auto dib = std::make_unique<CDib>(width, height, 8);
    // Values repeat once a row is wider than 16: (16, 0) and (0, 1) both hold 16.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *dib->PixelPtr(x, y) = static_cast<unsigned char>(x + 16 * y);
    return dib;
}

std::unique_ptr<CDib> motif(int width, int height, int bits)
{
    auto dib = std::make_unique<CDib>(width, height, bits);
    // As 7 is odd, 256 successive bytes all differ: offset 36 gives 255 and offset 37 wraps to 6.
    for (DWORD i = 0; i < dib->SizeImage(); ++i)
        dib->GetBits()[i] = static_cast<unsigned char>(i * 7 + 3);
    return dib;
}

bool memesPixels(const CDib& a, const CDib& b)
{
    // Has to come first, since the loops below walk both pictures with a's size and depth.
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
        return false;
    const int bits = a.BitCount();
    for (int y = 0; y < a.Height(); ++y)
    {
        const unsigned char* ra = a.PixelPtr(0, y);
        const unsigned char* rb = b.PixelPtr(0, y);
        for (int x = 0; x < a.Width(); ++x)
        {
            if (bits >= 8)
            {
                if (std::memcmp(ra + x * bits / 8, rb + x * bits / 8, bits / 8) != 0)
                    return false;
                continue;
            }
            const int bit = x * bits;
            // Pixels under 8 bits are packed from the high bit down: at 4 bits, x = 1 gives bit 4
            // and a shift of 0, the low half of the byte.
            const int decalage = 8 - bits - bit % 8;
            const int masque = (1 << bits) - 1;
            if (((ra[bit / 8] >> decalage) & masque) != ((rb[bit / 8] >> decalage) & masque))
                return false;
        }
    }
    return true;
}

Bgr attendu24(int x, int y)
{
    // Doubling y makes red tell the axes apart: (1, 2) gives 5, (2, 1) gives 4.
    return {x & 0xFF, y & 0xFF, (x + 2 * y) & 0xFF};
}

Bgr lire24(const CDib& dib, int x, int y)
{
    const unsigned char* p = dib.PixelPtr(x, y);
    return {p[0], p[1], p[2]};
}

} // namespace test_images
