#include "PositionsBench.h"

#include "measure/DibBorderFinder.h"
#include "scanner/PhotoPrescan.h"

#include <filesystem>
#include <optional>

namespace positions_croix
{

constexpr int TEST_H_OFFSET = 51;
constexpr int TEST_RATIO_135 = 36;

// The cross search alone, on a test of its own.
class CrossSearch : public ::testing::Test
{
  protected:
    PositionsBench p;
    CDiagnostic& test = p.Running(TEST_H_OFFSET);
};

TEST_F(CrossSearch, ARectanglePartlyOutsideIsClampedToTheMarginAndStillFindsTheCross)
{
    // 400 pixels wide: a margin of 2.
    auto image = PlainPicture(400, 300, 200);
    PaintCross(*image, 40, 40, 20);
    CDibBorderFinder chercheur(image.get());
    CDiagnostic::SRechercheCroix recherche{&chercheur, 0,     {-10, -10}, {-85, -160, 65, 140},
                                           {},         false, "c",        nullptr};
    test.FindCross(recherche);
    EXPECT_TRUE(recherche.trouvee);
    EXPECT_EQ(recherche.trouve, CPoint(40, 40));
    EXPECT_EQ(recherche.rectangle, CRect(2, 2, 65, 140));
    EXPECT_TRUE(p.bench.op.feuillesOutils.empty());
}

TEST_F(CrossSearch, TheOperatorsCrossRestartsTheSearchThereAndClosingEndsWithoutCross)
{
    auto image = PlainPicture(400, 300, 200);
    PaintCross(*image, 300, 200, 20);
    CDibBorderFinder chercheur(image.get());
    // Searched far from the cross: the sheet opens with the tool on the clamped expected point.
    CPoint vue;
    p.bench.op.reponsesOutils.push_back(
        [&](const std::vector<SOutilMesure*>& outils)
        {
            ASSERT_EQ(outils.size(), 1u);
            vue = outils[0]->reference;
            EXPECT_EQ(outils[0]->instruction, "H: Prescan Cross");
            outils[0]->place = true;
            outils[0]->placee = {300, 200};
        });
    CDiagnostic::SRechercheCroix recherche{&chercheur, 0,     {50, 50},           {0, 0, 100, 100},
                                           {},         false, "H: Prescan Cross", nullptr};
    test.FindCross(recherche);
    EXPECT_EQ(vue, CPoint(50, 50));
    EXPECT_TRUE(recherche.trouvee);
    EXPECT_EQ(recherche.trouve, CPoint(300, 200));
    EXPECT_EQ(recherche.reference, CPoint(300, 200));
    EXPECT_EQ(recherche.rectangle, CRect(250, 150, 350, 250));
    EXPECT_TRUE(test.Donne_Outils().empty());

    // Closed without placing: no cross, the point stays (0, 0).
    CDiagnostic::SRechercheCroix perdue{&chercheur, 0, {50, 50}, {0, 0, 100, 100}, {}, false, "x", nullptr};
    test.FindCross(perdue);
    EXPECT_FALSE(perdue.trouvee);
    EXPECT_EQ(perdue.trouve, CPoint());
    EXPECT_EQ(p.bench.op.feuillesOutils.size(), 2u);
    EXPECT_EQ(p.bench.op.feuillesOutils.back().genre, 17u);
    EXPECT_EQ(p.bench.op.feuillesOutils.back().legende, "Cross Finder");
}

// Nothing learned yet: the point (0, 0) and its rectangle clamped into the corner. The operator's cross
// moves the whole rectangle asked for onto it, not the corner that was left of it.
TEST_F(CrossSearch, TheOperatorsCrossMovesTheWholeRectangleWhenNothingWasLearned)
{
    auto image = PlainPicture(400, 300, 200);
    PaintCross(*image, 248, 75, 20);
    CDibBorderFinder chercheur(image.get());
    p.bench.op.reponsesOutils.push_back(
        [](const std::vector<SOutilMesure*>& outils)
        {
            ASSERT_EQ(outils.size(), 1u);
            EXPECT_EQ(outils[0]->recherche, CRect(2, 2, 75, 150));
            outils[0]->place = true;
            outils[0]->placee = {248, 75};
        });
    CDiagnostic::SRechercheCroix recherche{&chercheur, 0,     {0, 0}, {-75, -150, 75, 150},
                                           {},         false, "H",    nullptr};
    test.FindCross(recherche);
    EXPECT_TRUE(recherche.trouvee);
    EXPECT_EQ(recherche.trouve, CPoint(248, 75));
    EXPECT_EQ(recherche.rectangle, CRect(173, 2, 323, 225));
    EXPECT_EQ(p.bench.op.feuillesOutils.size(), 1u);
}

TEST_F(CrossSearch, TheVariantChoosesADarkOrABrightCross)
{
    struct Cas
    {
        int variante;
        unsigned char fond;
        unsigned char croix;
    };
    for (const Cas& cas : {Cas{0, 200, 20}, Cas{1, 30, 230}})
    {
        auto image = PlainPicture(400, 300, cas.fond);
        PaintCross(*image, 150, 120, cas.croix);
        CDibBorderFinder chercheur(image.get());
        CDiagnostic::SRechercheCroix bonne{&chercheur, cas.variante, {150, 120}, {75, 0, 225, 299},
                                           {},         false,        "",         nullptr};
        test.FindCross(bonne);
        EXPECT_TRUE(bonne.trouvee) << cas.variante;
        EXPECT_EQ(bonne.trouve, CPoint(150, 120)) << cas.variante;
        CDiagnostic::SRechercheCroix autre{
            &chercheur, 1 - cas.variante, {150, 120}, {75, 0, 225, 299}, {}, false, "", nullptr};
        test.FindCross(autre);
        EXPECT_FALSE(autre.trouvee) << cas.variante;
    }
}

// The H offset: the prescan of photo n - 36 against its scan, four times larger.
class HOffset : public ::testing::Test
{
  protected:
    HOffset()
    {
        gestion.Affecte_OffsetsScan(0, 60, 120);
        auto& photos = p.bench.scanner->Donne_vPhotosPrescan();
        photos.clear();
        for (int i = 0; i < 40; ++i)
            photos.push_back(std::make_unique<CPhotoPrescan>());
        p.Learn(test, "REFERENCE_CROSS_X", 200);
        p.Learn(test, "REFERENCE_CROSS_Y", 150);
    }

    // The prescan's cross at (200, 150) (or none), the scan's dx prescan pixels further (none: no cross).
    void Pictures(std::optional<int> dx, bool prescanCross = true)
    {
        auto prescan = PlainPicture(400, 300, 200);
        if (prescanCross)
            PaintCross(*prescan, 200, 150, 20);
        test.SetPhoto(0, 0, prescan.release());
        auto scan = PlainPicture(1600, 1200, 200);
        if (dx)
            PaintCross(*scan, 200 + *dx, 150, 20, 4);
        for (int i = 0; i < 40; ++i)
            test.SelectPhoto(3, i, true);
        test.SetPhoto(3, 4, scan.release());
    }

    PositionsBench p;
    CDiagnostic& test = p.Running(TEST_H_OFFSET);
    CGestionDonnees& gestion = *p.bench.scanner->Donne_GestionDonnees();
};

TEST_F(HOffset, ThirtyTwoPassesAboveItTriesAgainAndANegativeTableIsRefused)
{
    struct Cas
    {
        int dx;
        bool accepte;
        std::string resultat;
        int frame35;
    };
    // 8 steps a prescan pixel, added to the table's 120 at frame 35 (written in calibration).
    for (const Cas& cas :
         {Cas{4, true, "OK: Frame0=000  Frame18=076  Frame35=152", 152},
          Cas{-4, true, "OK: Frame0=000  Frame18=044  Frame35=088", 88},
          Cas{5, false, "TRY AGAIN: Frame0=000  Frame18=080  Frame35=160", 160},
          Cas{-16, false, "Error : Negative value Frame0=000  Frame18=060  Frame35=120", 120}})
    {
        SCOPED_TRACE(cas.dx);
        gestion.Affecte_OffsetsScan(0, 60, 120);
        CDiagnostic& t = p.Running(TEST_H_OFFSET);
        Pictures(cas.dx);
        p.Evaluate(t);
        EXPECT_EQ(t.Donne_Resultat(), cas.resultat);
        EXPECT_EQ(t.IsAccepted(), cas.accepte);
        EXPECT_EQ(gestion.Donne_ValeurTable40(35, 40), cas.frame35);
        EXPECT_EQ(gestion.Donne_ValeurTable40(9, 40), cas.frame35 / 4);
        EXPECT_EQ(p.Learned(t, "REFERENCE_CROSS_X"), "200");
    }
    const std::string dossier = test.GetResultFolder();
    EXPECT_TRUE(std::filesystem::exists(
        test.GetResultFileName("CrossDetection " + test.Donne_Nom() + " Prescan.jpg")));
    EXPECT_TRUE(
        std::filesystem::exists(test.GetResultFileName("CrossDetection " + test.Donne_Nom() + " Scan.jpg")));
}

TEST_F(HOffset, AMissingCrossRejectsAndChangesNeitherTheTableNorTheReference)
{
    // The scan's cross missing: the prescan's, found, is the next run's reference.
    p.Learn(test, "REFERENCE_CROSS_X", 210);
    p.Learn(test, "REFERENCE_CROSS_Y", 140);
    Pictures(std::nullopt);
    p.Evaluate(test);
    EXPECT_EQ(test.Donne_Resultat(), "Fail: cross not found");
    EXPECT_TRUE(test.IsRejected());
    EXPECT_EQ(gestion.Donne_ValeurTable40(35, 40), 120);
    EXPECT_EQ(p.Learned(test, "REFERENCE_CROSS_X"), "200");
    EXPECT_EQ(p.Learned(test, "REFERENCE_CROSS_Y"), "150");
    // The operator was asked for the scan's cross and closed the sheet.
    EXPECT_EQ(p.bench.op.feuillesOutils.size(), 1u);

    // The prescan's cross missing: (0, 0) is neither learned nor measured from, even in calibration.
    const std::string prescanPicture =
        test.GetResultFileName("CrossDetection " + test.Donne_Nom() + " Prescan.jpg");
    std::filesystem::remove(prescanPicture);
    p.Learn(test, "REFERENCE_CROSS_X", 210);
    p.Learn(test, "REFERENCE_CROSS_Y", 140);
    CDiagnostic& aveugle = p.Running(TEST_H_OFFSET);
    Pictures(4, false);
    p.Evaluate(aveugle);
    EXPECT_EQ(aveugle.Donne_Resultat(), "Fail: cross not found");
    EXPECT_TRUE(aveugle.IsRejected());
    EXPECT_EQ(gestion.Donne_ValeurTable40(35, 40), 120);
    EXPECT_EQ(gestion.Donne_ValeurTable40(18, 40), 60);
    EXPECT_EQ(p.Learned(aveugle, "REFERENCE_CROSS_X"), "210");
    EXPECT_EQ(p.Learned(aveugle, "REFERENCE_CROSS_Y"), "140");
    // The search is kept for the technician; the scan is not searched.
    EXPECT_TRUE(std::filesystem::exists(prescanPicture));
    EXPECT_EQ(p.bench.op.feuillesOutils.size(), 2u);

    // No scanned photo at all.
    CDiagnostic& sans = p.Running(TEST_H_OFFSET);
    p.Evaluate(sans);
    EXPECT_EQ(sans.Donne_Resultat(), "Fail: unable to catch dib");
    EXPECT_TRUE(sans.IsRejected());
}

// The RGB/IR ratio on a 135 target: the crosses 2000 rows apart in colour, the infrared ones as
// far as the ratio asks.
class RatioRgbIr : public ::testing::Test
{
  protected:
    // Both pictures 400 x 2400; the kept band (columns 300 to 399) turned a quarter: the row
    // becomes the column, column 350 the row 49.
    void Pictures(int dIr, int mask)
    {
        p.bench.scanner->Affecte_Resolution(mask == 1 ? 1 : 2);
        auto visible = PlainPicture(400, 2400, 200);
        PaintCross(*visible, 350, 200, 20);
        PaintCross(*visible, 350, 2200, 20);
        test.SetPhoto(3, 0, visible.release());
        auto infrarouge = PlainPicture(400, 2400, 40);
        PaintCross(*infrarouge, 350, 200, 220);
        PaintCross(*infrarouge, 350, 200 + dIr, 220);
        test.SetPhoto(5, 0, infrarouge.release());
        for (const char* cle : {"REFERENCE_LEFT_RGB_CROSS", "REFERENCE_LEFT_IR_CROSS"})
        {
            p.Learn(test, (std::string(cle) + "_X").c_str(), 200 * mask);
            p.Learn(test, (std::string(cle) + "_Y").c_str(), 49 * mask);
        }
        p.Learn(test, "REFERENCE_RIGHT_RGB_CROSS_X", 2200 * mask);
        p.Learn(test, "REFERENCE_RIGHT_IR_CROSS_X", (200 + dIr) * mask);
        for (const char* cle : {"REFERENCE_RIGHT_RGB_CROSS_Y", "REFERENCE_RIGHT_IR_CROSS_Y"})
            p.Learn(test, cle, 49 * mask);
    }

    PositionsBench p;
    CDiagnostic& test = p.Running(TEST_RATIO_135);
};

TEST_F(RatioRgbIr, TheRatioOfTheDistancesTellsWhichWayToTurnTheScrew)
{
    struct Cas
    {
        int dIr;
        bool accepte;
        std::string resultat;
    };
    for (const Cas& cas : {Cas{1999, true, "OK"}, Cas{2002, false, "RGB<IR (1.0010) :  Screw"},
                           Cas{1990, false, "RGB>IR (0.9950) : Unscrew"}})
    {
        SCOPED_TRACE(cas.dIr);
        CDiagnostic& t = p.Running(TEST_RATIO_135);
        Pictures(cas.dIr, 1);
        p.Evaluate(t);
        EXPECT_EQ(t.Donne_Resultat(), cas.resultat);
        EXPECT_EQ(t.IsAccepted(), cas.accepte);
    }
    EXPECT_TRUE(
        std::filesystem::exists(test.GetResultFileName("CrossDetection " + test.Donne_Nom() + " RGB.jpg")));
    EXPECT_TRUE(
        std::filesystem::exists(test.GetResultFileName("CrossDetection " + test.Donne_Nom() + " IR.jpg")));
}

TEST_F(RatioRgbIr, TheScanEndRunsTheRatioOnThePhotosItCaught)
{
    Pictures(1999, 1);
    test.SelectPhoto(3, 0, true);
    test.OnScanEnded(0, 0);
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    EXPECT_TRUE(test.IsAccepted());
    EXPECT_TRUE(p.Logged("CoeffG IR/RGB = 0.9995"));
}

TEST_F(RatioRgbIr, FoundPositionsAreKeptAtFullResolutionWhateverTheScanResolution)
{
    for (int mask : {1, 2})
    {
        SCOPED_TRACE(mask);
        CDiagnostic& t = p.Running(TEST_RATIO_135);
        Pictures(1999, mask);
        // The learned positions a few pixels off: the search finds the crosses again.
        p.Learn(t, "REFERENCE_RIGHT_RGB_CROSS_X", 2210 * mask);
        p.Evaluate(t);
        EXPECT_TRUE(t.IsAccepted()) << t.Donne_Resultat();
        EXPECT_EQ(p.Learned(t, "REFERENCE_RIGHT_RGB_CROSS_X"), std::to_string(2200 * mask));
        EXPECT_EQ(p.Learned(t, "REFERENCE_RIGHT_RGB_CROSS_Y"), std::to_string(49 * mask));
        EXPECT_EQ(p.Learned(t, "REFERENCE_RIGHT_IR_CROSS_X"), std::to_string(2199 * mask));
    }
}

TEST_F(RatioRgbIr, CrossesAtOnePlaceFailWithTheScrewTextAndAMissingOneGivesNoRatioNorPosition)
{
    // Both visible crosses searched at the same place: dRGB = 0, an infinite ratio.
    Pictures(1999, 1);
    p.Learn(test, "REFERENCE_RIGHT_RGB_CROSS_X", 200);
    p.Evaluate(test);
    EXPECT_EQ(test.Donne_Resultat(), "RGB<IR (inf) :  Screw");
    EXPECT_TRUE(test.IsRejected());

    // An infrared picture without its right cross: the operator closes the sheet.
    CDiagnostic& t = p.Running(TEST_RATIO_135);
    Pictures(1999, 1);
    t.SetPhoto(5, 0, PlainPicture(400, 2400, 40).release());
    p.Learn(t, "REFERENCE_RIGHT_IR_CROSS_X", 2150);
    p.Evaluate(t);
    EXPECT_EQ(t.Donne_Resultat(), "Unable to compute RGB/IR CoeffG");
    EXPECT_EQ(p.Learned(t, "REFERENCE_RIGHT_IR_CROSS_X"), "2150");
}

} // namespace positions_croix
