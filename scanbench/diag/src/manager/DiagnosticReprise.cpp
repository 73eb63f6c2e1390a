#include "diag/DiagnosticManager.h"

#include "diag/LigneResultat.h"

#include "runtime/Tracer.h"
#include "shell/FichierTexte.h"
#include "shell/SerialNumber.h"

#include "platform/message_box.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string Serie(const CScannerIdentity& identite)
{
    return identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Donne_Texte();
}

bool EstNonIdentifie(const CScannerIdentity& identite)
{
    return Serie(identite) == CSerialNumber::TEXTE_DEFAUT;
}

bool EstVerdict(const SLigneResultat& ligne)
{
    return ligne.etat == "Accepted" || ligne.etat == "Rejected" || ligne.etat == "Useless";
}

std::string TexteHeure(std::time_t heure, const char* format)
{
    std::tm local{};
    localtime_r(&heure, &local);
    char texte[32];
    std::strftime(texte, sizeof texte, format, &local);
    return texte;
}

void LitIdentite(const std::string& contenu, const std::string& nom, CScannerIdentity& identite)
{
    std::stringstream flux(contenu);
    CFichierTexte texte(flux, nom);
    identite.Lecture(texte);
}

std::vector<std::string> LignesIdentite(CScannerIdentity& identite)
{
    std::stringstream flux;
    CFichierTexte texte(flux, "identity");
    identite.Sauvegarde(texte);
    std::vector<std::string> lignes;
    for (std::string ligne; std::getline(flux, ligne);)
        lignes.push_back(ligne);
    return lignes;
}

// The identity of a record that comes back, with what the technician changed in the dialog (from avant
// to saisie) on top of it: a field he did not touch keeps what the record holds.
void FusionneIdentite(CScannerIdentity& avant, CScannerIdentity& saisie, CScannerIdentity& record)
{
    const std::vector<std::string> lignesAvant = LignesIdentite(avant);
    const std::vector<std::string> lignesSaisie = LignesIdentite(saisie);
    std::vector<std::string> lignes = LignesIdentite(record);
    std::string texte;
    for (std::size_t i = 0; i < lignes.size(); ++i)
    {
        if (i < lignesAvant.size() && i < lignesSaisie.size() && lignesSaisie[i] != lignesAvant[i])
            lignes[i] = lignesSaisie[i];
        texte += lignes[i] + "\n";
    }
    LitIdentite(texte, "identity", record);
}

} // namespace

// Times are compared as the times they give, read the one way the tests read them. What remains: the file
// keeps local times without their offset, so two verdicts in the hour the autumn change repeats may
// compare the wrong way, and the verdicts of two PCs whose clocks differ are ordered by those clocks.
std::time_t CDiagnosticManager::DerniereHeureFin(const SFichierLu& fichier) const
{
    std::time_t derniere = 0;
    for (const auto& test : m_Tests)
        if (const auto ligne = fichier.lignes.find(CleTest(*test)); ligne != fichier.lignes.end())
            derniere = std::max(derniere, ligne_resultat::Lit(ligne->second).fin);
    return derniere;
}

// On equal times the own file, of which the copy is then a snapshot.
const CDiagnosticManager::SFichierLu& CDiagnosticManager::PlusRecent(const SFichierLu& propre,
                                                                     const SFichierLu& flash) const
{
    if (propre.etat != SFichierLu::LU)
        return flash;
    if (flash.etat != SFichierLu::LU)
        return propre;
    return DerniereHeureFin(flash) > DerniereHeureFin(propre) ? flash : propre;
}

// A test that holds no verdict takes any verdict, a line of the older form without times too. A test the
// page left as it was since its last save or restore takes the file's line unless that one is older: the
// file is the record, and another program may have judged it again within the same second. A test the page
// judged since takes only a later one. A line without a time that can be read is older than any dated one,
// and a time field that is there but is no time never wins. A test being run or judged keeps its state.
bool CDiagnosticManager::PrendLigne(const CDiagnostic& test, const std::string& ligne) const
{
    if (test.IsRunning() || test.IsQualify())
        return false;
    const SLigneResultat lue = ligne_resultat::Lit(ligne);
    if (test.IsUnknown() && test.Donne_HeureFin() == 0)
        return EstVerdict(lue) && (!lue.avecHeures || lue.fin != 0);
    if (!lue.avecHeures || lue.fin == 0)
        return false;
    const std::string tenue = test.FormatResultLine();
    if (tenue == m_LignesEnregistrees[static_cast<std::size_t>(test.Donne_Id())])
        return lue.fin >= test.Donne_HeureFin() && ligne + "\n" != tenue;
    return lue.fin > test.Donne_HeureFin();
}

void CDiagnosticManager::FusionneResultats(const SFichierLu& fichier)
{
    if (fichier.etat != SFichierLu::LU)
        return;
    bool repris = false;
    for (auto& test : m_Tests)
    {
        const auto trouvee = fichier.lignes.find(CleTest(*test));
        if (trouvee == fichier.lignes.end() || !PrendLigne(*test, trouvee->second))
            continue;
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s repris de %s", test->Donne_Nom().c_str(),
                  fichier.chemin.c_str());
        test->ReadResultLine(std::vector<std::string>{trouvee->second});
        repris = true;
    }
    // A batch's own verdict (an auto-test that ends OK past a rejected sub-test) stands when nothing came.
    if (repris)
        UpdateBatchStates();
}

// The page's rebuild or the program's start makes a manager whose tests are all unknown, and its first
// verdict writes the whole file: whatever the file held and this manager did not load would be lost. The
// flash copy alone may be older than the file (only the program's end and the Save test write it) or
// missing.
bool CDiagnosticManager::RestoreScannerState(HWND, const std::string& copieFlash)
{
    SFichierLu flash = LitFichierDiagnostic(copieFlash);
    // The flash keeps its own copy: one that cannot be read is only traced.
    if (flash.etat == SFichierLu::ILLISIBLE)
    {
        TraceEchecFichier(copieFlash, flash.cause);
        flash.etat = SFichierLu::ABSENT;
    }
    const bool repris = m_bEtatRepris ? ReprendCopieFlash(flash) : RestaureEtatInitial(flash);
    m_bEtatRepris = true;
    RetientIdentite();
    // What the page holds now came from the files.
    RetientLignesEnregistrees();
    return repris;
}

bool CDiagnosticManager::RestaureEtatInitial(SFichierLu flash)
{
    const bool retenue = m_pSession->Reprend(*this, m_strOperateur);
    CScannerIdentity identiteFlash;
    if (flash.etat == SFichierLu::LU)
    {
        LitIdentite(flash.contenu, flash.chemin, identiteFlash);
        if (retenue && Serie(identiteFlash) != Serie(*this))
        {
            if (EstNonIdentifie(*this) && !m_pSession->EstSerieSaisie())
            {
                // The page before held the results of a scanner not yet identified: the flash names it.
                LitResultats(LitFichierPropre(Donne_FichierDiagnostic()));
                IdentifieParCopieFlash(flash);
                return true;
            }
            TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                      "Copie de la flash d'un autre scanner (%s) non reprise", Serie(identiteFlash).c_str());
            flash.etat = SFichierLu::ABSENT;
        }
    }
    // Without a page before in this run, the flash copy names the scanner.
    const bool nommeeParFlash = !retenue && flash.etat == SFichierLu::LU;
    CScannerIdentity& soi = *this;
    CScannerIdentity& nommee = nommeeParFlash ? identiteFlash : soi;
    SFichierLu propre = LitFichierPropre(CheminFichierDiagnostic(m_strDossier, nommee));
    if (!retenue && propre.etat == SFichierLu::LU && EstNonIdentifie(nommee) &&
        !EstRecordNonIdentifieDuScanner(propre, flash))
    {
        MetDeCote(propre.chemin);
        propre.etat = SFichierLu::ABSENT;
    }
    if (propre.etat != SFichierLu::LU && flash.etat != SFichierLu::LU)
        return false;

    const SFichierLu& base = PlusRecent(propre, flash);
    const SFichierLu& autre = &base == &flash ? propre : flash;
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Etat du scanner repris de %s",
              base.chemin.c_str());
    ChargeContenu(base);
    FusionneResultats(autre);
    if (retenue)
        m_pSession->Reprend(*this, m_strOperateur);
    return true;
}

bool CDiagnosticManager::ReprendCopieFlash(const SFichierLu& flash)
{
    if (flash.etat != SFichierLu::LU)
        return false;
    CScannerIdentity identiteFlash;
    LitIdentite(flash.contenu, flash.chemin, identiteFlash);
    if (Serie(identiteFlash) == Serie(*this))
    {
        FusionneResultats(flash);
        return true;
    }
    if (EstNonIdentifie(*this) && !m_pSession->EstSerieSaisie())
    {
        IdentifieParCopieFlash(flash);
        return true;
    }
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
              "Copie de la flash d'un autre scanner (%s) non reprise", Serie(identiteFlash).c_str());
    return false;
}

void CDiagnosticManager::IdentifieParCopieFlash(const SFichierLu& flash)
{
    const std::string nonIdentifie = Donne_FichierDiagnostic();
    CScannerIdentity identiteFlash;
    LitIdentite(flash.contenu, flash.chemin, identiteFlash);
    const SFichierLu propre = LitFichierPropre(CheminFichierDiagnostic(m_strDossier, identiteFlash));
    const SFichierLu& base = PlusRecent(propre, flash);
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Scanner non identifie reconnu dans %s",
              base.chemin.c_str());
    std::stringstream flux(base.contenu);
    CFichierTexte texte(flux, base.chemin);
    Lecture(texte);
    m_strOperateur = CScannerIdentity::Lecture_Valeur(texte, "Operator");
    FusionneResultats(propre);
    FusionneResultats(flash);
    RecordNomme(nonIdentifie);
}

// The results held under the placeholder serial now belong to a named scanner: written into its file, then
// the placeholder's record is set aside, so that it is never offered to the next scanner not yet identified.
void CDiagnosticManager::RecordNomme(const std::string& fichierNonIdentifie)
{
    if (SaveDiagnosticFile())
        MetDeCoteNonIdentifie(fichierNonIdentifie);
}

void CDiagnosticManager::MetDeCoteNonIdentifie(const std::string& fichierNonIdentifie)
{
    std::error_code erreur;
    if (fs::exists(fichierNonIdentifie, erreur) && !m_pSession->Protection(fichierNonIdentifie))
        m_pSession->Affecte_RecordMisDeCote(MetDeCote(fichierNonIdentifie));
}

std::string CDiagnosticManager::LitOperateur(const SFichierLu& fichier)
{
    std::stringstream flux(fichier.contenu);
    CFichierTexte texte(flux, fichier.chemin);
    return CScannerIdentity::Lecture_Valeur(texte, "Operator");
}

bool CDiagnosticManager::EstRecordNonIdentifieDuScanner(const SFichierLu& propre, const SFichierLu& flash)
{
    int verdicts = 0;
    std::time_t premiere = 0;
    std::time_t derniere = 0;
    for (const auto& test : m_Tests)
    {
        const auto ligne = propre.lignes.find(CleTest(*test));
        if (ligne == propre.lignes.end())
            continue;
        const SLigneResultat lue = ligne_resultat::Lit(ligne->second);
        if (!EstVerdict(lue))
            continue;
        // The scanner's own flash holds it already: it is this scanner's.
        if (const auto copie = flash.lignes.find(ligne->first);
            copie != flash.lignes.end() && copie->second == ligne->second)
            continue;
        ++verdicts;
        if (lue.fin != 0)
        {
            premiere = premiere == 0 ? lue.fin : std::min(premiere, lue.fin);
            derniere = std::max(derniere, lue.fin);
        }
    }
    if (verdicts == 0)
        return true;
    constexpr const char* FORMAT = "%Y-%m-%d %H:%M:%S";
    std::string quand;
    if (derniere == 0)
        quand = "at a time not recorded";
    else if (premiere == derniere)
        quand = "on " + TexteHeure(derniere, FORMAT);
    else
        quand = "from " + TexteHeure(premiere, FORMAT) + " to " + TexteHeure(derniere, FORMAT);
    const std::string question =
        "Results of " + std::to_string(verdicts) + (verdicts == 1 ? " test" : " tests") +
        " were recorded for a scanner not yet identified (" + CSerialNumber::TEXTE_DEFAUT + "), " + quand +
        ".\nDo they belong to this scanner ?\nYES: keep them\nNO : start with every test "
        "Unknown (those results are kept aside)";
    // Another scanner's results are taken only on an explicit Yes: Enter, or a box closed without a click,
    // keeps them aside.
    return platform::message_box(question, "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void CDiagnosticManager::PrendIdentite(CScannerIdentity& avant, CScannerIdentity& saisie,
                                       const SFichierLu& record)
{
    if (record.etat != SFichierLu::LU)
    {
        CScannerIdentity::operator=(saisie);
        return;
    }
    CScannerIdentity identite;
    LitIdentite(record.contenu, record.chemin, identite);
    FusionneIdentite(avant, saisie, identite);
    CScannerIdentity::operator=(identite);
}
