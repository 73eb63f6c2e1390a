/*
 * Checks the cross finder through the pixels it draws into the picture and the text its page
 * shows. A scene paints a chart with a cross at a known centre, builds the measure on it and opens
 * the page in a sheet. Opening draws the found cross in blue; a click on the view then goes
 * through the view's coordinates to the measure, which stores the point and draws a green cross.
 * Both crosses are drawn into the chart's own picture, so tests needing the earlier pixels must
 * copy it first.
 */
#include "measure/OutilsCroix.h"
#include "measure/PagesMesure.h"
#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "testcharts/TestCharts.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

// (red, green, blue) of a pixel.
std::vector<int> Rvb(const CDib& dib, int x, int y)
{
    // Pixels are stored blue, green, red, hence the reversed indices.
    const unsigned char* p = dib.PixelPtrTopLeft(x, y);
    return {p[2], p[1], p[0]};
}

const std::vector<int> VERT{0, 255, 0};
const std::vector<int> BLEU{0, 0, 255};

// Members are destroyed in reverse order, so the sheet goes before the registry, the list, the
// measure and the picture it was built on. Keep the sheet last.
struct Scene
{
    testcharts::Chart chart;
    std::unique_ptr<CDibMesureCrossFinder> mesure;
    std::vector<CDibMesure*> liste;
    CRegistrePagesMesure registre;
    std::unique_ptr<CPropertySheetSizableScanbench> feuille;

    Scene()
    {
        std::string erreur;
        EXPECT_TRUE(testcharts::Paint("cross", {{"width", 1200}, {"height", 800}, {"cx", 600}, {"cy", 400}},
                                      chart, &erreur))
            << erreur;
        mesure = std::make_unique<CDibMesureCrossFinder>(
            &chart.picture, CPoint(590, 390), CRect(500, 300, 700, 500), CPoint(300, 200), nullptr);
        liste = {mesure.get()};
        EnregistrePagesMesure(registre);
        feuille = std::make_unique<CPropertySheetSizableScanbench>(17, &liste, "Measures", nullptr, registre);
        feuille->OnInitDialog();
        feuille->show();
        // Lets Qt handle the pending show and layout events, so the view has its real size before
        // a test converts coordinates or clicks.
        QApplication::processEvents();
    }
    CDibMesureCrossFinderDialog* Page() const
    {
        // Null if page 0 is of another type, which is why each test asserts the pointer before
        // using it.
        return dynamic_cast<CDibMesureCrossFinderDialog*>(feuille->GetPage(0));
    }
};

TEST(CrossFinderPage, TheFoundCrossIsDrawnBlueWithPenAndArmsFromThePictureWidth)
{
    Scene s;
    auto* page = s.Page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->Donne_LargeurPlume(), 3);
    EXPECT_EQ(page->Donne_TailleCroix(), 15);
    const CDib& image = s.chart.picture;
    // Arms of 15 drawn as GDI lines (the end pixel left), a band of 3 rows.
    EXPECT_EQ(Rvb(image, 285, 200), BLEU);
    EXPECT_EQ(Rvb(image, 314, 200), BLEU);
    EXPECT_NE(Rvb(image, 315, 200), BLEU);
    EXPECT_NE(Rvb(image, 284, 200), BLEU);
    EXPECT_EQ(Rvb(image, 300, 185), BLEU);
    for (const int y : {199, 201})
        EXPECT_EQ(Rvb(image, 290, y), BLEU) << y;
    for (const int y : {198, 202})
        EXPECT_NE(Rvb(image, 290, y), BLEU) << y;
    EXPECT_FALSE(s.mesure->EstPlace()) << "closing without a click";
    // The page agrees to close without a click, and the text then shows the position as zeros.
    EXPECT_TRUE(page->OnQueryCancel());
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureCrossFinderDialog::ID_MESUREE))->text(),
              "x=0 y=0");
}

TEST(CrossFinderPage, AClickAtThePaintedCentreDrawsAGreenCrossThereAndAClickOnAnEdgeNone)
{
    Scene s;
    auto* page = s.Page();
    ASSERT_TRUE(page);
    QTest::mouseClick(FindControl(*page, CDibMesureCrossFinderDialog::ID_PLUS), Qt::LeftButton);
    CSmartDibZoomDial& vue = *page->Donne_Vue();
    // Computed after the button press, because the conversion depends on the view's state at that
    // moment. The result may be empty, so it is asserted before use.
    const auto client = vue.Etat().ImageToClient({600, 400});
    ASSERT_TRUE(client);
    QTest::mouseClick(&vue, Qt::LeftButton, Qt::NoModifier, QPoint(client->x, client->y));
    ASSERT_TRUE(s.mesure->EstPlace());
    const CPoint p = s.mesure->Donne_PositionOperateur();
    EXPECT_EQ(p, vue.Etat().Donne_PointChoisi());
    // Going from client to picture coordinates rounds, so the chosen point may be a few pixels off
    // the centre. The pixel checks below therefore start from p, not from (600, 400).
    EXPECT_NEAR(p.x, 600, 3);
    EXPECT_NEAR(p.y, 400, 3);
    EXPECT_EQ(s.mesure->Donne_Etat(), 1);
    const CDib& image = s.chart.picture;
    EXPECT_EQ(Rvb(image, p.x - 17, p.y), VERT) << "green arms of 17";
    EXPECT_EQ(Rvb(image, p.x + 16, p.y), VERT);
    EXPECT_NE(Rvb(image, p.x - 18, p.y), VERT);
    EXPECT_EQ(Rvb(image, p.x, p.y - 17), VERT);
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureCrossFinderDialog::ID_MESUREE))->text(),
              QString("x=%1 y=%2").arg(p.x).arg(p.y));

    // A copy taken before the second click, since the measure draws into the picture itself.
    CDib avant(image);
    s.mesure->OnOperatorClick(CPoint(0, 250));
    EXPECT_EQ(qobject_cast<QLineEdit*>(FindControl(*page, CDibMesureCrossFinderDialog::ID_MESUREE))->text(),
              "x=0 y=250");
    // Green arms of 17 from x = 0 would cover columns 0 to 16, so column 10 would have changed had
    // a cross been drawn. The text still follows the click.
    EXPECT_EQ(Rvb(image, 10, 250), Rvb(avant, 10, 250)) << "no cross at x = 0";
    EXPECT_EQ(Rvb(image, p.x - 17, p.y), VERT) << "earlier crosses stay";
    EXPECT_FALSE(viewtest::grab_to_png(*s.feuille, "cross-finder").empty());
}

} // namespace
