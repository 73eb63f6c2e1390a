#include "rasterfx/Sharpness.h"

#include "SharpnessTables.h"
#include "SommesFenetre.h"

#include "rasterlib/Dib.h"
#include "toolbase/Ini.h"

#include <cstdlib>
#include <vector>

namespace
{

using sharpness::Plan;
using sharpness::pour_chaque_somme;

// Smallest pictures whose first neighbourhood sums stay inside the picture.
constexpr int COTE_MIN_3X3 = 10;
constexpr int HAUTEUR_MIN_5X5 = 9;

bool bitmap24(const CDib* dib)
{
    return dib && dib->IsOK() && dib->BitCount() == 24 && dib->Width() > 0 && dib->Height() > 0;
}

Plan plan(const CDib& dib)
{
    return {dib.GetBits(), static_cast<int>(dib.Pitch()), static_cast<int>(dib.Width()),
            static_cast<int>(dib.Height())};
}

Plan plan(const std::vector<unsigned char>& v, int largeur, int hauteur)
{
    return {v.data(), largeur, largeur, hauteur};
}

// Luminance of every pixel, (blue + green + red) / 3, in an 8-bit bitmap of the same size.
CDib luminance(const CDib& dib, const sharpness::TablesFixes& t)
{
    CDib Y(dib.Width(), dib.Height(), 8);
    if (!Y.IsOK())
        return Y;
    for (int y = 0; y < dib.Height(); ++y)
    {
        const unsigned char* p = dib.PixelPtr(0, y);
        unsigned char* l = Y.PixelPtr(0, y);
        for (int x = 0; x < dib.Width(); ++x, p += 3)
            l[x] = t.div3[p[0] + p[1] + p[2]];
    }
    return Y;
}

// Local contrast relative to local brightness: the mean absolute deviation from
// the local mean (meanRadius window, 5 x 5 average of the deviation) through a
// ratio table. 0 in flat areas, up to 255 in textured ones.
std::vector<unsigned char> masque(const Plan& L, int rayonMoyenne, int bordMoyenne, int bordMasque,
                                  const std::array<std::array<unsigned char, 256>, 256>& ratio)
{
    const int w = L.largeur;
    const int h = L.hauteur;
    const std::size_t taille = static_cast<std::size_t>(w) * h;
    std::vector<unsigned char> A(taille, 0);
    std::vector<unsigned char> D(taille, 0);
    std::vector<unsigned char> M(taille, 0);
    const int cote = 2 * rayonMoyenne + 1;
    const int surface = cote * cote;
    pour_chaque_somme(L, rayonMoyenne, bordMoyenne, h - 1 - bordMoyenne, bordMoyenne, w - 1 - bordMoyenne,
                      [&](int x, int y, int somme) {
                          const std::size_t i = static_cast<std::size_t>(y) * w + x;
                          const int a = somme / surface;
                          A[i] = static_cast<unsigned char>(a);
                          D[i] = static_cast<unsigned char>(std::abs(a - L.at(x, y)));
                      });
    pour_chaque_somme(plan(D, w, h), 2, bordMasque, h - 1 - bordMasque, bordMasque, w - 1 - bordMasque,
                      [&](int x, int y, int somme) {
                          const std::size_t i = static_cast<std::size_t>(y) * w + x;
                          M[i] = ratio[somme / 25][A[i]];
                      });
    return M;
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

    const CDib Y = luminance(*dib, t);
    CDib Yh(Y);
    if (!Y.IsOK() || !Yh.Moyennage2x2())
        return;
    const Plan planY = plan(Y);
    const Plan planYh = plan(Yh);
    const std::vector<unsigned char> M = masque(planYh, 1, 2, 3, t.t3);

    const int W = planY.largeur;
    const int H = planY.hauteur;
    const bool toutTraiter = m_nSmooth != NEUTRE;
    // The half-resolution mask column follows x at half speed, stepping after each x with W - 1 - x odd.
    int mx = 1;
    int ligneCourante = -1;
    pour_chaque_somme(planY, 1, 2, H - 2, 2, W - 2, [&](int x, int y, int somme) {
        if (y != ligneCourante)
        {
            ligneCourante = y;
            mx = 1;
        }
        const int v = M[static_cast<std::size_t>(y / 2) * planYh.largeur + mx];
        if ((W - 1 - x) % 2 == 1)
            ++mx;
        // With neutral smoothing only textured pixels change.
        if (!toutTraiter && v < 128)
            return;
        const unsigned char g = gains->at(v >> 4, planY.at(x, y), t.div9[somme]);
        if (g == sharpness::GAIN_UNITE)
            return;
        unsigned char* p = dib->PixelPtr(x, y);
        const auto& mul = t.mul[g];
        p[0] = mul[p[0]];
        p[1] = mul[p[1]];
        p[2] = mul[p[2]];
    });
}

void CSharpness::SmoothSharpenFlat5(CDib* dib, int distance)
{
    if (!bitmap24(dib) || dib->Width() < COTE_MIN_3X3 || dib->Height() < HAUTEUR_MIN_5X5)
        return;
    const auto gains = sharpness::table_gain({ForceCourante(), m_nSmooth, m_nThreshold, distance});
    const sharpness::TablesFixes& t = sharpness::tables_fixes();

    const CDib Y = luminance(*dib, t);
    if (!Y.IsOK())
        return;
    const Plan planY = plan(Y);
    const std::vector<unsigned char> M = masque(planY, 4, 5, 3, t.t5);

    const int W = planY.largeur;
    const int H = planY.hauteur;
    pour_chaque_somme(planY, 2, 3, H - 3, 3, W - 3, [&](int x, int y, int somme) {
        const int v = M[static_cast<std::size_t>(y) * W + x];
        const unsigned char g = gains->at(v >> 4, planY.at(x, y), t.div25[somme]);
        if (g == sharpness::GAIN_UNITE)
            return;
        unsigned char* p = dib->PixelPtr(x, y);
        const auto& mul = t.mul[g];
        p[0] = mul[p[0]];
        p[1] = mul[p[1]];
        p[2] = mul[p[2]];
    });
}
