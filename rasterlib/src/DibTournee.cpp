#include "rasterlib/DibTournee.h"

#include "PixelIndex.h"

#include <algorithm>
#include <cstring>

namespace
{

// Side of the square tiles the turn copies: a tile's source rows stay in the first-level cache while its
// rows are written, instead of one source row per pixel written.
constexpr int COTE_TUILE = 64;

// Where the turned picture's pixel (x, y) lies in the source, in bytes from the source's first pixel:
// debut + x * pasX + y * pasY (rows in memory order).
struct SParcours
{
    long debut;
    long pasX;
    long pasY;
};

SParcours Parcours(e_Angle angle, long W, long H, long octets, long pitch)
{
    if (angle == e_Angle90) // old (W - 1 - y, x)
        return {(W - 1) * octets, pitch, -octets};
    if (angle == e_Angle270) // old (y, H - 1 - x)
        return {(H - 1) * pitch, -pitch, octets};
    return {(H - 1) * pitch + (W - 1) * octets, -octets, -pitch}; // old (W - 1 - x, H - 1 - y)
}

// N bytes a pixel; 0 reads the count from octets, for depths without a loop of their own.
template <int N>
void CopieTuiles(const unsigned char* source, const SParcours& p, unsigned char* dest, long pitch,
                 int largeur, int hauteur, long octets)
{
    const long n = N > 0 ? N : octets;
    for (int ty = 0; ty < hauteur; ty += COTE_TUILE)
    {
        const int finY = std::min(hauteur, ty + COTE_TUILE);
        for (int tx = 0; tx < largeur; tx += COTE_TUILE)
        {
            const int finX = std::min(largeur, tx + COTE_TUILE);
            for (long y = ty; y < finY; ++y)
            {
                const unsigned char* s = source + p.debut + tx * p.pasX + y * p.pasY;
                unsigned char* d = dest + y * pitch + tx * n;
                for (int x = tx; x < finX; ++x, d += n, s += p.pasX)
                    std::memcpy(d, s, static_cast<std::size_t>(n));
            }
        }
    }
}

void TourneIndex(const CDib& source, e_Angle angle, CDib& copie)
{
    const int W = source.Width();
    const int H = source.Height();
    const int bits = source.BitCount();
    // Packed indexes are written into their bytes: the bytes start cleared.
    std::memset(copie.GetBits(), 0, copie.SizeImage());
    for (int y = 0; y < copie.Height(); ++y)
        for (int x = 0; x < copie.Width(); ++x)
        {
            const int ox = angle == e_Angle90 ? W - 1 - y : angle == e_Angle270 ? y : W - 1 - x;
            const int oy = angle == e_Angle90 ? x : angle == e_Angle270 ? H - 1 - x : H - 1 - y;
            pixel_index::ecrire(copie.PixelPtr(0, y), x, bits,
                                pixel_index::lire(source.PixelPtr(0, oy), ox, bits));
        }
}

void TourneOctets(const CDib& source, e_Angle angle, CDib& copie)
{
    const long octets = source.BitCount() / 8;
    const SParcours p = Parcours(angle, source.Width(), source.Height(), octets, source.Pitch());
    const long pitch = copie.Pitch();
    const int largeur = copie.Width();
    const int hauteur = copie.Height();
    switch (octets)
    {
    case 1:
        CopieTuiles<1>(source.GetBits(), p, copie.GetBits(), pitch, largeur, hauteur, octets);
        break;
    case 3:
        CopieTuiles<3>(source.GetBits(), p, copie.GetBits(), pitch, largeur, hauteur, octets);
        break;
    case 4:
        CopieTuiles<4>(source.GetBits(), p, copie.GetBits(), pitch, largeur, hauteur, octets);
        break;
    default:
        CopieTuiles<0>(source.GetBits(), p, copie.GetBits(), pitch, largeur, hauteur, octets);
        break;
    }
    // The rows' padding, which no pixel fills, is cleared: equal pictures have equal bytes.
    const long utiles = largeur * octets;
    if (utiles < pitch)
        for (long y = 0; y < hauteur; ++y)
            std::memset(copie.GetBits() + y * pitch + utiles, 0, static_cast<std::size_t>(pitch - utiles));
}

} // namespace

std::unique_ptr<CDib> CopieTournee(const CDib& source, e_Angle angle)
{
    const bool quart = angle == e_Angle90 || angle == e_Angle270;
    if (!quart && angle != e_Angle180 && angle != static_cast<e_Angle>(0))
        return nullptr;
    if (!source.IsOK())
        return std::make_unique<CDib>();
    const int W = source.Width();
    const int H = source.Height();
    if (angle == static_cast<e_Angle>(0) || W == 0 || H == 0)
        return std::make_unique<CDib>(source);
    auto copie = std::make_unique<CDib>(quart ? H : W, quart ? W : H, source.BitCount());
    if (!copie->IsOK())
        return copie;
    if (source.BitCount() < 8)
        TourneIndex(source, angle, *copie);
    else
        TourneOctets(source, angle, *copie);
    return copie;
}
