/*
 * Decides from the header fields alone whether a bitmap can be laid out in memory, and computes
 * its palette count and image size. The checks in valider_en_tete build on one another: the depth
 * is known before the palette is counted, and the dimensions are bounded before the size is
 * multiplied out.
 */
#include "DibFormat.h"

#include "rasterlib/Dib.h"

namespace dib_format
{

namespace
{
// biSizeImage is a 32-bit field and offsets are taken as long: stay well inside both.
constexpr std::uint64_t TAILLE_IMAGE_MAX = 0x7FFFFFFFull - CDib::TAILLE_ZONE_GARDE;
constexpr DWORD PALETTE_MAX = 256;
} // namespace

std::optional<int> palette_par_profondeur(int bits)
{
    switch (bits)
    {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    case 24:
    case 32:
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<EnTeteValide> valider_en_tete(const BITMAPINFOHEADER& h, std::size_t headerBytes)
{
    if (h.biSize != sizeof(BITMAPINFOHEADER) || headerBytes < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    const auto parDefaut = palette_par_profondeur(h.biBitCount);
    if (!parDefaut)
        return std::nullopt;
    const bool bitfields32 = h.biCompression == BI_BITFIELDS && h.biBitCount == 32;
    if (h.biCompression != BI_RGB && !bitfields32)
        return std::nullopt;
    if (h.biWidth < 0 || h.biHeight < 0 || h.biWidth > CDib::DIMENSION_MAX ||
        h.biHeight > CDib::DIMENSION_MAX)
        return std::nullopt;
    const DWORD maxCouleurs = h.biBitCount <= 8 ? (1u << h.biBitCount) : PALETTE_MAX;
    if (h.biClrUsed > maxCouleurs)
        return std::nullopt;
    const int nbCouleurs = h.biClrUsed != 0 ? static_cast<int>(h.biClrUsed) : *parDefaut;
    // The palette must lie inside the bytes given: 8 bits with biClrUsed 0 needs 40 + 4 * 256 =
    // 1064 of them.
    if (sizeof(BITMAPINFOHEADER) + 4u * static_cast<std::size_t>(nbCouleurs) > headerBytes)
        return std::nullopt;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits give (120 + 31) >> 5 = 4 words, so 16 bytes.
    const std::uint64_t pitch = ((static_cast<std::uint64_t>(h.biWidth) * h.biBitCount + 31) >> 5) * 4;
    const std::uint64_t taille = pitch * static_cast<std::uint64_t>(h.biHeight);
    if (taille > TAILLE_IMAGE_MAX)
        return std::nullopt;
    return EnTeteValide{nbCouleurs, static_cast<std::size_t>(taille)};
}

} // namespace dib_format
