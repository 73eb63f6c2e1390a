/*
 * Computes the measurements, advice and verdicts for adjusting a lens. CompteLignes and SuitCroix
 * follow a pattern across profiles, while Nettete and IndexMaximumLisse rate sharpness and find
 * its peak. Tolerance prepares the limits that the verdict functions and DecisionHautBas read, and
 * ConseilCale computes a correction that LignesConseil puts into words. The ratio functions
 * prepare curves of RATIO_NB_X points for a chart. Apart from SuitCroix, which updates the cross
 * it is given, results are returned and inputs left unchanged.
 */
#include "diag/CalculsFocale.h"
#include "diag/ResultatsProcedures.h"

#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace calculsfocale
{
namespace
{

constexpr int DEMI_LARGEUR_LISSAGE = 5;
constexpr int MARGE_COURBE = 4;
constexpr double FACTEUR_NETTETE = 400.0;
// The lens: its magnification constant, the wedge step and the screw turns per mm.
constexpr double K_OBJECTIF = 1.3387;
constexpr double PAS_CALE = 0.1;
// Evaluates to 18 per mm. The result is printed over 6, so 0.1 mm reads as 1.8/6.
constexpr double TOURS_PAR_MM = 1.5 / 0.5 * 360.0 / 60.0;
constexpr int ECART_HAUT_BAS_MAX = 12;
constexpr int PROCHE_MEILLEUR = 2;
constexpr int PROCHE_PRE_FOCUS = 10;
// A curve of the ratio's chart crosses it between two x: from far below to just above, the crossing is
// upright at the upper x; from just above to far below, at the lower one.
constexpr double RATIO_DESSOUS = -1000.0;
constexpr double RATIO_DESSUS = RATIO_Y_HAUT + 0.01;
constexpr double RATIO_ECHELLE_X = 10000.0;

// The curve index of a ratio's x; far beyond the chart for a ratio far beyond it.
long IndexRatio(double ratio)
{
    // Bounding the value before rounding keeps it within a long. NaN is not caught by the clamp,
    // so callers must filter it out first.
    const double x = std::clamp(ratio * RATIO_ECHELLE_X, -1e9, 1e9);
    return std::lround(x) - RATIO_X_DEBUT;
}

// Cuts towards zero, whatever the sign: 1.87 gives 1.8 and -1.87 gives -1.8.
double TronqueDixieme(double valeur)
{
    return std::trunc(valeur * 10.0) / 10.0;
}

const char* MotVis(double tours)
{
    return tours >= 0.0 ? "Screw" : "Unscrew";
}

} // namespace

// A line is counted when the profile turns up again after falling below its mean. In 10, 10, 2, 3,
// 10 the mean is 7, the 2 arms the counter and the 3 counts the line, so premier is 3. A flat
// bottom counts once, but two separate dips count twice even without a return above the mean.
SLignes CompteLignes(const std::vector<double>& profil, bool clair)
{
    SLignes lignes;
    if (profil.empty())
        return lignes;
    const double moyenne = std::accumulate(profil.begin(), profil.end(), 0.0) / double(profil.size());
    // Bright lines are dark lines of the opposite profile.
    const double signe = clair ? -1.0 : 1.0;
    bool arme = false;
    for (std::size_t i = 1; i < profil.size(); ++i)
    {
        const double v = signe * profil[i];
        const double avant = signe * profil[i - 1];
        if (v < signe * moyenne && v < avant)
            arme = true;
        else if (arme && v > avant)
        {
            if (lignes.nombre == 0)
                lignes.premier = int(i);
            ++lignes.nombre;
            arme = false;
        }
    }
    return lignes;
}

// The tracked position moves by the offset of the first line found, and stays put when there is
// none. It is copied to gardee only while close to the reference, so a stray reading leaves the
// last good position there.
void SuitCroix(SCroix& croix, const SLignes& lignes, int reference, int largeurCroix)
{
    if (lignes.premier >= 0)
        croix.suivie += lignes.premier - INDEX_CROIX_SUIVIE;
    if (std::abs(croix.suivie - reference) < 2 * largeurCroix)
        croix.gardee = croix.suivie;
}

// Dividing by the constant term of the spectrum makes the result independent of overall
// brightness. A largest component of 50 over a constant term of 1000 gives 20.
double Nettete(const CMeasureVector& moyennesColonnes)
{
    const CMeasureVector spectre = moyennesColonnes.FftMagnitude();
    if (spectre.Donne_Nombre() < 2 || spectre.Donne_Valeur(0) == 0.0)
        return 0.0;
    double plusGrande = 0.0;
    for (int i = 1; i < spectre.Donne_Nombre(); ++i)
        plusGrande = std::max(plusGrande, spectre.Donne_Valeur(i));
    // The guard above excludes a zero divisor, which an all-dark profile would give.
    return FACTEUR_NETTETE * plusGrande / spectre.Donne_Valeur(0);
}

// A zero marks a point not yet measured. The four points at either end may be missing, so at least
// 9 points are needed.
bool CourbeComplete(const CMeasureVector& courbe)
{
    const int dernier = courbe.Donne_Nombre() - 1 - MARGE_COURBE;
    if (dernier < MARGE_COURBE)
        return false;
    for (int i = MARGE_COURBE; i <= dernier; ++i)
        if (courbe.Donne_Valeur(i) == 0.0)
            return false;
    return true;
}

int IndexMaximumLisse(const CMeasureVector& courbe)
{
    // Smoothing a copy keeps an isolated spike from winning and leaves the caller's curve intact.
    CMeasureVector lisse(courbe);
    lisse.MovingAverage(DEMI_LARGEUR_LISSAGE);
    int index = 0;
    lisse.Donne_Maximum(&index);
    return index;
}

// Takes the middle of the two positions farthest apart, which keeps the largest distance to the
// three as small as possible. For 100, 104 and 110 the widest pair is 100-110, giving 105.
int MeilleurCommun(int centre, int haut, int bas)
{
    const int ch = std::abs(centre - haut);
    const int cb = std::abs(centre - bas);
    const int hb = std::abs(haut - bas);
    if (ch > cb && ch >= hb)
        return std::min(centre, haut) + ch / 2;
    if (cb >= ch && cb >= hb)
        return std::min(centre, bas) + cb / 2;
    return std::min(haut, bas) + hb / 2;
}

STolerance Tolerance(int attendu, int largeur, double pourcentMin, double pourcentMax, int netteteAttendue,
                     double pourcentNettete)
{
    STolerance t;
    t.attendu = attendu;
    // Adding 0.5 before the cast rounds to the nearest integer: 98.2% of 200 is 196.4 and gives
    // 196.
    t.min = int(attendu * pourcentMin / 100.0 + 0.5);
    t.max = int(attendu * pourcentMax / 100.0 + 0.5);
    t.largeur = largeur;
    t.debut = attendu - largeur / 2;
    t.fin = attendu + largeur / 2;
    t.netteteMin = netteteAttendue * pourcentNettete / 100.0;
    return t;
}

SConseilCale ConseilCale(int meilleur, int attendu, double focale, double caleMin, bool avecCale)
{
    SConseilCale conseil;
    // Without an expected or a best distance there is no magnification to correct.
    if (attendu <= 0 || meilleur <= 0)
        return conseil;
    const double r = meilleur * K_OBJECTIF / attendu;
    // For a thin lens the distance from object to image is f(2 + m + 1/m); this is its change
    // between magnifications r and K_OBJECTIF. It is zero when the best distance equals the
    // expected one, and negative when it is larger.
    conseil.delta = (K_OBJECTIF - r + 1.0 / K_OBJECTIF - 1.0 / r) * focale;
    if (avecCale && std::fabs(conseil.delta) >= caleMin)
    {
        const double q = conseil.delta / PAS_CALE;
        // The remainder keeps the sign of q: a negative q always goes to the wedge below.
        const double f = std::fmod(q, 1.0);
        // A q of 2.7 gives 3 and 2.3 gives 2, while -2.3 gives -3.
        conseil.dixiemes = int(f > 0.5 ? std::ceil(q) : std::floor(q));
        conseil.cale = conseil.dixiemes * PAS_CALE;
    }
    // The screws make up what the wedge leaves. For a delta of -0.23 and a wedge of -0.3, 0.07 mm
    // remains, giving 1.26 cut to 1.2.
    conseil.tours = TronqueDixieme((conseil.delta - conseil.cale) * TOURS_PAR_MM);
    return conseil;
}

std::vector<std::string> LignesVis(double haut, double bas)
{
    return {FormateTexte("1. %s Top %.1f/6", MotVis(haut), std::fabs(haut)),
            FormateTexte("2. %s Bottom %.1f/6", MotVis(bas), std::fabs(bas))};
}

// The wedge line appears only when there is a wedge to change, and the numbering follows. The two
// screws turn by the same amount in opposite directions, hence the negated value for the bottom
// one.
std::vector<std::string> LignesConseil(const SConseilCale& conseil)
{
    std::vector<std::string> lignes;
    int numero = 1;
    if (conseil.dixiemes != 0)
        lignes.push_back(FormateTexte("%d. %s %.1f mm wedge", numero++,
                                      conseil.dixiemes < 1 ? "Remove" : "Add", std::fabs(conseil.cale)));
    lignes.push_back(
        FormateTexte("%d. %s Top %.1f/6", numero++, MotVis(conseil.tours), std::fabs(conseil.tours)));
    lignes.push_back(
        FormateTexte("%d. %s Bottom %.1f/6", numero, MotVis(-conseil.tours), std::fabs(conseil.tours)));
    return lignes;
}

// The tests run from full success to full failure, each relying on those above having failed.
// Limits are exclusive: a best distance equal to min or max is refused.
SVerdict VerdictReglage(int meilleur, const STolerance& tolerance, bool dansTolerance, double nettete)
{
    const bool meilleurBon = tolerance.min < meilleur && meilleur < tolerance.max;
    const char* refus = "==> This adjustment is not good enough";
    if (meilleurBon && dansTolerance && tolerance.netteteMin < nettete)
        return {true, resultats::focale::ACCEPTE, "==> This adjustment can be accepted"};
    if (meilleurBon && dansTolerance)
        return {false, resultats::focale::NETTETE_INSUFFISANTE,
                "==> Sharpness value is not high enough, check quality of Lens"};
    if (meilleurBon)
        return {false, resultats::focale::REGLER_COEFFG, refus};
    if (dansTolerance)
        return {false, resultats::focale::REGLER_NETTETE, refus};
    return {false, resultats::focale::REGLER_LES_DEUX, refus};
}

SVerdict VerdictControle(double moyenne, int coeffG, const STolerance& tolerance)
{
    const bool netteteBonne = tolerance.netteteMin < moyenne;
    const bool coeffGBon = tolerance.min < coeffG && coeffG < tolerance.max;
    const char* refus = "==> This adjustment is NOK";
    if (netteteBonne && coeffGBon)
        return {true, resultats::focale::ACCEPTE, "==> This adjustment is OK"};
    if (netteteBonne)
        return {false, resultats::focale::COEFFG_NOK, refus};
    if (coeffGBon)
        return {false, resultats::focale::NETTETE_NOK, refus};
    return {false, resultats::focale::LES_DEUX_NOK, refus};
}

// A difference of 9 is accepted, 10 is not.
SVerdict VerdictPreFocus(int coeffG, int meilleur)
{
    if (std::abs(coeffG - meilleur) < PROCHE_PRE_FOCUS)
        return {true, resultats::focale::ACCEPTE, "==> This adjustment can be accepted"};
    return {false, resultats::focale::PRE_FOCUS_LOIN, "==> This adjustment is not good enough"};
}

// The spread between the three positions is examined first, since a common best means little when
// any two differ by more than 12. The coefficient must then be within 1 of that best.
eDecisionHautBas DecisionHautBas(int centre, int haut, int bas, int coeffG, const STolerance& tolerance)
{
    if (std::abs(centre - haut) > ECART_HAUT_BAS_MAX || std::abs(bas - haut) > ECART_HAUT_BAS_MAX ||
        std::abs(centre - bas) > ECART_HAUT_BAS_MAX)
        return eDecisionHautBas::VisHautBas;
    const int commun = MeilleurCommun(centre, haut, bas);
    const bool proche = std::abs(coeffG - commun) < PROCHE_MEILLEUR;
    // A coefficient near the edge of the tolerance is singled out even though it matches the best:
    // with a min of 196, 197 is reported and 198 accepted.
    if (proche && (coeffG < tolerance.min + PROCHE_MEILLEUR || coeffG > tolerance.max - PROCHE_MEILLEUR))
        return eDecisionHautBas::CoeffG;
    return proche ? eDecisionHautBas::Accepte : eDecisionHautBas::TropLoin;
}

// The bounds may come in either order and are included; a NaN ratio is outside.
bool RatioDansBande(double ratio, double borne1, double borne2)
{
    const auto [bas, haut] = std::minmax(borne1, borne2);
    return ratio >= bas && ratio <= haut;
}

std::vector<double> CourbeBandeRatio(double borne1, double borne2)
{
    std::vector<double> courbe(RATIO_NB_X, RATIO_DESSOUS);
    if (!std::isfinite(borne1) || !std::isfinite(borne2))
        return courbe;
    const auto [bas, haut] = std::minmax(borne1, borne2);
    // Clipping to the chart may leave debut above fin for a band entirely outside it; the loop
    // then draws nothing.
    const long debut = std::max(IndexRatio(bas), 0L);
    const long fin = std::min(IndexRatio(haut), long(RATIO_NB_X) - 1);
    for (long i = debut; i <= fin; ++i)
        courbe[static_cast<std::size_t>(i)] = RATIO_DESSUS;
    return courbe;
}

std::vector<double> MarqueRatio(double ratio)
{
    if (std::isnan(ratio))
        return {};
    std::vector<double> courbe(RATIO_NB_X, RATIO_DESSOUS);
    // A ratio beyond the chart is marked at the nearest edge instead of disappearing.
    courbe[static_cast<std::size_t>(std::clamp(IndexRatio(ratio), 0L, long(RATIO_NB_X) - 1))] = RATIO_DESSUS;
    return courbe;
}

} // namespace calculsfocale
