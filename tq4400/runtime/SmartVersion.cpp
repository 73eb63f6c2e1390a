/*
 * Holds a version as three numbers and a short suffix, next to a ready-made text. The constructors
 * from numbers or from text fill the parts first and then call ConstruitTexte, and a successful
 * step up or down rebuilds the text too. The Affecte_ setters touch one side only, so parts and
 * text can differ until such a step builds the text again from the parts.
 */
#include "runtime/SmartVersion.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace
{

constexpr std::string_view SEPARATEURS = "-_,.:;/\\\t ";

// Copies at most length characters and then ends the target, which therefore needs length + 1
// bytes. A null source gives an empty string.
void CopieBornee(char* target, const char* source, std::size_t length)
{
    std::size_t n = 0;
    for (; source && n < length && source[n] != '\0'; ++n)
        target[n] = source[n];
    target[n] = '\0';
}

// Decimal number at the start of the field; bits past the part's width are dropped by the caller.
std::uint64_t LitNombre(std::string_view field)
{
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    if (i < field.size() && field[i] == '+')
        ++i;
    std::uint64_t value = 0;
    // Stops at the first non-digit: "12b" gives 12, and a field without digits gives 0. A very
    // long number wraps modulo 2^64, which leaves its low bits correct.
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(field[i] - '0');
    return value;
}

} // namespace

CSmartVersion::CSmartVersion(int major, int minor, int build, const char* suffix)
    : m_nMajeur(static_cast<std::uint8_t>(major)), m_nMineur(static_cast<std::uint8_t>(minor)),
      m_nBuild(static_cast<std::uint16_t>(build))
{
    CopieBornee(m_szSuffixe, suffix, LONGUEUR_SUFFIXE);
    ConstruitTexte();
}

CSmartVersion::CSmartVersion(const char* text)
{
    Decompose(text);
    ConstruitTexte();
}

CSmartVersion::CSmartVersion(const CSmartVersion& other)
{
    *this = other;
}

CSmartVersion& CSmartVersion::operator=(const CSmartVersion& other)
{
    m_nMajeur = other.m_nMajeur;
    m_nMineur = other.m_nMineur;
    m_nBuild = other.m_nBuild;
    std::memcpy(m_szSuffixe, other.m_szSuffixe, sizeof m_szSuffixe);
    // The text is copied, not rebuilt, so one set by Affecte_Texte carries over.
    std::memcpy(m_szTexte, other.m_szTexte, sizeof m_szTexte);
    return *this;
}

// "2.5-130_beta" gives 2, 5, 130 and "beta"; "7" gives 7, 0, 0; "2--9" gives 2, 0, 9, because two
// separators in a row enclose an empty field.
void CSmartVersion::Decompose(const char* text)
{
    char bounded[LONGUEUR_TEXTE_LU + 1];
    CopieBornee(bounded, text, LONGUEUR_TEXTE_LU);
    std::string_view rest(bounded);

    std::uint64_t parts[3] = {0, 0, 0};
    for (int part = 0; part < 3; ++part)
    {
        const std::size_t separator = rest.find_first_of(SEPARATEURS);
        if (separator == std::string_view::npos)
        {
            parts[part] = LitNombre(rest);
            rest = {};
            break;
        }
        parts[part] = LitNombre(rest.substr(0, separator));
        rest = rest.substr(separator + 1);
        // What follows the third separator is the suffix, later separators included, up to 8
        // characters.
        if (part == 2)
            CopieBornee(m_szSuffixe, std::string(rest).c_str(), LONGUEUR_SUFFIXE);
    }
    // The casts keep the low bits only: a major of 300 becomes 44.
    m_nMajeur = static_cast<std::uint8_t>(parts[0]);
    m_nMineur = static_cast<std::uint8_t>(parts[1]);
    m_nBuild = static_cast<std::uint16_t>(parts[2]);
}

void CSmartVersion::ConstruitTexte()
{
    const bool suffix = m_szSuffixe[0] != '\0';
    // The longest text, 255-255-65535 with a dash and 8 suffix characters, is 22 characters and
    // just fits with its terminator.
    std::snprintf(m_szTexte, sizeof m_szTexte, "%d-%d-%d%s%s", m_nMajeur, m_nMineur, m_nBuild,
                  suffix ? "-" : "", m_szSuffixe);
}

int CSmartVersion::Compare(const CSmartVersion& other) const
{
    // Field by field: a packed number would let a large build spill into the minor.
    const int fields[3] = {m_nMajeur - other.m_nMajeur, m_nMineur - other.m_nMineur,
                           m_nBuild - other.m_nBuild};
    // The parts were widened to int before the subtraction, so a smaller one gives a negative
    // difference instead of wrapping.
    for (int difference : fields)
        if (difference != 0)
            return difference > 0 ? 1 : -1;
    return 0;
}

namespace
{

// Refuses a step past either end, where the narrow type would wrap: 255 + 1 would become 0. The
// caller passes the type's maximum as top.
template <typename T> bool Pas(T& part, int step, T top)
{
    if ((step > 0 && part == top) || (step < 0 && part == 0))
        return false;
    part = static_cast<T>(part + step);
    return true;
}

} // namespace

bool CSmartVersion::IncrementeMajeur()
{
    const bool changed = Pas<std::uint8_t>(m_nMajeur, 1, 255);
    // A refused step leaves the text as it was, even one set by hand.
    if (changed)
        ConstruitTexte();
    return changed;
}

bool CSmartVersion::DecrementeMajeur()
{
    const bool changed = Pas<std::uint8_t>(m_nMajeur, -1, 255);
    if (changed)
        ConstruitTexte();
    return changed;
}

bool CSmartVersion::IncrementeMineur()
{
    const bool changed = Pas<std::uint8_t>(m_nMineur, 1, 255);
    if (changed)
        ConstruitTexte();
    return changed;
}

bool CSmartVersion::DecrementeMineur()
{
    const bool changed = Pas<std::uint8_t>(m_nMineur, -1, 255);
    if (changed)
        ConstruitTexte();
    return changed;
}

bool CSmartVersion::IncrementeBuild()
{
    const bool changed = Pas<std::uint16_t>(m_nBuild, 1, 65535);
    if (changed)
        ConstruitTexte();
    return changed;
}

bool CSmartVersion::DecrementeBuild()
{
    const bool changed = Pas<std::uint16_t>(m_nBuild, -1, 65535);
    if (changed)
        ConstruitTexte();
    return changed;
}

void CSmartVersion::Affecte_Suffixe(const char* suffix)
{
    CopieBornee(m_szSuffixe, suffix, LONGUEUR_SUFFIXE);
}

void CSmartVersion::Affecte_Texte(const char* text)
{
    // Keeps the first 20 characters, two fewer than a built text can have.
    CopieBornee(m_szTexte, text, LONGUEUR_TEXTE_LU);
}
