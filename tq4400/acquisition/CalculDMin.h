#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "image/DescripteurImage.h"

class CScannerTq4400;
struct ParamDecoup;

// The film's minimum density on negative film: in the band of the strip that holds the photos
// (widened by one inter-frame gap on each side), the level below which the darkest 2 % of the
// pixels of each channel lie.
class CCalculDMin
{
  public:
    static constexpr int NB_NIVEAUX = 1024;

    explicit CCalculDMin(CScannerTq4400* scanner);

    void Raz();
    // True when the three thresholds are non-zero.
    bool Calcule(const SDescripteurImage& image, const std::vector<SDescripteurImage>& cadres,
                 const ParamDecoup& decoupage);
    // Red, green, blue.
    std::array<std::int32_t, 3> Donne_Seuils() const { return m_Seuils; }
    // Debug output: marks the pixels under the thresholds in the image itself (pure red, green or
    // blue) and writes it with the histograms to the debug folder.
    void Marque(SDescripteurImage& image) const;

    const std::array<std::uint32_t, NB_NIVEAUX>& Donne_Histogramme(int canal) const
    {
        return m_Histogrammes[static_cast<std::size_t>(canal)];
    }
    std::int32_t Donne_PremiereLigne() const { return m_nPremiereLigne; }
    std::int32_t Donne_LigneFin() const { return m_nLigneFin; }
    std::int32_t Donne_NbPixels() const { return m_nNbPixels; }

  private:
    CScannerTq4400* m_pScanner;
    std::array<std::array<std::uint32_t, NB_NIVEAUX>, 3> m_Histogrammes{};
    std::int32_t m_nPremiereLigne = 0;
    std::int32_t m_nLigneFin = 0;
    std::int32_t m_nNbPixels = 0;
    std::array<std::int32_t, 3> m_Seuils{};
};
