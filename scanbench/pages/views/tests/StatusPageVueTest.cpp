/*
 * Drives the status page's view through its three buttons on an opened scanner, and compares the
 * Qt list with the lines the page itself holds, before and after a clear.
 */
#include "pages/StatusPageVue.h"

#include "ScanBenchRoot.h"
#include "viewtest/GrabToPng.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace
{

TEST(StatusPageVueTest, TheCommandsFillTheListFollowingTheLastLineAndClearIt)
{
    ScanBenchRoot r;
    auto scanner = r.OpenScanner();
    CStatusPageVue view(scanner.get());
    view.resize(640, 480);
    ASSERT_TRUE(view.Create());
    // ASSERT stops the test on a missing button, since the clicks below dereference these
    // pointers.
    for (int id : {CStatusPage::IDC_SHOW_STATUS, CStatusPage::IDC_SHOW_LOG, CStatusPage::IDC_CLEAR_PAGE})
        ASSERT_NE(view.Donne_Bouton(id), nullptr) << id;
    EXPECT_EQ(view.Donne_Bouton(CStatusPage::IDC_SHOW_STATUS)->text(), "Show Status");
    EXPECT_EQ(view.Donne_Bouton(CStatusPage::IDC_SHOW_LOG)->text(), "Show Log");
    EXPECT_EQ(view.Donne_Bouton(CStatusPage::IDC_CLEAR_PAGE)->text(), "Clear Page");

    view.Donne_Bouton(CStatusPage::IDC_SHOW_STATUS)->click();
    view.Donne_Bouton(CStatusPage::IDC_SHOW_LOG)->click();
    QListWidget& list = view.Donne_Liste();
    const int count = static_cast<int>(view.Donne_Page().Donne_Lignes().size());
    // Show Status alone gives 113 rows, so a larger count proves the log was appended; it also
    // keeps item(94) from being null.
    ASSERT_GT(count, 113);
    EXPECT_EQ(list.count(), count);
    EXPECT_EQ(list.item(94)->text(), "CFG.Updated=0");
    EXPECT_EQ(list.currentRow(), count - 1);
    EXPECT_TRUE(list.isVisible());
    list.scrollToTop();
    EXPECT_FALSE(viewtest::grab_to_png(view, "status").empty());

    view.Donne_Bouton(CStatusPage::IDC_CLEAR_PAGE)->click();
    EXPECT_EQ(list.count(), 0);
    // Exactly 113 rows, starting again at row 0, shows that nothing survived the clear.
    view.Donne_Bouton(CStatusPage::IDC_SHOW_STATUS)->click();
    EXPECT_EQ(list.count(), 113);
    EXPECT_EQ(list.item(0)->text().toStdString(), std::string(36, '-'));
}

} // namespace
