/*
 * Checks the lamp and filter diagnostics, first through whole runs on the simulated scanner and
 * then case by case on their verdicts. The lamp cases compute ADC readings from the minimum
 * pattern, so a curve can lie right on the limit or one step below it. The reading falls as the
 * voltage rises, which turns every comparison round: one more count means a lower voltage. The
 * filter verdicts need no bench, since EvalueFiltre judges five light values by itself.
 */
#include "BancBench.h"

#include "diag/DiagnosticBancFiltre.h"

#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace
{

using scannersim::SimCarrier;

constexpr int kLampTest = 11;
constexpr int kFilterTest = 12;

// The ADC reading whose voltage is the lowest at or above the volts asked.
std::uint8_t AdcAtLeast(double volts)
{
    // The voltage is 24 - reading * 12 / 255, solved here for the reading. Rounding down keeps the
    // voltage at or above the one asked: 14 V gives 212.5, so 212, which is about 14.02 V. The
    // small addend keeps an exact result such as 255 for 12 V from dropping to 254 through
    // rounding errors.
    return static_cast<std::uint8_t>(std::floor((24.0 - volts) * 255.0 / 12.0 + 1e-9));
}

// The "Min" pattern of the shipped defaults at each set-point.
double MinPattern(int volts)
{
    if (volts <= 14)
        return 12.0;
    // A straight line from 12.0 V at set-point 14 to 18.5 V at set-point 20; set-point 17 gives 12
    // + 3 * 6.5 / 6 = 15.25 V.
    return 12.0 + (volts - 14) * (18.5 - 12.0) / 6.0;
}

class BancLampeTest : public ::testing::Test
{
  protected:
    CDiagnostic& Run(int id)
    {
        CDiagnostic& test = b.Test(id);
        test.Run(b.bench.fenetre);
        return test;
    }

    BancBench b;
};

TEST_F(BancLampeTest, AHealthyLampPassesAndItsCurveIsSavedAsAPicture)
{
    // Gives the page a 24-bit bitmap to offer when the run asks for the graph; the run saves it as
    // the .jpg checked below.
    b.page.graph = [](int width, int height) { return new CDib(width, height, 24); };
    CDiagnostic& test = Run(kLampTest);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    const BancPage::Courbe* lamp = b.page.Curve("Lamp");
    ASSERT_NE(lamp, nullptr);
    // One point for each volt from 0 to 20, so an index into the curve is also its set-point.
    ASSERT_EQ(lamp->valeurs.size(), 21u);
    // Below 10 V nothing is asked of the lamp: those points repeat the reading at 0 V.
    for (int volts = 1; volts < 10; ++volts)
        EXPECT_EQ(lamp->valeurs[volts], lamp->valeurs[0]);
    EXPECT_DOUBLE_EQ(test.GetMeasure("20v"), lamp->valeurs[20]);
    // The ADC stands at 255 here, and 24 - 255 * 12 / 255 = 12 V, so 12 V is the reading at
    // set-point 0.
    EXPECT_DOUBLE_EQ(test.GetMeasure("0v"), 12.0);
    EXPECT_NE(b.page.Curve("Min"), nullptr);
    EXPECT_NE(b.page.Curve("Max"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(test.GetResultFileName(test.Donne_Nom()) + ".jpg"));
    const std::vector<std::string> log = b.page.LogTexts();
    // One entry before the points and then one for each of the 21 set-points, which puts 0 V at
    // entry 1.
    ASSERT_GE(log.size(), 22u);
    EXPECT_EQ(log[1], "00v:  Read=12.00v  ADC=255=0xFF  Status=OK ");
    // The lamp's last order: off after four minutes.
    EXPECT_EQ(b.Sim().State().lamp.cmdMillivolt, 0u);
    EXPECT_EQ(b.Sim().State().lamp.cmdDelay, 240000u);
}

struct LampCase
{
    const char* name;
    // Called on the simulator before the run, to set the lamp's readings or status.
    std::function<void(scannersim::SimScanner&)> arrange;
    const char* result;
};

// Takes over the fixture's bench and Run and adds the table's parameter to them.
class BancLampeVerdictTest : public BancLampeTest, public ::testing::WithParamInterface<LampCase>
{
};

TEST_P(BancLampeVerdictTest, TheCurveAndTheStatusGiveTheVerdict)
{
    const LampCase& c = GetParam();
    c.arrange(b.Sim());
    CDiagnostic& test = Run(kLampTest);
    EXPECT_EQ(test.Donne_Resultat(), c.result);
    // Acceptance follows from the text: "OK" is the only result that may go with an accepted test,
    // so the table needs no flag for it.
    EXPECT_EQ(test.IsAccepted(), std::string(c.result) == "OK");
}

std::vector<std::uint8_t> OnMin(int lowerAt = -1)
{
    std::vector<std::uint8_t> adc;
    for (int volts = 0; volts <= 20; ++volts)
        adc.push_back(static_cast<std::uint8_t>(AdcAtLeast(MinPattern(volts)) + (volts == lowerAt ? 1 : 0)));
    return adc;
}

INSTANTIATE_TEST_SUITE_P(
    Lamps, BancLampeVerdictTest,
    ::testing::Values(LampCase{"OnMinPasses", [](scannersim::SimScanner& s) { s.SetLampAdc(OnMin()); }, "OK"},
                      LampCase{"BelowMinFails", [](scannersim::SimScanner& s) { s.SetLampAdc(OnMin(17)); },
                               "Fail: Lamp under pattern"},
                      LampCase{"AboveMaxFails",
                               [](scannersim::SimScanner& s)
                               {
                                   std::vector<std::uint8_t> adc = OnMin();
                                   // Only the last point leaves the minimum, for reading 76 or
                                   // about 20.42 V, so the upper limit alone decides.
                                   adc[20] = AdcAtLeast(20.4);
                                   s.SetLampAdc(adc);
                               },
                               "Fail: Lamp above pattern"},
                      LampCase{"BadStatusAtZeroAlonePasses",
                               [](scannersim::SimScanner& s) { s.ScriptSpiRegister(2, 2, {0}); }, "OK"},
                      LampCase{"BadStatusLaterFails",
                               [](scannersim::SimScanner& s) {
                                   // The good status 2 comes first and 0 after it; in the case
                                   // above 0 comes at the first read and is let pass.
                                   s.ScriptSpiRegister(2, 2, {2, 0});
                               },
                               "Fail: LIGHT HOUSE detetect Lamp Failure"},
                      LampCase{"LampFault", [](scannersim::SimScanner& s) { s.SetLampFailure(true); },
                               "Fail: LIGHT HOUSE detetect Lamp Failure"}),
    [](const ::testing::TestParamInfo<LampCase>& info) { return info.param.name; });

// ---- Filter Detect

TEST_F(BancLampeTest, The120DiskPassesWithItsRatiosLogged)
{
    // The filter diagnostic is run with no film carrier in the scanner.
    b.Carrier(SimCarrier::None);
    CDiagnostic& test = Run(kFilterTest);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(test.Donne_Resultat(), "") << "a pass leaves the result the run emptied";
    const std::vector<std::string> log = b.page.LogTexts();
    for (const char* line : {"Waiting Lamp ...", "Lamp Steady", "120 Filter Detected."})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
    EXPECT_NE(log.back().find("NEGATIVE/CHROME OK : 1.000"), std::string::npos) << log.back();
    // The names are padded with blanks to eight characters and the lookup compares them exactly,
    // so the blanks are needed.
    for (const char* curve : {"NEGATIVE", "120/PERF", "CHROME  ", "CLOSED  "})
        EXPECT_NE(b.page.Curve(curve), nullptr) << curve;
    // NEGATIVE, 120/PERF and CHROME let the same light through; CLOSED only the black level.
    const CMeasureVector& m = test.Donne_Mesures();
    // The values are in the order of the light fields: 0 NEGATIVE, 1 120/PERF, 3 CLOSED and 4 the
    // minimum of CLOSED.
    EXPECT_NEAR(m.Donne_Valeur(1), m.Donne_Valeur(0), 1.0);
    EXPECT_LT(m.Donne_Valeur(3), m.Donne_Valeur(0) / 4);
    EXPECT_LE(m.Donne_Valeur(4), m.Donne_Valeur(3));
}

TEST_F(BancLampeTest, APerforatedDiskFailsYetLogsItsRatios)
{
    b.Carrier(SimCarrier::None);
    b.Sim().SetFilterDisk(scannersim::SimFilterDisk::Perforated);
    CDiagnostic& test = Run(kFilterTest);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Light source with grid no more supported");
    const std::vector<std::string> log = b.page.LogTexts();
    ASSERT_GE(log.size(), 3u);
    EXPECT_NE(std::find(log.begin(), log.end(), "Perforated Filter Detected."), log.end());
    // A match at position 0 ties the text to the start of the line. Only the digit before the
    // point is checked closely: a ratio below 1 for PERFO, at least 1 for CHROME.
    EXPECT_EQ(log[log.size() - 2].rfind("NEGATIVE/PERFO  OK : 0.", 0), 0u) << log[log.size() - 2];
    EXPECT_EQ(log.back().rfind("NEGATIVE/CHROME OK : 1.", 0), 0u) << log.back();
}

struct FilterCase
{
    const char* name;
    // In this order: NEGATIVE, 120/PERF, CHROME, CLOSED, and the minimum of CLOSED.
    SLumieresFiltre light;
    const char* result; // empty: passes with no result text
    const char* lastLine;
};

class BancFiltreVerdictTest : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(BancFiltreVerdictTest, TheSlotsLightGiveTheVerdict)
{
    const FilterCase& c = GetParam();
    const SVerdictFiltre verdict = EvalueFiltre(c.light);
    EXPECT_EQ(verdict.resultat, c.result);
    EXPECT_EQ(verdict.echec, *c.result != '\0');
    ASSERT_FALSE(verdict.lignes.empty());
    // The last line is the one that settled the verdict, so for a failure it repeats the result
    // text.
    EXPECT_EQ(verdict.lignes.back(), c.lastLine);
}

// A ratio is taken after CLOSED is subtracted from both slots and is divided by NEGATIVE.
// LowNegative120Fails gives (505 - 100) / (1000 - 100) = 0.450, HighChromeFails (1500 - 100) / 900
// = 1.556. When NEGATIVE equals CLOSED the divisor would be 0, so the verdict refuses before any
// ratio. With the perforated disk the CHROME limits are others, and 1.000 fails there.
INSTANTIATE_TEST_SUITE_P(Slots, BancFiltreVerdictTest,
                         ::testing::Values(FilterCase{"ClosedMinimumOf30Passes",
                                                      {1000, 900, 1100, 100, 30},
                                                      "",
                                                      "NEGATIVE/CHROME OK : 1.111 (must be >0.7 <1.5)"},
                                           FilterCase{"ClosedMinimumBelow30Fails",
                                                      {1000, 900, 1100, 100, 29.5},
                                                      "CLOSED minimum  BAD: 29.500 (must be >29)",
                                                      "CLOSED minimum  BAD: 29.500 (must be >29)"},
                                           FilterCase{"NegativeEqualToClosedIsRefused",
                                                      {100, 60, 100, 100, 40},
                                                      "NEGATIVE = CLOSED: 100.000, no ratio",
                                                      "NEGATIVE = CLOSED: 100.000, no ratio"},
                                           FilterCase{"LowNegative120Fails",
                                                      {1000, 505, 1000, 100, 40},
                                                      "NEGATIVE/120    BAD: 0.450 (must be >0.5 <1.2)",
                                                      "NEGATIVE/120    BAD: 0.450 (must be >0.5 <1.2)"},
                                           FilterCase{"HighChromeFails",
                                                      {1000, 900, 1500, 100, 40},
                                                      "NEGATIVE/CHROME BAD: 1.556 (must be >0.7 <1.5)",
                                                      "NEGATIVE/CHROME BAD: 1.556 (must be >0.7 <1.5)"},
                                           FilterCase{"PerforatedDiskFailsWithItsChromeRatio",
                                                      {1000, 100, 1000, 100, 40},
                                                      "NEGATIVE/CHROME BAD: 1.000 (must be >1.2 <2.2)",
                                                      "NEGATIVE/CHROME BAD: 1.000 (must be >1.2 <2.2)"}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return info.param.name; });

} // namespace
