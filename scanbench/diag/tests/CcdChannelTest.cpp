/*
 * Runs the CCD channel, black, POC, red log and offset diagnostics by number on a simulated
 * scanner and checks what the operator would get from them: verdict, log lines, curves, boxes and
 * tones. A test first sets the simulated sensor line or its colour response, then runs the
 * diagnostic through the bench and reads the result back from the diagnostic, the page, the box or
 * the simulator. Runs inside one test share the same bench, so their order matters: the red log
 * check depends on an earlier red test, and the free test on a lamp already lit. The red log
 * threshold is also checked directly, without a scanner.
 */
#include "CcdBench.h"

#include "diag/AnalyseCcd.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ResultatCalibration.h"
#include "toolbase/FonctionsChaines.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

namespace ccdchannel
{

using scannersim::SimCarrier;
using scannersim::SimCcdLine;

// With the defaults this is the ideal line itself; a test then changes one field, so that the
// deviation it sets is the sole cause of the outcome.
SimCcdLine Shaped(double gain = 1.0, double offset = 0.0)
{
    SimCcdLine l;
    l.shaped = true;
    l.gain = gain;
    l.offset = offset;
    return l;
}

// SetUp runs once the bench member is built and before the test body, so the bodies start with the
// carrier out and the ideal line in place.
class CcdChannelTest : public ::testing::Test
{
  protected:
    void SetUp() override { b.Carrier(SimCarrier::None); }
    CcdBench b;
};

// The parameter is the number of the diagnostic to run.
class CcdHealthyTest : public CcdChannelTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CcdHealthyTest, AHealthyScannerPassesTheChannel)
{
    CDiagnostic& test = b.Run(GetParam());
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    // Logged compares whole lines, so the padding between the words is part of what is checked; a
    // change of the log's format breaks these expectations.
    EXPECT_TRUE(b.Logged("Pattern OK  : Above Min and Below Max"));
    EXPECT_TRUE(b.Logged("Dust(s) OK  : 0"));
    EXPECT_TRUE(b.Logged("Wave(s) OK  : 0"));
    EXPECT_NE(b.page.Curve("Ideal Min"), nullptr);
    EXPECT_NE(b.page.Curve("Noise"), nullptr);
}

// Each number gets its own fixture, hence a new bench and an empty log: a line found there can't
// come from another number's run.
INSTANTIATE_TEST_SUITE_P(Channels, CcdHealthyTest, ::testing::Values(14, 15, 16, 86, 19, 137, 208));

// With its carrier out, the scanner as built shows the lamp's profile along the whole line, not a
// carrier's window: its channels pass on the bench without a line shaped for them.
TEST_F(CcdChannelTest, WithTheCarrierOutTheLineAsBuiltPassesTheChannels)
{
    for (int id : {14, 19})
    {
        // Replaces the shaped line that the bench's constructor installed; without this the test
        // would repeat the healthy case above.
        b.Line(SimCcdLine{});
        CDiagnostic& test = b.Run(id);
        EXPECT_TRUE(test.IsAccepted()) << id << " " << test.Donne_Resultat();
    }
}

TEST_F(CcdChannelTest, AChkTestAcceptsAProfileJustAboveTheBandThatTheTstTestRefuses)
{
    // One per cent above the ideal maximum everywhere: inside the Chk test's 2 % margin.
    b.Line(Shaped(1.01, 343.4));
    CDiagnostic& tst = b.Run(14);
    EXPECT_TRUE(tst.IsRejected());
    EXPECT_EQ(tst.Donne_Resultat(), "Fail");
    // Read before the second run: the log keeps growing on the same page, so at this point the
    // line can only come from test 14.
    EXPECT_TRUE(b.Logged("Pattern FAIL: Above Min and Above Max"))
        << ::testing::PrintToString(b.page.LogTexts());
    // The sensor line is not touched between the two runs; the opposite verdicts come from the
    // diagnostics alone.
    CDiagnostic& chk = b.Run(137);
    EXPECT_TRUE(chk.IsAccepted()) << chk.Donne_Resultat();
}

// One deviation from the ideal line and what test 15 must make of it. The log line and the verdict
// are separate fields because some deviations must be tolerated.
struct FaultCase
{
    const char* name;
    // Receives a line already shaped as the ideal one and changes only the fields of its fault.
    std::function<void(SimCcdLine&)> fault;
    // Start of the expected log line: it is matched as a prefix, so a case can leave out a
    // measured value, as the noise failure does.
    const char* line;
    bool fails;
};

class CcdFaultTest : public CcdChannelTest, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(CcdFaultTest, TheFaultGivesItsCriterion)
{
    SimCcdLine l = Shaped();
    GetParam().fault(l);
    b.Line(l);
    CDiagnostic& test = b.Run(15);
    EXPECT_TRUE(b.LoggedStart(GetParam().line)) << ::testing::PrintToString(b.page.LogTexts());
    EXPECT_EQ(test.IsRejected(), GetParam().fails) << ::testing::PrintToString(b.page.LogTexts());
}

// The cases come in opposites: a dust level of +200 counts as one dust while -200 counts as none,
// and a noise of 30 is refused while 4 passes.
INSTANTIATE_TEST_SUITE_P(
    Faults, CcdFaultTest,
    ::testing::Values(FaultCase{"BrightDust", [](SimCcdLine& l) { l.dustPixel = 1500, l.dustLevel = 200; },
                                "Dust(s) FAIL: 1", true},
                      FaultCase{"DarkDipIsNoDust",
                                [](SimCcdLine& l) { l.dustPixel = 2800, l.dustLevel = -200; },
                                "Dust(s) OK  : 0", false},
                      FaultCase{"SlowWave", [](SimCcdLine& l) { l.waveAmplitude = 80, l.waveFirst = 1400; },
                                "Wave(s) FAIL: 1", true},
                      FaultCase{"TooMuchNoise",
                                [](SimCcdLine& l) {
                                    l.noise = {0, 30, 0, 0};
                                },
                                "Noise   FAIL: ", true},
                      FaultCase{"QuietNoise",
                                [](SimCcdLine& l) {
                                    l.noise = {0, 4, 0, 0};
                                },
                                "Pattern OK  : Above Min and Below Max", false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST_F(CcdChannelTest, AFreeTestAlwaysEndsOkWithBlankStatuses)
{
    // The free tests leave the lamp as it is: lit by the test before.
    ASSERT_TRUE(b.Run(16).IsAccepted());
    // The same bright dust that makes test 15 fail above; here it must be counted without weighing
    // on the verdict.
    SimCcdLine l = Shaped();
    l.dustPixel = 1500;
    l.dustLevel = 200;
    b.Line(l);
    CDiagnostic& test = b.Run(285);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat() << ::testing::PrintToString(b.page.LogTexts());
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    // The dust is still counted as 1, but the place where the other tests write OK or FAIL holds
    // spaces.
    EXPECT_TRUE(b.Logged("Dust(s)     : 1"));
}

TEST_F(CcdChannelTest, TheRgbTestDrawsThreeCurvesScaledToTheIdealsMean)
{
    // Both gain and offset move the line away from the ideal, so the means can agree below only if
    // the diagnostic rescales its curves.
    b.Line(Shaped(0.8, 20));
    CDiagnostic& test = b.Run(276);
    EXPECT_TRUE(test.IsAccepted());
    const double ideal = ccd::CourbesIdeales(false, 0).ideal.Donne_Moyenne();
    for (const char* nom : {"CCD_RED", "CCD_GREEN", "CCD_BLUE"})
    {
        const BancPage::Courbe* courbe = b.page.Curve(nom);
        // Stops the test before the pointer is used if the curve was not drawn.
        ASSERT_NE(courbe, nullptr) << nom;
        double somme = 0;
        for (double v : courbe->valeurs)
            somme += v;
        EXPECT_NEAR(somme / courbe->valeurs.size(), ideal, 1e-6) << nom;
    }
}

class CcdBlackTest : public CcdChannelTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CcdBlackTest, BlackTestsEndOk)
{
    CDiagnostic& test = b.Run(GetParam());
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(test.Donne_Resultat(), "OK");
}

INSTANTIATE_TEST_SUITE_P(Blacks, CcdBlackTest, ::testing::Values(277, 279, 280, 282, 283));

// ---- POC

TEST_F(CcdChannelTest, ThePocLoopScoresItsPassesAndBeepsOnEachBestUntilAborted)
{
    // The infrared level of each pass: rising, then falling a little, then a lot.
    const std::vector<double> niveaux{1.0, 1.05, 1.1, 1.095, 0.9};
    // Number of passes ended so far, which is also the index in niveaux of the level the next pass
    // must see.
    std::size_t passe = 0;
    b.Line(
        [&]
        {
            SimCcdLine l = Shaped();
            l.irGain = niveaux[0];
            return l;
        }());
    // Taken before the run because the callback has to abort the diagnostic while Run is still in
    // progress.
    CDiagnostic* test = &b.bench.Test(13);
    b.page.surLigne = [&](const std::string& ligne)
    {
        // A pass ends with exactly one of these four kinds of line; other log lines must not
        // advance the levels.
        const bool finPasse = ligne.rfind("Best Score", 0) == 0 || ligne.rfind("Good Score", 0) == 0 ||
                              ligne.rfind("Score:", 0) == 0 || ligne.rfind("------", 0) == 0;
        if (!finPasse)
            return;
        // Counts the pass just ended. After the first one passe is 1 and the sensor goes to 1.05;
        // after the fifth it is 5, no level is left and the loop is aborted.
        if (++passe >= niveaux.size())
        {
            test->Abort(nullptr);
            return;
        }
        SimCcdLine l = Shaped();
        l.irGain = niveaux[passe];
        b.Line(l);
    };
    test->Run(b.bench.fenetre);
    const std::vector<std::string> log = b.page.LogTexts();
    EXPECT_EQ(test->Donne_Resultat(), "Aborted") << ::testing::PrintToString(log);
    EXPECT_TRUE(test->IsRejected());
    // Counts the log lines that begin with the given text; each comparison adds 0 or 1.
    const auto commence = [&log](const char* debut)
    {
        int n = 0;
        for (const std::string& ligne : log)
            n += ligne.rfind(debut, 0) == 0;
        return n;
    };
    // Two best, one good and one plain score make four of the five passes; the one left ends with
    // the dashed line.
    EXPECT_EQ(commence("Best Score"), 2) << ::testing::PrintToString(log);
    EXPECT_EQ(commence("Good Score"), 1);
    EXPECT_EQ(commence("Score:"), 1);
    using Tone = platform::MemoryMessageBox::Tone;
    // Two tones for two best scores: the other passes stay silent.
    EXPECT_EQ(b.box.tones(), (std::vector<Tone>{{400, 100}, {400, 100}}));
    // The question is asked once for the whole loop, not at each pass. The size is asserted first
    // because the next line indexes the list.
    ASSERT_EQ(b.box.shown().size(), 1u);
    EXPECT_EQ(b.box.shown()[0].text, "Please adjust POC support and accept when the average is maximum");
    // The lamp off once the loop ends.
    EXPECT_EQ(b.Sim().State().lamp.cmdMillivolt, 0u);
}

TEST_F(CcdChannelTest, CancellingThePocQuestionFailsTheTest)
{
    // Queued before the run, since the box takes its answer while Run is in progress.
    b.box.queueAnswer(IDCANCEL);
    CDiagnostic& test = b.Run(13);
    EXPECT_EQ(test.Donne_Resultat(), "Fail");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_TRUE(b.box.tones().empty());
}

// ---- red log

TEST(CcdRedLog, FortyOnePassesAndFortyFails)
{
    // An empty hr stands for a film without high resolution calibration. When both values are
    // present, both must be above 40: 41 with 40 fails either way round.
    struct Cas
    {
        long mr;
        std::optional<long> hr;
        bool bon;
    };
    // No high resolution calibration: the middle one decides alone.
    for (const Cas& c : {Cas{41, 41, true}, Cas{40, 41, false}, Cas{41, 40, false}, Cas{12000, 900, true},
                         Cas{0, 0, false}, Cas{41, std::nullopt, true}, Cas{40, std::nullopt, false}})
        EXPECT_EQ(ccd::LogRougeSuffisant(c.mr, c.hr), c.bon) << c.mr << " " << c.hr.value_or(-1);
}

TEST_F(CcdChannelTest, TheRedLogCheckPassesAtOnceWhenTheRedTestIsAccepted)
{
    // Run first on the same bench, because the check looks at this diagnostic's verdict. An
    // assertion, as the rest means nothing if the red test failed.
    CDiagnostic& rouge = b.Run(16);
    ASSERT_TRUE(rouge.IsAccepted());
    b.Sim().ClearReceived();
    CDiagnostic& test = b.Run(17);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_EQ(test.Donne_Resultat(), "OK : the CCD Red test has passed so there's no derogation needs");
    // The absence of this line shows that the check took its shortcut and did not calibrate.
    EXPECT_FALSE(b.Logged("Simulate Calibration"));
}

// The check's calibration on the simulator: its red log values follow the sensor's red response, and
// a red weak enough to integrate to the line's end fails the check. The simulated scanner is no Pro
// model: it scans 120 film in middle resolution only, so the 120 check has no high resolution to judge.
struct RedLogCase
{
    const char* name;
    int test;
    double redResponse;
    bool accepted;
    // Chooses which log line is expected: a high resolution value, or the note that there is none.
    bool highResolution;
};

class CcdRedLogTest : public CcdChannelTest, public ::testing::WithParamInterface<RedLogCase>
{
};

TEST_P(CcdRedLogTest, TheSimulatedCalibrationsRedLogGivesTheVerdict)
{
    const RedLogCase& c = GetParam();
    // Index 0 is the red response. It must be set before the run, whose calibration measures it.
    b.Sim().SetColourResponse(0, c.redResponse);
    CDiagnostic& test = b.Run(c.test);
    // The red test has not run on this new bench, so the check has to calibrate. Without this line
    // in the log the measures read below would not be there to judge.
    ASSERT_TRUE(b.Logged("Simulation Done")) << test.Donne_Resultat();
    EXPECT_EQ(test.IsAccepted(), c.accepted) << test.GetStateText();
    EXPECT_EQ(test.Donne_Resultat(), c.accepted ? "OK : Log Red big enough" : "FAIL: Log Red too small");
    // A healthy red leaves room on each class calibrated; a weak one integrates to the gate's end.
    const long mr = static_cast<long>(test.GetMeasure("MR_LogR"));
    EXPECT_TRUE(b.Logged(FormateTexte("MR Log Red: %6ld (must be >40)", mr)));
    EXPECT_EQ(mr > 40, c.accepted) << mr;
    if (c.highResolution)
    {
        const long hr = static_cast<long>(test.GetMeasure("HR_LogR"));
        EXPECT_TRUE(b.Logged(FormateTexte("HR Log Red: %6ld (must be >40)", hr)));
        EXPECT_EQ(hr > 40, c.accepted) << hr;
    }
    else
    {
        EXPECT_TRUE(b.Logged("HR Log Red: not calibrated for this film"));
    }
}

// The flag, not the case's name, decides the high resolution branch: test 212 expects a value
// there, whereas test 18 expects none.
INSTANTIATE_TEST_SUITE_P(Responses, CcdRedLogTest,
                         ::testing::Values(RedLogCase{"NegaHealthy", 17, 1.0, true, true},
                                           RedLogCase{"NegaWeakRed", 17, 0.3, false, true},
                                           RedLogCase{"Film120Healthy", 18, 1.0, true, false},
                                           RedLogCase{"Film120WeakRed", 18, 0.3, false, false},
                                           RedLogCase{"ChkNegaWeakRed", 140, 0.3, false, true},
                                           RedLogCase{"ValFilm120Healthy", 212, 1.0, true, true}),
                         [](const ::testing::TestParamInfo<RedLogCase>& info) { return info.param.name; });

// The red integration the calibration finds goes as the inverse of the red response: the log value
// (the gate's end less the integration) is the chosen one within the calibration's own tolerance.
TEST_F(CcdChannelTest, TheRedLogFollowsTheSensorsRedResponse)
{
    // Gets the integration back from the log value. The log value is the gate's end less the
    // integration, so the gate's end less the log value gives the integration.
    const auto integrationRouge = [this](double reponse)
    {
        b.Sim().SetColourResponse(0, reponse);
        CDiagnostic& test = b.Run(17);
        const ResultatCalibration* resultat =
            b.bench.scanner->Donne_GestionDonnees()->Donne_ResultatCalibration(2);
        EXPECT_TRUE(resultat && b.Logged("Simulation Done")) << test.Donne_Resultat();
        // Returns 0 when the calibration left no result; the assertion on sain then stops the test
        // before it divides by it.
        return resultat ? static_cast<double>(resultat->timings[0].dwTgF) - test.GetMeasure("MR_LogR") : 0.0;
    };
    const double sain = integrationRouge(1.0);
    const double affaibli = integrationRouge(0.8);
    ASSERT_GT(sain, 0);
    // The expected ratio is 1 / 0.8 = 1.25, so anything from 1.21 to 1.29 is accepted.
    EXPECT_NEAR(affaibli / sain, 1.0 / 0.8, 0.04);
}

// ---- offsets

TEST_F(CcdChannelTest, TheOffsetSweepWritesALinePerCodeWhoseLevelsFollowTheCode)
{
    CDiagnostic& test = b.Run(288);
    ASSERT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    std::vector<std::string> fichiers;
    // The file's name is known only by its beginning, so the result folder is searched. Exactly
    // one match is required before the first is opened.
    for (const auto& entree : std::filesystem::directory_iterator(test.GetResultFolder()))
        if (entree.path().filename().string().rfind("CANOffset_r4_p", 0) == 0)
            fichiers.push_back(entree.path().string());
    ASSERT_EQ(fichiers.size(), 1u);
    std::ifstream fichier(fichiers[0]);
    std::vector<std::array<double, 5>> lignes;
    // Reads five numbers at a time and stops at the first group that can't be read in full, so a
    // damaged line shows up as a count below 256.
    for (std::array<double, 5> l{}; fichier >> l[0] >> l[1] >> l[2] >> l[3] >> l[4];)
        lignes.push_back(l);
    ASSERT_EQ(lignes.size(), 256u);
    // The second column at the last code: 255 * 1.171875 = 298.828, with room for a value written
    // to two decimals.
    EXPECT_NEAR(lignes[255][1], 255 * 1.171875, 0.005);
    // Half a level per offset code, each channel.
    for (int c = 2; c < 5; ++c)
    {
        // The difference between two codes cancels the channel's own base level: 200 codes at half
        // a level give 100, within 2.
        EXPECT_NEAR(lignes[200][c] - lignes[0][c], 100, 2) << c;
    }
}

} // namespace ccdchannel
