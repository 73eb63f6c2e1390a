#include "diag/DiagnosticManager.h"

#include "LignesIdentite.h"
#include "diag/FusionRecord.h"
#include "diag/LigneResultat.h"

#include "runtime/Tracer.h"
#include "shell/FichierTexte.h"

#include <algorithm>
#include <sstream>

// What the page holds of its record: the lines it last read or wrote of the file, and what the technician
// changed since. Within one record the order is the lock's: a save writes those changes over the file as it
// stands and takes everything else from it. Only copies from outside the record are merged by their times.

bool CDiagnosticManager::EstEnCours(const CDiagnostic& test)
{
    return test.IsRunning() || test.IsQualify();
}

bool CDiagnosticManager::EstChange(const CDiagnostic& test) const
{
    const auto id = static_cast<std::size_t>(test.Donne_Id());
    const std::string ligne = test.FormatResultLine();
    return ligne != m_LignesEnregistrees[id] && ligne != m_LignesCopiees[id];
}

bool CDiagnosticManager::EstCopieEnAttente(const CDiagnostic& test) const
{
    const auto id = static_cast<std::size_t>(test.Donne_Id());
    return !m_LignesCopiees[id].empty() && test.FormatResultLine() == m_LignesCopiees[id] &&
           m_LignesCopiees[id] != m_LignesEnregistrees[id];
}

void CDiagnosticManager::RetientLignes()
{
    for (std::size_t id = 0; id < m_Tests.size(); ++id)
    {
        // A test being run keeps the line its record holds: its verdict is to come.
        if (!EstEnCours(*m_Tests[id]))
            m_LignesEnregistrees[id] = m_Tests[id]->FormatResultLine();
        m_LignesCopiees[id].clear();
        m_Tests[id]->Affecte_NonSauve(false);
    }
    m_pSession->Affecte_NonSauvees({});
}

void CDiagnosticManager::ReprendNonSauvees(const std::map<int, std::string>& lignes)
{
    for (const auto& [id, ligne] : lignes)
        if (CDiagnostic* test = Donne_Diagnostic(id); test && !EstEnCours(*test))
            test->ReprendLigne(ligne);
    if (!lignes.empty())
    {
        UpdateBatchStates();
        MarqueNonSauves();
    }
}

void CDiagnosticManager::RetientRecord()
{
    RetientLignes();
    m_IdentiteEnregistree = lignes_identite::Lignes(*this);
    m_strOperateurEnregistre = m_strOperateur;
    m_CopiesReprises.clear();
}

// A file without a test's line (or no file: removed by hand) holds nothing of it: a test the page did not
// change shows that too.
bool CDiagnosticManager::PrendDuFichier(const SFichierLu& fichier)
{
    // The copies merged since the page read the record (one that could not be read then, or written since
    // by another program that took them in): the file holds them, its lines stand.
    const bool copiesTenues =
        !m_CopiesReprises.empty() && std::all_of(m_CopiesReprises.begin(), m_CopiesReprises.end(),
                                                 [&](const auto& reprise) {
                                                     return fichier.etat == SFichierLu::LU &&
                                                            fichier.histoire.Contient(reprise.first.histoire);
                                                 });
    // What the technician changed himself: no copy is merged over it.
    std::vector<bool> changees(m_Tests.size());
    for (std::size_t id = 0; id < m_Tests.size(); ++id)
        changees[id] = EstChange(*m_Tests[id]) && !EstCopieEnAttente(*m_Tests[id]);
    bool repris = false;
    for (auto& test : m_Tests)
    {
        const auto id = static_cast<std::size_t>(test->Donne_Id());
        const std::string ligne = LigneDe(fichier, *test);
        if (EstEnCours(*test))
        {
            // Written back as the file holds it while the test runs.
            if (!ligne.empty())
                m_LignesEnregistrees[id] = ligne;
            continue;
        }
        const bool prend = EstCopieEnAttente(*test)
                               ? copiesTenues || !fusion_record::PrendCopie(ligne, m_LignesCopiees[id])
                               : !EstChange(*test);
        if (!prend || ligne == test->FormatResultLine())
            continue;
        m_LignesCopiees[id].clear();
        if (ligne.empty())
        {
            if (test->IsUnknown() && test->Donne_HeureFin() == 0)
                continue;
            Efface(*test);
        }
        else
        {
            TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s repris de %s",
                      test->Donne_Nom().c_str(), fichier.chemin.c_str());
            test->ReprendLigne(ligne);
        }
        // The page now shows what the file holds: saved, even if this write then fails.
        m_LignesEnregistrees[id] = test->FormatResultLine();
        repris = true;
    }
    // A copy merged against another file than this one (replaced by hand, another PC's, another program's
    // write): merged again against the file as it stands, or its later lines would be lost with the file it
    // was merged against; never over what the technician changed.
    const std::string empreinte = fichier.etat == SFichierLu::LU ? fichier.histoire.empreinte : std::string();
    for (const auto& [copie, contre] : m_CopiesReprises)
    {
        if (copiesTenues || contre == empreinte ||
            (fichier.etat == SFichierLu::LU && fichier.histoire.Contient(copie.histoire)))
            continue;
        for (auto& test : m_Tests)
        {
            const auto id = static_cast<std::size_t>(test->Donne_Id());
            const std::string ligne = LigneDe(copie, *test);
            if (changees[id] || EstEnCours(*test) ||
                !fusion_record::PrendCopie(test->FormatResultLine(), ligne))
                continue;
            test->ReprendLigne(ligne);
            m_LignesCopiees[id] = test->FormatResultLine();
            repris = true;
        }
    }
    if (fichier.etat != SFichierLu::LU)
    {
        if (repris)
            UpdateBatchStates();
        return repris;
    }

    // Each identity field and the operator: the page's where it changed them, else the file's.
    if (m_strOperateur == m_strOperateurEnregistre)
        m_strOperateur = LitOperateur(fichier);
    CScannerIdentity lue;
    lignes_identite::LitContenu(fichier.contenu, fichier.chemin, lue);
    const std::vector<std::string> tenues = lignes_identite::Lignes(*this);
    std::vector<std::string> lignes =
        lignes_identite::AvecChangements(m_IdentiteEnregistree, tenues, lignes_identite::Lignes(lue));
    // A field the file does not hold keeps the page's; the serial names the file and stays.
    for (std::size_t i = 0; i < lignes.size() && i < tenues.size(); ++i)
    {
        const std::string cle = tenues[i].substr(0, tenues[i].find(';') + 1);
        if (cle == "Scanner_SerialNumber;" ||
            (!fichier.contenu.starts_with(cle) && fichier.contenu.find("\n" + cle) == std::string::npos))
            lignes[i] = tenues[i];
    }
    if (lignes != tenues)
        lignes_identite::Lit(lignes, *this);

    // A batch's own verdict (an auto-test that ends OK past a rejected sub-test) stands when nothing came.
    if (repris)
        UpdateBatchStates();
    return repris;
}

bool CDiagnosticManager::FusionneCopie(const SFichierLu& copie)
{
    if (copie.etat != SFichierLu::LU)
        return false;
    bool repris = false;
    for (auto& test : m_Tests)
    {
        const std::string ligne = LigneDe(copie, *test);
        if (EstEnCours(*test) || !fusion_record::PrendCopie(test->FormatResultLine(), ligne))
            continue;
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s repris de %s", test->Donne_Nom().c_str(),
                  copie.chemin.c_str());
        const bool change = EstChange(*test);
        test->ReprendLigne(ligne);
        // Written at the next save, unless the record holds it later by then; a change of the technician's
        // that a later copy replaced is written as that copy.
        if (!change)
            m_LignesCopiees[static_cast<std::size_t>(test->Donne_Id())] = test->FormatResultLine();
        repris = true;
    }
    if (repris)
        UpdateBatchStates();
    return repris;
}

bool CDiagnosticManager::EstDansRecord(const SFichierLu& record, const SFichierLu& copie)
{
    return record.etat == SFichierLu::LU && copie.etat == SFichierLu::LU &&
           record.histoire.Contient(copie.histoire);
}

bool CDiagnosticManager::ReprendCopie(const SFichierLu& record, const SFichierLu& copie)
{
    if (copie.etat != SFichierLu::LU)
        return false;
    if (EstDansRecord(record, copie))
    {
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s deja dans le record (ecriture %lld)",
                  copie.chemin.c_str(), copie.histoire.ecritures);
        return false;
    }
    m_CopiesReprises.emplace_back(copie,
                                  record.etat == SFichierLu::LU ? record.histoire.empreinte : std::string());
    return FusionneCopie(copie);
}

std::vector<std::string> CDiagnosticManager::FusionneChargement(const SFichierLu& copie,
                                                                const SFichierLu& record, bool selonLaPage)
{
    std::vector<std::string> gardes;
    for (auto& test : m_Tests)
    {
        if (EstEnCours(*test))
            continue;
        const auto id = static_cast<std::size_t>(test->Donne_Id());
        const bool change = selonLaPage || EstChange(*test) || EstCopieEnAttente(*test);
        const std::string tenue = change ? test->FormatResultLine() : LigneDe(record, *test);
        switch (fusion_record::PrendChargement(tenue, LigneDe(copie, *test)))
        {
        case fusion_record::eChargement::PRISE:
            test->ReprendLigne(LigneDe(copie, *test));
            // The technician asked for it: written over the record as a change of his.
            m_LignesCopiees[id].clear();
            if (test->FormatResultLine() == m_LignesEnregistrees[id])
                m_LignesEnregistrees[id].clear();
            break;
        case fusion_record::eChargement::GARDEE_PLUS_RECENTE:
            gardes.push_back(test->Donne_Nom());
            break;
        case fusion_record::eChargement::IGNOREE:
            break;
        }
    }
    return gardes;
}

std::string CDiagnosticManager::LitOperateur(const SFichierLu& fichier)
{
    std::stringstream flux(fichier.contenu);
    CFichierTexte texte(flux, fichier.chemin);
    return CScannerIdentity::Lecture_Valeur(texte, "Operator");
}

// Times are compared as the times they give, read the one way the tests read them. They order copies from
// outside the record only: the file keeps local times without their offset, so two verdicts in the hour the
// autumn change repeats may compare the wrong way, and the verdicts of two PCs whose clocks differ are
// ordered by those clocks.
std::time_t CDiagnosticManager::DerniereHeureFin(const SFichierLu& fichier) const
{
    std::time_t derniere = 0;
    for (const auto& test : m_Tests)
        if (const auto ligne = fichier.lignes.find(CleTest(*test)); ligne != fichier.lignes.end())
            derniere = std::max(derniere, ligne_resultat::Lit(ligne->second).fin);
    return derniere;
}
