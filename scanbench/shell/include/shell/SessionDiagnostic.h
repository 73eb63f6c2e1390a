#pragma once

#include "shell/ScannerIdentity.h"

#include <string>

// What the diagnostic pages of one run hand on to each other. The "User / S.U." switch builds the pages
// again, but the scanner under test, its identity and the diagnostic file written since the last copy
// to flash stay what they were. Owned by the application object; GUI thread only.
class CSessionDiagnostic
{
  public:
    // Whether a page of this run has already settled the scanner's identity.
    bool EstIdentiteConnue() const { return m_bIdentiteConnue; }
    void Retient(const CScannerIdentity& identite, const std::string& operateur)
    {
        m_Identite = identite;
        m_strOperateur = operateur;
        m_bIdentiteConnue = true;
    }
    // False, leaving both as they are, when no page has settled them yet.
    bool Reprend(CScannerIdentity& identite, std::string& operateur) const
    {
        if (!m_bIdentiteConnue)
            return false;
        identite = m_Identite;
        operateur = m_strOperateur;
        return true;
    }

    // The diagnostic file was written since the last copy to the scanner's flash.
    bool EstEtatChange() const { return m_bEtatChange; }
    void Affecte_EtatChange(bool change) { m_bEtatChange = change; }

  private:
    CScannerIdentity m_Identite;
    std::string m_strOperateur;
    bool m_bIdentiteConnue = false;
    bool m_bEtatChange = false;
};
