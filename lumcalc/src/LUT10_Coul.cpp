/*
 * Groups a red, a green and a blue 10-bit curve, applies them to 24-bit images and stores them in
 * an INI section with one "red,green,blue" key per index. Assignment, composition and display are
 * passed on to the three CLUT10 members. The object also remembers a file and section name, which
 * reading and saving use when they are given null.
 */
#include "lumcalc/LUT10_Coul.h"

#include "Borne10.h"
#include "CleIni.h"

#include "rasterlib/Dib.h"
#include "rasterlib/LUT_Coul.h"
#include "rasterlib/LutColours.h"
#include "rasterlib/LutTriple.h"

#include "toolbase/Ini.h"
#include "toolbase/TexteNombre.h"

#include "platform/drawing_surface.h"

#include <algorithm>
#include <cstdio>

namespace
{

constexpr const char* ECHEC = "ECHEC";
constexpr const char* FORMAT_CLE = "RGB%d";

// The pieces of a value cut at ',', ';' and ':' (empty pieces skipped), at most three.
int decouper(const std::string& texte, int valeurs[3])
{
    // Stops after three numbers and ignores the rest: "10,,20;30" gives 10, 20 and 30. Slots
    // beyond the returned count are not written.
    int n = 0;
    std::size_t debut = 0;
    while (n < 3 && debut < texte.size())
    {
        const std::size_t fin = std::min(texte.find_first_of(",;:", debut), texte.size());
        if (fin > debut)
            valeurs[n++] = texte_nombre::LectureInt(texte.substr(debut, fin - debut));
        debut = fin + 1;
    }
    return n;
}

} // namespace

CLUT10_Coul::CLUT10_Coul() = default;

CLUT10_Coul::CLUT10_Coul(const CLUT10_Coul& other)
    : CPurify(other), m_LutRouge(other.m_LutRouge), m_LutVert(other.m_LutVert), m_LutBleu(other.m_LutBleu),
      m_strFichier(other.m_strFichier), m_strSection(other.m_strSection)
{
}

// The result of the read is not reported; a caller that needs it has to call Lecture_INI itself.
CLUT10_Coul::CLUT10_Coul(const char* file, const char* section)
    : m_strFichier(file ? file : ""), m_strSection(section ? section : SECTION_PAR_DEFAUT)
{
    Lecture_INI();
}

CLUT10_Coul::CLUT10_Coul(const CLUT10& red, const CLUT10& green, const CLUT10& blue)
    : m_LutRouge(red), m_LutVert(green), m_LutBleu(blue)
{
}

CLUT10_Coul::~CLUT10_Coul() = default;

// The curves are copied but not the file and section names, unlike in the copy constructor, so a
// later save with null arguments still goes to this object's own file.
CLUT10_Coul& CLUT10_Coul::operator=(const CLUT10_Coul& other)
{
    m_LutRouge = other.m_LutRouge;
    m_LutVert = other.m_LutVert;
    m_LutBleu = other.m_LutBleu;
    return *this;
}

CLUT10_Coul& CLUT10_Coul::operator=(const CLUT_Coul& lut8)
{
    m_LutRouge = lut8.m_LutRouge;
    m_LutVert = lut8.m_LutVert;
    m_LutBleu = lut8.m_LutBleu;
    return *this;
}

CLUT10_Coul& CLUT10_Coul::operator*=(const CLUT10_Coul& other)
{
    m_LutRouge *= other.m_LutRouge;
    m_LutVert *= other.m_LutVert;
    m_LutBleu *= other.m_LutBleu;
    return *this;
}

bool CLUT10_Coul::Process(CDib* dib) const
{
    if (!dib || !dib->IsOK() || dib->BitCount() != 24)
        return false;
    // The three 8-bit tables this triple amounts to, so the pixel loop is a plain look-up.
    unsigned char tables[3][256];
    // Blue comes first to match the byte order of the pixels.
    const CLUT10* courbes[3] = {&m_LutBleu, &m_LutVert, &m_LutRouge};
    for (int c = 0; c < 3; ++c)
    {
        // Level 100 reads entry 400; if that holds 500, the result is 500 / 4 = 125. Levels reach
        // index 1020 at most, and a 10-bit value divided by 4 fits a byte.
        for (int v = 0; v < 256; ++v)
            tables[c][v] = static_cast<unsigned char>(courbes[c]->Index(4 * v) / 4);
    }
    return lut_triple::Applique(dib, tables[0], tables[1], tables[2]);
}

// Names that are given replace the remembered ones even if the read then fails. A missing key or
// one with fewer than three numbers ends it with false, and the entries before that index have
// already been overwritten.
bool CLUT10_Coul::Lecture_INI(const char* file, const char* section)
{
    if (file)
        m_strFichier = file;
    if (section)
        m_strSection = section;
    CIni ini(m_strFichier.c_str(), m_strSection.c_str());
    for (int n = 0; n < CLUT10::TAILLE; ++n)
    {
        std::string texte;
        // ECHEC is passed as the default, so getting it back means the key has no value.
        ini.Donne(texte, lumcalc::FormateCle(FORMAT_CLE, n).c_str(), ECHEC);
        if (texte == ECHEC)
            return false;
        int valeurs[3] = {};
        if (decouper(texte, valeurs) < 3)
            return false;
        m_LutRouge.m_Lut[n] = borne10(valeurs[0]);
        m_LutVert.m_Lut[n] = borne10(valeurs[1]);
        m_LutBleu.m_Lut[n] = borne10(valeurs[2]);
    }
    return true;
}

void CLUT10_Coul::Sauvegarde_INI(const char* file, const char* section)
{
    if (file)
        m_strFichier = file;
    if (section)
        m_strSection = section;
    CIni ini(m_strFichier.c_str(), m_strSection.c_str());
    for (int n = 0; n < CLUT10::TAILLE; ++n)
    {
        // Three 16-bit numbers and two commas take at most 17 characters, so the buffer cannot
        // truncate them.
        char valeur[32];
        std::snprintf(valeur, sizeof valeur, "%d,%d,%d", m_LutRouge.m_Lut[n], m_LutVert.m_Lut[n],
                      m_LutBleu.m_Lut[n]);
        ini.Affecte(valeur, lumcalc::FormateCle(FORMAT_CLE, n).c_str());
    }
}

void CLUT10_Coul::Display(platform::DrawingSurface* surface, CRect* rect) const
{
    if (!surface || !rect)
        return;
    // The frame goes first so that the curves are drawn over it.
    lut_triple::DessineCadre(*surface, *rect);
    m_LutRouge.Display(surface, rect, lut_couleurs::COURBE_ROUGE);
    m_LutVert.Display(surface, rect, lut_couleurs::COURBE_VERTE);
    m_LutBleu.Display(surface, rect, lut_couleurs::COURBE_BLEUE);
}
