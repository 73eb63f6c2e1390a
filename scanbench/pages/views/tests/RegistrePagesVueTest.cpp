/*
 * Drives the bench's register pages through their Qt views, with a simulated scanner behind them.
 * A test builds a view on the fixture's scanner, calls Create, finds controls by numeric id, types
 * or clicks, then checks the edits' text, the simulator's state or the boxes the root has
 * collected. The views get a bare scanner pointer and are local to the test body, so they are gone
 * before the fixture releases the scanner. The SCSI values sit behind a static call and outlive a
 * view, so the tests that change them zero them at the end.
 */
#include "pages/FifoSramPageVue.h"
#include "pages/RegistrePageVue.h"
#include "pages/RegistrePages.h"
#include "pages/RegistreScsiPageVue.h"
#include "pages/SPIPageVue.h"
#include "pages/TimingCCDPageVue.h"

#include "ScanBenchRoot.h"
#include "shell/ControlId.h"
#include "toolbase/Ini.h"
#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace
{

// The cast gives null for a control of another type as well as for no control, so a null result
// means that no T answers to this id. Calls that dereference the result at once rely on the
// control being there.
template <typename T> T* RegistreControl(const QWidget& view, int id)
{
    return qobject_cast<T*>(FindControl(view, id));
}

// The member order matters: r is built first because the scanner and the ini path both come from
// it, and it is destroyed last, after the scanner.
class RegistrePagesVueTest : public ::testing::Test
{
  protected:
    RegistrePagesVueTest() : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")) {}

    // A register missing from the simulator's map reads as 0, so a check against 0 could not tell
    // a write of zero from no write at all. The grid test therefore writes 16.
    std::uint32_t SimAcex(std::uint8_t reg) const
    {
        const auto& regs = r.Sim().State().acexRegs;
        const auto found = regs.find(reg);
        return found == regs.end() ? 0 : found->second;
    }

    ScanBenchRoot r;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
};

TEST_F(RegistrePagesVueTest, TheAcexGridWritesWhatIsTypedAndShowsWhatIsRead)
{
    CRegistrePageVue view(std::make_unique<CAcexPage>(scanner.get(), &r.Lists(), ini), "Acex");
    view.resize(760, 420);
    ASSERT_TRUE(view.Create());
    // REG_M_CTL, row 2: mask 0xFFFFFFFF.
    auto* typed = RegistreControl<QLineEdit>(view, CRegistrePage::ID_MASQUE + 3 * 2 + 1);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->text(), "x0");
    // Ids go by threes along a row: mask, value to write, value read. Row 3 starts at ID_MASQUE +
    // 9; its mask is there, but the id after it finds no edit, as nothing can be written to that
    // row.
    EXPECT_EQ(RegistreControl<QLineEdit>(view, CRegistrePage::ID_MASQUE + 3 * 3)->text(), "0xFFF");
    EXPECT_EQ(RegistreControl<QLineEdit>(view, CRegistrePage::ID_MASQUE + 3 * 3 + 1), nullptr)
        << "read-only row";
    typed->setText("x10");
    RegistreControl<QPushButton>(view, CRegistrePage::ID_ECRITURE + 2)->click();
    // The leading x makes the text hexadecimal, so x10 arrives as 16. Row and register numbers
    // differ: row 2 writes register 3.
    EXPECT_EQ(SimAcex(3), 16u);
    RegistreControl<QPushButton>(view, CRegistrePage::ID_LECTURE + 2)->click();
    EXPECT_EQ(RegistreControl<QLineEdit>(view, CRegistrePage::ID_MASQUE + 3 * 2 + 2)->text(), "x10");

    auto* cycle = RegistreControl<QPushButton>(view, CRegistrePage::ID_CYCLE);
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->text(), "Off");
    cycle->click();
    EXPECT_EQ(cycle->text(), "On");
    // With the cycle on, a write on row 2 leaves even row 0's read button grey. It comes back once
    // the second click on the cycle button ends the mode.
    RegistreControl<QPushButton>(view, CRegistrePage::ID_ECRITURE + 2)->click();
    EXPECT_FALSE(RegistreControl<QPushButton>(view, CRegistrePage::ID_LECTURE)->isEnabled());
    EXPECT_FALSE(viewtest::grab_to_png(view, "acex").empty());
    cycle->click();
    EXPECT_TRUE(RegistreControl<QPushButton>(view, CRegistrePage::ID_LECTURE)->isEnabled());
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(RegistrePagesVueTest, TheDebugRadixRowShowsTheValuesAgain)
{
    // The value is stored before the page is built, because the first edit must show it right
    // after Create, with no button pressed.
    CIni().Affecte(5, "REG0000", "DEBUG_VARIABLES", ini.c_str());
    CRegistrePageVue view(std::make_unique<CDebugPage>(scanner.get(), &r.Lists(), ini), "Debug");
    view.resize(600, 560);
    ASSERT_TRUE(view.Create());
    auto* first = RegistreControl<QLineEdit>(view, CRegistrePage::ID_MASQUE + 1);
    auto* second = RegistreControl<QLineEdit>(view, CRegistrePage::ID_MASQUE + 3 + 1);
    EXPECT_EQ(first->text(), "x5");
    // Only the radio button is clicked, so the new text must come from values the page already
    // holds: 5 turns from x5 into b101, and the untouched second row shows b0.
    RegistreControl<QRadioButton>(view, CRegistrePage::ID_BASE + 1)->click();
    EXPECT_EQ(first->text(), "b101");
    EXPECT_EQ(second->text(), "b0");
    EXPECT_EQ(view.Donne_Page().Donne_Base(), 1);
    EXPECT_FALSE(viewtest::grab_to_png(view, "debug").empty());
}

TEST_F(RegistrePagesVueTest, AMisconfiguredPageIsDisabledAndTheProgramGoesOn)
{
    // An empty set of lists is not an error: the page has no rows, yet it stays enabled. The page
    // below fails in its own set-up and must be disabled.
    CListesNommees none;
    CRegistrePageVue view(std::make_unique<CMax7064Page>(scanner.get(), &none, ini), "MAX7064");
    ASSERT_TRUE(view.Create());
    EXPECT_TRUE(view.Donne_Page().Donne_Lignes().empty());
    EXPECT_TRUE(view.isEnabled()) << "a missing list only gives an empty page";

    // The base constructor runs first, so the zero set here is the row step that Create meets.
    // Create still returns true; the failure shows as a disabled view and one message box.
    class SansPas : public CMax7064Page
    {
      public:
        SansPas(CScannerTq4400* s, const CListesNommees* l, std::string i) : CMax7064Page(s, l, std::move(i))
        {
            m_PasLigne = 0;
        }
    };
    CRegistrePageVue broken(std::make_unique<SansPas>(scanner.get(), &r.Lists(), ini), "MAX7064");
    ASSERT_TRUE(broken.Create());
    EXPECT_FALSE(broken.isEnabled());
    // Comparing the whole list also proves that the page without rows, created earlier, raised no
    // box.
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur Lors de la Creation de la Page"});
}

TEST_F(RegistrePagesVueTest, TheScsiPageRefreshesAllAndRedrawsInTheChosenRadix)
{
    // Address 0x25 shows up in edit 29. All 32 bits are set in the simulator, but the page keeps
    // 24 of them: xffffff, or 16777215 in decimal.
    r.Sim().SetScsiRegister(0x25, 0xFFFFFFFF);
    CRegistreScsiPageVue view(scanner.get());
    view.resize(900, 600);
    ASSERT_TRUE(view.Create());
    // A reserved index has no edit, so code that walks the indexes must test Donne_Edit for null.
    EXPECT_EQ(view.Donne_Edit(17), nullptr) << "reserved";
    RegistreControl<QPushButton>(view, CRegistreScsiPage::IDC_RAFRAICHIR_TOUS)->click();
    EXPECT_EQ(view.Donne_Edit(29)->text(), "xffffff") << "DBC shows 24 bits";
    RegistreControl<QRadioButton>(view, CRegistreScsiPage::IDC_DECIMAL)->click();
    EXPECT_EQ(view.Donne_Edit(29)->text(), "16777215");
    EXPECT_EQ(view.Donne_Edit(0)->text(), "0");
    EXPECT_EQ(RegistreControl<QLineEdit>(view, CRegistreScsiPage::IDC_NOM)->text(), "SCNTL3");
    EXPECT_FALSE(viewtest::grab_to_png(view, "scsi").empty());
    // The values are reached without a page object, so they would still hold this test's figures
    // when the next SCSI page is built.
    CRegistreScsiPage::Valeurs().fill(0);
}

// Four registers to a line, each edit wide enough for its bits in binary, on a screen 1280 wide.
TEST_F(RegistrePagesVueTest, TheScsiPageLaysFourRegistersToALineAndShowsEveryBitWithin1280Pixels)
{
    // Filled before the view is built, so no refresh is needed. All ones in binary gives the
    // widest text an edit can hold: the letter b and 32 digits.
    CRegistreScsiPage::Valeurs().fill(0xFFFFFFFF);
    CRegistreScsiPageVue view(scanner.get());
    ASSERT_TRUE(view.Create());
    RegistreControl<QRadioButton>(view, CRegistreScsiPage::IDC_BINAIRE)->click();
    view.resize(1280, 960);
    // The layout settles when the window is shown and its events are handled; the positions read
    // below would mean nothing before that.
    view.show();
    QApplication::processEvents();
    EXPECT_LE(view.minimumSizeHint().width(), 1280);
    // The line of a register's four: the place of the first of them that shows.
    const auto ligne = [&](std::size_t premier)
    {
        // The first register of a line may be reserved, so the search moves on to the next that
        // has an edit. The second bound stops a short last line from running past the end. A line
        // with no edit at all gives -1, which lies above any real position.
        for (std::size_t i = premier; i < premier + 4 && i < NB_REGISTRES_SCSI; ++i)
            if (view.Donne_Edit(i))
                return view.Donne_Edit(i)->geometry().y();
        return -1;
    };
    int droite = 0;
    for (std::size_t index = 0; index < NB_REGISTRES_SCSI; ++index)
    {
        const QLineEdit* edit = view.Donne_Edit(index);
        if (!edit)
            continue;
        const QRect place = edit->geometry();
        droite = std::max(droite, place.right());
        EXPECT_LE(place.right(), 1280) << index;
        // The same line as the first register of its four, below the four before.
        const std::size_t premier = index / 4 * 4;
        EXPECT_EQ(place.y(), ligne(premier)) << index;
        // Register 30 belongs to the line starting at 28 and must lie below the one starting at
        // 24. The first four have no line above them.
        if (premier >= 4)
        {
            EXPECT_GT(place.y(), ligne(premier - 4)) << index;
        }
        // Every bit shown: the whole text within the edit.
        EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()) + 4, edit->contentsRect().width())
            << index << " " << edit->text().toStdString();
    }
    // The same all-ones fill is cut to each register's width: 32 digits for index 61, 24 for 29
    // and 8 for 28.
    EXPECT_EQ(view.Donne_Edit(61)->text(), "b" + QString(32, '1'));
    EXPECT_EQ(view.Donne_Edit(29)->text(), "b" + QString(24, '1'));
    EXPECT_EQ(view.Donne_Edit(28)->text(), "b11111111");
    std::cout << "edits of 8, 24 and 32 bits " << view.Donne_Edit(28)->width() << ", "
              << view.Donne_Edit(29)->width() << ", " << view.Donne_Edit(30)->width()
              << "; widest line ends at " << droite << " of 1280; least page width "
              << view.minimumSizeHint().width() << "\n";
    EXPECT_FALSE(viewtest::grab_to_png(view, "scsi_1280").empty());
    CRegistreScsiPage::Valeurs().fill(0);
}

TEST_F(RegistrePagesVueTest, TheSpiPageReadsTheChosenModule)
{
    CSPIPageVue view(scanner.get(), &r.Lists());
    view.resize(600, 400);
    ASSERT_TRUE(view.Create());
    auto* modules = RegistreControl<QListWidget>(view, CSPIPage::IDC_MODULES);
    ASSERT_EQ(modules->count(), 3);
    // The module is chosen first, since both the write and the read below go to the selected one.
    modules->setCurrentRow(2);
    RegistreControl<QLineEdit>(view, CSPIPage::IDC_ADRESSE)->setText("x1F");
    RegistreControl<QLineEdit>(view, CSPIPage::IDC_VALEUR)->setText("b1001");
    RegistreControl<QPushButton>(view, CSPIPage::IDC_ECRIRE)->click();
    // Emptied so that the 9 found afterwards can only come from the read. It was typed as b1001
    // and comes back in decimal.
    RegistreControl<QLineEdit>(view, CSPIPage::IDC_VALEUR)->clear();
    RegistreControl<QPushButton>(view, CSPIPage::IDC_LIRE)->click();
    EXPECT_EQ(RegistreControl<QLineEdit>(view, CSPIPage::IDC_VALEUR)->text(), "9");
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_FALSE(viewtest::grab_to_png(view, "spi").empty());
}

TEST_F(RegistrePagesVueTest, TheCcdPageReadsIntoItsEditsAndKeepsThemOnLeaving)
{
    // The timings go straight to the scanner, so what the read button brings up must come from
    // there: 900, the last value of the block, appears in edit 1096.
    TimingsCCD block{100, 5000, 4000, 4104, 300, 320, 340, 0, 20, 900};
    ASSERT_TRUE(scanner->CCD_Control_TimingRegs(block));
    CTimingCCDPageVue view(scanner.get(), ini);
    view.resize(600, 640);
    ASSERT_TRUE(view.Create());
    view.OnSetActive();
    RegistreControl<QPushButton>(view, CTimingCCDPage::IDC_LIRE)->click();
    EXPECT_EQ(view.Donne_Edit(1098)->text(), "600");
    EXPECT_EQ(view.Donne_Edit(1096)->text(), "900");
    view.Donne_Edit(1081)->setText("301");
    EXPECT_TRUE(view.OnKillActive());
    // This 0 is typed after OnKillActive has taken the edits into the page, so it is lost:
    // OnSetActive writes the kept 301 over it.
    view.Donne_Edit(1081)->setText("0");
    view.OnSetActive();
    EXPECT_EQ(view.Donne_Edit(1081)->text(), "301");
    EXPECT_FALSE(viewtest::grab_to_png(view, "ccd").empty());
}

TEST_F(RegistrePagesVueTest, TheFifoSramPageShowsItsFieldsInTheirRadix)
{
    CFifoSramPageVue view(scanner.get(), ini);
    view.resize(760, 360);
    ASSERT_TRUE(view.Create());
    view.OnSetActive();
    EXPECT_EQ(view.Donne_Edit(1175)->text(), "x10000");
    // Typed in decimal on purpose: after the write the field is back in its own radix, and 65536
    // reads x10000 again.
    view.Donne_Edit(1175)->setText("65536");
    view.Donne_Edit(1134)->setText("x100");
    RegistreControl<QPushButton>(view, CFifoSramPage::IDC_FIFO_ECRIRE)->click();
    EXPECT_EQ(view.Donne_Edit(1133)->text(), "x10a");
    EXPECT_EQ(view.Donne_Edit(1175)->text(), "x10000");
    // The box is ticked before the send, and the simulator's DMA record must then hold 1 at index
    // 2.
    RegistreControl<QCheckBox>(view, CFifoSramPage::IDC_DMA_READY)->setChecked(true);
    RegistreControl<QPushButton>(view, CFifoSramPage::IDC_DMA_ENVOI)->click();
    EXPECT_EQ(r.Sim().State().dmaRecord[2], 1u);
    EXPECT_FALSE(viewtest::grab_to_png(view, "fifo_sram").empty());
}

} // namespace
