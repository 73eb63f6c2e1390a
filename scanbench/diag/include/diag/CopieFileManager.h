#pragma once

#include "toolbase/Lecteur.h"

#include <cstdint>
#include <string>
#include <vector>

// The files a diagnosis leaves on a removable medium: collected first (all must
// exist), then copied one by one into the medium's root under their own names.
class CCopieFileManager : public CLecteur
{
  public:
    explicit CCopieFileManager(const std::string& racine);
    ~CCopieFileManager() override = default;

    // The medium the copy goes to: the program settings' "CopyDiskDrive", else the first
    // removable medium mounted; "" when there is none.
    static std::string Donne_SupportCopie(const std::string& fichierIni);

    // False with "File not found <path> !" when the file does not exist.
    bool AjouteFichier(const std::string& chemin, std::string& erreur);
    int Donne_NbFichiers() const { return static_cast<int>(m_Fichiers.size()); }
    // "" outside the list.
    std::string Donne_Fichier(int i) const;
    // The path's last component, '\' or '/' separated.
    std::string Donne_NomFichier(int i) const;
    std::uint64_t Donne_TailleTotale() const { return m_nTailleTotale; }
    // Into the medium's root; a copy that fails leaves no file under the final name.
    bool CopieFichier(int i);
    // Nothing but the copy's own probes is on the medium.
    bool EstVide();

  private:
    std::vector<std::string> m_Fichiers;
    std::uint64_t m_nTailleTotale = 0;
};
