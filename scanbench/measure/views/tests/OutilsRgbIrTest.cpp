/*
 * Checks the blend of a colour into an RGB picture under a binarised infrared mask, first on the
 * model and then through its page. The helpers build a picture of two plain areas and a mask of
 * two halves, so the blend in each region can be worked out by hand. The page tests share a scene
 * that opens one sheet with an ASPK merge page and the RGB/IR page over the same picture. Clicks,
 * slider gestures and typed values go in through the controls; the blended pixels, the target
 * colour and the fields are read back.
 */
#include "measure/OutilsMelange.h"
#include "measure/PagesMesure.h"
#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/FilterEdit.h"
#include "shell/MesuresSheet.h"
#include "viewtest/GrabToPng.h"

#include "GestesCurseur.h"

#include "platform/gdi_constants.h"
#include "rasterlib/Dib.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

constexpr COLORREF ROUGE_CIBLE = RGB(255, 0, 0);
constexpr COLORREF VERT_CIBLE = RGB(0, 255, 0);

// (red, green, blue) of a blended pixel.
std::vector<int> PixelRgbIr(CDibMesure& mesure, int x, int y)
{
    // The bitmap's bytes lie blue, green, red, while a COLORREF has red in its low byte, so the
    // order is turned round here.
    const unsigned char* p = mesure.Donne_pDib()->PixelPtrTopLeft(x, y);
    return {p[2], p[1], p[0]};
}

// The RGB picture white left of x = 100, grey 100 right of it.
CDib ImageRgb()
{
    CDib dib(300, 200, 24);
    dib.Fill24Bits(RGB(100, 100, 100));
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 100; ++x)
        {
            unsigned char* p = dib.PixelPtrTopLeft(x, y);
            p[0] = p[1] = p[2] = 255;
        }
    return dib;
}

// The binarised infrared picture as a grey bitmap: defects (black) above y = 100.
CDib* NouveauMasque()
{
    auto* dib = new CDib(300, 200, 8);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            dib->PixelPtrTopLeft(x, y)[0] = y < 100 ? 0 : 255;
    return dib;
}

TEST(RgbIrMerge, TheMasksBlackTakesEachTargetInTurnWhileItsWhiteNeverChanges)
{
    CDib rgb = ImageRgb();
    // The flag after each bitmap goes with its ownership: false for the local picture, true for
    // the new mask, which nothing in the test frees.
    CDibMesureAspkMergeRGBIR mesure(&rgb, false, NouveauMasque(), true, nullptr);
    EXPECT_EQ(mesure.Donne_Pas(), 4);
    EXPECT_FALSE(mesure.Donne_Transparence());
    // At step 8 the blend is the target or the mask's white alone, with nothing of the picture
    // left in it, so the expected values need no arithmetic.
    mesure.Affecte_Pas(8);
    const struct
    {
        COLORREF cible;
        std::vector<int> noir;
    } cas[] = {{ROUGE_CIBLE, {255, 0, 0}}, {VERT_CIBLE, {0, 255, 0}}, {RGB(10, 20, 30), {10, 20, 30}}};
    for (const auto& c : cas)
    {
        mesure.Affecte_Couleur(c.cible);
        EXPECT_EQ(PixelRgbIr(mesure, 150, 50), c.noir) << std::hex << c.cible;
        EXPECT_EQ(PixelRgbIr(mesure, 150, 150), (std::vector<int>{255, 255, 255})) << std::hex << c.cible;
    }
    // Half and half over the grey: the blend of the target and the picture.
    mesure.Affecte_Pas(4);
    // The target is still the last one of the loop, (10, 20, 30): (10 + 100) / 2 = 55, (20 + 100)
    // / 2 = 60 and (30 + 100) / 2 = 65.
    EXPECT_EQ(PixelRgbIr(mesure, 150, 50), (std::vector<int>{55, 60, 65}));
    EXPECT_EQ(rgb.PixelPtrTopLeft(150, 50)[0], 100) << "the RGB picture is not touched";
}

TEST(RgbIrMerge, TransparencyLeavesThePictureUnderTheMasksWhite)
{
    CDib rgb = ImageRgb();
    std::unique_ptr<CDib> masque(NouveauMasque());
    CDibMesureAspkMergeRGBIR mesure(&rgb, false, masque.get(), false, nullptr);
    mesure.Affecte_Pas(8);
    mesure.Affecte_Transparence(true);
    // Affecte_Transparence leaves the blended picture as it was, unlike Affecte_Pas and
    // Affecte_Couleur, which blend at once; here the pixel changes with the explicit Merge.
    EXPECT_EQ(PixelRgbIr(mesure, 150, 150), (std::vector<int>{255, 255, 255})) << "setting does not blend";
    mesure.Merge();
    EXPECT_EQ(PixelRgbIr(mesure, 150, 150), (std::vector<int>{100, 100, 100}));
    EXPECT_EQ(PixelRgbIr(mesure, 150, 50), (std::vector<int>{0, 0, 0}));
    mesure.Affecte_Transparence(false);
    mesure.Affecte_Pas(4);
    // White at half weight over grey 100 is (255 + 100) / 2 = 177.5, cut to 177. The change of
    // step does the blend that takes in the transparency set just before.
    EXPECT_EQ(PixelRgbIr(mesure, 150, 150), (std::vector<int>{177, 177, 177}));
}

TEST(RgbIrMerge, AnInvalidMaskLeavesTheCopyOfThePicture)
{
    CDib rgb = ImageRgb();
    CDib invalide;
    CDibMesureAspkMergeRGBIR mesure(&rgb, false, &invalide, false, nullptr);
    mesure.Affecte_Couleur(ROUGE_CIBLE);
    EXPECT_EQ(PixelRgbIr(mesure, 150, 50), (std::vector<int>{100, 100, 100}));
}

// Two models over one picture and the sheet that shows them. The order of the members matters:
// they are destroyed in reverse, so the sheet goes first, then the registry, the list, the models
// and last the pictures they point to. With the sheet declared higher up, its pages would outlive
// their models.
struct SceneRgbIr
{
    CDib rgb = ImageRgb();
    CDib avant = ImageRgb();
    std::unique_ptr<CDibMesureAspkMerge> aspk;
    std::unique_ptr<CDibMesureAspkMergeRGBIR> mesure;
    std::vector<CDibMesure*> liste;
    CRegistrePagesMesure registre;
    std::unique_ptr<CPropertySheetSizableScanbench> feuille;
    CDibMesureAspkMergeRGBIRDialog* page = nullptr;

    // The sheet at `taille`, or at the size it opens at when none is given.
    explicit SceneRgbIr(QSize taille = {700, 480})
    {
        aspk = std::make_unique<CDibMesureAspkMerge>(&avant, &rgb, nullptr);
        mesure = std::make_unique<CDibMesureAspkMergeRGBIR>(&rgb, false, NouveauMasque(), true, nullptr);
        liste = {aspk.get(), mesure.get()};
        EnregistrePagesMesure(registre);
        feuille = std::make_unique<CPropertySheetSizableScanbench>(3, &liste, "ASPK", nullptr, registre);
        feuille->OnInitDialog();
        // A default QSize is -1 by -1 and not valid, so the sheet then keeps its own opening size.
        if (taille.isValid())
            feuille->resize(taille);
        feuille->show();
        // The cast gives null unless the sheet has opened on the RGB/IR page, the second of the
        // list, so the tests check page before they use it.
        page = dynamic_cast<CDibMesureAspkMergeRGBIRDialog*>(feuille->Donne_PageCourante());
        feuille->SetActivePage(1);
        QApplication::processEvents();
    }
    std::string Champ(int id) const { return qobject_cast<CFilterEdit*>(FindControl(*page, id))->GetText(); }
    // A click on the picture's pixel through the view.
    void Clique(int x, int y)
    {
        CSmartDibZoomDial& vue = *page->Donne_Vue();
        const auto client = vue.Etat().ImageToClient({x, y});
        ASSERT_TRUE(client);
        // A move to the point itself is no move: come from beside it.
        QTest::mouseMove(&vue, QPoint(client->x + 2, client->y + 2));
        QTest::mouseMove(&vue, QPoint(client->x, client->y));
        QTest::mouseClick(&vue, Qt::LeftButton, Qt::NoModifier, QPoint(client->x, client->y));
    }
};

TEST(RgbIrMergePage, OpensTransparentAndBlackAndAClickTurnsTransparencyOff)
{
    SceneRgbIr s;
    ASSERT_TRUE(s.page);
    EXPECT_TRUE(s.page->Donne_CaseTransparence()->isChecked());
    EXPECT_TRUE(s.mesure->Donne_Transparence());
    EXPECT_EQ(s.page->Donne_Cible(), 0u);
    EXPECT_EQ(PixelRgbIr(*s.mesure, 150, 150), (std::vector<int>{100, 100, 100}));
    // The toggle blends at once, at the opening step 4: the mask's white goes from no effect, 100,
    // to half weight, 177.
    s.page->Donne_CaseTransparence()->click();
    EXPECT_FALSE(s.page->Donne_CaseTransparence()->isChecked());
    EXPECT_FALSE(s.mesure->Donne_Transparence());
    EXPECT_EQ(PixelRgbIr(*s.mesure, 150, 150), (std::vector<int>{177, 177, 177}))
        << "the white dims the picture";
    EXPECT_FALSE(viewtest::grab_to_png(*s.feuille).empty());
}

// As on the ASPK merge page: the end of a drag or a click on the track blends, a key or the wheel moves the
// thumb alone.
TEST(RgbIrMergePage, OnlyTheMouseLettingTheSliderGoBlends)
{
    SceneRgbIr s;
    ASSERT_TRUE(s.page);
    CDib rgb = ImageRgb();
    // The witness is a second model with the same inputs, made transparent as the page opens and
    // stepped directly. Equal bits show that the gesture led to the blend of that step and to
    // nothing else.
    CDibMesureAspkMergeRGBIR temoin(&rgb, false, NouveauMasque(), true, nullptr);
    temoin.Affecte_Transparence(true);
    auto* pourcent =
        qobject_cast<QLineEdit*>(FindControl(*s.page, CDibMesureAspkMergeRGBIRDialog::ID_POURCENT));
    VerifieChaqueGeste(*s.page->Donne_Curseur(),
                       [&](int pas, const std::string& quand)
                       {
                           EXPECT_EQ(pourcent->text().toStdString(), PourcentAffiche(pas)) << quand;
                           EXPECT_EQ(s.mesure->Donne_Pas(), pas) << quand;
                           temoin.Affecte_Pas(pas);
                           const CDib& vu = *s.mesure->Donne_pDib();
                           EXPECT_EQ(std::memcmp(vu.GetBits(), temoin.Donne_pDib()->GetBits(),
                                                 std::size_t(vu.Pitch()) * std::size_t(vu.Height())),
                                     0)
                               << quand << ": the picture is the blend at that step";
                       });
}

// The ASPK and RGB/IR merge pages of one sheet answer each gesture alike.
TEST(RgbIrMergePage, BothBlendPagesOfOneSheetAnswerEachGestureAlike)
{
    SceneRgbIr s;
    auto* aspk = dynamic_cast<CDibMesureAspkMergeDialog*>(s.feuille->GetPage(0));
    ASSERT_TRUE(aspk && s.page);
    // The lambdas hide the two model types and read the step at each call, after the gesture,
    // rather than once when the table is built.
    const struct
    {
        int index;
        QSlider* curseur;
        std::function<int()> pas;
    } pages[] = {{0, aspk->Donne_Curseur(), [&] { return s.aspk->Donne_Pas(); }},
                 {1, s.page->Donne_Curseur(), [&] { return s.mesure->Donne_Pas(); }}};
    for (const auto& page : pages)
    {
        s.feuille->SetActivePage(page.index);
        QApplication::processEvents();
        VerifieChaqueGeste(*page.curseur, [&](int pas, const std::string& quand)
                           { EXPECT_EQ(page.pas(), pas) << "page " << page.index << ", " << quand; });
    }
}

// The sheet opens at its own size, the least it takes, whatever the screen (a bench's is 1280 x 960): there
// every text of the page shows whole, and the slider's end labels lie in their group apart from each other.
TEST(RgbIrMergePage, EveryTextShowsWholeAtTheSizeTheSheetOpensAt)
{
    SceneRgbIr s(QSize{});
    ASSERT_TRUE(s.page);
    EXPECT_EQ(s.feuille->size(), s.feuille->minimumSize());
    int textes = 0;
    for (const QLabel* label : s.page->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
        {
            ++textes;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << label->text().toStdString();
        }
    // Two ends, three colours and two coordinates make seven; the count keeps the loop from
    // passing because it found no label.
    EXPECT_GE(textes, 7) << "the slider's ends, R, V, B, X and Y";
    for (const QCheckBox* boite : s.page->findChildren<QCheckBox*>())
        EXPECT_LE(boite->sizeHint().width(), boite->width()) << boite->text().toStdString();
    const QWidget* groupe = FindControl(*s.page, 1819);
    const QWidget* gauche = FindControl(*s.page, 1540);
    const QWidget* droite = FindControl(*s.page, 1541);
    ASSERT_TRUE(groupe && gauche && droite);
    // geometry() is relative to the parent widget, so these comparisons hold only while the group
    // and its two labels are siblings.
    EXPECT_TRUE(groupe->geometry().contains(gauche->geometry()));
    EXPECT_TRUE(groupe->geometry().contains(droite->geometry()));
    EXPECT_FALSE(gauche->geometry().intersects(droite->geometry()));
    EXPECT_FALSE(viewtest::grab_to_png(*s.feuille, "opening-size").empty());
}

TEST(RgbIrMergePage, TargetsNeverWhite)
{
    SceneRgbIr s;
    ASSERT_TRUE(s.page);
    // A click with the point tool before any pick: the zone never moved gives black.
    s.page->SelectPointTool();
    s.Clique(50, 150);
    EXPECT_EQ(s.Champ(CDibMesureDialog::ID_R), "0");
    EXPECT_EQ(s.page->Donne_Cible(), 0u);

    // A pick on a white pixel: the fields show it, the target is near white.
    QTest::mouseClick(FindControl(*s.page, CDibMesureAspkMergeRGBIRDialog::ID_PIPETTE), Qt::LeftButton);
    // The pipette arms the zone, and the next click picks the colour and disarms it. The fields
    // keep the 255 that was read while the target is lowered.
    EXPECT_TRUE(s.mesure->EstZoneActive());
    s.Clique(50, 150);
    EXPECT_FALSE(s.mesure->EstZoneActive());
    EXPECT_EQ(s.Champ(CDibMesureDialog::ID_R), "255");
    EXPECT_EQ(s.Champ(CDibMesureDialog::ID_B), "255");
    EXPECT_EQ(s.page->Donne_Cible(), CDibMesureAspkMergeRGBIR::PRESQUE_BLANC);
    EXPECT_EQ(s.mesure->Donne_CouleurCible(), CDibMesureAspkMergeRGBIR::PRESQUE_BLANC);

    const struct
    {
        COLORREF avant;
        COLORREF apres;
    } inverses[] = {{0, 0xFEFEFE}, {RGB(255, 0, 10), RGB(0, 255, 245)}};
    // Each channel becomes 255 minus itself: (255, 0, 10) gives (0, 255, 245). Black would give
    // full white, so it ends on 0xFEFEFE instead; a single channel at 255 is kept.
    for (const auto& c : inverses)
    {
        s.page->AppliqueCouleurChoisie(c.avant);
        s.page->OnInverse();
        EXPECT_EQ(s.page->Donne_Cible(), c.apres) << std::hex << c.avant;
    }
    s.page->AppliqueCouleurChoisie(0xFFFFFF);
    EXPECT_EQ(s.page->Donne_Cible(), CDibMesureAspkMergeRGBIR::PRESQUE_BLANC) << "the dialog's white";
}

TEST(RgbIrMergePage, TypedValuesKeepTheirLowEightBits)
{
    SceneRgbIr s;
    ASSERT_TRUE(s.page);
    // Each field is taken modulo 256: 300 - 256 = 44, and 256 gives 0. An empty field counts as 0.
    // Three times 255 is white and becomes 0xFEFEFE.
    const struct
    {
        const char *r, *g, *b;
        COLORREF cible;
    } cas[] = {
        {"300", "0", "1", RGB(44, 0, 1)}, {"255", "255", "255", 0xFEFEFE}, {"", "12", "256", RGB(0, 12, 0)}};
    for (const auto& c : cas)
    {
        qobject_cast<CFilterEdit*>(FindControl(*s.page, CDibMesureDialog::ID_R))->SetText(c.r);
        qobject_cast<CFilterEdit*>(FindControl(*s.page, CDibMesureDialog::ID_G))->SetText(c.g);
        auto* b = qobject_cast<CFilterEdit*>(FindControl(*s.page, CDibMesureDialog::ID_B));
        b->SetText(c.b);
        // The blue field alone signals the loss of focus, yet the target must then hold all three
        // typed values.
        emit b->focusLost(CDibMesureDialog::ID_B, b);
        EXPECT_EQ(s.page->Donne_Cible(), c.cible) << c.r << "," << c.g << "," << c.b;
    }
}

} // namespace
