/*
 * Converts between text and numbers without throwing on bad input: unreadable text gives 0 and
 * integers too large for the type stop at its bounds. Integer reading saturates as long long, then
 * LectureInt narrows the result. Floating-point work goes through from_chars and to_chars, which
 * ignore the locale, so the decimal separator is a point everywhere.
 */
#include "toolbase/TexteNombre.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>

namespace texte_nombre
{

namespace
{

std::size_t sauterBlancs(const std::string& t)
{
    std::size_t pos = 0;
    while (pos < t.size() && std::isspace(static_cast<unsigned char>(t[pos])))
        ++pos;
    return pos;
}

} // namespace

long long LectureEntiere(const std::string& texte)
{
    std::size_t pos = sauterBlancs(texte);
    bool negatif = false;
    if (pos < texte.size() && (texte[pos] == '+' || texte[pos] == '-'))
        negatif = texte[pos++] == '-';
    unsigned long long valeur = 0;
    // The magnitude is built unsigned because LLONG_MIN has one more unit than LLONG_MAX.
    const unsigned long long limite = negatif ? static_cast<unsigned long long>(LLONG_MAX) + 1 : LLONG_MAX;
    bool sature = false;
    for (; pos < texte.size() && std::isdigit(static_cast<unsigned char>(texte[pos])); ++pos)
    {
        const unsigned chiffre = static_cast<unsigned>(texte[pos] - '0');
        // Tests before multiplying, so nothing overflows. For a positive number at
        // 922337203685477580, a next digit 7 gives the same quotient and passes; 8 gives ...579
        // and saturates.
        if (valeur > (limite - chiffre) / 10)
        {
            sature = true;
            continue;
        }
        valeur = valeur * 10 + chiffre;
    }
    if (sature)
        valeur = limite;
    // The magnitude of LLONG_MIN does not fit a long long, so it cannot be cast and then negated.
    if (negatif)
        return valeur == limite ? LLONG_MIN : -static_cast<long long>(valeur);
    return static_cast<long long>(valeur);
}

int LectureInt(const std::string& texte)
{
    const long long v = LectureEntiere(texte);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double LectureFlottante(const std::string& texte)
{
    std::size_t pos = sauterBlancs(texte);
    // A '+' the converter refuses; "+-1" reads nothing, as atof has it.
    if (pos + 1 < texte.size() && texte[pos] == '+' && texte[pos + 1] != '-')
        ++pos;
    double valeur = 0.0;
    const auto r = std::from_chars(texte.data() + pos, texte.data() + texte.size(), valeur);
    if (r.ec == std::errc::result_out_of_range)
    {
        const bool negatif = pos < texte.size() && texte[pos] == '-';
        return negatif ? -HUGE_VAL : HUGE_VAL;
    }
    return r.ec == std::errc() ? valeur : 0.0;
}

std::string FormatFlottant(double valeur, int decimales)
{
    decimales = std::clamp(decimales, 0, 30);
    // Room for the largest double: 309 digits, a sign, a point and 30 decimals make 341
    // characters.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valeur, std::chars_format::fixed, decimales);
    if (r.ec != std::errc())
        return decimales > 0 ? "0." + std::string(std::size_t(decimales), '0') : "0";
    return std::string(buffer, r.ptr);
}

std::string FormatFixe(double valeur, int largeur, int precision)
{
    char buffer[512];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, valeur, std::chars_format::fixed,
                                 std::clamp(precision, 0, 100));
    if (r.ec != std::errc())
        return {};
    std::string texte(buffer, r.ptr);
    // The width is a minimum: 3.14159 with width 8 and precision 2 gets four leading spaces before
    // "3.14", while a longer text is kept whole.
    const auto champ = static_cast<std::size_t>(std::clamp(largeur, 0, 200));
    if (texte.size() < champ)
        texte.insert(0, champ - texte.size(), ' ');
    return texte;
}

long long Tronque(double valeur, long long min, long long max)
{
    if (std::isnan(valeur))
        return 0;
    // LLONG_MAX rounds up to 2^63 as a double. Comparing with >= catches that value too, which the
    // final cast could not hold.
    if (valeur >= static_cast<double>(max))
        return max;
    if (valeur <= static_cast<double>(min))
        return min;
    return static_cast<long long>(valeur);
}

} // namespace texte_nombre
