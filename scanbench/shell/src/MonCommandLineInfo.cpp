#include "shell/MonCommandLineInfo.h"

#include <string_view>

namespace
{

bool EstBlanc(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// What "<prefix>%s" reads: the first word after the prefix, nothing when there
// is none (the value then stays as it was).
bool LitMot(std::string_view parametre, std::string_view prefixe, std::string& mot)
{
    if (!parametre.starts_with(prefixe))
        return false;
    std::string_view reste = parametre.substr(prefixe.size());
    while (!reste.empty() && EstBlanc(reste.front()))
        reste.remove_prefix(1);
    std::size_t fin = 0;
    while (fin < reste.size() && !EstBlanc(reste[fin]))
        ++fin;
    if (fin == 0)
        return false;
    mot.assign(reste.substr(0, fin));
    return true;
}

} // namespace

void CMonCommandLineInfo::ParseParam(const std::string& parametre)
{
    if (parametre.starts_with("Name="))
        m_strNomScanner = parametre.substr(5);
    LitMot(parametre, "Login=", m_strNomLogin);
    LitMot(parametre, "Language=", m_strNomLangue);
}

// A switch ("/x" or "-x") is tried without its flag character, as the
// framework hands it over.
void CMonCommandLineInfo::Parse(const std::vector<std::string>& parametres)
{
    for (const std::string& parametre : parametres)
    {
        const bool drapeau = !parametre.empty() && (parametre.front() == '/' || parametre.front() == '-');
        ParseParam(drapeau ? parametre.substr(1) : parametre);
    }
}
