/*
 * Keeps the folders and files to burn, one pointer per added entry, and owns them: Vide, also run
 * by the destructor, deletes them, so callers must hand over objects made with new and not delete
 * them.
 */
#include "discwriter/ListeObjetsGravure.h"

#include "toolbase/Fichier.h"
#include "toolbase/Repertoire.h"

CListeObjetsGravure::~CListeObjetsGravure()
{
    Vide();
}

void CListeObjetsGravure::Vide()
{
    for (SObjetAGraver& objet : m_Objets)
    {
        delete objet.pRepertoire;
        delete objet.pFichier;
        objet = SObjetAGraver{};
    }
    CListeObjets<SObjetAGraver>::Vide();
}

void CListeObjetsGravure::AjouteRepertoire(CRepertoire* folder)
{
    SObjetAGraver objet{};
    objet.pRepertoire = folder;
    Ajoute(objet);
}

void CListeObjetsGravure::AjouteFichier(CFichier* file)
{
    SObjetAGraver objet{};
    objet.pFichier = file;
    Ajoute(objet);
}
