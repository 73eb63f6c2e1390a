#pragma once

#include "toolbase/Purify.h"

// Step sizes of the operator's manual density and colour corrections. The values
// are class-wide, as every photo of every module shares them; each is atomic so a
// settings panel may change them while an analysis reads them.
class CAESpot : public CPurify
{
  public:
    static constexpr unsigned AMPLITUDE_INITIALE = 255;
    static constexpr int NB_STEPS_DENSITE_INITIAL = 40;
    static constexpr int NB_STEPS_POURCENT_INITIAL = 20;

    // "StepsNbForDeltaDensity" and "StepsNbForColorSpotEffect" of the section; recomputes the steps.
    static void Lecture_INI(const char* file, const char* section);
    static void Affecte_EchelleDeltaDensite(double scale);
    static void Affecte_EchelleDeltaPourCent(double scale);
    // Stored only: the steps follow at the next recomputation.
    static void Affecte_AmplitudeValeursDensite(unsigned amplitude);
    static void Affecte_PasDeltaSpotDensite(unsigned step);
    static unsigned Donne_PasDeltaSpotDensite();
    static void Affecte_PasDeltaSpotPourCent(unsigned step);
    static unsigned Donne_PasDeltaSpotPourCent();
    static int Donne_NbStepsDeltaSpotDensite();

  private:
    static void CalculPas();
};
