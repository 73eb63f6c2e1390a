/*
 * Resolves paths that contain "." or ".." against the working folder, purely on text. The
 * constructor does this on its own copy and keeps the outcome in m_bOK.
 */
#include "toolbase/Path.h"

#include "platform/paths.h"

#include <unistd.h>
#include <vector>

namespace
{

std::vector<std::string> composants(const std::string& chemin)
{
    std::vector<std::string> liste;
    std::size_t debut = 0;
    while (debut <= chemin.size())
    {
        auto fin = chemin.find('/', debut);
        if (fin == std::string::npos)
            fin = chemin.size();
        if (fin > debut)
            liste.push_back(chemin.substr(debut, fin - debut));
        debut = fin + 1;
    }
    return liste;
}

} // namespace

CPath::CPath(const std::string& path) : m_Path(path)
{
    m_bOK = ObtenirPathAbsolu(m_Path);
}

bool CPath::ObtenirPathAbsolu(std::string& path)
{
    const std::string chemin = platform::normalise_separators(path);
    if (chemin.empty() || chemin[0] == '/')
        return true;
    const auto parties = composants(chemin);
    bool relatif = false;
    for (const auto& p : parties)
        relatif = relatif || p == "." || p == "..";
    // Without a dot component the path stays exactly as given, even when relative: "a/b" is not
    // made absolute.
    if (!relatif)
        return true;
    char courant[4096];
    if (!::getcwd(courant, sizeof courant))
        return false;
    // The working folder serves as a stack: from /home/u, "../x" pops u and pushes x, giving
    // /home/x. path is written only at the end, so a failure leaves it unchanged.
    std::vector<std::string> resultat = composants(courant);
    for (const auto& p : parties)
    {
        if (p == ".")
            continue;
        if (p == "..")
        {
            // Above the root there is nothing to go to.
            if (resultat.empty())
                return false;
            resultat.pop_back();
            continue;
        }
        resultat.push_back(p);
    }
    std::string absolu;
    for (const auto& p : resultat)
        absolu += "/" + p;
    path = absolu.empty() ? "/" : absolu;
    return true;
}
