#pragma once

// Which test kept each file of a results folder, written beside the files: a folder set aside, taken to
// another PC and back, or met again after the program ended, still tells at the scanner's naming which
// verdict each of its files goes with. One line an entry, "<test's catalogue name>;<file or folder name>".
#include <filesystem>
#include <map>
#include <string>

namespace index_fichiers_tests
{

// Hidden, as the record's locks are: never a test's file itself.
inline constexpr const char* NOM = ".tests_of_files.txt";

// The folder's entries, by name: the catalogue name of the test that kept each. Empty without an index, or
// with one that cannot be read (its files are then as files no test named).
std::map<std::string, std::string> Lit(const std::filesystem::path& dossier);

// The entry named as the test's, in a rewrite under the index's lock: two programs keeping files in one
// folder both stay named. 0, or the errno.
int Retient(const std::filesystem::path& dossier, const std::string& entree, const std::string& test);

} // namespace index_fichiers_tests
