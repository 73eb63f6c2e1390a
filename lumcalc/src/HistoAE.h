#pragma once

#include "lumcalc/AEParam.h"

#include "toolbase/Purify.h"

#include <cstdint>

class CDib;

// Histograms and per-slice colour sums of the exposure analyses.
class CHistoAE : public CPurify
{
  public:
    enum eCanal : int
    {
        eRouge = 0,
        eVert = 1,
        eBleu = 2,
        eGris = 3,
    };

    void Reset();
    // Adds every pixel inside the margin; images that are absent or not 24-bit are ignored.
    void Accumule(const CDib* image, int margin);
    // The 0.1 % points from below and from above; outputs stay as they were when no level qualifies.
    void PointsExtremes(eCanal canal, int& low, int& high) const;
    // Dark, medium and light slices of the 0.1 %-clipped grey range, cut at f1 and f2.
    STranches CalculTranches(float f1, float f2) const;
    // Each pixel goes to the first slice (dark, medium, light) that holds its grey.
    void AccumuleTranches(const CDib* image, const STranches& slices, int margin);
    // Per slice the mean red, green and blue (0 for an empty slice) and their grey.
    void MoyennesTranches(int means[3][3], int greys[3], int counts[3] = nullptr) const;

    std::int64_t Donne_Total() const { return m_Total; }
    // One histogram as 256 counts (saturated to int).
    void DonneHistogramme(eCanal canal, int out[256]) const;

  private:
    std::int64_t m_Histo[4][256] = {};
    std::int64_t m_Total = 0;
    std::int64_t m_Sommes[3][3] = {};
    std::int64_t m_NbTranche[3] = {};
};
