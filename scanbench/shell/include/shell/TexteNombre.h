#pragma once

#include <string>

// Numbers in the texts the system writes and reads (settings, identity,
// printed report), the same whatever the program's locale: '.' as the
// decimal point.

// "%*.*f".
std::string FormatFixe(double value, int width, int precision);
// The leading number of the text, as atoi and atof read it; 0 when there is none.
int LitEntier(const std::string& text);
double LitDecimal(const std::string& text);
