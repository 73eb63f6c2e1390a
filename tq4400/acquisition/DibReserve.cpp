/*
 * Lays a 24-bit bitmap over a buffer taken from a reserve. Prend sizes the pixels first and gives
 * up on 0, then takes the buffer and hands it to the constructor, which fills the header before
 * CDib receives its address. The bitmap keeps the buffer until it is destroyed.
 */
#include "acquisition/DibReserve.h"

#include <cstdint>

namespace
{
constexpr int BITS = 24;
// The largest pixel block a bitmap takes, as for the suite's own bitmaps.
constexpr std::uint64_t LIMITE = 0x7FFFFFFFull - CDib::TAILLE_ZONE_GARDE;
} // namespace

SEnteteDibReserve::SEnteteDibReserve(int largeur, int hauteur)
{
    BITMAPINFOHEADER& h = entete.bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = largeur;
    h.biHeight = hauteur;
    h.biPlanes = 1;
    h.biBitCount = BITS;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(CDibReserve::Taille(largeur, hauteur));
}

// Bases are built before members, so the buffer's address is read before std::move empties the
// pointer; swapping the two bases would give CDib an unfilled header.
CDibReserve::CDibReserve(int largeur, int hauteur, CReserveBuffers::Buffer buffer)
    : SEnteteDibReserve(largeur, hauteur), CDib(&entete, buffer->Donne_Donnees()),
      m_pBuffer(std::move(buffer))
{
}

std::size_t CDibReserve::Taille(int largeur, int hauteur)
{
    if (largeur <= 0 || hauteur <= 0 || largeur > DIMENSION_MAX || hauteur > DIMENSION_MAX)
        return 0;
    const std::uint64_t taille =
        static_cast<std::uint64_t>(ScanBytes(largeur, BITS)) * static_cast<std::uint64_t>(hauteur);
    return taille <= LIMITE ? static_cast<std::size_t>(taille) : 0;
}

std::unique_ptr<CDib> CDibReserve::Prend(CReserveBuffers* reserve, int largeur, int hauteur)
{
    const std::size_t taille = Taille(largeur, hauteur);
    if (taille == 0)
        return nullptr;
    CReserveBuffers::Buffer buffer = CReserveBuffers::Prend(reserve, static_cast<std::uint32_t>(taille));
    return std::unique_ptr<CDib>(new CDibReserve(largeur, hauteur, std::move(buffer)));
}
