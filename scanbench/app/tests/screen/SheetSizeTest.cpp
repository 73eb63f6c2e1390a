// Run on a screen of 1280 x 960: the sheets and every page the program builds fit it.
#include "app/ApplicationScanBench.h"
#include "app/BarreOnglets.h"
#include "app/FabriquePages.h"
#include "app/MonSheet.h"

#include "shell/LoginManager.h"
#include "shell/ScanBenchApp.h"
#include "shell/TablePages.h"

#include "ScanBenchRoot.h"

#include "viewtest/GrabToPng.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

#include <string>
#include <utility>
#include <vector>

namespace
{

const QSize kScreen(1280, 960);

bool Fits(const QSize& size, const QSize& room)
{
    return size.width() <= room.width() && size.height() <= room.height();
}

std::string Text(const QSize& size)
{
    return std::to_string(size.width()) + " x " + std::to_string(size.height());
}

class SheetSize : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::primaryScreen()->availableSize(), kScreen) << "the test's screen";
    }
    ~SheetSize() override { CLoginManager::Libere(); }

    CApplicationScanBench& Start(const std::string& login)
    {
        app = std::make_unique<CScanBenchApp>(r.dialogs);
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
        sheet.resize(kScreen);
        EXPECT_EQ(sheet.size(), kScreen) << label;
        EXPECT_TRUE(Fits(sheet.minimumSizeHint(), kScreen))
            << label << " needs at least " << Text(sheet.minimumSizeHint());
        for (const QPushButton* button : {&sheet.Donne_BoutonClose(), &sheet.Donne_BoutonCancel()})
            EXPECT_TRUE(sheet.rect().contains(button->geometry()))
                << label << ": " << button->text().toStdString() << " off the sheet";
        for (int i = 0; i < sheet.GetPageCount(); ++i)
        {
            sheet.SetActivePage(i);
            const auto* place =
                qobject_cast<const QScrollArea*>(sheet.GetPage(i)->parentWidget()->parentWidget());
            ASSERT_NE(place, nullptr) << "a page scrolls in its place";
            EXPECT_GE(place->viewport()->width(), sheet.GetPage(i)->minimumSizeHint().width())
                << label << ": page " << sheet.Donne_Onglets().Donne_Texte(i).toStdString()
                << " scrolls sideways";
        }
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
    ASSERT_TRUE(app->EstSuperUtilisateur());
    ExpectFits(sheet, "su");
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
    const QSize room = kScreen - QSize(60, 200);
    for (auto& [name, page] : pages)
    {
        ASSERT_NE(page, nullptr) << name;
        const QSize least = page->minimumSizeHint();
        std::cout << name << ": " << Text(least) << "\n";
        EXPECT_LE(least.width(), room.width()) << name << " needs " << Text(least);
    }
}

} // namespace
