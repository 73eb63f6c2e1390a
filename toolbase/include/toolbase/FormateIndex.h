#pragma once

#include <string>

namespace motifs_fichiers
{

// Formats n into a name pattern from outside (a host, a settings file) that must hold one integer
// conversion; every other '%' is literal text. The number is always written whole, so two numbers never
// give one name. False when the pattern has no integer conversion, or one wider than a file name can hold
// (that conversion then stays as text).
bool FormateIndex(const std::string& format, long long n, std::string& resultat);

} // namespace motifs_fichiers
