/*
 * Drives the slide carrier's motor diagnostics against a simulated scanner and compares verdict
 * text, log lines, stored inertia and message boxes with expected values. A case builds its own
 * MotorBench, prepares the simulator and the operator's answers, and only then calls Run, because
 * both act while the diagnostic is running. Two pieces of state must survive a run: the stored
 * autofocus inertia, which a check may not change, and the slide insertion flag, which has to be
 * set again at the end. Where orders are counted, the simulator's received blocks are cleared just
 * before the run.
 */
#include "MoteurBench.h"

#include "carriers/PasseVue.h"

#include <gtest/gtest.h>

namespace moteur_diapo
{

using moteurbench::MotorBench;
using scannersim::SimCarrier;
using scannersim::SimMotorFaults;

constexpr int kEncoderAfZero = 115;
constexpr int kEncoderAf = 116;
constexpr int kSwitchZero = 117;
constexpr int kCalInertia = 118;
constexpr int kEncoderSlide = 119;
constexpr int kChkInertia = 194;
constexpr int kValInertia = 256;

// Needs the slide carrier to be the current one: with another carrier the cast gives null and the
// dereference is undefined, so call it only on a bench where that carrier is mounted.
CPasseVueDiapo& Slide(MotorBench& m)
{
    return *dynamic_cast<CPasseVueDiapo*>(m.bench.scanner->Donne_PasseVueCourante());
}

struct InertiaCase
{
    int test;
    int simulated;
    const char* result;
    const char* logged;
    float stored;
};

TEST(MoteurDiapo, TheMeasuredInertiaIsStoredOrJudgedAgainstTheCarriers)
{
    // The stored inertia starts at 10 in each case. The check passes 9 and 11, one step either
    // way, and fails 12, while kValInertia still accepts 12. Only the calibration replaces the
    // stored value, here by 13.
    const InertiaCase cases[] = {
        {kChkInertia, 10, "OK", "Inertia unchanged", 10.0f},
        {kChkInertia, 11, "OK", "Measured inertia in the good range", 10.0f},
        {kChkInertia, 12, "Fail", "Pb: Measured inertia not in the accepted range", 10.0f},
        {kChkInertia, 9, "OK", "Measured inertia in the good range", 10.0f},
        {kValInertia, 12, "OK", "Measured inertia in the good range", 10.0f},
        {kCalInertia, 13, "OK", "New Inertia computed", 13.0f},
    };
    for (const InertiaCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.test << " at " << c.simulated);
        MotorBench m(SimCarrier::MountedSlide);
        Slide(m).Affecte_InertieAutofocus(10.0f);
        m.Sim().SetFocusInertia(c.simulated);
        CDiagnostic& test = m.Run(c.test);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_TRUE(m.Logged(c.logged));
        // This also holds for the calibration that ends with 13 stored, so the log shows the value
        // in force before the run.
        EXPECT_TRUE(m.Logged("default inertia: 10.000000"));
        EXPECT_EQ(Slide(m).Donne_InertieAutofocus(), c.stored);
    }
}

// The autofocus position and film motor position orders, as the simulator receives them.
constexpr std::uint8_t kAutofocusPosition = 0xA2;
constexpr std::uint8_t kMotorPosition = 0x40;

struct SpreadCase
{
    int spread; // extra counts the worn focus motor coasts at the far end of its travel
    const char* result;
    int orders; // autofocus moves: two per position, five positions, five repetitions, and one more
};

// A worn focus motor coasts further the further it turns: over the five targets a spread of 2 stays
// in the measurement's tolerance, one of 3 (10 near the zero, 13 at 249) ends it at once.
TEST(MoteurDiapo, AnInertiaSpreadOfThreeStepsEndsTheMeasurementAtOnce)
{
    // A full measurement sends 2 * 5 * 5 + 1 = 51 orders. A spread of 3 stops after the first
    // repetition, 2 * 5 + 1 = 11, so the order count proves the early end, which the verdict text
    // alone would not.
    for (const SpreadCase& c :
         {SpreadCase{0, "OK", 51}, SpreadCase{2, "OK", 51}, SpreadCase{3, "Fail : Inertia NOK", 11}})
    {
        SCOPED_TRACE(c.spread);
        MotorBench m(SimCarrier::MountedSlide);
        Slide(m).Affecte_InertieAutofocus(10.0f);
        m.Sim().SetFocusInertia(10, c.spread);
        // Drops whatever was received during set-up, so the exact count below covers the run
        // alone.
        m.Sim().ClearReceived();
        CDiagnostic& test = m.Run(kChkInertia);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(m.bench.r.ControlOrders(kAutofocusPosition), c.orders);
        // A measurement that was given up is logged as 255, and that figure must not reach the
        // stored inertia, which is still 10 on the next line.
        EXPECT_TRUE(m.Logged(c.spread == 3 ? "measured inertia: 255.000000" : "measured inertia: 10.000000"));
        EXPECT_EQ(Slide(m).Donne_InertieAutofocus(), 10.0f);
    }
}

TEST(MoteurDiapo, ACarriageStoppingShortIsTriedTenTimes)
{
    MotorBench m(SimCarrier::MountedSlide);
    SimMotorFaults faults;
    faults.stopShort = 150;
    m.Sim().SetMotorFaults(faults);
    m.Sim().ClearReceived();
    CDiagnostic& test = m.Run(kChkInertia);
    EXPECT_EQ(test.Donne_Resultat(), "Fail : Inertia NOK");
    // Ten orders in all means one per try. The box list is compared whole, so the two messages
    // come once each and not once per try.
    EXPECT_EQ(m.bench.r.ControlOrders(kMotorPosition), 10);
    EXPECT_EQ(m.box.Texts(), (std::vector<std::string>{"Erreur Timeout : MT_Control_Position()",
                                                       "Erreur Position Chariot"}));
}

// Inserts the slide carrier as the operator does when asked, and waits for the scanner to see it.
ActingMessageBox::Answer InsertSlide(MotorBench& m, bool onTheSwitch)
{
    // The action captures the bench by reference, so the answer must be used while that bench
    // lives. ASSERT_TRUE leaves only the lambda, which has to return void for it to compile; the
    // test itself goes on after such a failure. The sleep gives the carriage time to reach the
    // switch before the action ends.
    return {IDRETRY, [&m, onTheSwitch]
            {
                m.Carrier(SimCarrier::MountedSlide);
                if (onTheSwitch)
                {
                    ASSERT_TRUE(m.bench.scanner->DIA_Control_ZeroChariot());
                    Sleep(3000);
                }
            }};
}

struct SwitchCase
{
    const char* name;
    bool onTheSwitch;
    bool zeroNeverFound;
    bool cancelled;
    const char* result;
};

TEST(MoteurDiapo, TheCarriageSwitchTestSetsTheInsertionFlagAgainOnEveryEnding)
{
    const SwitchCase cases[] = {
        {"reached", false, false, false, "OK"},
        {"already there", true, false, false, "Fail : Film Carrier already in start position"},
        {"never found", false, true, false, "Fail : \"Zero chariot\" not found"},
        {"cancelled", false, false, true, "Fail: Cancel by user"},
    };
    for (const SwitchCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MotorBench m(SimCarrier::None);
        // Answers are queued in the order the boxes appear: the first acknowledges the request to
        // move the carrier by hand, the second inserts the slide carrier or cancels.
        m.box.answers.push_back({IDOK, {}});
        if (c.cancelled)
            m.box.answers.push_back({IDCANCEL, {}});
        else
            m.box.answers.push_back(InsertSlide(m, c.onTheSwitch));
        if (c.zeroNeverFound)
            m.Sim().ScriptMechanism(scannersim::SimMechanism::CarriageZero, {{0, 0}});
        bool clearedDuringTest = false;
        // Reading the flag from inside the first box shows it while the diagnostic is still
        // running; after Run it must be set again, also when the user cancels or the zero is not
        // found. The front answer had an empty action, so nothing is lost by assigning one here.
        m.box.answers.front().action = [&] { clearedDuringTest = !m.bench.scanner->EstInitDiapoAutorisee(); };
        CDiagnostic& test = m.Run(kSwitchZero);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_EQ(test.IsAccepted(), std::string(c.result) == "OK");
        EXPECT_TRUE(clearedDuringTest);
        EXPECT_TRUE(m.bench.scanner->EstInitDiapoAutorisee());
        EXPECT_EQ(m.box.Texts().front(), "Please manually move the carrier in an intermediate position");
    }
}

struct FocusCase
{
    int test;
    bool reached;
    const char* result;
};

TEST(MoteurDiapo, TheAutofocusEncoderTestsNeedTheFocusToArrive)
{
    const FocusCase cases[] = {
        {kEncoderAfZero, true, "OK"},
        {kEncoderAfZero, false, "Fail"},
        {kEncoderAf, true, "OK"},
        {kEncoderAf, false, "Fail: Autofocus encoder is defective"},
    };
    for (const FocusCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.test << (c.reached ? " reached" : " stuck"));
        MotorBench m(SimCarrier::None);
        m.box.answers.push_back(InsertSlide(m, false));
        // Replaces the action InsertSlide queued but keeps its IDRETRY, so this one has to mount
        // the carrier itself before it scripts the stuck focus move.
        if (!c.reached)
            m.box.answers.front().action = [&m]
            {
                m.Carrier(SimCarrier::MountedSlide);
                m.Sim().ScriptMechanism(scannersim::SimMechanism::FocusMove, {{0, 0}});
            };
        CDiagnostic& test = m.Run(c.test);
        EXPECT_EQ(test.Donne_Resultat(), c.result);
        EXPECT_TRUE(m.bench.scanner->EstInitDiapoAutorisee());
    }
}

TEST(MoteurDiapo, TheSlideEncoderIsJudgedOnTheCarriageMoves)
{
    MotorBench m(SimCarrier::MountedSlide);
    CDiagnostic& test = m.Run(kEncoderSlide);
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    EXPECT_TRUE(test.IsAccepted());
    // Equal counts in both directions show that the carriage's way back was sampled as fully as
    // its way out.
    EXPECT_EQ(test.GetMeasure("Fwd_Nbr"), 700.0);
    EXPECT_EQ(test.GetMeasure("Bck_Nbr"), 700.0);
    EXPECT_EQ(test.GetMeasure("Fwd_Avg"), 2400.0);
    EXPECT_TRUE(m.Logged("Slide Encoder - Backward "));
}

} // namespace moteur_diapo
