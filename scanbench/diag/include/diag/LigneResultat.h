#pragma once

#include <ctime>
#include <string>
#include <vector>

// A test's line of the diagnostic file read back, "name;'version;state;result;StartTime;start;Endtime;end;
// nbr Measures;count;" and a name and value per measure. The one reader of these lines: the tests' own
// reading and the manager's comparison of two files must agree on every field.
struct SLigneResultat
{
    std::string etat;
    std::string resultat;
    // False for a line of an older form, without its times.
    bool avecHeures = false;
    // 0: not set.
    std::time_t debut = 0;
    std::time_t fin = 0;
    // The end time field holds text that is no time: such a line never wins a merge.
    bool finIllisible = false;
    std::vector<double> mesures;
};

namespace ligne_resultat
{

// "%Y-%m-%d_%H:%M:%S" in local time, the calendar deciding the daylight saving; 0 (not set) for any other
// text and for a date the calendar has not ("2026-02-31_...").
std::time_t LitHeure(const std::string& texte);
// The same form; empty for 0.
std::string EcritHeure(std::time_t heure);
SLigneResultat Lit(const std::string& ligne);
// "name;version", the version without its quote: the key a test finds its line by. Empty for a line
// that has no version field.
std::string Cle(const std::string& ligne);

} // namespace ligne_resultat
