/*
 * Computes integer shifts and an inset frame from positions and sizes, and draws crosses and
 * rectangles on an image. The drawing functions open a device context when none is open and close
 * it again; one that was already open stays open.
 */
#include "measure/OffsetsBord.h"

#include "rasterlib/Dib.h"
#include "rasterlib/DibDC.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

namespace offsets
{

int DecalageHorizontal(int x, int largeur)
{
    // Both halves mirror each other: with largeur 100, x 10 gives 40 and x 90 gives -40.
    const std::int64_t decalage = x < largeur / 2 ? std::int64_t(x) + 30 : std::int64_t(x) - largeur - 30;
    // Far outside any picture the value saturates instead of wrapping.
    return int(decalage > INT_MAX ? INT_MAX : decalage < INT_MIN ? INT_MIN : decalage);
}

CRect CadreInterieur(int largeur, int hauteur)
{
    // Multiplying first keeps precision: 1000 gives a margin of 15.
    const int dx = largeur * 3 / 100 / 2;
    const int dy = hauteur * 3 / 100 / 2;
    return {dx, dy, largeur - 1 - dx, hauteur - 1 - dy};
}

int DecalageVertical(int attendue, int mesuree)
{
    // Zero in either position gives no shift. Otherwise the distance is rounded to the nearest
    // multiple of 8: 11 gives 8, 12 gives 16.
    if (attendue == 0 || mesuree == 0)
        return 0;
    // In 64 bits: positions of opposite signs would overflow their difference.
    const std::int64_t d = (std::llabs(std::int64_t(attendue) - mesuree) + 4) & ~std::int64_t(7);
    // The largest multiple of 8 an int holds, so a capped result is still a multiple.
    const std::int64_t borne = std::int64_t(INT_MAX) & ~std::int64_t(7);
    const std::int64_t arrondi = d > borne ? borne : d;
    return int(mesuree < attendue ? arrondi : -arrondi);
}

} // namespace offsets

namespace croix
{

void DessineCroix(CDib& image, int x, int y, int demiBras, int largeur, unsigned long couleur)
{
    // Must be read before BeginDrawGDI, or it could not tell who opened the context.
    const bool ouvert = image.Donne_pDC() != nullptr;
    image.BeginDrawGDI();
    CDibDC* dc = image.Donne_pDC();
    if (!dc)
        return;
    const COLORREF c = static_cast<COLORREF>(couleur);
    // Width 3 runs k from -1 to 1, width 4 from -2 to 1.
    for (int k = -largeur / 2; k < largeur - largeur / 2; ++k)
    {
        dc->line({x - demiBras, y + k}, {x + demiBras, y + k}, c);
        dc->line({x + k, y - demiBras}, {x + k, y + demiBras}, c);
    }
    if (!ouvert)
        image.EndDrawGDI();
}

void DessineRectangle(CDib& image, const CRect& rect, unsigned long couleur)
{
    const bool ouvert = image.Donne_pDC() != nullptr;
    image.BeginDrawGDI();
    CDibDC* dc = image.Donne_pDC();
    if (!dc)
        return;
    // The first corner is repeated to close the outline.
    const platform::Point points[] = {{rect.left, rect.top},
                                      {rect.right, rect.top},
                                      {rect.right, rect.bottom},
                                      {rect.left, rect.bottom},
                                      {rect.left, rect.top}};
    dc->polyline(points, static_cast<COLORREF>(couleur));
    if (!ouvert)
        image.EndDrawGDI();
}

int LargeurPlume(int largeurImage)
{
    return largeurImage < 500 ? 1 : largeurImage < 1000 ? 2 : largeurImage < 1500 ? 3 : 4;
}

} // namespace croix
