#pragma once

// Which test kept each file of a results folder, written beside the files: a folder set aside, taken to
// another PC and back, or met again after the program ended, still tells at the scanner's naming which
// verdict each of its files goes with. One line an entry, "<test's catalogue name>;<run's start>;<file or
// folder name>", the start as a result line writes it; "<test>;<file>" from the version before, or for a
// file kept outside a run.
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace index_fichiers_tests
{

// Hidden, as the record's locks are: never a test's file itself.
inline constexpr const char* NOM = ".tests_of_files.txt";

struct SEntree
{
    std::string test;
    // The start of the run that kept it, which its verdict's line holds too; 0: not known.
    std::time_t debut = 0;

    bool operator==(const SEntree&) const = default;
};

// The folder's entries, by name. Empty without an index, or with one that cannot be read (its files are
// then as files no test named).
std::map<std::string, SEntree> Lit(const std::filesystem::path& dossier);

// The entry named as kept by that run of the test, in a rewrite under the index's lock: two programs
// keeping files in one folder both stay named. 0, or the errno.
int Retient(const std::filesystem::path& dossier, const std::string& entree, const SEntree& deQui);

// Whether the file of that entry was kept by the very run whose verdict is line: both dated, at one start.
bool EstDuRun(const SEntree& entree, const std::string& ligne);
// Whether the file of that entry goes with the verdict of its test in line: kept by that very run, or by a
// run nothing dates.
bool EstDuVerdict(const SEntree& entree, const std::string& ligne);

} // namespace index_fichiers_tests
