/*
 * Turns the burner's object list into pairs of source path and disc path, with the room they need
 * in KiB. ConstruitListe clears the previous result, then takes two list positions for type 3, one
 * for type 7 and none otherwise. Folders that are not valid go to m_Manquants by name instead.
 */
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

int kilo_octets(std::uint64_t octets)
{
    return static_cast<int>(octets / 1024);
}

} // namespace

std::string CGraveurFichiers::NomPropre(const std::string& chemin)
{
    std::error_code error;
    fs::path complet = fs::absolute(chemin, error).lexically_normal();
    // A trailing slash leaves an empty last part: "/a/b/" becomes "/a/b", which gives "b".
    if (complet.filename().empty())
        complet = complet.parent_path();
    return complet.filename().string();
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
        AjouteRepertoires(2);
    else if (type == 7)
        AjouteRepertoires(1);
    else
        return;
    // The given folder's total replaces the sum that AjouteRepertoire built up.
    if (repertoire)
        m_TailleRequiseKo = kilo_octets(repertoire->Donne_TailleTotale(true));
}

void CGraveurFichiers::AjouteRepertoire(CRepertoire& repertoire)
{
    m_Entrees.push_back({repertoire.Donne_NomComplet(), "/" + NomPropre(repertoire.Donne_NomComplet())});
    m_TailleRequiseKo += kilo_octets(repertoire.Donne_TailleTotale(true));
}

void CGraveurFichiers::AjouteRepertoires(int nombre)
{
    SObjetAGraver* objet = m_pListe ? m_pListe->Premier() : nullptr;
    // nombre counts list positions, so an object without a folder uses one up.
    for (int i = 0; i < nombre && objet; ++i, objet = m_pListe->Suivant())
    {
        if (!objet->pRepertoire)
            continue;
        if (objet->pRepertoire->EstValide())
            AjouteRepertoire(*objet->pRepertoire);
        else
            m_Manquants.push_back(objet->pRepertoire->Donne_NomComplet());
    }
}
