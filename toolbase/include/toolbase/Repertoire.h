#pragma once

#include "toolbase/Fichier.h"
#include "toolbase/Lecteur.h"
#include "toolbase/Purify.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

// Insertion order of a search's found list.
enum e_Masque_Tri : int
{
    e_Tri_Aucun = 0,
    e_Tri_Date = 1,
    e_Tri_Nom = 2,
    e_Tri_NomComplet = 4,
    e_Tri_Taille = 8,
    e_Tri_FinNomComplet = 32,
};

// One folder named by its path ('/' separators), with the drive (mount point)
// it lies on, tree operations and searches whose results it keeps. Walks
// never follow a symbolic link to a folder; such links, links that loop and
// links leading out of the walked tree are skipped and listed in
// Donne_EntreesIgnorees until the next operation, with special files (pipes,
// sockets, devices), which are never opened, and folders that cannot be read.
class CRepertoire : public CPurify
{
  public:
    static constexpr const char* FILTRE_IMAGES = "FILTRE_IMAGES_VLT";
    static constexpr int NB_EXTENSIONS_IMAGES = 260;
    static constexpr std::size_t LONGUEUR_MAX_EXTENSION = 9;

    explicit CRepertoire(const std::string& path);
    CRepertoire(const CRepertoire& other);
    CRepertoire& operator=(const CRepertoire&) = delete;
    ~CRepertoire() override;

    const std::string& Donne_NomComplet() const { return m_Chemin; }
    // Local modification time read at construction; 0 for a drive root or a copy.
    std::time_t Donne_DateHeureChange() const { return m_DateChange; }
    CLecteur* Donne_pLecteur() { return m_pLecteur.get(); }

    CRepertoire operator+=(const std::string& subPath);
    bool EstValide() const;
    std::string ExtraitSousRepertoire(const CRepertoire& base) const;
    bool RepertoireParent();
    std::string Donne_NomSimple(bool keepSuffix) const;

    bool CreeRepertoire();
    bool CopieFichiers(CRepertoire& target, const std::string& mask, bool recursive, bool overwrite);
    // True only when every file of the tree was copied.
    bool CopieRepertoire(CRepertoire& target, const std::string& mask, bool overwrite);
    bool DeplaceRepertoire(CRepertoire& target);
    bool Rename(CRepertoire& target);
    bool EffaceRepertoire();
    bool EffaceContenuRepertoire();
    // "" when the format holds no integer conversion or no free name was found.
    std::string RechercheProchainFichierLibre(const char* format);
    std::string Donne_NomUniqueDansRepertoire(const std::string& name);

    bool RechercheFichiers(const std::string& masks, bool recursive, e_Masque_Tri order);
    bool RechercheFichiersRecursifs(const std::string& extensions, e_Masque_Tri order);
    bool RechercheFichiersRecursifs(const std::string& extensions, bool recursive, e_Masque_Tri order);
    bool RechercheImages(bool recursive, e_Masque_Tri order);
    bool RechercheRepertoire(const std::string& name, e_Masque_Tri order);
    bool RechercheRepertoires(const std::string& masks, bool recursive, e_Masque_Tri order);
    bool RechercheRepertoiresContenantFichiers(const std::string& extensions, const std::string& masks,
                                               bool recursive, e_Masque_Tri order);
    bool RechercheRepertoiresImages(const std::string& masks, bool recursive, e_Masque_Tri order);
    bool ExisteFichiers(bool recursive, const std::string& extensions);
    std::uint64_t Donne_TailleTotale(bool recursive);

    int Donne_NbElementsTrouves() const;
    CFichier* Donne_pFichierTrouve(int index);
    CRepertoire* Donne_pRepertoireTrouve(int index);
    std::uint64_t Donne_TailleTotaleRecherche() const { return m_TailleRecherche; }
    std::uint32_t Donne_CheckSumRecherche() const { return m_CheckSumRecherche; }
    const std::vector<std::string>& Donne_EntreesIgnorees() const { return m_EntreesIgnorees; }

    static void InitialiserExtensionsImages(const char* iniFile, const char* section);
    static bool EstFichierImage(CFichier* file);
    // Whole-word, case-ignoring test of an extension against a list such as
    // "JPG BMP TIF" ("*.*" takes everything).
    static bool ExisteExtension(const char* extensions, const char* extension);
    static bool ExisteExtensionImages(const char* extension);

  protected:
    bool CreeLecteur();
    bool CopieRepertoireRecursive(const std::string& source, const std::string& target,
                                  const std::string& mask, bool overwrite);
    bool EffaceRepertoireRecursif(const std::string& path, bool removeFolder);

    bool RechercheFichiersRecursifs(const std::string& path, bool recursive, const std::string& masks,
                                    e_Masque_Tri order);
    bool RechercheFichiersRecursifsSelonExtension(const std::string& path, bool recursive,
                                                  const std::string& extensions, e_Masque_Tri order);
    bool RechercheRepertoiresRecursifs(const std::string& path, bool recursive, const std::string& extensions,
                                       const std::string& masks, e_Masque_Tri order);
    bool ExisteFichiersRecursifs(const std::string& path, bool recursive, const std::string& extensions);
    bool AjouteElement(std::unique_ptr<CFichier> file, e_Masque_Tri order);
    bool AjouteElement(std::unique_ptr<CRepertoire> folder, e_Masque_Tri order);
    void EnleveRepertoireNonVoulu(const std::string& name);
    void VideTableau();

  private:
    struct SEntree;
    // Entries of path matching mask, links judged against the walk's tree.
    std::vector<SEntree> Enumere(const std::string& path, const std::string& mask);
    bool Precede(const CRepertoire& a, const CRepertoire& b, e_Masque_Tri order) const;
    void DebutOperation();

    std::string m_Chemin;
    std::time_t m_DateChange = 0;
    std::unique_ptr<CLecteur> m_pLecteur;
    std::uint64_t m_TailleRecherche = 0;
    std::uint32_t m_CheckSumRecherche = 0;
    std::vector<std::unique_ptr<CFichier>> m_Fichiers;
    std::vector<std::unique_ptr<CRepertoire>> m_Repertoires;
    bool m_bListeFichiers = true;
    std::vector<std::string> m_EntreesIgnorees;
    std::string m_RacineParcours;
    std::string m_RacineImposee;
    std::string m_RacineReelle;
    bool m_bDossierIllisible = false;
};
