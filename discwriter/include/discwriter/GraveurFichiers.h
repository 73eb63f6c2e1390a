#pragma once

#include <array>
#include <string>
#include <vector>

class CListeObjetsGravure;
class CRepertoire;

// One thing a disc set writes: a file, or a folder with the disc folder it goes to.
struct SEntreeGravure
{
    std::string source;
    std::string destination; // folders only: "/<name>" at the disc's root
    bool fichier = false;
};

// Works out which folders and files a disc set holds and the room they need.
class CGraveurFichiers
{
  public:
    // The installation and settings files of a backup set, matched without
    // regard to case against the files of its first folder.
    static constexpr std::array<const char*, 6> FICHIERS_SAUVEGARDE{
        "Tq4400Install.exe", "Tq4400Data.ini", "Cod135.ini",
        "CodAPS.ini",        "Cod120.ini",     "CodMountedSlide.ini"};

    CGraveurFichiers() = default;
    virtual ~CGraveurFichiers() = default;

    // Rebuilds the entry list of a disc set type from the folder given to the
    // burn (may be null) and the object list (its first two folders are read).
    void ConstruitListe(int type, CRepertoire* repertoire, CListeObjetsGravure* liste);

    const std::vector<SEntreeGravure>& Donne_Entrees() const { return m_Entrees; }
    int Donne_TailleRequise() const { return m_TailleRequiseKo; }
    // The folders of the list the disc set needs that do not exist.
    const std::vector<std::string>& Donne_Manquants() const { return m_Manquants; }

    // The file of folder whose name is name without regard to case, or "".
    static std::string TrouveFichier(const std::string& folder, const std::string& name);

  protected:
    CRepertoire* m_pRepertoire = nullptr;
    CListeObjetsGravure* m_pListe = nullptr;
    int m_TypeCD = 0;
    int m_TailleRequiseKo = 0;
    std::vector<SEntreeGravure> m_Entrees;
    std::vector<std::string> m_Manquants;

  private:
    void AjouteSauvegarde();
    void AjouteRepertoireNomme();
    void AjouteRepertoire(CRepertoire& repertoire);
};
