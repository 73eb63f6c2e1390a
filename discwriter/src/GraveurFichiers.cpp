#include "discwriter/GraveurFichiers.h"

#include "discwriter/ListeObjetsGravure.h"

#include "toolbase/Repertoire.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{

bool meme_nom(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

int kilo_octets(std::uint64_t octets)
{
    return static_cast<int>(octets / 1024);
}

} // namespace

std::string CGraveurFichiers::TrouveFichier(const std::string& folder, const std::string& name)
{
    std::error_code error;
    const fs::path exact = fs::path(folder) / name;
    if (fs::is_regular_file(exact, error))
        return exact.string();
    // Names of the set are spelled as on Windows; the files here may differ in case.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && meme_nom(it->path().filename().string(), name))
            return it->path().string();
    return {};
}

void CGraveurFichiers::ConstruitListe(int type, CRepertoire* repertoire, CListeObjetsGravure* liste)
{
    m_Entrees.clear();
    m_Manquants.clear();
    m_TypeCD = type;
    m_pRepertoire = repertoire;
    m_pListe = liste;
    m_TailleRequiseKo = 0;
    if (type == 3)
        AjouteSauvegarde();
    else if (type == 7)
        AjouteRepertoireNomme();
    else
        return;
    if (repertoire)
        m_TailleRequiseKo = kilo_octets(repertoire->Donne_TailleTotale(true));
}

void CGraveurFichiers::AjouteRepertoire(CRepertoire& repertoire)
{
    m_Entrees.push_back({repertoire.Donne_NomComplet(), "/" + repertoire.Donne_NomSimple(true), false});
    m_TailleRequiseKo += kilo_octets(repertoire.Donne_TailleTotale(true));
}

void CGraveurFichiers::AjouteSauvegarde()
{
    SObjetAGraver* premier = m_pListe ? m_pListe->Premier() : nullptr;
    SObjetAGraver* second = m_pListe ? m_pListe->Suivant() : nullptr;
    if (premier && premier->pRepertoire)
        for (const char* nom : FICHIERS_SAUVEGARDE)
        {
            const std::string fichier = TrouveFichier(premier->pRepertoire->Donne_NomComplet(), nom);
            std::error_code error;
            if (fichier.empty())
                continue;
            m_Entrees.push_back({fichier, {}, true});
            m_TailleRequiseKo += kilo_octets(fs::file_size(fichier, error));
        }
    if (second && second->pRepertoire && second->pRepertoire->EstValide())
        AjouteRepertoire(*second->pRepertoire);
    else if (second && second->pRepertoire)
        m_Manquants.push_back(second->pRepertoire->Donne_NomComplet());
}

void CGraveurFichiers::AjouteRepertoireNomme()
{
    SObjetAGraver* premier = m_pListe ? m_pListe->Premier() : nullptr;
    m_TailleRequiseKo = 0;
    if (premier && premier->pRepertoire && premier->pRepertoire->EstValide())
        AjouteRepertoire(*premier->pRepertoire);
    else if (premier && premier->pRepertoire)
        m_Manquants.push_back(premier->pRepertoire->Donne_NomComplet());
}
