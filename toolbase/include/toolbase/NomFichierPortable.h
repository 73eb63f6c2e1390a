#pragma once

#include <string>

// A name made one file name on every system: separators and the characters a file name
// cannot hold there become '_'.
std::string NomFichierPortable(std::string nom);
