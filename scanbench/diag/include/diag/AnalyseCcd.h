#pragma once

#include "measure/MeasureVector.h"

#include <optional>
#include <string>
#include <vector>

// The CCD line's profile against its ideal band, and its noise, dust and wave criteria: pure
// functions over vectors, shared by the CCD channel tests.
namespace ccd
{

constexpr int NB_POINTS_IDEAL = 2976;
constexpr int COUPE_IR = 8; // points cut at each end of an infrared profile

// The ideal curve and its band. A Chk test (category 2) widens the band by 2 %, a Val test (3) by 4 %.
struct SIdeal
{
    CMeasureVector ideal;
    CMeasureVector min;
    CMeasureVector max;
};
SIdeal CourbesIdeales(bool infrarouge, int categorie);
// The first and last COUPE_IR points removed.
void CoupeBords(CMeasureVector& v);

// The values strictly inside +/- threshold set to 0; the runs of values above 0 (a dip below the
// negative threshold does not count).
int CompteRuns(CMeasureVector& v, double seuil);

// The profile's figures and its frequency split: LF the slow trend, MF the middle band, HF the rest.
struct SAnalyse
{
    double avg = 0;
    double min = 0;
    double max = 0;
    double minTop = 0;
    double minBottom = 0;
    double tendance = 0;
    CMeasureVector lf;
    CMeasureVector mf;
    CMeasureVector hf;
    // HF and MF with their values inside the thresholds zeroed.
    CMeasureVector dust;
    CMeasureVector wave;
    int nbDust = 0;
    int nbWave = 0;
};
SAnalyse Analyse(const CMeasureVector& profil);

// One criterion: failed or not, and its log line.
struct SCritere
{
    bool echec = false;
    std::string ligne;
};
// The criteria in their order: pattern, average, minimum, maximum, trend, dynamic, noise, dust,
// wave. A free test's never fail and carry a blank status.
std::vector<SCritere> Criteres(const CMeasureVector& profil, const SIdeal& ideal, const SAnalyse& a,
                               double bruit, bool infrarouge, bool libre);

// The red log values of the middle and high resolution calibrations are both above 40; without a
// high resolution calibration (a film the scanner scans in middle resolution only), the middle one is.
bool LogRougeSuffisant(long mr, std::optional<long> hr);

// The anti-flare gate seen on a profile: from the middle outwards, the first points at or below
// 1 % of the profile's range above its minimum (an edge never reached stays at the middle).
struct SPorte
{
    int haut = 0;
    int bas = 0;
    double min = 0;
    double max = 0;
    int Distance() const { return bas - haut; }
};
SPorte ChercheFenetre(const CMeasureVector& profil);
// The expected anti-flare window at half resolution, with its 5 % margin.
int TailleAntiFlare(int tailleTheorique);
// The verdict of the gate against the scan width and the anti-flare size; empty when it passes.
std::string VerdictFlares(int distance, int largeur, int taille);

} // namespace ccd
