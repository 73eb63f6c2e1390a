#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class CDib;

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
    std::uint32_t* pPixels = nullptr; // packed words from AlloueMots, owned by whoever holds the descriptor
};

// The words a descriptor owns come from pixel memory, so that a strip takes the block the last strip
// freed. Not cleared; at least one word; LibereMots takes null.
std::uint32_t* AlloueMots(std::size_t nb);
void LibereMots(std::uint32_t* mots);
struct SLibereMots
{
    void operator()(std::uint32_t* mots) const { LibereMots(mots); }
};
using MotsPropres = std::unique_ptr<std::uint32_t[], SLibereMots>;

// Whether the descriptor really holds its width x height packed words within its byte size.
bool ImageValide(const SDescripteurImage& image);
// Fills the first largeur x hauteur pixels of a 24-bit bitmap from packed words (the blue field of 12 bits,
// or of 10 when depuisBuffer); echelle takes each channel's 8 high bits, else its value up to 255.
void RempliDib(CDib& dib, const std::uint32_t* mots, int largeur, int hauteur, bool echelle,
               bool depuisBuffer);
// A new 24-bit bitmap of the packed image, owned by the caller; null when it cannot be made.
CDib* CreeDibDepuisImage(const SDescripteurImage& image, bool echelle);
void EcritDibDepuisImage(const SDescripteurImage& image, const std::string& chemin, bool echelle);
