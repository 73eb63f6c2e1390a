#include "sensito/SensitoFilmTables.h"
#include "sensito/SensitoFilmMachine.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace SensitoFilm;

// The machine's tables under CMachine, its functions recorded instead of run.
class TablesMachine : public CommonMachines::CMachine
{
  public:
    TablesMachine()
        : CMachine("SENSITO", NB_ETATS, NB_EVENEMENTS, NB_FONCTIONS, LIGNES_FONCTIONS.data(),
                   LIGNES_ETATS.data(), ETAT_REPOS, FCT_START, FCT_ABORT, FCT_END)
    {
    }
    void PlaceDans(int etat) { m_nEtatCourant = etat; }
    bool Execute(int fonction, void*) override
    {
        fonctions.push_back(fonction);
        return true;
    }
    std::vector<int> fonctions;
};

struct Transition
{
    int evenement;
    int etat;
    int suivant;
    int fonction;
};

// Every pair, grouped by what the operator or the driver does.
const Transition kTransitions[] = {
    // The page's reference button: only idle starts the reference.
    {0, 0, 1, 5},
    {0, 1, 1, 0},
    {0, 2, 2, 0},
    {0, 3, 3, 0},
    {0, 4, 4, 0},
    {0, 5, 5, 0},
    // The control button: only idle starts the control strip.
    {1, 0, 3, 9},
    {1, 1, 1, 0},
    {1, 2, 2, 0},
    {1, 3, 3, 0},
    {1, 4, 4, 0},
    {1, 5, 5, 0},
    // The timer waits for the film in both acquisitions.
    {2, 0, 0, 0},
    {2, 1, 1, 4},
    {2, 2, 2, 0},
    {2, 3, 3, 4},
    {2, 4, 4, 0},
    {2, 5, 5, 0},
    // The band prescan's end: find the strip.
    {3, 0, 0, 0},
    {3, 1, 1, 6},
    {3, 2, 2, 0},
    {3, 3, 3, 10},
    {3, 4, 4, 0},
    {3, 5, 5, 0},
    // The framed prescan's end: measure, then ask.
    {4, 0, 0, 0},
    {4, 1, 2, 7},
    {4, 2, 2, 0},
    {4, 3, 4, 11},
    {4, 4, 4, 0},
    {4, 5, 5, 0},
    // OK: save the reference, save the control strip, finish.
    {5, 0, 0, 0},
    {5, 1, 1, 0},
    {5, 2, 2, 8},
    {5, 3, 3, 0},
    {5, 4, 5, 12},
    {5, 5, 0, 13},
    // Cancel or the driver's abort: back to idle.
    {6, 0, 0, 3},
    {6, 1, 0, 13},
    {6, 2, 0, 13},
    {6, 3, 0, 13},
    {6, 4, 0, 13},
    {6, 5, 0, 13},
};

TEST(SensitoFilmTables, EveryEventInEveryStateGoesWhereItShouldAndRunsItsFunction)
{
    for (const Transition& t : kTransitions)
    {
        SCOPED_TRACE("event " + std::to_string(t.evenement) + " in state " + std::to_string(t.etat));
        TablesMachine machine;
        ASSERT_TRUE(machine.Start(nullptr));
        machine.PlaceDans(t.etat);
        machine.fonctions.clear();
        EXPECT_TRUE(machine.Event(t.evenement, nullptr));
        EXPECT_EQ(machine.Donne_EtatCourant(), t.suivant);
        EXPECT_EQ(machine.Donne_EtatPrecedent(), t.etat);
        EXPECT_EQ(machine.fonctions, std::vector<int>{t.fonction});
    }
}

TEST(SensitoFilmTables, TheReferenceAndControlRoadsEndIdle)
{
    const struct
    {
        const char* road;
        std::vector<int> evenements;
        std::vector<int> fonctions;
    } roads[] = {
        {"reference", {0, 2, 2, 3, 4, 5, 6}, {1, 5, 4, 4, 6, 7, 8, 13}},
        {"control", {1, 2, 3, 4, 5, 5}, {1, 9, 4, 10, 11, 12, 13}},
        {"control refused", {1, 2, 3, 4, 6}, {1, 9, 4, 10, 11, 13}},
    };
    for (const auto& road : roads)
    {
        SCOPED_TRACE(road.road);
        TablesMachine machine;
        ASSERT_TRUE(machine.Start(nullptr));
        for (int e : road.evenements)
            EXPECT_TRUE(machine.Event(e, nullptr));
        EXPECT_EQ(machine.fonctions, road.fonctions);
        EXPECT_EQ(machine.Donne_EtatCourant(), ETAT_REPOS);
    }
}

} // namespace
