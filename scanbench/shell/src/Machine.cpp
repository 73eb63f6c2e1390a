/*
 * Runs a state machine described by two tables, both read as [event][state]: one gives the next
 * state, the other the number of the function to run. Start sets the initial state and runs the
 * start function. Event checks the state and the event, moves the state, then hands the function
 * number to Execute. Failures are traced and returned as false.
 */
#include "shell/Machine.h"

#include "runtime/Tracer.h"

namespace CommonMachines
{

namespace
{
constexpr const char* ORIGINE = "ScanDiag";
}

// The tables are kept as pointers, so they must outlive the machine. Each needs nbEvenements rows
// of nbEtats entries, as those two counts are the limits Event checks before reading them.
CMachine::CMachine(std::string nom, unsigned nbEtats, unsigned nbEvenements, unsigned nbFonctions,
                   const int* const* tableFonctions, const int* const* tableEtats, int etatDepart,
                   int fonctionDepart, int fonctionAbandon, int fonctionFin)
    : m_strNom(std::move(nom)), m_nNbEtats(nbEtats), m_nNbEvenements(nbEvenements),
      m_nNbFonctions(nbFonctions), m_pTableFonctions(tableFonctions), m_pTableEtats(tableEtats),
      m_nEtatDepart(etatDepart), m_nFonctionDepart(fonctionDepart), m_nFonctionAbandon(fonctionAbandon),
      m_nFonctionFin(fonctionFin)
{
}

bool CMachine::Start(void* argument)
{
    // Set before Execute so that the start function already runs in the starting state. A previous
    // state of -1 means there was none.
    m_nEtatCourant = m_nEtatDepart;
    m_nEtatPrecedent = -1;
    const bool resultat = Execute(m_nFonctionDepart, argument);
    if (!resultat)
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                   "CMachine: Failed to execute transition method (start)");
    return resultat;
}

bool CMachine::Event(int evenement, void* argument)
{
    // A next state taken from the table is not checked when it is stored; a bad one is caught here
    // on the following event, before it can index a row.
    if (m_nEtatCourant < 0 || static_cast<unsigned>(m_nEtatCourant) >= m_nNbEtats)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CMachine: incoherent state");
        return false;
    }
    // The cast lets one test cover both ends: -1 becomes a huge unsigned value and is refused too.
    if (static_cast<unsigned>(evenement) >= m_nNbEvenements)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CMachine: incoherent event");
        return false;
    }
    // Both entries are read before the state moves, since the current state is the column for
    // both.
    const int suivant = m_pTableEtats[evenement][m_nEtatCourant];
    const int fonction = m_pTableFonctions[evenement][m_nEtatCourant];
    // The state moves before the function number is tested.
    m_nEtatPrecedent = m_nEtatCourant;
    m_nEtatCourant = suivant;
    if (static_cast<unsigned>(fonction) >= m_nNbFonctions)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CMachine: incoherent function constant");
        return false;
    }
    // The function runs with the new state in place. If it fails, or its number was refused above,
    // the state is not put back: false does not mean the machine stayed where it was.
    const bool resultat = Execute(fonction, argument);
    if (!resultat)
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "CMachine: Failed to execute transition method");
    return resultat;
}

// The saved state is printed only when m_bEtatSauve is set.
void CMachine::Dump() const
{
    CTracer* t = GetTracer();
    TraceDebug(t, ORIGINE, __FILE__, __LINE__, "  [%s] Static information", m_strNom.c_str());
    TraceDebug(t, ORIGINE, __FILE__, __LINE__,
               "    Max states = %u Max Events = %u Max Fcts = %u Starting state = %d", m_nNbEtats,
               m_nNbEvenements, m_nNbFonctions, m_nEtatDepart);
    TraceDebug(t, ORIGINE, __FILE__, __LINE__, "  [%s] Dynamic information", m_strNom.c_str());
    if (m_bEtatSauve)
        TraceDebug(t, ORIGINE, __FILE__, __LINE__,
                   "    Current state = %d Previous state = %d Saved state indication = 1 Saved state = %d",
                   m_nEtatCourant, m_nEtatPrecedent, m_nEtatSauve);
    else
        TraceDebug(t, ORIGINE, __FILE__, __LINE__,
                   "    Current state = %d Previous state = %d Saved state indication = 0", m_nEtatCourant,
                   m_nEtatPrecedent);
}

} // namespace CommonMachines
