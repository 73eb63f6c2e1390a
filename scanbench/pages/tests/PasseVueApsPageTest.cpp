/*
 * Drives the APS page against a simulated scanner and checks what the operator sees, what goes
 * over the link and what is kept. A test presses a page method directly, feeds timer messages
 * through Pump when a mechanism is being followed, then compares page fields, message boxes, trace
 * lines, recorded exchanges and the simulator's state. Order matters when a failure is injected:
 * set before the press it hits the press's own command, set after it hits the follow. Boxes and
 * recorded traffic build up in the shared ScanBenchRoot until cleared, so a loop that compares
 * them per case clears them first. A second fixture runs the same page with no usable scanner.
 */
#include "pages/PasseVueApsPage.h"

#include "RegistresCpu.h"
#include "ScanBenchRoot.h"

#include "scanner/GestionDonnees.h"

#include "platform/timer.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace passevueapspagetest
{

using scannersim::SimCarrier;
using scannersim::SimMechanism;

// A command byte means nothing without its function: 0x10 is a register write under kControl and
// the second half of a register read under kStatus. A read takes two exchanges, kSpiRequest as a
// control and then kSpiRead as a status, and each can fail by itself.
constexpr std::uint8_t kSpiRequest = 0x11, kSpiRead = 0x10, kSpiWrite = 0x10;
constexpr std::uint8_t kFcType = 0x32, kFcVersion = 0x31, kFilmLevels = 0x38;
constexpr std::uint8_t kApsPower = 0x50, kApsSetpoints = 0x51, kApsEngage = 0x52, kApsP4 = 0x53,
                       kApsTimings = 0x54, kApsRemove = 0x57, kApsPosition = 0x58;
// These go with kStatus and reuse bytes of the control commands above: 0x52 engages as a control
// and reports the engagement as a status, while 0x54 sends the timings as a control but reports
// the removal as a status.
constexpr std::uint8_t kEngageState = 0x52, kP4State = 0x53, kRemovalState = 0x54;

// The page on the APS carrier holding a cartridge, its timers on a window of the test's.
class PasseVueApsPageTest : public ::testing::Test
{
  protected:
    // ClearTraffic comes last so that the exchanges of opening the scanner and building the page
    // are not counted by Sent. The trace is captured from before the page exists.
    PasseVueApsPageTest() : scanner(r.OpenScanner())
    {
        r.WaitCarrierGreeting();
        r.Sim().InsertCarrier(SimCarrier::Aps);
        r.Sim().SetCartridge(true);
        r.CaptureTrace();
        page = std::make_unique<CPasseVueApsPage>(scanner.get(), Ini());
        page->Affecte_Fenetre(fenetre);
        r.ClearTraffic();
    }
    ~PasseVueApsPageTest() override
    {
        // The destructor's body runs before any member is destroyed, so without this reset the
        // page would outlive the window whose handle it holds.
        page.reset();
        platform::WindowRegistry::instance().destroy(fenetre);
    }

    std::string Ini() const { return r.File("Parametres/scanbench.ini"); }
    // Valid only with an opened scanner, as here; a scanner that was never opened returns null,
    // which the second fixture checks.
    CGestionDonnees& Gestion() const { return *scanner->Donne_GestionDonnees(); }

    // Hands the page its timer ticks until none came for a second, or `most` were handed.
    int Pump(int most = 1000)
    {
        int ticks = 0;
        while (ticks < most)
        {
            // The one-second wait is how the end of a follow is noticed: a page that stopped its
            // timer sends no more messages, and the loop leaves with the count so far.
            const auto message = platform::WindowRegistry::instance().get(fenetre, std::chrono::seconds(1));
            if (!message)
                break;
            // Other messages are taken off the queue and dropped without counting, so `most`
            // limits timer ticks alone.
            if (message->message == WM_TIMER)
            {
                page->OnTimer(message->wParam);
                ++ticks;
            }
        }
        return ticks;
    }
    // Whether the timer still runs (and stops it, so that the test ends quietly).
    bool Running(std::uintptr_t id) { return platform::kill_timer(fenetre, id); }

    // The page's exchanges of one kind and command ("CTL 58") since the last ClearTraffic.
    int Sent(const std::string& start) const
    {
        int lines = 0;
        // rfind limited to position 0 can match only at the start of the line, so this is a prefix
        // test. Give the whole command, since "CTL 5" would count 50, 51, 52 and the rest
        // together.
        for (const std::string& line : r.recorders.at(0)->Lines())
            lines += line.rfind(start, 0) == 0 ? 1 : 0;
        return lines;
    }

    // Declaration order counts: r must exist before the scanner, which it opens in the
    // constructor's initialiser, and destruction in reverse order closes the scanner while r is
    // still there.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    HWND fenetre = platform::WindowRegistry::instance().create("aps");
    std::unique_ptr<CPasseVueApsPage> page;
};

TEST_F(PasseVueApsPageTest, TheStatusShowsTheCarrierAndEachBitOfItsStatusByte)
{
    // A case changes the simulator from a common starting state, then gives the carrier name and
    // the four flags as the page should show them.
    struct Case
    {
        const char* name;
        std::function<void(scannersim::SimScanner&, CScannerTq4400&)> setup;
        const char* type;
        // film, reel arm, cartridge, gate opened
        std::array<const char*, 4> fields;
    };
    const Case cases[] = {
        {"cartridge in", [](scannersim::SimScanner&, CScannerTq4400&) {}, "APS", {"0", "0", "1", "0"}},
        {"no cartridge",
         [](scannersim::SimScanner& sim, CScannerTq4400&) { sim.SetCartridge(false); },
         "APS",
         {"0", "0", "0", "0"}},
        {"gate opened",
         [](scannersim::SimScanner& sim, CScannerTq4400&) { sim.SetApsGateOpen(true); },
         "APS",
         {"0", "0", "1", "1"}},
        {"no answer (255)",
         [](scannersim::SimScanner& sim, CScannerTq4400& scanner)
         {
             // Cartridge out and gate open would normally read "0" and "1". The expected "1" and
             // "0" therefore prove that the page shows what an unanswered read gives and not the
             // simulator's real state.
             sim.SetCartridge(false);
             sim.SetApsGateOpen(true);
             // A failed ASSERT_TRUE leaves only this lambda; the loop still goes on to OnStatus
             // and its checks.
             ASSERT_TRUE(scanner.FC_Control_Reset(1));
         },
         "APS",
         {"0", "0", "1", "0"}},
        {"never valid",
         [](scannersim::SimScanner& sim, CScannerTq4400&)
         {
             sim.SetCartridge(false);
             // Far longer than the delay of 5 set at the start of each case, so the page gives up
             // waiting and shows the same flags as for no answer.
             sim.SetSpiAnswerDelay(2000);
         },
         "APS",
         {"0", "0", "1", "0"}},
        {"135 carrier, film seen",
         [](scannersim::SimScanner& sim, CScannerTq4400& scanner)
         {
             sim.InsertCarrier(SimCarrier::Film135);
             sim.SetFilmPresent(true);
             ASSERT_TRUE(scanner.SPI_Control_EcritureReg(kCarrier, 1, 128));
         },
         "135",
         {"1", "0", "1", "0"}},
        {"no carrier",
         [](scannersim::SimScanner& sim, CScannerTq4400&) { sim.InsertCarrier(SimCarrier::None); },
         "---",
         {"0", "0", "1", "0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Undoes whatever the previous case did, including a reset held by FC_Control_Reset(1), so
        // the cases do not depend on their order.
        r.Sim().SetApsGateOpen(false);
        r.Sim().SetSpiAnswerDelay(5);
        scanner->FC_Control_Reset(0);
        r.Sim().InsertCarrier(SimCarrier::Aps);
        r.Sim().SetCartridge(true);
        c.setup(r.Sim(), *scanner);
        // "?" is a value OnStatus does not produce in these cases, so a field it failed to write
        // could not pass by keeping the previous case's text.
        page->m_strFilm = page->m_strBras = page->m_strCartouche = page->m_strOuvert = "?";
        page->OnStatus();
        EXPECT_EQ(page->m_strType, c.type);
        EXPECT_FALSE(page->m_strVersion.empty());
        EXPECT_EQ((std::array<std::string, 4>{page->m_strFilm, page->m_strBras, page->m_strCartouche,
                                              page->m_strOuvert}),
                  (std::array<std::string, 4>{c.fields[0], c.fields[1], c.fields[2], c.fields[3]}));
    }
    scanner->FC_Control_Reset(0);
    // The boxes are not cleared between cases, so this one check covers them all: unanswered reads
    // and an empty carrier slot are shown as values, without a message.
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(PasseVueApsPageTest, AnInsertionFromTheCartridgeEndsSilentlyAndLeavesTheFilmOnTheReel)
{
    // A chosen threshold, so that the trace line checked below proves the stored value was used.
    Gestion().Affecte_SeuilDetectionFilmAps(131);
    page->OnInsere();
    // More than 10 ticks shows that the state was polled through several steps, and did not end on
    // the first reading.
    EXPECT_GT(Pump(), 10);
    // Tells the two ways out of Pump apart: had it stopped at its limit of 1000 ticks, the timer
    // would still be running here.
    EXPECT_FALSE(Running(CPasseVueApsPage::ID_TIMER_INSERTION));
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_TRUE(r.Traced("Programmation APS seuil detection=131", "-Inf ScanEngage"));
    EXPECT_TRUE(r.Traced("allumage led = 1 ok", "-Inf ScanEngage"));
    EXPECT_TRUE(r.Traced("Insertion...", "-Inf ScanEngage"));
    // The set-points and timings went first, the threshold and the LEDs before the command.
    EXPECT_EQ(Sent("CTL 51"), 3);
    // One exchange carries the timings, whereas the set-points above take three, one for each
    // entry of m_Consignes.
    EXPECT_EQ(Sent("CTL 54"), 1);
    EXPECT_EQ(Sent("CTL 52"), 1);
    // The arm reads "1" only once the film is engaged; in the status test it is "0" for each
    // carrier state tried.
    page->OnStatus();
    EXPECT_EQ(page->m_strBras, "1");
}

TEST_F(PasseVueApsPageTest, TheInsertionFollowStopsAtItsFirstMessage)
{
    // A step is a state and how long it lasts, with 0 meaning that it stays. In {{11, 300}, {17,
    // 0}} the follow passes through 11 without a message, then meets 17 and stops with an error.
    struct Case
    {
        const char* name;
        std::vector<scannersim::SimStateStep> steps; // empty: the normal sequence
        SimCarrier carrier;
        bool failRead;
        std::vector<std::string> boxes;
        bool running;
    };
    const Case cases[] = {
        {"state 17", {{11, 300}, {17, 0}}, SimCarrier::Aps, false, {"Error while insertion"}, false},
        {"not an APS gate", {}, SimCarrier::Film135, false, {"The gate is not an APS gate"}, false},
        {"failed read", {}, SimCarrier::Aps, true, {"Error while receiving insertion status"}, false},
        {"state 11 held", {{11, 0}}, SimCarrier::Aps, false, {}, true},
        {"an unnamed state held", {{6, 0}}, SimCarrier::Aps, false, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        r.box.clear();
        r.Sim().InsertCarrier(c.carrier);
        r.Sim().SetCartridge(c.carrier == SimCarrier::Aps);
        if (!c.steps.empty())
            r.Sim().ScriptMechanism(SimMechanism::ApsEngage, c.steps);
        page->OnInsere();
        // Injected after OnInsere so that the failure meets a tick's status read, with the
        // insertion already started.
        if (c.failRead)
            r.Sim().FailCommand(kStatus, kEngageState);
        // A held state would keep the timer going for good, so the ticks are limited to 40. The
        // cases that stop leave earlier, after a second without a tick.
        Pump(40);
        EXPECT_EQ(r.Boxes(), c.boxes);
        // This also kills the timer of the held cases, which would otherwise tick on into the next
        // case.
        EXPECT_EQ(Running(CPasseVueApsPage::ID_TIMER_INSERTION), c.running);
        // A tick already on its way when the follow stopped changes nothing.
        page->OnTimer(CPasseVueApsPage::ID_TIMER_INSERTION);
        EXPECT_EQ(r.Boxes(), c.boxes);
    }
}

TEST_F(PasseVueApsPageTest, PartialAndTotalRemovalsAreFollowedToTheirEnd)
{
    struct Case
    {
        // The combo picks the command: 0 sends 58, the partial removal that keeps the film, and 1
        // sends 57, the total one that does not.
        int combo;
        const char* command;
        bool filmKept;
    };
    for (const Case& c : {Case{0, "CTL 58", true}, Case{1, "CTL 57", false}})
    {
        SCOPED_TRACE(c.command);
        // Set again on each pass because the removal itself changes it; the final check would mean
        // nothing if the film were already absent.
        r.Sim().SetFilmPresent(true);
        r.ClearTraffic();
        page->m_nDegagement = c.combo;
        page->OnRetire();
        EXPECT_EQ(Sent(c.command), 1);
        EXPECT_GT(Pump(), 5);
        EXPECT_FALSE(Running(CPasseVueApsPage::ID_TIMER_RETRAIT));
        EXPECT_TRUE(r.Boxes().empty());
        EXPECT_TRUE(r.Traced("Programmation APS seuil detection=", "-Inf ScanDegage"));
        EXPECT_TRUE(r.Traced("Removing the film... 105", "-Inf ScanDegage"));
        EXPECT_EQ(r.Sim().State().filmPresent, c.filmKept);
    }
}

TEST_F(PasseVueApsPageTest, TheRemovalFollowStopsAtItsFirstMessage)
{
    // The combo and the mechanism must agree, 0 with ApsPosition and 1 with ApsDisengage, or the
    // script would be put on a mechanism that the press does not start.
    struct Case
    {
        const char* name;
        int combo;
        SimMechanism mechanism;
        std::vector<scannersim::SimStateStep> steps;
        SimCarrier carrier;
        bool failRead;
        std::vector<std::string> boxes;
        bool running;
    };
    const Case cases[] = {
        {"total, state 2",
         1,
         SimMechanism::ApsDisengage,
         {{150, 300}, {2, 0}},
         SimCarrier::Aps,
         false,
         {"Error during film removal"},
         false},
        {"partial, state 2",
         0,
         SimMechanism::ApsPosition,
         {{2, 0}},
         SimCarrier::Aps,
         false,
         {"Error during film removal"},
         false},
        {"not an APS gate",
         1,
         SimMechanism::ApsDisengage,
         {},
         SimCarrier::Film135,
         false,
         {"The gate is not an APS gate"},
         false},
        {"failed read",
         1,
         SimMechanism::ApsDisengage,
         {},
         SimCarrier::Aps,
         true,
         {"Error while receiving insertion status"},
         false},
        {"199 held", 1, SimMechanism::ApsDisengage, {{199, 0}}, SimCarrier::Aps, false, {}, true},
        {"200 held", 0, SimMechanism::ApsPosition, {{200, 0}}, SimCarrier::Aps, false, {}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        r.box.clear();
        r.Sim().InsertCarrier(c.carrier);
        r.Sim().SetCartridge(true);
        if (!c.steps.empty())
            r.Sim().ScriptMechanism(c.mechanism, c.steps);
        page->m_nDegagement = c.combo;
        page->OnRetire();
        // As for the insertion, the failure is set after the press, so it is the follow's read of
        // the removal state that fails.
        if (c.failRead)
            r.Sim().FailCommand(kStatus, kRemovalState);
        Pump(40);
        EXPECT_EQ(r.Boxes(), c.boxes);
        EXPECT_EQ(Running(CPasseVueApsPage::ID_TIMER_RETRAIT), c.running);
    }
    EXPECT_TRUE(r.Traced("Removing the film... 199", "-Inf ScanDegage"));
    // 199 and 200 are the two sides of a limit: both leave the follow running without a message,
    // but only 199 is traced as progress.
    EXPECT_FALSE(r.Traced("Removing the film... 200"));
}

TEST_F(PasseVueApsPageTest, AFailedRegisterWriteStopsTheInsertBeforeTheCommand)
{
    struct Case
    {
        std::uint32_t skip; // register writes let through first
        const char* trace;
    };
    // OnInsere writes the detection threshold first and the LED second. Skipping 0 writes fails
    // the threshold, skipping 1 lets it through and fails the LED, and the trace tells which one
    // it was.
    for (const Case& c :
         {Case{0, "Programmation APS seuil detection=128 failed"}, Case{1, "allumage led = 1 failed"}})
    {
        SCOPED_TRACE(c.trace);
        r.box.clear();
        r.ClearTraffic();
        Gestion().Affecte_SeuilDetectionFilmAps(128);
        r.Sim().FailCommandAfter(kControl, kSpiWrite, c.skip);
        page->OnInsere();
        // Exactly one message: the first failed write ends the insertion, so no later step adds
        // its own.
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Error while writing register"});
        EXPECT_TRUE(r.Traced(c.trace, "#ERR ScanEngage"));
        // The engage command must not go out with the threshold or LED unset, as the mechanism
        // would then start on an incomplete preparation.
        EXPECT_EQ(Sent("CTL 52"), 0);
        EXPECT_FALSE(Running(CPasseVueApsPage::ID_TIMER_INSERTION));
    }
}

TEST_F(PasseVueApsPageTest, EachFailedCommandShowsItsMessage)
{
    // Function and command together choose the exchange to fail; the page method is held as a
    // member pointer, so one loop can press them all.
    struct Case
    {
        void (CPasseVueApsPage::*press)();
        std::uint32_t function;
        std::uint8_t command;
        const char* message;
    };
    const Case cases[] = {
        {&CPasseVueApsPage::OnStatus, kStatus, kFcType, "Error during film ejection"},
        {&CPasseVueApsPage::OnStatus, kStatus, kFcVersion, "Error during film ejection"},
        {&CPasseVueApsPage::OnStatus, kControl, kSpiRequest, "Error while reading (CONTROL)"},
        {&CPasseVueApsPage::OnStatus, kStatus, kSpiRead, "Error while reading (STATUS)"},
        {&CPasseVueApsPage::OnRechercheP4, kControl, kApsP4, "Error during P4 seek"},
        {&CPasseVueApsPage::OnEcritConsignes, kControl, kApsSetpoints, "Error while writing APS setpoints"},
        {&CPasseVueApsPage::OnStart, kControl, kApsPower, "Error while starting APS motor"},
        {&CPasseVueApsPage::OnStop, kControl, kApsPower, "Error while stopping APS motor"},
        {&CPasseVueApsPage::OnEcritRegistre, kControl, kSpiWrite, "Error while writing register"},
        {&CPasseVueApsPage::OnTimingsCCD, kControl, kApsTimings, "Error while sending CCD timings"},
        {&CPasseVueApsPage::OnInsere, kControl, kApsEngage, "Error while sending Insert command"},
        {&CPasseVueApsPage::OnNiveauxArret, kStatus, kFilmLevels, "Error FC_Status_NiveauxFilm"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        r.box.clear();
        // The failure has to be used up by this single press. Were it to last, the third OnStatus
        // case would stop at the carrier type again and show the first case's message.
        r.Sim().FailCommand(c.function, c.command);
        (page.get()->*c.press)();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
    }
    // The OnInsere case got as far as sending its command, and its refusal must leave no follow
    // behind.
    EXPECT_FALSE(Running(CPasseVueApsPage::ID_TIMER_INSERTION));
    // The removal's two commands, by the combo.
    for (const auto& [combo, command, message] :
         {std::tuple{0, kApsPosition, "Error MT_APS_Control_PositionneAPS()"},
          std::tuple{1, kApsRemove, "Error MT_APS_Control_Degage()"}})
    {
        r.box.clear();
        page->m_nDegagement = combo;
        r.Sim().FailCommand(kControl, command);
        page->OnRetire();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{message});
        EXPECT_FALSE(Running(CPasseVueApsPage::ID_TIMER_RETRAIT));
    }
}

// The seek takes time on the simulated clock: read at once it is "ko", and "OK" once a second has
// been advanced. State 2 is shown apart, as a timeout.
TEST_F(PasseVueApsPageTest, ThePositionFourSeekAndItsState)
{
    page->OnRechercheP4();
    page->OnEtatP4();
    EXPECT_EQ(page->m_strP4, "ko");
    r.clock.advance(std::chrono::seconds(1));
    page->OnEtatP4();
    EXPECT_EQ(page->m_strP4, "OK");
    r.Sim().ScriptStatus(kP4State, {2});
    page->OnEtatP4();
    EXPECT_EQ(page->m_strP4, "ko TIMEOUT");
    // A failed read still shows the state, as nothing read.
    r.Sim().FailCommand(kStatus, kP4State);
    // The marker shows that the field is rewritten even when the read fails. "ko", and not the
    // earlier "ko TIMEOUT", shows that the last state read is not reused.
    page->m_strP4 = "?";
    page->OnEtatP4();
    EXPECT_EQ(page->m_strP4, "ko");
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Error while reading P4 status"});
}

TEST_F(PasseVueApsPageTest, SetPointsAndTimingsAreStoredAndSent)
{
    // Distinct values in different entries, so that entries sent or stored under the wrong index
    // would be noticed.
    page->m_Consignes[2].PV_KI = 12345;
    page->m_Consignes[0].APS_COURANT_HAUT_MAX = 77;
    page->m_Timings.dwLogG = 321;
    page->m_nResolutionCCD = 4;
    page->OnEcritConsignes();
    page->OnTimingsCCD();
    for (int i = 0; i < 3; ++i)
    {
        // Compares raw memory, so the layout of the page's structure is also what goes over the
        // link: reordering its fields or changing their sizes changes what the scanner receives.
        EXPECT_EQ(std::memcmp(r.Sim().State().apsSetpoints[std::size_t(i)].data(),
                              &page->m_Consignes[std::size_t(i)], 52),
                  0)
            << i;
        // Sending also updates the scanner's parameter set, which must match the page byte for
        // byte.
        const ConsignesPVAps stored = Gestion().Donne_ConsignesPVAps(i);
        EXPECT_EQ(std::memcmp(&stored, &page->m_Consignes[std::size_t(i)], 52), 0) << i;
    }
    EXPECT_EQ(r.Sim().State().apsTimingsResolution, 4);
    // dwLogG is the sixth value of the timings as sent, hence index 5.
    EXPECT_EQ(r.Sim().State().apsTimings[5], 321u);
    EXPECT_EQ(Gestion().Donne_ResolutionAps(), 4);
    EXPECT_EQ(Gestion().Donne_TimingsAps().dwLogG, 321u);
    // The register write sends the low byte to the chosen register.
    page->m_nRegistre = 3;
    // 0x1A5 does not fit in a byte: only 0xA5 is kept. The value goes in the high byte and the
    // register in the low one, so 0xA5 * 256 + 3 = 42243, the p2 expected below.
    page->m_nValeurRegistre = 0x1A5;
    page->OnEcritRegistre();
    page->m_nDirectionMoteur = 1;
    page->OnStart();
    EXPECT_TRUE(r.Sim().State().apsMotorOn);
    page->OnStop();
    EXPECT_FALSE(r.Sim().State().apsMotorOn);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{});
    std::vector<std::string> writes;
    for (const std::string& line : r.recorders.at(0)->Lines())
        if (line.rfind("CTL 10", 0) == 0)
            writes.push_back(line);
    // The traffic has not been cleared since the fixture was built, so a single write also shows
    // that the set-points, timings and motor commands do not go through the register write. The
    // ASSERT protects writes[0].
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_NE(writes[0].find("p1=0 p2=42243 "), std::string::npos) << writes[0];
}

TEST_F(PasseVueApsPageTest, TheFilmLevelsAreDrawnAcrossTheAreaAndInsideIt)
{
    std::vector<std::uint32_t> levels(20, 100);
    // The lowest and highest levels sit at the two ends, so the first and last points must land in
    // opposite corners of the area.
    levels[0] = 0;
    levels[10] = 51;
    levels[19] = 255;
    r.Sim().SetFilmLevels(levels);
    page->Affecte_ZoneNiveaux(CRect(10, 20, 110, 70));
    page->OnNiveauxInstantane();
    EXPECT_TRUE(r.Boxes().empty());
    EXPECT_EQ(page->m_FondNiveaux, CRect(10, 20, 110, 70));
    ASSERT_EQ(page->m_PointsNiveaux.size(), 20u);
    // Positions 0 to 1900 over the columns 10..109, levels 0 to 255 over the rows 69..20.
    EXPECT_EQ(page->m_PointsNiveaux[0], CPoint(10, 69));
    // Position 1000 of 1900 over 99 column steps gives 52.1, cut to 52, so x = 10 + 52 = 62. Level
    // 51 of 255 over 49 row steps gives 9.8, cut to 9, so y = 69 - 9 = 60, upwards from the
    // bottom.
    EXPECT_EQ(page->m_PointsNiveaux[10], CPoint(62, 60));
    EXPECT_EQ(page->m_PointsNiveaux[19], CPoint(109, 20));
    EXPECT_EQ(page->m_PointsNiveaux[1], CPoint(15, 50));
    // The right and bottom edges are outside the rectangle, which is why the scaling uses width -
    // 1 and height - 1: a full-scale point at x = 110 or a zero level at y = 70 would fall out.
    const CRect& fond = page->m_FondNiveaux;
    for (const CPoint& point : page->m_PointsNiveaux)
        EXPECT_TRUE(point.x >= fond.left && point.x < fond.right && point.y >= fond.top &&
                    point.y < fond.bottom)
            << point.x << ", " << point.y;
}

TEST_F(PasseVueApsPageTest, FilmLevelsAllAtOnePositionAreNoData)
{
    // With equal positions the span to scale by is zero, and dividing by it is what the page has
    // to avoid.
    r.Sim().SetFilmLevelPositions(std::vector<std::uint32_t>(20, 4242));
    page->Affecte_ZoneNiveaux(CRect(0, 0, 100, 100));
    page->OnNiveauxArret();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Error : no data FC_Status_NiveauxFilm()"});
    EXPECT_TRUE(page->m_PointsNiveaux.empty());
    // The area was given before the press, so an empty background means that nothing at all is to
    // be drawn, not even the frame.
    EXPECT_TRUE(page->m_FondNiveaux.IsRectEmpty());
}

TEST_F(PasseVueApsPageTest, PositionsFarApartStillFallInsideTheArea)
{
    std::vector<std::uint32_t> positions(20, 0);
    // Multiplied by the 999 column steps, such a position goes far beyond 32 bits, and it is also
    // above the signed range. The scaling has to hold both.
    positions[19] = 0xFFFFFFF0u;
    positions[5] = 0x80000000u;
    r.Sim().SetFilmLevelPositions(positions);
    page->Affecte_ZoneNiveaux(CRect(10, 10, 1010, 210));
    page->OnNiveauxArret();
    ASSERT_EQ(page->m_PointsNiveaux.size(), 20u);
    EXPECT_EQ(page->m_PointsNiveaux[19].x, 1009);
    // 0x80000000 is just over half of the span: 999 * 0.5 gives slightly more than 499.5, cut to
    // 499.
    EXPECT_EQ(page->m_PointsNiveaux[5].x, 10 + 499);
    EXPECT_EQ(page->m_PointsNiveaux[0].x, 10);
}

TEST_F(PasseVueApsPageTest, TheSettingsAreWrittenWhenTheWindowIsDestroyed)
{
    // The shipped defaults on a file that has none.
    CPasseVueApsPage neuve(scanner.get(), r.File("Parametres/aps.ini"));
    EXPECT_EQ(neuve.m_Consignes[1].APS_PWM_INIT_BAS, 80);
    EXPECT_EQ(neuve.m_Consignes[1].PV_DIRECTION, 1);
    // Defaults differ from one entry to another, so the entries cannot share a single default.
    EXPECT_EQ(neuve.m_Consignes[0].PV_DIRECTION, 0);
    EXPECT_EQ(neuve.m_Consignes[2].APS_COURANT_HAUT_MAX, 120);
    EXPECT_EQ(neuve.m_Timings.dwTgF, 100u);
    EXPECT_EQ(neuve.m_nResolutionCCD, 8);

    neuve.m_Consignes[1].PV_KD = 4321;
    // Above 2147483647, the signed 32-bit maximum, so the value comes back intact only if it is
    // written and read as unsigned.
    neuve.m_Timings.dwLogB = 3000000000u;
    neuve.m_nResolutionCCD = 2;
    // Called directly, as this page has no window. It saves to the ini file and also hands the
    // set-points to the scanner's parameter set.
    neuve.OnDestroy();
    EXPECT_EQ(Gestion().Donne_ConsignesPVAps(1).PV_KD, 4321);
    CPasseVueApsPage relue(scanner.get(), r.File("Parametres/aps.ini"));
    EXPECT_EQ(relue.m_Consignes[1].PV_KD, 4321);
    // Settings nobody changed must come back too, after the whole set has been written.
    EXPECT_EQ(relue.m_Consignes[1].APS_PWM_INIT_BAS, 80);
    EXPECT_EQ(relue.m_Timings.dwLogB, 3000000000u);
    EXPECT_EQ(relue.m_nResolutionCCD, 2);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{});
}

// Without a scanner: none at all (the page built outside a run), or the one the program keeps when the
// operator works on without the scanner it could not open, which has no parameter set.
class PasseVueApsPageSansScannerTest : public ::testing::TestWithParam<bool>
{
  protected:
    // The parameter chooses between two states that the page must survive: false leaves the
    // pointer null, true gives a real object that was never opened and whose
    // Donne_GestionDonnees() is null. A check on the scanner pointer alone is not enough.
    PasseVueApsPageSansScannerTest()
    {
        if (GetParam())
        {
            scanner = std::make_unique<CScannerTq4400>(nullptr, "TQ4400 absent", ServicesScannerTq4400());
            // EXPECT and not ASSERT, because a fatal assertion returns from its function and
            // GoogleTest does not allow that in a constructor.
            EXPECT_FALSE(scanner->EstOuvert());
            EXPECT_EQ(scanner->Donne_GestionDonnees(), nullptr);
        }
    }
    // Only the window is left to destroy: the page that used it is local to the test and already
    // gone.
    ~PasseVueApsPageSansScannerTest() override { platform::WindowRegistry::instance().destroy(fenetre); }

    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    HWND fenetre = platform::WindowRegistry::instance().create("aps");
};

TEST_P(PasseVueApsPageSansScannerTest, EveryCommandSaysItFailedAndTheSettingsAreStillKept)
{
    const std::string ini = r.File("Parametres/scanbench.ini");
    struct Case
    {
        void (CPasseVueApsPage::*press)();
        std::vector<std::string> boxes;
    };
    // An insertion or removal tries both preparation steps even when the first fails, then gives
    // up: two messages, and none about a register or the command itself.
    const std::vector<std::string> preparation = {"Error while writing APS setpoints",
                                                  "Error while sending CCD timings"};
    const Case cases[] = {
        {&CPasseVueApsPage::OnStatus, {"Error during film ejection"}},
        {&CPasseVueApsPage::OnRechercheP4, {"Error during P4 seek"}},
        {&CPasseVueApsPage::OnEtatP4, {"Error while reading P4 status"}},
        {&CPasseVueApsPage::OnEcritConsignes, {"Error while writing APS setpoints"}},
        {&CPasseVueApsPage::OnStart, {"Error while starting APS motor"}},
        {&CPasseVueApsPage::OnStop, {"Error while stopping APS motor"}},
        {&CPasseVueApsPage::OnEcritRegistre, {"Error while writing register"}},
        {&CPasseVueApsPage::OnTimingsCCD, {"Error while sending CCD timings"}},
        {&CPasseVueApsPage::OnInsere, preparation},
        {&CPasseVueApsPage::OnRetire, preparation},
        {&CPasseVueApsPage::OnNiveauxArret, {"Error FC_Status_NiveauxFilm"}},
        {&CPasseVueApsPage::OnNiveauxInstantane, {"Error FC_Status_NiveauxFilm"}},
    };
    {
        CPasseVueApsPage page(scanner.get(), ini);
        page.Affecte_Fenetre(fenetre);
        for (const Case& c : cases)
        {
            r.box.clear();
            (page.*c.press)();
            // front() needs at least one expected message in each case, which holds since no press
            // succeeds without a scanner.
            EXPECT_EQ(r.Boxes(), c.boxes) << c.boxes.front();
        }
        // Neither an insertion nor a removal was followed.
        EXPECT_FALSE(platform::kill_timer(fenetre, CPasseVueApsPage::ID_TIMER_INSERTION));
        EXPECT_FALSE(platform::kill_timer(fenetre, CPasseVueApsPage::ID_TIMER_RETRAIT));
        page.m_Consignes[2].PV_KI = 12345;
        page.m_nResolutionCCD = 4;
        // Saving must not depend on the scanner: with no parameter set to update, the ini file
        // still gets the values.
        page.OnDestroy();
    }
    // Built after the first page has been destroyed, so the values can only have come through the
    // file.
    const CPasseVueApsPage relue(scanner.get(), ini);
    EXPECT_EQ(relue.m_Consignes[2].PV_KI, 12345);
    EXPECT_EQ(relue.m_nResolutionCCD, 4);
}

INSTANTIATE_TEST_SUITE_P(SansScanner, PasseVueApsPageSansScannerTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "ScannerNeverOpened" : "NoScannerObject"; });

} // namespace passevueapspagetest
