/*
 * Checks where report text lands on a page, using a fixed-width font so that positions can be
 * computed by hand. Columns are measured first on semicolon-separated lines, between
 * EffaceColonnes and CumuleColonnes. Commence then turns the stops from characters into device
 * units, and PlaceLigne places tab-separated lines one below the other on those stops.
 */
#include "shell/PageRapport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Monospace: every character 10 device units wide, lines 30 high.
constexpr int kChar = 10;
constexpr int kLine = 30;

int Mono(const std::string& text)
{
    return static_cast<int>(text.size()) * kChar;
}

TEST(PageRapportTest, FontHeightFromSizeAndResolution)
{
    // Sizes count in 1/600 inch, so the height is size * resolution / 600: 60 * 300 / 600 = 30.
    EXPECT_EQ(CPageRapport::HauteurPolice(90, 600), 90);
    EXPECT_EQ(CPageRapport::HauteurPolice(90, 1200), 180) << "size 90 is 0.15 inch";
    EXPECT_EQ(CPageRapport::HauteurPolice(60, 300), 30);
}

TEST(PageRapportTest, FieldsStandOnTheColumnStops)
{
    CPageRapport page;
    page.EffaceColonnes();
    // Scanner_PartNumber has 18 characters and RGB Lens Focal Length 21, hence the stop at 21 + 1
    // = 22. The closing semicolon opens no third column.
    page.MesureLigne("Scanner_PartNumber;99-999C99RevA;");
    page.MesureLigne("RGB Lens Focal Length;59.7");
    page.CumuleColonnes();
    ASSERT_EQ(page.Donne_NbTabulations(), 1) << "two columns: one stop";
    EXPECT_EQ(page.Donne_Tabulations()[0], 22) << "the widest first field plus one";
    page.Commence(3000, 2000, kChar, kLine, Mono);
    EXPECT_EQ(page.Donne_Tabulations()[0], 22 * kChar + CPageRapport::MARGE);

    // The closing tab, unlike the closing semicolon above, does yield a third piece.
    const CPageRapport::LignePlacee first = page.PlaceLigne("Scanner_PartNumber\t99-999C99RevA\t");
    EXPECT_FALSE(first.nouvellePage);
    EXPECT_EQ(first.y, CPageRapport::MARGE);
    ASSERT_EQ(first.morceaux.size(), 3u);
    EXPECT_EQ(first.morceaux[0].x, CPageRapport::MARGE);
    // Stops count from the tab origin, the left margin.
    EXPECT_EQ(first.morceaux[1].x, 2 * CPageRapport::MARGE + 22 * kChar);
    EXPECT_EQ(first.morceaux[1].texte, "99-999C99RevA");
    const CPageRapport::LignePlacee second = page.PlaceLigne("RGB Lens Focal Length\t59.7");
    EXPECT_EQ(second.y, CPageRapport::MARGE + kLine);
    EXPECT_EQ(second.morceaux[1].x, first.morceaux[1].x);
}

TEST(PageRapportTest, FullPageContinuesOnTheNextWithTheSameStops)
{
    CPageRapport page;
    page.EffaceColonnes();
    page.MesureLigne("a;bb;ccc");
    page.CumuleColonnes();
    // Room for exactly three lines, at MARGE, MARGE + 30 and MARGE + 60; the fourth would start at
    // the page height and has to go to a new page.
    page.Commence(3000, CPageRapport::MARGE + 3 * kLine, kChar, kLine, Mono);
    std::vector<CPageRapport::LignePlacee> lines;
    for (int i = 0; i < 4; ++i)
        lines.push_back(page.PlaceLigne("a\tbb\tccc"));
    EXPECT_FALSE(lines[2].nouvellePage);
    EXPECT_EQ(lines[2].y, CPageRapport::MARGE + 2 * kLine);
    EXPECT_TRUE(lines[3].nouvellePage);
    EXPECT_EQ(lines[3].y, CPageRapport::MARGE);
    for (std::size_t field = 0; field < 3; ++field)
        EXPECT_EQ(lines[3].morceaux[field].x, lines[0].morceaux[field].x);
}

TEST(PageRapportTest, LongFieldMovesToTheNextStopItHasNotPassed)
{
    CPageRapport page;
    page.EffaceColonnes();
    page.MesureLigne("ab;cd;ef");
    page.CumuleColonnes();
    page.Commence(3000, 2000, kChar, kLine, Mono);
    // The stops were measured for two-character fields, while this one ends at MARGE + 200; the
    // next piece must start beyond that end instead of overprinting it.
    const auto placed = page.PlaceLigne(std::string(20, 'x') + "\ty\tz");
    ASSERT_EQ(placed.morceaux.size(), 3u);
    EXPECT_GT(placed.morceaux[1].x, CPageRapport::MARGE + 20 * kChar);
}

TEST(PageRapportTest, MoreColumnsThanTheTableHoldsWriteNothingPastIt)
{
    CPageRapport page;
    page.EffaceColonnes();
    std::string line;
    for (int i = 0; i < 60; ++i)
        line += "f;";
    page.MesureLigne(line);
    page.CumuleColonnes();
    EXPECT_EQ(page.Donne_NbTabulations(), CPageRapport::NB_COLONNES - 1);
    page.Commence(100000, 2000, kChar, kLine, Mono);
    std::string tabbed;
    // Sixty tabs separate 61 pieces, more than there are stops, and the pieces past the last stop
    // must still move right.
    for (int i = 0; i < 60; ++i)
        tabbed += "f\t";
    const auto placed = page.PlaceLigne(tabbed);
    ASSERT_EQ(placed.morceaux.size(), 61u);
    for (std::size_t i = 1; i < placed.morceaux.size(); ++i)
        EXPECT_GT(placed.morceaux[i].x, placed.morceaux[i - 1].x) << "field " << i;
}

} // namespace
