#pragma once

#include "rasterlib/LUT.h"

#include <string>

class CDib;

// A red, green and blue triple of look-up tables, applied to 24-bit bitmaps and
// kept in an INI section as 256 keys "RGB<input>" = "red,green,blue".
class CLUT_Coul
{
  public:
    static constexpr const char* SECTION_PAR_DEFAUT = "RGBLut";

    CLUT_Coul();
    CLUT_Coul(const CLUT_Coul& other);
    CLUT_Coul(const char* file, const char* section);
    CLUT_Coul(const CLUT& red, const CLUT& green, const CLUT& blue);
    virtual ~CLUT_Coul();

    // The tables only: file name and section stay.
    CLUT_Coul& operator=(const CLUT_Coul& other);
    CLUT_Coul& operator*=(const CLUT_Coul& other);

    bool Process(CDib* dib) const;
    // A framed box with the three curves; rect shrinks by one pixel on every side.
    void Display(platform::DrawingSurface* surface, CRect* rect) const;

    // A non-null file or section replaces the stored one first.
    bool Lecture_INI(const char* file, const char* section, bool interpolate);
    // False when the table could not be written (a missing folder, a read-only file, a full disk): the file
    // then keeps the table it had.
    bool Sauvegarde_INI(const char* file, const char* section);

    const std::string& Donne_Fichier() const { return m_strFichier; }
    const std::string& Donne_Section() const { return m_strSection; }

    CLUT m_LutRouge;
    CLUT m_LutVert;
    CLUT m_LutBleu;

  protected:
    static bool DonneValIni(std::string& out, const char* key, const std::string& defaut, const char* section,
                            const char* file);

  private:
    std::string m_strFichier;
    std::string m_strSection = SECTION_PAR_DEFAUT;
};
