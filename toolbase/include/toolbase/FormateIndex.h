#pragma once

#include <string>

namespace motifs_fichiers
{

// Formats n into a name pattern from outside (a host, a settings file) that must hold one integer
// conversion; every other '%' is literal text. False when the pattern has no integer conversion.
bool FormateIndex(const std::string& format, long long n, std::string& resultat);

} // namespace motifs_fichiers
