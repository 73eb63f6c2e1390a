#pragma once

#include <string>

// Number to text and back for settings files: always '.' decimals whatever the
// locale, and the C library's leniency (leading blanks, partial text, none = 0).
namespace texte_nombre
{

// Decimal integer reading saturated to the long long range.
long long LectureEntiere(const std::string& texte);
// Decimal integer reading clamped to int.
int LectureInt(const std::string& texte);
// Decimal floating reading; 0 when nothing is readable.
double LectureFlottante(const std::string& texte);
// "%.*f": six decimals unless told.
std::string FormatFlottant(double valeur, int decimales = 6);
// "%*.*f": precision decimals, right-aligned in at least largeur characters.
std::string FormatFixe(double valeur, int largeur, int precision);
// Whole part toward zero, clamped to [min, max] (NaN gives 0).
long long Tronque(double valeur, long long min, long long max);

} // namespace texte_nombre
