/*
 * Gathers grey and colour statistics over the inner zone of 24-bit images, in two stages. Accumule
 * fills the histograms, CalculTranches derives three grey slices from them, and AccumuleTranches
 * then goes through the pixels again to sum colours per slice for MoyennesTranches. Both
 * accumulating methods add to what is there, so Reset must come before an unrelated analysis.
 */
#include "HistoAE.h"

#include "ZoneAnalyse.h"

#include <algorithm>
#include <climits>

using lumcalc::Gris;

void CHistoAE::Reset()
{
    std::fill(&m_Histo[0][0], &m_Histo[0][0] + 4 * 256, 0);
    m_Total = 0;
    std::fill(&m_Sommes[0][0], &m_Sommes[0][0] + 9, 0);
    std::fill(std::begin(m_NbTranche), std::end(m_NbTranche), 0);
}

void CHistoAE::Accumule(const CDib* image, int margin)
{
    if (!lumcalc::Est24Bits(image))
        return;
    const lumcalc::ZoneAnalyse zone(image->Width(), image->Height(), margin);
    for (int y = zone.y0; y < zone.y1; ++y)
    {
        // The pointer is fetched anew for each row because DIB rows can be padded. Bytes run blue,
        // green, red.
        const unsigned char* p = image->PixelPtrTopLeft(zone.x0, y);
        for (int x = zone.x0; x < zone.x1; ++x, p += 3)
        {
            ++m_Histo[eBleu][p[0]];
            ++m_Histo[eVert][p[1]];
            ++m_Histo[eRouge][p[2]];
            ++m_Histo[eGris][Gris(p)];
            ++m_Total;
        }
    }
}

void CHistoAE::DonneHistogramme(eCanal canal, int out[256]) const
{
    for (int v = 0; v < 256; ++v)
        out[v] = static_cast<int>(std::min<std::int64_t>(m_Histo[canal][v], INT_MAX));
}

// The comparison is strict: with 50000 pixels, a level qualifies once more than 50 lie at or
// beyond it. With no pixels nothing qualifies, so callers must preset both outputs.
void CHistoAE::PointsExtremes(eCanal canal, int& low, int& high) const
{
    const std::int64_t* histo = m_Histo[canal];
    std::int64_t cumul = 0;
    for (int v = 0; v < 256; ++v)
    {
        cumul += histo[v];
        if (cumul * 1000 > m_Total)
        {
            low = v;
            break;
        }
    }
    cumul = 0;
    for (int v = 255; v >= 0; --v)
    {
        cumul += histo[v];
        if (cumul * 1000 > m_Total)
        {
            high = v;
            break;
        }
    }
}

// For lo = 20, hi = 220 and cuts 0.25 and 0.75 the slices are 20-70, 70-170 and 170-220. An empty
// histogram leaves the full range 0-255.
STranches CHistoAE::CalculTranches(float f1, float f2) const
{
    int lo = 0;
    int hi = 255;
    PointsExtremes(eGris, lo, hi);
    const double etendue = hi - lo;
    const int coupe1 = static_cast<int>(lo + static_cast<double>(f1) * etendue);
    const int coupe2 = static_cast<int>(lo + static_cast<double>(f2) * etendue);
    return STranches{STranche{lo, coupe1}, STranche{coupe1, coupe2}, STranche{coupe2, hi}};
}

void CHistoAE::AccumuleTranches(const CDib* image, const STranches& slices, int margin)
{
    if (!lumcalc::Est24Bits(image))
        return;
    const lumcalc::ZoneAnalyse zone(image->Width(), image->Height(), margin);
    for (int y = zone.y0; y < zone.y1; ++y)
    {
        const unsigned char* p = image->PixelPtrTopLeft(zone.x0, y);
        for (int x = zone.x0; x < zone.x1; ++x, p += 3)
        {
            const int g = Gris(p);
            for (int t = 0; t < 3; ++t)
            {
                // Neighbouring slices share a bound, so the break keeps a grey of 70 from counting
                // twice. Greys beyond the clipped range enter no slice.
                if (g >= slices[t].Bas && g <= slices[t].Haut)
                {
                    m_Sommes[t][0] += p[2];
                    m_Sommes[t][1] += p[1];
                    m_Sommes[t][2] += p[0];
                    ++m_NbTranche[t];
                    break;
                }
            }
        }
    }
}

void CHistoAE::MoyennesTranches(int means[3][3], int greys[3], int counts[3]) const
{
    for (int t = 0; t < 3; ++t)
    {
        for (int c = 0; c < 3; ++c)
            means[t][c] = m_NbTranche[t] ? static_cast<int>(m_Sommes[t][c] / m_NbTranche[t]) : 0;
        // The plain average of three truncated means; counts tells an empty slice from a black
        // one.
        greys[t] = (means[t][0] + means[t][1] + means[t][2]) / 3;
        if (counts)
            counts[t] = static_cast<int>(m_NbTranche[t]);
    }
}
