#pragma once

#include <cstdint>
#include <memory>

class CBufferOctets;

// Per-pixel means of the infrared line over a buffer of 8-bit lines, optionally smoothed along
// the line. Each object is filled once (one Moyenne or Lisse); Libere keeps the pixel count, so
// a new measure needs a new object.
class CMoyenneLignesCCDIR
{
  public:
    CMoyenneLignesCCDIR() = default;
    ~CMoyenneLignesCCDIR() = default;

    CMoyenneLignesCCDIR(const CMoyenneLignesCCDIR&) = delete;
    CMoyenneLignesCCDIR& operator=(const CMoyenneLignesCCDIR&) = delete;

    bool Alloue(int nbPixels);
    // Means over the whole lines of the buffer after the first lignesIgnorees; a trailing
    // partial line is left out. Refused when no line is left after the skip.
    bool Moyenne(int nbPixels, const CBufferOctets* buffer, int lignesIgnorees);
    // Moving mean of another object's values over [i - w/2, i + w/2) (just i when w < 2).
    bool Lisse(const CMoyenneLignesCCDIR& source, int fenetre);
    void Remplit(std::uint32_t valeur);
    void Libere() { m_pValeurs.reset(); }

    int Donne_NbPixels() const { return m_NbPixels; }
    // One value per pixel, or null.
    const std::uint32_t* Donne_Valeurs() const { return m_pValeurs.get(); }
    // 0 outside the line or without values.
    std::uint32_t Donne_Valeur(int pixel) const;

  private:
    int m_NbPixels = 0;
    std::unique_ptr<std::uint32_t[]> m_pValeurs;
};
