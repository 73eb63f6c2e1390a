/*
 * Locates a slide's window in a scanned image and cuts it out. Localise averages densities into
 * one profile across the image and one along it, turns both into edge strengths, and looks in each
 * for two opposite edges about the expected distance apart. The midpoints form the centre that
 * Extrait takes to copy the window into a new, turned picture. The profiles are members rewritten
 * by each Localise call, while the two tables are filled once by the constructor.
 */
#include "acquisition/DetecteurFenetreDiapo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{

constexpr float PENTE_DENSITE = 0.0024926686f; // 2.55 / 1023
constexpr float TIERS = 0.33333334f;

// The central difference of a profile in percent of its largest absolute value; all zero when the
// profile does not vary.
void ProfilContours(std::vector<float>& profil)
{
    const std::size_t n = profil.size();
    if (n < 3)
    {
        std::fill(profil.begin(), profil.end(), 0.0f);
        return;
    }
    // Kept apart from the profile because writing in place would spoil values the next differences
    // still need, and the scale is known only after the whole pass. The profile 10, 10, 60, 60
    // gives the differences 50, 50 and ends as 0, 100, 100, 0.
    std::vector<float> ecarts(n - 2);
    float maximum = 0.0f;
    for (std::size_t k = 0; k + 2 < n; ++k)
    {
        ecarts[k] = profil[k + 2] - profil[k];
        maximum = std::max(maximum, std::fabs(ecarts[k]));
    }
    profil.front() = 0.0f;
    profil.back() = 0.0f;
    for (std::size_t k = 0; k + 2 < n; ++k)
        profil[k + 1] = maximum > 0.0f ? ecarts[k] * 100.0f / maximum : 0.0f;
}

} // namespace

CDetecteurFenetreDiapo::CDetecteurFenetreDiapo()
{
    for (int i = 0; i < NB_POIDS; ++i)
    {
        // The weight for a pair whose distance is i pixels off the expected one. Up to 9 pixels
        // the clamp holds it at 100; at 10 the exponent is -1 and the weight about 89, then it
        // falls steadily.
        const float exposant = static_cast<float>(100 - i) * 1.1f - 100.0f;
        const float poids = 100.0f * std::pow(1.12f, exposant);
        m_Poids[static_cast<std::size_t>(i)] = std::clamp(poids, 0.0f, 100.0f);
    }
    for (int i = 0; i < NB_DENSITES; ++i)
    {
        // Level 0 maps to 0 and level 1023 to 1020, rising quickly at first and then flattening.
        // The table must reach index 1023, the highest that DensitePixel looks up.
        const float transmis = 1023.0f / std::pow(10.0f, static_cast<float>(i) * PENTE_DENSITE);
        const auto densite = 1023 - static_cast<std::int32_t>(std::lround(transmis));
        m_Densites[static_cast<std::size_t>(i)] = std::clamp(densite, 0, 1023);
    }
}

float CDetecteurFenetreDiapo::DensitePixel(std::uint32_t pixel) const
{
    const std::uint32_t premier = pixel >> 22;
    const std::uint32_t second = (pixel >> 12) & 0x3FF;
    const std::uint32_t troisieme = std::min<std::uint32_t>(pixel & 0xFFF, 1023);
    return static_cast<float>(m_Densites[premier] + m_Densites[second] + m_Densites[troisieme]) * TIERS;
}

void CDetecteurFenetreDiapo::CalculeProfils(const SDescripteurImage& image)
{
    const int lignes = std::max(image.dwHauteur, 0);
    const int colonnes = std::max(image.nLargeur, 0);
    m_ProfilX.assign(static_cast<std::size_t>(colonnes), 0.0f);
    m_ProfilY.assign(static_cast<std::size_t>(lignes), 0.0f);
    if (!image.pPixels)
        return;
    const int ligneDebut = static_cast<int>(lignes * 0.1);
    const int ligneFin = static_cast<int>(lignes * 0.9);
    const int colonneDebut = static_cast<int>(colonnes * 0.1);
    const int colonneFin = static_cast<int>(colonnes * 0.9);
    for (int r = 0; r < lignes; ++r)
    {
        const std::uint32_t* ligne = image.pPixels + static_cast<std::size_t>(r) * colonnes;
        const bool dansBandeX = r >= ligneDebut && r < ligneFin;
        for (int c = 0; c < colonnes; ++c)
        {
            const float densite = DensitePixel(ligne[c]);
            if (dansBandeX)
                m_ProfilX[static_cast<std::size_t>(c)] += densite;
            if (c >= colonneDebut && c < colonneFin)
                m_ProfilY[static_cast<std::size_t>(r)] += densite;
        }
    }
    // Images too small for a band keep their sums rather than dividing by zero.
    if (ligneFin > ligneDebut)
        for (float& v : m_ProfilX)
            v /= static_cast<float>(ligneFin - ligneDebut);
    if (colonneFin > colonneDebut)
        for (float& v : m_ProfilY)
            v /= static_cast<float>(colonneFin - colonneDebut);
}

std::array<int, 2> CDetecteurFenetreDiapo::CherchePaire(const std::vector<float>& profil, int attendu) const
{
    const int n = static_cast<int>(profil.size());
    float meilleur = 0.0f;
    std::array<int, 2> paire{0, 0};
    // Distances from 100 below to 99 above the expected one are tried, without going under 0.
    for (int d = std::max(attendu - 100, 0); d <= attendu + 99; ++d)
    {
        const float poids = m_Poids[static_cast<std::size_t>(std::min(std::abs(attendu - d), NB_POIDS - 1))];
        for (int q = 0; q < n - d; ++q)
        {
            // The minus sign makes the score positive only when one edge rises and the other
            // falls, as the two sides of a window do. Edges of 80 and -90 at a distance 5 pixels
            // off score 7200 * 100.
            const float score =
                -(profil[static_cast<std::size_t>(q)] * profil[static_cast<std::size_t>(q + d)]) * poids;
            // On equal scores the first pair found stays, and with no opposite edges the result
            // remains 0, 0.
            if (score > meilleur)
            {
                meilleur = score;
                paire = {q, q + d};
            }
        }
    }
    return paire;
}

SCentreFenetreDiapo CDetecteurFenetreDiapo::Localise(const SDescripteurImage& image,
                                                     const TaillePhoto& taille)
{
    CalculeProfils(image);
    ProfilContours(m_ProfilY);
    ProfilContours(m_ProfilX);
    // The photo's height lies across the image and its length along the lines, hence the crossed
    // sizes.
    const auto [x1, x2] = CherchePaire(m_ProfilX, taille.dwHauteur);
    const auto [y1, y2] = CherchePaire(m_ProfilY, taille.dwLongueur);
    return {(x1 + x2) / 2, (y1 + y2) / 2};
}

bool CDetecteurFenetreDiapo::Extrait(const SDescripteurImage& image, SCentreFenetreDiapo centre,
                                     const TaillePhoto& taille, SDescripteurImage& record, bool miroir) const
{
    const int w = taille.dwLongueur;
    const int h = taille.dwHauteur;
    const int lignes = image.dwHauteur;
    if (w <= 0 || h <= 0 || !image.pPixels || lignes < w)
        return false;
    int debut = std::max(centre.nY - static_cast<int>(static_cast<unsigned>(w) / 2u), 0);
    int fin = debut + w;
    // Near the end, the window slides back instead of shrinking: with 200 lines, a length of 120
    // and a centre at 190, it becomes 80 to 200. The earlier test that lignes is at least w keeps
    // debut from going negative.
    if (fin > lignes)
    {
        fin = lignes;
        debut = lignes - w;
    }
    // The cut reads w runs of h pixels from the first row on: never past the image's pixels.
    const auto premier =
        static_cast<std::size_t>(debut) * static_cast<std::size_t>(std::max(image.nLargeur, 0));
    const std::size_t nbPixels = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    const std::size_t total =
        static_cast<std::size_t>(lignes) * static_cast<std::size_t>(std::max(image.nLargeur, 0));
    if (premier + nbPixels > total)
        return false;

    auto* pixels = AlloueMots(nbPixels);
    const std::uint32_t* source = image.pPixels + premier;
    for (int i = 0; i < w; ++i)
    {
        // Run i of the source becomes column i of the result, which swaps rows and columns. With
        // miroir the columns are filled from the right, so for w = 4 run 0 lands in column 3.
        const int colonne = miroir ? w - 1 - i : i;
        for (int j = 0; j < h; ++j)
            pixels[static_cast<std::size_t>(colonne) + static_cast<std::size_t>(j) * w] =
                source[static_cast<std::size_t>(i) * h + j];
    }
    // The record is written only after every check has passed, so a false return leaves it
    // untouched. Its former pPixels is replaced without being freed.
    record.nDebut = debut;
    record.nFin = fin;
    record.dwTaille = static_cast<std::uint32_t>(nbPixels * 4);
    record.nLargeur = w;
    record.dwHauteur = h;
    record.dQualite = 100.0;
    record.pPixels = pixels;
    return true;
}
