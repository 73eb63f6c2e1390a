#pragma once

#include "measure/MeasureVector.h"

#include <string>
#include <vector>

// The lens measurements on the focus target, over plain numbers: the crosses (groups of 9 dark
// lines) found and tracked in line profiles, a cross's sharpness from its spectrum, the best CoeffG
// of a sharpness curve, the verdicts, and the advice for the camera spacer (wedge) and the screws.
namespace calculsfocale
{

constexpr int NB_LIGNES_CROIX = 9;
// A tracking profile starts 10 pixels before the cross: its first line rises back at index 11.
constexpr int INDEX_CROIX_SUIVIE = 11;

// The lines of a profile. Dark lines: walking from index 1, a fall below the profile's mean arms a
// line and the next rise counts it. Bright lines (clair): a rise above the mean arms, the next fall
// counts. `premier` is the index of the first counting step, -1 when none came.
struct SLignes
{
    int nombre = 0;
    int premier = -1;
};
SLignes CompteLignes(const std::vector<double>& profil, bool clair = false);

// A cross after one tracking profile: its tracked position moves by the first line's index less
// INDEX_CROIX_SUIVIE (not at all without a line); the kept position follows it only while it lies
// strictly within 2 x the cross width of its reference.
struct SCroix
{
    int suivie = 0;
    int gardee = 0;
};
void SuitCroix(SCroix& croix, const SLignes& lignes, int reference, int largeurCroix);

// 400 x the largest magnitude of the spectrum past index 0 over the magnitude at index 0; 0 when
// that one is 0 (a black window).
double Nettete(const CMeasureVector& moyennesColonnes);

// Whether a sharpness curve holds a value (not 0) at every index from 4 to its count - 5.
bool CourbeComplete(const CMeasureVector& courbe);
// The index of the maximum of the curve smoothed over +-5 values.
int IndexMaximumLisse(const CMeasureVector& courbe);
// The common best position of the top, centre and bottom: the midpoint of the two farthest apart.
int MeilleurCommun(int centre, int haut, int bas);

// The CoeffG axis and its bounds for an expected distance.
struct STolerance
{
    int attendu = 0; // E
    int min = 0;     // Tmin
    int max = 0;     // Tmax
    int largeur = 0; // W
    int debut = 0;   // Z0
    int fin = 0;     // Z1
    double netteteMin = 0.0;
    bool Contient(int coeffG) const { return coeffG >= min && coeffG <= max; }
};
STolerance Tolerance(int attendu, int largeur, double pourcentMin, double pourcentMax, int netteteAttendue,
                     double pourcentNettete);

// The camera spacer advice: delta in mm from the best CoeffG against the expected one, the wedge
// change (in 0.1 mm, 0 below the smallest change) and the screw turns that make up the rest.
struct SConseilCale
{
    double delta = 0.0;
    int dixiemes = 0;
    double cale = 0.0;
    double tours = 0.0;
};
SConseilCale ConseilCale(int meilleur, int attendu, double focale, double caleMin, bool avecCale = true);
// Its numbered action lines, the wedge first when there is one.
std::vector<std::string> LignesConseil(const SConseilCale& conseil);
// The two screw lines for the turns of the top and of the bottom screw.
std::vector<std::string> LignesVis(double haut, double bas);

// A verdict: accepted or not, the result text and the coloured line under it.
struct SVerdict
{
    bool accepte = false;
    std::string resultat;
    std::string ligne;
};
// Focus CoeffG adjust: the best CoeffG, whether the current one is in tolerance, the last sharpness.
SVerdict VerdictReglage(int meilleur, const STolerance& tolerance, bool dansTolerance, double nettete);
// Focus CoeffG check: the averaged sharpness and the current CoeffG.
SVerdict VerdictControle(double moyenne, int coeffG, const STolerance& tolerance);
// Pre-focus: the current CoeffG strictly within 10 of the best.
SVerdict VerdictPreFocus(int coeffG, int meilleur);

// Focus top / bottom.
enum class eDecisionHautBas
{
    VisHautBas, // the best positions are too far apart: screw advice
    CoeffG,     // near the best but near a tolerance bound: CoeffG advice
    Accepte,    // near the common best
    TropLoin,   // too far from the common best
};
eDecisionHautBas DecisionHautBas(int centre, int haut, int bas, int coeffG, const STolerance& tolerance);

// The RGB/IR ratio's chart: x is the ratio x 10000, one curve value an x from RATIO_X_DEBUT.
constexpr int RATIO_X_DEBUT = 9950;
constexpr int RATIO_X_FIN = 10050;
constexpr int RATIO_NB_X = RATIO_X_FIN - RATIO_X_DEBUT + 1;
constexpr double RATIO_Y_BAS = 0.5;
constexpr double RATIO_Y_HAUT = 1.5;
// Whether the ratio lies within the band of the two bounds (in either order); a ratio that is not a
// number never does.
bool RatioDansBande(double ratio, double borne1, double borne2);
// The band's curve: just above the chart over the band and far below it elsewhere, so that only its
// two edges cross the chart, upright at the bounds; an edge beyond the chart's x is not seen.
std::vector<double> CourbeBandeRatio(double borne1, double borne2);
// The ratio's mark: a spike through the chart at the ratio, at the chart's edge for a ratio beyond it;
// empty when the ratio is not a number.
std::vector<double> MarqueRatio(double ratio);

} // namespace calculsfocale
