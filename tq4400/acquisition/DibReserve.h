#pragma once

#include <memory>

#include "acquisition/ReserveBuffers.h"
#include "rasterlib/Dib.h"

// The header of a bitmap laid over a reserve's buffer, made before the bitmap that points at it.
struct SEnteteDibReserve
{
    SEnteteDibReserve(int largeur, int hauteur);
    BITMAPINFO entete{};
};

// A 24-bit bitmap whose pixels lie in a buffer taken from a reserve: the buffer goes back with the
// bitmap, so that the photos of a scan render one after the other into one block. Its pixels are
// whatever the last user left: the rendering writes each of them.
class CDibReserve : private SEnteteDibReserve, public CDib
{
  public:
    // A bitmap of largeur x hauteur from reserve, or over a block of its own without a reserve; null
    // when the size is not a bitmap's.
    static std::unique_ptr<CDib> Prend(CReserveBuffers* reserve, int largeur, int hauteur);
    // The bytes the pixels of such a bitmap take (0 for a size that is not a bitmap's).
    static std::size_t Taille(int largeur, int hauteur);

    CDibReserve(const CDibReserve&) = delete;
    CDibReserve& operator=(const CDibReserve&) = delete;

  private:
    CDibReserve(int largeur, int hauteur, CReserveBuffers::Buffer buffer);

    CReserveBuffers::Buffer m_pBuffer;
};
