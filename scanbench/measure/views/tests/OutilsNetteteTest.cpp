/*
 * Checks the sharpness measures: zone means, the distance coefficient, the white edge offset and
 * the barcode offsets. Each test feeds figures or mark positions to a measure, then compares what
 * the measure returns with what its interface was told. Those two can differ, since some setters
 * only store a figure while others recompute and report. The journals therefore start from values
 * that no checked report would give, which separates "not reported" from "reported as zero".
 */
#include "measure/OutilsNettete.h"

#include "FeuilleReglage.h"

#include "shell/DibMark.h"

#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Coefficients are kept as a history, so a test can check how many were sent; for the distances
// only the latest value is kept, with -1 meaning none came.
struct JournalCoefG : CDibMesureCoefGSharpInterface
{
    std::string instructions = "<none>";
    std::vector<double> coefs;
    double mesuree = -1;
    double attendue = -1;
    int rafraichis = 0;

    void Refresh() override { ++rafraichis; }
    void SetInstructions(const std::string& t) override { instructions = t; }
    void SetCoefG(double c) override { coefs.push_back(c); }
    void SetMeasuredDistance(double d) override { mesuree = d; }
    void SetExpectedDistance(double d) override { attendue = d; }
};

struct JournalBord : CDibMesureWhiteEdgeInterface
{
    std::string instructions = "<none>";
    // Keeps every report rather than the last one, so that a repeated or needless report shows up
    // as an extra element.
    std::vector<int> offsets;
    void SetInstructions(const std::string& t) override { instructions = t; }
    void SetOffset(int o) override { offsets.push_back(o); }
};

// The offsets start at -1 because 0 is a valid result for a cross on the top row.
struct JournalCodeBarre : CDibMesureCodeBarLensInterface
{
    std::string instructions = "<none>";
    int haut = -1;
    int bas = -1;
    bool croixHaut = false;
    bool croixBas = false;
    void SetInstructions(const std::string& t) override { instructions = t; }
    void SetTopOffset(int o) override { haut = o; }
    void SetBottomOffset(int o) override { bas = o; }
    void ShowTopCross(bool v) override { croixHaut = v; }
    void ShowBottomCross(bool v) override { croixBas = v; }
};

TEST(OutilsNettete, TheMeanFollowsEachFigureAndEmptyZonesAreHidden)
{
    CDib image(200, 150, 24);
    // The third zone is an empty rectangle: its mark stays in the list of three but is hidden.
    CDibMesureSharp sharp(&image, {10, 10, 60, 40}, {10, 50, 60, 80}, {0, 0, 0, 0});
    EXPECT_EQ(sharp.Donne_NetteteMoyenne(), 0.0);
    sharp.Affecte_Nettete1(30);
    // The mean divides by three even before all the figures are there: 30 / 3 = 10. A figure set
    // back to 0 still counts, so (30 + 0 + 90) / 3 = 40.
    EXPECT_DOUBLE_EQ(sharp.Donne_NetteteMoyenne(), 10.0);
    sharp.Affecte_Nettete2(60);
    sharp.Affecte_Nettete3(90);
    EXPECT_DOUBLE_EQ(sharp.Donne_NetteteMoyenne(), 60.0);
    sharp.Affecte_Nettete2(0);
    EXPECT_DOUBLE_EQ(sharp.Donne_NetteteMoyenne(), 40.0);
    // The viewer draws the list: zone 3 first.
    ASSERT_EQ(sharp.Donne_NbMarques(), 3);
    EXPECT_EQ(sharp.Donne_Marque(0), &sharp.Donne_MarqueZone(3));
    EXPECT_EQ(sharp.Donne_Marque(2), &sharp.Donne_MarqueZone(1));
    EXPECT_TRUE(sharp.Donne_MarqueZone(1).EstVisible());
    EXPECT_EQ(sharp.Donne_MarqueZone(2).Donne_Rect(), CRect(10, 50, 60, 80));
    EXPECT_FALSE(sharp.Donne_MarqueZone(3).EstVisible());
}

TEST(OutilsNettete, TheCoefficientFollowsTheExpectedDistance)
{
    CDib image(100, 100, 24);
    // The coefficient is the measured distance over the expected one, 1003 / 1000 = 1.003. An
    // expected distance of 0 gives 0 instead of a division. The last case reverses the calls: the
    // ratio is taken while the measured distance is still 0.
    const struct
    {
        double attendue;
        double mesuree;
        bool mesureeEnDernier;
        double coef;
        double mesureeMontree;
    } cas[] = {
        {1000, 1003, false, 1.003, 1003},
        {0, 1003, false, 0.0, 1003},
        {1234, 1003, false, 1003.0 / 1234.0, 1003},
        // The measured distance alone recomputes nothing: the coefficient is still the one of 0 pixels.
        {1000, 1003, true, 0.0, 0},
    };
    for (const auto& c : cas)
    {
        JournalCoefG journal;
        CDibMesureCoefGSharp coef(&image, {}, {}, {}, &journal);
        if (c.mesureeEnDernier)
        {
            coef.Affecte_DistanceAttendue(c.attendue);
            coef.Affecte_Distance(c.mesuree);
        }
        else
        {
            coef.Affecte_Distance(c.mesuree);
            coef.Affecte_DistanceAttendue(c.attendue);
        }
        EXPECT_DOUBLE_EQ(coef.Donne_Valeur(), c.coef) << c.attendue << " " << c.mesureeEnDernier;
        // Asserted because back() on an empty vector is undefined.
        ASSERT_FALSE(journal.coefs.empty());
        EXPECT_DOUBLE_EQ(journal.coefs.back(), c.coef);
        EXPECT_EQ(journal.mesuree, c.mesureeMontree);
        EXPECT_EQ(journal.attendue, c.attendue);
        // The measure holds the new distance even in the last case, where the journal still shows
        // 0: storing it sends no report.
        EXPECT_DOUBLE_EQ(coef.Donne_Distance(), c.mesuree);
    }
}

// The engine gives the distances before any page is there; the page computes the ratio when it opens.
TEST(OutilsNettete, TheCoefficientIsComputedOnlyForAPage)
{
    CDib image(100, 100, 24);
    CDibMesureCoefGSharp coef(&image, {}, {}, {}, nullptr);
    coef.Affecte_Distance(1003);
    coef.Affecte_DistanceAttendue(1000);
    // With no interface both distances are stored but the coefficient stays 0.
    EXPECT_EQ(coef.Donne_CoefG(), 0.0);
    EXPECT_EQ(coef.Donne_DistanceAttendue(), 1000.0);
    JournalCoefG journal;
    coef.Affecte_InterfaceOutil(&journal);
    // Giving back the stored distance is enough to compute the ratio, so this setter must not skip
    // an unchanged value.
    coef.Affecte_DistanceAttendue(coef.Donne_DistanceAttendue());
    EXPECT_DOUBLE_EQ(coef.Donne_CoefG(), 1.003);
    EXPECT_EQ(journal.coefs, std::vector<double>{coef.Donne_CoefG()});
    // Without an interface the new distance no longer changes the coefficient: 1003 / 2006 would
    // give 0.5, yet 1.003 stays. It also drops the pointer to the journal, which is destroyed
    // before the measure.
    coef.Affecte_InterfaceOutil(nullptr);
    coef.Affecte_DistanceAttendue(2006);
    EXPECT_DOUBLE_EQ(coef.Donne_CoefG(), 1.003);
}

TEST(OutilsNettete, TheSharpnessMaximumLineGoesAtTheNextExpectedDistance)
{
    CDib image(100, 100, 24);
    JournalCoefG journal;
    CDibMesureCoefGSharp coef(&image, {}, {}, {}, &journal);
    EXPECT_EQ(journal.instructions, std::string("Nothing set :\n1- Enter the expected distance in pixels\n") +
                                        "2- Enter the sharpness Max for this film\n");
    // Storing the maximum leaves the instruction text alone; its second line disappears only when
    // the next expected distance rebuilds the text.
    coef.Affecte_NetteteMax(45);
    EXPECT_NE(journal.instructions.find("sharpness Max"), std::string::npos) << "no refresh on the maximum";
    coef.Affecte_DistanceAttendue(1000);
    EXPECT_EQ(journal.instructions, "Nothing set :\n1- Enter the expected distance in pixels\n");
    EXPECT_GT(journal.rafraichis, 0);
}

TEST(OutilsNettete, TheWhiteEdgeOffsetIsTheDistanceToTheNearerSide)
{
    CDib image(300, 1200, 24);
    // For 1200 rows the offset is y up to the middle and 1200 - y below it: 600 gives 600, 601
    // gives 599. Rows outside are limited first, so 5000 becomes 1199 and gives 1, and -8 becomes
    // 0.
    const struct
    {
        int y;
        int offset;
    } cas[] = {{35, 35}, {600, 600}, {601, 599}, {1180, 20}, {1199, 1}, {5000, 1}, {-8, 0}};
    for (const auto& c : cas)
    {
        JournalBord journal;
        CDibMesureWhiteEdge bord(&image, {}, {}, {}, &journal);
        EXPECT_EQ(journal.instructions, CDibMesureWhiteEdge::TEXTE_RIEN);
        EXPECT_FALSE(bord.Donne_Repere().EstVisible());
        bord.Affecte_Repere(150, c.y);
        EXPECT_EQ(bord.Donne_Offset(), c.offset) << c.y;
        EXPECT_TRUE(bord.EstPlace());
        EXPECT_EQ(journal.instructions, CDibMesureWhiteEdge::TEXTE_PLACE);
        // Reported only when it changes.
        EXPECT_EQ(journal.offsets, c.offset == 0 ? std::vector<int>{} : std::vector<int>{c.offset}) << c.y;
    }
}

TEST(OutilsNettete, TheWhiteEdgeFiguresKeepTheirOwnMean)
{
    CDib image(100, 100, 24);
    CDibMesureWhiteEdge bord(&image, {}, {}, {}, nullptr);
    bord.Affecte_Mesure1(1.5);
    bord.Affecte_Mesure2(2.5);
    bord.Affecte_Mesure3(3.5);
    // The fourth figure is not entered but derived: (1.5 + 2.5 + 3.5) / 3 = 2.5.
    EXPECT_DOUBLE_EQ(bord.Donne_Mesure4(), 2.5);
    EXPECT_EQ(bord.Donne_NetteteMoyenne(), 0.0) << "apart from the sharpness figures";
    ASSERT_EQ(bord.Donne_NbMarques(), 4);
    // The edge mark comes last in the list, after the three zone marks.
    EXPECT_EQ(bord.Donne_Marque(3), &bord.Donne_Repere());
}

TEST(OutilsNettete, TheWhiteEdgeKeepsFourBlankMarksOutOfItsMarkList)
{
    CDib image(100, 100, 24);
    CDibMesureWhiteEdge bord(&image, {10, 10, 90, 30}, {10, 40, 90, 60}, {10, 70, 90, 90}, nullptr);
    // Places the edge mark, to show that the blank marks stay hidden and empty even then.
    bord.Affecte_Repere(50, 20);
    ASSERT_EQ(bord.Donne_NbMarques(), 4);
    for (int i = 0; i < CDibMesureWhiteEdge::NB_MARQUES_VIERGES; ++i)
    {
        const CDibMark& vierge = bord.Donne_MarqueVierge(i);
        EXPECT_FALSE(vierge.EstVisible()) << i;
        EXPECT_TRUE(vierge.Donne_Rect().IsRectEmpty()) << i;
        EXPECT_EQ(vierge.Donne_Genre(), CDibMark::GENRE_RECTANGLE) << i;
        // Compares addresses: a blank mark must not be one of the listed marks, not merely look
        // different.
        for (int m = 0; m < bord.Donne_NbMarques(); ++m)
            EXPECT_NE(bord.Donne_Marque(m), &vierge) << i;
    }
}

TEST(OutilsNettete, BarcodeCrossesGiveTheirOffsetsFromTheTopAndTheBottom)
{
    CDib image(400, 300, 24);
    // For 300 rows the top offset is the row itself and the bottom one is 300 - y, both after
    // limiting to 0..299: a bottom cross at 300 becomes 299 and gives 1, a top cross at 310 gives
    // 299. Unlike the black edge measure, nothing is added to the bottom distance.
    const struct
    {
        int haut;
        int bas;
        int offsetHaut;
        int offsetBas;
    } cas[] = {{90, 210, 90, 90}, {0, 300, 0, 1}, {-5, 1, 0, 299}, {120, 299, 120, 1}, {310, 150, 299, 150}};
    for (const auto& c : cas)
    {
        JournalCodeBarre journal;
        CDibMesureCodeBarLens code(&image, &journal);
        EXPECT_EQ(journal.instructions, CDibMesureCodeBarLens::TEXTE_RIEN);
        EXPECT_TRUE(journal.croixHaut);
        EXPECT_FALSE(journal.croixBas) << "the second cross waits for the first";
        // The top cross comes first: it makes the second cross available, and the bottom offset
        // stays 0 until that one is placed.
        code.PlaceTop(200, c.haut);
        EXPECT_EQ(journal.instructions, CDibMesureCodeBarLens::TEXTE_HAUT);
        EXPECT_TRUE(journal.croixBas);
        EXPECT_FALSE(code.EstComplet());
        EXPECT_EQ(code.Donne_Mesure2(), 0);
        code.PlaceBottom(200, c.bas);
        EXPECT_EQ(journal.instructions, CDibMesureCodeBarLens::TEXTE_BAS);
        EXPECT_TRUE(code.EstComplet());
        EXPECT_EQ(code.Donne_Mesure1(), c.offsetHaut) << c.haut;
        EXPECT_EQ(code.Donne_Mesure2(), c.offsetBas) << c.bas;
        EXPECT_EQ(journal.haut, c.offsetHaut);
        EXPECT_EQ(journal.bas, c.offsetBas);
        EXPECT_EQ(code.Donne_Etat(), 2);
    }
}

} // namespace
