#pragma once

#include "lumcalc/LUT10.h"

#include <string>

class CDib;
class CLUT_Coul;

// A red, green and blue triple of 10-bit curves with the settings file and section
// it is kept in: 1024 keys "RGB<n>" = "red,green,blue".
class CLUT10_Coul : public CPurify
{
  public:
    static constexpr const char* SECTION_PAR_DEFAUT = "RGBLut";

    CLUT10_Coul();
    CLUT10_Coul(const CLUT10_Coul& other);
    // Identity curves, then read from the file (section "RGBLut" when none is given).
    CLUT10_Coul(const char* file, const char* section);
    CLUT10_Coul(const CLUT10& red, const CLUT10& green, const CLUT10& blue);
    ~CLUT10_Coul() override;

    // The curves only: file and section names stay.
    CLUT10_Coul& operator=(const CLUT10_Coul& other);
    CLUT10_Coul& operator=(const CLUT_Coul& lut8);
    CLUT10_Coul& operator*=(const CLUT10_Coul& other);

    // Each channel value v of a 24-bit bitmap becomes entry 4v / 4; false for any other bitmap.
    bool Process(CDib* dib) const;

    // A non-null file or section replaces the stored one first. Reading stops at the
    // first missing or incomplete key (false); the entries read so far stay.
    bool Lecture_INI(const char* file = nullptr, const char* section = nullptr);
    void Sauvegarde_INI(const char* file = nullptr, const char* section = nullptr);

    // A framed box with the three curves; rect shrinks by one pixel on every side.
    void Display(platform::DrawingSurface* surface, CRect* rect) const;

    const std::string& Donne_Fichier() const { return m_strFichier; }
    const std::string& Donne_Section() const { return m_strSection; }

    CLUT10 m_LutRouge;
    CLUT10 m_LutVert;
    CLUT10 m_LutBleu;

  private:
    std::string m_strFichier;
    std::string m_strSection = SECTION_PAR_DEFAUT;
};
