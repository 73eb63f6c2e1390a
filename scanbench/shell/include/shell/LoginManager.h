#pragma once

#include "shell/Login.h"

#include <memory>
#include <string>
#include <vector>

class CDialoguesDemarrage;

// The logins of "Constantes/Logins/Login.cst" and the one chosen for this run.
// Entry 0 is the default login: current index 0 means none was chosen.
class CLoginManager
{
  public:
    // Reads the file (a missing file gives the default login only).
    explicit CLoginManager(const std::string& file);
    virtual ~CLoginManager() = default;
    CLoginManager(const CLoginManager&) = delete;
    CLoginManager& operator=(const CLoginManager&) = delete;

    // The process-wide manager, read from "<root>/Constantes/Logins/Login.cst"
    // on the first call; Libere deletes it.
    static CLoginManager* Donne_Instance();
    static void Libere();
    static std::string CheminFichier();

    // The command-line name first, else the settings value ("?" asks the
    // operator, proposing the rest). Returns the chosen index (0: none).
    int SelectionneLogin(const std::string& ligneCommande, const std::string& reglage,
                         CDialoguesDemarrage& dialogues);

    static int Donne_CodePage(const std::string& nomPage);

    int Donne_NbLogins() const { return static_cast<int>(m_vLogins.size()); }
    const CLogin& Donne_Login(int index) const { return m_vLogins.at(static_cast<std::size_t>(index)); }
    int Donne_IndexCourant() const { return m_nCourant; }

    std::vector<int> Donne_PagesLogin() const { return Courant().m_vPages; }
    bool EstAutoBoot() const { return Courant().m_bAutoBoot; }
    bool EstSuperUser() const { return Courant().m_bSuperUser; }
    bool EstAdvanceScanUser() const { return Courant().m_bAdvanceScanUser; }
    bool Donne_NoBatchInDiagTitle() const { return Courant().m_bNoBatchInDiagTitle; }
    bool Donne_AdvanceDiagnostic() const { return Courant().m_bAdvanceDiagnostic; }
    bool Donne_MiddleResForAspkDiag() const { return Courant().m_bMiddleResForAspkDiag; }
    bool Donne_DiagTopicFiltering() const { return Courant().m_bDiagTopicFiltering; }
    const std::string& Donne_NomLogin() const { return Courant().m_strDisplayName; }
    const std::string& Donne_NomInterne() const { return Courant().m_strInternalName; }

  private:
    const CLogin& Courant() const { return m_vLogins[static_cast<std::size_t>(m_nCourant)]; }
    int Cherche(const std::string& nom) const;

    std::vector<CLogin> m_vLogins;
    int m_nCourant = 0;
};

// ASCII capitals: login and language words are compared in capitals.
std::string EnMajuscules(std::string texte);
