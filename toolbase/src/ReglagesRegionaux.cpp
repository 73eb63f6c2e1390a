/*
 * Derives a language identifier and the measurement system from the POSIX locale variables. Both
 * start with the first variable that is set and not empty, and split its value into language and
 * territory. The language goes through TABLE_LANGUAGES, the territory alone through the list of
 * U.S. measurement territories.
 */
#include "ReglagesRegionaux.h"

#include "TableLangues.h"

#include <cstdlib>
#include <cstring>

namespace reglages_regionaux
{

namespace
{

constexpr std::uint16_t LANGID_ANGLAIS_US = 0x0409;

std::string premiereVariable(const char* a, const char* b, const char* c)
{
    for (const char* nom : {a, b, c})
    {
        const char* valeur = std::getenv(nom);
        // A variable set to an empty text counts as unset, so the next one is tried.
        if (valeur && *valeur)
            return valeur;
    }
    return {};
}

// "fr_BE.UTF-8@euro" gives "fr" and "BE".
void decouper(const std::string& locale, std::string& langue, std::string& territoire)
{
    // With neither '.' nor '@' the search gives npos and the whole name is kept.
    const std::string nom = locale.substr(0, locale.find_first_of(".@"));
    const auto souligne = nom.find('_');
    langue = nom.substr(0, souligne);
    territoire = souligne == std::string::npos ? std::string() : nom.substr(souligne + 1);
}

} // namespace

std::uint16_t LangIdDeLocale(const std::string& locale)
{
    std::string langue, territoire;
    decouper(locale, langue, territoire);
    const SLangueLocale* defaut = nullptr;
    for (int i = 0; i < NB_LANGUES; ++i)
    {
        const SLangueLocale& l = TABLE_LANGUES[i];
        if (langue != l.langue)
            continue;
        // An entry without a territory is the fallback for its language. The search goes on, since
        // an exact territory may come later in the table.
        if (!l.territoire)
        {
            defaut = &l;
            continue;
        }
        if (territoire == l.territoire)
            return l.langId;
    }
    return defaut ? defaut->langId : LANGID_ANGLAIS_US;
}

std::uint16_t LangIdUtilisateur()
{
    return LangIdDeLocale(premiereVariable("LC_ALL", "LC_MESSAGES", "LANG"));
}

bool SystemeMesureUS()
{
    std::string langue, territoire;
    // LC_ALL hides the others even when it names no territory: with LC_ALL=C the answer is false
    // whatever LANG says.
    decouper(premiereVariable("LC_ALL", "LC_MEASUREMENT", "LANG"), langue, territoire);
    for (int i = 0; i < NB_TERRITOIRES_MESURE_US; ++i)
        if (territoire == TERRITOIRES_MESURE_US[i])
            return true;
    return false;
}

} // namespace reglages_regionaux
