/*
 * Decides which characters an edit field takes and puts its text into final form, both driven by
 * one settings record. FilterEditAccepte judges a character alone, without the text around it.
 * FilterEditFormate reworks the whole text: letter case outside the number modes; padding, sign or
 * decimals within them. The two readers at the end also give the formatting its values.
 */
#include "shell/FilterEditRules.h"

#include "toolbase/TexteNombre.h"

#include <algorithm>

namespace
{

bool EstChiffre(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool EstLettre(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string SansBlancsEnTete(std::string texte)
{
    // An all-blank text makes the search return npos, which erases the whole of it.
    texte.erase(0, texte.find_first_not_of(' '));
    return texte;
}

// "%*.*f" in the C locale, then leading blanks removed.
std::string Decimal(double valeur, int largeur, int decimales)
{
    return SansBlancsEnTete(texte_nombre::FormatFixe(valeur, largeur, decimales));
}

std::string Complete(std::string chiffres, int longueur)
{
    // A longer text is never cut: with longueur 3, "7" becomes "007" and "1234" stays.
    if (static_cast<int>(chiffres.size()) < longueur)
        chiffres.insert(0, static_cast<std::size_t>(longueur) - chiffres.size(), '0');
    return chiffres;
}

std::string Entier(const SFilterEditReglages& r, const std::string& texte)
{
    if (r.mode == SFilterEditReglages::ModeChiffres)
        return r.longueurMax > 0 ? Complete(texte, r.longueurMax) : texte;
    // Signed: the sign first, the digits padded so that the whole text fills the limit.
    const char signe = FilterEditEntier(texte) < 0 ? '-' : '+';
    // The old sign is dropped because signe, taken from the value, replaces it: "-0" comes out
    // with '+'.
    std::string chiffres = texte;
    if (!chiffres.empty() && (chiffres.front() == '+' || chiffres.front() == '-'))
        chiffres.erase(0, 1);
    // One place is kept for the sign: "-42" with longueurMax 5 is padded to "0042" and returned as
    // "-0042".
    if (r.longueurMax > 0)
        chiffres = Complete(chiffres, r.longueurMax - 1);
    return signe + chiffres;
}

std::string Decimal(const SFilterEditReglages& r, const std::string& texte)
{
    const double valeur = FilterEditDecimal(texte);
    // A negative value already carries its '-'; 2.5 with two decimals gives "2.50", or "+2.50" in
    // the signed mode.
    std::string nombre = Decimal(valeur, r.largeur, r.decimales);
    // The sign goes right before the digits, so the text reads back as the value.
    if (r.mode == SFilterEditReglages::ModeChiffresSignes && !(valeur < 0))
        nombre.insert(0, 1, '+');
    return nombre;
}

std::string Casse(const SFilterEditReglages& r, std::string texte)
{
    for (char& c : texte)
    {
        // Only ASCII letters change, so the bytes of multibyte characters pass through intact.
        if (r.casse == SFilterEditReglages::CasseMajuscules && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (r.casse == SFilterEditReglages::CasseMinuscules && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return texte;
}

} // namespace

bool FilterEditAccepte(const SFilterEditReglages& r, char32_t c)
{
    // Control characters pass in each mode, so keys such as backspace (0x08) still work in a
    // digits-only field.
    if (c < 0x20 || c == 0x7F)
        return true;
    const bool decimal = r.nombre == SFilterEditReglages::NombreDecimal;
    switch (r.mode)
    {
    case SFilterEditReglages::ModeChiffres:
        return EstChiffre(c) || (decimal && (c == ',' || c == '.'));
    case SFilterEditReglages::ModeChiffresSignes:
        return EstChiffre(c) || (decimal && (c == '+' || c == ',' || c == '-' || c == '.'));
    case SFilterEditReglages::ModeLettres:
        // '0' counts among the letters, as it does for KindLetters in CSmartString.
        return EstLettre(c) || c == '0';
    case SFilterEditReglages::ModeLettresChiffres:
        return EstLettre(c) || EstChiffre(c);
    default:
        return true;
    }
}

std::string FilterEditFormate(const SFilterEditReglages& r, const std::string& texte)
{
    const bool nombre =
        r.mode == SFilterEditReglages::ModeChiffres || r.mode == SFilterEditReglages::ModeChiffresSignes;
    if (!nombre)
        return Casse(r, texte);
    return r.nombre == SFilterEditReglages::NombreDecimal ? Decimal(r, texte) : Entier(r, texte);
}

int FilterEditEntier(const std::string& texte)
{
    return texte_nombre::LectureInt(texte);
}

double FilterEditDecimal(const std::string& texte)
{
    return texte_nombre::LectureFlottante(texte);
}
