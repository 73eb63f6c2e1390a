// The RGB/IR ratio and the encoder calibration whole on the simulated scanner, on the black and white
// calibration films the operator inserts.
#include "SweepBench.h"

#include <scannersim/SimLens.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace positions_films
{

using namespace sweep;

// The crosses found where the bench learned them, in the colour scan and in the infrared image the lens
// makes larger or smaller.
TEST(PositionsFilms, TheRatioMeasuresHowMuchLargerTheLensMakesTheInfraredImage)
{
    struct SCas
    {
        int test;
        double ratioInfrarouge;
        bool accepte;
        const char* debut;
    };
    const SCas cas[] = {
        {36, 1.0, true, "OK"},
        {36, 1.003, false, "RGB<IR ("},
        {101, 0.997, false, "RGB>IR ("},
    };
    for (const SCas& c : cas)
    {
        SweepBench b;
        scannersim::SimLens objectif;
        objectif.infraredRatio = c.ratioInfrarouge;
        b.panne = [objectif](scannersim::SimScanner& sim) { sim.SetLens(objectif); };
        const SFin fin = b.Lance(c.test);
        const std::string cas = "test " + std::to_string(c.test) + " at " + std::to_string(c.ratioInfrarouge);
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << cas << ": " << fin.resultat << fin.DernieresLignes();
        EXPECT_EQ(fin.resultat.rfind(c.debut, 0), 0u) << cas << ": " << fin.resultat;
        // The ratio logged is the lens's, within a pixel over the crosses' distance.
        const std::string ligne = "CoeffG IR/RGB = ";
        bool vu = false;
        for (const std::string& l : fin.log)
            if (l.rfind(ligne, 0) == 0)
            {
                vu = true;
                EXPECT_NEAR(std::strtod(l.c_str() + ligne.size(), nullptr), c.ratioInfrarouge, 0.0008) << cas;
            }
        EXPECT_TRUE(vu) << cas << fin.DernieresLignes();
    }
}

// The encoder calibration whole on the simulated scanner: the lines timed against the encoder on the bars
// of the calibration film the operator inserts; a film of ordinary pictures has no pattern to time them by.
TEST(PositionsFilms, TheEncoderCalibrationTimesTheLinesOnTheFilmsBars)
{
    struct SCas
    {
        int test;
        const char* film;
        bool accepte;
        const char* resultat;
    };
    const SCas cas[] = {
        {52, "135-bw-long", true, "Encoder Calibration Succeeded."},
        {52, "135-bw-24", false, "Error: No Known Pattern Type Found."},
        {104, "120-bw-long", true, "Encoder Calibration Succeeded."},
    };
    for (const SCas& c : cas)
    {
        SweepBench b;
        const SFin fin = b.LanceSur(c.test, c.film);
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << c.film << ": " << fin.resultat << fin.DernieresLignes();
        EXPECT_EQ(fin.resultat, c.resultat) << c.film;
    }
}

} // namespace positions_films
