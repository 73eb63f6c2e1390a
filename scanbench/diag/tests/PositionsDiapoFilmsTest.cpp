// The slide carrier's centring and autofocus checks whole on the simulated scanner, on slides mounted
// where the film profiles put them: the slide prescan measures how far the slide's window lies from where
// the carrier expects it, across (the vertical centring) and along (the autofocus offset).
#include "SweepBench.h"

#include <gtest/gtest.h>

#include <string>

namespace positions_diapo_films
{

using namespace sweep;

constexpr int TEST_CAL_VOFFSET = 124;
constexpr int TEST_CHK_VOFFSET = 200;
constexpr int TEST_CAL_AUTOFOCUS = 123;
constexpr int TEST_CHK_AUTOFOCUS = 199;
constexpr int TEST_VAL_AUTOFOCUS = 261;

// A slide in the middle of its mount passes the check; one mounted 24 pixels off centre is measured 16
// off: the check rejects it and leaves the carrier's offset, the calibration sets it, acquires again to
// verify, and finds the slide centred in the window the new offset moved.
TEST(PositionsDiapoFilms, TheVerticalCentringFollowsTheSlidesPlaceAcross)
{
    struct SCas
    {
        const char* film;
        int test;
        bool accepte;
        const char* resultat;
        int verifications;
    };
    const SCas cas[] = {
        {"slide-1", TEST_CHK_VOFFSET, true, "OK: Voffset accepted (0)", 0},
        {"slide-off-centre", TEST_CHK_VOFFSET, false, "Fail: The Voffset has changed", 0},
        {"slide-off-centre", TEST_CAL_VOFFSET, true, "OK: Voffset accepted (-16)", 1},
    };
    for (const SCas& c : cas)
    {
        SweepBench b;
        const std::string quoi = std::string(c.film) + " test " + std::to_string(c.test);
        const SFin fin = b.LanceSur(c.test, c.film);
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << quoi << ": " << fin.resultat << fin.DernieresLignes();
        EXPECT_EQ(fin.resultat, c.resultat) << quoi;
        int verifications = 0;
        for (const std::string& ligne : fin.log)
            verifications += ligne.rfind("Verify the reliability of the new Voffset", 0) == 0;
        EXPECT_EQ(verifications, c.verifications) << quoi;
    }
}

// The carriage's focus position calibrated for slide-bw-cal; a slide mounted 16 tops further along is
// measured -16: outside the check's tolerance (10), inside the validation's (20), and the calibration
// moves the carriage's focus position from 8200 to meet it.
TEST(PositionsDiapoFilms, TheAutofocusChecksMeasureTheSlidesOffsetAlong)
{
    struct SCas
    {
        const char* film;
        int test;
        bool accepte;
        const char* resultat;
    };
    const SCas cas[] = {
        {"slide-bw-cal", TEST_CHK_AUTOFOCUS, true, "OK: Offset accepted (0<10)"},
        {"slide-bw-focus-16", TEST_CHK_AUTOFOCUS, false, "Fail: Offset too large (-16>10)"},
        {"slide-bw-focus-16", TEST_VAL_AUTOFOCUS, true, "OK: Offset accepted (-16<20)"},
        {"slide-bw-focus-16", TEST_CAL_AUTOFOCUS, true,
         "OK: New autofocus position calibrated with success (8216)"},
    };
    for (const SCas& c : cas)
    {
        SweepBench b;
        const std::string quoi = std::string(c.film) + " test " + std::to_string(c.test);
        const SFin fin = b.LanceSur(c.test, c.film);
        EXPECT_EQ(fin.etat, c.accepte ? CDiagnostic::ETAT_ACCEPTE : CDiagnostic::ETAT_REJETE)
            << quoi << ": " << fin.resultat << fin.DernieresLignes();
        EXPECT_EQ(fin.resultat, c.resultat) << quoi;
    }
}

} // namespace positions_diapo_films
