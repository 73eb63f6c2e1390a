#include "rasterfx/Sharpness.h"

#include "Bitmap24.h"
#include "ClonesSimd.h"
#include "MasqueActivite.h"
#include "SharpnessTables.h"

#include "rasterlib/Dib.h"
#include "toolbase/Ini.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using sharpness::Plan;

// Smallest pictures whose first neighbourhood sums stay inside the picture.
constexpr int COTE_MIN_3X3 = 10;
constexpr int HAUTEUR_MIN_5X5 = 9;

// Luminance of one row, (blue + green + red) / 3 (what the division-by-3 table holds).
CLONES_SIMD void luminance_ligne(const unsigned char* __restrict p, unsigned char* __restrict l, int largeur)
{
    for (int x = 0; x < largeur; ++x, p += 3)
        l[x] = static_cast<unsigned char>((p[0] + p[1] + p[2]) / 3);
}

// Luminance rows of a picture in a ring, computed in order just before they are
// needed, while the colour rows they come from are still unchanged and in cache.
class AnneauLuminance
{
  public:
    static constexpr int LIGNES = 16;

    explicit AnneauLuminance(const CDib& dib)
        : m_Dib(dib), m_Largeur(dib.Width()), m_Hauteur(dib.Height()),
          m_Lignes(LIGNES * static_cast<std::size_t>(dib.Width()))
    {
    }

    void prepare_jusqua(int y)
    {
        for (; m_Prete <= std::min(y, m_Hauteur - 1); ++m_Prete)
            luminance_ligne(m_Dib.PixelPtr(0, m_Prete), ligne(m_Prete), m_Largeur);
    }
    Plan plan() const { return {m_Lignes.data(), m_Largeur, m_Largeur, m_Hauteur, LIGNES - 1}; }

  private:
    unsigned char* ligne(int y)
    {
        return m_Lignes.data() + static_cast<std::size_t>(y & (LIGNES - 1)) * m_Largeur;
    }

    const CDib& m_Dib;
    int m_Largeur;
    int m_Hauteur;
    std::vector<unsigned char> m_Lignes;
    int m_Prete = 0;
};

// The luminance halved as the bitmap halving does it (rows paired from the top of
// the picture), also in a ring of rows computed on demand.
class AnneauMoitie
{
  public:
    static constexpr int LIGNES = 8;

    explicit AnneauMoitie(AnneauLuminance& Y, int largeur, int hauteur)
        : m_Y(Y), m_HauteurY(hauteur), m_Largeur(largeur / 2), m_Hauteur(hauteur / 2),
          m_Lignes(LIGNES * static_cast<std::size_t>(largeur / 2))
    {
    }

    void prepare_jusqua(int j)
    {
        const Plan Y = m_Y.plan();
        for (; m_Prete <= std::min(j, m_Hauteur - 1); ++m_Prete)
        {
            const int haut = m_HauteurY - 1 - 2 * (m_Hauteur - 1 - m_Prete);
            m_Y.prepare_jusqua(haut);
            const unsigned char* __restrict a = Y.ligne(haut);
            const unsigned char* __restrict b = Y.ligne(haut - 1);
            unsigned char* __restrict d =
                m_Lignes.data() + static_cast<std::size_t>(m_Prete & (LIGNES - 1)) * m_Largeur;
            for (int i = 0; i < m_Largeur; ++i)
                d[i] = static_cast<unsigned char>((a[2 * i] + a[2 * i + 1] + b[2 * i] + b[2 * i + 1]) >> 2);
        }
    }
    Plan plan() const { return {m_Lignes.data(), m_Largeur, m_Largeur, m_Hauteur, LIGNES - 1}; }

  private:
    AnneauLuminance& m_Y;
    int m_HauteurY;
    int m_Largeur;
    int m_Hauteur;
    std::vector<unsigned char> m_Lignes;
    int m_Prete = 0;
};

// Scales every byte of a row by its pixel's gain, as the multiplication table does
// (min(g v / 64, 253)), leaving the bytes of pixels whose gain is 64 (1.0) as they are.
// Arithmetic instead of the table so that the loop vectorises.
CLONES_SIMD void appliquer_gains(unsigned char* __restrict p, const unsigned char* __restrict gains3, int n)
{
    // Every product fits 16 bits (255 x 255), which keeps eight bytes per vector lane group.
    for (int i = 0; i < n; ++i)
    {
        const std::uint16_t g = gains3[i];
        const std::uint16_t v = p[i];
        const std::uint16_t produit = static_cast<std::uint16_t>(static_cast<std::uint16_t>(g * v) >> 6);
        const std::uint16_t borne = produit < 253 ? produit : 253;
        p[i] = static_cast<unsigned char>(g == sharpness::GAIN_UNITE ? v : borne);
    }
}

// Local means of one row for columns x0 .. x1: (2 R + 1)^2 sums of Y divided by the
// window size (the division tables give the same, as no sum exceeds 255 times the size).
template <int R>
void moyennes_ligne(const Plan& Y, int y, int x0, int x1, sharpness::SommesColonnes<R>& sommes,
                    unsigned char* moyenne)
{
    sharpness::moyennes(R, sommes.centrees_sur(Y, y), x0, x1, moyenne);
}

} // namespace

CSharpness::CSharpness() = default;

CSharpness::CSharpness(const CSharpness& other)
    : CPurify(other), m_bSharpHR(other.m_bSharpHR), m_nSharpness(other.m_nSharpness),
      m_nSharpnessHR(other.m_nSharpnessHR), m_nSmooth(other.m_nSmooth), m_nThreshold(other.m_nThreshold)
{
}

CSharpness& CSharpness::operator=(const CSharpness& other)
{
    if (this != &other)
    {
        CPurify::operator=(other);
        m_bSharpHR = other.m_bSharpHR;
        m_nSharpness = other.m_nSharpness;
        m_nSharpnessHR = other.m_nSharpnessHR;
        m_nSmooth = other.m_nSmooth;
        m_nThreshold = other.m_nThreshold;
    }
    return *this;
}

CSharpness::~CSharpness() = default;

CSharpness& CSharpness::operator+=(const CSharpness& other)
{
    m_nSharpnessHR = m_nSharpnessHR * other.m_nSharpnessHR / NEUTRE;
    m_nSharpness = m_nSharpness * other.m_nSharpness / NEUTRE;
    m_nSmooth = m_nSmooth * other.m_nSmooth / NEUTRE;
    m_nThreshold = m_nThreshold * other.m_nThreshold / SEUIL_DEFAUT;
    return *this;
}

bool CSharpness::operator==(const CSharpness& other) const
{
    return m_bSharpHR == other.m_bSharpHR && m_nSharpness == other.m_nSharpness &&
           m_nSharpnessHR == other.m_nSharpnessHR && m_nSmooth == other.m_nSmooth &&
           m_nThreshold == other.m_nThreshold;
}

bool CSharpness::IsNull() const
{
    return ForceCourante() == NEUTRE && m_nSmooth == NEUTRE;
}

void CSharpness::Lecture_INI(const char* file, const char* section)
{
    CIni ini(file ? file : "", section ? section : "", eIniLecture);
    ini.Donne(&m_nSharpness, "SHARPNESS", NEUTRE);
    ini.Donne(&m_nSharpnessHR, "SHARPNESS_HIGHRES", m_nSharpness);
    ini.Donne(&m_nSmooth, "SMOOTH", NEUTRE);
    ini.Donne(&m_nThreshold, "THRESHOLD", SEUIL_DEFAUT);
}

void CSharpness::Sauvegarde_INI(const char* file, const char* section)
{
    CIni ini(file ? file : "", section ? section : "", eIniEcriture);
    ini.Affecte(m_nSharpness, "SHARPNESS");
    ini.Affecte(m_nSmooth, "SMOOTH");
    ini.Affecte(m_nThreshold, "THRESHOLD");
}

void CSharpness::SmoothSharpen(CDib* dib, int distance)
{
    if (IsNull())
        return;
    if (dib && dib->Width() >= LARGEUR_NOYAU_5X5)
        SmoothSharpenFlat5(dib, distance);
    else
        SmoothSharpenFlat3(dib, distance);
}

void CSharpness::SmoothSharpenFlat3(CDib* dib, int distance)
{
    if (!bitmap24(dib) || dib->Width() < COTE_MIN_3X3 || dib->Height() < COTE_MIN_3X3)
        return;
    const auto gains = sharpness::table_gain({ForceCourante(), m_nSmooth, m_nThreshold, distance});
    const sharpness::TablesFixes& t = sharpness::tables_fixes();

    const int W = dib->Width();
    const int H = dib->Height();
    AnneauLuminance Y(*dib);
    AnneauMoitie Yh(Y, W, H);
    const Plan planY = Y.plan();
    const bool toutTraiter = m_nSmooth != NEUTRE;

    // The half-resolution mask column follows x at half speed, stepping after each x with W - 1 - x odd.
    std::vector<int> colonneMasque(static_cast<std::size_t>(W), 0);
    for (int x = 2, mx = 1; x <= W - 2; ++x)
    {
        colonneMasque[x] = mx;
        if ((W - 1 - x) % 2 == 1)
            ++mx;
    }
    sharpness::SommesColonnes<1> sommes(W);
    std::vector<unsigned char> moyenne(static_cast<std::size_t>(W));
    // Each pixel's gain repeated for its three bytes.
    std::vector<unsigned char> gains3(3 * static_cast<std::size_t>(W));

    // Mask row j serves picture rows 2j and 2j + 1.
    // Mask row j needs half rows up to j + 2; the last rows of the picture are read after the mask's last
    // row.
    auto prepare = [&](int j)
    {
        Yh.prepare_jusqua(j + 2);
        if (j + 2 >= H / 2 - 1)
            Y.prepare_jusqua(H - 1);
    };
    sharpness::masque_par_lignes<1>(
        Yh.plan(), 2, 3, t.t3, prepare,
        [&](int j, const unsigned char* M)
        {
            for (int y = std::max(2 * j, 2); y <= std::min(2 * j + 1, H - 2); ++y)
            {
                moyennes_ligne<1>(planY, y, 2, W - 2, sommes, moyenne.data());
                const unsigned char* l = planY.ligne(y);
                for (int x = 2; x <= W - 2; ++x)
                {
                    const int v = M[colonneMasque[x]];
                    // With neutral smoothing only textured pixels change.
                    const unsigned char g =
                        !toutTraiter && v < 128 ? sharpness::GAIN_UNITE : gains->at(v >> 4, l[x], moyenne[x]);
                    gains3[3 * x] = gains3[3 * x + 1] = gains3[3 * x + 2] = g;
                }
                appliquer_gains(dib->PixelPtr(2, y), gains3.data() + 6, 3 * (W - 3));
            }
        });
}

void CSharpness::SmoothSharpenFlat5(CDib* dib, int distance)
{
    if (!bitmap24(dib) || dib->Width() < COTE_MIN_3X3 || dib->Height() < HAUTEUR_MIN_5X5)
        return;
    const auto gains = sharpness::table_gain({ForceCourante(), m_nSmooth, m_nThreshold, distance});
    const sharpness::TablesFixes& t = sharpness::tables_fixes();

    const int W = dib->Width();
    const int H = dib->Height();
    AnneauLuminance Y(*dib);
    const Plan planY = Y.plan();
    // Mask row y reads luminance rows up to y + 4; the kernel behind it reads nothing newer.
    auto prepare = [&](int y) { Y.prepare_jusqua(y + 5); };
    sharpness::SommesColonnes<2> sommes(W);
    std::vector<unsigned char> moyenne(static_cast<std::size_t>(W));
    // Each pixel's gain repeated for its three bytes.
    std::vector<unsigned char> gains3(3 * static_cast<std::size_t>(W));

    sharpness::masque_par_lignes<4>(planY, 5, 3, t.t5, prepare,
                                    [&](int y, const unsigned char* M)
                                    {
                                        if (y < 3 || y > H - 3)
                                            return;
                                        moyennes_ligne<2>(planY, y, 3, W - 3, sommes, moyenne.data());
                                        const unsigned char* l = planY.ligne(y);
                                        for (int x = 3; x <= W - 3; ++x)
                                        {
                                            const unsigned char g = gains->at(M[x] >> 4, l[x], moyenne[x]);
                                            gains3[3 * x] = gains3[3 * x + 1] = gains3[3 * x + 2] = g;
                                        }
                                        appliquer_gains(dib->PixelPtr(3, y), gains3.data() + 9, 3 * (W - 5));
                                    });
}
