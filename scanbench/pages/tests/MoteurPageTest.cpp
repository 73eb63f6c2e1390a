/*
 * Drives CMoteurPage as its dialog would, by filling m_Champs and calling the handlers, against a
 * simulated scanner. Results are read from the simulator's state, the ini section, the recorded
 * message boxes, the files written in the root folder and the graph. The fixture writes the
 * setpoint section first, then attaches graph and timer, then calls OnInitDialog, which loads the
 * table. No timer really runs: the callback notes whether it was asked for, and the tests call
 * OnTimer themselves, one call per trial of the automatic setting.
 */
#include "pages/MoteurPage.h"
#include "pages/MoteurGraph.h"

#include "ScanBenchRoot.h"

#include "graph/GraphModel.h"
#include "scanner/GestionDonnees.h"

#include "platform/clock.h"
#include "platform/profile.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace
{

constexpr std::uint8_t kAcexWrite = 0x70;
const char* const kSection = "CONSIGNES_PAGE_MOTEUR";

TEST(ConsignesMoteurTest, AKeyAndItsValueMakeARecord)
{
    struct Case
    {
        const char* key;
        const char* value;
        bool read;
        SConsigneMoteur record;
    };
    // The key's prefix gives the first field: SCANHR 1, SCANMR 2, PRESCANHR 4, PRESCANMR 8. Case
    // does not matter, nor does the order of the values, but a missing one, as in "PWM=40;KI=1",
    // makes the whole record unreadable, and so does an unknown prefix.
    const Case cases[] = {
        {"SCANHR_0250", "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12", true, {1, 250, 40, 2000, 20, 300, 12}},
        {"PRESCANHR_0250", "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12", true, {4, 250, 40, 2000, 20, 300, 12}},
        {"prescanmr_0007", "pwm=1;ki=2;kp=3;kd=4;debutit=5", true, {8, 7, 1, 2, 3, 4, 5}},
        {"ScanMR_1200", "DEBUTIT=5;KD=4;KP=3;KI=2;PWM=1", true, {2, 1200, 1, 2, 3, 4, 5}},
        {"SCANHR_0250", "PWM=40;KI=1", false, {}},
        {"FASTSCAN_0250", "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12", false, {}},
        {"SCANHR_0250", "---", false, {}},
    };
    for (const Case& c : cases)
    {
        SConsigneMoteur record;
        EXPECT_EQ(CConsignesMoteur::Lit(c.key, c.value, record), c.read) << c.key << " " << c.value;
        // The record is compared after a successful read alone; the empty one listed for the
        // refused cases is a filler.
        if (c.read)
        {
            EXPECT_EQ(record, c.record) << c.key;
        }
    }
    // The same record as the third case above, so writing is shown to undo reading. The key pads
    // the setpoint to four digits, 7 becoming 0007, and the names come out in capitals in a fixed
    // order.
    const SConsigneMoteur saved{8, 7, 1, 2, 3, 4, 5};
    EXPECT_EQ(CConsignesMoteur::Cle(saved), "PRESCANMR_0007");
    EXPECT_EQ(CConsignesMoteur::Valeur(saved), "PWM=1;KI=2;KP=3;KD=4;DEBUTIT=5");
}

class MoteurPageTest : public ::testing::Test
{
  protected:
    MoteurPageTest()
        : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")),
          page(scanner.get(), ini, r.root.path().string())
    {
        r.WaitCarrierGreeting();
        // Chosen to tell the rules apart: 250 exists in two configurations with different PWM
        // values, 0100 lacks three values and cannot be read, and 250 stands before 120 so that
        // table order differs from numeric order.
        Write({{"PRESCANHR_0250", "PWM=50;KI=2000;KP=20;KD=300;DEBUTIT=12"},
               {"SCANHR_0250", "PWM=40;KI=2000;KP=20;KD=300;DEBUTIT=12"},
               {"SCANHR_0100", "PWM=9;KI=1"},
               {"SCANHR_0120", "PWM=30;KI=1000;KP=10;KD=100;DEBUTIT=7"}});
        page.Affecte_Graphe(&chart);
        page.Affecte_Minuterie([this](bool marche) { timer = marche; });
        page.OnInitDialog();
    }
    void Write(const std::vector<std::pair<std::string, std::string>>& keys) const
    {
        // The section is emptied first, so the keys given are its whole content, in the order
        // given.
        platform::profile_delete_section(ini, kSection);
        for (const auto& [key, value] : keys)
            platform::profile_write(ini, kSection, key, value.c_str());
    }
    std::string Read(const char* name) const { return testsupport::read_file(r.root.path() / name); }
    // The lines a dump file holds for these values.
    static std::string Lines(const std::vector<std::uint32_t>& values)
    {
        std::string lines;
        // The cast to int makes values from 0x80000000 up print as negative numbers: 0xFFFFFFFF is
        // written -1.
        for (std::size_t i = 0; i < values.size(); ++i)
            lines += std::to_string(i) + "\t" + std::to_string(static_cast<int>(values[i])) + "\n";
        return lines;
    }
    CMoteurPage::SBloc SimBlock() const
    {
        CMoteurPage::SBloc block;
        // The simulator keeps the setpoints as raw bytes. They are copied into the block rather
        // than read through a cast pointer, which would depend on their alignment; SBloc must stay
        // trivially copyable for this.
        std::memcpy(&block, r.Sim().State().motorSetpoints.data(), sizeof block);
        return block;
    }

    // Declaration order matters here: the scanner and the ini path come from r, and the page uses
    // the scanner, the ini path, the chart and the timer flag. As the last member it is built
    // after them and destroyed before them.
    ScanBenchRoot r;
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
    GraphModel graph{CMoteurGraph::NB_COURBES};
    CMoteurGraph chart{graph};
    bool timer = false;
    CMoteurPage page;
};

TEST_F(MoteurPageTest, TheConfigurationListsItsSetpointsInTableOrder)
{
    EXPECT_EQ(page.Donne_Consignes(), (std::vector<int>{250, 120})) << "the unreadable key is skipped";
    EXPECT_EQ(page.m_Champs.consigne, "250");
    EXPECT_EQ(page.m_Champs.pwmInitial, 40);
    // Index 2 lists the PRESCANHR records. Their setpoint 250 looks like the one already shown, so
    // the PWM, 50 instead of 40, is what proves the change.
    page.m_Champs.configuration = 2;
    page.OnChangeConfiguration();
    EXPECT_EQ(page.Donne_Consignes(), std::vector<int>{250});
    EXPECT_EQ(page.m_Champs.pwmInitial, 50);
    // Index 1 is SCANMR, which has no record in this table; the setpoint field then shows question
    // marks instead of keeping the previous 250.
    page.m_Champs.configuration = 1;
    page.OnChangeConfiguration();
    EXPECT_EQ(page.m_Champs.consigne, "????");
}

TEST_F(MoteurPageTest, ANewSetpointIsRecordedSelectedAndSavedOnLeaving)
{
    // KI, KD and DEBUTIT are left as the selected record 250 filled them in, which is why the new
    // record is saved with 2000, 300 and 12.
    page.m_Champs.consigne = "300";
    page.m_Champs.pwmInitial = 60;
    page.m_Champs.kp = 30;
    page.OnNouvelleConsigne();
    EXPECT_EQ(page.Donne_Consignes(), (std::vector<int>{250, 120, 300}));
    EXPECT_EQ(page.m_Champs.selection, 2);
    EXPECT_EQ(page.m_Champs.consigne, "300");
    // Recording 300 a second time must change the entry in place: the list stays at three and the
    // saved KP is 35, not 30.
    page.m_Champs.kp = 35;
    page.OnNouvelleConsigne();
    EXPECT_EQ(page.Donne_Consignes().size(), 3u) << "the same setpoint is replaced";
    ASSERT_TRUE(page.OnKillActive());
    // Leaving the page rewrites the section from the records in memory. SCANHR_0100, which could
    // not be read, is therefore gone, and the new key comes last.
    EXPECT_EQ(platform::profile_keys(ini, kSection),
              (std::vector<std::string>{"PRESCANHR_0250", "SCANHR_0250", "SCANHR_0120", "SCANHR_0300"}));
    EXPECT_EQ(platform::profile_read(ini, kSection, "SCANHR_0300").value_or(""),
              "PWM=60;KI=2000;KP=35;KD=300;DEBUTIT=12");
}

TEST_F(MoteurPageTest, ClearingASetpointAsksFirst)
{
    // The refusal comes first: if it erased 120 all the same, the second round could not ask about
    // 120 again.
    for (const int answer : {IDNO, IDYES})
    {
        // The list is refilled whatever the answer, its first entry selected.
        page.m_Champs.selection = 1;
        page.OnChangeConsigne();
        r.box.clear();
        r.box.queueAnswer(answer);
        page.OnEffaceConsigne();
        ASSERT_EQ(r.Boxes(),
                  std::vector<std::string>{"Do you want to erase this setpoint : [ScanHR] [120] ?"});
    }
    EXPECT_EQ(page.Donne_Consignes(), std::vector<int>{250});
}

TEST_F(MoteurPageTest, TheTableIsReadAgainOnActivation)
{
    // Replaces the whole section behind the page's back, so the three earlier records must vanish
    // from the page as well.
    Write({{"SCANMR_0080", "PWM=1;KI=2;KP=3;KD=4;DEBUTIT=5"}});
    page.m_Champs.configuration = 1;
    ASSERT_TRUE(page.OnSetActive());
    EXPECT_EQ(page.Donne_Consignes(), std::vector<int>{80});
    ASSERT_TRUE(page.OnSetActive());
    EXPECT_EQ(page.Donne_Table().Donne_Table().size(), 1u) << "read again, not added again";
}

TEST_F(MoteurPageTest, StartSendsTheSetpointsTheResolutionAndTheMotorOn)
{
    page.m_Champs.direction = true;
    // Typed over the record's 2000 without recording it: the block sent must carry what the fields
    // show.
    page.m_Champs.ki = 2500;
    page.m_Champs.lectureMagnetique = true;
    page.OnStart();
    EXPECT_EQ(SimBlock(), (CMoteurPage::SBloc{40, 1, 250, 2500, 20, 300, 12}));
    EXPECT_EQ(r.Sim().State().resolution, 1);
    EXPECT_TRUE(r.Sim().State().motorOn);
    page.OnStop();
    EXPECT_FALSE(r.Sim().State().motorOn);
    // A negative target checks that the sign survives the way to the motor; the zero command
    // afterwards has a non-zero target to bring back.
    page.m_Champs.position = -1200;
    page.OnAller();
    EXPECT_EQ(r.Sim().State().motorTarget, -1200);
    page.OnZero();
    EXPECT_EQ(r.Sim().State().motorTarget, 0);
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(MoteurPageTest, HsyncSimulationWritesTheMotorControlRegisterAndTheSetpointsOnly)
{
    // This mode takes another path through OnStart: register 3 receives bit 31 alone and the
    // setpoints are still sent, but the motor-on command is not.
    page.m_Champs.hsync = true;
    page.OnStart();
    EXPECT_EQ(r.Sim().State().acexRegs.at(3), 0x80000000u);
    EXPECT_EQ(SimBlock().consigne, 250);
    EXPECT_FALSE(r.Sim().State().motorOn);
}

TEST_F(MoteurPageTest, EachCommandFailureSaysWhich)
{
    struct Case
    {
        void (CMoteurPage::*command)();
        std::uint32_t function;
        std::uint8_t number;
        bool hsync;
        const char* message;
    };
    // A command is identified by its function and number together: 0x44 is the setpoint command
    // under control and the APS current table under status. The first three cases fail OnStart at
    // three different commands and expect a single box each time, so a failure is not followed by
    // further messages. OnStart and OnStop share command 0x43 and differ in the message.
    const Case cases[] = {
        {&CMoteurPage::OnStart, stillimage::kEscapeControl, 0x44, false,
         "Error during MT_Control_ConsignePV()"},
        {&CMoteurPage::OnStart, stillimage::kEscapeControl, 0x03, false, "Error while setting resolution"},
        {&CMoteurPage::OnStart, stillimage::kEscapeControl, 0x43, false, "Error while starting the motor"},
        {&CMoteurPage::OnStart, stillimage::kEscapeControl, kAcexWrite, true,
         "Error while writing REG_M_CTL register"},
        {&CMoteurPage::OnStop, stillimage::kEscapeControl, 0x43, false, "Error while stopping the motor"},
        {&CMoteurPage::OnAller, stillimage::kEscapeControl, 0x40, false,
         "Error during MT_Control_Position()"},
        {&CMoteurPage::OnZero, stillimage::kEscapeControl, 0x41, false,
         "Error during MT_Control_PositionZero()"},
        {&CMoteurPage::OnDelaisHsync, stillimage::kEscapeStatus, 0x42, false,
         "Error during MT_Status_DelaisHsync"},
        {&CMoteurPage::OnTablePwm, stillimage::kEscapeStatus, 0x45, false,
         "Error during MT_Status_TableauPWM"},
        {&CMoteurPage::OnIntensite, stillimage::kEscapeStatus, 0x47, false,
         "Error during INT_Status_TailleFifo"},
        {&CMoteurPage::OnIntensite, stillimage::kEscapeStatus, 0x46, false, "Error during INT_Status_Fifo"},
        {&CMoteurPage::OnIntensiteAps, stillimage::kEscapeStatus, 0x44, false,
         "Error during MT_Status_TableauCourantsAPS"},
        {&CMoteurPage::OnResetIntensite, stillimage::kEscapeControl, 0x59, false,
         "Error during INT_Control_InfoAcq"},
        {&CMoteurPage::OnResetIntensite, stillimage::kEscapeControl, 0x5A, false,
         "Error during INT_Control_Reinit"},
    };
    for (const Case& c : cases)
    {
        r.box.clear();
        // Set again for each case, because it selects which of OnStart's two paths runs; left on,
        // it would hide the failures that belong to the normal path.
        page.m_Champs.hsync = c.hsync;
        r.Sim().FailCommand(c.function, c.number, 1);
        (page.*c.command)();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message}) << c.message;
    }
}

TEST_F(MoteurPageTest, TheAutomaticSettingStepsKpFirstAndEndsAfterTheLastTrial)
{
    // The gains are in the order KI, KP, KD. KI and KD have equal bounds, so KP alone can move,
    // from 10 to 20.
    page.m_Champs.min = {1000, 10, 100};
    page.m_Champs.max = {1000, 20, 100};
    page.m_Champs.pas = {1000, 10, 100};
    page.OnAutoStart();
    EXPECT_TRUE(timer);
    // A tick steps before it tries: KP goes from 10 to 20 at once, so the starting gains are not
    // the first trial.
    page.OnTimer(CMoteurPage::ID_TIMER);
    EXPECT_EQ(page.m_Champs.courant, (CMoteurPage::SGains{1000, 20, 100}));
    EXPECT_EQ(SimBlock(), (CMoteurPage::SBloc{40, 0, 250, 1000, 20, 100, 12}));
    EXPECT_TRUE(r.Boxes().empty());
    // KP would become 30, beyond its maximum of 20, and returns to 10; KD and KI have no further
    // value either, which ends the search. The trial at these gains is still carried out, leaving
    // the motor on.
    page.OnTimer(CMoteurPage::ID_TIMER);
    EXPECT_FALSE(timer);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Automatic Settings Done"});
    EXPECT_EQ(page.m_Champs.courant, (CMoteurPage::SGains{1000, 10, 100})) << "the last trial still runs";
    EXPECT_TRUE(r.Sim().State().motorOn);
}

TEST_F(MoteurPageTest, TheBestGainsAreTheTrialWithTheSmallestError)
{
    page.m_Champs.min = {1000, 10, 100};
    page.m_Champs.max = {1000, 30, 100};
    page.m_Champs.pas = {1000, 10, 100};
    // The speed register of each trial's hundred samples swings round the setpoint 250 by its own amount.
    std::vector<std::uint32_t> speeds;
    // Three trials in tick order, with KP at 20, then 30, then 10 after the wrap. The second
    // swings least, its samples at 240 and 260 being 10 away from 250, so KP 30 must win and the
    // third, 20 away, must not replace it. The speed sits in the upper 16 bits of the register,
    // hence the shift.
    for (const std::uint32_t swing : {30, 10, 20})
        for (int i = 0; i < 100; ++i)
            speeds.push_back((i % 2 ? 250 + swing : 250 - swing) << 16);
    r.Sim().ScriptStatus(0x70, speeds);
    page.OnAutoStart();
    for (int tick = 0; tick < 3; ++tick)
        page.OnTimer(CMoteurPage::ID_TIMER);
    EXPECT_FALSE(timer);
    EXPECT_EQ(page.m_Champs.meilleureErreur, 10u);
    EXPECT_EQ(page.m_Champs.meilleur, (CMoteurPage::SGains{1000, 30, 100}));
    EXPECT_EQ(page.Donne_MeilleurBloc(), (CMoteurPage::SBloc{40, 0, 250, 1000, 30, 100, 12}));
}

TEST_F(MoteurPageTest, OnTheSimulatedMotorTheBestGainsHaveTheSmallestErrorOfTheGrid)
{
    // Three KI, three KP and two KD: eighteen ticks, which try every triple but the three minima
    // (the last tick tries the largest KI with the smallest KP and KD again).
    const CMoteurPage::SGains min{1000, 10, 100};
    page.m_Champs.max = {41000, 50, 1100};
    page.m_Champs.pas = {20000, 20, 1000};
    // Each trial's error alone: a search whose bounds are that trial.
    std::vector<std::pair<CMoteurPage::SGains, std::uint32_t>> errors;
    for (const std::int32_t ki : {1000, 21000, 41000})
        for (const std::int32_t kp : {10, 30, 50})
            for (const std::int32_t kd : {100, 1100})
            {
                const CMoteurPage::SGains gains{ki, kp, kd};
                // Left out because the search steps before its first trial and does not come back
                // to this triple; counting its error could demand a best that the search cannot
                // find.
                if (gains == min)
                    continue;
                CMoteurPage alone(scanner.get(), ini, r.root.path().string());
                alone.OnInitDialog();
                // With both bounds on the same triple the first tick ends the search and still
                // tries that triple, so the best error reported is that of these gains alone.
                alone.m_Champs.min = alone.m_Champs.max = gains;
                alone.OnAutoStart();
                alone.OnTimer(CMoteurPage::ID_TIMER);
                ASSERT_EQ(alone.m_Champs.meilleur, gains) << "every trial completes";
                errors.emplace_back(gains, alone.m_Champs.meilleureErreur);
            }
    const auto [best, worst] = std::minmax_element(
        errors.begin(), errors.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // A margin well above equality: if the gains had no effect, all errors would be alike and the
    // comparison below would prove nothing.
    EXPECT_GT(worst->second, best->second + 30) << "the gains change the motor's response";
    // The single searches have each shown their own end message; the boxes checked below must come
    // from the full search.
    r.box.clear();
    page.m_Champs.min = min;
    page.OnAutoStart();
    for (int tick = 0; timer && tick < 18; ++tick)
        page.OnTimer(CMoteurPage::ID_TIMER);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Automatic Settings Done"});
    EXPECT_EQ(page.m_Champs.meilleureErreur, best->second);
    // The reported gains are looked up and their error compared, instead of expecting best->first,
    // because two triples may share the smallest error.
    const auto reported = std::find_if(errors.begin(), errors.end(),
                                       [this](const auto& e) { return e.first == page.m_Champs.meilleur; });
    ASSERT_NE(reported, errors.end());
    EXPECT_EQ(reported->second, best->second);
    const CMoteurPage::SBloc block = page.Donne_MeilleurBloc();
    EXPECT_EQ((CMoteurPage::SGains{block.ki, block.kp, block.kd}), page.m_Champs.meilleur);
}

TEST_F(MoteurPageTest, AStalledMotorRecordsNothing)
{
    // A stalled motor completes no trial, so neither the initial error nor the zero gains may be
    // overwritten, although the motor has been switched on.
    r.Sim().SetMotorFaults({.stalled = true});
    page.OnAutoStart();
    for (int tick = 0; tick < 3; ++tick)
        page.OnTimer(CMoteurPage::ID_TIMER);
    EXPECT_TRUE(r.Sim().State().motorOn);
    EXPECT_EQ(page.m_Champs.meilleureErreur, static_cast<std::uint32_t>(CMoteurPage::ERREUR_INITIALE));
    EXPECT_EQ(page.m_Champs.meilleur, CMoteurPage::SGains{});
    page.OnAutoStop();
    EXPECT_FALSE(timer);
    EXPECT_FALSE(r.Sim().State().motorOn);
}

TEST_F(MoteurPageTest, TheDumpsWriteTheTablesTheMotorRecordedAndDrawOneCurveEach)
{
    // The current samples armed and emptied, then a second's run of the selected setpoint.
    page.OnResetIntensite();
    page.OnStart();
    // The sleep goes through the platform clock, which gives the motor a second to run and fill
    // the tables before OnStop.
    platform::current_clock().sleep(std::chrono::seconds(1));
    page.OnStop();
    page.OnDelaisHsync();
    page.OnTablePwm();
    page.OnIntensite();
    page.OnIntensiteAps();
    const scannersim::SimState& sim = r.Sim().State();
    // The files are compared with the simulator's own tables rather than fixed numbers, so the
    // test follows whatever the run recorded.
    EXPECT_EQ(Read("HSync.txt"), Lines(sim.hsyncDelays));
    EXPECT_EQ(Read("PWM.txt"), Lines(sim.pwmTable));
    EXPECT_EQ(Read("Courant.txt"), Lines(sim.fifo));
    EXPECT_EQ(Read("CourantAPS.txt"), Lines(sim.motorCurrents));
    // What the run recorded: the speed reaching the setpoint 250 within the second, the current
    // samples of the whole run.
    EXPECT_NEAR(static_cast<double>(sim.hsyncDelays[499]), 250, 10);
    // Entry 499 holds a speed and entry 500 is still empty: the table stops where the second's run
    // did.
    EXPECT_EQ(sim.hsyncDelays[500], 0u);
    EXPECT_GE(sim.fifo.size(), 200u);
    EXPECT_EQ(chart.Donne_NbTraces(), 4);
    double x = 0;
    double y = 0;
    ASSERT_NE(graph.GetCurve(0), nullptr);
    graph.GetCurve(0)->GetPoint(0, &x, &y);
    EXPECT_EQ(y, 1000) << "the current dumps' setpoint line replaced the others'";
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(MoteurPageTest, TheMagneticFilesHoldTheBufferByteForByte)
{
    std::vector<std::uint8_t> buffer(32768);
    // Adding i / 8 keeps the records apart: i * 37 alone repeats after 256 bytes, while the sum
    // repeats after 2048.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint8_t>(i * 37 + i / 8);
    r.Sim().SetMagneticBuffer(buffer);
    page.OnMagnetique();
    std::string bin, trackBin, trackHex, cameraBin, cameraHex;
    // Seven bits, from bit 6 down to bit 0; the top bit is dropped, so 0xC1 gives 1000001.
    const auto bits = [](std::uint8_t b)
    {
        std::string s;
        for (int bit = 6; bit >= 0; --bit)
            s += (b >> bit) & 1 ? '1' : '0';
        return s;
    };
    const auto hex = [](std::uint8_t b)
    {
        char s[3];
        std::snprintf(s, sizeof s, "%02x", b);
        return std::string(s);
    };
    // The buffer is 4096 records of 8 bytes: byte 0 for the camera, byte 1 for the track, bytes 4
    // to 7 a signed value. Bytes 2 and 3 are not written to magnetique.bin, which keeps 6 bytes
    // per record, 4096 * 6 = 24576.
    for (std::size_t i = 0; i < buffer.size(); i += 8)
    {
        bin += std::string(reinterpret_cast<const char*>(&buffer[i]), 2) +
               std::string(reinterpret_cast<const char*>(&buffer[i + 4]), 4);
        std::int32_t value = 0;
        std::memcpy(&value, &buffer[i + 4], 4);
        trackBin += bits(buffer[i + 1]);
        // Of the four text files this one alone is split into lines, with the record's value after
        // a tab; the others run on without separators.
        trackHex += hex(buffer[i + 1]) + "\t" + std::to_string(value) + "\n";
        cameraBin += bits(buffer[i]);
        cameraHex += hex(buffer[i]);
    }
    EXPECT_EQ(Read("magnetique.bin"), bin);
    EXPECT_EQ(Read("magnetique.bin").size(), 24576u);
    EXPECT_EQ(Read("LectureMagnetiqueTrack_bin.txt"), trackBin);
    EXPECT_EQ(Read("LectureMagnetiqueTrack_hex.txt"), trackHex);
    EXPECT_EQ(Read("LectureMagnetiqueCamera_bin.txt"), cameraBin);
    EXPECT_EQ(Read("LectureMagnetiqueCamera_hex.txt"), cameraHex);
}

TEST_F(MoteurPageTest, AFailedMagneticReadStillWritesTheFilesHoldingZeros)
{
    r.Sim().FailCommand(stillimage::kEscapeStatus, 0x50, 1);
    // One box and no early return: the files are produced from a zero-filled buffer, so data from
    // an earlier read cannot be taken for a new one.
    page.OnMagnetique();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Error while reading magnetic information"});
    EXPECT_EQ(Read("magnetique.bin"), std::string(24576, '\0'));
    EXPECT_EQ(Read("LectureMagnetiqueCamera_hex.txt"), std::string(2 * 4096, '0'));
}

TEST_F(MoteurPageTest, AnUnwritableDataFolderIsReported)
{
    CMoteurPage lost(scanner.get(), ini, (r.root.path() / "missing" / "folder").string());
    lost.OnDelaisHsync();
    lost.OnMagnetique();
    // One box for the delay table and five for the magnetic files: a file that cannot be opened
    // does not stop the ones after it.
    ASSERT_EQ(r.Boxes().size(), 6u);
    // Finding the text at position 0 is a prefix test; the rest of the message is not compared.
    EXPECT_EQ(r.Boxes()[0].rfind("Cannot write the file ", 0), 0u) << r.Boxes()[0];
}

TEST_F(MoteurPageTest, TheAcquisitionRecordIsKeptAndSentHoweverTheDialogCloses)
{
    // The callback returns nothing, so the page cannot learn whether the dialog was accepted; the
    // changed record has to be stored and sent in either case.
    page.Affecte_Dialogue([](ParamAcqIntensite& record) { record.OVER_TORQUE_FORWARD = 61; });
    page.OnInfoAcquisition();
    // The record is kept per carrier type, so it is looked up under the type the scanner reports
    // now.
    const int carrier = scanner->Donne_TypePasseVue();
    EXPECT_EQ(scanner->Donne_GestionDonnees()->Donne_ParamAcqIntensite(carrier).OVER_TORQUE_FORWARD, 61);
    ParamAcqIntensite sent;
    std::memcpy(&sent, r.Sim().State().acqInfo.data(), sizeof sent);
    EXPECT_EQ(sent.OVER_TORQUE_FORWARD, 61);
    const std::array<std::uint32_t, 3> fifo = {4, 1, 0};
    // Data goes into the FIFO first, so that finding it empty afterwards is the work of the reset.
    ASSERT_TRUE(scanner->FIFO_Control_EnvoiDonnees(fifo.data()));
    page.OnResetIntensite();
    EXPECT_TRUE(r.Sim().State().fifo.empty()) << "re-initialised";
}

} // namespace
