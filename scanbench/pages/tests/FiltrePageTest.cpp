/*
 * Drives the filter wheel and lamp page against a simulated scanner whose clock the test holds.
 * Tests set the page's fields, or supply them through an exchange callback as the dialog's
 * controls would, then call a handler and check the commands received, the simulated state, the
 * listed lines and the message boxes. The flag that forces the wheel to re-initialise lives in a
 * global object shared by the tests, so the fixture sets it again before each one.
 */
#include "pages/FiltrePage.h"

#include "ScanBenchRoot.h"

#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ObjetsGlobaux.h"
#include "toolbase/Ini.h"

#include "platform/clock.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

constexpr std::uint8_t kSpiWrite = 0x10;
constexpr std::uint8_t kFilterPositionCmd = 0x20;
constexpr std::uint8_t kLamp = 0x23;

class FiltrePageTest : public ::testing::Test
{
  protected:
    FiltrePageTest()
        : scanner(r.OpenScanner()), ini(r.File("Parametres/scanbench.ini")), page(scanner.get(), ini)
    {
        CObjetsGlobaux::Instance().ForcageFiltre() = true; // as the program starts
        page.OnSetActive();
    }

    // The control blocks of one command the test's scanner received, as "p1/p2".
    std::vector<std::string> Controls(std::uint8_t command) const
    {
        std::vector<std::string> found;
        unsigned p1 = 0;
        unsigned p2 = 0;
        unsigned number = 0;
        // A line counts only if all three numbers parse and the command matches; other traffic is
        // skipped. The order of arrival is kept, which the homing checks rely on.
        for (const auto& received : r.Sim().Received())
            if (std::sscanf(received.Text().c_str(), "CTL %x p1=%u p2=%u", &number, &p1, &p2) == 3 &&
                number == command)
                found.push_back(std::to_string(p1) + "/" + std::to_string(p2));
        return found;
    }
    // The step asked of the wheel is p1 of the position command, the part before the slash.
    std::vector<std::string> Moves() const
    {
        std::vector<std::string> moves;
        for (const std::string& control : Controls(kFilterPositionCmd))
            moves.push_back(control.substr(0, control.find('/')));
        return moves;
    }
    // Forgets earlier commands first, so Moves and Controls then tell of this one write.
    void Write(int position)
    {
        page.m_Champs.position = position;
        r.Sim().ClearReceived();
        page.OnEcrirePosition();
    }

    ScanBenchRoot r;
    // Time stands while the test works: the wheel and the lamp move only through the page's waits.
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    std::string ini;
    CFiltrePage page;
};

// Position 3 lies at the offset itself, step 54, and position 4 one delta further, 54 + 40 = 94. A
// step 0 ahead of the target is the sign of a re-initialisation.
TEST_F(FiltrePageTest, TheFirstPositioningReinitialisesTheWheelThenOnlyANewPeriodDoes)
{
    // The period as the operator types it: the page notes the old one before taking the controls.
    int typed = 90;
    page.m_Champs.offset = 54;
    page.m_Champs.delta = 40;
    // Plays the dialog's controls: when sauve is true the typed period is copied into the fields.
    // The lambda holds typed by reference, so changing the variable later acts as the operator's
    // next entry.
    page.Affecte_Echange(
        [&](bool sauve)
        {
            if (sauve)
                page.m_Champs.periode = typed;
            return true;
        });
    r.ClearTraffic();
    Write(3);
    EXPECT_TRUE(r.TrafficMatches("scanbench/pages", "filter_position_forced.log"));
    // The period goes to the module, the wheel homes at step 0, then the negative at the offset.
    EXPECT_EQ(Controls(kSpiWrite), std::vector<std::string>{"2/" + std::to_string(90 << 8 | 2)});
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0", "54"}));
    EXPECT_FALSE(CObjetsGlobaux::Instance().ForcageFiltre());

    Write(5);
    EXPECT_EQ(Moves(), std::vector<std::string>{"132"}) << "the same period moves straight on";
    EXPECT_TRUE(Controls(kSpiWrite).empty());

    // The force flag is already down here, so the changed period alone, 90 to 110, sends the wheel
    // home.
    typed = 110;
    Write(4);
    EXPECT_EQ(Moves(), (std::vector<std::string>{"0", "94"})) << "a new period re-initialises";
    EXPECT_EQ(r.Sim().State().filterPosition, 94);
    EXPECT_TRUE(r.Boxes().empty());
    // What was written is kept.
    int periode = 0;
    CIni().Donne(&periode, "FILTRE_PERIODE_MOTEUR", 0, "FILTRE_PARAMS", ini.c_str());
    EXPECT_EQ(periode, 110);
    // The exchange refers to a local of this test, while the page lives until the fixture is
    // destroyed, so it is detached here.
    page.Affecte_Echange({});
}

// The first position command is made to fail. The flag must stay up, or the next write would move
// a wheel that was never re-initialised.
TEST_F(FiltrePageTest, AFailedPositioningSaysSoAndKeepsTheForce)
{
    r.Sim().FailCommand(stillimage::kEscapeControl, kFilterPositionCmd, 1);
    Write(3);
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors de la l'affectation de la Position"});
    EXPECT_TRUE(CObjetsGlobaux::Instance().ForcageFiltre());
}

TEST_F(FiltrePageTest, EachLampChoiceSendsItsVoltage)
{
    struct Case
    {
        CFiltrePage::Lampe lampe;
        std::uint32_t millivolt;
        bool ir;
    };
    const Case cases[] = {{CFiltrePage::ETEINTE, 0, false},
                          {CFiltrePage::ALLUMEE, 15000, true},
                          {CFiltrePage::VEILLE, 12000, false},
                          {CFiltrePage::AUCUNE, 0, false}};
    // Only ALLUMEE takes this voltage; VEILLE sends 12000 whatever the field holds, and the other
    // two send 0.
    page.m_Champs.tension = 15000;
    for (const Case& c : cases)
    {
        page.m_Champs.lampe = c.lampe;
        page.OnEcrireLampe();
        EXPECT_EQ(r.Sim().State().lamp.cmdMillivolt, c.millivolt) << c.lampe;
        EXPECT_EQ(r.Sim().State().lamp.cmdIr, c.ir) << c.lampe;
    }
    // Each write lists the lamp manager: sixteen lines a time.
    ASSERT_EQ(page.Donne_Lignes().size(), 4u * 16u);
    EXPECT_EQ(page.Donne_Lignes()[32], "-----------------------------------");
    EXPECT_EQ(page.Donne_Lignes()[34], "ManagerLamp.Command.dwMillivolt      = 12000");
    EXPECT_EQ(page.Donne_Selection(), 63);
}

TEST_F(FiltrePageTest, AVoltageOutOfRangeIsRefusedSendsNothingAndHoldsThePage)
{
    // The nearest values outside the accepted range; 19000, used below as the correction, is its
    // upper end and passes.
    for (const int tension : {11999, 19001})
    {
        r.box.clear();
        r.Sim().ClearReceived();
        int typed = tension;
        // Installed anew on each turn, because the lambda refers to that turn's own typed.
        page.Affecte_Echange(
            [&](bool sauve)
            {
                if (sauve)
                    page.m_Champs.tension = typed;
                return true;
            });
        page.m_Champs.lampe = CFiltrePage::ALLUMEE;
        page.OnEcrireLampe();
        EXPECT_TRUE(Controls(kLamp).empty()) << tension;
        EXPECT_FALSE(page.OnKillActive()) << tension;
        // Two boxes: one from the refused lamp write and one from the refused attempt to leave the
        // page.
        EXPECT_EQ(r.Boxes(), std::vector<std::string>(2, "Please enter an integer between 12000 and 19000."));
        typed = 19000;
        EXPECT_TRUE(page.OnKillActive()) << "corrected";
    }
    page.Affecte_Echange({});
}

TEST_F(FiltrePageTest, TheStatusByteChecksItsIndicationAndIsShown)
{
    struct Case
    {
        bool overheating;
        int statut;
        std::array<bool, 4> indications;
    };
    // Read while the wheel turns, so the byte holds the lamp's bits alone.
    const Case cases[] = {{true, 0x12, {false, false, false, true}},
                          {false, 0x02, {false, false, false, false}}};
    for (const Case& c : cases)
    {
        // The page sets indications but does not clear them, so the overheating check of the first
        // case would otherwise show in the second.
        page.m_Champs.indications = {};
        r.Sim().SetLampOverheating(c.overheating);
        // Starts a move that cannot finish while the clock stands still, so the status is read
        // with the wheel turning.
        ASSERT_TRUE(scanner->FL_Control_Position(100));
        page.OnLireStatut();
        // The two values differ by 0x10, the overheating bit, and it alone checks the fourth
        // indication; 0x02 checks none.
        EXPECT_EQ(page.m_Champs.statut, c.statut);
        EXPECT_EQ(page.m_Champs.indications, c.indications);
    }
    EXPECT_EQ(page.Donne_Lignes().size(), 2u * 16u);
    EXPECT_TRUE(r.Boxes().empty());
}

TEST_F(FiltrePageTest, TheLampStatesCheckTheirIndicationsAndTheOperatorClearsThem)
{
    page.m_Champs.lampe = CFiltrePage::ALLUMEE;
    page.OnEcrireLampe();
    page.OnLireStatut();
    EXPECT_TRUE(page.m_Champs.indications[CFiltrePage::PWM_VARIABLE]) << "ramping";
    // Lets the clock run past the lamp's ramp, so the next read finds it steady.
    platform::current_clock().sleep(std::chrono::seconds(30));
    page.OnLireStatut();
    EXPECT_TRUE(page.m_Champs.indications[CFiltrePage::LAMPE_OK]);
    EXPECT_TRUE(page.m_Champs.indications[CFiltrePage::PWM_VARIABLE]) << "never cleared by the page";
    r.Sim().SetLampFailure(true);
    page.OnLireStatut();
    EXPECT_TRUE(page.m_Champs.indications[CFiltrePage::HORS_SERVICE]);
    // With the lamp failed, the two low status bits are both down.
    EXPECT_EQ(page.m_Champs.statut & 0x03, 0);
}

TEST_F(FiltrePageTest, ReadFailuresSayWhich)
{
    struct Case
    {
        std::uint32_t function;
        std::uint8_t command;
        const char* message;
    };
    // A status read is a control command followed by a status command, and each half has its own
    // message when it fails.
    const Case cases[] = {{stillimage::kEscapeControl, 0x11, "Erreur lors de la Lecture (Controle) "},
                          {0x1003, 0x10, "Erreur lors de la Lecture (Status) "}};
    for (const Case& c : cases)
    {
        r.box.clear();
        r.Sim().FailCommand(c.function, c.command, 1);
        page.OnLireStatut();
        EXPECT_EQ(r.Boxes(), std::vector<std::string>{c.message});
    }
    r.box.clear();
    // Both commands succeed here, but the module's answer is late, which the page reports as a
    // pending register and not as a failed read.
    r.Sim().SetSpiAnswerDelay(50);
    page.OnLireStatut();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Registre SPI en attente de lecture "});
    r.box.clear();
    // The same status command fails again, now under the version button, which words it
    // differently. None of the failures may list lines.
    r.Sim().FailCommand(0x1003, 0x10, 1);
    page.OnLireVersion();
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{"Erreur lors de la Recuperation de la Version"});
    EXPECT_TRUE(page.Donne_Lignes().empty());
}

TEST_F(FiltrePageTest, TheVersionsAreTheModulesRegisters)
{
    page.OnLireVersion();
    EXPECT_EQ(page.m_Champs.versionHard, 0);
    EXPECT_EQ(page.m_Champs.versionSoft, 40);
    EXPECT_EQ(page.Donne_Lignes().size(), 16u);
}

TEST_F(FiltrePageTest, TheFieldsComeFromTheSettingsElseFromTheScannersWheel)
{
    // Settings without a wheel geometry: the page starts from the one the scanner runs its wheel with.
    CGestionDonnees& donnees = *scanner->Donne_GestionDonnees();
    donnees.Affecte_OffsetFiltre(47);
    donnees.Affecte_DeltaFiltre(52);
    donnees.Affecte_PeriodeMoteurFiltre(118);
    const CFiltrePage fresh(scanner.get(), ini);
    EXPECT_EQ(fresh.m_Champs.offset, 47);
    EXPECT_EQ(fresh.m_Champs.delta, 52);
    EXPECT_EQ(fresh.m_Champs.periode, 118);
    EXPECT_EQ(fresh.m_Champs.tension, 19000);
    // No scanner: the page's own defaults.
    const CFiltrePage alone(nullptr, ini);
    EXPECT_EQ(alone.m_Champs.offset, 54);
    EXPECT_EQ(alone.m_Champs.delta, 40);
    EXPECT_EQ(alone.m_Champs.periode, 100);

    // Once stored, the settings win over the scanner: the offset becomes 60, not the 47 set above.
    // The voltage is read again on entering the page, while the offset is checked on a newly built
    // one.
    CIni().Affecte(17000, "LAMPE_TENSION", "LAMPE_PARAMS", ini.c_str());
    CIni().Affecte(60, "FILTRE_OFFSET", "FILTRE_PARAMS", ini.c_str());
    page.OnSetActive();
    EXPECT_EQ(page.m_Champs.tension, 17000);
    EXPECT_EQ(CFiltrePage(scanner.get(), ini).m_Champs.offset, 60);
}

} // namespace
