#pragma once

#include <string>
#include <vector>

class CListeObjetsGravure;
class CRepertoire;

// One folder a disc set writes whole, and the disc folder it goes to.
struct SEntreeGravure
{
    std::string source;
    std::string destination; // "/<its own name>" at the disc's root
};

// Works out which folders a disc set holds and the room they need. Each folder
// of the list goes whole, subfolders included, under its own name at the disc's
// root: the backup set (type 3) its first two, the named folder (type 7) its first.
// The backup set takes the driver's folder whole because the Windows file list
// of that set does not hold here: there is no "Tq4400Install.exe", and the data
// file is "tq4400data.ini", not "Tq4400Data.ini", where names tell case. A folder
// goes under its own name because the drive-letter rule (a path's first two
// characters, "C:", cut off) would garble a Linux path ("/home/..." gives
// "ome/...").
class CGraveurFichiers
{
  public:
    CGraveurFichiers() = default;
    virtual ~CGraveurFichiers() = default;

    // Rebuilds the entry list of a disc set type from the folder given to the
    // burn (may be null) and the object list (its first two folders are read).
    void ConstruitListe(int type, CRepertoire* repertoire, CListeObjetsGravure* liste);

    const std::vector<SEntreeGravure>& Donne_Entrees() const { return m_Entrees; }
    int Donne_TailleRequise() const { return m_TailleRequiseKo; }
    // The folders of the list the disc set needs that do not exist.
    const std::vector<std::string>& Donne_Manquants() const { return m_Manquants; }

    // A folder's own name, whatever way its path is written ("." or a trailing separator included).
    static std::string NomPropre(const std::string& chemin);

  protected:
    CRepertoire* m_pRepertoire = nullptr;
    CListeObjetsGravure* m_pListe = nullptr;
    int m_TypeCD = 0;
    int m_TailleRequiseKo = 0;
    std::vector<SEntreeGravure> m_Entrees;
    std::vector<std::string> m_Manquants;

  private:
    // The first count folders of the list, each whole under its own name.
    void AjouteRepertoires(int nombre);
    void AjouteRepertoire(CRepertoire& repertoire);
};
