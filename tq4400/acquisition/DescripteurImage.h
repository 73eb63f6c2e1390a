#pragma once

#include <cstdint>

// The driver's descriptor of strips, frames and documents. A prescan strip is stored column by
// column along the film: nLargeur words across it per column, dwHauteur columns along it.
struct SDescripteurImage
{
    std::int32_t nDebut = 0;    // first line of a frame on the strip, 0 for a whole buffer
    std::int32_t nFin = 0;      // the line after the last line of a frame
    std::uint32_t dwTaille = 0; // bytes
    std::int32_t nLargeur = 0;  // pixels across
    std::int32_t dwHauteur = 0; // lines along the film
    double dQualite = 0.0;
    std::uint32_t* pPixels = nullptr; // packed words, owned by whoever holds the descriptor
};
