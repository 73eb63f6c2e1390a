/*
 * Flood-fills bright islands and pulls their pixels toward a target grey, in place. Analyse scans
 * the zone twice: first it weights and damps islands of at least TailleLimIlot pixels, then it
 * takes the smaller ones with a weight derived from the lowest one found. The helpers share
 * m_Etats and m_Poids, one byte per pixel: Remplit leaves an island in eEnCours, weighting moves
 * it to ePondere and Amortit to eAmorti, so they must run in that order.
 */
#include "AnalyseIlots.h"

#include "rasterlib/Dib.h"

#include <algorithm>

namespace
{

constexpr int MARGE_ILOTS = 5;

} // namespace

// Keeps a reference to the image, which must outlive this object. m_Zone is built from m_Largeur
// and m_Hauteur, so they have to stay declared before it.
CAnalyseIlots::CAnalyseIlots(CDib& image, const SReglages& settings)
    : m_Image(image), m_Reglages(settings), m_Largeur(image.Width()), m_Hauteur(image.Height()),
      m_Zone(m_Largeur, m_Hauteur, MARGE_ILOTS)
{
}

unsigned char* CAnalyseIlots::Pixel(int x, int y) const
{
    return m_Image.PixelPtrTopLeft(x, y);
}

int CAnalyseIlots::GrisPixel(int x, int y) const
{
    return lumcalc::Gris(Pixel(x, y));
}

bool CAnalyseIlots::Analyse(int threshold, int targetGrey)
{
    if (!lumcalc::Est24Bits(&m_Image) || m_Zone.Largeur() == 0 || m_Zone.Hauteur() == 0)
        return false;
    const std::size_t taille = static_cast<std::size_t>(m_Largeur) * m_Hauteur;
    m_Etats.assign(taille, eLibre);
    m_Poids.assign(taille, POIDS_NEUTRE);

    bool ciel = false;
    int plusPetitPoids = POIDS_NEUTRE;
    const double amortissement = m_Reglages.AmortissementCJ / 100.0;
    for (int y = m_Zone.y0; y < m_Zone.y1; ++y)
    {
        for (int x = m_Zone.x0; x < m_Zone.x1; ++x)
        {
            const SIlot ilot = Remplit(x, y, threshold);
            if (ilot.nb == 0)
                continue;
            if (ilot.nb < m_Reglages.TailleLimIlot)
            {
                // Even a rejected island must leave eEnCours: the helpers recognise the current
                // island by that state alone within its bounding box.
                Marque(ilot, eEnCours, eEcarte);
                continue;
            }
            plusPetitPoids = std::min(plusPetitPoids, PoidsGrandIlot(ilot));
            // The share is of the whole image, margins included, and truncated: with SeuilAlgoCiel
            // at 10, an island covering 10.9 percent gives 10 and is not sky.
            if (static_cast<std::int64_t>(ilot.nb) * 100 / static_cast<std::int64_t>(taille) >
                m_Reglages.SeuilAlgoCiel)
                ciel = true;
            Amortit(ilot, targetGrey, amortissement);
        }
    }

    // Makes the small islands fillable again, once the lowest weight of the large ones is final.
    // Damped pixels stay eAmorti and are not filled twice.
    std::replace(m_Etats.begin(), m_Etats.end(), static_cast<std::uint8_t>(eEcarte),
                 static_cast<std::uint8_t>(eLibre));

    for (int y = m_Zone.y0; y < m_Zone.y1; ++y)
    {
        for (int x = m_Zone.x0; x < m_Zone.x1; ++x)
        {
            const SIlot ilot = Remplit(x, y, threshold);
            if (ilot.nb == 0)
                continue;
            if (ilot.nb >= m_Reglages.TailleLimIlot)
            {
                Marque(ilot, eEnCours, eEcarte);
                continue;
            }
            PondereUniforme(ilot, plusPetitPoids * ilot.nb / m_Reglages.TailleLimIlot +
                                      (POIDS_NEUTRE - plusPetitPoids));
            Amortit(ilot, targetGrey, 1.0);
        }
    }

    m_Etats.clear();
    m_Poids.clear();
    return ciel;
}

// Uses an explicit stack, so a large island cannot exhaust the call stack. A pixel joins if it is
// free and strictly brighter than threshold; a start pixel that fails gives nb = 0. The inclusive
// box may also enclose pixels of other islands.
CAnalyseIlots::SIlot CAnalyseIlots::Remplit(int x, int y, int threshold)
{
    SIlot ilot;
    ilot.x0 = ilot.x1 = x;
    ilot.y0 = ilot.y1 = y;
    m_Pile.clear();
    m_Pile.emplace_back(x, y);
    while (!m_Pile.empty())
    {
        const auto [px, py] = m_Pile.back();
        m_Pile.pop_back();
        if (px < m_Zone.x0 || px >= m_Zone.x1 || py < m_Zone.y0 || py >= m_Zone.y1)
            continue;
        std::uint8_t& etat = m_Etats[Indice(px, py)];
        if (etat != eLibre || GrisPixel(px, py) <= threshold)
            continue;
        etat = eEnCours;
        ++ilot.nb;
        ilot.x0 = std::min(ilot.x0, px);
        ilot.x1 = std::max(ilot.x1, px);
        ilot.y0 = std::min(ilot.y0, py);
        ilot.y1 = std::max(ilot.y1, py);
        // Pushed in reverse so the right neighbour is visited first, then left, up and down.
        m_Pile.emplace_back(px, py + 1);
        m_Pile.emplace_back(px, py - 1);
        m_Pile.emplace_back(px - 1, py);
        m_Pile.emplace_back(px + 1, py);
    }
    return ilot;
}

// The weight falls as contact with the zone's left, right and top edges grows; the bottom is not
// counted. With DoubleContact, 25 pixels on the left edge of a zone 100 high give f = 0.5 and
// weight 64; half an edge gives 0, full damping.
int CAnalyseIlots::PoidsGrandIlot(const SIlot& ilot)
{
    int nl = 0;
    int nr = 0;
    int nt = 0;
    int grisMin = 255;
    int grisMax = 0;
    for (int y = ilot.y0; y <= ilot.y1; ++y)
    {
        for (int x = ilot.x0; x <= ilot.x1; ++x)
        {
            if (m_Etats[Indice(x, y)] != eEnCours)
                continue;
            nl += x == m_Zone.x0;
            nr += x == m_Zone.x1 - 1;
            nt += y == m_Zone.y0;
            const int g = GrisPixel(x, y);
            grisMin = std::min(grisMin, g);
            grisMax = std::max(grisMax, g);
        }
    }
    const double h = m_Zone.Hauteur();
    const double w = m_Zone.Largeur();
    const double fl = nl / h;
    const double fr = nr / h;
    const double ft = nt / w;
    double f = 0.0;
    switch (m_Reglages.AlgoPoidsCJ)
    {
    case eAlgoPoidsCJ_DoubleContact:
        f = 2.0 * std::max({0.0, fl, fr, ft});
        break;
    case eAlgoPoidsCJ_Contact:
        f = std::max({0.0, fl, fr, ft});
        break;
    case eAlgoPoidsCJ_SommeContacts:
        f = (nl + nr + nt) / std::max(h, w);
        break;
    default:
        break;
    }
    const int poids = static_cast<int>((1.0 - std::min(f, 1.0)) * POIDS_NEUTRE);

    // With five contacts or fewer the pixels get weights for which Amortit changes nothing, yet
    // poids is still returned and can lower the minimum kept by Analyse.
    if (nl + nr + nt > 5)
    {
        PondereUniforme(ilot, poids);
        return poids;
    }
    // Barely touching the edges: the island's brightest part is left alone.
    const int seuilClair = (grisMin + 2 * grisMax) / 3;
    for (int y = ilot.y0; y <= ilot.y1; ++y)
    {
        for (int x = ilot.x0; x <= ilot.x1; ++x)
        {
            const std::size_t i = Indice(x, y);
            if (m_Etats[i] != eEnCours)
                continue;
            m_Etats[i] = ePondere;
            m_Poids[i] = GrisPixel(x, y) > seuilClair ? 255 : 192;
        }
    }
    return poids;
}

void CAnalyseIlots::Marque(const SIlot& ilot, eEtat from, eEtat to)
{
    for (int y = ilot.y0; y <= ilot.y1; ++y)
    {
        for (int x = ilot.x0; x <= ilot.x1; ++x)
        {
            std::uint8_t& etat = m_Etats[Indice(x, y)];
            if (etat == from)
                etat = to;
        }
    }
}

void CAnalyseIlots::PondereUniforme(const SIlot& ilot, int weight)
{
    for (int y = ilot.y0; y <= ilot.y1; ++y)
    {
        for (int x = ilot.x0; x <= ilot.x1; ++x)
        {
            const std::size_t i = Indice(x, y);
            if (m_Etats[i] != eEnCours)
                continue;
            m_Etats[i] = ePondere;
            m_Poids[i] = static_cast<std::uint8_t>(std::clamp(weight, 0, 255));
        }
    }
}

// The three channels get the same truncated shift: grey 220, target 120, factor 0.75 and weight 64
// give -100 * 0.75 * 0.5, so -37. Above POIDS_NEUTRE the sign would flip and push pixels away from
// the target, so those are skipped.
void CAnalyseIlots::Amortit(const SIlot& ilot, int targetGrey, double factor)
{
    for (int y = ilot.y0; y <= ilot.y1; ++y)
    {
        for (int x = ilot.x0; x <= ilot.x1; ++x)
        {
            const std::size_t i = Indice(x, y);
            if (m_Etats[i] != ePondere)
                continue;
            m_Etats[i] = eAmorti;
            const int w = m_Poids[i];
            if (w > POIDS_NEUTRE)
                continue;
            unsigned char* p = Pixel(x, y);
            const int a = static_cast<int>((targetGrey - lumcalc::Gris(p)) * factor * (1.0 - w / 128.0));
            for (int c = 0; c < 3; ++c)
                p[c] = lumcalc::Octet(p[c] + a);
        }
    }
}
