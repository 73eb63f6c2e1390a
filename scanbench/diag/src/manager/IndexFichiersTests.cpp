/*
 * Maintains a text index in a folder, linking each file name to the test it belongs to and, when
 * known, the start of the run. Lit and Retient share the Entrees parser, and Retient writes the
 * whole map back through Texte. EstDuRun and EstDuVerdict compare an entry's start with a result
 * line's, the first strictly, the second leniently.
 */
#include "diag/IndexFichiersTests.h"

#include "diag/LigneResultat.h"
#include "platform/durable_file.h"

#include <cerrno>
#include <sstream>

namespace index_fichiers_tests
{
namespace
{

std::map<std::string, SEntree> Entrees(const std::string& contenu)
{
    std::map<std::string, SEntree> entrees;
    std::istringstream lignes(contenu);
    for (std::string ligne; std::getline(lignes, ligne);)
    {
        // The test's name and the start hold no ';', the file's name may.
        const std::size_t separateur = ligne.find(';');
        if (separateur == std::string::npos || separateur == 0 || separateur + 1 == ligne.size())
            continue;
        SEntree entree{ligne.substr(0, separateur), 0};
        std::string nom = ligne.substr(separateur + 1);
        const std::size_t apresDebut = nom.find(';');
        if (apresDebut != std::string::npos && apresDebut + 1 < nom.size())
        {
            // The middle field is a start only if it reads as a time; otherwise it stays in the
            // file name: "T;a;b.txt" gives test T, file "a;b.txt" and start 0.
            if (const std::time_t debut = ligne_resultat::LitHeure(nom.substr(0, apresDebut)); debut != 0)
            {
                entree.debut = debut;
                nom.erase(0, apresDebut + 1);
            }
        }
        entrees[nom] = entree;
    }
    return entrees;
}

std::string Texte(const std::map<std::string, SEntree>& entrees)
{
    std::string texte;
    for (const auto& [nom, deQui] : entrees)
    {
        texte += deQui.test + ";";
        if (deQui.debut != 0)
            texte += ligne_resultat::EcritHeure(deQui.debut) + ";";
        texte += nom + "\n";
    }
    return texte;
}

} // namespace

std::map<std::string, SEntree> Lit(const std::filesystem::path& dossier)
{
    std::string contenu;
    if (platform::read_whole_file(dossier / NOM, contenu) != 0)
        return {};
    return Entrees(contenu);
}

int Retient(const std::filesystem::path& dossier, const std::string& entree, const SEntree& deQui)
{
    // Locked before the read, so that two calls cannot each write back an index lacking the
    // other's entry.
    const platform::LockedRewrite verrou(dossier / NOM);
    if (!verrou.locked())
        return verrou.error();
    std::string contenu;
    // An absent index counts as empty; any other read error stops here, or the rewrite would drop
    // the entries that could not be read.
    if (const int erreur = platform::read_whole_file(verrou.target(), contenu);
        erreur != 0 && erreur != ENOENT)
        return erreur;
    std::map<std::string, SEntree> entrees = Entrees(contenu);
    if (const auto deja = entrees.find(entree); deja != entrees.end() && deja->second == deQui)
        return 0;
    entrees[entree] = deQui;
    return verrou.rewrite(Texte(entrees)).error;
}

bool EstDuRun(const SEntree& entree, const std::string& ligne)
{
    return entree.debut != 0 && entree.debut == ligne_resultat::Lit(ligne).debut;
}

bool EstDuVerdict(const SEntree& entree, const std::string& ligne)
{
    // An unknown start on either side passes here but fails in EstDuRun; only two known, different
    // starts are turned down.
    return entree.debut == 0 || ligne_resultat::Lit(ligne).debut == 0 || EstDuRun(entree, ligne);
}

} // namespace index_fichiers_tests
