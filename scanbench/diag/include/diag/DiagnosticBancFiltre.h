#pragma once

#include <string>
#include <vector>

// The light through the filter disk's four slots, as Filter Detect measures it: the averages of
// the NEGATIVE, 120/PERF, CHROME and CLOSED slots and the CLOSED minimum.
struct SLumieresFiltre
{
    double negatif = 0;
    double perfo = 0;
    double chrome = 0;
    double ferme = 0;
    double fermeMin = 0;
};

// What the slots say of the disk: its kind, the log lines of its checks, the result text (empty
// when nothing failed) and whether it failed.
struct SVerdictFiltre
{
    bool disque120 = true;
    std::vector<std::string> lignes;
    std::string resultat;
    bool echec = false;
};

SVerdictFiltre EvalueFiltre(const SLumieresFiltre& lumieres);
