/*
 * Checks how the sharpness tests reach a verdict, from bare figures up to whole pictures. The
 * first two cases hand chosen numbers straight to ConclusionNettete and EcartHautBasAccepte; the
 * others have Scanne paint a target into scans 0 and 1, then let Evaluate measure and judge it. An
 * operator's entry has to be queued in reponsesMesures before Evaluate runs. Afterwards the
 * verdict, the measures, the settings file and the sheets recorded by the scripted operator are
 * read back. Looped cases share one bench, so state left by one is still there for the next.
 */
#include "NetteteBench.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace nettete_evaluation
{

constexpr int ETAT_INCONNU = CDiagnostic::ETAT_INCONNU;
constexpr int ACCEPTE = CDiagnostic::ETAT_ACCEPTE;
constexpr int REJETE = CDiagnostic::ETAT_REJETE;
constexpr int INUTILE = CDiagnostic::ETAT_INUTILE;

class NetteteEvaluation : public ::testing::Test
{
  protected:
    NetteteBench n;
    // The clock waits for the test's thread: while it evaluates, the idle scanner's worker does not see
    // time fly and poll its carrier over and over.
    platform::ClockParticipant participant;
    CDiagnosticManager& M() { return n.bench.Manager(); }
    ScriptedDiagOperator& Op() { return n.bench.op; }
};

// ---- the verdict from the figures

struct SCasConclusion
{
    int test;
    // Both flags reach ConclusionNettete ready made, beside the figures, so a row has to keep them
    // in step with nettetes and max.
    bool milieuOk;
    bool hautBasOk;
    std::array<double, 3> nettetes;
    double max;
    // Distances between the two crosses. Measured over expected is the CoeffG: 1010 over 1000
    // gives 1.01.
    double attendue;
    double mesuree;
    // Share of max that the middle has to exceed: 0.75 of 40 gives the 30.0000 in the expected
    // texts, 0.85 gives 34.0000.
    double facteur;
    std::string resultat;
    int etat;
    // The companions' states afterwards (38, 39, 46), Unknown before.
    std::vector<std::pair<int, int>> autres;
};

TEST_F(NetteteEvaluation, TheVerdictFollowsTheFiguresAndSteersTheLensTests)
{
    // The CoeffG limits quoted in the texts are 0.9977 and 1.0033: 1001 over 1000 passes, while
    // 1010 and 990 fall outside on either side. The rows for 47, 77 and 103 leave max and the
    // distances at zero, because their verdict rests on top against bottom.
    const SCasConclusion cas[] = {
        {35, false, true, {50, 30, 50}, 0, 0, 0, 0.75, "Null value for Sharp Max", REJETE, {}},
        {72, true, true, {50, 50, 50}, 40, 0, 0, 0.75, "Middle Sharp OK (50.0000>30.0000)", ACCEPTE, {}},
        {100, false, true, {50, 20, 50}, 40, 0, 0, 0.75, "Middle Sharp BAD (20.0000<30.0000)", REJETE, {}},
        // A sharp lens out of its magnification window: 38 keeps its verdict, 39 and 46 carry the work.
        {38,
         true,
         true,
         {50, 50, 50},
         40,
         1000,
         1010,
         0.85,
         "CoeffG too large (1.010000>1.0033), please screw the lens",
         ACCEPTE,
         {{39, REJETE}, {46, REJETE}}},
        {38,
         true,
         true,
         {50, 50, 50},
         40,
         1000,
         1001,
         0.85,
         "Middle Sharp OK (50.0000>34.0000)",
         ACCEPTE,
         {{39, INUTILE}, {46, INUTILE}}},
        {38,
         false,
         true,
         {50, 20, 50},
         40,
         1000,
         1001,
         0.85,
         "Middle Sharp BAD (20.0000<34.0000)",
         REJETE,
         {{39, REJETE}, {46, REJETE}}},
        {46,
         true,
         true,
         {50, 50, 50},
         40,
         1000,
         1001,
         0.85,
         "Sharp and CoeffG are OK",
         ACCEPTE,
         {{38, ACCEPTE}, {39, ACCEPTE}}},
        {46,
         true,
         true,
         {50, 50, 50},
         40,
         1000,
         990,
         0.85,
         "CoeffG too small (0.990000<0.9977), please unscrew the lens",
         REJETE,
         {{38, REJETE}, {39, REJETE}}},
        // Without an expected distance there is no ratio to accept.
        {46,
         true,
         true,
         {50, 50, 50},
         40,
         0,
         1001,
         0.85,
         "CoeffG too small (0.000000<0.9977), please unscrew the lens",
         REJETE,
         {{38, REJETE}, {39, REJETE}}},
        {76,
         true,
         true,
         {50, 50, 50},
         40,
         1000,
         1010,
         0.85,
         "CoeffG too large (1.010000>1.0033), please adjust top and bottom screw",
         REJETE,
         {{38, ETAT_INCONNU}}},
        {154,
         true,
         true,
         {50, 50, 50},
         40,
         1000,
         990,
         0.85,
         "CoeffG too small (0.990000<0.9977)",
         REJETE,
         {}},
        {102,
         false,
         true,
         {50, 20, 50},
         40,
         1000,
         1001,
         0.85,
         "Middle Sharp BAD (20.0000<34.0000)",
         REJETE,
         {}},
        {47,
         true,
         false,
         {100, 50, 96},
         0,
         0,
         0,
         0,
         "Top is more sharp than Bottom, please adjust the bottom screw",
         REJETE,
         {}},
        {103,
         true,
         false,
         {96, 50, 100},
         0,
         0,
         0,
         0,
         "Bottom is more sharp than Top, please adjust the top screw",
         REJETE,
         {}},
        {77, true, true, {100, 50, 96.5}, 0, 0, 0, 0, "Top and Bottom Sharpness are ok", ACCEPTE, {}},
    };
    for (const SCasConclusion& c : cas)
    {
        // Back to Unknown each time, so that a state found afterwards was set by this row; the one
        // for 76 relies on it to show that 38 is left alone. It has to come before Running, as 38
        // and 46 are themselves under test in some rows.
        for (int id : {38, 39, 46})
            n.bench.Test(id).StoreState(ETAT_INCONNU);
        CDiagnostic& test = n.Running(c.test);
        SOutilMesure outil(SOutilMesure::eGenre::CoefGNettete);
        outil.nettetes = c.nettetes;
        outil.netteteMax = c.max;
        outil.distanceAttendue = c.attendue;
        outil.distanceMesuree = c.mesuree;
        test.ConclusionNettete(outil, c.milieuOk, c.hautBasOk, c.facteur);
        EXPECT_EQ(test.Donne_Resultat(), c.resultat) << c.test;
        EXPECT_EQ(test.Donne_Etat(), c.etat) << c.test;
        for (const auto& [id, etat] : c.autres)
            EXPECT_EQ(n.bench.Test(id).Donne_Etat(), etat) << c.test << " then " << id;
    }
}

TEST_F(NetteteEvaluation, TopAndBottomMayDifferByTheAcceptedShareOfTheLarger)
{
    struct SCas
    {
        const char* part;
        double haut;
        double bas;
        bool accepte;
    };
    // The limit is a share of the larger value and is itself refused: with 0.04 and 100 the gap
    // must stay under 4, so 96.5 passes (3.5) and 96 fails (4). The swapped pairs show that it
    // does not matter which end is sharper.
    const SCas cas[] = {
        {nullptr, 100, 96.5, true}, {nullptr, 100, 96, false}, {nullptr, 96.5, 100, true},
        {nullptr, 96, 100, false},  {"0.1", 100, 91, true},    {"0.1", 100, 90, false},
    };
    for (const SCas& c : cas)
    {
        CDiagnostic& test = n.bench.Test(47);
        // 0.04 is written out as well, so that no row inherits a share stored earlier.
        n.ConstantText(test, "SHARP_DIFF_MAX_ACCEPTED", c.part ? c.part : "0.04");
        EXPECT_EQ(test.EcartHautBasAccepte(c.haut, c.bas), c.accepte) << c.haut << " " << c.bas;
    }
}

// ---- the evaluation of the scans

TEST_F(NetteteEvaluation, AFirstPreSharpWithoutSharpMaxIsRejected)
{
    // All three zones are sharp and no answer is queued for the sheet, so the maximum stays at
    // zero and causes the rejection.
    CDiagnostic& test = n.Scanne(35, CibleNettete{});
    n.Evaluate(test);
    EXPECT_EQ(test.Donne_Resultat(), "Null value for Sharp Max");
    EXPECT_TRUE(test.IsRejected());
    ASSERT_EQ(Op().feuilles.size(), 1u);
    EXPECT_EQ(Op().feuilles[0].genre, 5u);
    EXPECT_EQ(Op().feuilles[0].legende, "Sharpness");
    for (const char* zone : {"Top", "Middle", "Bottom"})
    {
        EXPECT_GT(test.GetMeasure(zone), 50.0) << zone;
        EXPECT_EQ(n.LoggedStartingWith(std::string(zone) + " Sharpness Avg: "), 1) << zone;
    }
    EXPECT_EQ(test.GetMeasure("Max"), 0.0);
    // Attendue returns a text that is no number for a missing key, and stod would throw on it, so
    // this also requires the key to be there.
    EXPECT_EQ(std::stod(n.Attendue("135", "EXPECTED_SHARPMAX")), 0.0);
}

TEST_F(NetteteEvaluation, TheSharpMaxEnteredInTheSheetJudgesTheMiddleAndIsKept)
{
    struct SCas
    {
        int rampeMilieu;
        bool accepte;
    };
    // A ramp of 1 jumps from 40 to 200 at a bar edge. A ramp of 8 spreads the same 160 over eight
    // pixels, 20 at a time, which blurs the middle enough to fail against a maximum of 100.
    for (const SCas c : {SCas{1, true}, SCas{8, false}})
    {
        CibleNettete cible;
        cible.rampes = {1, c.rampeMilieu, 1};
        CDiagnostic& test = n.Scanne(100, cible);
        Op().reponsesMesures.push_back(
            [](CDiagnostic& t)
            {
                for (const auto& outil : t.Donne_Outils())
                    outil->netteteMax = 100.0;
            });
        n.Evaluate(test);
        EXPECT_EQ(test.IsAccepted(), c.accepte) << c.rampeMilieu << ": " << test.Donne_Resultat();
        EXPECT_EQ(test.GetMeasure("Max"), 100.0);
        EXPECT_EQ(std::stod(n.Attendue("120", "EXPECTED_SHARPMAX")), 100.0);
    }
}

TEST_F(NetteteEvaluation, TheZonesAreMeasuredOnTheLeftThirdOfTheSecondScan)
{
    CibleNettete barres;
    CibleNettete uni;
    // The orientation mark stays, but at columns 1080 to 1259, clear of the left third (0 to 599).
    uni.barres = false;
    CDiagnostic& depuisSeconde = n.Scanne(35, uni, barres);
    n.Evaluate(depuisSeconde);
    // Taken out before test 35 is scanned again, because the second evaluation measures Middle
    // anew.
    const double avecBarres = depuisSeconde.GetMeasure("Middle");
    CDiagnostic& premiereSeule = n.Scanne(35, barres, uni);
    n.Evaluate(premiereSeule);
    EXPECT_GT(avecBarres, 50.0);
    EXPECT_LT(premiereSeule.GetMeasure("Middle"), 10.0);
}

TEST_F(NetteteEvaluation, TheCoeffGComesFromTheCrossesFoundAndTheirPlacesAreLearned)
{
    CibleNettete cible;
    // Same column, 606 rows apart: against the expected 600 that is a CoeffG of 1.01, above
    // 1.0033.
    cible.croix = {{1500, 300}, {1500, 906}};
    CDiagnostic& test = n.Scanne(46, cible);
    // Places 10 columns and 5 rows off the painted crosses: near enough for the search to succeed,
    // different enough to show that the found places replace them.
    n.Learn(test, "REFERENCE_TOP_CROSS_X", 1490);
    n.Learn(test, "REFERENCE_TOP_CROSS_Y", 295);
    n.Learn(test, "REFERENCE_BOTTOM_CROSS_X", 1510);
    n.Attend("135", "EXPECTED_DISTANCE", 600);
    // A maximum this low lets the middle zone pass, which leaves the CoeffG to decide.
    n.Attend("135", "EXPECTED_SHARPMAX", 10);
    test.GetMeasure("Expected") = 600;
    n.Evaluate(test);

    EXPECT_EQ(test.Donne_Resultat(), "CoeffG too large (1.010000>1.0033), please screw the lens");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_TRUE(n.bench.Test(38).IsRejected());
    EXPECT_TRUE(n.bench.Test(39).IsRejected());
    EXPECT_EQ(test.GetMeasure("Measured"), 606.0);
    EXPECT_EQ(test.GetMeasure("Expected"), 600.0);
    EXPECT_DOUBLE_EQ(test.GetMeasure("Ratio"), 1.01);
    EXPECT_EQ(n.Learned(test, "REFERENCE_TOP_CROSS_X"), "1500");
    EXPECT_EQ(n.Learned(test, "REFERENCE_TOP_CROSS_Y"), "300");
    EXPECT_EQ(n.Learned(test, "REFERENCE_BOTTOM_CROSS_X"), "1500");
    EXPECT_EQ(std::stod(n.Attendue("135", "EXPECTED_DISTANCE")), 600.0);
    // Both crosses were found without help, so no search was put to the operator.
    EXPECT_TRUE(Op().feuillesOutils.empty());
    ASSERT_EQ(Op().feuilles.size(), 1u);
    EXPECT_EQ(Op().feuilles[0].genre, 6u);
    EXPECT_TRUE(std::filesystem::exists(
        test.GetResultFileName("CrossDetection " + test.Donne_NomSection() + ".jpg")));
}

TEST_F(NetteteEvaluation, CrossesNobodyFoundKeepTheirLearnedPlacesAndMeasureNothing)
{
    CDiagnostic& test = n.Scanne(46, CibleNettete{});
    n.Learn(test, "REFERENCE_TOP_CROSS_X", 1490);
    n.Learn(test, "REFERENCE_TOP_CROSS_Y", 295);
    n.Attend("135", "EXPECTED_DISTANCE", 600);
    test.GetMeasure("Expected") = 600;
    n.Evaluate(test);

    // The operator was shown each cross search and closed it.
    EXPECT_EQ(Op().feuillesOutils.size(), 2u);
    // A search closed without a cross must not overwrite what was learned. The bottom column was
    // not set beforehand, so it has to stay missing.
    EXPECT_EQ(n.Learned(test, "REFERENCE_TOP_CROSS_X"), "1490");
    EXPECT_EQ(n.Learned(test, "REFERENCE_TOP_CROSS_Y"), "295");
    EXPECT_EQ(n.Learned(test, "REFERENCE_BOTTOM_CROSS_X"), "<absent>");
    EXPECT_EQ(test.GetMeasure("Measured"), 0.0);
    EXPECT_TRUE(test.IsRejected());
}

TEST_F(NetteteEvaluation, AnApsFilmLoadedReversedIsTurnedBeforeTheEvaluation)
{
    struct SCas
    {
        int test;
        bool retournee;
        const char* resultat;
    };
    // Turned round, the bars stand at columns 1200 to 1799. For 47 the left third then holds only
    // plain ground and the rim of the mark, alike at top and bottom, hence a passing verdict
    // despite the blurred zone.
    const SCas cas[] = {
        {77, false, "Top is more sharp than Bottom, please adjust the bottom screw"},
        {77, true, "Top is more sharp than Bottom, please adjust the bottom screw"},
        // Only APS films go through both ways: a 135 scan stays as it came.
        {47, true, "Top and Bottom Sharpness are ok"},
    };
    for (const SCas& c : cas)
    {
        CibleNettete cible;
        cible.rampes = {1, 1, 6};
        cible.retournee = c.retournee;
        CDiagnostic& test = n.Scanne(c.test, cible);
        EXPECT_EQ(test.VerifieOrientationAps(), !c.retournee);
        n.Evaluate(test);
        EXPECT_EQ(test.Donne_Resultat(), c.resultat) << c.test << " " << c.retournee;
        // Evaluate turns the test's own scans, so the orientation now checks out for 77 in both
        // cases.
        EXPECT_EQ(test.VerifieOrientationAps(), c.test == 77 || !c.retournee) << c.test;
    }
}

TEST_F(NetteteEvaluation, TheSheetIsHandedTheManagersSeriesOfTheTest)
{
    struct SCas
    {
        int test;
        CMeasureSeries* serie;
        int historique;
        int option;
    };
    // Series are compared by address: the sheet must get the manager's own object, and a copy with
    // equal contents would fail.
    const SCas cas[] = {
        {35, &M().Donne_SerieObjectif(), 1, 0},    {72, &M().Donne_SerieObjectif(), 0, 0},
        {103, &M().Donne_SerieObjectif(), 0, 1},   {38, &M().Donne_SerieObjectif(), 1, -1},
        {76, &M().Donne_SerieDemiTour(), 1, -1},   {188, &M().Donne_SerieDemiTour(), 1, -1},
        {301, &M().Donne_SerieDeuxTours(), 1, -1},
    };
    for (const SCas& c : cas)
    {
        n.Evaluate(n.Scanne(c.test, CibleNettete{}));
        ASSERT_FALSE(Op().seriesFeuilles.empty());
        const CDiagnostic::SSerieFeuille& serie = Op().seriesFeuilles.back();
        EXPECT_EQ(serie.serie, c.serie) << c.test;
        EXPECT_EQ(serie.historique, c.historique) << c.test;
        EXPECT_EQ(serie.optionSharp, c.option) << c.test;
    }
}

TEST_F(NetteteEvaluation, TheLensPositionIsTheLensSeriesOfTheTestThatClaimedIt)
{
    // This first evaluation makes 35 the owner of the lens series. Without it the second one would
    // claim the series itself and start from the reference, losing the step set in between.
    n.Evaluate(n.Scanne(35, CibleNettete{}));
    M().Affecte_EtapeSerieObjectif(28);
    CDiagnostic& encore = n.Scanne(35, CibleNettete{});
    n.Evaluate(encore);
    EXPECT_EQ(encore.GetMeasure("LensPos"), 0.5);
    // Another test claims the series: it starts again from the reference.
    CDiagnostic& autre = n.Scanne(38, CibleNettete{});
    n.Evaluate(autre);
    EXPECT_EQ(M().Donne_ProprietaireSerieObjectif(), 38);
    EXPECT_EQ(autre.GetMeasure("LensPos"), 0.0);
}

TEST_F(NetteteEvaluation, TheWhiteEdgeOffsetIsTheMarksDistanceFromTheNearerSide)
{
    struct SCas
    {
        bool place;
        int y;
        int offset;
    };
    // The offset is the shorter way to the top or bottom of the 1200 rows: row 40 gives 40, row
    // 1175 gives 25, and an unplaced mark gives 0.
    const SCas cas[] = {{true, 0, 0}, {false, 0, 0}, {true, 40, 40}, {true, 1200 - 25, 25}};
    for (const SCas& c : cas)
    {
        CDiagnostic& test = n.Scanne(301, CibleNettete{});
        Op().reponsesMesures.push_back(
            [c](CDiagnostic& t)
            {
                for (const auto& outil : t.Donne_Outils())
                {
                    outil->place = c.place;
                    outil->placee = CPoint(200, c.y);
                }
            });
        n.Evaluate(test);
        EXPECT_EQ(test.GetMeasure("Offset"), c.offset) << c.y;
        // The verdict follows the offset, and only zero is accepted; the sharpness average is
        // still measured.
        EXPECT_EQ(test.IsAccepted(), c.offset == 0) << c.y;
        EXPECT_EQ(test.Donne_Resultat(), "") << c.y;
        EXPECT_TRUE(n.Logged("New White Edge Offset = " + std::to_string(c.offset))) << c.y;
        EXPECT_GT(test.GetMeasure("Avg"), 50.0);
        EXPECT_EQ(Op().feuilles.back().genre, 9u);
    }
}

} // namespace nettete_evaluation
