#pragma once

#include "rasterlib/BitmapInfo.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// Checks of the header fields a bitmap's memory layout depends on, shared by
// the BMP reader and the packed-memory constructor.
namespace dib_format
{

// Palette entries a depth carries when biClrUsed is 0; nothing for an unsupported depth.
std::optional<int> palette_par_profondeur(int bits);

struct EnTeteValide
{
    int nbCouleurs;
    std::size_t tailleImage; // pitch x height, whatever biSizeImage says
};

// Nothing when the header cannot describe a bitmap of this library: size other
// than 40, unsupported depth, compressed rows, negative or oversized dimensions,
// a palette that does not fit in headerBytes.
std::optional<EnTeteValide> valider_en_tete(const BITMAPINFOHEADER& header, std::size_t headerBytes);

} // namespace dib_format
