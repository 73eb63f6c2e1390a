/*
 * Finds the film's neutral centre, the colour offset that ProcessLutPhoto later passes to the
 * photo calculation. CalculCentreNeutre makes up to three passes over the valid photos: a
 * histogram to place the brightness limits, a second one to average the colours within them, and a
 * weighted mean of what colour remains once the film mask is removed. The sum of mask and
 * remainder goes to m_NeutreFilm, the remainder alone to the parameters.
 */
#include "lumcalc/AE_Film.h"

#include "HistoAE.h"
#include "PoidsCouleur.h"
#include "ZoneAnalyse.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

constexpr int MARGE_MASQUE = 10;
constexpr int MARGE_PIXELS = 5;
constexpr float FRACTION_CLAIRE = 0.99f;

template <typename Action>
void pourChaqueValide(const CPhotoAEArray& photos, std::size_t first, std::size_t end, Action action)
{
    // The end index is exclusive and is cut to the array's size.
    end = std::min(end, photos.size());
    for (std::size_t i = first; i < end; ++i)
    {
        const CPhotoAE* photo = photos[i];
        if (photo && photo->Donne_bValide() && lumcalc::Est24Bits(photo->Donne_pDibPrescanAnalyse()))
            action(*photo->Donne_pDibPrescanAnalyse());
    }
}

int tronque(double value)
{
    // Drops the fraction towards zero, 3.7 giving 3 and -3.7 giving -3, within the limits of int.
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

void CAE_Film::CalculCentreNeutre(const CPhotoAEArray& photos, std::size_t first, std::size_t end)
{
    // The film mask: the mean colour of the darkest SeuilMasque percent of the film's greys.
    CHistoAE histo;
    pourChaqueValide(photos, first, end, [&](const CDib& image) { histo.Accumule(&image, MARGE_MASQUE); });
    // The setting is a percentage: 10 becomes 0.10.
    const STranches tranches =
        histo.CalculTranches(static_cast<float>(m_pAEParam->GetSeuilMasque() / 100.0), FRACTION_CLAIRE);
    histo.Reset();
    pourChaqueValide(photos, first, end,
                     [&](const CDib& image) { histo.AccumuleTranches(&image, tranches, MARGE_MASQUE); });
    int moyennes[3][3];
    int gris[3];
    histo.MoyennesTranches(moyennes, gris);
    const double m0 = (moyennes[0][0] + moyennes[0][1] + moyennes[0][2]) / 3.0;
    double teinte[3] = {0.0, 0.0, 0.0};
    int masque[3] = {0, 0, 0};
    // Without film analysis, as for positives, the mask stays zero and only the remainder counts.
    if (m_pAEParam->GetbAnalyseFilm())
    {
        for (int c = 0; c < 3; ++c)
        {
            teinte[c] = moyennes[0][c] - m0;
            masque[c] = tronque(teinte[c]);
        }
    }

    double sommes[3] = {0.0, 0.0, 0.0};
    double poids = 0.0;
    // With no boundary there are no weights: poids stays 0 and df becomes 0 below.
    if (m_pBoundaryFilm)
    {
        const CBoundary& boundary = *m_pBoundaryFilm;
        pourChaqueValide(photos, first, end,
                         [&](const CDib& image)
                         {
                             const lumcalc::ZoneAnalyse zone(image.Width(), image.Height(), MARGE_PIXELS);
                             for (int y = zone.y0; y < zone.y1; ++y)
                             {
                                 const unsigned char* p = image.PixelPtrTopLeft(zone.x0, y);
                                 for (int x = zone.x0; x < zone.x1; ++x, p += 3)
                                 {
                                     const int g = lumcalc::Gris(p);
                                     const int chroma[3] = {p[2] - g - masque[0], p[1] - g - masque[1],
                                                            p[0] - g - masque[2]};
                                     const double w =
                                         lumcalc::PoidsChroma(boundary, chroma[0], chroma[1], chroma[2]);
                                     for (int c = 0; c < 3; ++c)
                                         sommes[c] += chroma[c] * w;
                                     // The divisor sums square roots of the weights: one pixel of
                                     // chroma 8 and weight 0.25 adds 2 above and 0.5 here, giving
                                     // 4. The max keeps a negative weight out of sqrt.
                                     poids += std::sqrt(std::max(w, 0.0));
                                 }
                             }
                         });
    }

    float df[3];
    for (int c = 0; c < 3; ++c)
    {
        df[c] = poids != 0.0 ? static_cast<float>(sommes[c] / poids) : 0.0f;
        // Uses the mask before truncation: 12.6 plus 1.7 gives 14.
        m_NeutreFilm[c] = tronque(teinte[c] + df[c]);
    }
    m_pAEParam->SetDF(df);
}
