#pragma once

#include "shell/ScannerIdentity.h"

#include "platform/durable_file.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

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

    // The record of a scanner not yet identified is one program's at a time: the one whose page holds it, for
    // as long as its scanner stays unidentified. The lock is held for that long (the system frees it if the
    // program dies). A program that found it held by another keeps away from that record for its whole run,
    // even once the other one ends.
    enum class ePossession
    {
        TENUE,
        TENUE_AILLEURS,
        // The lock file cannot be taken at all (its error in PossedeNonIdentifie's argument).
        IMPOSSIBLE,
    };
    ePossession PossedeNonIdentifie(const std::filesystem::path& verrou, int& erreur)
    {
        erreur = 0;
        if (m_pProprieteNonIdentifie)
            return ePossession::TENUE;
        if (m_bNonIdentifieAilleurs)
            return ePossession::TENUE_AILLEURS;
        auto verrouPris =
            std::make_unique<platform::ExclusiveFileLock>(verrou, platform::ExclusiveFileLock::Wait::No);
        if (verrouPris->busy())
        {
            m_bNonIdentifieAilleurs = true;
            return ePossession::TENUE_AILLEURS;
        }
        if (!verrouPris->locked())
        {
            erreur = verrouPris->error();
            return ePossession::IMPOSSIBLE;
        }
        m_pProprieteNonIdentifie = std::move(verrouPris);
        return ePossession::TENUE;
    }
    bool EstNonIdentifieTenu() const { return m_pProprieteNonIdentifie != nullptr; }
    bool EstNonIdentifieAilleurs() const { return m_bNonIdentifieAilleurs; }
    // The scanner got its name: the record of a scanner not yet identified is free for the next one.
    void LacheNonIdentifie() { m_pProprieteNonIdentifie.reset(); }

    // The lines of the verdicts the page could not save yet, by test id: a page built again shows them still
    // "(not saved)" and saves them with its next save (a scanner not yet identified whose record another
    // program holds saves nothing until it is named).
    const std::map<int, std::string>& Donne_NonSauvees() const { return m_NonSauvees; }
    void Affecte_NonSauvees(std::map<int, std::string> lignes) { m_NonSauvees = std::move(lignes); }

    // The folder, under the diagnostic folder, where this program's tests keep their files while it keeps
    // away from another program's record of a scanner not yet identified: one of its own, named once a run.
    const std::string& Donne_DossierAttente(const std::string& nomNonIdentifie)
    {
        if (m_strDossierAttente.empty())
        {
            const auto maintenant = std::chrono::system_clock::now().time_since_epoch();
            m_strDossierAttente =
                nomNonIdentifie + "_kept_away_" + std::to_string(::getpid()) + "_" +
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(maintenant).count());
        }
        return m_strDossierAttente;
    }
    // That folder's name once asked for (its files may be there); empty when none.
    const std::string& Donne_DossierAttenteCree() const { return m_strDossierAttente; }
    // Its files filed under the scanner's named record: the next one is new.
    void Affecte_DossierAttenteClasse() { m_strDossierAttente.clear(); }

    // The files the tests of this run kept, by path: the test whose verdict each one goes with. A scanner
    // that gets its name takes the files of the verdicts it takes over.
    void RetientFichierTest(const std::string& chemin, int test) { m_FichiersTests[Normal(chemin)] = test; }
    // -1 for a file no test of this run kept.
    int Donne_TestDuFichier(const std::string& chemin) const
    {
        const auto trouve = m_FichiersTests.find(Normal(chemin));
        return trouve == m_FichiersTests.end() ? -1 : trouve->second;
    }
    // The file filed elsewhere goes on with the same test.
    void DeplaceFichierTest(const std::string& avant, const std::string& apres)
    {
        if (const int test = Donne_TestDuFichier(avant); test >= 0)
            m_FichiersTests[Normal(apres)] = test;
    }

    // Said once in the log per file and run: an own file left empty (a cut before its first save).
    bool ATracerVide(const std::string& fichier) { return m_Vides.insert(fichier).second; }

  private:
    CScannerIdentity m_Identite;
    std::string m_strOperateur;
    bool m_bIdentiteConnue = false;
    bool m_bEtatChange = false;
    bool m_bSerieSaisie = false;
    std::map<std::string, int> m_FichiersProteges;
    std::string m_strMisDeCote;
    std::map<std::string, std::set<std::string>> m_Dits;
    std::unique_ptr<platform::ExclusiveFileLock> m_pProprieteNonIdentifie;
    bool m_bNonIdentifieAilleurs = false;
    std::set<std::string> m_Vides;
    std::map<int, std::string> m_NonSauvees;
    std::string m_strDossierAttente;
    std::map<std::string, int> m_FichiersTests;

    static std::string Normal(const std::string& chemin)
    {
        return std::filesystem::path(chemin).lexically_normal().string();
    }
};
