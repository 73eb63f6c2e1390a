/*
 * Drives the black-edge page through real widgets: a painted chart with known borders feeds a
 * measure, the measure goes into a property sheet, and the page is used by clicking its cross
 * buttons and then the picture. Each click must travel through the view's zoom to the measure and
 * back into the page's text box, so the checks compare three things: the chosen point, the
 * measure's border and the displayed text. A second, smaller test uses the page alone, without a
 * sheet, to fix when it accepts a cancel.
 */
#include "measure/OutilsBord.h"
#include "measure/PagesMesure.h"
#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "testcharts/TestCharts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

struct SceneBords
{
    // Declaration order matters: the measure points into chart.picture, the list points to the
    // measure, and the sheet is given the list and the registry. Members are destroyed in reverse,
    // so the sheet goes first and the chart last.
    testcharts::Chart chart;
    std::unique_ptr<CDibMesureBlackEdge> mesure;
    std::vector<CDibMesure*> liste;
    CRegistrePagesMesure registre;
    std::unique_ptr<CPropertySheetSizableScanbench> feuille;
    // Not owned; it comes from the sheet and stays null if the current page is of another type, so
    // a test must check it before calling Boite or Place.
    CDibMesureBlackEdgeDialog* page = nullptr;

    SceneBords()
    {
        EXPECT_TRUE(testcharts::Paint(
            "bordered-frame",
            {{"width", 400}, {"height", 300}, {"left", 12}, {"right", 7}, {"top", 9}, {"bottom", 5}}, chart));
        mesure =
            std::make_unique<CDibMesureBlackEdge>(&chart.picture, false, CPoint(200, 20), CPoint(380, 150),
                                                  CPoint(200, 280), CPoint(20, 150), nullptr);
        liste = {mesure.get()};
        EnregistrePagesMesure(registre);
        feuille =
            std::make_unique<CPropertySheetSizableScanbench>(12, &liste, "Black Edge", nullptr, registre);
        feuille->OnInitDialog();
        feuille->resize(700, 520);
        feuille->show();
        // Lets the pending show and resize events run, so that the view has its final size before
        // Place converts coordinates with it.
        QApplication::processEvents();
        page = dynamic_cast<CDibMesureBlackEdgeDialog*>(feuille->Donne_PageCourante());
    }
    std::string Boite(int id) const
    {
        return qobject_cast<QLineEdit*>(FindControl(*page, id))->text().toStdString();
    }
    // The cross button, then a click on the picture's pixel through the view.
    CPoint Place(int bouton, int x, int y)
    {
        QTest::mouseClick(FindControl(*page, bouton), Qt::LeftButton);
        CSmartDibZoomDial& vue = *page->Donne_Vue();
        // The view may be zoomed, so the picture's pixel is converted to a widget position first.
        // Rounding on the way there and back can shift the point, hence the tolerance of 1 in the
        // callers.
        const auto client = vue.Etat().ImageToClient({x, y});
        EXPECT_TRUE(client);
        if (!client)
            return {};
        QTest::mouseClick(&vue, Qt::LeftButton, Qt::NoModifier, QPoint(client->x, client->y));
        return vue.Etat().Donne_PointChoisi();
    }
};

TEST(BlackEdgePage, ShowsTheProposalsAndEachCrossButtonPlacesItsBorderAtTheClick)
{
    SceneBords s;
    ASSERT_TRUE(s.page);
    // A page refuses the cancel until its OnInitDialog has run, as the last test shows, so true
    // here means that the sheet has already initialised it.
    EXPECT_TRUE(s.page->OnQueryCancel());
    EXPECT_EQ(s.Boite(CDibMesureBlackEdgeDialog::ID_HAUT), "20");
    // Top and left show the coordinate itself, while right and bottom count from the far side: 400
    // - 380 + 1 = 21, and likewise 300 - 280 + 1 = 21.
    EXPECT_EQ(s.Boite(CDibMesureBlackEdgeDialog::ID_DROITE), "21");
    EXPECT_EQ(s.Boite(CDibMesureBlackEdgeDialog::ID_BAS), "21");
    EXPECT_EQ(s.Boite(CDibMesureBlackEdgeDialog::ID_GAUCHE), "20");
    EXPECT_EQ(qobject_cast<QLabel*>(FindControl(*s.page, CDibMesureDialog::ID_MESSAGE))->text().toStdString(),
              CDibMesureBlackEdge::INSTRUCTION);
    EXPECT_TRUE(s.mesure->EstPaireActive()) << "until a cross button is clicked";

    const struct
    {
        // The state follows the button and not the number of clicks: the cases run 1, 4, 2, 3 on
        // purpose-built positions just inside each painted border.
        int bouton, x, y, boite, etat;
        int (CDibMesureBlackEdge::*bord)() const;
        int attendu; // the painted width
    } cas[] = {{CDibMesureBlackEdgeDialog::ID_CROIX_HAUT, 200, 9, CDibMesureBlackEdgeDialog::ID_HAUT, 1,
                &CDibMesureBlackEdge::Donne_BordHaut, 9},
               {CDibMesureBlackEdgeDialog::ID_CROIX_GAUCHE, 12, 150, CDibMesureBlackEdgeDialog::ID_GAUCHE, 4,
                &CDibMesureBlackEdge::Donne_BordGauche, 12},
               {CDibMesureBlackEdgeDialog::ID_CROIX_DROITE, 394, 150, CDibMesureBlackEdgeDialog::ID_DROITE, 2,
                &CDibMesureBlackEdge::Donne_BordDroit, 7},
               {CDibMesureBlackEdgeDialog::ID_CROIX_BAS, 200, 296, CDibMesureBlackEdgeDialog::ID_BAS, 3,
                &CDibMesureBlackEdge::Donne_BordBas, 5}};
    for (const auto& c : cas)
    {
        const CPoint clic = s.Place(c.bouton, c.x, c.y);
        EXPECT_FALSE(s.mesure->EstPaireActive());
        EXPECT_NEAR(clic.x, c.x, 1);
        EXPECT_NEAR(clic.y, c.y, 1);
        EXPECT_EQ(s.mesure->Donne_Etat(), c.etat);
        const int bord = (s.mesure.get()->*c.bord)();
        EXPECT_NEAR(bord, c.attendu, 1) << c.bouton;
        // Compared with the measured border, not with the painted width, because the click may
        // have landed one pixel away.
        EXPECT_EQ(s.Boite(c.boite), std::to_string(bord)) << c.bouton;
    }
    // Each border kept in its outer quarter: a click in the middle with the top button.
    s.Place(CDibMesureBlackEdgeDialog::ID_CROIX_HAUT, 200, 150);
    // The click at y = 150 would give 150, but the border stops at a quarter of the height, 300 /
    // 4 = 75.
    EXPECT_EQ(s.mesure->Donne_BordHaut(), 75);
    EXPECT_FALSE(viewtest::grab_to_png(*s.feuille).empty());
}

TEST(BlackEdgePage, RefusesCancelUntilInitialised)
{
    CDib image(200, 100, 24);
    CDibMesureBlackEdge mesure(&image, false, {100, 5}, {195, 50}, {100, 95}, {5, 50}, nullptr);
    CDibMesureBlackEdgeDialog page(&mesure);
    EXPECT_FALSE(page.OnQueryCancel());
    page.OnInitDialog();
    EXPECT_TRUE(page.OnQueryCancel());
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(page, CDibMesureBlackEdgeDialog::ID_GAUCHE))->text(), "5");
}

} // namespace
