#pragma once

#include "platform/Rect.h"

class CDib;

// What the sharpness tools compute, for the engine and for the tools on screen alike.
namespace nettete
{

// A zone's sharpness: the mean, over the zone, of each pixel's largest difference to its
// neighbours in the red + green + blue picture; 0 for a zone outside the picture.
double NetteteZone(const CDib& image, const CRect& zone);

// The magnification ratio: measured over expected distance, 0 without an expected distance.
double CoefG(double mesuree, double attendue);

// How far the white edge's mark at row y lies from the nearer top or bottom side of the picture.
int OffsetBordBlanc(int y, int hauteur);

} // namespace nettete
