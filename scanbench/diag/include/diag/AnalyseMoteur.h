#pragma once

#include "measure/MeasureVector.h"

#include <string>
#include <vector>

// What the film motor, encoder and slide carrier tests compute from the series they read: plain
// functions over vectors.
namespace analysemoteur
{

// The fewest encoder records a run must give: 30 are cut at each end before judging.
constexpr int MIN_ENREGISTREMENTS = 60;
constexpr int COMPTES_CODEUR = 500;

// Whether counts move the expected way: rising counts may only fall from 499 (the wrap), falling
// ones only rise from 0.
bool PolariteBonne(const CMeasureVector& comptes, bool croissants);

// One class per step of the counts: 600 a single count (or the wrap), 550 none or two, 700 any
// other; the first value stays 0.
CMeasureVector ClassesPas(const CMeasureVector& comptes);

// The limits and texts of one encoder judgement: the film carriers' test or the slide's.
struct SLimitesCodeur
{
    int echantillons;  // the count expected after the crop
    double moyenneMin; // timing mean limits, inclusive
    double moyenneMax;
    double facteurPente;       // the slope is judged multiplied by this
    double penteMax;           // inclusive
    bool penteAffichee;        // the slope line shows the judged value (else the slope itself)
    const char* textePenteBad; // "BAD: ..." and "OK: ..." of the slope
    const char* textePenteOk;
};
extern const SLimitesCodeur LIMITES_PORTE_FILM;
extern const SLimitesCodeur LIMITES_DIAPO;

struct SJugementCodeur
{
    bool ok = true;
    std::vector<std::string> lignes; // polarity, samples, variance, mean, slope
    double nombre = 0.0;
    double variance = 0.0;
    double moyenne = 0.0;
    double pente = 0.0; // as recorded: judged value for the film carriers, the slope for slides
};

// The encoder and timing curves of n records (count, time stamp), cut to 30 .. n-30 and then to the
// expected count; false (curves empty) below MIN_ENREGISTREMENTS records.
bool CourbesCodeur(const std::vector<std::uint32_t>& comptes, const std::vector<std::uint32_t>& temps,
                   int echantillons, CMeasureVector& codeur, CMeasureVector& timings);
SJugementCodeur JugeCodeur(const CMeasureVector& codeur, const CMeasureVector& timings, bool croissants,
                           const SLimitesCodeur& limites);

// Unwraps a counter that wrapped at `pas`: once a jump beyond `saut` appears, every later jump is
// taken back by `pas`.
void Deroule(CMeasureVector& valeurs, double saut, double pas);

// The plateau of a carrier curve at its maximum: false when its first or last sample reaches the
// maximum less 10 (not enough data); else debut is the first index of the rise into the plateau
// and fin the first index after the maximum at the maximum less 10 (or the end).
bool Plateau(const CMeasureVector& porteur, int& debut, int& fin);

// The peak and wave analysis of an encoder table of 500 values.
struct SAnalyseCodeur
{
    CMeasureVector distance; // to the ideal ramp, centred and divided by its range
    CMeasureVector lissee;   // its wide moving average
    CMeasureVector hautes;   // the high band, squared
    CMeasureVector moyennes; // the middle band
    int pics = 0;
    int ondes = 0;
};
SAnalyseCodeur AnalyseTableCodeur(const std::vector<double>& valeurs);

// The slide calibration slots merged: for each position, the average over the best slots (lowest
// score first, at most `meilleurs`) of the first value and each next one within 1 of the last taken.
std::vector<double> FusionneCreneaux(const std::vector<std::vector<double>>& creneaux,
                                     const std::vector<double>& scores, int meilleurs);

// The autofocus inertia measurement's positions and arithmetic.
int CibleAutofocus(int index, int positions);
int ApprocheAutofocus(int cible);
int InertieAutofocus(int registre, int cible);

} // namespace analysemoteur
