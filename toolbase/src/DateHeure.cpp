/*
 * Holds a calendar date and time, and converts it to and from text. The readers advance a shared
 * position through small helpers that fail at the first mismatch, then hand the numbers to the
 * constructor, which alone checks the ranges. Bad text and impossible dates both end as the
 * default, invalid object, so callers test EstValide.
 */
#include "toolbase/DateHeure.h"

#include "platform/clock.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace
{

constexpr int ANNEE_MIN = 100;
constexpr int ANNEE_MAX = 9999;

bool bissextile(int annee)
{
    // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
    return (annee % 4 == 0 && annee % 100 != 0) || annee % 400 == 0;
}

int joursDansMois(int annee, int mois)
{
    static constexpr int jours[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be within 1 to 12, as it indexes the table.
    return mois == 2 && bissextile(annee) ? 29 : jours[mois - 1];
}

// Reads an unsigned number of 1 to maxChiffres digits at pos.
bool lireNombre(const std::string& t, std::size_t& pos, int maxChiffres, int& valeur)
{
    int n = 0;
    valeur = 0;
    // Digits beyond the limit stay unread: "2024" read with a limit of 2 gives 20, and the
    // separator expected next then fails on the '2'.
    while (pos < t.size() && std::isdigit(static_cast<unsigned char>(t[pos])) && n < maxChiffres)
    {
        valeur = valeur * 10 + (t[pos] - '0');
        ++pos;
        ++n;
    }
    return n > 0;
}

bool lireCaractere(const std::string& t, std::size_t& pos, char c)
{
    if (pos < t.size() && t[pos] == c)
    {
        ++pos;
        return true;
    }
    return false;
}

std::string sansEspacesAutour(const std::string& t)
{
    const auto debut = t.find_first_not_of(" \t");
    if (debut == std::string::npos)
        return {};
    const auto fin = t.find_last_not_of(" \t");
    return t.substr(debut, fin - debut + 1);
}

// Optional " H:M[:S]" (or "THH:MM[:SS]" when separateurT) at pos, up to the end.
bool lireHeure(const std::string& t, std::size_t pos, bool separateurT, int& h, int& m, int& s)
{
    h = m = s = 0;
    // A date without a time is accepted and means midnight.
    if (pos == t.size())
        return true;
    if (!lireCaractere(t, pos, ' ') && !(separateurT && lireCaractere(t, pos, 'T')))
        return false;
    while (lireCaractere(t, pos, ' '))
    {
    }
    if (!lireNombre(t, pos, 2, h) || !lireCaractere(t, pos, ':') || !lireNombre(t, pos, 2, m))
        return false;
    if (lireCaractere(t, pos, ':') && !lireNombre(t, pos, 2, s))
        return false;
    // Anything left after the time makes the whole text fail.
    return pos == t.size();
}

CDateHeure lectureIso(const std::string& t)
{
    std::size_t pos = 0;
    int a, mo, j, h, mi, s;
    // The chain stops at the first failure, so the numbers are used only once all of them have
    // been read.
    if (!lireNombre(t, pos, 4, a) || !lireCaractere(t, pos, '-') || !lireNombre(t, pos, 2, mo) ||
        !lireCaractere(t, pos, '-') || !lireNombre(t, pos, 2, j) || !lireHeure(t, pos, true, h, mi, s))
        return {};
    return CDateHeure(a, mo, j, h, mi, s);
}

} // namespace

CDateHeure::CDateHeure(int annee, int mois, int jour, int heure, int minute, int seconde)
    : m_Annee(annee), m_Mois(mois), m_Jour(jour), m_Heure(heure), m_Minute(minute), m_Seconde(seconde)
{
    // The month test comes before joursDansMois, which relies on it.
    m_bValide = annee >= ANNEE_MIN && annee <= ANNEE_MAX && mois >= 1 && mois <= 12 && jour >= 1 &&
                jour <= joursDansMois(annee, mois) && heure >= 0 && heure <= 23 && minute >= 0 &&
                minute <= 59 && seconde >= 0 && seconde <= 59;
    // Refused values are wiped, so no out-of-range field remains in an invalid object.
    if (!m_bValide)
        *this = CDateHeure();
}

CDateHeure CDateHeure::Maintenant()
{
    const std::tm l = platform::local_time();
    // The tm structure counts years from 1900 and months from 0.
    return CDateHeure(l.tm_year + 1900, l.tm_mon + 1, l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec);
}

std::string CDateHeure::FormatFrancais() const
{
    if (!m_bValide)
        return {};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d %02d:%02d:%02d", m_Jour, m_Mois, m_Annee, m_Heure,
                  m_Minute, m_Seconde);
    return buffer;
}

CDateHeure CDateHeure::LectureFrancais(const std::string& texte)
{
    const std::string t = sansEspacesAutour(texte);
    std::size_t pos = 0;
    int j, mo, a, h, mi, s;
    if (!lireNombre(t, pos, 2, j) || !lireCaractere(t, pos, '/') || !lireNombre(t, pos, 2, mo) ||
        !lireCaractere(t, pos, '/') || !lireNombre(t, pos, 4, a) || !lireHeure(t, pos, false, h, mi, s))
        return {};
    return CDateHeure(a, mo, j, h, mi, s);
}

CDateHeure CDateHeure::LectureLocale(const std::string& texte)
{
    // The two forms cannot be confused, as their separators differ. "05-03-24" fails as French at
    // the first '-', then reads as year 5, which is below ANNEE_MIN, so the result is invalid.
    const CDateHeure francais = LectureFrancais(texte);
    if (francais.EstValide())
        return francais;
    return lectureIso(sansEspacesAutour(texte));
}
