/*
 * Measures the mean grey or mean colour around the operator's two spots and stores it in their
 * result fields. The entry points for a bitmap and for 12-bit planes share one template, mesure,
 * and each passes it a callback that averages a rectangle of its own source. The template handles
 * the density spot first, then the colour spot, and stores a mean only when it is usable. Both
 * sources bring samples to 0..255 before adding them to Sommes, so rounding and packing are the
 * same.
 */
#include "spotmeasure/MesureSpots.h"

#include "rasterlib/Dib.h"

#include <algorithm>

namespace
{

constexpr int DEMI_COTE = 5;
constexpr int COTE = 10;

struct Sommes
{
    std::uint64_t gris = 0;
    std::uint64_t rouge = 0;
    std::uint64_t vert = 0;
    std::uint64_t bleu = 0;
    std::uint64_t nb = 0;

    void ajoute(int r, int g, int b)
    {
        // Grey is rounded down per pixel and again in the mean: (10, 10, 11) adds 10.
        gris += static_cast<std::uint64_t>((r + g + b) / 3);
        rouge += static_cast<std::uint64_t>(r);
        vert += static_cast<std::uint64_t>(g);
        bleu += static_cast<std::uint64_t>(b);
        ++nb;
    }

    // Without pixels, colour gives 0 and grey SANS_RESULTAT, the values mesure takes as failure.
    // Colour means of 200, 100 and 50 pack to 0x3264C8.
    std::uint32_t resultat(bool colour) const
    {
        if (colour)
        {
            if (nb == 0)
                return 0;
            return static_cast<std::uint32_t>(rouge / nb) | static_cast<std::uint32_t>(vert / nb) << 8 |
                   static_cast<std::uint32_t>(bleu / nb) << 16;
        }
        return nb == 0 ? SSpotChouchou::SANS_RESULTAT : static_cast<std::uint32_t>(gris / nb);
    }
};

// The two measuring steps, whatever the pixels are read from.
template <typename Mesure> bool mesure(int width, int height, SSettingsSpotChouchou* spots, Mesure moyenne)
{
    CRect rect;
    SSpotChouchou& densite = spots->spots[0];
    // An active spot that is not placed is skipped here, and the colour spot still gets its turn.
    if (densite.EstActif() && RectangleSpot(width, height, densite, rect))
    {
        const std::uint32_t gris = moyenne(rect, false);
        if (gris == SSpotChouchou::SANS_RESULTAT)
            return false;
        densite.result = gris;
    }
    SSpotChouchou& couleur = spots->spots[1];
    if (couleur.EstActif())
    {
        if (!RectangleSpot(width, height, couleur, rect))
            return true;
        const std::uint32_t teinte = moyenne(rect, true);
        // Black and an empty area both give 0. A density result stored above stays stored.
        if (teinte == 0)
            return false;
        couleur.result = teinte;
    }
    return true;
}

} // namespace

bool RectangleSpot(int width, int height, const SSpotChouchou& spot, CRect& rect)
{
    if ((width == 0 && height == 0) || !spot.EstPlace())
        return false;
    // Cut to whole pixels, then clipped: width 360 and x = 0.01 give cx = 3 and columns 0 to 7,
    // eight instead of ten.
    const int cx = static_cast<int>(width * spot.x);
    const int cy = static_cast<int>(height * spot.y);
    const int left = std::max(cx - DEMI_COTE, 0);
    const int top = std::max(cy - DEMI_COTE, 0);
    const int right = std::min(cx - DEMI_COTE + COTE, width);
    const int bottom = std::min(cy - DEMI_COTE + COTE, height);
    // A spot outside the image gives an empty rectangle but still returns true; the averaging then
    // reports the failure.
    rect = left < right && top < bottom ? CRect(left, top, right, bottom) : CRect(0, 0, 0, 0);
    return true;
}

std::uint32_t MoyenneZone(const CDib* image, const CRect& rect, bool colour)
{
    if (!image || !image->IsOK())
        return SSpotChouchou::SANS_RESULTAT;
    // Only 24-bit pixels have the three bytes read below.
    if (image->BitCount() != 24)
        return colour ? 0 : SSpotChouchou::SANS_RESULTAT;
    const int hauteur = image->Height();
    const int largeur = image->Width();
    Sommes sommes;
    for (int y = std::max(rect.top, 0); y < std::min<int>(rect.bottom, hauteur); ++y)
    {
        for (int x = std::max(rect.left, 0); x < std::min<int>(rect.right, largeur); ++x)
        {
            // PixelPtr is given rows counted from the bottom, so y = 0 of 240 becomes 239. The
            // bytes lie blue, green, red.
            const unsigned char* p = image->PixelPtr(x, hauteur - 1 - y);
            sommes.ajoute(p[2], p[1], p[0]);
        }
    }
    return sommes.resultat(colour);
}

std::uint32_t MoyenneZonePlans(const std::uint16_t* planes, int width, int height, const CRect& rect,
                               bool colour)
{
    if (!planes || width <= 0 || height <= 0)
        return colour ? 0 : SSpotChouchou::SANS_RESULTAT;
    const std::size_t plan = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Samples of 3060 and more become 255: 3060 >> 2 is 765, and a third of that is 255.
    auto octet = [](std::uint16_t s) { return std::min((s >> 2) / 3, 255); };
    Sommes sommes;
    for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, height); ++y)
    {
        for (int x = std::max(rect.left, 0); x < std::min(rect.right, width); ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x;
            sommes.ajoute(octet(planes[i]), octet(planes[plan + i]), octet(planes[2 * plan + i]));
        }
    }
    return sommes.resultat(colour);
}

bool MesureSpots(const CDib* image, SSettingsSpotChouchou* spots)
{
    if (!image || !image->IsOK() || !spots)
        return true;
    return mesure(image->Width(), image->Height(), spots,
                  [image](const CRect& rect, bool colour) { return MoyenneZone(image, rect, colour); });
}

bool MesureSpotsPlans(const std::uint16_t* planes, int width, int height, SSettingsSpotChouchou* spots)
{
    // Missing planes are not caught here, unlike a missing bitmap above: a placed density spot
    // then makes the call return false.
    if (!spots)
        return true;
    return mesure(width, height, spots,
                  [&](const CRect& rect, bool colour)
                  { return MoyenneZonePlans(planes, width, height, rect, colour); });
}
