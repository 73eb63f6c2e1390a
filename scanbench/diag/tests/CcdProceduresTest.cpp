/*
 * Exercises the filter tune, disk cycling, anti-flare gate and CCD noise diagnostics on the
 * simulated scanner, then makes one step of a procedure fail at a time. The scripted tests put a
 * carrier in, set the sensor line, run a diagnostic and compare its verdict with the log, the
 * curves and the state or commands the simulator kept. The gate's edge search, size and verdict
 * and the image stretch are also tested directly on small inputs. Log and box callbacks act while
 * a run is in progress, either to abort it or to arm a failure at a given moment.
 */
#include "CcdBench.h"

#include "diag/AnalyseCcd.h"

#include "measure/MeasureImage.h"
#include "stillimage/StiTypes.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

namespace ccdprocedures
{

using scannersim::SimCarrier;
using scannersim::SimCcdLine;

constexpr std::uint32_t kControl = stillimage::kEscapeControl;
// Command byte of a disk move: the helper below looks for it in the received blocks, and the
// failure cases use it to make a move fail.
constexpr std::uint8_t kFilterMove = 0x20;

// The disk positions ordered since the last clear.
std::vector<std::uint32_t> FilterMoves(const scannersim::SimScanner& sim)
{
    // The positions keep the order in which the simulator received them. Blocks of three bytes or
    // fewer are skipped before byte 3, which holds the position, is read.
    std::vector<std::uint32_t> positions;
    for (const auto& bloc : sim.Received())
        if (bloc.function == 0x1002 && bloc.block.size() > 3 && bloc.block[2] == kFilterMove)
            positions.push_back(bloc.block[3]);
    return positions;
}

// Sets no carrier of its own: each test has to insert the one its diagnostic works with before
// running it.
class CcdProceduresTest : public ::testing::Test
{
  protected:
    // Overrides one constant in the diagnostic's own section of the constants file. Call it before
    // Run, and after any rewrite of that file, which would drop the value.
    void Constant(int id, const char* key, int value)
    {
        const std::string file = b.bench.Manager().Donne_FichierConstantes();
        platform::profile_write(file, b.bench.Test(id).Donne_NomSection(), key,
                                std::to_string(value).c_str());
        platform::profile_flush(file);
    }
    CcdBench b;
};

// ---- filter tune and disk cycling

TEST_F(CcdProceduresTest, FilterTuneSweepsTheDiskAndLeavesThreePicturesToQualify)
{
    b.Carrier(SimCarrier::None);
    b.Sim().ClearReceived();
    CDiagnostic& test = b.Run(275);
    // The outcome is neither accepted nor rejected: the verdict is left to whoever looks at the
    // pictures.
    EXPECT_TRUE(test.IsQualify()) << test.Donne_Resultat();
    EXPECT_TRUE(b.LoggedStart("Average 000 : "));
    EXPECT_TRUE(b.LoggedStart("Average 105 : "));
    // Positions 0 to 105 are averaged, 106 in all, so no line may exist for 106.
    EXPECT_FALSE(b.LoggedStart("Average 106 : "));
    // The last move goes past the last position acquired.
    EXPECT_EQ(b.Sim().State().filterTarget, 106);
    // The light follows the disk: closed at its reference, the first slot's edge crossing the line,
    // the slot open, dark between the slots.
    const BancPage::Courbe* vert = b.page.Curve("Average Green");
    ASSERT_NE(vert, nullptr);
    // Must hold before the fixed indexes below, the highest being 69, are read.
    ASSERT_EQ(vert->valeurs.size(), 106u);
    // Position 44 serves as the open reference: the closed start, and position 69 between the
    // slots, must each stay below a quarter of it.
    EXPECT_LT(vert->valeurs[0], vert->valeurs[44] / 4);
    // The slot's edge is followed at three positions, 26, 32 and 38, each at least 50 levels
    // brighter than the one before; a disk standing still would give equal values.
    EXPECT_GT(vert->valeurs[32], vert->valeurs[26] + 50);
    EXPECT_GT(vert->valeurs[38], vert->valeurs[32] + 50);
    EXPECT_LT(vert->valeurs[69], vert->valeurs[44] / 4);
    for (const char* courbe : {"Average Reg", "Average Blue"})
        EXPECT_NE(b.page.Curve(courbe), nullptr) << courbe;
    for (const char* ligne : {"Autolevel R", "Formating R", "Autolevel G", "Formating B"})
        EXPECT_TRUE(b.Logged(ligne)) << ligne;
    // One sheet carrying the three pictures, not a sheet for each.
    ASSERT_EQ(b.bench.op.feuilles.size(), 1u);
    EXPECT_EQ(b.bench.op.feuilles[0].genre, 14u);
    EXPECT_EQ(b.bench.op.feuilles[0].images, 3u);
    ASSERT_EQ(test.Donne_ImagesMesure().size(), 3u);
    EXPECT_EQ(test.Donne_ImagesMesure()[2].titre, "B");
    EXPECT_EQ(b.Sim().State().lamp.cmdDelay, 240000u);
}

TEST(CcdFilterStretch, AChannelOfASingleLevelIsLeftUnchanged)
{
    CMeasureImage image(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.Affecte_Valeur(x, y, 37.5);
    // The image's minimum and maximum are both 37.5, so a stretch to 0..255 would divide by a
    // range of zero. The image must come back as it was, and the comparison can be exact because
    // 37.5 has an exact binary form.
    image.Normalize(0, 255);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.Donne_Valeur(x, y), 37.5);
}

TEST_F(CcdProceduresTest, DiskCyclingLogsItsFirstCycleBeforeMovingAndRunsUntilAborted)
{
    b.Carrier(SimCarrier::None);
    // Drops the moves received so far, so that the count taken at the first cycle starts from
    // zero.
    b.Sim().ClearReceived();
    CDiagnostic* test = &b.bench.Test(302);
    // Number of disk moves already received when each cycle line is logged.
    std::vector<std::size_t> movesAtCycle;
    b.page.surLigne = [&](const std::string& ligne)
    {
        if (ligne.rfind("Cycle ", 0) != 0)
            return;
        movesAtCycle.push_back(FilterMoves(b.Sim()).size());
        // The abort comes from inside the run, as the loop has no end of its own; the exact text
        // keeps it to the second cycle.
        if (ligne == "Cycle 2")
            test->Abort(nullptr);
    };
    test->Run(b.bench.fenetre);
    EXPECT_EQ(test->Donne_Resultat(), "Aborted");
    EXPECT_TRUE(test->IsRejected());
    ASSERT_EQ(movesAtCycle.size(), 2u);
    // Zero moves at the first cycle line shows that the line is written ahead of the move, not
    // after it.
    EXPECT_EQ(movesAtCycle[0], 0u);
    const std::vector<std::uint32_t> moves = FilterMoves(b.Sim());
    // Eight is two rounds of the four positions 0, 44, 94 and 144: an abort asked at the second
    // cycle line does not cut its moves short.
    ASSERT_GE(moves.size(), 8u);
    EXPECT_EQ(std::vector<std::uint32_t>(moves.begin(), moves.begin() + 4),
              (std::vector<std::uint32_t>{0, 44, 94, 144}));
    // The disk's period written before the first cycle.
    EXPECT_EQ(b.Sim().State().filterPeriod, 120u);
}

// ---- anti-flare gate

TEST(CcdGate, TheEdgesAreTheFirstPointsAtTheThresholdFromTheMiddle)
{
    // haut and bas are the indexes expected for the edges found going from the middle towards the
    // start and towards the end.
    struct Cas
    {
        const char* nom;
        std::vector<double> profil;
        int haut, bas;
    };
    // In Window the threshold is 1 % of 0..1000, so 10: from index 5 the first points that low are
    // 1 and 8. In AtThreshold the range is 990 and the threshold 10 + 9.9 = 19.9, which index 1
    // just meets. A side that never falls to the threshold keeps the middle, index 5, as in Flat
    // on both sides.
    const std::vector<Cas> cas{
        {"Flat", std::vector<double>(10, 500.0), 5, 5},
        {"Window", {0, 0, 900, 1000, 1000, 1000, 1000, 900, 0, 0}, 1, 8},
        // 1 % of the range above the minimum still counts as outside.
        {"AtThreshold", {10, 19.9, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 10}, 1, 9},
        {"NeverFallsAtTheTop", {900, 900, 900, 1000, 1000, 1000, 1000, 900, 0, 0}, 5, 8},
    };
    for (const Cas& c : cas)
    {
        CMeasureVector profil(static_cast<int>(c.profil.size()));
        for (std::size_t i = 0; i < c.profil.size(); ++i)
            profil.SetValue(static_cast<int>(i), c.profil[i]);
        const ccd::SPorte porte = ccd::ChercheFenetre(profil);
        EXPECT_EQ(porte.haut, c.haut) << c.nom;
        EXPECT_EQ(porte.bas, c.bas) << c.nom;
    }
}

TEST(CcdGate, TheVerdictWeighsTheGateAgainstTheScanWidthThenTheAntiFlareSize)
{
    // Half of 2724 is 1362; 5 % more makes 1430.1, cut to 1430.
    const int s = ccd::TailleAntiFlare(2724);
    EXPECT_EQ(s, 1430);
    EXPECT_EQ(ccd::VerdictFlares(0, 1476, s), "Fail: Gate window (0) < scan width (1476)");
    // Both limits are inclusive: a gate equal to the scan width and to the anti-flare size passes
    // with an empty text. One point more, just below, exceeds the size.
    EXPECT_EQ(ccd::VerdictFlares(s, s, s), "");
    EXPECT_EQ(ccd::VerdictFlares(s + 1, s, s), "Fail: Antiflare not detected");
    // The gate is well under the size of 2000, yet one point short of the scan width is enough to
    // fail.
    EXPECT_EQ(ccd::VerdictFlares(1475, 1476, 2000), "Fail: Gate window (1475) < scan width (1476)");
}

struct GateCase
{
    const char* name;
    // Written as THEORIC_SIZE; 0 writes nothing and leaves the procedure's own size in force.
    int theoric;
    const char* result;
};

class CcdFlaresTest : public CcdProceduresTest, public ::testing::WithParamInterface<GateCase>
{
};

TEST_P(CcdFlaresTest, TheGateSeenOnTheGreenProfileGivesTheVerdict)
{
    b.Carrier(SimCarrier::Film135);
    SimCcdLine ligne;
    ligne.shaped = true;
    // Line pixels 700 to 2180 lit: a gate of 1481 points, wider than the 135 scan width of 1476.
    ligne.gateFirst = 40 + 2 * 700;
    // A line pixel p lies at 40 + 2 * p on the sensor, which puts the gate from 1440 to 4400.
    ligne.gateLast = 40 + 2 * 2180;
    b.Line(ligne);
    // Without the shipped window the procedure's own size applies.
    b.bench.r.Write("Constantes/scanbench_diag.cst", "");
    if (GetParam().theoric)
        Constant(49, "THEORIC_SIZE", GetParam().theoric);
    CDiagnostic& test = b.Run(49);
    EXPECT_EQ(test.Donne_Resultat(), GetParam().result);
    // The expected verdict is derived from the text: accepted exactly when the result begins with
    // OK.
    EXPECT_EQ(test.IsAccepted(), std::string(GetParam().result).rfind("OK", 0) == 0);
    // The top edge is the last dark point before pixel 700. With the bottom at 2180 the gate is
    // 2180 - 699 = 1481, the figure the cases are built around.
    EXPECT_TRUE(b.Logged("Top           : 0699"));
    EXPECT_TRUE(b.Logged("Bottom        : 2180"));
    EXPECT_TRUE(b.Logged("Width  : 1476"));
    for (const char* courbe : {"CCD_GREEN", "Gate Window", "Gate Window with antiflare", "HBlank"})
        EXPECT_NE(b.page.Curve(courbe), nullptr) << courbe;
}

// The size is cut to a whole number, which places the limit: 2820 / 2 = 1410, plus 5 % is 1480.5,
// cut to 1480, one point less than the gate of 1481.
INSTANTIATE_TEST_SUITE_P(
    Gates, CcdFlaresTest,
    ::testing::Values(GateCase{"DefaultSizeIsNarrower", 0, "Fail: Antiflare not detected"},
                      // 2822 / 2 = 1411, plus 5 %: 1481, the gate itself.
                      GateCase{"GateEqualToTheSize", 2822,
                               "OK: Test passed, AntiFlare present and well positioned"},
                      GateCase{"GateOneAboveTheSize", 2820, "Fail: Antiflare not detected"}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; });

TEST_F(CcdProceduresTest, AFlatGreenProfileFailsOnTheScanWidth)
{
    b.Carrier(SimCarrier::Film135);
    SimCcdLine plat;
    plat.shaped = true;
    // A gain of 0 leaves the offset alone, so the profile has the same level all along. Neither
    // edge is found, both stay at the middle and the gate is 0.
    plat.gain = 0;
    plat.offset = 300;
    b.Line(plat);
    CDiagnostic& test = b.Run(49);
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.Donne_Resultat(), "Fail: Gate window (0) < scan width (1476)");
    EXPECT_TRUE(b.Logged("Dist          : 0000"));
}

// ---- CCD noise

TEST_F(CcdProceduresTest, TheNoiseCurvesFollowTheSensorsNoise)
{
    b.Carrier(SimCarrier::Film120);
    SimCcdLine ligne;
    ligne.shaped = true;
    // The same noise on the first three entries, the fourth left quiet; the bound on the spread
    // below is computed from this 6.
    ligne.noise = {6, 6, 6, 0};
    b.Line(ligne);
    CDiagnostic& test = b.Run(308);
    ASSERT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(test.Donne_Resultat(), "Ok");
    const BancPage::Courbe* moyenne = b.page.Curve("Moyenne");
    const BancPage::Courbe* min = b.page.Curve("Min");
    const BancPage::Courbe* max = b.page.Curve("Max");
    // All three curves are needed before the loop reads them at the same index.
    ASSERT_TRUE(moyenne && min && max);
    double ecart = 0;
    for (std::size_t x = 0; x < moyenne->valeurs.size(); ++x)
    {
        // The minimum may exceed the average by up to one level, whereas the maximum gets no such
        // margin.
        EXPECT_LE(min->valeurs[x], moyenne->valeurs[x] + 1) << x;
        EXPECT_GE(max->valeurs[x], moyenne->valeurs[x]) << x;
        ecart += max->valeurs[x] - min->valeurs[x];
    }
    // Noise on every channel: the sum of the three spreads, never more than twice the peaks.
    ecart /= static_cast<double>(moyenne->valeurs.size());
    EXPECT_GT(ecart, 2.0);
    // Noise of 6 spans at most 12 from peak to peak; three channels make 36, plus a margin of 3
    // gives 39. The lower bound of 2 catches curves that ignore the noise.
    EXPECT_LE(ecart, 3 * 2 * 6.0 + 3);
    EXPECT_TRUE(b.LoggedStart("Moyenne="));
    EXPECT_TRUE(b.LoggedStart("Max="));
    ASSERT_FALSE(b.box.shown().empty());
    // The last box of the run is the request to insert the film.
    EXPECT_EQ(b.box.shown().back().text, "Inserer le film");
}

// ---- failures end with a verdict

struct CcdFailure
{
    // A failure to inject and the way it must surface. A null trace or box means that this part is
    // not checked for the case.
    const char* name;
    int test;
    SimCarrier carrier;
    std::function<void(CcdBench&)> inject;
    const char* trace;
    const char* result;
    // The box the operator is shown first, if any.
    const char* box = nullptr;
};

// Built on its own rather than on the fixture above, because the carrier is part of each case.
class CcdFailureTest : public ::testing::TestWithParam<CcdFailure>
{
  protected:
    CcdBench b;
};

TEST_P(CcdFailureTest, AFailureEndsTheTestWithAVerdict)
{
    const CcdFailure& c = GetParam();
    b.Carrier(c.carrier);
    // Armed once the carrier is in and its pass has been seen, so that inserting it does not use
    // up the failure meant for the diagnostic.
    c.inject(b);
    CDiagnostic& test = b.Run(c.test);
    EXPECT_TRUE(test.IsRejected()) << test.GetStateText();
    EXPECT_EQ(test.Donne_Resultat(), c.result);
    if (c.trace)
    {
        EXPECT_TRUE(b.bench.r.Traced(c.trace, "#ERR ScanDiag")) << c.trace;
    }
    if (c.box)
    {
        ASSERT_FALSE(b.box.shown().empty());
        // Looks at the first box, since others may follow it in the same run.
        EXPECT_EQ(b.box.shown().front().text, c.box);
    }
}

// Verdict shared by the cases where a command, an acquisition or the lamp fails; a failed
// calibration has its own text.
constexpr const char* kLost = "FAIL : USB/SCSI out";

// count is how many times the command fails. One failure is enough for most steps; the lamp
// voltage case uses 2 and the calibration cases 100.
void FailControl(CcdBench& b, std::uint8_t command, std::uint32_t count = 1)
{
    b.Sim().FailCommand(kControl, command, count);
}

// Each case fails one step, and the trace text names that step, which tells apart cases that end
// with the same verdict. The texts are matched as written, accents and punctuation included, so
// they must change together with the procedures' own messages.
INSTANTIATE_TEST_SUITE_P(
    Roads, CcdFailureTest,
    ::testing::Values(
        CcdFailure{"OffsetsFilter", 288, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x20); },
                   "CTL_PositionFiltreObture() échec", kLost},
        CcdFailure{"OffsetsLampVoltage", 288, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x23, 2); },
                   "CTL_LampeVoltageMedia() échec", kLost},
        CcdFailure{"OffsetsTable", 288, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x7C); },
                   "SRAM_Control_Ecriture_LutLin(4.0) échec", kLost},
        CcdFailure{"OffsetsAcquisition", 288, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x7A); },
                   "AcquisitionMoyenneLignesCCDRGB echec)", kLost},
        CcdFailure{"NoiseLampWait", 308, SimCarrier::Film120,
                   [](CcdBench& b) { b.Sim().SetLampFailure(true); }, "Lamp_WaitSteady() timeout)", kLost},
        CcdFailure{"NoiseCalibration", 308, SimCarrier::Film120,
                   [](CcdBench& b) { FailControl(b, 0x04, 100); }, "Calibration longue() échec",
                   "FAIL: Calibration error"},
        // The calibration moves the disk four times before the move to the closed position.
        CcdFailure{"NoiseFilterMove", 308, SimCarrier::Film120,
                   [](CcdBench& b) { b.Sim().FailCommandAfter(kControl, kFilterMove, 4); }, nullptr, kLost,
                   "Erreur lors du deplacement sur filtre PositionObture"},
        CcdFailure{"NoiseAcquisition", 308, SimCarrier::Film120,
                   [](CcdBench& b)
                   {
                       // Arming the failure up front could hit an acquisition made earlier in the
                       // run. The callback waits for the film request, so the acquisition that
                       // fails is one made after it.
                       b.box.surBoite = [&b](const std::string& texte)
                       {
                           if (texte == "Inserer le film")
                               FailControl(b, 0x7A);
                       };
                   },
                   "AcquisitionMoyenneLignesCCDRGB echec)", kLost},
        CcdFailure{"ChannelTable", 14, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x7C); },
                   "SRAM_Control_Ecriture_LutLin(1.0) failed !!!", kLost},
        CcdFailure{"ChannelFilter", 15, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x20); },
                   "CTL_PositionFiltre() failed !!!", kLost},
        CcdFailure{"ChannelLamp", 16, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x23); },
                   "FL_Control_Lampe() Failed", kLost},
        CcdFailure{"RedLogCalibration", 17, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x04, 100); },
                   nullptr, "FAIL: Calibration error"},
        CcdFailure{"FilterTunePeriod", 275, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x10); },
                   "CTL_PeriodeFiltre(Periode) failed !!!", kLost},
        CcdFailure{"FilterTuneAcquisition", 275, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x7A); },
                   "LaunchAcquisition('Diag+0') failed)", kLost},
        CcdFailure{"CyclingMove", 302, SimCarrier::None, [](CcdBench& b) { FailControl(b, 0x20); },
                   "FL_Control_Position(0) failed !!!", kLost},
        CcdFailure{"FlaresFilter", 49, SimCarrier::Film135, [](CcdBench& b) { FailControl(b, 0x20); },
                   "CTL_PositionFiltre() failed !!!", kLost}),
    [](const ::testing::TestParamInfo<CcdFailure>& info) { return info.param.name; });

} // namespace ccdprocedures
