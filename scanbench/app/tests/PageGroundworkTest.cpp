/*
 * Checks the groundwork the main sheet stands on: page activation, delivery of platform messages
 * and timers to a page, the Qt message pump and the page factory. Pages that keep a journal show
 * in which order the sheet calls them, and a virtual clock makes timer tests exact without real
 * waiting. The factory tests ask the program's own factory for pages by code or by class name and
 * check the class of what comes back.
 */
#include "app/BarreOnglets.h"
#include "app/FabriquePages.h"
#include "app/MonSheet.h"
#include "app/PompeMessagesQt.h"

#include "shell/TablePages.h"

#include "shell/PropertyPageSizable.h"

#include "diag/DiagnosticPageVue.h"
#include "pages/AcqMoyenneRGBPageVue.h"
#include "pages/CalibrationFilmPageVue.h"
#include "pages/CalibrationPageVue.h"
#include "pages/EmbarquePageVue.h"
#include "pages/NetteteRGBPageVue.h"
#include "pages/PasseVueApsPageVue.h"
#include "pages/PasseVueDiapoPageVue.h"
#include "pages/PasseVuePageVue.h"
#include "pages/PrnuRGBPageVue.h"
#include "pages/ProgPeripheriquePageVue.h"
#include "pages/ProgrammeEepromPageVue.h"
#include "pages/ScanPageVue.h"
#include "pages/ScanUserPageVue.h"
#include "pages/StatusPageVue.h"
#include "pages/TransfScsiPageVue.h"

#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/timer.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace
{

// A page that writes down what the sheet and its window tell it.
class JournalPage : public CPropertyPageMsg
{
  public:
    // Several pages may share one journal, which is what lets a test check the order of calls
    // across pages. It is held by reference and must outlive them.
    explicit JournalPage(std::string name, std::vector<std::string>& journal)
        : m_Name(std::move(name)), m_Journal(journal)
    {
    }

    bool OnInitDialog() override
    {
        m_Journal.push_back(m_Name + " init");
        // The base class still gets the call, so the page is initialised normally besides being
        // recorded.
        return CPropertyPageMsg::OnInitDialog();
    }
    bool OnSetActive() override
    {
        m_Journal.push_back(m_Name + " active");
        return true;
    }
    bool OnKillActive() override
    {
        // Returning false refuses to leave the page. The journal gets a different word for each
        // outcome, so a refusal can be told from a departure.
        m_Journal.push_back(m_Name + (refuses ? " refuses" : " left"));
        return !refuses;
    }

    bool refuses = false;
    std::vector<MSG> messages;
    std::vector<std::uintptr_t> timers;
    std::vector<std::thread::id> threads;

  protected:
    void OnMessage(const MSG& message) override
    {
        messages.push_back(message);
        // The thread is noted with each message, so a test can prove on which thread a
        // notification was handled.
        threads.push_back(std::this_thread::get_id());
    }
    // Kept apart from the messages, so a timer that also arrived as a plain message would show up.
    void OnTimer(std::uintptr_t id) override { timers.push_back(id); }

  private:
    std::string m_Name;
    std::vector<std::string>& m_Journal;
};

// The clock is declared before the object that installs it, so it is destroyed after being
// uninstalled.
class PageGroundwork : public ::testing::Test
{
  protected:
    // Lets due timers post, then hands their messages to the pages.
    void Deliver()
    {
        // Moves virtual time on by one millisecond, which tests must add to their own advances:
        // after 498 ms, one call brings the clock to 499.
        clock.sleep(1ms);
        QCoreApplication::processEvents();
    }

    platform::VirtualClock clock;
    platform::ScopedClock installed{clock};
    platform::ClockParticipant participant;
    std::vector<std::string> journal;
};

TEST_F(PageGroundwork, TheSheetInitialisesAPageWhenFirstShownAndTellsItEachActivation)
{
    CMonSheet sheet;
    JournalPage first("first", journal), second("second", journal);
    sheet.AddPage(&first, "First");
    sheet.AddPage(&second, "Second");
    // Adding the first page has already initialised and activated it. This move leaves it, then
    // initialises and activates the second; the repeated call below adds nothing, and the last two
    // moves activate pages without a second init.
    sheet.SetActivePage(1);
    sheet.SetActivePage(1);
    sheet.SetActivePage(0);
    sheet.SetActivePage(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first init", "first active", "first left", "second init",
                                                 "second active", "second left", "first active", "first left",
                                                 "second active"}));
    // The pages are locals declared after the sheet and so die before it, hence they are taken out
    // first. This comes after the comparison, so nothing the removal records can disturb it, and
    // the last index goes first so the other stays valid.
    sheet.RemovePage(1);
    sheet.RemovePage(0);
}

TEST_F(PageGroundwork, LeavingAPageThatRefusesKeepsItShown)
{
    CMonSheet sheet;
    JournalPage lamp("lamp", journal), other("other", journal);
    sheet.AddPage(&lamp, "Light Source");
    sheet.AddPage(&other, "Other");
    lamp.refuses = true;
    // Moves the tab ahead of the page, so that the refusal has something to put back. The two
    // calls together ask the page once, as the journal's single refusal shows.
    sheet.Donne_Onglets().Active(1);
    sheet.SetActivePage(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.Donne_Onglets().Donne_Actif(), 0) << "the tab goes back to the page kept";
    EXPECT_EQ(journal, (std::vector<std::string>{"lamp init", "lamp active", "lamp refuses"}));
    lamp.refuses = false;
    // With the refusal lifted, the same move succeeds, so the earlier attempt left nothing
    // blocked.
    sheet.SetActivePage(1);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    sheet.RemovePage(1);
    sheet.RemovePage(0);
}

TEST_F(PageGroundwork, ADriverNotificationPostedFromAnotherThreadReachesThePageOnTheGuiThread)
{
    JournalPage page("page", journal);
    std::thread driver([&] { PostMessageA(page.Donne_Fenetre(), WM_APP + 6, 0xC009, 5); });
    // Joining first guarantees that the message is posted. The list must still be empty after it:
    // posting from another thread only queues, and the page is called when this thread processes
    // its events.
    driver.join();
    EXPECT_TRUE(page.messages.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].message, static_cast<UINT>(WM_APP + 6));
    EXPECT_EQ(page.messages[0].wParam, 0xC009u);
    EXPECT_EQ(page.messages[0].lParam, 5);
    // The handler ran on the test's thread, not on the one that posted.
    EXPECT_EQ(page.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(page.timers.empty());
}

TEST_F(PageGroundwork, APlatformTimerOnThePagesWindowFollowsTheVirtualClock)
{
    JournalPage page("page", journal);
    ASSERT_NE(SetTimer(page.Donne_Fenetre(), 3, 500, nullptr), 0u);
    // 498 ms plus the one millisecond of Deliver makes 499, just short of the 500 ms period. The
    // next advance reaches 500 and Deliver 501, which gives exactly one tick.
    clock.advance(498ms);
    Deliver(); // 499 ms
    EXPECT_TRUE(page.timers.empty());
    clock.advance(1ms);
    Deliver();
    EXPECT_EQ(page.timers, std::vector<std::uintptr_t>{3});
    EXPECT_TRUE(page.messages.empty()) << "timers go to OnTimer only";
    // Stopped while the page's window and the virtual clock still exist.
    KillTimer(page.Donne_Fenetre(), 3);
}

TEST(GuiThreadPump, APendingQtEventGoesThroughThePlatformsPumpButWaitsThroughItsPainter)
{
    // A class local to a function cannot use Qt's signal macro, but overriding event is enough to
    // count posted events.
    class Receiver : public QObject
    {
      public:
        bool event(QEvent* event) override
        {
            if (event->type() == QEvent::User)
                ++received;
            return QObject::event(event);
        }
        int received = 0;
    } receiver;
    // Has to exist before the platform's pump is called, as it is what ties that pump to Qt's
    // events in this test.
    CPompeMessagesQt loop;
    // Qt takes ownership of a posted event and deletes it after delivery, so it has to come from
    // the heap.
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    EXPECT_EQ(receiver.received, 0);
    EXPECT_TRUE(platform::pump_one_message());
    EXPECT_EQ(receiver.received, 1);

    // A painting wait on the thread only paints: the event waits until the work asks for its messages.
    platform::VirtualClock clock;
    // On the virtual clock the painting wait below costs no real time.
    platform::ScopedClock installed(clock);
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    platform::sleep_painting(10);
    // Still one: the second event is pending, and only the explicit pump call after this delivers
    // it.
    EXPECT_EQ(receiver.received, 1);
    EXPECT_TRUE(platform::pump_one_message());
    EXPECT_EQ(receiver.received, 2);
}

TEST(GuiThreadPump, TheCloseRequestsWindowIsFoundWithoutMakingTheOthersNative)
{
    QWindow shown;
    shown.create();
    QWindow hidden;
    // A QWindow has no platform handle until it is created. Asking this one for its winId would
    // create it, which is what the search must avoid.
    ASSERT_EQ(hidden.handle(), nullptr);
    EXPECT_EQ(FenetreNative(shown.winId()), &shown);
    // An identifier that belongs to no window gives null. The last check then confirms that
    // neither search made the hidden window native.
    EXPECT_EQ(FenetreNative(shown.winId() + 1), nullptr);
    EXPECT_EQ(hidden.handle(), nullptr);
}

TEST(PageFactory, PagesAreMadeByCodeAndByClassName)
{
    CFabriquePages fabrique;
    fabrique.Enregistre(28, [] { return std::make_unique<QWidget>(); });
    fabrique.EnregistreClasse("CStatusPage", [] { return std::make_unique<QWidget>(); });
    // Codes and class names are registered separately, and asking for one that was not registered
    // yields null instead of an error.
    EXPECT_NE(fabrique.Cree(28), nullptr);
    EXPECT_EQ(fabrique.Cree(27), nullptr);
    EXPECT_EQ(fabrique.Cree(30), nullptr);
    EXPECT_NE(fabrique.CreeParNom("CStatusPage"), nullptr);
    EXPECT_EQ(fabrique.CreeParNom("CScanPage"), nullptr);
}

TEST(PageFactory, TheProgramMakesTheStatusPageForItsCodeAndItsClassName)
{
    const CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    // Both ways in must lead to the same page class.
    const auto byCode = fabrique.Cree(28);
    const auto byName = fabrique.CreeParNom("CStatusPage");
    EXPECT_NE(qobject_cast<CStatusPageVue*>(byCode.get()), nullptr);
    EXPECT_NE(qobject_cast<CStatusPageVue*>(byName.get()), nullptr);
}

TEST(PageFactory, TheDiagnosticPagesComeUnderTheirCodesAndSaveAtExit)
{
    const CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    for (const auto& [code, genre] : {std::pair{2, CDiagnosticPageVue::eGenre::Technicien},
                                      std::pair{3, CDiagnosticPageVue::eGenre::Production}})
    {
        const std::unique_ptr<QWidget> page = fabrique.Cree(code);
        const auto* diagnostic = qobject_cast<CDiagnosticPageVue*>(page.get());
        ASSERT_NE(diagnostic, nullptr) << code;
        EXPECT_EQ(diagnostic->Donne_Genre(), genre);
        // A cross cast from the widget to the save interface, which succeeds only if the page
        // implements both.
        EXPECT_NE(dynamic_cast<CDiagnosticSauvegarde*>(page.get()), nullptr) << "the exit finds its manager";
    }
}

TEST(PageFactory, TheSensorPagesComeUnderTheirCodes)
{
    const CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    // The page is a temporary that lives until the comparison is over, as long as the raw pointer
    // is needed.
    EXPECT_NE(qobject_cast<CTransfScsiPageVue*>(fabrique.Cree(12).get()), nullptr);
    EXPECT_NE(qobject_cast<CPrnuRGBPageVue*>(fabrique.Cree(23).get()), nullptr);
    EXPECT_NE(qobject_cast<CAcqMoyenneRGBPageVue*>(fabrique.Cree(24).get()), nullptr);
    EXPECT_NE(qobject_cast<CNetteteRGBPageVue*>(fabrique.Cree(25).get()), nullptr);
}

// Turns a class check into a plain function, so one table can hold checks for different page
// classes. A null page gives false, so a missing page fails too.
template <class Vue> bool EstVue(QWidget* page)
{
    return qobject_cast<Vue*>(page) != nullptr;
}

TEST(PageFactory, TheGateAndCalibrationPagesComeUnderTheirCodesAndTheirClassNames)
{
    struct Cas
    {
        int code;
        const char* nom;
        bool (*estVue)(QWidget*);
    };
    const Cas cas[] = {
        {1, "CCalibrationFilmPage", EstVue<CCalibrationFilmPageVue>},
        {16, "CPasseVuePage", EstVue<CPasseVuePageVue>},
        {17, "CPasseVueApsPage", EstVue<CPasseVueApsPageVue>},
        {18, "CPasseVueDiapoPage", EstVue<CPasseVueDiapoPageVue>},
        {26, "CCalibrationPage", EstVue<CCalibrationPageVue>},
    };
    const CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    for (const Cas& c : cas)
    {
        // Each row is checked by code and by name, so a page registered under one of them alone is
        // caught.
        EXPECT_TRUE(c.estVue(fabrique.Cree(c.code).get())) << c.code;
        EXPECT_TRUE(c.estVue(fabrique.CreeParNom(c.nom).get())) << c.nom;
    }
}

TEST(PageFactory, TheFirmwarePagesAreMadeByTheirCodesAndTheReadOnlyOneByItsClassNameOnly)
{
    const CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    EXPECT_NE(qobject_cast<CEmbarquePageVue*>(fabrique.Cree(0).get()), nullptr);
    EXPECT_NE(qobject_cast<CProgPeripheriquePageVue*>(fabrique.Cree(19).get()), nullptr);
    EXPECT_NE(qobject_cast<CProgrammeEepromPageVue*>(fabrique.Cree(21).get()), nullptr);
    EXPECT_NE(qobject_cast<CEmbarquePageTecVue*>(fabrique.CreeParNom("CEmbarquePageTec").get()), nullptr);
}

TEST(PageFactory, TheUserScanPageHasCodeFourAndTheScanTestPageOnlyItsClassName)
{
    const CFabriquePages fabrique = CFabriquePages::PagesScanBench();
    const auto user = fabrique.Cree(4);
    const auto test = fabrique.CreeParNom("CScanPage");
    EXPECT_NE(qobject_cast<CScanUserPageVue*>(user.get()), nullptr);
    EXPECT_NE(qobject_cast<CScanPageVue*>(test.get()), nullptr);
    // Goes through all the codes to prove that none leads to the scan test page. A code without a
    // page passes as well, since the cast of null is null.
    for (int code = 0; code < NB_CODES_PAGES; ++code)
    {
        const auto page = fabrique.Cree(code);
        EXPECT_EQ(qobject_cast<CScanPageVue*>(page.get()), nullptr) << code;
    }
}

} // namespace
