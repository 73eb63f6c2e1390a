#pragma once

#include <string>

#include "image/DescripteurImage.h"

class CBufferOctets;
class CDib;
struct CImage3x16Planar;

// Debug dumps of the driver's internal images, and a loader of image files. Bitmaps are filled and
// read with their first row in memory at the top of the picture.

// Raw 16-bit planes (red, green, blue) of a packed image: the centred band of lignes lines, or all
// of them with 0. The third argument is not used.
void EcritImageBrute16(const SDescripteurImage& image, const std::string& chemin, int inutilise, int lignes);
// The planar image cropped to largeur x hauteur around its centre (0 = all), plane by plane.
void EcritPlanarBrut(const CImage3x16Planar& image, const std::string& chemin, int largeur, int hauteur);
// The descriptor's bytes as they are.
void EcritBufferBrut(const SDescripteurImage& image, const std::string& chemin);
// The bitmap of a buffer of packed words, written as BMP.
void CreeDib24DepuisBuffer(const CBufferOctets* buffer, int largeur, int hauteur, const std::string& chemin,
                           bool echelle);
// Integral-density planes (IS16) of a packed image or of a planar image.
void EcritImageIS16(const SDescripteurImage& image, const std::string& chemin);
void EcritPlanarIS16(const CImage3x16Planar& image, const std::string& chemin);
// A new bitmap from a JPEG file (reduced by 2, 4 or 8 to fit the maxima when both are given) or a
// BMP file; null when the file cannot be read. The extension decides, compared whole.
CDib* ChargeImage(const std::string& chemin, int largeurMax, int hauteurMax);
