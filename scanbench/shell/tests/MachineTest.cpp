/*
 * Drives a table-based state machine through a subclass that records each function it is asked to
 * run. Start enters the first state and runs the start function. Event then looks up the next
 * state and the function by event and current state, moves, and calls Execute. Errors are returned
 * as false and also traced, so the tests read the messages back from the tracer. The tables follow
 * a formula, which lets the expected states and functions be worked out by hand.
 */
#include "shell/Machine.h"

#include "TracerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace
{

// A machine of the sensitometry's shape: 6 states, 7 events, 14 functions;
// event e in state s goes to state (s + e) % 6 and runs function 4 + e, except
// that event 5 runs -1 and event 6 runs 14 (both incoherent).
constexpr int kStates = 6;
constexpr int kEvents = 7;

// The machine takes its tables as arrays of row pointers, one row per event and one column per
// state. The pointers refer to this object's own arrays, so a copy would still point into the
// original.
struct Tables
{
    Tables()
    {
        for (int e = 0; e < kEvents; ++e)
        {
            for (int s = 0; s < kStates; ++s)
            {
                next[e][s] = (s + e) % kStates;
                // Event 3 in state 2, for example, leads to state 5 and runs function 7.
                functions[e][s] = e == 5 ? -1 : (e == 6 ? 14 : 4 + e);
            }
            nextRows[e] = next[e].data();
            functionRows[e] = functions[e].data();
        }
    }
    std::array<std::array<int, kStates>, kEvents> next{};
    std::array<std::array<int, kStates>, kEvents> functions{};
    std::array<const int*, kEvents> nextRows{};
    std::array<const int*, kEvents> functionRows{};
};

class RecordingMachine : public CommonMachines::CMachine
{
  public:
    // After the function count of 14 come the two row tables, the starting state 0 and the
    // function 1 that Start runs.
    explicit RecordingMachine(const Tables& t)
        : CMachine("Sensito", kStates, kEvents, 14, t.functionRows.data(), t.nextRows.data(), 0, 1, 2, 3)
    {
    }
    bool Execute(int function, void* argument) override
    {
        calls.emplace_back(function, argument);
        return function != failing;
    }
    // Sets the saved state directly in the base class, so that Dump has one to print.
    void SaveState(int state)
    {
        m_bEtatSauve = true;
        m_nEtatSauve = state;
    }

    std::vector<std::pair<int, void*>> calls;
    // No function in these tests has the number -100, so Execute succeeds until a test sets this
    // to a real one.
    int failing = -100;
};

class MachineTest : public ::testing::Test
{
  protected:
    // Returns the machine's messages in the order traced, with whatever the tracer puts before
    // "CMachine:" cut off.
    std::vector<std::string> Errors()
    {
        std::vector<std::string> found;
        for (const auto& line : tracer.Lines())
            if (line.find("CMachine:") != std::string::npos)
                found.push_back(line.substr(line.find("CMachine:")));
        return found;
    }

    CurrentTestTracer tracer;
    Tables tables;
    // Declared after the tables because it is built from their row pointers.
    RecordingMachine machine{tables};
    int argument = 0;
};

TEST_F(MachineTest, StartsThenWalksAlongTheTables)
{
    ASSERT_TRUE(machine.Start(&argument));
    EXPECT_EQ(machine.Donne_EtatCourant(), 0);
    EXPECT_EQ(machine.Donne_EtatPrecedent(), -1);
    for (const int event : {1, 2, 4, 0})
        EXPECT_TRUE(machine.Event(event, &argument));
    EXPECT_EQ(machine.Donne_EtatCourant(), 1); // 0 -> 1 -> 3 -> 1 -> 1
    // Event 0 stays in the same state, (1 + 0) % 6 = 1, yet it counts as a transition, so the
    // previous state is 1 too.
    EXPECT_EQ(machine.Donne_EtatPrecedent(), 1);
    // The first call is Start's function 1. Events 1, 2, 4 and 0 then run 4 + e, which gives 5, 6,
    // 8 and 4.
    const std::vector<std::pair<int, void*>> expected = {
        {1, &argument}, {5, &argument}, {6, &argument}, {8, &argument}, {4, &argument}};
    EXPECT_EQ(machine.calls, expected);
    EXPECT_TRUE(Errors().empty());
}

// The expected states show the order of the steps. An event outside the range is refused before
// any move, so the state stays at 2 or 0. A bad or failing function is noticed after the move:
// event 5 ends in state 5, event 6 in (0 + 6) % 6 = 0 and event 3 in state 3. Before Start the
// state is -1.
TEST_F(MachineTest, FailuresAreTracedAndLeaveTheirState)
{
    const struct
    {
        const char* name;
        void (*act)(RecordingMachine&, bool&);
        int state;
        const char* error;
    } cases[] = {
        {"event before start", [](RecordingMachine& m, bool& r) { r = m.Event(0, nullptr); }, -1,
         "CMachine: incoherent state"},
        {"failed start",
         [](RecordingMachine& m, bool& r)
         {
             m.failing = 1;
             r = m.Start(nullptr);
         },
         0, "CMachine: Failed to execute transition method (start)"},
        {"event out of range",
         [](RecordingMachine& m, bool& r)
         {
             m.Start(nullptr);
             m.Event(2, nullptr);
             r = m.Event(kEvents, nullptr);
         },
         2, "CMachine: incoherent event"},
        {"negative event",
         [](RecordingMachine& m, bool& r)
         {
             m.Start(nullptr);
             r = m.Event(-1, nullptr);
         },
         0, "CMachine: incoherent event"},
        {"function -1 moves first",
         [](RecordingMachine& m, bool& r)
         {
             m.Start(nullptr);
             r = m.Event(5, nullptr);
         },
         5, "CMachine: incoherent function constant"},
        {"function equal to the count",
         [](RecordingMachine& m, bool& r)
         {
             m.Start(nullptr);
             r = m.Event(6, nullptr);
         },
         0, "CMachine: incoherent function constant"},
        {"failed function",
         [](RecordingMachine& m, bool& r)
         {
             m.Start(nullptr);
             m.failing = 7;
             r = m.Event(3, nullptr);
         },
         3, "CMachine: Failed to execute transition method"},
    };
    for (const auto& c : cases)
    {
        RecordingMachine m(tables);
        bool result = true;
        c.act(m, result);
        EXPECT_FALSE(result) << c.name;
        EXPECT_EQ(m.Donne_EtatCourant(), c.state) << c.name;
        const auto errors = Errors();
        ASSERT_FALSE(errors.empty()) << c.name;
        // The tracer is shared by all the cases and keeps their earlier lines, so the newest error
        // is the one compared.
        EXPECT_EQ(errors.back(), c.error) << c.name;
    }
}

TEST_F(MachineTest, DumpsStaticAndDynamicInformation)
{
    machine.Start(nullptr);
    machine.Event(1, nullptr);
    machine.Dump();
    machine.SaveState(4);
    machine.Dump();
    std::vector<std::string> dump;
    for (const auto& line : tracer.Lines())
        if (line.find("ScanDiag") != std::string::npos)
            dump.push_back(line);
    // Each Dump traces four lines. Indexes 0 to 3 come from the first call and 4 to 7 from the
    // second, made after SaveState.
    ASSERT_EQ(dump.size(), 8u);
    const char* const expected[] = {"  [Sensito] Static information",
                                    "    Max states = 6 Max Events = 7 Max Fcts = 14 Starting state = 0",
                                    "  [Sensito] Dynamic information",
                                    "    Current state = 1 Previous state = 0 Saved state indication = 0"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NE(dump[i].find(expected[i]), std::string::npos) << dump[i];
        EXPECT_NE(dump[i].find("Dbg"), std::string::npos) << dump[i];
    }
    // "Saved state indication = 0" does not contain this text, so the check proves that no saved
    // value is printed while none is set.
    EXPECT_EQ(dump[3].find("Saved state ="), std::string::npos);
    EXPECT_NE(
        dump[7].find("    Current state = 1 Previous state = 0 Saved state indication = 1 Saved state = 4"),
        std::string::npos);
}

} // namespace
