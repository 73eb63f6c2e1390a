/*
 * Checks the scan test page, two dialogs and the user scan page by working their controls and
 * reading back the state behind them. A dialog's logic is an object of its own, built first and
 * handed to its view by reference; the test clicks in the view and may then ask the object for the
 * result. The user page tests share a fixture that lends the simulated scanner to the global
 * registry and takes it back in a fixed order. The drawing tests also measure positions and
 * pixels, which needs the layout and the button's state settled first.
 */
#include "pages/DialoguesScanVue.h"
#include "pages/ScanPageVue.h"
#include "pages/ScanUserPageVue.h"

#include "ScanBenchRoot.h"
#include "viewtest/GrabToPng.h"

#include "graph/imagelist/StaticImageList.h"
#include "shell/ColorButton.h"
#include "shell/ControlId.h"
#include "shell/LoginManager.h"
#include "shell/RollupCtrl.h"

#include "interface/RegistreScanners.h"
#include "rasterlib/Dib.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(ScanPageVueTest, TheRollupHoldsTheEightPanelsInOrderAndADecimalFieldReadsRadixText)
{
    ScanBenchRoot r;
    auto scanner = r.OpenScanner();
    CScanPageVue view(scanner.get(), nullptr, r.File("Parametres/scanbench.ini"));
    view.resize(1100, 720);
    ASSERT_TRUE(view.Create());
    CRollupCtrl* rollup = view.Donne_Rollup();
    ASSERT_NE(rollup, nullptr);
    EXPECT_EQ(ControlId(*rollup), CScanPage::ID_ROLLUP);
    const char* const titles[] = {"DMA",
                                  "Timings CCD",
                                  "Taille Prescan",
                                  "Découpage Prescan",
                                  "Paramètres moteur",
                                  "Paramètres AD982x",
                                  "Integration max PRNU",
                                  "Gestion CCD IR"};
    // The loop below dereferences a title for each index, so a wrong count has to stop the test
    // here. The order matters too, because panels are fetched by index further down: 5 is the
    // AD982x panel and 0 the DMA one.
    ASSERT_EQ(rollup->GetPagesCount(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(rollup->Donne_Titre(i)->text(), QString::fromUtf8(titles[i]));

    // The search starts from panel 5 and not from the whole view, so it also proves that the field
    // sits in that panel.
    auto* gainR = qobject_cast<QLineEdit*>(FindControl(*rollup->Donne_Page(5), 1128));
    ASSERT_NE(gainR, nullptr);
    gainR->setText("x100");
    // This click takes the edits into the page and writes them back: x100 is stored as 256, and
    // the gain, a decimal field, then shows 256.
    view.Donne_Bouton(CScanPage::IDC_ALL)->click();
    EXPECT_EQ(view.Donne_Page().m_RupAdc.Courant().dwGainR, 256u);
    EXPECT_EQ(gainR->text(), "256");
    auto* blocks = qobject_cast<QLineEdit*>(FindControl(*rollup->Donne_Page(0), 1175));
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(blocks->text(), "x8000") << "the DMA block size in its hexadecimal display";
    EXPECT_FALSE(viewtest::grab_to_png(view, "scan_test_page").empty());
    rollup->ExpandPage(0, false);
    EXPECT_FALSE(rollup->IsPageExpanded(0));
    EXPECT_FALSE(viewtest::grab_to_png(*rollup, "scan_test_panels").empty());
}

TEST(ScanPageVueTest, TheCorrectionsPanelGreysARowUntilItsSwitchIsTicked)
{
    // The dialog is given the two switches by address, so they are declared before it and outlive
    // it. Colour starts off and sharpness on, which makes row 1 grey and row 7 live at the
    // opening.
    CCorrectCoul correction;
    CSharpness sharpness;
    bool colour = false;
    bool sharp = true;
    CEditCorrectCoulAndSharp dialog(correction, &colour, sharpness, &sharp);
    CEditCorrectCoulAndSharpVue view(dialog);
    view.show();
    const auto& red = CEditCorrectCoulAndSharp::Rangs()[1];
    EXPECT_FALSE(view.Donne_Bouton(red.idPlus)->isEnabled());
    EXPECT_TRUE(view.Donne_Bouton(CEditCorrectCoulAndSharp::Rangs()[7].idPlus)->isEnabled());
    // A click is used and not setChecked, because setChecked does not emit clicked() and a view
    // listening to that signal would miss the change.
    qobject_cast<QCheckBox*>(FindControl(view, CEditCorrectCoulAndSharp::IDC_ENABLE_COULEUR))->click();
    EXPECT_TRUE(view.Donne_Bouton(red.idPlus)->isEnabled());
    view.Donne_Bouton(red.idPlus)->click();
    // One press on plus gives the value 1. The expected text comes from the class's own formatter,
    // so the test does not depend on how a value is written.
    EXPECT_EQ(view.Donne_Bouton(red.idMilieu)->text().toStdString(), CCorrectCoul::ValeurVersChaine(1));
    EXPECT_FALSE(viewtest::grab_to_png(view, "corrections_dialog").empty());
}

TEST(ScanPageVueTest, TheMissframingDialogPaintsItsPictureAndStepsItsOutline)
{
    // Two plain greys, 120 and 220, keep the frame and the one after it apart in the saved
    // picture. Both are declared before the dialog that receives them, and so outlive it.
    CDib frame(120, 80, 24);
    frame.Fill24Bits(RGB(120, 120, 120));
    CDib next(120, 80, 24);
    next.Fill24Bits(RGB(220, 220, 220));
    CMissframingDial dialog;
    dialog.Initialise(nullptr, frame, &next, 0);
    CMissframingDialVue view(dialog);
    view.resize(640, 260);
    view.show();
    view.Donne_Bouton(CMissframingDial::IDC_PLUS_10)->click();
    view.Donne_Bouton(CMissframingDial::IDC_PLUS_2)->click();
    // The steps add up: 10, then 2, make an offset of 12.
    EXPECT_EQ(dialog.Donne_DecalageCourant(), 12);
    EXPECT_EQ(ControlId(*view.Donne_Zone()), CMissframingDial::IDC_IMAGE_RECT);
    EXPECT_FALSE(viewtest::grab_to_png(view, "missframing_dialog").empty());
}

// The user scan page on a simulated scanner the registry lends it, given back once the page is gone.
class UserScanPage : public ::testing::Test
{
  protected:
    UserScanPage() : scanner(r.OpenScanner())
    {
        // The registry must know the scanner before the page is built on it.
        CRegistreScanners::Instance().Emprunte(scanner.get());
        page = std::make_unique<CScanUserPageVue>(scanner.get(), nullptr, r.File("Parametres/scanbench.ini"),
                                                  r.root.path().string());
        page->resize(900, 640);
    }
    ~UserScanPage() override
    {
        // The page goes first, as it works on the scanner; then the login manager is released, and
        // the scanner is handed back last. All this runs in the destructor's body, while the
        // scanner member is still alive. The registry's handle is the scanner's own address.
        page.reset();
        CLoginManager::Libere();
        CRegistreScanners::Instance().Rend(reinterpret_cast<ZSCAN_HANDLE>(scanner.get()));
    }

    ScanBenchRoot r;
    decltype(r.OpenScanner()) scanner;
    std::unique_ptr<CScanUserPageVue> page;
};

TEST_F(UserScanPage, ShowsTheCarrierAndItsButtonsAsAtInitialisation)
{
    CScanUserPageVue& view = *page;
    ASSERT_TRUE(view.Create());
    EXPECT_EQ(view.Donne_Texte(CScanUserPage::IDC_PASSE_VUE).text(), "135");
    EXPECT_TRUE(view.Donne_Bouton(CScanUserPage::IDC_PRESCAN)->isEnabled());
    EXPECT_FALSE(view.Donne_Bouton(CScanUserPage::IDC_SCAN)->isEnabled());
    EXPECT_EQ(view.Donne_Bouton(CScanUserPage::IDC_HIGH_RES)->Donne_Etat(), 1);
    EXPECT_EQ(view.Donne_Bouton(CScanUserPage::IDC_ENABLE_IR)->Donne_Type(), CColorButton::TypeCase);
    EXPECT_EQ(view.Donne_Tailles().count(), 2);
    // Real mouse events are sent, so the button's own press handling is tested. Choosing the
    // middle resolution must also release the high one: its state drops from 1 to 0, and the
    // page's resolution becomes 2.
    QTest::mouseClick(view.Donne_Bouton(CScanUserPage::IDC_MIDDLE_RES), Qt::LeftButton);
    QTest::mouseClick(view.Donne_Bouton(CScanUserPage::IDC_SELECT_ALL), Qt::LeftButton);
    EXPECT_EQ(view.Donne_Bouton(CScanUserPage::IDC_HIGH_RES)->Donne_Etat(), 0);
    EXPECT_EQ(view.Donne_Page().m_nResolution, 2);
    EXPECT_FALSE(viewtest::grab_to_png(view, "scan_user_page").empty());

    // "Cancel" hides the emptied strip: the lines above it stay where they were.
    const QLabel& status = view.Donne_Texte(CScanUserPage::IDC_STATUS);
    // Applies any pending layout, so that the position noted next is a settled one.
    view.layout()->activate();
    const QRect avant = status.geometry();
    QTest::mouseClick(view.Donne_Bouton(CScanUserPage::IDC_CANCEL), Qt::LeftButton);
    // Hiding widgets only posts a layout request. Without delivering it and activating the layout
    // again, the old position would still be in place and the comparison would prove nothing.
    QCoreApplication::sendPostedEvents();
    view.layout()->activate();
    EXPECT_EQ(status.geometry(), avant);
}

// A ticked "Enable IR" draws its tick inside its box: left of the caption, nothing else is drawn on the
// button's face.
TEST_F(UserScanPage, TheTickLiesInsideItsBox)
{
    CScanUserPageVue& view = *page;
    ASSERT_TRUE(view.Create());
    CColorButton* ir = view.Donne_Bouton(CScanUserPage::IDC_ENABLE_IR);
    // A click toggles the button, so it is sent only when the box is not ticked yet.
    if (ir->Donne_Etat() == 0)
        QTest::mouseClick(ir, Qt::LeftButton);
    ASSERT_EQ(ir->Donne_Etat(), 1);
    // The pixels are compared with the plain face colour, so the button must not be in its hovered
    // state.
    ASSERT_FALSE(ir->EstSurvole());

    const QImage image = ir->grab().toImage();
    const int cote = QFontMetrics(ir->font()).height();
    // A square as high as the font, 16 pixels from the left and centred in height. With a font
    // height of 16 and an image 30 high, it covers x 16 to 31 and y 7 to 22. Image pixels and font
    // units agree at a device pixel ratio of 1.
    const QRect boite(16, (image.height() - cote) / 2, cote, cote);
    const QRgb face = ir->palette().color(QPalette::Button).rgb();
    const QRgb trait = ir->palette().color(QPalette::Dark).rgb();
    int dehors = 0;
    int dedans = 0;
    // The scan stops 8 columns past the box, short of the caption, whose letters would count as
    // stray pixels.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < cote + 24; ++x)
        {
            const QRgb pixel = image.pixel(x, y);
            // Three zones: outside the box, anything but the face colour is a stray; the one-pixel
            // rim is skipped, since the outline is drawn there; inside, only pixels of exactly the
            // stroke colour count, so softened edges do not.
            if (!boite.contains(x, y))
                dehors += pixel != face;
            else if (!boite.adjusted(1, 1, -1, -1).contains(x, y))
                continue;
            else
                dedans += pixel == trait;
        }
    EXPECT_EQ(dehors, 0) << "pixels of the tick outside the box at (16, " << boite.y() << ") of " << cote;
    // Asking for more pixels than the box is high rules out a mere dot: at a height of 16, at
    // least 17 are needed.
    EXPECT_GT(dedans, cote) << "the tick inside the box";
    EXPECT_FALSE(viewtest::grab_to_png(*ir, "enable_ir").empty());
}

} // namespace
