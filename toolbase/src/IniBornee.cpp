/*
 * Exchanges numbers with m_Ini and keeps out text that is not a number or lies outside the given
 * bounds. When Ecriture() is true, the Echange overloads hand the value straight to m_Ini with no
 * bounds test. Otherwise integers are widened to long long and go through EchangeEntier and Borne,
 * while floating values go through EchangeReel. Refused text is passed to Refuse, the default
 * replaces it and the call returns false.
 */
#include "toolbase/IniBornee.h"

#include "toolbase/TexteNombre.h"

#include <charconv>

using namespace texte_nombre;

namespace
{

// Blank text must return early: substr throws when its start is npos.
std::string sansBlancs(const std::string& texte)
{
    const auto debut = texte.find_first_not_of(" \t");
    if (debut == std::string::npos)
        return {};
    return texte.substr(debut, texte.find_last_not_of(" \t") - debut + 1);
}

// A bounded key holds one whole number: "1e30" or "12abc" in an integer key is no value of it.
bool estEntier(const std::string& texte)
{
    const std::string t = sansBlancs(texte);
    // One leading sign is skipped and at least one digit must follow, so "-5" passes while "+"
    // alone and "" fail.
    const std::size_t debut = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    return t.size() > debut && t.find_first_not_of("0123456789", debut) == std::string::npos;
}

// Accepts a comma as the decimal mark, so "1,5" reads 1.5. Only the first comma is changed:
// "1.234,5" becomes "1.234.5", parsing stops at the second point and the text is refused.
bool litReel(const std::string& texte, double& valeur)
{
    std::string t = sansBlancs(texte);
    if (const auto virgule = t.find(','); virgule != std::string::npos)
        t[virgule] = '.';
    // from_chars does not accept a leading plus sign, so it is stepped over here.
    const char* debut = t.data() + (!t.empty() && t[0] == '+' ? 1 : 0);
    const auto r = std::from_chars(debut, t.data() + t.size(), valeur);
    return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

} // namespace

bool CIniBornee::Texte(std::string& texte, const std::string& defaut, const char* key, const char* section)
{
    texte = defaut;
    return m_Ini.Echange(texte, defaut, key, section);
}

// The callback is optional; without one the refusal is silent, but the callers still apply the
// default.
void CIniBornee::Refuse(const char* key, const std::string& texte)
{
    if (m_Avertir)
        m_Avertir(m_Ini.Donne_NomFicIni(), key, texte);
}

bool CIniBornee::EchangeEntier(long long& value, long long defaut, long long min, long long max,
                               const char* key, const char* section)
{
    std::string texte;
    // On this early return value is left untouched, which is why the callers start their temporary
    // from the current value.
    if (!Texte(texte, std::to_string(defaut), key, section))
        return false;
    return Borne(value, texte, defaut, min, max, key);
}

bool CIniBornee::Borne(long long& value, const std::string& texte, long long defaut, long long min,
                       long long max, const char* key)
{
    const long long lu = LectureEntiere(texte);
    // Both bounds are inclusive. With bounds 0 to 10 and default 5, the text "12" is reported,
    // value becomes 5 and the result is false.
    if (!estEntier(texte) || lu < min || lu > max)
    {
        Refuse(key, texte);
        value = defaut;
        return false;
    }
    value = lu;
    return true;
}

bool CIniBornee::Donne(int& value, int defaut, int min, int max, const char* key, const char* section)
{
    std::string texte;
    // Starting from the default covers an absent key: Borne is then skipped and value still
    // receives the default, with false as the result.
    long long v = defaut;
    const bool present = m_Ini.Donne(texte, key, "", section);
    const bool ok = present && Borne(v, texte, defaut, min, max, key);
    value = static_cast<int>(v);
    return ok;
}

bool CIniBornee::EchangeReel(double& value, double defaut, double min, double max, const char* key,
                             const char* section)
{
    std::string texte;
    if (!Texte(texte, FormatFlottant(defaut), key, section))
        return false;
    double lu = 0.0;
    // The range test is written as a negated "inside" test because from_chars accepts "nan": every
    // comparison with NaN is false, so NaN is refused here.
    if (!litReel(texte, lu) || !(lu >= min && lu <= max))
    {
        Refuse(key, texte);
        value = defaut;
        return false;
    }
    value = lu;
    return true;
}

bool CIniBornee::Echange(int& value, int defaut, int min, int max, const char* key, const char* section)
{
    if (Ecriture())
        return m_Ini.Echange(value, defaut, key, section);
    long long v = value;
    const bool ok = EchangeEntier(v, defaut, min, max, key, section);
    value = static_cast<int>(v);
    return ok;
}

bool CIniBornee::Echange(long& value, long defaut, long min, long max, const char* key, const char* section)
{
    if (Ecriture())
        return m_Ini.Echange(value, defaut, key, section);
    long long v = value;
    const bool ok = EchangeEntier(v, defaut, min, max, key, section);
    value = static_cast<long>(v);
    return ok;
}

bool CIniBornee::Echange(unsigned long& value, unsigned long defaut, unsigned long min, unsigned long max,
                         const char* key, const char* section)
{
    if (Ecriture())
        return m_Ini.Echange(value, defaut, key, section);
    // Bounds are compared as signed values, so -1 falls below a minimum of 0 instead of wrapping
    // round to a huge number.
    long long v = static_cast<long long>(value);
    const bool ok = EchangeEntier(v, static_cast<long long>(defaut), static_cast<long long>(min),
                                  static_cast<long long>(max), key, section);
    value = static_cast<unsigned long>(v);
    return ok;
}

bool CIniBornee::Echange(std::uint32_t& value, std::uint32_t defaut, std::uint32_t min, std::uint32_t max,
                         const char* key, const char* section)
{
    // The unsigned long temporary selects the overload above, which handles both reading and
    // writing.
    unsigned long v = value;
    const bool ok = Echange(v, defaut, min, max, key, section);
    value = static_cast<std::uint32_t>(v);
    return ok;
}

bool CIniBornee::Echange(float& value, float defaut, float min, float max, const char* key,
                         const char* section)
{
    if (Ecriture())
        return m_Ini.Echange(value, defaut, key, section);
    double v = value;
    const bool ok = EchangeReel(v, defaut, min, max, key, section);
    value = static_cast<float>(v);
    return ok;
}

bool CIniBornee::Echange(double& value, double defaut, double min, double max, const char* key,
                         const char* section)
{
    if (Ecriture())
        return m_Ini.Echange(value, defaut, key, section);
    return EchangeReel(value, defaut, min, max, key, section);
}
