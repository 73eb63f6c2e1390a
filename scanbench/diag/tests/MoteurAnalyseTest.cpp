/*
 * Checks the calculations behind the motor and encoder diagnostics on made-up series with known
 * answers. Series and Values carry plain vectors into and out of CMeasureVector, so a whole curve
 * is compared at once. Two circles return throughout: encoder counts run from 0 to 499 and
 * autofocus positions from 0 to 249, and many cases sit on the step from one end to the other.
 */
#include "diag/AnalyseMoteur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace moteur_analyse
{

using namespace analysemoteur;

CMeasureVector Series(const std::vector<double>& values)
{
    CMeasureVector v(static_cast<int>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i)
        v.SetValue(static_cast<int>(i), values[i]);
    return v;
}

std::vector<double> Values(const CMeasureVector& v)
{
    std::vector<double> values;
    for (int i = 0; i < v.Donne_Nombre(); ++i)
        values.push_back(v.Donne_Valeur(i));
    return values;
}

struct PolarityCase
{
    std::vector<double> counts;
    bool rising;
    bool good;
};

// From 0 to 499 is one step down, not a rise of 499. Equal counts break neither direction, but a
// step back such as 2 to 4 when falling does.
TEST(MoteurAnalyse, PolarityAcceptsTheWrapOfTheCounter)
{
    const PolarityCase cases[] = {
        {{3, 2, 1, 0, 499, 498}, false, true}, // falling through the wrap
        {{497, 498, 499, 0, 1}, true, true},   // rising through the wrap
        {{3, 2, 4, 1}, false, false},          {{1, 2, 0, 3}, true, false}, {{5, 5, 5}, true, true},
    };
    for (const PolarityCase& c : cases)
        EXPECT_EQ(PolariteBonne(Series(c.counts), c.rising), c.good) << ::testing::PrintToString(c.counts);
}

// The first sample has nothing before it and gets 0. A step of one gives 600, also from 499 to 0;
// a step of none or two gives 550; larger ones, such as 13 to 20, give 700.
TEST(MoteurAnalyse, StepClassesSeparateSingleStepsFromMissedOnes)
{
    EXPECT_EQ(Values(ClassesPas(Series({10, 11, 11, 13, 20, 499, 0, 2}))),
              (std::vector<double>{0, 600, 550, 550, 700, 700, 600, 550}));
}

// n records one count apart, each `period` ticks after the last.
void Records(int n, std::uint32_t period, std::vector<std::uint32_t>& counts,
             std::vector<std::uint32_t>& times)
{
    counts.clear();
    times.clear();
    std::uint32_t t = 4294967000u; // the time stamps wrap on the way
    for (int i = 0; i < n; ++i)
    {
        // 500000 is a multiple of 500, so the counts run 0, 499, 498 and down, and the subtraction
        // stays positive for the few thousand records used here.
        counts.push_back(static_cast<std::uint32_t>((500000 - i) % 500));
        times.push_back(t);
        t += period;
    }
}

struct JudgementCase
{
    int samples;
    double period;
    double growth; // per sample
    bool ok;
    const char* last;
};

// Periods of 1000 and 1500 pass and 999 does not; 3000 samples pass and 2999 do not. The slope is
// given per thousand samples: a growth of 0.003 reads 3.00 and passes, 0.0031 reads 3.10 and
// fails.
TEST(MoteurAnalyse, EncoderJudgementLimitsAreInclusive)
{
    const JudgementCase cases[] = {
        {3000, 1000, 0, true, "Timings Slope   :    0.00 (OK: >-3 <3)"},
        {3000, 1500, 0, true, "Timings Slope   :    0.00 (OK: >-3 <3)"},
        {3000, 999, 0, false, "Timings Slope   :    0.00 (OK: >-3 <3)"},
        {3000, 1200, 0.003, true, "Timings Slope   :    3.00 (OK: >-3 <3)"},
        {3000, 1200, -0.003, true, "Timings Slope   :   -3.00 (OK: >-3 <3)"},
        {3000, 1200, 0.0031, false, "Timings Slope   :    3.10 (BAD: <-3 ou >3)"},
        {2999, 1200, 0, false, "Timings Slope   :    0.00 (OK: >-3 <3)"},
    };
    for (const JudgementCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.samples << " samples of " << c.period << " + " << c.growth);
        CMeasureVector encoder(c.samples);
        CMeasureVector timings(c.samples);
        for (int i = 0; i < c.samples; ++i)
        {
            encoder.SetValue(i, (500000 - i) % 500);
            timings.SetValue(i, c.period + c.growth * i);
        }
        // The verdict covers more than the slope: with a period of 999 the last line still says OK
        // while ok is false. Both are therefore checked.
        const SJugementCodeur j = JugeCodeur(encoder, timings, false, LIMITES_PORTE_FILM);
        EXPECT_EQ(j.ok, c.ok) << ::testing::PrintToString(j.lignes);
        ASSERT_EQ(j.lignes.size(), 5u);
        EXPECT_EQ(j.lignes.back(), c.last);
    }
}

TEST(MoteurAnalyse, RecordsAreCutAtBothEndsAndFewerThanSixtyGiveNoCurves)
{
    std::vector<std::uint32_t> counts;
    std::vector<std::uint32_t> times;
    // The vectors start with three values so that the count of 0 below shows the refused call
    // emptied the encoder curve.
    CMeasureVector encoder(3);
    CMeasureVector timings(3);
    Records(59, 1200, counts, times);
    EXPECT_FALSE(CourbesCodeur(counts, times, 3000, encoder, timings));
    EXPECT_EQ(encoder.Donne_Nombre(), 0);
    Records(3100, 1200, counts, times);
    ASSERT_TRUE(CourbesCodeur(counts, times, 3000, encoder, timings));
    EXPECT_EQ(encoder.Donne_Nombre(), 3000);
    // The first 30 records are dropped, so the curve starts at 970 % 500 = 470. The 3070 left are
    // more than the 3000 asked for, which caps the curve.
    EXPECT_EQ(encoder.Donne_Valeur(0), (1000 - 30) % 500);
    // The wrap of the time stamps is one period like the others.
    EXPECT_EQ(timings.Donne_Minimum(), 1200);
    EXPECT_EQ(timings.Donne_Maximum(), 1200);
}

TEST(MoteurAnalyse, UnwrappingTakesEveryLaterJumpBack)
{
    CMeasureVector carrier = Series({495, 498, 2, 5, 3, 499, 496});
    // A drop of more than 250 adds 500 to all that follows: 498 to 2 becomes 498 to 502. The later
    // jump from 3 to 499 takes the 500 off again. Swings of 199 and 197 in the steady series stay
    // as they are.
    Deroule(carrier, 250, 500);
    EXPECT_EQ(Values(carrier), (std::vector<double>{495, 498, 502, 505, 503, 499, 496}));
    CMeasureVector steady = Series({1, 200, 3});
    Deroule(steady, 250, 500);
    EXPECT_EQ(Values(steady), (std::vector<double>{1, 200, 3}));
}

struct PlateauCase
{
    std::vector<double> carrier;
    bool found;
    int begin;
    int end;
};

// In the first case the plateau begins at the 12, index 2, and ends at index 8, where the carrier
// is down to 9; a 10 there ends it too. A series that starts or stops at its top lacks one side
// and gives no plateau.
TEST(MoteurAnalyse, ThePlateauNeedsRoomOnBothSides)
{
    const PlateauCase cases[] = {
        {{0, 5, 12, 18, 20, 20, 20, 15, 9, 2}, true, 2, 8},
        {{0, 5, 12, 18, 20, 20, 20, 15, 10, 2}, true, 2, 8},
        {{20, 18, 12, 5, 0}, false, 0, 0},
        {{0, 5, 12, 18, 20}, false, 0, 0},
    };
    for (const PlateauCase& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.carrier));
        int begin = 0;
        int end = 0;
        EXPECT_EQ(Plateau(Series(c.carrier), begin, end), c.found);
        if (c.found)
        {
            EXPECT_EQ(begin, c.begin);
            EXPECT_EQ(end, c.end);
        }
    }
}

TEST(MoteurAnalyse, AnIdealRampHasNoPeaksOrWavesAndASpikeMakesPeaks)
{
    // The ramp wraps once, from 499 to 0 at index 96, and that wrap must not count as a peak.
    std::vector<double> ramp(500);
    for (int i = 0; i < 500; ++i)
        ramp[static_cast<std::size_t>(i)] = (i + 404) % 500;
    const SAnalyseCodeur ideal = AnalyseTableCodeur(ramp);
    EXPECT_EQ(ideal.pics, 0);
    EXPECT_EQ(ideal.ondes, 0);

    std::vector<double> wavy = ramp;
    for (int i = 0; i < 500; ++i)
        wavy[static_cast<std::size_t>(i)] += 2.0 * std::sin(i * 2 * M_PI / 125.0);
    std::vector<double> spiky = wavy;
    // The wave has four periods over the table and is at zero at index 250, so the spike stands a
    // full 3 above the ramp. The wavy table without it is the measure for the peaks.
    spiky[250] += 3.0;
    const SAnalyseCodeur waves = AnalyseTableCodeur(wavy);
    const SAnalyseCodeur peaks = AnalyseTableCodeur(spiky);
    EXPECT_GT(waves.ondes, 0);
    EXPECT_GT(peaks.pics, waves.pics);
}

// A calibration of a perfect encoder, its coefficients kept as floats: the rounding of the float is no
// deviation to scale up to the whole range.
TEST(MoteurAnalyse, AStraightRampKeptAsFloatsHasNoPeaksOrWaves)
{
    std::vector<double> ramp(500);
    // Floats near 404 are about 0.00003 apart, so each value strays from the straight line by no
    // more than about half of that.
    for (int i = 0; i < 500; ++i)
        ramp[static_cast<std::size_t>(i)] = static_cast<float>(std::fmod(404.512 + i, 500.0));
    const SAnalyseCodeur analyse = AnalyseTableCodeur(ramp);
    EXPECT_EQ(analyse.pics, 0);
    EXPECT_EQ(analyse.ondes, 0);
}

// The lowest score is the best. At the second position 20.0 is near the best slot's 20.4 and is
// averaged with it, while 25.0 is left out and the sum is divided by two.
TEST(MoteurAnalyse, SlotsMergeTheBestScoresKeepingCloseValues)
{
    // Scores rank slot 2, then 0, then 1; slot 3 comes last and is left out with three best.
    const std::vector<std::vector<double>> slots = {{10.0, 20.0}, {10.5, 25.0}, {10.2, 20.4}, {0.0, 0.0}};
    const std::vector<double> scores = {2.0, 3.0, 1.0, 4.0};
    const std::vector<double> merged = FusionneCreneaux(slots, scores, 3);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_DOUBLE_EQ(merged[0], (10.2 + 10.0 + 10.5) / 3);
    EXPECT_DOUBLE_EQ(merged[1], (20.4 + 20.0) / 2);
}

// Targets go down by 50 from 249. The approach lies 30 further on, modulo 250: 249 gives 279, thus
// 29. The inertia is the way from target to stop on the same circle: 249 to 5 is 6.
TEST(MoteurAnalyse, FivePositionsAndTheInertiaWrap)
{
    std::vector<int> targets;
    std::vector<int> approaches;
    for (int j = 0; j < 5; ++j)
    {
        targets.push_back(CibleAutofocus(j, 5));
        approaches.push_back(ApprocheAutofocus(targets.back()));
    }
    EXPECT_EQ(targets, (std::vector<int>{249, 199, 149, 99, 49}));
    EXPECT_EQ(approaches, (std::vector<int>{29, 229, 179, 129, 79}));
    EXPECT_EQ(InertieAutofocus(5, 249), 6);
    EXPECT_EQ(InertieAutofocus(59, 49), 10);
}

} // namespace moteur_analyse
