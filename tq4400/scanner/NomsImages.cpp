#include "scanner/NomsImages.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "toolbase/FormateIndex.h"

namespace fs = std::filesystem;

namespace noms_images
{

namespace
{

constexpr std::size_t LONGUEUR_SUFFIXE = sizeof(SUFFIXE_TEMPORAIRE) - 1;

// The deepest folder of the path that exists: the file system that will hold the files, whose limits apply.
fs::path DossierExistant(const std::string& dossier)
{
    std::error_code erreur;
    fs::path chemin = fs::absolute(dossier.empty() ? "." : dossier, erreur);
    if (erreur)
        return ".";
    while (!fs::is_directory(chemin, erreur) && chemin.has_relative_path())
        chemin = chemin.parent_path();
    return chemin;
}

// A limit of the folder's file system, or the system's default where it states none.
std::size_t Limite(const fs::path& dossier, int nom, long defaut)
{
    const long limite = ::pathconf(dossier.c_str(), nom);
    return static_cast<std::size_t>(limite > 0 ? limite : defaut);
}

std::optional<std::string> DefautNom(const std::string& chemin, std::size_t nomMax, std::size_t cheminMax)
{
    const std::string nom = chemin.substr(PartieDossier(chemin).size());
    if (nom.empty() || nom == "." || nom == "..")
        return "pas un nom de fichier : " + chemin;
    if (nom.size() + LONGUEUR_SUFFIXE > nomMax)
        return "nom de " + std::to_string(nom.size()) + " caractères, " +
               std::to_string(nomMax - LONGUEUR_SUFFIXE) + " au plus : " + nom;
    if (chemin.size() + LONGUEUR_SUFFIXE >= cheminMax)
        return "chemin de " + std::to_string(chemin.size()) + " caractères, " +
               std::to_string(cheminMax - 1 - LONGUEUR_SUFFIXE) + " au plus : " + chemin;
    return std::nullopt;
}

} // namespace

std::string SNomsScan::Chemin(int index) const
{
    // The pattern comes from the host: one integer conversion takes the number, the rest is text.
    std::string chemin;
    motifs_fichiers::FormateIndex(motif, static_cast<long long>(index) + indexPremier, chemin);
    return chemin;
}

std::string PartieDossier(const std::string& chemin)
{
    const std::size_t separateur = chemin.rfind('/');
    return separateur == std::string::npos ? std::string() : chemin.substr(0, separateur + 1);
}

std::optional<std::string> DefautNoms(const std::string& motif, long long premier, long long dernier)
{
    std::string cheminPremier;
    std::string cheminDernier;
    motifs_fichiers::FormateIndex(motif, premier, cheminPremier);
    motifs_fichiers::FormateIndex(motif, dernier, cheminDernier);
    const std::string dossier = PartieDossier(cheminPremier);
    // One folder is made for the scan; a number there would ask for one a photo.
    if (premier != dernier && dossier != PartieDossier(cheminDernier))
        return "numéro dans le dossier : " + PartieDossier(motif);

    const fs::path existant = DossierExistant(dossier);
    const std::size_t nomMax = Limite(existant, _PC_NAME_MAX, NAME_MAX);
    const std::size_t cheminMax = Limite(existant, _PC_PATH_MAX, PATH_MAX);
    // The folders still to be made need names of that file system too.
    for (const fs::path& partie : fs::path(dossier))
        if (partie.native().size() > nomMax)
            return "dossier de " + std::to_string(partie.native().size()) + " caractères, " +
                   std::to_string(nomMax) + " au plus : " + partie.native();
    for (const std::string* chemin : {&cheminPremier, &cheminDernier})
        if (auto defaut = DefautNom(*chemin, nomMax, cheminMax))
            return defaut;
    return std::nullopt;
}

std::string CheminNormal(const std::string& chemin)
{
    std::error_code erreur;
    fs::path absolu = fs::absolute(chemin, erreur);
    if (erreur)
        absolu = chemin;
    const fs::path nom = absolu.filename();
    const bool ordinaire = !nom.empty() && nom != "." && nom != "..";
    const fs::path dossier = ordinaire ? absolu.parent_path() : absolu;
    fs::path normal = fs::weakly_canonical(dossier, erreur);
    if (erreur)
        normal = dossier;
    if (ordinaire)
        normal /= nom;
    return normal.lexically_normal().string();
}

} // namespace noms_images
