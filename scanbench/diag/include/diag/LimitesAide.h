#pragma once

#include <string>
#include <vector>

class CDiagnostic;

// One limit a test judges a measure against, as its help page shows it: what it bounds, in English
// and in French, its value (with its French wording when it has words), and the constants keys it is
// read from (empty: a value of the procedure itself).
struct SLimiteAide
{
    std::string en;
    std::string fr;
    std::string valeur;
    std::string cles;
    std::string valeurFr{}; // empty: the value reads the same in French
};

// The limits the test's run judges against, read as its procedure reads them: the keys of the test's
// section in the constants file, each with the procedure's default, and the values built into the
// procedure. Empty for a test that judges against no limit of its own.
std::vector<SLimiteAide> LimitesAide(const CDiagnostic& test, const std::string& fichierConstantes);
