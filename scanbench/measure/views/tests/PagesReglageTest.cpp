/*
 * Plays the operator on the barcode and white edge pages: choose a cross with its button, click
 * the picture, type a height, pick a history line, close. Marks are also placed directly on the
 * model, and the page's texts must follow. The fixtures own the painted chart, the model, the
 * series and the sheet, and give the series to the sheet before it opens. On the barcode page a
 * successful OnQueryCancel stores the offsets, while the white edge tests store by closing the
 * sheet. Message boxes are recorded in the sheet fixture, where the tests read them.
 */
#include "measure/PagesReglage.h"

#include "FeuilleReglage.h"

#include "measure/MeasureSeries.h"
#include "measure/PhotoDialZoom.h"
#include "viewtest/GrabToPng.h"

#include <QFocusEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// False for a hidden control and for an id that is not on the page; the sheet must be open for a
// true result.
bool VisibleReglage(const QWidget& page, int id)
{
    QWidget* controle = FindControl(page, id);
    return controle && controle->isVisible();
}

void BoutonReglage(QWidget& page, int id)
{
    QTest::mouseClick(FindControl(page, id), Qt::LeftButton);
}

// A click of the operator on a picture's pixel, through the viewer.
void ClicImage(CSmartDibZoomDial& vue, int x, int y)
{
    // The viewer shows the picture scaled, so the pixel is first converted to a screen position.
    // Several picture rows share one screen pixel, so the point the viewer reports back can differ
    // by a few rows from the one asked for. The conversion gives no value when it fails, which the
    // assertion catches.
    const auto client = vue.Etat().ImageToClient({x, y});
    ASSERT_TRUE(client);
    QTest::mouseClick(&vue, Qt::LeftButton, Qt::NoModifier, QPoint(client->x, client->y));
}

// Key events let the field filter what is typed, and the focus loss then hands the height to the
// model, so both can be checked right after the call.
void HauteurTapee(QWidget& page, const QString& texte)
{
    auto* ligne = qobject_cast<QLineEdit*>(FindControl(page, CDibMesureCodeBarLensDialog::ID_HAUTEUR));
    ASSERT_TRUE(ligne);
    ligne->clear();
    QTest::keyClicks(ligne, texte);
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(ligne, &sortie);
}

// The DX area and the two barcode series the engine hands the page, with the height it gives.
struct CodeBarre
{
    // The model takes the address of the chart's picture and the sheet takes that of the model, so
    // this order of members must be kept. Both series have 33 positions and start on the middle
    // one, 16.
    testcharts::Chart chart = PeintReglage("dx-area");
    CDibMesureCodeBarLens mesure{&chart.picture, nullptr};
    CMeasureSeriesColored bas{PositionsReglage(33).c_str(), true};
    CMeasureSeriesColored haut{PositionsReglage(33).c_str(), true};
    FeuilleReglage f{11, &mesure};
    CDibMesureCodeBarLensDialog* page = nullptr;

    CodeBarre()
    {
        // The bottom series goes first and the top one second. Done in the constructor and not in
        // Ouvre, so a test can still put figures into the series before the page lists them.
        f.feuille->Affecte_DiagnosticCodeBarLens(&bas, &haut, 1);
        f.feuille->Affecte_FocaleCodeBarLens(0.8);
    }
    void Ouvre()
    {
        f.Ouvre();
        page = f.PageReglage<CDibMesureCodeBarLensDialog>();
    }
};

TEST(PagesReglage, CrossesOnThePaintedEdgesGiveThePaintedOffsets)
{
    CodeBarre c;
    c.Ouvre();
    ASSERT_TRUE(c.page);
    using P = CDibMesureCodeBarLensDialog;
    EXPECT_TRUE(VisibleReglage(*c.page, P::ID_CROIX_HAUT));
    EXPECT_TRUE(VisibleReglage(*c.page, P::ID_LIBELLE_HAUT));
    EXPECT_FALSE(VisibleReglage(*c.page, P::ID_CROIX_BAS)) << "only the first cross until it is placed";
    EXPECT_FALSE(VisibleReglage(*c.page, P::ID_LIBELLE_BAS));
    EXPECT_EQ(TexteReglage(*c.page, P::ID_HAUTEUR), "0.8");
    EXPECT_EQ(TexteReglage(*c.page, P::ID_MESSAGE).toStdString(), CDibMesureCodeBarLens::TEXTE_RIEN);
    CSmartDibZoomDial& vue = *c.page->Donne_Vue();
    const int top = int(c.chart.truth.number("top"));
    const int bottom = int(c.chart.truth.number("bottom"));
    // No cross button has been pressed, so this click must leave the model alone. The same click
    // counts once the button has chosen a cross.
    ClicImage(vue, 600, top);
    EXPECT_FALSE(c.mesure.Donne_CroixHaut().EstVisible()) << "no cross chosen yet";

    BoutonReglage(*c.page, P::ID_CROIX_HAUT);
    ClicImage(vue, 600, top);
    ASSERT_TRUE(c.mesure.Donne_CroixHaut().EstVisible());
    EXPECT_TRUE(VisibleReglage(*c.page, P::ID_CROIX_BAS));
    EXPECT_TRUE(VisibleReglage(*c.page, P::ID_LIBELLE_BAS));
    EXPECT_EQ(TexteReglage(*c.page, P::ID_MESSAGE), "Top DX Offset is computed\n");
    // One cross is not enough to close: the page refuses and shows a warning. The count is
    // asserted before the first box is read.
    EXPECT_FALSE(c.page->OnQueryCancel()) << "one cross";
    ASSERT_EQ(c.f.boites.shown().size(), 1u);
    EXPECT_EQ(c.f.boites.shown()[0].text, "Set the two cross before exiting...");
    EXPECT_EQ(c.f.boites.shown()[0].type, MB_ICONWARNING | MB_OK);

    BoutonReglage(*c.page, P::ID_CROIX_BAS);
    ClicImage(vue, 600, bottom);
    ASSERT_TRUE(c.mesure.EstComplet());
    // The top offset is the row of the cross itself, while the bottom offset is the picture height
    // minus the row. Both are first compared with the rows really clicked, which is exact, and
    // then with the painted offsets within a tolerance.
    const int yHaut = c.mesure.Donne_CroixHaut().Donne_Position().y();
    const int yBas = vue.Etat().Donne_PointChoisi().y;
    EXPECT_EQ(c.mesure.Donne_Mesure1(), yHaut);
    EXPECT_EQ(c.mesure.Donne_Mesure2(), int(c.chart.picture.Height()) - yBas);
    // The fitted picture shows about three picture rows a screen pixel.
    EXPECT_NEAR(c.mesure.Donne_Mesure1(), c.chart.truth.number("top_offset"), 4);
    EXPECT_NEAR(c.mesure.Donne_Mesure2(), c.chart.truth.number("bottom_offset"), 4);
    EXPECT_EQ(TexteReglage(*c.page, P::ID_OFFSET_HAUT), QString::number(c.mesure.Donne_Mesure1()));
    EXPECT_EQ(TexteReglage(*c.page, P::ID_OFFSET_BAS), QString::number(c.mesure.Donne_Mesure2()));
    EXPECT_EQ(TexteReglage(*c.page, P::ID_MESSAGE), "Bottom DX Offset is computed\n");
    EXPECT_FALSE(viewtest::grab_to_png(*c.f.feuille, "barcode-lens").empty());
    // With both crosses and a height set, the page agrees to close and stores the offsets at index
    // 16: the first measure in the top series, the second in the bottom one.
    EXPECT_TRUE(c.page->OnQueryCancel());
    EXPECT_EQ(c.haut.Donne_Mesure(16), c.mesure.Donne_Mesure1());
    EXPECT_EQ(c.bas.Donne_Mesure(16), c.mesure.Donne_Mesure2());
}

TEST(PagesReglage, TheBottomCrossIsClampedIntoThePicture)
{
    CodeBarre c;
    c.Ouvre();
    ASSERT_TRUE(c.page);
    const int hauteur = int(c.chart.picture.Height());
    c.mesure.PlaceTop(10, 90);
    // Rows end at height - 1, so a cross at the height or 50 rows beyond is moved to the last row
    // and gives an offset of 1. Row 0 is allowed and gives the full height.
    const struct
    {
        int y;
        int offset;
    } cas[] = {{hauteur, 1}, {1, hauteur - 1}, {hauteur + 50, 1}, {0, hauteur}};
    for (const auto& k : cas)
    {
        // The cross is placed on the model without touching the page, so this also checks that the
        // page refreshes when its model changes.
        c.mesure.PlaceBottom(10, k.y);
        EXPECT_EQ(c.mesure.Donne_Mesure2(), k.offset) << k.y;
        EXPECT_EQ(TexteReglage(*c.page, CDibMesureCodeBarLensDialog::ID_OFFSET_BAS),
                  QString::number(k.offset));
    }
}

TEST(PagesReglage, TheBarcodePageClosesOnlyWithAHeight)
{
    CodeBarre c;
    c.Ouvre();
    ASSERT_TRUE(c.page);
    // Both crosses are in place, so the height is the one thing that can still make the page
    // refuse.
    c.mesure.PlaceTop(10, 90);
    c.mesure.PlaceBottom(10, 210);
    HauteurTapee(*c.page, "0");
    EXPECT_FALSE(c.page->OnQueryCancel());
    ASSERT_EQ(c.f.boites.shown().size(), 1u);
    EXPECT_EQ(c.f.boites.shown()[0].text, "Enter the Dx interface height...");
    EXPECT_EQ(c.haut.Donne_Mesure(16), 0.0) << "nothing stored while refused";
    HauteurTapee(*c.page, "1.25");
    EXPECT_EQ(TexteReglage(*c.page, CDibMesureCodeBarLensDialog::ID_HAUTEUR), "1.25");
    EXPECT_DOUBLE_EQ(c.mesure.Donne_HauteurDX(), 1.25);
    EXPECT_TRUE(c.page->OnQueryCancel());
    // Still the single box from the first refusal: the accepted close shows none.
    EXPECT_EQ(c.f.boites.shown().size(), 1u);
}

TEST(PagesReglage, BarcodeOffsetsAreStoredAtTheHistoryIndex)
{
    const struct
    {
        int ligne; // -2: no click on the list
        int index;
    } cas[] = {{-2, 16}, {2, 2}, {-1, -1}};
    for (const auto& k : cas)
    {
        CodeBarre c;
        c.bas.SetMeasure(5, 7);
        // Setting a measure moves the series' current index, so after the figure at 5 this call
        // brings it back to 16. Without it, the case with no click would store at 5.
        c.bas.SetMeasure(16, 0);
        c.Ouvre();
        ASSERT_TRUE(c.page);
        QListWidget& liste = *c.page->Donne_Historique().Donne_Liste();
        ASSERT_EQ(liste.count(), 33);
        EXPECT_EQ(liste.item(5)->text().toStdString(), c.bas.Donne_LibelleLigne(5))
            << "the bottom series' lines";
        if (k.ligne != -2)
            ChoisitLigne(liste, k.ligne);
        // Row 90 gives a top offset of 90. The picture is 300 rows high, so row 210 gives a bottom
        // offset of 300 - 210 = 90, and both series expect the same figure.
        c.mesure.PlaceTop(10, 90);
        c.mesure.PlaceBottom(10, 210);
        EXPECT_TRUE(c.page->OnQueryCancel()) << k.ligne;
        // The figure 7 at index 5 of the bottom series must survive the store. With the selection
        // cleared, the page still agrees to close but writes to neither series.
        for (int i = 0; i < 33; ++i)
        {
            EXPECT_EQ(c.haut.Donne_Mesure(i), i == k.index ? 90.0 : 0.0) << k.ligne << " " << i;
            EXPECT_EQ(c.bas.Donne_Mesure(i), i == k.index ? 90.0 : i == 5 ? 7.0 : 0.0) << k.ligne << " " << i;
        }
    }
}

TEST(PagesReglage, ClickingAHistoryCheckDoesNotChangeIt)
{
    CodeBarre c;
    c.bas.SetMeasure(3, 12);
    c.Ouvre();
    ASSERT_TRUE(c.page);
    QListWidget& liste = *c.page->Donne_Historique().Donne_Liste();
    ASSERT_EQ(liste.item(3)->checkState(), Qt::Checked);
    liste.item(3)->setCheckState(Qt::Unchecked);
    liste.item(4)->setCheckState(Qt::Checked);
    EXPECT_EQ(liste.item(3)->checkState(), Qt::Checked);
    EXPECT_EQ(liste.item(4)->checkState(), Qt::Unchecked);
    ChoisitLigne(liste, 3);
    EXPECT_EQ(TexteReglage(*c.page, CDibMesureCodeBarLensDialog::IDS_HISTORIQUE.actuel).toStdString(),
              c.bas.Donne_LibelleLigne(3));
    BoutonReglage(*c.page, CDibMesureCodeBarLensDialog::IDS_HISTORIQUE.effacer);
    EXPECT_EQ(c.bas.Donne_Mesure(3), 0.0);
    // The page lists the bottom series, so the top one gets a figure of its own here to show that
    // the same button clears it too.
    c.haut.SetMeasure(1, 5);
    BoutonReglage(*c.page, CDibMesureCodeBarLensDialog::IDS_HISTORIQUE.effacer);
    EXPECT_EQ(c.haut.Donne_Mesure(1), 0.0) << "both series cleared";
    EXPECT_EQ(liste.item(3)->checkState(), Qt::Unchecked);
}

// The 120 frame and its model with the figures the engine set.
struct Cadre120
{
    testcharts::Chart chart = PeintReglage("white-edge-120");
    // The zones are read from the chart's truth and the model takes the address of its picture, so
    // the chart must be declared before it. The sheet comes after the model and the series so that
    // it is destroyed before them.
    CDibMesureWhiteEdge mesure{&chart.picture, ZoneReglage(chart.truth, "top"),
                               ZoneReglage(chart.truth, "middle"), ZoneReglage(chart.truth, "bottom"),
                               nullptr};
    CMeasureSeriesSharp serie{PositionsReglage(9).c_str(), true};
    std::unique_ptr<FeuilleReglage> f;
    CDibMesureWhiteEdgeDialog* page = nullptr;

    // The sheet of kind 9 with the series handed, as the engine opens it.
    void Ouvre()
    {
        f = std::make_unique<FeuilleReglage>(9, &mesure);
        // The white edge page shares this call with the sharpness page; there is no separate one
        // for its series.
        f->feuille->Affecte_DiagnosticSharp(&serie, 1);
        f->Ouvre();
        page = f->PageReglage<CDibMesureWhiteEdgeDialog>();
        ASSERT_TRUE(page);
    }
};

TEST(PagesReglage, TheWhiteEdgeMarkGivesItsDistanceToTheNearerSide)
{
    Cadre120 c;
    // The offsets in the table below are worked out for a height of 1200.
    ASSERT_EQ(c.chart.picture.Height(), 1200);
    c.Ouvre();
    CDibMesureWhiteEdgeDialog* page = c.page;
    using P = CDibMesureWhiteEdgeDialog;
    EXPECT_EQ(TexteReglage(*page, P::ID_OFFSET), "0");
    EXPECT_EQ(TexteReglage(*page, P::ID_MESSAGE).toStdString(), CDibMesureWhiteEdge::TEXTE_RIEN);
    CSmartDibZoomDial& vue = *page->Donne_Vue();
    ClicImage(vue, 400, 35);
    EXPECT_FALSE(c.mesure.EstPlace()) << "the mark not chosen yet";
    BoutonReglage(*page, P::ID_CROIX);
    ClicImage(vue, 400, int(c.chart.truth.number("white_edge")));
    ASSERT_TRUE(c.mesure.EstPlace());
    EXPECT_NEAR(c.mesure.Donne_Offset(), c.chart.truth.number("offset"), 5);
    // The painted edge lies near the top, so the nearer side is the top and the offset is simply
    // the clicked row.
    EXPECT_EQ(c.mesure.Donne_Offset(), vue.Etat().Donne_PointChoisi().y);
    EXPECT_EQ(TexteReglage(*page, P::ID_MESSAGE).toStdString(), CDibMesureWhiteEdge::TEXTE_PLACE);
    EXPECT_FALSE(viewtest::grab_to_png(*c.f->feuille, "white-edge").empty());
    // The offset is the smaller of y and 1200 - y. Row 600 is the middle and gives 600, row 601 is
    // already nearer the bottom and gives 599, and row 1180 gives 20.
    const struct
    {
        int y;
        const char* offset;
    } cas[] = {{35, "35"}, {600, "600"}, {601, "599"}, {1180, "20"}};
    for (const auto& k : cas)
    {
        c.mesure.Affecte_Repere(400, k.y);
        EXPECT_EQ(TexteReglage(*page, P::ID_OFFSET), k.offset) << k.y;
    }
}

TEST(PagesReglage, TheWhiteEdgePageShowsTheFiguresAndStoresTheMiddleOne)
{
    // -2 stands for no click, 6 for a chosen line and -1 for a cleared selection. Each round needs
    // a new fixture, since closing stores into the series.
    for (const int ligne : {-2, 6, -1})
    {
        Cadre120 c;
        c.mesure.Affecte_Mesure1(1.5);
        c.mesure.Affecte_Mesure2(2.5);
        c.mesure.Affecte_Mesure3(3.5);
        c.Ouvre();
        CDibMesureWhiteEdgeDialog* page = c.page;
        using P = CDibMesureWhiteEdgeDialog;
        const int boites[] = {P::ID_HAUT, P::ID_MILIEU, P::ID_BAS, P::ID_MOYENNE};
        // The last text is the mean, (1.5 + 2.5 + 3.5) / 3 = 2.5, which here equals the middle
        // figure.
        const char* textes[] = {"1.50", "2.50", "3.50", "2.50"};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(TexteReglage(*page, boites[i]), textes[i]) << i;
        EXPECT_TRUE(VisibleReglage(*page, P::IDS_HISTORIQUE.liste));
        if (ligne != -2)
            ChoisitLigne(*page->Donne_Historique().Donne_Liste(), ligne);
        c.f->Ferme();
        // Without a click the figure goes to the middle of the nine positions, 4. An index of -1
        // matches no i, so every measure must then be 0.
        const int index = ligne == -2 ? 4 : ligne;
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(c.serie.Donne_Mesure(i), i == index ? 2.5 : 0.0) << ligne << " " << i;
    }
}

// The engine gives these kinds their own models; another class gives a page
// without a model, which shows an empty viewer and lets the sheet close.
TEST(PagesReglage, AModelOfAnotherClassGivesAnEmptyPageThatCloses)
{
    const testcharts::Chart chart = PeintReglage("coordinates");
    CDibMesure autre(new CDib(chart.picture), true, nullptr);
    for (const unsigned type : {5u, 6u, 9u, 11u})
    {
        CMeasureSeries serie("a;b;c", true);
        FeuilleReglage f(type, &autre);
        f.feuille->Affecte_DiagnosticSharp(&serie, 1);
        f.feuille->Affecte_DiagnosticCoefGSharp(&serie, 1);
        f.Ouvre();
        // Asked for by the base class, because the four kinds have different page classes.
        auto* page = f.PageReglage<CDibMesureDialog>();
        ASSERT_TRUE(page) << type;
        EXPECT_EQ(page->Donne_Modele(), nullptr) << type;
        EXPECT_FALSE(page->Donne_Vue()->EstImage()) << type;
        // With no model there is nothing to complete, so even the barcode page, which otherwise
        // insists on two crosses and a height, closes without a message.
        EXPECT_TRUE(page->OnQueryCancel()) << type;
        EXPECT_TRUE(f.boites.shown().empty()) << type;
        f.Ferme();
        EXPECT_EQ(serie.Donne_Mesures().Donne_Somme(), 0.0) << type;
    }
}

} // namespace
