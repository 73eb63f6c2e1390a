#pragma once

#include "shell/ScannerIdentity.h"

#include <map>
#include <set>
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

    // The serial number the technician typed in the identity dialog: a flash copy never replaces it.
    bool EstSerieSaisie() const { return m_bSerieSaisie; }
    void Affecte_SerieSaisie(bool saisie) { m_bSerieSaisie = saisie; }

    // Diagnostic files never written over nor shown, with the file error their refusal gives: a record of a
    // scanner not yet identified that was declined but could not be moved aside.
    const int* Protection(const std::string& fichier) const
    {
        const auto protege = m_FichiersProteges.find(fichier);
        return protege == m_FichiersProteges.end() ? nullptr : &protege->second;
    }
    void Protege(const std::string& fichier, int cause) { m_FichiersProteges[fichier] = cause; }

    // Where this run moved the record of the scanner not yet identified once it was named: typed back at
    // once, the placeholder serial finds its record there.
    const std::string& Donne_RecordMisDeCote() const { return m_strMisDeCote; }
    void Affecte_RecordMisDeCote(const std::string& dossier) { m_strMisDeCote = dossier; }

    // A fault saving a file is told to the technician once per file and cause, until a save of that file
    // succeeds: a batch whose every verdict fails the same way says it once. False when already told.
    bool ADire(const std::string& fichier, const std::string& cause)
    {
        return m_Dits[fichier].insert(cause).second;
    }
    void OublieDits(const std::string& fichier) { m_Dits.erase(fichier); }

  private:
    CScannerIdentity m_Identite;
    std::string m_strOperateur;
    bool m_bIdentiteConnue = false;
    bool m_bEtatChange = false;
    bool m_bSerieSaisie = false;
    std::map<std::string, int> m_FichiersProteges;
    std::string m_strMisDeCote;
    std::map<std::string, std::set<std::string>> m_Dits;
};
