/*
 * Keeps one table for each of red, green and blue, applies them to a bitmap, draws them, and loads
 * or saves them in an INI section. Each of the 256 levels is one key, RGB0 to RGB255, whose value
 * lists red, green and blue in that order; Sauvegarde_INI writes the form that Lecture_INI cuts up
 * again. The file and section names are remembered, so later calls may pass null for either.
 */
#include "rasterlib/LUT_Coul.h"

#include "rasterlib/Dib.h"

#include "rasterlib/LutColours.h"
#include "rasterlib/LutTriple.h"

#include "platform/drawing_surface.h"
#include "platform/profile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Marks a key that could not be read, since Lecture_INI tests the text and not the result of
// DonneValIni.
constexpr const char* ECHEC = "ECHEC";
constexpr DWORD TAILLE_TAMPON = 256;

std::string cle(int i)
{
    return "RGB" + std::to_string(i);
}

// The pieces of a value cut at ',', ';' and ':' (empty pieces skipped).
int decouper(const std::string& texte, int valeurs[3])
{
    int n = 0;
    std::size_t debut = 0;
    while (n < 3 && debut < texte.size())
    {
        // Without a further separator the piece runs to the end of the text. "10;20:30" gives 3
        // values, "12,,34" gives 2, and anything after the third is ignored.
        const std::size_t fin = std::min(texte.find_first_of(",;:", debut), texte.size());
        if (fin > debut)
            valeurs[n++] = std::atoi(texte.substr(debut, fin - debut).c_str());
        debut = fin + 1;
    }
    return n;
}

} // namespace

CLUT_Coul::CLUT_Coul() = default;

CLUT_Coul::CLUT_Coul(const CLUT_Coul& other)
    : m_LutRouge(other.m_LutRouge), m_LutVert(other.m_LutVert), m_LutBleu(other.m_LutBleu),
      m_strFichier(other.m_strFichier), m_strSection(other.m_strSection)
{
}

CLUT_Coul::CLUT_Coul(const char* file, const char* section)
    : m_strFichier(file ? file : ""), m_strSection(section ? section : SECTION_PAR_DEFAUT)
{
    // The names are already set, hence the null arguments. Levels that cannot be read keep what
    // the tables held.
    Lecture_INI(nullptr, nullptr, false);
}

CLUT_Coul::CLUT_Coul(const CLUT& red, const CLUT& green, const CLUT& blue)
    : m_LutRouge(red), m_LutVert(green), m_LutBleu(blue)
{
}

CLUT_Coul::~CLUT_Coul() = default;

// Copies the tables but not the file and section names, unlike the copy constructor: the target
// goes on saving to its own place.
CLUT_Coul& CLUT_Coul::operator=(const CLUT_Coul& other)
{
    m_LutRouge = other.m_LutRouge;
    m_LutVert = other.m_LutVert;
    m_LutBleu = other.m_LutBleu;
    return *this;
}

CLUT_Coul& CLUT_Coul::operator*=(const CLUT_Coul& other)
{
    m_LutRouge *= other.m_LutRouge;
    m_LutVert *= other.m_LutVert;
    m_LutBleu *= other.m_LutBleu;
    return *this;
}

bool CLUT_Coul::Process(CDib* dib) const
{
    // Blue goes first, the order in which the bytes of a 24-bit pixel are stored.
    return lut_triple::Applique(dib, m_LutBleu.m_Lut, m_LutVert.m_Lut, m_LutRouge.m_Lut);
}

void CLUT_Coul::Display(platform::DrawingSurface* surface, CRect* rect) const
{
    if (!surface || !rect)
        return;
    // Must come before the curves: it also shrinks the caller's rectangle by one pixel a side, so
    // they are drawn inside the frame.
    lut_triple::DessineCadre(*surface, *rect);
    m_LutRouge.Display(surface, rect, lut_couleurs::COURBE_ROUGE);
    m_LutVert.Display(surface, rect, lut_couleurs::COURBE_VERTE);
    m_LutBleu.Display(surface, rect, lut_couleurs::COURBE_BLEUE);
}

bool CLUT_Coul::DonneValIni(std::string& out, const char* key, const std::string& defaut, const char* section,
                            const char* file)
{
    char tampon[TAILLE_TAMPON] = {};
    GetPrivateProfileStringA(section, key, "", tampon, TAILLE_TAMPON, file);
    // An empty value is treated like a missing key and yields the default.
    if (tampon[0] != '\0')
    {
        out = tampon;
        return true;
    }
    out = defaut;
    return false;
}

// Returns true without interpolation only if all 256 levels gave three values. With interpolation
// the gaps are filled and the result is true, even when no key was found: the ends then become 0
// and 255 and the tables the identity.
bool CLUT_Coul::Lecture_INI(const char* file, const char* section, bool interpolate)
{
    if (file)
        m_strFichier = file;
    if (section)
        m_strSection = section;

    unsigned char* sorties[3] = {m_LutRouge.m_Lut, m_LutVert.m_Lut, m_LutBleu.m_Lut};
    bool lu[CLUT::TAILLE] = {};
    bool resultat = true;
    for (int i = 0; i < CLUT::TAILLE; ++i)
    {
        std::string texte;
        DonneValIni(texte, cle(i).c_str(), ECHEC, m_strSection.c_str(), m_strFichier.c_str());
        if (texte == ECHEC)
        {
            resultat = false;
            continue;
        }
        int valeurs[3] = {};
        const int n = decouper(texte, valeurs);
        // An incomplete line still sets its first channels, but its level is not marked as read,
        // so interpolation replaces all three.
        for (int c = 0; c < n; ++c)
            sorties[c][i] = static_cast<unsigned char>(valeurs[c]);
        if (n < 3)
            resultat = false;
        else
            lu[i] = true;
    }
    if (!interpolate)
        return resultat;

    // Level 0 needs a value as the left end of the first gap. It needs no mark, because the search
    // below starts at r + 1.
    if (!lu[0])
        for (unsigned char* s : sorties)
            s[0] = 0;
    if (!lu[CLUT::TAILLE - 1])
    {
        for (unsigned char* s : sorties)
            s[CLUT::TAILLE - 1] = 255;
        // This mark also stops the search for the next known level, which has no bound of its own.
        lu[CLUT::TAILLE - 1] = true;
    }
    for (int r = 0; r < CLUT::TAILLE - 1;)
    {
        int p = r + 1;
        while (!lu[p])
            ++p;
        // Fill the gap between known levels r and p, leaving both untouched.
        for (int j = r + 1; j < p; ++j)
        {
            for (unsigned char* s : sorties)
            {
                // Weighted by distance, then rounded to nearest: between 20 at level 10 and 41 at
                // level 14, level 12 gets (20 * 2 + 41 * 2) / 4 = 30.5, stored as 31.
                const double v =
                    (static_cast<double>(s[r]) * (p - j) + static_cast<double>(s[p]) * (j - r)) / (p - r);
                s[j] = static_cast<unsigned char>(std::floor(v + 0.5));
            }
        }
        r = p;
    }
    return true;
}

bool CLUT_Coul::Sauvegarde_INI(const char* file, const char* section)
{
    if (file)
        m_strFichier = file;
    if (section)
        m_strSection = section;
    // The 256 keys go in one rewrite of the file: key by key, a large settings file is rewritten 256 times
    // and another process could read a table half written.
    platform::ProfilePairs cles;
    cles.reserve(CLUT::TAILLE);
    for (int i = 0; i < CLUT::TAILLE; ++i)
    {
        char valeur[32];
        std::snprintf(valeur, sizeof valeur, "%d,%d,%d", m_LutRouge.m_Lut[i], m_LutVert.m_Lut[i],
                      m_LutBleu.m_Lut[i]);
        cles.emplace_back(cle(i), valeur);
    }
    const bool ecrite = platform::profile_write_keys(m_strFichier, m_strSection, cles);
    // All-null arguments are the Win32 way to flush cached INI data. The method's result is that
    // of the key writing, not of this call.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_strFichier.c_str());
    return ecrite;
}
