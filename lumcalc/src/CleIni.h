#pragma once

#include <string>

namespace lumcalc
{

// The key for n: the format's first "%d" takes n; everything else stays literal.
std::string FormateCle(const char* format, int n);

// A section name followed by a number, as the boundary sections are named.
std::string SectionNumerotee(const char* nom, int n);

// True when the path names an existing file (either separator accepted).
bool FichierExiste(const char* path);

} // namespace lumcalc
