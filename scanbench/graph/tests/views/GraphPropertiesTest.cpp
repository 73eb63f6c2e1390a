/*
 * Runs the modal property sheet as an operator would and checks what reaches the chart. RunFrom
 * queues the operator's actions, then opens the sheet for the given window, so the actions run
 * inside the sheet's own event loop. The pages work on copies of the curves: OK carries all pages
 * over to the chart together, Cancel drops everything, and a value out of range keeps the sheet
 * open.
 */
#include "ChartFixture.h"

#include "graph/GraphPropertyPages.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace
{

// Acts on the modal sheet once it is up, as the operator would.
class GraphPropertiesTest : public ChartFixture
{
  protected:
    void SetUp() override
    {
        // Curve a stays inside the default range, while the point (-5, 50) of curve b widens it to
        // x from -5 to 10 and y from 0 to 50. Several expectations below start from that.
        ChartFixture::SetUp();
        a = chart->AddCurve(0x0000FF, "first", TRUE, TRUE, FALSE);
        b = chart->AddCurve(0x00FF00, "second", TRUE, TRUE, FALSE);
        chart->AddPoint(a, 1, 1, TRUE, -1);
        chart->AddPoint(a, 2, 2, TRUE, -1);
        chart->AddPoint(b, -5, 50, TRUE, -1);
        chart->SetAxisFormat("X-Axis", "mm", 4, AXIS_X, TRUE);
        chart->SetAxisFormat("Y-Axis", "V", 4, AXIS_Y, TRUE);
    }

    // Returns the sheet's result, IDOK or IDCANCEL. Which window is passed decides which pages the
    // sheet gets.
    int RunFrom(QWidget* window, std::function<void(CPropertySheet&)> operate)
    {
        // Must be queued before RunGraphProperties, which does not return until the sheet is
        // closed.
        QTimer::singleShot(0,
                           [operate]
                           {
                               auto* sheet = qobject_cast<CPropertySheet*>(QApplication::activeModalWidget());
                               ASSERT_NE(sheet, nullptr);
                               operate(*sheet);
                               // Ends the modal loop when the actions left the sheet open; without
                               // it the test would hang. Such a run counts as cancelled.
                               if (sheet->isVisible())
                                   sheet->reject();
                           });
        return RunGraphProperties(window);
    }

    // Gives the first page of the wanted type, or null when the sheet has none, as with the
    // general page on the bar's sheet.
    template <typename Page> static Page* PageOf(CPropertySheet& sheet)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (auto* page = qobject_cast<Page*>(sheet.GetPage(i)))
                return page;
        return nullptr;
    }

    // Activation goes by index, so the page is searched for first. The sheet may refuse the change
    // when the current page holds a bad value.
    static void Show(CPropertySheet& sheet, CPropertyPage* page)
    {
        for (int i = 0; i < sheet.GetPageCount(); ++i)
            if (sheet.GetPage(i) == page)
                sheet.SetActivePage(i);
    }

    // -1 until SetUp stores the slot numbers returned by AddCurve.
    int a = -1;
    int b = -1;
};

TEST_F(GraphPropertiesTest, PlotSheetHasThreePagesAndTheBarSheetTwo)
{
    std::vector<std::string> fromPanel;
    RunFrom(Panel(),
            [&](CPropertySheet& sheet)
            {
                for (int i = 0; i < sheet.GetPageCount(); ++i)
                    fromPanel.push_back(sheet.GetPage(i)->Caption());
                // The panel's sheet has all three pages; the one opened from the point list below
                // leaves out the general page.
                EXPECT_EQ(sheet.windowTitle().toStdString(), "Properties");
            });
    EXPECT_EQ(fromPanel, (std::vector<std::string>{"General", "Axis", "Graphs"}));

    std::vector<std::string> fromBar;
    RunFrom(Bar(),
            [&](CPropertySheet& sheet)
            {
                for (int i = 0; i < sheet.GetPageCount(); ++i)
                    fromBar.push_back(sheet.GetPage(i)->Caption());
            });
    EXPECT_EQ(fromBar, (std::vector<std::string>{"Axis", "Graphs"}));
}

TEST_F(GraphPropertiesTest, OkAppliesEveryPageAtOnce)
{
    const int result = RunFrom(Panel(),
                               [&](CPropertySheet& sheet)
                               {
                                   auto* general = PageOf<CGraphPropertyPage>(sheet);
                                   // The upper x end is still 10, because b's point widened x only
                                   // at its lower end.
                                   EXPECT_EQ(general->m_EditX2->text().toStdString(), "10");
                                   EXPECT_TRUE(general->m_CheckPointMarks->isChecked());
                                   EXPECT_FALSE(general->m_CheckMouse->isChecked());
                                   general->m_EditX1->setText("-20");
                                   general->m_EditY2->setText("60");
                                   general->m_CheckAxis->setChecked(false);
                                   general->m_CheckMouse->setChecked(true);

                                   auto* axis = PageOf<CAxisPropertyPage>(sheet);
                                   Show(sheet, axis);
                                   EXPECT_EQ(axis->m_EditXTitle->text().toStdString(), "X-Axis");
                                   axis->m_EditXPrecision->setText("1");
                                   axis->m_EditYUnit->setText("mV");

                                   auto* graphs = PageOf<CGraphicsPropertyPage>(sheet);
                                   Show(sheet, graphs);
                                   // The title stays empty until the selection in the list
                                   // changes, even though the list already stands on its first
                                   // curve.
                                   EXPECT_EQ(graphs->m_EditTitle->text().toStdString(), "");
                                   graphs->m_List->setCurrentIndex(1);
                                   EXPECT_EQ(graphs->m_EditTitle->text().toStdString(), "second");
                                   // Hides the page's copy only. The button always offers the
                                   // opposite action, so it now reads "Show".
                                   graphs->OnHide();
                                   EXPECT_EQ(graphs->m_ButtonHide->text().toStdString(), "Show");
                                   // Nothing reaches the chart before OK.
                                   EXPECT_TRUE(chart->GetCurve(b)->IsVisible());
                                   sheet.accept();
                               });
    EXPECT_EQ(result, IDOK);
    // The point (-5, 50) had widened the range before.
    EXPECT_EQ(Range(), (GraphRange{-20, 10, 0, 60}));
    // Unticking the axis box removed GM_AXIS and ticking the mouse box added GM_TRACEMOUSE; the
    // other two flags come through unchanged.
    EXPECT_EQ(chart->GetGraphMode(), GM_AUTOEXTEND | GM_POINTMARKS | GM_TRACEMOUSE);
    std::string text;
    chart->FormatAxisValue(1.23456, AXIS_X, 1, &text);
    // Shows the new precision of 1 at work: 1.23456 is written with one decimal, and the unit
    // stays "mm".
    EXPECT_EQ(text, "1.2 mm");
    EXPECT_EQ(chart->GetAxisFormat(AXIS_Y)->GetUnit(), "mV");
    EXPECT_FALSE(chart->GetCurve(b)->IsVisible());
    // The bounds cover visible curves only. With b hidden, its point (-5, 50) no longer counts,
    // and a's points (1, 1) and (2, 2) give a lowest x of 1 and a highest y of 2.
    double box[4];
    ASSERT_TRUE(chart->GetDataBounds(&box[0], &box[1], &box[2], &box[3]));
    EXPECT_EQ(box[0], 1);
    EXPECT_EQ(box[3], 2);
}

TEST_F(GraphPropertiesTest, CancelChangesNothingAfterEdits)
{
    const GraphRange before = Range();
    const int result =
        RunFrom(Panel(),
                [&](CPropertySheet& sheet)
                {
                    auto* general = PageOf<CGraphPropertyPage>(sheet);
                    general->m_EditX1->setText("-20");
                    auto* graphs = PageOf<CGraphicsPropertyPage>(sheet);
                    Show(sheet, graphs);
                    // Each dialog opened from the page blocks in its own loop, so its answer has
                    // to be queued before OnTitle or OnColor is called.
                    QTimer::singleShot(0,
                                       []
                                       {
                                           auto* prompt = qobject_cast<CGraphTitlePrompt*>(
                                               QApplication::activeModalWidget());
                                           ASSERT_NE(prompt, nullptr);
                                           EXPECT_EQ(prompt->m_Edit->text().toStdString(), "first");
                                           prompt->m_Edit->setText("renamed");
                                           prompt->accept();
                                       });
                    graphs->OnTitle();
                    // The new title is in the copy and in the field; the chart's own curve is
                    // checked after Cancel and must still be "first".
                    EXPECT_EQ(graphs->SelectedCopy()->GetTitle(), "renamed");
                    EXPECT_EQ(graphs->m_EditTitle->text().toStdString(), "renamed");
                    QTimer::singleShot(0,
                                       []
                                       {
                                           auto* dialog =
                                               qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
                                           ASSERT_NE(dialog, nullptr);
                                           dialog->setCurrentColor(QColor(1, 2, 3));
                                           dialog->accept();
                                       });
                    graphs->OnColor();
                    // Red 1, green 2 and blue 3 become 0x030201, because a COLORREF has red in its
                    // low byte.
                    EXPECT_EQ(graphs->SelectedCopy()->GetColor(), 0x030201u);
                    graphs->OnHide();
                    sheet.reject();
                });
    EXPECT_EQ(result, IDCANCEL);
    // The edited lower x end of -20 must be dropped together with the changes to the copies.
    EXPECT_EQ(Range(), before);
    EXPECT_EQ(chart->GetCurve(a)->GetTitle(), "first");
    EXPECT_EQ(chart->GetCurve(a)->GetColor(), 0x0000FFu);
    EXPECT_TRUE(chart->GetCurve(a)->IsVisible());
}

TEST_F(GraphPropertiesTest, PrecisionOutsideZeroToTenIsRefusedAndThePageStays)
{
    const int result =
        RunFrom(Panel(),
                [&](CPropertySheet& sheet)
                {
                    auto* axis = PageOf<CAxisPropertyPage>(sheet);
                    Show(sheet, axis);
                    axis->m_EditYPrecision->setText("11");
                    // 11 is just above the limit. accept shows one message and leaves the sheet
                    // open with the bad value still in the field.
                    sheet.accept();
                    EXPECT_TRUE(sheet.isVisible());
                    // Has to be an ASSERT, because the next line reads the first entry. Inside the
                    // lambda it leaves only the lambda, not the whole test.
                    ASSERT_EQ(box.shown().size(), 1u);
                    EXPECT_EQ(box.shown()[0].text, "Please enter an integer between 0 and 10.");
                    // Leaving the page is refused the same way.
                    sheet.SetActivePage(0);
                    EXPECT_EQ(sheet.GetActivePage(), axis);
                    // The highest value allowed, so the same sheet now closes with OK.
                    axis->m_EditYPrecision->setText("10");
                    sheet.accept();
                    EXPECT_FALSE(sheet.isVisible());
                });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(chart->GetAxisFormat(AXIS_Y)->GetDecimals(), 10);
}

TEST_F(GraphPropertiesTest, ShowAllMakesEveryCopyVisible)
{
    // Hidden on the chart before the sheet opens, so the copies start out hidden too.
    chart->GetCurve(a)->SetVisible(FALSE);
    chart->GetCurve(b)->SetVisible(FALSE);
    RunFrom(Bar(),
            [&](CPropertySheet& sheet)
            {
                auto* graphs = PageOf<CGraphicsPropertyPage>(sheet);
                Show(sheet, graphs);
                // Called directly because the list already stands on index 0 and choosing it again
                // would send no change.
                graphs->OnSelectionChanged(0);
                EXPECT_EQ(graphs->m_ButtonHide->text().toStdString(), "Show");
                graphs->OnShowAll();
                EXPECT_EQ(graphs->m_ButtonHide->text().toStdString(), "Hide");
                sheet.accept();
            });
    EXPECT_TRUE(chart->GetCurve(a)->IsVisible());
    EXPECT_TRUE(chart->GetCurve(b)->IsVisible());
    // Carrying the copies back must not move a curve to another slot.
    EXPECT_EQ(chart->GetCurve(b)->GetIndex(), b);
}

} // namespace
