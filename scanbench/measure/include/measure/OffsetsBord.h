#pragma once

#include "platform/Rect.h"

namespace offsets
{

// The distance of a black edge at column x from the picture's nearer side: x +
// 30 in the left half (x < width / 2), x - width - 30 (negative) in the right.
int DecalageHorizontal(int x, int largeur);

// The frame drawn inside a picture: (0, 0, width - 1, height - 1) moved in by
// half of 3 % of each size on each side (integer arithmetic).
CRect CadreInterieur(int largeur, int hauteur);

// |expected - measured| rounded to the nearest multiple of 8, positive when the
// measured position is below the expected one (smaller), negative otherwise;
// 0 while either position is 0 (not entered).
int DecalageVertical(int attendue, int mesuree);

} // namespace offsets

class CDib;

namespace croix
{

// A cross drawn into the picture through its drawing surface: a horizontal
// and a vertical line of demiBras on each side of the centre (GDI lines: the
// end pixel is not drawn), each a band of largeur pixels centred on its line.
// Colour as red | green << 8 | blue << 16.
void DessineCroix(CDib& image, int x, int y, int demiBras, int largeur, unsigned long couleur);
// The rectangle's outline as a closed five-point line.
void DessineRectangle(CDib& image, const CRect& rect, unsigned long couleur);
// The pen width for a picture width: 1 below 500, 2 below 1000, 3 below 1500, else 4.
int LargeurPlume(int largeurImage);

} // namespace croix
