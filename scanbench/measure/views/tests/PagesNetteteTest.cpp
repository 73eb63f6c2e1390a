/*
 * Runs the sharpness, coef G, white edge and barcode settings pages in a sheet and compares
 * controls, models and measure series with known figures. A test paints a target, builds a model
 * on it, sets the model's figures and hands the series to the sheet, and only then opens it.
 * Operator input is sent as key, mouse and focus events, and results are read back from the
 * controls by id and from the model. Closing the sheet stores the middle sharpness in the series,
 * so those checks come after Ferme. Sheet kinds are 5 for sharpness, 6 for coef G, 9 for white
 * edge and 11 for barcode.
 */
#include "measure/PagesNettete.h"
#include "measure/PagesReglage.h"

#include "FeuilleReglage.h"

#include "measure/DibBorderFinder.h"
#include "measure/MeasureSeries.h"
#include "measure/PhotoDialZoom.h"
#include "viewtest/GrabToPng.h"

#include "toolbase/TexteNombre.h"

#include <QFocusEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

// The painted sharpness target and its model with the engine's figures.
struct CibleNette
{
    // Members are initialised in declaration order: the image is made from the chart's picture and
    // the zones from its truth, so the chart has to stay first.
    testcharts::Chart chart = PeintReglage("sharpness-zones");
    CDib image{chart.picture};
    CRect zones[3] = {ZoneReglage(chart.truth, "top"), ZoneReglage(chart.truth, "middle"),
                      ZoneReglage(chart.truth, "bottom")};

    // Measures each zone on the image and stores the results in order: zones 0, 1 and 2 are top,
    // middle and bottom and become figures 1, 2 and 3. Being a template, it fills the plain
    // sharpness model and the coef G model alike.
    template <class Modele> void Chiffre(Modele& modele)
    {
        modele.Affecte_Nettete1(NetteteMoteur(image, zones[0]));
        modele.Affecte_Nettete2(NetteteMoteur(image, zones[1]));
        modele.Affecte_Nettete3(NetteteMoteur(image, zones[2]));
    }
};

// The coef G model on the painted target; Ouvre opens its page with a series.
struct PageCoefG
{
    // The order of these members matters. The model takes the address of the target's image, and
    // the sheet takes the addresses of the model and the series. Destruction runs in reverse, so
    // the sheet goes first, while everything it was given still exists.
    CibleNette cible;
    CDibMesureCoefGSharp coef{&cible.image, cible.zones[0], cible.zones[1], cible.zones[2], nullptr};
    CMeasureSeries serie{"a;b;c", true};
    std::unique_ptr<FeuilleReglage> f;
    CDibMesureCoefGSharpDialog* page = nullptr;

    // ASSERT_TRUE compiles only in a function returning void, so the page is handed back through
    // the member instead of as a result. Figures and distances must be set on coef before this
    // call, since the tests expect the page to show them as soon as it opens.
    void Ouvre()
    {
        f = std::make_unique<FeuilleReglage>(6, &coef);
        f->feuille->Affecte_DiagnosticCoefGSharp(&serie, 1);
        f->Ouvre();
        page = f->PageReglage<CDibMesureCoefGSharpDialog>();
        ASSERT_TRUE(page);
    }
};

// Focus leaves a control, as when the operator clicks elsewhere.
void QuitteNette(QWidget& controle)
{
    // sendEvent delivers the event before it returns, so the model can be checked on the very next
    // line. No real change of focus is needed, which keeps the tests independent of the active
    // window.
    QFocusEvent sortie(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&controle, &sortie);
}

// Types key by key instead of calling setText, so that the field's own limits on input apply:
// "456" can end up as "45". The focus loss at the end is what makes the page take the value over
// into the model.
void TapeNette(QWidget& page, int id, const QString& texte)
{
    auto* ligne = qobject_cast<QLineEdit*>(FindControl(page, id));
    ASSERT_TRUE(ligne) << id;
    ligne->clear();
    QTest::keyClicks(ligne, texte);
    QuitteNette(*ligne);
}

// Qt reports a control as visible only when its parents are shown too, so the sheet must be open.
// An id the page does not have counts as hidden.
bool VisibleNette(const QWidget& page, int id)
{
    QWidget* controle = FindControl(page, id);
    return controle && controle->isVisible();
}

TEST(PagesNettete, TheSharpnessPageShowsTheEngineFiguresOfThePaintedZones)
{
    CibleNette cible;
    CDibMesureSharp sharp(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2]);
    cible.Chiffre(sharp);
    // Middle the sharpest, bottom the blurriest, as painted.
    EXPECT_GT(sharp.Donne_Nettete2(), sharp.Donne_Nettete1());
    // The two comparisons together give middle > top > bottom, so a swap of any two zones would
    // fail here before the page is involved.
    EXPECT_GT(sharp.Donne_Nettete1(), sharp.Donne_Nettete3());
    // With 49 positions, numbered 0 to 48, the series starts on its middle one, 24. That is the
    // list row expected below and the index the figure is stored at.
    CMeasureSeriesSharp serie(PositionsReglage(49).c_str(), true);
    FeuilleReglage f(5, &sharp);
    f.feuille->Affecte_DiagnosticSharp(&serie, 1);
    // Option 0 is the mode that shows the middle box and hides the top and bottom ones; the mean
    // stays visible.
    f.feuille->Affecte_OptionSharp(0);
    f.Ouvre();
    auto* page = f.PageReglage<CDibMesureSharpDialog>();
    ASSERT_TRUE(page);
    using P = CDibMesureSharpDialog;
    EXPECT_EQ(TexteReglage(*page, P::ID_MILIEU).toStdString(),
              texte_nombre::FormatFixe(sharp.Donne_Nettete2(), 0, 2));
    EXPECT_EQ(TexteReglage(*page, P::ID_MOYENNE).toStdString(),
              texte_nombre::FormatFixe(sharp.Donne_NetteteMoyenne(), 0, 2));
    EXPECT_TRUE(VisibleNette(*page, P::ID_MILIEU));
    EXPECT_FALSE(VisibleNette(*page, P::ID_HAUT));
    EXPECT_FALSE(VisibleNette(*page, P::ID_BAS));
    EXPECT_TRUE(page->Donne_Vue()->EstImage());
    EXPECT_EQ(page->Donne_Historique().Donne_Liste()->count(), 49);
    EXPECT_EQ(page->Donne_Historique().Donne_Liste()->currentRow(), 24);
    // The previous figure at index 24 still reads 0.00 while the page is open, although the model
    // already has its figures. The new one reaches the series when the sheet closes.
    EXPECT_EQ(TexteReglage(*page, P::IDS_HISTORIQUE.precedent), "0       (ref) [0.00]");
    EXPECT_FALSE(viewtest::grab_to_png(*f.feuille, "sharpness").empty());
    f.Ferme();
    EXPECT_DOUBLE_EQ(serie.Donne_Mesure(24), sharp.Donne_Nettete2())
        << "the middle figure at the series index";
}

TEST(PagesNettete, FiguresShowWithTwoDecimalsAndTheZoneModeChoosesTheBoxes)
{
    // The fourth text is the mean: (30 + 60 + 90) / 3 = 60.00 and (1.005 + 2.5 + 12.345) / 3 =
    // 5.283, shown as 5.28. The binary value of 1.005 lies just below the tie and gives 1.00,
    // while that of 12.345 lies just above and gives 12.35.
    const struct
    {
        bool hautBas;
        double figures[3];
        const char* textes[4];
    } cas[] = {
        {false, {30, 60, 90}, {"30.00", "60.00", "90.00", "60.00"}},
        {true, {1.005, 2.5, 12.345}, {"1.00", "2.50", "12.35", "5.28"}},
    };
    for (const auto& c : cas)
    {
        CibleNette cible;
        CDibMesureSharp sharp(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2]);
        sharp.Affecte_Nettete1(c.figures[0]);
        sharp.Affecte_Nettete2(c.figures[1]);
        sharp.Affecte_Nettete3(c.figures[2]);
        CMeasureSeries serie("a;b;c", true);
        FeuilleReglage f(5, &sharp);
        f.feuille->Affecte_DiagnosticSharp(&serie, 0);
        f.feuille->Affecte_OptionSharp(c.hautBas ? 1 : 0);
        f.Ouvre();
        auto* page = f.PageReglage<CDibMesureSharpDialog>();
        ASSERT_TRUE(page);
        using P = CDibMesureSharpDialog;
        // Same order as the texts of a case. All four boxes are filled in both modes, so the text
        // is compared even for boxes that are hidden.
        const int boites[] = {P::ID_HAUT, P::ID_MILIEU, P::ID_BAS, P::ID_MOYENNE};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(TexteReglage(*page, boites[i]), c.textes[i]) << i;
        // The labels must follow their boxes. Top and bottom appear together in one mode and the
        // middle appears alone in the other, so the two loops expect opposite results.
        for (const int id : {P::ID_HAUT, P::ID_LIBELLE_HAUT, P::ID_BAS, P::ID_LIBELLE_BAS})
            EXPECT_EQ(VisibleNette(*page, id), c.hautBas) << id;
        for (const int id : {P::ID_MILIEU, P::ID_LIBELLE_MILIEU})
            EXPECT_EQ(VisibleNette(*page, id), !c.hautBas) << id;
        EXPECT_TRUE(VisibleNette(*page, P::ID_MOYENNE));
    }
}

TEST(PagesNettete, MinToReachTakesTwoDigitsAndSetsTheExpectedMaximum)
{
    CibleNette cible;
    CDibMesureSharp sharp(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2]);
    sharp.Affecte_NetteteMax(12);
    CMeasureSeries serie("a;b;c", true);
    FeuilleReglage f(5, &sharp);
    f.feuille->Affecte_DiagnosticSharp(&serie, 1);
    f.Ouvre();
    auto* page = f.PageReglage<CDibMesureSharpDialog>();
    ASSERT_TRUE(page);
    EXPECT_EQ(TexteReglage(*page, CDibMesureSharpDialog::ID_MAX), "12");
    // The third digit is refused, so 45 remains and reaches the model when focus leaves. In "x7"
    // further down, the letter is dropped and 7 is taken.
    TapeNette(*page, CDibMesureSharpDialog::ID_MAX, "456");
    EXPECT_EQ(TexteReglage(*page, CDibMesureSharpDialog::ID_MAX), "45");
    EXPECT_EQ(sharp.Donne_NetteteMax(), 45.0);
    TapeNette(*page, CDibMesureSharpDialog::ID_MAX, "x7");
    EXPECT_EQ(sharp.Donne_NetteteMax(), 7.0) << "letters are not taken";
}

// Which index a closing page stores the middle figure at: the series' index
// unless the operator selected a line; none once the selection is cleared.
TEST(PagesNettete, ClosingStoresTheMiddleFigureAtTheHistoryIndex)
{
    // A row of -1 clears the selection, and then nothing may be stored. Without a click the
    // five-step series supplies its own index, the middle one, 2. Both page kinds follow the same
    // rule.
    const struct
    {
        unsigned type;
        int ligne; // -2: no click on the list
        int index;
    } cas[] = {{5, -2, 2}, {5, 3, 3}, {5, -1, -1}, {6, -2, 2}, {6, 0, 0}, {6, -1, -1}};
    for (const auto& c : cas)
    {
        CibleNette cible;
        // The coef G model derives from the sharpness model, so its pointer converts to the common
        // type and one loop can serve both kinds.
        std::unique_ptr<CDibMesureSharp> modele =
            c.type == 5 ? std::make_unique<CDibMesureSharp>(&cible.image, cible.zones[0], cible.zones[1],
                                                            cible.zones[2])
                        : std::make_unique<CDibMesureCoefGSharp>(&cible.image, cible.zones[0], cible.zones[1],
                                                                 cible.zones[2], nullptr);
        modele->Affecte_Nettete2(42.5);
        CMeasureSeries serie("a;b;c;d;e", true);
        FeuilleReglage f(c.type, modele.get());
        // Kind 5 takes its series from the first call and kind 6 from the second. Making both
        // calls saves a branch on the kind.
        f.feuille->Affecte_DiagnosticSharp(&serie, 1);
        f.feuille->Affecte_DiagnosticCoefGSharp(&serie, 1);
        f.Ouvre();
        auto* page = dynamic_cast<CDibMesureDialog*>(f.feuille->GetPage(0));
        ASSERT_TRUE(page);
        // The history list has another id on the sharpness page than on the coef G page.
        auto* liste = qobject_cast<QListWidget*>(FindControl(*page, c.type == 5 ? 1609 : 1618));
        ASSERT_TRUE(liste);
        if (c.ligne != -2)
            ChoisitLigne(*liste, c.ligne);
        f.Ferme();
        // Every index is checked, so a figure stored in the wrong place fails as well as a missing
        // one. An expected index of -1 matches no i, which means all five must stay 0.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(serie.Donne_Mesure(i), i == c.index ? 42.5 : 0.0) << c.type << " line " << c.ligne;
        if (c.index == -1)
        {
            // The cleared selection must not be written back as the series' current index, which
            // keeps its starting value.
            EXPECT_EQ(serie.Donne_IndexCourant(), 2) << "nothing stored";
        }
    }
}

TEST(PagesNettete, TheHistoryKeepsTheSeriesChecksAndClearsWithIt)
{
    CibleNette cible;
    CDibMesureSharp sharp(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2]);
    CMeasureSeries serie("a;b;c;d;e", true);
    // Setting a measure also moves the series' current index, so the order of these two calls
    // decides that row 3 is selected on opening, not the middle row 2. The figures differ on
    // purpose: 3.5 gives a checked line, while 0.4 is not zero and still gives an unchecked one.
    serie.SetMeasure(1, 3.5);
    serie.SetMeasure(3, 0.4);
    FeuilleReglage f(5, &sharp);
    f.feuille->Affecte_DiagnosticSharp(&serie, 1);
    f.Ouvre();
    auto* page = f.PageReglage<CDibMesureSharpDialog>();
    ASSERT_TRUE(page);
    QListWidget& liste = *page->Donne_Historique().Donne_Liste();
    EXPECT_EQ(liste.item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(liste.item(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(liste.currentRow(), 3);
    // The operator's clicks on the checks are undone.
    liste.item(0)->setCheckState(Qt::Checked);
    liste.item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(liste.item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(liste.item(1)->checkState(), Qt::Checked);
    ChoisitLigne(liste, 1);
    EXPECT_EQ(TexteReglage(*page, CDibMesureSharpDialog::IDS_HISTORIQUE.actuel), "b [3.50]");
    EXPECT_EQ(page->Donne_Historique().Donne_Index(), 1);
    // Clearing resets the figures of the series and refreshes the lines, but keeps the five
    // positions. The count is asserted first because item(1) is dereferenced right after.
    QTest::mouseClick(FindControl(*page, CDibMesureSharpDialog::IDS_HISTORIQUE.effacer), Qt::LeftButton);
    EXPECT_EQ(serie.Donne_Mesure(1), 0.0);
    ASSERT_EQ(liste.count(), 5);
    EXPECT_EQ(liste.item(1)->text(), "b [0.00]");
    EXPECT_EQ(liste.item(1)->checkState(), Qt::Unchecked);
}

TEST(PagesNettete, WithoutHistoryTheHistoryIsHiddenAndTheListDisabled)
{
    for (const unsigned type : {5u, 6u})
        for (const int historique : {0, 1})
        {
            CibleNette cible;
            // A coef G model is also a sharpness model, so this one object suits both page kinds.
            CDibMesureCoefGSharp coef(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2], nullptr);
            CMeasureSeries serie("a;b;c", true);
            FeuilleReglage f(type, &coef);
            f.feuille->Affecte_DiagnosticSharp(&serie, historique);
            f.feuille->Affecte_DiagnosticCoefGSharp(&serie, historique);
            f.Ouvre();
            auto* page = dynamic_cast<CDibMesureDialog*>(f.feuille->GetPage(0));
            ASSERT_TRUE(page);
            const SIdsHistorique& ids = type == 5 ? CDibMesureSharpDialog::IDS_HISTORIQUE
                                                  : CDibMesureCoefGSharpDialog::IDS_HISTORIQUE;
            // The whole group has to go, labels and clear button included. The list is also
            // checked for being disabled, which Qt tracks separately from being hidden.
            for (const int id : {ids.groupe, ids.effacer, ids.libellePrecedent, ids.precedent,
                                 ids.libelleActuel, ids.liste, ids.actuel})
                EXPECT_EQ(VisibleNette(*page, id), historique != 0) << type << " " << id;
            EXPECT_EQ(FindControl(*page, ids.liste)->isEnabled(), historique != 0) << type;
        }
}

// The reference crosses found by the cross search give the measured distance.
double DistanceCroix(const CibleNette& cible)
{
    // The finder takes a non-const image pointer, hence the cast on this const target.
    const CDibBorderFinder chercheur(const_cast<CDib*>(&cible.image));
    CPoint centres[2];
    for (int i = 0; i < 2; ++i)
    {
        const std::string croix = "cross" + std::to_string(i + 1);
        const int x = int(cible.chart.truth.number(croix + "_x"));
        const int y = int(cible.chart.truth.number(croix + "_y"));
        // The search window reaches 80 pixels to each side of the painted centre, so the finder
        // has to locate the cross itself. Only the horizontal difference of the two centres is
        // used.
        chercheur.FindDarkCross(CRect(x - 80, y - 80, x + 80, y + 80), centres[i]);
    }
    return centres[1].x - centres[0].x;
}

TEST(PagesNettete, TheCoefGPageShowsTheRatioOfTheFoundCrossesDistance)
{
    CibleNette cible;
    const double distance = DistanceCroix(cible);
    ASSERT_EQ(distance, 1003);
    // 1003 / 1000 gives 1.0030. With an expected distance of 0 there is nothing to divide by, and
    // the page must show 0.0000.
    const struct
    {
        double attendue;
        const char* ratio;
        const char* texteAttendue;
    } cas[] = {{1000, "1.0030", "1000"}, {0, "0.0000", "0"}};
    for (const auto& c : cas)
    {
        PageCoefG p;
        p.cible.Chiffre(p.coef);
        p.coef.Affecte_Distance(distance);
        p.coef.Affecte_DistanceAttendue(c.attendue);
        p.Ouvre();
        using P = CDibMesureCoefGSharpDialog;
        EXPECT_EQ(TexteReglage(*p.page, P::ID_RATIO), c.ratio);
        EXPECT_EQ(TexteReglage(*p.page, P::ID_MESUREE), "1003");
        EXPECT_EQ(TexteReglage(*p.page, P::ID_ATTENDUE), c.texteAttendue);
        EXPECT_EQ(TexteReglage(*p.page, P::ID_MILIEU).toStdString(),
                  texte_nombre::FormatFixe(p.coef.Donne_Nettete2(), 0, 2));
        EXPECT_FALSE(VisibleNette(*p.page, P::ID_HAUT));
        if (c.attendue != 0)
        {
            EXPECT_FALSE(viewtest::grab_to_png(*p.f->feuille, "coefg").empty());
        }
    }
}

TEST(PagesNettete, TheExpectedDistanceTypedUpdatesTheRatioOnLeavingTheField)
{
    PageCoefG p;
    p.coef.Affecte_Distance(1003);
    p.coef.Affecte_DistanceAttendue(1000);
    p.Ouvre();
    using P = CDibMesureCoefGSharpDialog;
    auto* attendue = qobject_cast<QLineEdit*>(FindControl(*p.page, P::ID_ATTENDUE));
    ASSERT_TRUE(attendue);
    attendue->clear();
    // The letter is dropped and the field is full after 1, 2, 3, 4, so the 5 is refused. Leaving
    // it then gives 1003 / 1234 = 0.8128.
    QTest::keyClicks(attendue, "12a345");
    EXPECT_EQ(attendue->text(), "1234") << "digits only, four at most";
    QuitteNette(*attendue);
    EXPECT_EQ(TexteReglage(*p.page, P::ID_RATIO), "0.8128");
    EXPECT_DOUBLE_EQ(p.coef.Donne_CoefG(), 1003.0 / 1234.0);
    EXPECT_DOUBLE_EQ(p.coef.Donne_DistanceAttendue(), 1234.0);
}

TEST(PagesNettete, TheSharpnessMaximumLineStaysUntilTheExpectedDistanceIsEnteredAgain)
{
    PageCoefG p;
    p.coef.Affecte_DistanceAttendue(1000);
    p.Ouvre();
    using P = CDibMesureCoefGSharpDialog;
    const QString ligne = "2- Enter the sharpness Max for this film";
    EXPECT_TRUE(TexteReglage(*p.page, P::ID_MESSAGE).contains(ligne));
    // Entering the maximum updates the model and the page at once, yet the message keeps its line.
    // It is rebuilt when the expected distance is entered, even with the same 1000 as before.
    TapeNette(*p.page, P::ID_MIN, "45");
    EXPECT_EQ(p.coef.Donne_NetteteMax(), 45.0);
    EXPECT_EQ(p.page->Donne_MinimumAtteindre(), 45);
    EXPECT_TRUE(TexteReglage(*p.page, P::ID_MESSAGE).contains(ligne));
    TapeNette(*p.page, P::ID_ATTENDUE, "1000");
    EXPECT_FALSE(TexteReglage(*p.page, P::ID_MESSAGE).contains(ligne));
    EXPECT_TRUE(TexteReglage(*p.page, P::ID_MESSAGE).startsWith("Nothing set :"));
}

// Each kind's page from its registered constructor; a series handed to the
// sharpness page shows in its history and reaches no other kind's page.
TEST(PagesNettete, TheSheetBuildsTheHistoryKindsAndHandsEachItsSeries)
{
    CibleNette cible;
    testcharts::Chart dx = PeintReglage("dx-area");
    CDibMesureSharp sharp(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2]);
    CDibMesureCoefGSharp coef(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2], nullptr);
    CDibMesureWhiteEdge bord(&cible.image, cible.zones[0], cible.zones[1], cible.zones[2], nullptr);
    CDibMesureCodeBarLens code(&dx.picture, nullptr);
    // Kinds 5 and 9 take the series given by Affecte_DiagnosticSharp and list its 7 steps. Kinds 6
    // and 11 have their own calls for it, not made here, so their lists stay empty.
    const struct
    {
        unsigned type;
        CDibMesure* modele;
        int lignes; // after Affecte_DiagnosticSharp of a 7-step series
    } cas[] = {{5, &sharp, 7}, {6, &coef, 0}, {9, &bord, 7}, {11, &code, 0}};
    for (const auto& c : cas)
    {
        CMeasureSeries serie(PositionsReglage(7).c_str(), true);
        FeuilleReglage f(c.type, c.modele);
        f.feuille->Affecte_DiagnosticSharp(&serie, 1);
        f.Ouvre();
        QWidget* page = f.feuille->GetPage(0);
        ASSERT_TRUE(page) << c.type;
        const bool bonne = c.type == 5   ? dynamic_cast<CDibMesureSharpDialog*>(page) != nullptr
                           : c.type == 6 ? dynamic_cast<CDibMesureCoefGSharpDialog*>(page) != nullptr
                           : c.type == 9 ? dynamic_cast<CDibMesureWhiteEdgeDialog*>(page) != nullptr
                                         : dynamic_cast<CDibMesureCodeBarLensDialog*>(page) != nullptr;
        EXPECT_TRUE(bonne) << c.type;
        // Compares addresses: the page must work on the very model given to the sheet.
        EXPECT_EQ(static_cast<CDibMesureDialog*>(f.feuille->GetPage(0))->Donne_Modele(), c.modele) << c.type;
        auto* liste = qobject_cast<QListWidget*>(FindControl(*page, c.type == 5 ? 1609 : 1618));
        ASSERT_TRUE(liste) << c.type;
        EXPECT_EQ(liste->count(), c.lignes) << c.type;
        f.Ferme();
        EXPECT_EQ(serie.Donne_Mesures().Donne_Somme(), 0.0) << "figures of 0 stored, or nothing";
    }
}

} // namespace
