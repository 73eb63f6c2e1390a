/*
 * Turns the difference between a measured and an expected value into opposite turns of the two
 * film carrier screws, and words them as instructions. Calcule picks the limits for the carrier
 * kind, computes the turns in fine or coarse mode, and builds the text from them. The tolerance
 * check is separate and reads its percentages from the INI file on each call.
 */
#include "measure/FilmCarrierScrewAdjustment.h"

#include "toolbase/IniLecture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{

// Limits for one carrier kind. The dead band widens both maximum differences; the ascending seuils
// separate the quarter-turn steps of the fine mode.
struct SPasseVue
{
    int ecartMaxFin;
    int ecartMaxGros;
    int bandeMorte;
    int pixelsParTour;
    int seuils[4];
};

constexpr SPasseVue kPassesVues[CFilmCarrierScrewAdjustment::NB_TYPES_PASSE_VUE] = {
    {19, 38, 7, 21, {4, 9, 14, 19}},
    {12, 12, 2, 6, {3, 4, 5, 6}},
    {10, 10, 2, 5, {1, 2, 3, 4}},
    {5, 5, 10, 5, {1, 2, 3, 4}},
};

// Any other kind handles nothing.
constexpr SPasseVue kPasseVueInconnue = {-1, -1, -1, -1, {-1, -1, -1, -1}};

// The fallback's limits add up to -2, so Calcule refuses whatever difference comes with an unknown
// kind.
const SPasseVue& PasseVue(int kind)
{
    return kind >= 0 && kind < CFilmCarrierScrewAdjustment::NB_TYPES_PASSE_VUE
               ? kPassesVues[static_cast<std::size_t>(kind)]
               : kPasseVueInconnue;
}

constexpr double TOURS_GROS_MAX = 2.0;

const char* const CLE_MAX = "IMAGE_MAX_POURCENT";
const char* const CLE_MIN = "IMAGE_MIN_POURCENT";

// The two limits in percent.
void LitPourcents(const std::string& iniFile, const std::string& section, double& minimum, double& maximum)
{
    CIniLecture ini(iniFile.c_str(), section.c_str());
    ini.Donne(&maximum, CLE_MAX, CFilmCarrierScrewAdjustment::TOLERANCE_MAX_DEFAUT);
    ini.Donne(&minimum, CLE_MIN, CFilmCarrierScrewAdjustment::TOLERANCE_MIN_DEFAUT);
}

} // namespace

// Gives the limits as fractions, 95 percent as 0.95, while EstDansTolerance compares in percent.
void CFilmCarrierScrewAdjustment::Lecture_INI(const std::string& iniFile, const std::string& section,
                                              double& minimum, double& maximum) const
{
    LitPourcents(iniFile, section, minimum, maximum);
    maximum /= 100.0;
    minimum /= 100.0;
}

bool CFilmCarrierScrewAdjustment::EstDansTolerance(const std::string& iniFile, const std::string& section,
                                                   double expected, double measured) const
{
    // Written as negated comparisons so that NaN is refused too.
    if (!(expected > 0.0) || !(measured > 0.0))
        return false;
    double minimum = 0.0;
    double maximum = 0.0;
    LitPourcents(iniFile, section, minimum, maximum);
    const double ratio = measured * 100.0 / expected;
    return minimum <= ratio && ratio <= maximum;
}

// For kind 0 in fine mode, 115 measured against 100 expected differs by 15; less the dead band of
// 7 that leaves 8, so half a turn, with the top screw at -0.5 and the bottom at +0.5. On false,
// the turns and text of the previous calculation remain.
bool CFilmCarrierScrewAdjustment::Calcule(int carrierKind, double value, double measured, double expected,
                                          bool fine)
{
    m_Valeur = value;
    m_TypePasseVue = carrierKind;
    const SPasseVue& pv = PasseVue(carrierKind);
    const double difference = std::trunc(measured - expected);
    const int ecartMax = fine ? pv.ecartMaxFin : pv.ecartMaxGros;
    // Must come before the conversion to int, which is undefined for NaN or a value too large.
    if (!std::isfinite(difference) || std::fabs(difference) > ecartMax + pv.bandeMorte)
        return false;
    int d = static_cast<int>(difference);

    double tours = 0.0;
    if (fine)
    {
        // Within the dead band nothing is turned; beyond it the difference
        // shrinks by the band and keeps its sign.
        if (std::abs(d) <= pv.bandeMorte)
            d = 0;
        else
            d += d > 0 ? -pv.bandeMorte : pv.bandeMorte;
        const int h = std::abs(d);
        const int* seuils = pv.seuils;
        if (d == 0)
            tours = 0.0;
        else if (h <= seuils[0])
            tours = 0.25;
        else if (h <= seuils[1])
            tours = 0.5;
        else if (h <= seuils[2])
            tours = 0.75;
        else
            tours = 1.0;
    }
    else
        tours = std::min(std::fabs(static_cast<double>(d) / pv.pixelsParTour), TOURS_GROS_MAX);

    // A measure above the expected one gives the top screw a negative turn.
    if (d > 0)
        tours = -tours;
    m_TourHaut = tours;
    m_TourBas = -tours;
    ConstruitTexte();
    return true;
}

// Both answers come from the sign of the top screw, since the bottom one turns the opposite way.
// Zero counts as positive.
std::string CFilmCarrierScrewAdjustment::Direction(int screw) const
{
    const bool hautNegatif = m_TourHaut < 0.0;
    if (screw == VIS_HAUT)
        return hautNegatif ? "Unscrew" : "Screw";
    return hautNegatif ? "Screw" : "Unscrew";
}

// Writes both lines even for zero turns. The sign is carried by the direction word, so amounts are
// absolute.
std::string CFilmCarrierScrewAdjustment::ConstruitTexte(const Fenetre& fenetre)
{
    char ligne[128];
    std::snprintf(ligne, sizeof ligne, "1- Film Carrier Top Screw    : %s %1.2f turn(s)\n",
                  Direction(VIS_HAUT).c_str(), std::fabs(m_TourHaut));
    m_Texte = ligne;
    std::snprintf(ligne, sizeof ligne, "2- Film Carrier Bottom Screw : %s %1.2f turn(s)\n",
                  Direction(VIS_BAS).c_str(), std::fabs(m_TourBas));
    m_Texte += ligne;
    if (fenetre)
        fenetre(m_Texte);
    return m_Texte;
}
