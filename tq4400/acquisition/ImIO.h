#pragma once

#include <cstddef>
#include <string>

#include "acquisition/ReserveBuffers.h"

class CBufferOctets;
class CDib;

// Colour orders of a bitmap's pixel bytes.
constexpr int IMIO_COULEUR_RGB = 1;
constexpr int IMIO_COULEUR_BGR = 2;

// JPEG output of the scanned photos: a rendered 24-bit bitmap encoded in memory (YCbCr with 2x2
// chroma subsampling), and encoded buffers written to files.
class CImIO
{
  public:
    // The file's first row is the bitmap's top row (its last in memory, bottom-up as every bitmap
    // of the suite), so outside viewers show it as the program does. A buffer of reserve (one of its own
    // without), or null (logged) when the bitmap is missing, not 24-bit, or cannot be encoded. Encodings
    // never overlap.
    static CReserveBuffers::Buffer BuildBufJPG(const CDib* dib, int qualite, int ordreCouleur,
                                               CReserveBuffers* reserve = nullptr);
    // The most bytes the JPEG of a largeur x hauteur bitmap takes.
    static std::size_t TailleMaxJPG(int largeur, int hauteur);
    // True when the whole buffer is in the file. It is written beside the file under a temporary
    // name and renamed over it, so a failure (full disk, unwritable folder) is logged and leaves any
    // earlier file of that name as it was and no partial file behind.
    static bool SauveBuffer(const std::string& chemin, const CBufferOctets* buffer);
    // BuildBufJPG, then SauveBuffer; false when either fails.
    static bool SauveJpeg(const std::string& chemin, const CDib* dib, int qualite, int ordreCouleur);
};
