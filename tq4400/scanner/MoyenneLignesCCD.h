#pragma once

#include <cstdint>
#include <memory>

class CBufferOctets;

// Per-pixel means of the three channels over a buffer of CCD lines, optionally smoothed along
// the line. Each object is filled once (one CalculeMoyenne or Lisse), then thrown away.
class CMoyenneLignesCCD
{
  public:
    CMoyenneLignesCCD() = default;
    ~CMoyenneLignesCCD() = default;

    CMoyenneLignesCCD(const CMoyenneLignesCCD&) = delete;
    CMoyenneLignesCCD& operator=(const CMoyenneLignesCCD&) = delete;

    bool Alloue(int nbPixels);
    // Means over the lines of the buffer after the first lignesIgnorees; the buffer must hold
    // more lines than that.
    bool CalculeMoyenne(int nbPixels, const CBufferOctets* buffer, int lignesIgnorees);
    // Moving mean of another object's values over [i - w/2, i + w/2) (just i when w < 2).
    bool Lisse(const CMoyenneLignesCCD& source, int fenetre);

    int Donne_NbPixels() const { return m_NbPixels; }
    // Pixel count x 3 values (channel 0, 1, 2 of each pixel), or null.
    const std::uint32_t* Donne_Valeurs() const { return m_pValeurs.get(); }
    std::uint32_t Donne_Valeur(int pixel, int canal) const;

  private:
    int m_NbPixels = 0;
    std::unique_ptr<std::uint32_t[]> m_pValeurs;
};
