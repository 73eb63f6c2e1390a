/*
 * Changes the colours or the depth of a picture in place. Recolouring, plane swaps, grey and
 * negative rewrite the existing rows, while the two depth changes fill a new bitmap and hand it to
 * Transfert once it is complete. Unsuitable depths are ignored without an error, so a caller that
 * depends on the result has to check BitCount itself.
 */
#include "rasterlib/Dib.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace
{

struct Bgr
{
    unsigned char b, g, r;
};

// A COLORREF holds red in its low byte, while 24-bit pixels are stored blue first: 0x00112233
// gives b = 0x11, g = 0x22, r = 0x33.
Bgr versBgr(COLORREF c)
{
    return {static_cast<unsigned char>(c >> 16), static_cast<unsigned char>(c >> 8),
            static_cast<unsigned char>(c)};
}

} // namespace

void CDib::Fill24Bits(COLORREF colour)
{
    if (!IsOK() || BitCount() != 24 || Height() <= 0)
        return;
    const Bgr c = versBgr(colour);
    unsigned char* premiere = PixelPtr(0, 0);
    for (int x = 0; x < Width(); ++x)
    {
        premiere[3 * x] = c.b;
        premiere[3 * x + 1] = c.g;
        premiere[3 * x + 2] = c.r;
    }
    // Row 0 must be complete by now, as it is the model for the others. The whole pitch is copied,
    // padding included.
    for (int y = 1; y < Height(); ++y)
        std::memcpy(PixelPtr(0, y), premiere, static_cast<std::size_t>(Pitch()));
}

void CDib::ReplaceColor(COLORREF from, COLORREF to)
{
    if (!IsOK() || BitCount() != 24)
        return;
    const Bgr a = versBgr(from);
    const Bgr b = versBgr(to);
    for (int y = 0; y < Height(); ++y)
    {
        unsigned char* p = PixelPtr(0, y);
        for (int x = 0; x < Width(); ++x, p += 3)
        {
            if (p[0] == a.b && p[1] == a.g && p[2] == a.r)
            {
                p[0] = b.b;
                p[1] = b.g;
                p[2] = b.r;
            }
        }
    }
}

// a and b are byte offsets within a pixel: 0 blue, 1 green, 2 red.
void CDib::SwitchPlane(int a, int b)
{
    if (!IsOK() || BitCount() != 24 || a > 2 || b > 2 || a < 0 || b < 0)
        return;
    for (int y = 0; y < Height(); ++y)
    {
        unsigned char* p = PixelPtr(0, y);
        for (int x = 0; x < Width(); ++x, p += 3)
            std::swap(p[a], p[b]);
    }
}

void CDib::MirroirHorizSwitchPlane(int a, int b)
{
    // Repeats the tests of SwitchPlane so that a bad plane number leaves the picture alone instead
    // of mirrored but not swapped.
    if (!IsOK() || BitCount() != 24 || a > 2 || b > 2 || a < 0 || b < 0)
        return;
    Miroir_Horizontal();
    SwitchPlane(a, b);
}

// Returns -1 on failure and 0 otherwise, including when the picture was not 8-bit and nothing was
// done.
int CDib::Couleur8Vers24()
{
    if (!IsOK() || BitCount() != 8)
        return 0;
    const int W = Width();
    const int H = Height();
    if (W <= 0 || H <= 0)
        return -1;
    // Indexes past a short palette read as black rather than past the header.
    std::array<std::uint32_t, 256> table{};
    for (int i = 0; i < std::min(m_NbCouleurs, 256); ++i)
    {
        const RGBQUAD& q = m_pBMI->bmiColors[i];
        // Packed with blue lowest, so that on a little-endian machine the four-byte copy below
        // lays down blue, green, red and a zero.
        table[i] = q.rgbBlue | static_cast<std::uint32_t>(q.rgbGreen) << 8 |
                   static_cast<std::uint32_t>(q.rgbRed) << 16;
    }
    CDib nouveau(W, H, 24);
    if (!nouveau.IsOK())
        return -1;
    for (int y = 0; y < H; ++y)
    {
        const unsigned char* s = PixelPtr(0, y);
        unsigned char* d = nouveau.PixelPtr(0, y);
        // Four-byte stores overlap the next pixel; the last one of a row is written byte by byte.
        for (int x = 0; x < W - 1; ++x, d += 3)
            std::memcpy(d, &table[s[x]], 4);
        // With W = 4 a row is exactly 12 bytes, and a four-byte store at offset 9 would touch byte
        // 12, outside the row.
        const std::uint32_t c = table[s[W - 1]];
        d[0] = static_cast<unsigned char>(c);
        d[1] = static_cast<unsigned char>(c >> 8);
        d[2] = static_cast<unsigned char>(c >> 16);
    }
    // The picture is untouched up to here, so both failure returns leave it as it was.
    Transfert(nouveau);
    return 0;
}

void CDib::CouleurVersComposante(int plane)
{
    if (!IsOK() || BitCount() != 24 || plane < 0 || plane > 2)
        return;
    CDib nouveau(Width(), Height(), 8);
    if (!nouveau.IsOK())
        return;
    const int W = Width();
    const int H = Height();
    for (int y = 0; y < H; ++y)
    {
        const unsigned char* s = PixelPtr(0, y) + plane;
        unsigned char* d = nouveau.PixelPtr(0, y);
        for (int x = 0; x < W; ++x, s += 3)
            d[x] = *s;
    }
    Transfert(nouveau);
}

void CDib::CouleurVersNoirBlanc()
{
    if (!IsOK() || BitCount() != 24)
        return;
    const int W = Width();
    const int H = Height();
    for (int y = 0; y < H; ++y)
    {
        unsigned char* p = PixelPtr(0, y);
        for (int x = 0; x < W; ++x, p += 3)
        {
            // The weights add up to 100, so white stays 255; pure green gives 59 * 255 / 100 =
            // 150. The depth remains 24 bits.
            const auto gris = static_cast<unsigned char>((11 * p[0] + 59 * p[1] + 30 * p[2]) / 100);
            p[0] = p[1] = p[2] = gris;
        }
    }
}

void CDib::CouleurVersNegatif()
{
    if (!IsOK() || (BitCount() != 24 && BitCount() != 8))
        return;
    const long n = static_cast<long>(Width()) * (BitCount() / 8);
    for (int y = 0; y < Height(); ++y)
    {
        unsigned char* p = PixelPtr(0, y);
        // At 8 bits this inverts the palette indexes, not the palette's colours. Applying it twice
        // restores the picture.
        for (long i = 0; i < n; ++i)
            p[i] = static_cast<unsigned char>(255 - p[i]);
    }
}
