/*
 * Checks how a sizable sheet passes its size changes on to its pages, and how a page serves its
 * zoom views and its message line. RecordingPage logs the sizes it hears, with the delta the sheet
 * computes from its initial size, and applies that delta to two child controls. Sheet holds two
 * such pages, so the shown page can be compared with one not yet activated. The wheel test sends a
 * real Qt event through the page, while the message test drives the delay with a virtual clock. In
 * the sheet tests OnInitDialog comes before show and before any resize, because it fixes the size
 * that deltas are measured from.
 */
#include "shell/PropertySheetSizable.h"
#include "shell/ControlId.h"
#include "shell/PropertyPageSizable.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace
{

// A page that records every size it hears of, with the sheet's delta, and
// moves control 10 and grows control 11 by it.
class RecordingPage : public CPropertyPageSizable
{
  public:
    RecordingPage()
    {
        moved->setGeometry(10, 10, 20, 20);
        SetControlId(*moved, 10);
        grown->setGeometry(40, 10, 20, 20);
        SetControlId(*grown, 11);
        // No control has the id 99, so each move also exercises an id that the page cannot find.
        m_vIdsADeplacer = {10, 99};
        m_vIdsARedimensionner = {11};
    }
    void OnSheetSize(unsigned type, int width, int height) override
    {
        int dx = 0;
        int dy = 0;
        // The sheet turns the client size into a delta from its initial size. The delta is a total
        // and not a step from the previous size.
        Donne_Feuille()->GetSizeDelta(width, height, dx, dy);
        sizes.push_back({type, width, height, dx, dy});
        MoveControls(dx, dy);
        ResizeControls(dx, dy);
    }
    struct Size
    {
        unsigned type;
        int width, height, dx, dy;
    };
    bool OnKillActive() override
    {
        // Counted before the answer, so a refused departure is counted too.
        ++departures;
        return leavable;
    }
    std::vector<Size> sizes;
    int departures = 0;
    bool leavable = true;
    QWidget* moved = new QWidget(this);
    QWidget* grown = new QWidget(this);
};

class Sheet : public CPropertySheetSizable
{
  public:
    explicit Sheet(bool resizable) : CPropertySheetSizable("Sheet", nullptr, resizable)
    {
        // The reference to the pointer lets the loop store the new page in the array itself.
        for (auto*& page : pages)
        {
            page = new RecordingPage;
            // OnSheetSize asks the sheet for the delta, so the page must know its sheet before a
            // size reaches it.
            page->Affecte_Feuille(this);
            AddPage(page);
        }
    }
    RecordingPage* pages[2] = {};
};

TEST(SizableSheet, AResizeReachesEveryPageWithTheSameDelta)
{
    Sheet sheet(true);
    sheet.OnInitDialog();
    sheet.show();
    const QSize initial = sheet.size();
    // This is the ID_CANCEL button, which carries the text "OK" on this sheet, while the ID_OK
    // button is hidden.
    const QPoint okBefore = sheet.Donne_Bouton(CPropertySheetSizable::ID_CANCEL)->pos();
    EXPECT_EQ(sheet.Donne_Bouton(CPropertySheetSizable::ID_CANCEL)->text(), "OK");
    EXPECT_EQ(okBefore.x(), 6);
    EXPECT_TRUE(sheet.Donne_Bouton(CPropertySheetSizable::ID_OK)->isHidden());
    EXPECT_TRUE(sheet.Donne_Bouton(CPropertySheetSizable::ID_HELP)->isHidden());
    ASSERT_FALSE(sheet.pages[0]->sizes.empty()) << "the first page's activation";
    EXPECT_EQ(sheet.pages[0]->sizes[0].dx, 0);

    sheet.resize(initial.width() + 40, initial.height() + 30);
    for (RecordingPage* page : sheet.pages)
    {
        ASSERT_FALSE(page->sizes.empty());
        EXPECT_EQ(page->sizes.back().dx, 40);
        EXPECT_EQ(page->sizes.back().dy, 30);
    }
    // The delta of 40 and 30 moves the control from (10, 10) to (50, 40) and grows the other from
    // 20 x 20 to 60 x 50.
    EXPECT_EQ(sheet.pages[0]->moved->pos(), QPoint(50, 40));
    EXPECT_EQ(sheet.pages[0]->grown->size(), QSize(60, 50));
    // The standard buttons follow the bottom edge only.
    EXPECT_EQ(sheet.Donne_Bouton(CPropertySheetSizable::ID_CANCEL)->pos(), okBefore + QPoint(0, 30));
    EXPECT_EQ(sheet.Donne_DernierClient().size(), sheet.size());
    // Never smaller than at initialisation.
    sheet.resize(10, 10);
    EXPECT_EQ(sheet.size(), initial);
}

TEST(SizableSheet, APageShownFirstAfterAnEnlargementCatchesUpOnce)
{
    Sheet sheet(true);
    sheet.OnInitDialog();
    sheet.show();
    const QSize initial = sheet.size();
    sheet.resize(initial.width() + 100, initial.height() + 50);
    RecordingPage& second = *sheet.pages[1];
    // Drops what the page heard during the resize, so that the count below covers the activations
    // alone.
    second.sizes.clear();
    sheet.SetActivePage(1);
    ASSERT_EQ(second.sizes.size(), 1u);
    EXPECT_EQ(second.sizes[0].type, 0u);
    EXPECT_EQ(second.sizes[0].dx, 100);
    EXPECT_EQ(second.sizes[0].dy, 50);
    EXPECT_EQ(sheet.Donne_DernierClient().size(), sheet.size()) << "put back after the catch-up";
    // Leaving the page and coming back must not send the size a second time.
    sheet.SetActivePage(0);
    sheet.SetActivePage(1);
    EXPECT_EQ(second.sizes.size(), 1u) << "only once";
}

TEST(SizableSheet, ThePageLeftSavesItsDataAndARefusalKeepsItShown)
{
    Sheet sheet(true);
    sheet.OnInitDialog();
    sheet.show();
    sheet.SetActivePage(0);
    sheet.SetActivePage(1);
    EXPECT_EQ(sheet.pages[0]->departures, 1);
    EXPECT_TRUE(sheet.pages[0]->isHidden());

    sheet.pages[1]->leavable = false;
    sheet.SetActivePage(0);
    // The single departure is the refused one: the page was asked, answered no and stayed.
    EXPECT_EQ(sheet.pages[1]->departures, 1);
    EXPECT_FALSE(sheet.pages[1]->isHidden());
    EXPECT_TRUE(sheet.pages[0]->isHidden());
    // The tab bar must go back to the page still shown, or the tab and the page would disagree.
    EXPECT_EQ(sheet.findChild<QTabBar*>()->currentIndex(), 1);
}

TEST(SizableSheet, ASheetBuiltFixedIgnoresSizeChanges)
{
    Sheet sheet(false);
    sheet.OnInitDialog();
    sheet.show();
    // Whatever the page heard at its activation is the base, so the test does not depend on that
    // number.
    const auto heard = sheet.pages[0]->sizes.size();
    sheet.resize(sheet.width() + 50, sheet.height() + 50);
    EXPECT_EQ(sheet.pages[0]->sizes.size(), heard);
    EXPECT_EQ(sheet.pages[0]->moved->pos(), QPoint(10, 10));
}

// A zoom view that records the wheel as it reaches it.
class RecordingZoom : public QWidget, public IVueZoom
{
  public:
    explicit RecordingZoom(QWidget* parent) : QWidget(parent) {}
    int Donne_ModeOutil() const override { return mode; }
    void Affecte_ModeOutil(int m) override { mode = m; }
    // Keeps the tool mode at the time of the call, since the page changes it for the wheel and
    // puts it back afterwards.
    void OnMouseWheel(unsigned, int delta, QPoint point) override { wheels.push_back({delta, point, mode}); }
    QWidget* Donne_Widget() override { return this; }
    struct Wheel
    {
        int delta;
        QPoint point;
        int modeDuring;
    };
    int mode = 1;
    std::vector<Wheel> wheels;
};

TEST(SizablePage, TheWheelReachesEachViewInItsOwnCoordinates)
{
    CPropertyPageSizable page;
    page.resize(400, 300);
    auto* left = new RecordingZoom(&page);
    left->setGeometry(0, 0, 100, 100);
    auto* right = new RecordingZoom(&page);
    right->setGeometry(200, 50, 100, 100);
    // The null entry stands between the two views, so the right one is reached only if the page
    // skips it and goes on.
    page.m_vVuesZoom = {left, nullptr, right};
    page.show();
    const QPoint screen = page.mapToGlobal(QPoint(250, 60));
    // The cursor is at (250, 60) in the page, over the right view. An angle delta of -120 is one
    // notch of a usual wheel towards the user.
    QWheelEvent wheel(QPointF(250, 60), QPointF(screen), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&page, &wheel);
    ASSERT_EQ(left->wheels.size(), 1u);
    ASSERT_EQ(right->wheels.size(), 1u);
    // The right view starts at (200, 50), so (250, 60) becomes (50, 10) there.
    EXPECT_EQ(right->wheels[0].point, QPoint(50, 10));
    // For the left view x = 250 lies outside its width of 100 and becomes 100, while y = 60 is
    // inside and stays.
    EXPECT_EQ(left->wheels[0].point, QPoint(100, 60)) << "clamped into the view";
    EXPECT_EQ(left->wheels[0].delta, -120);
    EXPECT_EQ(left->wheels[0].modeDuring, IVueZoom::OUTIL_ZOOM);
    EXPECT_EQ(left->mode, 1) << "the tool mode is put back";
}

TEST(SizablePage, TheMessageLineHidesItselfAndRestartsOnTheVirtualClock)
{
    using namespace std::chrono_literals;
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    platform::ClockParticipant participant;
    platform::MemoryMessageBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled(&box);
    // Sleeps 1 ms on the virtual clock, then lets Qt run what has become due. That millisecond
    // counts in the delays below.
    auto deliver = [&]
    {
        clock.sleep(1ms);
        QCoreApplication::processEvents();
    };
    CPropertyPageSizable page;
    auto* line = new QLabel(&page);
    // The page finds its message label by this id, so the label gets it before the page is
    // initialised.
    SetControlId(*line, 1500);
    page.Affecte_ControleCourant(1500);
    page.Affecte_MasquageAuto(true);
    page.show();
    line->hide();
    page.OnInitDialog();
    EXPECT_FALSE(line->isVisible()) << "auto-hide keeps the line hidden at first";
    page.AfficheMessage("first");
    EXPECT_TRUE(line->isVisible());
    clock.advance(4000ms);
    page.AfficheMessage("second");
    // With the 1 ms of deliver() this is 4999 ms after the second message but 8999 ms after the
    // first, so a delay still running from the first would have hidden the line. The next step
    // passes 5000 ms and the line goes.
    clock.advance(4998ms);
    deliver();
    EXPECT_TRUE(line->isVisible()) << "the second message restarted the delay";
    EXPECT_EQ(line->text(), "second");
    clock.advance(1ms);
    deliver();
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(line->text(), "");
    // One warning beep for each of the two messages, and none when the line hides.
    EXPECT_EQ(box.beeps(), (std::vector<UINT>{MB_ICONWARNING, MB_ICONWARNING}));
}

} // namespace
