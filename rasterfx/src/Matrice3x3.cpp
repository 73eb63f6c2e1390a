/*
 * Applies a 3 x 3 colour matrix in place to 24-bit pictures, one output channel per matrix row and
 * one input channel per column. Nine tables of 256 floats hold each input value already multiplied
 * by its coefficient, so a pixel needs additions instead of products. Coefficients come from
 * single assignments or an INI section, and both routes refresh the tables. The identity gets no
 * tables of its own, because the pixel pass returns before reading them.
 */
#include "rasterfx/Matrice3x3.h"

#include "rasterlib/Dib.h"
#include "toolbase/Ini.h"

#include <cmath>
#include <cstring>
#include <string>

namespace
{

// The letter is the input column and the digit added later is the output row: G0 is the share of
// green in red.
constexpr const char* CLES_COLONNES[3] = {"R", "G", "B"};

bool indexValide(int row, int column)
{
    return row >= 0 && row < 3 && column >= 0 && column < 3;
}

// Halves go to even; NaN and anything below 0 give 0.
unsigned char arrondiBorne(float v)
{
    // Written as a negated test because every ordered comparison with NaN is false.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<unsigned char>(std::nearbyint(v));
}

} // namespace

CMatrice3x3::CMatrice3x3()
{
    Identite();
}

CMatrice3x3::CMatrice3x3(const CMatrice3x3& other) : CPurify(other)
{
    std::memcpy(m_Coef, other.m_Coef, sizeof m_Coef);
    std::memcpy(m_LutLignes, other.m_LutLignes, sizeof m_LutLignes);
}

CMatrice3x3::CMatrice3x3(const char* file, const char* section)
{
    Identite();
    Lecture_INI(file, section);
}

CMatrice3x3& CMatrice3x3::operator=(const CMatrice3x3& other)
{
    // memcpy must not be given overlapping blocks, so self-assignment is skipped.
    if (this != &other)
    {
        CPurify::operator=(other);
        std::memcpy(m_Coef, other.m_Coef, sizeof m_Coef);
        std::memcpy(m_LutLignes, other.m_LutLignes, sizeof m_LutLignes);
    }
    return *this;
}

CMatrice3x3::~CMatrice3x3() = default;

void CMatrice3x3::Identite()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m_Coef[r][c] = r == c ? 1.0f : 0.0f;
    std::memset(m_LutLignes, 0, sizeof m_LutLignes);
}

bool CMatrice3x3::EstIdentite() const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m_Coef[r][c] != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

void CMatrice3x3::AffecteCoefficient(float value, int row, int column)
{
    if (!indexValide(row, column))
        return;
    m_Coef[row][column] = value;
    CalculeLutLignes();
}

float CMatrice3x3::DonneCoefficient(int row, int column) const
{
    return indexValide(row, column) ? m_Coef[row][column] : 0.0f;
}

// Must follow any change to m_Coef, since the pixel sums read only the tables.
void CMatrice3x3::CalculeLutLignes()
{
    if (EstIdentite())
        return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int v = 0; v < 256; ++v)
                m_LutLignes[r][c][v] = static_cast<float>(v) * m_Coef[r][c];
}

bool CMatrice3x3::Lecture_INI(const char* file, const char* section)
{
    CIni ini(file ? file : "", section ? section : SECTION_PAR_DEFAUT, eIniLecture);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            const std::string cle = CLES_COLONNES[c] + std::to_string(r);
            double valeur = 0.0;
            const double defaut = r == c ? 1.0 : 0.0;
            // A failed read gives the identity value for that coefficient, and the method still
            // returns true.
            if (!ini.Echange(valeur, defaut, cle.c_str()))
                valeur = defaut;
            m_Coef[r][c] = static_cast<float>(valeur);
        }
    }
    CalculeLutLignes();
    return true;
}

void CMatrice3x3::Sauvegarde_INI(const char* file, const char* section)
{
    CIni ini(file ? file : "", section ? section : SECTION_PAR_DEFAUT, eIniEcriture);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            ini.Affecte(static_cast<double>(m_Coef[r][c]), (CLES_COLONNES[c] + std::to_string(r)).c_str());
}

bool CMatrice3x3::Process(CDib* dib) const
{
    // Tested before the picture, so the identity succeeds even with a null dib.
    if (EstIdentite())
        return true;
    if (!dib || !dib->IsOK() || dib->BitCount() != 24 || dib->Width() <= 0 || dib->Height() <= 0)
        return false;
    const int largeur = dib->Width();
    const int hauteur = dib->Height();
    for (int y = 0; y < hauteur; ++y)
    {
        unsigned char* p = dib->PixelPtr(0, y);
        for (int x = 0; x < largeur; ++x, p += 3)
        {
            // All three inputs are read before any is overwritten, as each output may depend on
            // all of them.
            const int rouge = p[2];
            const int vert = p[1];
            const int bleu = p[0];
            unsigned char sortie[3];
            for (int r = 0; r < 3; ++r)
            {
                // With row 0 at 0.5, 0.25, 0.25, red 200, green 100 and blue 50 give 100 + 25 +
                // 12.5 = 137.5, stored as 138.
                const long double somme = static_cast<long double>(m_LutLignes[r][0][rouge]) +
                                          m_LutLignes[r][1][vert] + m_LutLignes[r][2][bleu];
                sortie[r] = arrondiBorne(static_cast<float>(somme));
            }
            p[2] = sortie[0];
            p[1] = sortie[1];
            p[0] = sortie[2];
        }
    }
    return true;
}
