/*
 * Keeps the spot-correction step sizes, for density and for percent, in process-wide atomics.
 * CalculPas derives each step from a range and a step count, and runs after the INI read and after
 * either scale is set. A step set directly lasts until CalculPas next runs.
 */
#include "lumcalc/AESpot.h"

#include "toolbase/IniLecture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{

// Each value is atomic by itself; a reader may still see a new step count beside the old step.
std::atomic<unsigned> amplitudeDensite{CAESpot::AMPLITUDE_INITIALE};
std::atomic<int> nbStepsDensite{CAESpot::NB_STEPS_DENSITE_INITIAL};
std::atomic<int> nbStepsPourCent{CAESpot::NB_STEPS_POURCENT_INITIAL};
std::atomic<unsigned> pasDensite{6};
std::atomic<unsigned> pasPourCent{5};
std::atomic<double> echelleDensite{1.0};
std::atomic<double> echellePourCent{1.0};

// floor(total / steps), at least 1; a step count below 1 counts as 1 so no division by zero.
unsigned pas(double total, int steps)
{
    // For a total of 100, 30 steps give floor(3.33) = 3, while 200 steps give 0, raised to 1
    // below.
    const double v = std::floor(total / std::max(steps, 1));
    return v >= 1.0 ? static_cast<unsigned>(std::min(v, 4294967295.0)) : 1u;
}

} // namespace

void CAESpot::Lecture_INI(const char* file, const char* section)
{
    CIniLecture ini(file, section);
    int densite = NB_STEPS_DENSITE_INITIAL;
    int pourCent = NB_STEPS_POURCENT_INITIAL;
    ini.Donne(&densite, "StepsNbForDeltaDensity", NB_STEPS_DENSITE_INITIAL);
    ini.Donne(&pourCent, "StepsNbForColorSpotEffect", NB_STEPS_POURCENT_INITIAL);
    nbStepsDensite = densite;
    nbStepsPourCent = pourCent;
    CalculPas();
}

void CAESpot::Affecte_EchelleDeltaDensite(double scale)
{
    echelleDensite = scale;
    CalculPas();
}

void CAESpot::Affecte_EchelleDeltaPourCent(double scale)
{
    echellePourCent = scale;
    CalculPas();
}

void CAESpot::Affecte_AmplitudeValeursDensite(unsigned amplitude)
{
    // The density step keeps its old value until CalculPas runs again.
    amplitudeDensite = amplitude;
}

void CAESpot::Affecte_PasDeltaSpotDensite(unsigned step)
{
    pasDensite = step;
}

unsigned CAESpot::Donne_PasDeltaSpotDensite()
{
    return pasDensite;
}

void CAESpot::Affecte_PasDeltaSpotPourCent(unsigned step)
{
    pasPourCent = step;
}

unsigned CAESpot::Donne_PasDeltaSpotPourCent()
{
    return pasPourCent;
}

int CAESpot::Donne_NbStepsDeltaSpotDensite()
{
    return nbStepsDensite;
}

void CAESpot::CalculPas()
{
    pasDensite = pas(amplitudeDensite.load(), nbStepsDensite.load());
    pasPourCent = pas(100.0, nbStepsPourCent.load());
}
