// Run on a screen of 1280 x 960: the sheets and every page the program builds fit it.
#include "app/ApplicationScanBench.h"
#include "app/BarreOnglets.h"
#include "app/FabriquePages.h"
#include "app/MonSheet.h"

#include "sensito/SensitoFilmDialoguesVue.h"
#include "sensito/SensitoFilmPageVue.h"
#include "shell/LoginManager.h"
#include "shell/ScanBenchApp.h"
#include "shell/TablePages.h"

#include "ScanBenchRoot.h"

#include "viewtest/GrabToPng.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include <string>
#include <utility>
#include <vector>

namespace
{

// The one reference size: SetUp compares it with the screen's available area, so a desktop panel
// that reserves space stops a test just as a different resolution does.
const QSize kScreen(1280, 960);

// Both sides must fit and the limits are inclusive: 1280 x 960 fits kScreen, 1281 x 100 does not.
bool Fits(const QSize& size, const QSize& room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

std::string Text(const QSize& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

// Members are destroyed in reverse order, so windows goes before app, and both go before the
// fabrique and r they were built from. The destructor's body runs ahead of that, so Libere is
// called while windows and app still exist.
class SheetSize : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no size is judged against the
        // wrong screen.
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableSize(), kScreen) << "the test's screen";
    }
    ~SheetSize() override { CLoginManager::Libere(); }

    // The fixture owns what the returned reference points to. Assigning app destroys a former one
    // while windows still exists, so each test calls this once.
    CApplicationScanBench& Start(const std::string& login)
    {
        app = std::make_unique<CScanBenchApp>(r.dialogs);
        // EXPECT rather than ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_TRUE(app->Prepare({"Login=" + login, "Language=english"}));
        r.box.clear();
        windows = std::make_unique<CApplicationScanBench>(*app, fabrique);
        windows->Prepare();
        return *windows;
    }

    // The sheet as it opens, then at the whole screen: it fits, and its buttons are on it.
    void ExpectFits(CMonSheet& sheet, const std::string& label)
    {
        sheet.show();
        EXPECT_TRUE(Fits(sheet.size(), kScreen)) << label << " opens at " << Text(sheet.size());
        // Qt holds a resize to the widget's minimum size: a sheet whose minimum height were 1000
        // would stay 1000 high and fail the equality below.
        sheet.resize(kScreen);
        EXPECT_EQ(sheet.size(), kScreen) << label;
        EXPECT_TRUE(Fits(sheet.minimumSizeHint(), kScreen))
            << label << " needs at least " << Text(sheet.minimumSizeHint());
        // A button's geometry is in its parent's coordinates, so comparing it with the sheet's
        // rect relies on both buttons being direct children of the sheet.
        for (const QPushButton* button : {&sheet.Donne_BoutonClose(), &sheet.Donne_BoutonCancel()})
            EXPECT_TRUE(sheet.rect().contains(button->geometry()))
                << label << ": " << button->text().toStdString() << " off the sheet";
        for (int i = 0; i < sheet.GetPageCount(); ++i)
        {
            sheet.SetActivePage(i);
            // QScrollArea puts its widget inside a viewport, so the page's parent is the viewport
            // and its grandparent the scroll area.
            const auto* place =
                qobject_cast<const QScrollArea*>(sheet.GetPage(i)->parentWidget()->parentWidget());
            // This leaves ExpectFits only; the calling test goes on, with the sheet still on this
            // page and no picture taken.
            ASSERT_NE(place, nullptr) << "a page scrolls in its place";
            EXPECT_GE(place->viewport()->width(), sheet.GetPage(i)->minimumSizeHint().width())
                << label << ": page " << sheet.Donne_Onglets().Donne_Texte(i).toStdString()
                << " scrolls sideways";
        }
        // The picture then shows the first page, whichever page the loop ended on.
        sheet.SetActivePage(0);
        EXPECT_FALSE(viewtest::grab_to_png(sheet, label).empty());
    }

    ScanBenchRoot r;
    CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    std::unique_ptr<CScanBenchApp> app;
    std::unique_ptr<CApplicationScanBench> windows;
};

TEST_F(SheetSize, TheTechniciansAndTheSuperUsersSheetsFitTheScreen)
{
    CMonSheet& sheet = Start("tec").Donne_Feuille();
    ExpectFits(sheet, "tec");
    sheet.Donne_BoutonCancel().click();
    // The Cancel click must have changed the user, or the second pass would measure the
    // technician's sheet again under the label "su".
    ASSERT_TRUE(app->EstSuperUtilisateur());
    ExpectFits(sheet, "su");
}

// The film process control's measurement dialog, at each step of a control strip's road, as the R&D sheet
// holds it: the questionnaire and the verdict that grow it keep it over the sheet.
TEST_F(SheetSize, TheSensitometryDialogStaysOverTheRAndDSheet)
{
    // Written before Start so that the file is there when the application and its pages are built.
    r.Write("SensitoFilm/History/References.ini", "[REFERENCE_0_CORRECTION]\nDENSITY_DMin_R=0\n");
    CMonSheet& sheet = Start("rd").Donne_Feuille();
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    CSensitoFilmPageVue* page = nullptr;
    for (int i = 0; i < sheet.GetPageCount() && !page; ++i)
        if ((page = dynamic_cast<CSensitoFilmPageVue*>(sheet.GetPage(i))))
            sheet.SetActivePage(i);
    ASSERT_NE(page, nullptr) << "the R&D login's Film Process Control page";
    ASSERT_TRUE(page->Donne_BoutonControle()->isEnabled());
    page->Donne_BoutonControle()->click();
    CSensitoFilmDlg* dialog = page->Donne_Ecran().Donne_Dialogue();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));

    const auto expectOver = [&](const std::string& step)
    {
        // Pending layout and move events are handled first, so the geometry read below is that of
        // the current step.
        QApplication::processEvents();
        const QRect around = sheet.frameGeometry();
        const QRect placed = dialog->frameGeometry();
        EXPECT_TRUE(around.contains(placed))
            << step << ": the dialog at (" << placed.x() << ", " << placed.y() << ") " << Text(placed.size())
            << ", the sheet at (" << around.x() << ", " << around.y() << ") " << Text(around.size());
        // The dialog is a window of its own, so the whole screen is grabbed; grabbing the sheet
        // would leave it out.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const std::filesystem::path file = viewtest::grab_folder() / ("sensito_over_rd_" + step + ".png");
        std::filesystem::create_directories(file.parent_path());
        EXPECT_TRUE(screen.save(QString::fromStdString(file.string()))) << step;
    };
    expectOver("control");
    dialog->Affiche({"", "CONTROL",
                     "Does the control strip have the same code number as the reference strip?", true, true,
                     true, true});
    dialog->OuvreDonnees();
    expectOver("questions");
    dialog->FermeDonnees();
    dialog->Affiche({"", "Results", "Press OK to finish", true, false, true, true});
    dialog->OuvreVerdict();
    expectOver("verdict");
    page->OnKillActive();
    // Qt holds deleteLater requests until an event loop takes them, and the test body runs none.
    // Sending them here frees those objects while the fixture is still alive; dialog is not to be
    // used afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each page the factory builds, by code and by class name only: its least size, the tabs and buttons of
// the sheet around it leave room for it across the screen; a long page scrolls down.
TEST_F(SheetSize, EveryPageFitsAcrossTheSheetAtTheScreensSize)
{
    Start("tec");
    std::vector<std::pair<std::string, std::unique_ptr<QWidget>>> pages;
    for (int code = 0; code < NB_CODES_PAGES; ++code)
        pages.emplace_back("code " + std::to_string(code), fabrique.Cree(code));
    for (const char* name : {"CEmbarquePageTec", "CScanPage"})
        pages.emplace_back(name, fabrique.CreeParNom(name));
    // Leaves 1280 - 60 = 1220 across; a page that needs exactly 1220 passes.
    const QSize room = kScreen - QSize(60, 200);
    for (auto& [name, page] : pages)
    {
        // A missing page ends the test, while a page that is too wide is only recorded and the
        // rest are still measured.
        ASSERT_NE(page, nullptr) << name;
        const QSize least = page->minimumSizeHint();
        std::cout << name << ": " << Text(least) << "\n";
        EXPECT_LE(least.width(), room.width()) << name << " needs " << Text(least);
    }
}

} // namespace
