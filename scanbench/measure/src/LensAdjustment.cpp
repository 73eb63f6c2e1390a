/*
 * Computes the mechanical corrections that bring a measured magnification back to the nominal one:
 * a wedge change, opposite turns of the two film carriers, and a turn of the lens. Calcule resets
 * the previous result, derives the two distance changes from the focal length, splits them into
 * whole steps, and builds the numbered text. Turns are kept as signed sixteenths.
 */
#include "measure/LensAdjustment.h"

#include <cmath>
#include <cstdio>

namespace
{

// A carrier screw moves the film 0.5 mm a turn through its 1.5 lever; the
// lens thread moves the lens 0.75 mm a turn; both count in sixteenths.
constexpr double LEVIER_PORTE_FILM = 1.5;
constexpr double PAS_VIS_PORTE_FILM_MM = 0.5;
constexpr double PAS_LENTILLE_MM = 0.75;
// One sixteenth of a turn: 360 / 16.
constexpr double SEIZIEME_DEGRES = 22.5;

// Nearest integer, halves away from zero.
int Arrondi(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

CLensAdjustment::CLensAdjustment()
{
    Reset();
}

void CLensAdjustment::Reset()
{
    m_TourLentille = 0;
    m_Mesure = 0.0;
    m_Attendu = 0.0;
    m_Ratio = 1.0;
    m_Focale = 0.0;
    m_TourHaut = 0;
    m_TourBas = 0;
    m_Cale = 0.0;
    m_Texte.clear();
}

// Whole wedges take the larger part of the object-to-image change, and the carrier screws take
// what remains. The lens turn depends only on the lens-to-image change.
void CLensAdjustment::Calcule(double measured, double expected, double focalLength, double threshold,
                              double initialWedge)
{
    Reset();
    m_Mesure = measured;
    m_Attendu = expected;
    m_CaleInitiale = initialWedge;
    m_Focale = focalLength;
    // Both values are divisors below, directly or through m; the negated form also refuses NaN.
    if (!(measured > 0.0) || !(expected > 0.0))
    {
        // Nothing was measured: no wedge, no turn, an empty text.
        m_NbCales = 0;
        m_Ratio = expected > 0.0 ? measured / expected : 0.0;
        return;
    }
    m_Ratio = measured / expected;

    const double m = GRANDISSEMENT_NOMINAL * measured / expected;
    // The change of the object-to-image and of the lens-to-image distances, mm.
    const double x = focalLength * ((GRANDISSEMENT_NOMINAL - m) + INVERSE_GRANDISSEMENT_NOMINAL - 1.0 / m);
    const double y = focalLength * (GRANDISSEMENT_NOMINAL - m);

    // Below the threshold no wedge is changed and the screws take the whole distance. Rounding to
    // the nearest wedge can overshoot, which leaves a remainder of the opposite sign.
    m_NbCales = std::fabs(x) < threshold ? 0 : Arrondi(x / PAS_CALE_MM);
    m_Cale = m_NbCales * PAS_CALE_MM;
    // A remainder of 0.5 mm gives 0.5 * 1.5 / 0.5 = 1.5 turns, so 24 sixteenths.
    m_TourHaut = Arrondi((x - m_Cale) * LEVIER_PORTE_FILM / PAS_VIS_PORTE_FILM_MM * 360.0 / SEIZIEME_DEGRES);
    m_TourBas = -m_TourHaut;
    // A change of 0.75 mm is one full turn, 16 sixteenths.
    m_TourLentille = Arrondi(y / PAS_LENTILLE_MM * 360.0 / SEIZIEME_DEGRES);
    ConstruitTexte();
}

std::string CLensAdjustment::Direction(int carrier) const
{
    const bool hautNegatif = m_TourHaut < 0;
    if (carrier == PORTE_FILM_HAUT)
        return hautNegatif ? "Unscrew" : "Screw";
    return hautNegatif ? "Screw" : "Unscrew";
}

// The sign reads the other way round from the top carrier: negative means screw.
std::string CLensAdjustment::DirectionLentille() const
{
    return m_TourLentille < 0 ? "Screw" : "Unscrew";
}

std::string CLensAdjustment::DirectionCale() const
{
    return m_Cale > 0.0 ? "Increase" : "Decrease";
}

// Only non-zero corrections are listed, and numero advances only for printed lines: without a
// wedge change the carriers become steps 1 and 2.
std::string CLensAdjustment::ConstruitTexte(const Fenetre& fenetre)
{
    m_Texte.clear();
    int numero = 1;
    char ligne[128];
    if (m_Cale != 0.0)
    {
        std::snprintf(ligne, sizeof ligne, "%d- %s Wedge Size of : %2.1f mm\n", numero++,
                      DirectionCale().c_str(), std::fabs(m_Cale));
        m_Texte += ligne;
    }
    if (m_TourHaut != 0)
    {
        std::snprintf(ligne, sizeof ligne, "%d- %s the Top Film Carrier of %d/16 turn(s)\n", numero++,
                      Direction(PORTE_FILM_HAUT).c_str(), std::abs(m_TourHaut));
        m_Texte += ligne;
        std::snprintf(ligne, sizeof ligne, "%d- %s the Bottom Film Carrier of %d/16 turn(s)\n", numero++,
                      Direction(PORTE_FILM_BAS).c_str(), std::abs(m_TourBas));
        m_Texte += ligne;
    }
    if (m_TourLentille != 0)
    {
        std::snprintf(ligne, sizeof ligne, "%d- %s the lens of %d/16 turn(s)\n", numero++,
                      DirectionLentille().c_str(), std::abs(m_TourLentille));
        m_Texte += ligne;
    }
    if (fenetre)
        fenetre(m_Texte);
    return m_Texte;
}
