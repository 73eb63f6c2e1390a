#pragma once

#include <span>

// What each procedure kind does and where its test's verdict comes from, as the help pages tell the
// operator before a run. One row per kind 1..110, kept apart from the pages that read it.

// Where the Accepted or Rejected state of a finished test of the kind comes from.
enum class eSourceVerdict
{
    SousTests,       // a batch: its sub-tests' states
    Limites,         // the measures against the limits the page lists
    Controles,       // the procedure's own checks, which the row names
    Mesure,          // records without judging: Accepted once measured, Rejected when it cannot measure
    ToujoursAccepte, // no analysis: Accepted once it has run
    JamaisEchec,     // analysed, but its criteria never fail
    Operateur,       // waits for the operator's Accept or Reject (Qualify)
    ArretOperateur,  // no verdict: runs until the operator's Abort, which leaves it Rejected
    NonImplemente,   // no procedure: "FAIL : Not Yet implemented"
};

// A text of the help, in English and in French.
struct STexteAide
{
    const char* en;
    const char* fr;
};

struct SAideProcedure
{
    int nGenre;
    eSourceVerdict source;
    STexteAide but;     // what the procedure does
    STexteAide verdict; // what decides its verdict (which checks, what ends it); may be empty
};

// Every kind 1..110 in order.
std::span<const SAideProcedure> AideProcedures();
// The row of a kind, null outside 1..110.
const SAideProcedure* AideProcedure(int genre);
