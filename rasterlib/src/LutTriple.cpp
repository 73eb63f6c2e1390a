/*
 * Applies three byte tables to the pixels of a 24-bit bitmap in place, and draws the raised frame
 * around a curve display.
 */
#include "rasterlib/LutTriple.h"

#include "rasterlib/Dib.h"
#include "rasterlib/LutColours.h"

#include "platform/drawing_surface.h"

namespace lut_triple
{

// Draws a one-pixel frame and then shrinks rect by that pixel on each side, so the caller can draw
// inside it. The light edges stop one pixel short, leaving the top right and bottom left corners
// to the dark ones.
void DessineCadre(platform::DrawingSurface& surface, CRect& rect)
{
    const platform::Rect r{rect.left, rect.top, rect.right, rect.bottom};
    surface.fillRect({r.left, r.top, r.right - 1, r.top + 1}, lut_couleurs::CADRE_CLAIR);
    surface.fillRect({r.left, r.top, r.left + 1, r.bottom - 1}, lut_couleurs::CADRE_CLAIR);
    surface.fillRect({r.right - 1, r.top, r.right, r.bottom}, lut_couleurs::CADRE_SOMBRE);
    surface.fillRect({r.left, r.bottom - 1, r.right, r.bottom}, lut_couleurs::CADRE_SOMBRE);
    rect.left += 1;
    rect.top += 1;
    rect.right -= 1;
    rect.bottom -= 1;
}

namespace
{

// The __restrict promise lets the compiler handle several pixels at once; it holds only while none
// of the tables overlaps the row being written.
void AppliqueLigne(unsigned char* __restrict p, int largeur, const unsigned char* __restrict bleu,
                   const unsigned char* __restrict vert, const unsigned char* __restrict rouge)
{
    for (int x = 0; x < largeur; ++x, p += 3)
    {
        p[0] = bleu[p[0]];
        p[1] = vert[p[1]];
        p[2] = rouge[p[2]];
    }
}

} // namespace

// Returns false and changes nothing unless the bitmap is OK and 24 bits deep. Rows are fetched one
// by one through PixelPtr, so their padding is never touched.
bool Applique(CDib* dib, const unsigned char* bleu, const unsigned char* vert, const unsigned char* rouge)
{
    if (!dib || !dib->IsOK() || dib->BitCount() != 24)
        return false;
    // The bitmap's size read once: the pixel stores could change it as far as the compiler knows.
    const int largeur = dib->Width();
    const int hauteur = dib->Height();
    for (int y = 0; y < hauteur; ++y)
        AppliqueLigne(dib->PixelPtr(0, y), largeur, bleu, vert, rouge);
    return true;
}

} // namespace lut_triple
