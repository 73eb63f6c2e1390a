/*
 * Checks two offset measures and the page of the first. The horizontal measure turns a mark on an
 * image column into a signed distance; the vertical one turns a measured and an expected position
 * into a rounded correction. Both report through an interface that the tests implement as a
 * journal of strings, so one comparison covers the calls, their texts and their order. The page
 * test goes from a mouse click through the view to the model and back to the edit field.
 */
#include "measure/OutilsOffset.h"
#include "measure/PagesMesure.h"
#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "testcharts/TestCharts.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

testcharts::Chart Bord(int largeur = 1000, int position = 120)
{
    testcharts::Chart chart;
    std::string erreur;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has a chart
    // to return; a failed paint is reported and the chart handed back all the same.
    EXPECT_TRUE(testcharts::Paint("step-edge",
                                  {{"width", largeur}, {"height", 300}, {"position", position}, {"low", 0}},
                                  chart, &erreur))
        << erreur;
    return chart;
}

struct JournalH : CDibMesureHOffsetInterface
{
    std::vector<std::string> lignes;
    void Refresh() override { lignes.push_back("Refresh"); }
    void SetInstructions(const std::string& t) override { lignes.push_back("SetInstructions=" + t); }
    void SetOffset(int o) override { lignes.push_back("SetOffset=" + std::to_string(o)); }
};

struct JournalV : CDibMesureVOffsetInterface
{
    std::vector<std::string> lignes;
    void Refresh() override { lignes.push_back("Refresh"); }
    void SetInstructions(const std::string& t) override { lignes.push_back("SetInstructions=" + t); }
    void Offset(int o) override { lignes.push_back("13=" + std::to_string(o)); }
};

TEST(HOffset, TheMarkOnTheEdgeGivesItsDistanceFromTheNearerSide)
{
    testcharts::Chart chart = Bord();
    // Declared before the measure, which holds a pointer to it and calls it as early as its
    // constructor.
    JournalH journal;
    CDibMesureHOffset mesure(&chart.picture, &journal);
    EXPECT_EQ(journal.lignes,
              (std::vector<std::string>{
                  "SetInstructions=Nothing set :\n1- Set the location mark on the black edge", "Refresh"}));
    EXPECT_EQ(mesure.Donne_NbMarques(), 2);
    EXPECT_FALSE(mesure.Donne_Repere().EstVisible());
    EXPECT_TRUE(mesure.Donne_Cadre().EstVisible());
    // The frame is inset by 15 columns and 4 rows from the outermost pixels: 999 - 15 = 984 and
    // 299 - 4 = 295.
    EXPECT_EQ(mesure.Donne_Cadre().Donne_Rect(), CRect(15, 4, 984, 295));
    struct Cas
    {
        int x, offset;
    };
    // In the left half the offset is x + 30, so 120 gives 150 and 499 gives 529. From the middle
    // on it is the distance to the right side plus 30, negated: 500 gives -(1000 - 500 + 30) =
    // -530. A mark at 5000 is held to the last column, 999, which gives -31.
    for (const Cas& cas : {Cas{120, 150}, Cas{499, 529}, Cas{500, -530}, Cas{980, -50}, Cas{5000, -31}})
    {
        journal.lignes.clear();
        mesure.Affecte_Repere(cas.x, 100);
        EXPECT_EQ(mesure.Donne_Offset(), cas.offset) << cas.x;
        EXPECT_EQ(journal.lignes,
                  (std::vector<std::string>{"SetInstructions=Cross set :\n1- The distance is computed",
                                            "Refresh", "SetOffset=" + std::to_string(cas.offset)}))
            << cas.x;
    }
    EXPECT_TRUE(mesure.EstPlace());
    CDib petite(100, 60, 24);
    CDibMesureHOffset petit(&petite, nullptr);
    // The inset shrinks with the picture: 1 column and 0 rows here, so the right edge is 99 - 1 =
    // 98 and the frame takes the full height.
    EXPECT_EQ(petit.Donne_Cadre().Donne_Rect(), CRect(1, 0, 98, 59));
}

TEST(VOffset, TheMeasuredCrossAgainstTheEnteredPositionInStepsOfEight)
{
    CDib image(50, 50, 24);
    JournalV journal;
    CDibMesureVOffset mesure(&image, &journal);
    EXPECT_EQ(journal.lignes,
              (std::vector<std::string>{
                  "SetInstructions=1- Enter the physical middle cross position in pixel", "Refresh"}));
    journal.lignes.clear();
    mesure.Affecte_PositionMesuree(987);
    EXPECT_EQ(journal.lignes, (std::vector<std::string>{"SetInstructions=Cross set :\n1- Enter the physical "
                                                        "middle cross position in pixel to compute distance",
                                                        "Refresh"}));
    struct Cas
    {
        int mesuree, offset;
    };
    mesure.Affecte_PositionAttendue(1000);
    EXPECT_EQ(journal.lignes.back(), "13=16");
    // The offset is expected minus measured, rounded to a multiple of eight: 1000 - 987 = 13 gives
    // 16, -3 gives 0 and -12 gives -16. A measured 0 gives 0 and not 1000, so it counts as no
    // position.
    for (const Cas& cas : {Cas{987, 16}, Cas{1003, 0}, Cas{1012, -16}, Cas{0, 0}})
    {
        mesure.Affecte_PositionMesuree(cas.mesuree);
        EXPECT_EQ(mesure.Donne_Offset(), cas.offset) << cas.mesuree;
    }
    journal.lignes.clear();
    mesure.Affecte_PositionMesuree(1001);
    EXPECT_EQ(journal.lignes, (std::vector<std::string>{
                                  "SetInstructions=Cross set :\n1- The distance is computed", "Refresh"}))
        << "the offset stays 0: not reported";
}

TEST(HOffsetPage, EachModelGetsAPageAndAClickPlacesTheMark)
{
    testcharts::Chart gauche = Bord(1000, 120);
    testcharts::Chart droite = Bord(1000, 980);
    CDibMesureHOffset m1(&gauche.picture, nullptr);
    CDibMesureHOffset m2(&droite.picture, nullptr);
    std::vector<CDibMesure*> liste{&m1, &m2};
    CRegistrePagesMesure registre;
    EnregistrePagesMesure(registre);
    CPropertySheetSizableScanbench feuille(7, &liste, "Measures", nullptr, registre);
    feuille.OnInitDialog();
    feuille.show();
    QApplication::processEvents();
    ASSERT_EQ(feuille.GetPageCount(), 2);
    auto* page = dynamic_cast<CDibMesureHOffsetDialog*>(feuille.GetPage(0));
    ASSERT_TRUE(page);
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureHOffsetDialog::ID_OFFSET))->text(), "0");
    QTest::mouseClick(FindControl(*page, CDibMesureHOffsetDialog::ID_CROIX), Qt::LeftButton);
    CSmartDibZoomDial& vue = *page->Donne_Vue();
    const auto client = vue.Etat().ImageToClient({120, 150});
    ASSERT_TRUE(client);
    QTest::mouseClick(&vue, Qt::LeftButton, Qt::NoModifier, QPoint(client->x, client->y));
    ASSERT_TRUE(m1.EstPlace());
    const int x = m1.Donne_Repere().Donne_Position().x();
    EXPECT_EQ(x, vue.Etat().Donne_PointChoisi().x);
    EXPECT_NEAR(x, 120, 3) << "the fitted picture shows 2.4 columns a screen pixel";
    // The text is checked against the column really hit, not against 120, because one screen pixel
    // covers several columns.
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureHOffsetDialog::ID_OFFSET))->text(),
              QString::number(x + 30));
    EXPECT_FALSE(viewtest::grab_to_png(feuille, "hoffset").empty());
}

} // namespace
