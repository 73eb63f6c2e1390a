#include "diag/IndexFichiersTests.h"

#include "platform/durable_file.h"

#include <cerrno>
#include <sstream>

namespace index_fichiers_tests
{
namespace
{

std::map<std::string, std::string> Entrees(const std::string& contenu)
{
    std::map<std::string, std::string> entrees;
    std::istringstream lignes(contenu);
    for (std::string ligne; std::getline(lignes, ligne);)
    {
        // The test's name holds no ';', the file's may.
        const std::size_t separateur = ligne.find(';');
        if (separateur == std::string::npos || separateur == 0 || separateur + 1 == ligne.size())
            continue;
        entrees[ligne.substr(separateur + 1)] = ligne.substr(0, separateur);
    }
    return entrees;
}

} // namespace

std::map<std::string, std::string> Lit(const std::filesystem::path& dossier)
{
    std::string contenu;
    if (platform::read_whole_file(dossier / NOM, contenu) != 0)
        return {};
    return Entrees(contenu);
}

int Retient(const std::filesystem::path& dossier, const std::string& entree, const std::string& test)
{
    const platform::LockedRewrite verrou(dossier / NOM);
    if (!verrou.locked())
        return verrou.error();
    std::string contenu;
    if (const int erreur = platform::read_whole_file(verrou.target(), contenu);
        erreur != 0 && erreur != ENOENT)
        return erreur;
    std::map<std::string, std::string> entrees = Entrees(contenu);
    if (entrees[entree] == test)
        return 0;
    entrees[entree] = test;
    std::string texte;
    for (const auto& [nom, deQuelTest] : entrees)
        texte += deQuelTest + ";" + nom + "\n";
    return verrou.rewrite(texte).error;
}

} // namespace index_fichiers_tests
