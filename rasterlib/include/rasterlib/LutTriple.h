#pragma once

#include "platform/Rect.h"

class CDib;
namespace platform
{
class DrawingSurface;
}

// What the colour look-up table triples of every depth share: the raised frame of
// their box and the pass of a 24-bit bitmap through one 8-bit table per channel.
namespace lut_triple
{

// Draws the frame on the edge of `rect` and shrinks `rect` to the inside.
void DessineCadre(platform::DrawingSurface& surface, CRect& rect);

// Each pixel's blue, green and red sample through its channel's 256-entry table;
// false (nothing changed) unless the bitmap is a valid 24-bit one.
bool Applique(CDib* dib, const unsigned char* bleu, const unsigned char* vert, const unsigned char* rouge);

} // namespace lut_triple
