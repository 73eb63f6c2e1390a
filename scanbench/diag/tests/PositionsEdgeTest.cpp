/*
 * Checks tests that place marks on a picture: black edges set by hand or found automatically, the
 * LED-CCD offset and the perforation distance. A case prepares its test with Running, hands it a
 * synthetic picture through SetPhoto or CatchRawScanDib, then calls Evaluate for the verdict.
 * Where the case needs the operator's values, a lambda queued in reponsesOutils before Evaluate
 * plays the operator and changes the tool it receives. Verdict, measures, log lines and opened
 * sheets are then read back from the test and from the bench they share.
 */
#include "PositionsBench.h"

#include "carriers/PasseVue.h"

#include <algorithm>
#include <filesystem>

namespace positions_bords
{

// These numbers select the test that p.Running prepares. The two manual edge tests differ in their
// limits: on a photo 2000 pixels wide, 172 accepts 25 pixels at the left or right and 189 accepts
// 5.
constexpr int TEST_BORDS_APS15 = 172;
constexpr int TEST_BORDS_120 = 189;
constexpr int TEST_BORDS_AUTO = 293;
constexpr int TEST_CAL_LED_CCD = 73;
constexpr int TEST_CHK_LED_CCD = 171;
constexpr int TEST_PERFO = 74;

class Edges : public ::testing::Test
{
  protected:
    bool Logged(const std::string& texte) const { return p.Logged(texte); }
    int LoggedStartingWith(const std::string& debut) const { return p.LoggedStartingWith(debut); }

    PositionsBench p;
};

// The limits fit a share of half the photo's size, rounded down: for 120, 0.5 % of 1000 is 5 and
// of 500 is 2.5, cut to 2; for APS, 2.5 % gives 25 and 12. The cases sit either on the limits,
// which pass, or one pixel past one of them, which fails.
TEST_F(Edges, TheOperatorsEdgesAreHeldAgainstTheCarriersShareOfTheHalfSize)
{
    struct Cas
    {
        int test;
        int gauche;
        int droit;
        int haut;
        bool accepte;
    };
    // A 2000 x 1000 photo: 120 allows 5 pixels across and 2 along, APS 25 and 12.
    for (const Cas& cas : {Cas{TEST_BORDS_120, 5, 5, 2, true}, Cas{TEST_BORDS_120, 6, 0, 0, false},
                           Cas{TEST_BORDS_120, 0, 6, 0, false}, Cas{TEST_BORDS_120, 0, 0, 3, false},
                           Cas{TEST_BORDS_APS15, 25, 25, 12, true}, Cas{TEST_BORDS_APS15, 26, 0, 0, false}})
    {
        SCOPED_TRACE(cas.test * 1000 + cas.gauche * 100 + cas.droit * 10 + cas.haut);
        CDiagnostic& test = p.Running(cas.test);
        test.SetPhoto(3, 0, PlainPicture(2000, 1000, 150).release());
        // Queued before Evaluate, which is what calls it. It captures the loop's case by
        // reference, so it has to be consumed within this iteration.
        p.bench.op.reponsesOutils.push_back(
            [&](const std::vector<SOutilMesure*>& outils)
            {
                ASSERT_EQ(outils.size(), 1u);
                outils[0]->marques[SOutilMesure::GAUCHE].x = cas.gauche;
                // Marks are pixel positions, so the right width counts back from the last column,
                // 1999: a mark at 1994 measures 5. The bottom mark is not moved and measures 0.
                outils[0]->marques[SOutilMesure::DROITE].x = 1999 - cas.droit;
                outils[0]->marques[SOutilMesure::HAUT].y = cas.haut;
            });
        p.Evaluate(test);
        EXPECT_EQ(test.Donne_Resultat(), cas.accepte ? "OK" : "Fail: Black Edge(s) detected");
        EXPECT_EQ(test.IsAccepted(), cas.accepte);
        // The widths are reported for rejected runs too: 6 on the left fails and is still measured
        // as 6.
        EXPECT_EQ(test.GetMeasure("LeftBlackEdge"), cas.gauche);
        EXPECT_EQ(test.GetMeasure("RightBlackEdge"), cas.droit);
        EXPECT_EQ(test.GetMeasure("TopBlackEdge"), cas.haut);
        EXPECT_EQ(test.GetMeasure("BottomBlackEdge"), 0);
        EXPECT_TRUE(Logged("Black Edge - Left : " + std::to_string(cas.gauche)));
    }
    EXPECT_EQ(p.bench.op.feuillesOutils.back().genre, 12u);
    EXPECT_EQ(p.bench.op.feuillesOutils.back().legende, "Black Edge");

    // No picture is set this time, so the run is rejected with a text of its own instead of an
    // edge verdict.
    CDiagnostic& sans = p.Running(TEST_BORDS_120);
    p.Evaluate(sans);
    EXPECT_EQ(sans.Donne_Resultat(), "Fail: unable to catch dib");
    EXPECT_TRUE(sans.IsRejected());
}

// A 200 x 300 photo as the driver hands it (turned by the search into 300 x 200), bright, with a
// dark band of that width on each side.
std::unique_ptr<CDib> Photo(int bande, unsigned char fond = 200)
{
    auto image = PlainPicture(200, 300, fond);
    // Photo(12) darkens columns 0 to 11 and 188 to 199, and rows 0 to 11 and 288 to 299. A band of
    // 0 matches no pixel, which gives a photo without edges.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x)
            if (x < bande || y < bande || x >= 200 - bande || y >= 300 - bande)
            {
                unsigned char* pixel = image->PixelPtrTopLeft(x, y);
                // The level 10 lies between the two black levels the automatic search works with
                // here: dark against 40, not dark against the initial 0.
                pixel[0] = pixel[1] = pixel[2] = 10;
            }
    return image;
}

// The order of the catches matters: photo 34, a plain 40, sets the black level for the photos
// caught after it, so the same banded picture is dropped as photo 1 and kept as photo 2.
TEST_F(Edges, TheAutomaticSearchNeedsPhoto34sBlackLevelAndKeepsOnlyPhotosWithEdges)
{
    CDiagnostic& test = p.Running(TEST_BORDS_AUTO);
    for (int photo : {1, 2, 3, 5, 34})
        test.SelectPhoto(3, photo, true);

    // Before photo 34 the black level is 0: nothing is found, the photo is dropped.
    test.CatchRawScanDib(Photo(12).get(), 0, 1);
    EXPECT_FALSE(test.IsPhotoSelected(3, 1));
    EXPECT_TRUE(test.Donne_Outils().empty());

    test.CatchRawScanDib(PlainPicture(200, 300, 40).get(), 0, 34);
    EXPECT_FALSE(test.IsPhotoSelected(3, 34));
    // Edges on photo 2; none on photo 3; on photo 5 the first row only: its top is reported 0.
    test.CatchRawScanDib(Photo(12).get(), 0, 2);
    test.CatchRawScanDib(Photo(0).get(), 0, 3);
    auto rangee = PlainPicture(200, 300, 200);
    for (int y = 0; y < 300; ++y)
    {
        // Turned a quarter, the first column becomes the first row.
        unsigned char* pixel = rangee->PixelPtrTopLeft(0, y);
        pixel[0] = pixel[1] = pixel[2] = 10;
    }
    test.CatchRawScanDib(rangee.get(), 0, 5);
    // The pending log lines are emptied out before the log is searched for what the catches
    // reported.
    test.VideLogsEnAttente();
    EXPECT_TRUE(Logged("BlackLevel = 40"));
    EXPECT_TRUE(Logged("Found BlackEdge(s) on photo 2, Positions :"));
    EXPECT_FALSE(test.IsPhotoSelected(3, 3));
    EXPECT_NE(test.GetPhoto(1, 2), nullptr);

    const std::vector<std::shared_ptr<SOutilMesure>> outils = test.Donne_Outils();
    // Photos 2 and 5 each add a tool, in the order they were caught; photos 1, 3 and 34 add none.
    ASSERT_EQ(outils.size(), 2u);
    EXPECT_EQ(outils[1]->indexPhoto, 5);
    // The side reported 0 has its mark hidden; the sides not found keep theirs on the border.
    EXPECT_EQ(outils[1]->visibles, (std::array<bool, 4>{false, true, true, true}));
    EXPECT_EQ(outils[1]->Donne_BordDroit(), 0);

    p.Evaluate(test);
    EXPECT_EQ(outils[0]->titre, "Photo 2");
    EXPECT_EQ(p.bench.op.feuillesOutils.back().genre, 13u);
    EXPECT_EQ(test.Donne_Resultat(), "Fail: Black Edge(s) detected");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(test.GetMeasure("MaxLeftBlackEdge"), 12);
    // The top is given as the index of the last dark row, not as a count: 12 dark rows, 0 to 11,
    // give 11, and the single row of photo 5 gives 0. The left side gives the full 12.
    EXPECT_EQ(test.GetMeasure("MaxTopBlackEdge"), 11);
    EXPECT_EQ(LoggedStartingWith("Max Auto Black Edge - "), 4);

    // A run where no photo shows an edge.
    CDiagnostic& propre = p.Running(TEST_BORDS_AUTO);
    propre.SelectPhoto(3, 1, true);
    propre.CatchRawScanDib(Photo(0).get(), 0, 1);
    // Drops the first run's lines, whose four maxima would otherwise be counted in the check for
    // none below.
    p.bench.page.log.clear();
    p.Evaluate(propre);
    EXPECT_EQ(propre.Donne_Resultat(), "OK");
    EXPECT_TRUE(propre.IsAccepted());
    EXPECT_EQ(LoggedStartingWith("Max Auto Black Edge - "), 0);
}

// Starts the APS carrier at a base of 100 plus an offset of 2, a total delta of 102. The tests
// change both parts, so a case that follows another has to set them again.
class LedCcd : public Edges
{
  protected:
    LedCcd()
    {
        aps.Affecte_DeltaLedCcdBase(100);
        aps.Affecte_OffsetDeltaLedCcd(2);
    }
    // The band of the full prescan as the catch keeps it (turned into 1200 x 300 by the test).
    void Prescan(CDiagnostic& test, int offset)
    {
        test.SetPhoto(0, 0, PlainPicture(300, 1200, 120).release());
        // The offset is captured by value because the lambda runs in the later Evaluate, after
        // Prescan has returned.
        p.bench.op.reponsesOutils.push_back(
            [offset](const std::vector<SOutilMesure*>& outils)
            {
                ASSERT_EQ(outils.size(), 1u);
                // The tool's composed picture: the 852 first columns out, the three bands one below the
                // other.
                EXPECT_EQ(outils[0]->Donne_Largeur(), 348);
                // The middle band takes rows 50 to 150, which leaves 50 rows above it and 50 below
                // in the height of 200.
                EXPECT_EQ(outils[0]->Donne_Hauteur(), 200);
                EXPECT_EQ(outils[0]->bandes[1], CRect(0, 50, 348, 150));
                outils[0]->offset = offset;
            });
    }

    // Bound before the constructor's body uses it, and after the base class has built p. The cast
    // to a reference throws if carrier 1 is of another type.
    CPasseVueAPS& aps =
        dynamic_cast<CPasseVueAPS&>(*p.bench.scanner->Donne_GestionDonnees()->Donne_PasseVue(1));
};

// The new delta is 102 minus the tool's offset: -1 gives 103, 1 gives 101 and -3 gives 105. One
// step either way is accepted and three are refused.
TEST_F(LedCcd, TheMeasuredOffsetDecidesAndCalibrationWritesTheNewDeltaIntoTheApsCarrier)
{
    struct Cas
    {
        int test;
        int offset;
        bool accepte;
        int delta;
        int deltaEcrit;
    };
    // Delta 102 is 852 pixels; the measure is the tool's offset negated.
    for (const Cas& cas :
         {Cas{TEST_CAL_LED_CCD, -1, true, 103, 103}, Cas{TEST_CAL_LED_CCD, 1, true, 101, 101},
          Cas{TEST_CHK_LED_CCD, -3, false, 105, 100}, Cas{TEST_CAL_LED_CCD, -3, false, 105, 105}})
    {
        SCOPED_TRACE(cas.test * 10 + cas.offset);
        aps.Affecte_DeltaLedCcdBase(100);
        aps.Affecte_OffsetDeltaLedCcd(2);
        p.Carrier(1);
        CDiagnostic& test = p.Running(cas.test);
        Prescan(test, cas.offset);
        p.Evaluate(test, true);
        EXPECT_EQ(test.Donne_Resultat(), cas.accepte ? "OK" : "FAIL");
        EXPECT_EQ(test.IsAccepted(), cas.accepte);
        EXPECT_EQ(test.GetMeasure("OffsetLedCcd"), cas.delta);
        // Calibration writes the delta even when its verdict is FAIL, as the last case shows with
        // 105; the check leaves the base at 100.
        EXPECT_EQ(aps.Donne_DeltaLedCcdBase(), cas.deltaEcrit);
        // Calibration puts the whole delta into the base, so the offset must go to 0 or it would
        // be added a second time.
        EXPECT_EQ(aps.Donne_OffsetDeltaLedCcd(), cas.test == TEST_CAL_LED_CCD ? 0 : 2);
        EXPECT_EQ(test.GetPhoto(0, 0), nullptr);
    }
    EXPECT_EQ(p.bench.op.feuillesOutils.back().genre, 8u);
    EXPECT_EQ(p.bench.op.feuillesOutils.back().legende, "Offset Led Ccd");

    // Saved with the diagnostic file, the driver's settings give the new delta back, over whatever the
    // carrier holds meanwhile.
    p.bench.Manager().SaveDiagnosticFile();
    // Other values, 0 and 7, make sure the 105 and 0 read next come from the saved settings. They
    // are what the table's last case wrote, so that case has to remain a calibration.
    aps.Affecte_DeltaLedCcdBase(0);
    aps.Affecte_OffsetDeltaLedCcd(7);
    p.bench.scanner->Donne_GestionDonnees()->Echange_INI(true);
    EXPECT_EQ(aps.Donne_DeltaLedCcd(), 105);
    EXPECT_EQ(aps.Donne_OffsetDeltaLedCcd(), 0);
}

TEST_F(LedCcd, OnA135CarrierItComputesWithTheDefaultDeltaAndWritesNothing)
{
    p.Carrier(0);
    CDiagnostic& test = p.Running(TEST_CAL_LED_CCD);
    Prescan(test, 0);
    p.Evaluate(test, true);
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_TRUE(Logged("old Delta LED-CCD: 102"));
    EXPECT_TRUE(Logged("old Distance (px) : 852"));
    EXPECT_EQ(aps.Donne_DeltaLedCcd(), 102);
    // On the APS carrier an accepted calibration would have set this offset to 0; the 2 still
    // there shows nothing was written.
    EXPECT_EQ(aps.Donne_OffsetDeltaLedCcd(), 2);

    p.Carrier(-1);
    CDiagnostic& sans = p.Running(TEST_CAL_LED_CCD);
    p.Evaluate(sans, true);
    EXPECT_EQ(sans.Donne_Resultat(), "FAILFilm Carrier Missing!");
}

TEST_F(Edges, ThePerforationDistanceIsCheckedWithItsBoundsIncluded)
{
    // Both bounds, 22 and 42, pass, and their neighbours outside, 21 and 43, fail. The measured
    // distance is reported in either case.
    for (int distance : {22, 42, 21, 43})
    {
        SCOPED_TRACE(distance);
        CDiagnostic& test = p.Running(TEST_PERFO);
        test.SetPhoto(0, 0, PlainPicture(120, 80, 90).release());
        p.bench.op.reponsesOutils.push_back([distance](const std::vector<SOutilMesure*>& outils)
                                            { outils.at(0)->distance = distance; });
        p.Evaluate(test, true);
        const bool accepte = distance >= 22 && distance <= 42;
        EXPECT_EQ(test.Donne_Resultat(),
                  accepte ? "OK : 22 <= Distance frame <= 42 " : "Fail: Please Run 135 CodBar Lens");
        EXPECT_EQ(test.IsAccepted(), accepte);
        EXPECT_EQ(test.GetMeasure("OffsetPerfo"), distance);
    }
    EXPECT_EQ(p.bench.op.feuillesOutils.back().genre, 10u);
    // The evaluation also leaves its picture in the diagnostics folder.
    EXPECT_TRUE(std::filesystem::exists(p.bench.Manager().BuildDiagnosticPath("TstApsOffsetPerfo.bmp")));

    CDiagnostic& sans = p.Running(TEST_PERFO);
    p.Evaluate(sans, true);
    EXPECT_EQ(sans.Donne_Resultat(), "Fail: unable to catch dib");
    EXPECT_TRUE(sans.IsRejected());
}

} // namespace positions_bords
