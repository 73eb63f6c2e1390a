/*
 * Keeps a list of files to copy to a support and copies them one at a time. AjouteFichier checks a
 * path, stores it and adds its size to the total; CopieFichier then takes an index into that list
 * and writes the file under m_Nom with its folders dropped. Donne_SupportCopie looks for a support
 * to copy to.
 */
#include "diag/CopieFileManager.h"

#include "toolbase/Fichier.h"
#include "toolbase/Ini.h"
#include "toolbase/SystemeVolumes.h"

#include <filesystem>
#include <system_error>

namespace
{
constexpr const char* SECTION_DIAGNOSTICS = "Diagnostics";
constexpr const char* CLE_SUPPORT_COPIE = "CopyDiskDrive";
} // namespace

CCopieFileManager::CCopieFileManager(const std::string& racine) : CLecteur(racine) {}

// A non-empty value in the INI file wins; otherwise the first mounted volume of removable type is
// taken, and an empty string means there is none.
std::string CCopieFileManager::Donne_SupportCopie(const std::string& fichierIni)
{
    std::string support;
    if (!fichierIni.empty())
        CIni::StaticDonne(support, CLE_SUPPORT_COPIE, "", SECTION_DIAGNOSTICS, fichierIni.c_str());
    if (!support.empty())
        return support;
    for (const CSystemeVolumes::SMontage& montage : CSystemeVolumes::Courant().Montages())
        if (CLecteur(montage.point).Donne_TypeLecteur() == eLecteurAmovible)
            return montage.point;
    return {};
}

bool CCopieFileManager::AjouteFichier(const std::string& chemin, std::string& erreur)
{
    CFichier fichier(chemin);
    if (chemin.empty() || !fichier.EstValide())
    {
        erreur = "File not found " + chemin + " !";
        return false;
    }
    m_nTailleTotale += fichier.Donne_Taille();
    m_Fichiers.push_back(chemin);
    return true;
}

// An index out of range gives an empty string, which CopieFichier turns into false.
std::string CCopieFileManager::Donne_Fichier(int i) const
{
    return i < 0 || i >= Donne_NbFichiers() ? std::string() : m_Fichiers[static_cast<std::size_t>(i)];
}

std::string CCopieFileManager::Donne_NomFichier(int i) const
{
    const std::string chemin = Donne_Fichier(i);
    // Both separators count: "C:\tmp\a.txt" and "/tmp/a.txt" both give "a.txt".
    const std::size_t separateur = chemin.find_last_of("\\/");
    return separateur == std::string::npos ? chemin : chemin.substr(separateur + 1);
}

bool CCopieFileManager::CopieFichier(int i)
{
    const std::string nom = Donne_NomFichier(i);
    if (nom.empty())
        return false;
    CFichier source(Donne_Fichier(i));
    CFichier cible(m_Nom + "/" + nom);
    return source.CopieFichier(cible);
}

bool CCopieFileManager::EstVide()
{
    std::error_code erreur;
    std::filesystem::directory_iterator entree(m_Nom, erreur);
    // A default-built iterator is the end, so equality means no entry; a folder that cannot be
    // opened counts as not empty.
    return !erreur && entree == std::filesystem::directory_iterator();
}
