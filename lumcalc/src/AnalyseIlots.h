#pragma once

#include "lumcalc/AEParam.h"

#include "ZoneAnalyse.h"

#include <cstdint>
#include <vector>

class CDib;

// Bright islands of a photo (sky, backlight): 4-connected regions above a grey
// threshold inside 5 % margins. Islands that touch the frame edges are damped
// toward a target grey so they do not pull the exposure; small ones are damped in
// proportion to the strongest damping applied to a large one.
class CAnalyseIlots
{
  public:
    struct SReglages
    {
        int TailleLimIlot = 25;
        int SeuilAlgoCiel = 10;
        int AmortissementCJ = 75;
        EAlgoPoidsCJ AlgoPoidsCJ = eAlgoPoidsCJ_DoubleContact;
    };

    // The image must be 24-bit; it is modified in place.
    CAnalyseIlots(CDib& image, const SReglages& settings);

    // True when one large island covers more than SeuilAlgoCiel percent of the image.
    bool Analyse(int threshold, int targetGrey);

  private:
    enum eEtat : std::uint8_t
    {
        eLibre = 0,
        eEnCours = 1,
        ePondere = 2,
        eAmorti = 3,
        eEcarte = 9,
    };
    static constexpr std::uint8_t POIDS_NEUTRE = 128;

    struct SIlot
    {
        int nb = 0;
        int x0 = 0;
        int y0 = 0;
        int x1 = 0; // inclusive
        int y1 = 0; // inclusive
    };

    unsigned char* Pixel(int x, int y) const;
    int GrisPixel(int x, int y) const;
    std::size_t Indice(int x, int y) const { return static_cast<std::size_t>(y) * m_Largeur + x; }
    SIlot Remplit(int x, int y, int threshold);
    int PoidsGrandIlot(const SIlot& ilot);
    void Marque(const SIlot& ilot, eEtat from, eEtat to);
    void PondereUniforme(const SIlot& ilot, int weight);
    void Amortit(const SIlot& ilot, int targetGrey, double factor);

    CDib& m_Image;
    SReglages m_Reglages;
    int m_Largeur;
    int m_Hauteur;
    lumcalc::ZoneAnalyse m_Zone;
    std::vector<std::uint8_t> m_Etats;
    std::vector<std::uint8_t> m_Poids;
    std::vector<std::pair<int, int>> m_Pile;
};
