/*
 * Drives a scanner linearity and saturation diagnostic around the measuring object m_Mesure.
 * Execute asks for the twin set, prepares a results folder, loads the parameters and starts the
 * progress display; images then come in through the Ajoute methods, and Termine writes the target
 * file. A quantification run produces reference averages, while a control run copies such a target
 * file, measures with its settings and checks its own grey averages against it within tolerances.
 * The steps depend on their order: folders before logging to file, parameters before measuring,
 * and the target file before the comparison.
 */
#include "sensito/DiagLinearitySaturation.h"

#include "scanner/CheminsDonnees.h"
#include "scanner/Lamp.h"
#include "scanner/ScannerTq4400.h"
#include "shell/DiagnosticInterface.h"
#include "shell/ScannerIdentity.h"
#include "toolbase/IniLecture.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "toolbase/FonctionsChaines.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

namespace
{

constexpr int NIVEAU_PROGRES = 0;
constexpr int NIVEAU_SUCCES = 3;
// CLinearitySaturationMeasure passes the same 10 as a plain number when it logs a failure, so the
// two must change together.
constexpr int NIVEAU_ECHEC = 10;
// Index of the grey patch, the fourth entry of PATCHS_CLES; the control compares this patch alone.
constexpr int GRIS = 3;
constexpr DWORD ATTENTE_TENSION_MS = 100;

// The time is cut to the minute, so two runs of one kind with the same serial and twin set within
// a minute get the same folder name, and PrepareDossier empties that folder before using it again.
std::string Horodatage()
{
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    std::tm local{};
    localtime_r(&maintenant, &local);
    char texte[64];
    std::strftime(texte, sizeof texte, "%Y-%m-%d_%Hh%Mmn", &local);
    return texte;
}

} // namespace

// A failing line also tells how far the absolute value lies beyond the tolerance, as a percentage
// of that tolerance cut to a whole number. A value of -1.5 against 1.0 gives "|-1.50| >= 1.00 Fail
// (50 %)": the bars are plain text and the sign stays visible.
std::string TexteLigneControle(const SLigneControle& ligne)
{
    if (ligne.ok)
        return ligne.cle + FormateTexte(" = |%.2f| < %.2f OK", ligne.valeur, ligne.tolerance);
    // A tolerance of 0 lets nothing pass: that line is 100 % off.
    const int pourcent =
        ligne.tolerance == 0.0
            ? 100
            : static_cast<int>(
                  std::trunc(std::fabs(std::fabs(ligne.valeur) - ligne.tolerance) * 100.0 / ligne.tolerance));
    return ligne.cle +
           FormateTexte(" = |%.2f| >= %.2f Fail (%d %%)", ligne.valeur, ligne.tolerance, pourcent);
}

// Compares the reference averages q with the measured averages m, both indexed by frame,
// acquisition (0 prescan, 1 scan) and channel. The shortest input sets the number of frames, so
// unequal lengths drop frames instead of reading past an end. One frame yields 2 + 6 + 1 + 3 + 3 =
// 15 lines.
std::vector<SLigneControle> ControleLinearite(const MoyennesGris& q, const MoyennesGris& m,
                                              const std::vector<int>& codes,
                                              const std::vector<STolerancesVue>& tolerances)
{
    const std::size_t vues = std::min({q.size(), m.size(), codes.size(), tolerances.size()});
    const auto& lettres = CLinearitySaturationMeasure::LETTRES_CANAUX;
    const auto& genres = CLinearitySaturationMeasure::LETTRES_ACQUISITIONS;
    const auto d = [&](std::size_t k, std::size_t f, std::size_t c) { return q[f][k][c] - m[f][k][c]; };
    // Mean deviation over the three channels, the part common to them. Channel deviations of 3, 0
    // and 0 give 1.
    const auto dg = [&](std::size_t k, std::size_t f)
    { return (d(k, f, 0) + d(k, f, 1) + d(k, f, 2)) / 3.0; };
    // Step from prescan to scan inside one run: tq for the reference, tm for the measure.
    const auto tq = [&](std::size_t f, std::size_t c) { return q[f][1][c] - q[f][0][c]; };
    const auto tm = [&](std::size_t f, std::size_t c) { return m[f][1][c] - m[f][0][c]; };
    const auto tqMoy = [&](std::size_t f) { return (tq(f, 0) + tq(f, 1) + tq(f, 2)) / 3.0; };
    const auto tmMoy = [&](std::size_t f) { return (tm(f, 0) + tm(f, 1) + tm(f, 2)) / 3.0; };
    std::vector<SLigneControle> lignes;
    // The comparison is strict, so a tolerance of 0 fails even a zero deviation, and a value that
    // is not a number fails too.
    const auto ajoute = [&](std::string cle, double v, double t) {
        lignes.push_back({std::move(cle), v, t, std::fabs(v) < t});
    };
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t f = 0; f < vues; ++f)
            ajoute(FormateTexte("EcartDg[%c][%1d]", genres[k], codes[f]), dg(k, f), tolerances[f].dg);
    // With the common part removed, only the colour shift is left: deviations of 3, 0 and 0 become
    // 2, -1 and -1, which add up to zero.
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t f = 0; f < vues; ++f)
                ajoute(FormateTexte("EcartDomminante[%c][%c][%1d]", genres[k], lettres[c], codes[f]),
                       d(k, f, c) - dg(k, f), tolerances[f].clr);
    for (std::size_t f = 0; f < vues; ++f)
        ajoute(FormateTexte("EcartPscScDg[%1d]", codes[f]), tqMoy(f) - tmMoy(f), tolerances[f].dgPscSc);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t f = 0; f < vues; ++f)
            ajoute(FormateTexte("EcartPscScPortDom[%c][%1d]", lettres[c], codes[f]),
                   (tq(f, c) - tqMoy(f)) - (tm(f, c) - tmMoy(f)), tolerances[f].portClrPscSc);
    // This family looks at the measured run alone: it tests how far each channel's prescan-to-scan
    // step departs from the mean step, and q plays no part.
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t f = 0; f < vues; ++f)
            ajoute(FormateTexte("EcartPscScFidelDom[%c][%1d]", lettres[c], codes[f]), tm(f, c) - tmMoy(f),
                   tolerances[f].fidelClrPscSc);
    return lignes;
}

CDiagLinearitySaturationType::CDiagLinearitySaturationType(int mode) : m_Mesure(mode) {}

// Needed before Execute, which opens these files. The section also reaches m_Mesure, which uses it
// to read the prescan positions and to name saved pictures.
void CDiagLinearitySaturationType::Affecte_Textes(const std::string& fichierConstantes,
                                                  const std::string& fichierReglages,
                                                  const std::string& section)
{
    m_strFichierConstantes = fichierConstantes;
    m_strFichierReglages = fichierReglages;
    m_strSection = section;
    m_Mesure.Affecte_Reglages(fichierReglages, section);
}

// A null interface leaves m_pProgression null as well; DemarreRun, Avance and CacheProgression
// test their pointers before use.
void CDiagLinearitySaturationType::Affecte_DiagnosticInterface(CDiagnosticInterface* interface)
{
    m_pInterface = interface;
    m_pProgression = interface ? interface->Donne_ProgressCtrl() : nullptr;
    m_Mesure.Affecte_Interface(interface);
}

// An empty dossierRecord makes PrepareDossier build the scanner's folder from its name under
// dossierDiagnostic; an empty dossierDiagnostic makes it refuse the run.
void CDiagLinearitySaturationType::Affecte_Manager(CScannerIdentity* identite,
                                                   const std::string& dossierDiagnostic,
                                                   const std::string& dossierRecord,
                                                   std::function<void(const std::string&)> dossierGarde)
{
    m_pIdentite = identite;
    m_strDossierDiagnostic = dossierDiagnostic;
    m_strDossierRecord = dossierRecord;
    m_DossierGarde = std::move(dossierGarde);
}

// Must come before AjoutePrescan for the same frame, which measures the pixels kept here. The
// progress step is only counted, and the next Avance shows it.
void CDiagLinearitySaturationType::AjoutePrescanBrut(const ALGImage* image, int vue)
{
    m_Mesure.GardePrescanBrut(image, vue);
    ++m_nAvancesEnAttente;
}

void CDiagLinearitySaturationType::AjoutePrescan(CDib* image, int vue, int n)
{
    m_Mesure.MesurePrescan(image, vue, n);
    Avance();
}

// Needs the frame's prescan to have been measured, since the patch rectangles come from there.
// Without a scanner the resolution mask falls back to 1.
void CDiagLinearitySaturationType::AjouteScanBrut(const ALGImage* image, int vue, int n)
{
    m_Mesure.MesureScanBrut(m_pScanner ? m_pScanner->Donne_MasqueResolutionAcquisition() : 1, image, vue, n);
    ++m_nAvancesEnAttente;
}

void CDiagLinearitySaturationType::AjouteScan(CDib* image, int vue, int n)
{
    m_Mesure.MesureScan(m_pScanner ? m_pScanner->Donne_MasqueResolutionAcquisition() : 1, image, vue, n);
    Avance();
}

void CDiagLinearitySaturationType::Avance()
{
    // Taking and clearing the count in one atomic step means that a raw image counted meanwhile is
    // kept for the next call. With 2 steps waiting, the bar moves by 3.
    const int enAttente = m_nAvancesEnAttente.exchange(0);
    if (m_pProgression)
        m_pProgression->SetPos(m_pProgression->GetPos() + 1 + enAttente);
}

void CDiagLinearitySaturationType::CacheProgression()
{
    if (m_pInterface)
        m_pInterface->ShowProgress(false);
}

void CDiagLinearitySaturationType::OffreCD()
{
    if (!m_pDialogues)
        return;
    // The log says what the disc holds: a failed burn is never taken for a saved result.
    const SGravureCD gravure = m_pDialogues->GraveCD(TYPE_CD, m_Mesure.Donne_DossierResultats(), NOM_DISQUE);
    // A burn that was neither done nor attempted adds no line to the log.
    if (gravure.reussie)
        m_Mesure.Log(NIVEAU_SUCCES, TEXTE_CD_GRAVE);
    else if (gravure.tentee)
        m_Mesure.Log(NIVEAU_ECHEC, std::string(TEXTE_CD_ECHEC) + gravure.raison);
}

// Makes a single folder name out of a serial or scanner name: "AB 12/3" becomes "AB_12_3". Dots
// and separators are replaced too, so the result can't point to another folder.
std::string CDiagLinearitySaturationType::NumeroSerieNomPlat(const std::string& serie)
{
    std::string nom = serie;
    for (char& c : nom)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'))
            c = '_';
    return nom.empty() ? "Unknown" : nom;
}

// Having no dialogs counts as a cancelled entry. The number is padded to at least four digits, 7
// giving "0007", and that text goes into folder and file names, so both runs must format it alike.
bool CDiagLinearitySaturationType::DemandeTwinSet(std::string& twinSet)
{
    int valeur = 0;
    if (!m_pDialogues || !m_pDialogues->DemandeValeur(
                             "TwinSet",
                             "Enter the twin set of the film you want to measure\nThat value shall be "
                             "sticked on the testing film.",
                             "TwinSet", valeur))
    {
        m_Mesure.Log(NIVEAU_ECHEC, "No TwinSet: Diagnostic aborted");
        return false;
    }
    twinSet = FormateTexte("%04d", valeur);
    return true;
}

// Creates an empty folder for the run and hands it to m_Mesure. The pattern motif must take three
// strings in this order: time, serial, twin set. On failure m_Mesure is left without a results
// folder.
bool CDiagLinearitySaturationType::PrepareDossier(const char* motif, const std::string& twinSet)
{
    namespace fs = std::filesystem;
    std::string serie = "Unknown";
    CIniLecture parametres(CheminFichierParametres().c_str(), "SCANNER");
    parametres.Donne(serie, "SN", "Unknown");
    const std::string scanner =
        m_pIdentite ? m_pIdentite->Donne_NomScanner() : std::string("Scanner_Unknown");
    // The record's own folder: a program kept away from another's record has one of its own.
    const std::string dossierScanner =
        !m_strDossierRecord.empty()
            ? m_strDossierRecord
            : platform::join_path(m_strDossierDiagnostic, NumeroSerieNomPlat(scanner));
    const std::string dossier =
        platform::join_path(dossierScanner, FormateTexte(motif, Horodatage().c_str(),
                                                         NumeroSerieNomPlat(serie).c_str(), twinSet.c_str()));
    // Clearing the folders first keeps a refusal logged below out of the previous run's log file.
    m_Mesure.Affecte_Dossiers("", "", "");
    std::error_code erreur;
    // The run's folder is emptied only inside the diagnostic folder, and never through a link.
    const fs::path base = fs::weakly_canonical(m_strDossierDiagnostic, erreur);
    const fs::path parent = fs::weakly_canonical(dossierScanner, erreur);
    // The paths are compared component by component, so "/data/diag2" isn't taken to lie inside
    // "/data/diag", as a comparison of characters would have it.
    const auto [fin, reste] = std::mismatch(base.begin(), base.end(), parent.begin(), parent.end());
    // The empty name is tested first because a base without components would match any parent. fin
    // reaching base.end() means that the whole base leads the parent path.
    if (m_strDossierDiagnostic.empty() || fin != base.end() || fs::is_symlink(dossier, erreur) ||
        fs::is_symlink(dossierScanner, erreur))
    {
        m_Mesure.Log(NIVEAU_ECHEC, "Results folder refused: " + dossier);
        return false;
    }
    fs::remove_all(dossier, erreur);
    fs::create_directories(dossier, erreur);
    // The outcome is judged by the folder's presence, not by the error codes of the two calls
    // above.
    if (!fs::is_directory(dossier, erreur))
    {
        m_Mesure.Log(NIVEAU_ECHEC, "Cannot create " + dossier);
        return false;
    }
    m_Mesure.Affecte_Dossiers(dossier, m_pScanner ? m_pScanner->Donne_DossierDebug() : std::string(),
                              m_pScanner ? m_pScanner->Donne_RepertoireImages() : std::string());
    // The callback hears only of a folder that exists and that m_Mesure already uses.
    if (m_DossierGarde)
        m_DossierGarde(dossier);
    return true;
}

// Ends Execute before any image is taken: with such a target RectPrescan returns empty rectangles
// and no patch could be measured.
bool CDiagLinearitySaturationType::VerifieMire()
{
    if (m_Mesure.EstMireValide())
        return true;
    m_Mesure.Log(NIVEAU_ECHEC, "Bad target: MIRE_ECHELLE_X/Y must differ from MIRE_ORIGINE_X/Y");
    return false;
}

// Gives the milliseconds of warming still needed, never below 0. With PREHEAT_SECONDS at 60 and a
// lamp lit for 45000 ms, 15000 remain. A missing lamp counts as just lit, and a missing scanner
// needs no wait.
int CDiagLinearitySaturationType::TempsRestantLampe()
{
    if (!m_pScanner)
        return 0;
    m_pScanner->CTL_LampeVoltageMedia(false);
    Sleep(ATTENTE_TENSION_MS);
    CIniLecture constantes(m_strFichierConstantes.c_str(), m_strSection.c_str());
    int secondes = 60;
    constantes.Donne(&secondes, "PREHEAT_SECONDS", 60);
    const std::shared_ptr<CLamp> lampe = m_pScanner->CreeLampe();
    const long long allumee = lampe ? lampe->Rafraichit() : 0;
    // The product is formed in long long so that a large PREHEAT_SECONDS can't overflow an int.
    return static_cast<int>(std::max(0LL, static_cast<long long>(secondes) * 1000 - allumee));
}

void CDiagLinearitySaturationType::AttenteLampe()
{
    AttenteLampeDiagnostic([this] { return TempsRestantLampe(); },
                           [this](int niveau, const std::string& texte) { m_Mesure.Log(niveau, texte); });
}

// Offers to wait for the lamp and blocks the calling thread if the user agrees. Declining is
// logged but doesn't stop the run. Both callables are required.
void AttenteLampeDiagnostic(const std::function<int()>& restant,
                            const std::function<void(int, const std::string&)>& log)
{
    int r = restant();
    if (r < 1)
    {
        log(NIVEAU_SUCCES, "Lamp steady for Linearity and Saturation measure");
        return;
    }
    const int reponse = platform::message_box(
        FormateTexte("For good measure precision, we recommend to wait %d seconds\nDo you want to wait ?",
                     r / 1000),
        "Information", MB_YESNO);
    if (reponse != IDYES)
    {
        log(NIVEAU_ECHEC, FormateTexte("Should have waited %d Sec for lamp steady...wait aborted", r / 1000));
        return;
    }
    // The time is asked again because the lamp goes on warming while the question is open: 30000
    // ms before it and 12000 after it give a 12 second sleep.
    r = restant();
    if (r > 0)
    {
        log(NIVEAU_PROGRES, FormateTexte("Waiting %d Sec for lamp steady...", r / 1000));
        Sleep(static_cast<DWORD>(r));
    }
    log(NIVEAU_SUCCES, "Lamp steady for Linearity and Saturation measure");
}

void CDiagLinearitySaturationType::DemarreRun()
{
    AttenteLampe();
    // Drops steps left over from an earlier run, which would otherwise push the new bar forward at
    // once.
    m_nAvancesEnAttente = 0;
    if (m_pProgression)
    {
        // Each frame of each scan brings four steps: raw prescan, prescan, raw scan and scan. For
        // 16 scans of 4 frames the end is 16 * 4 * 4 + 1 = 257.
        m_pProgression->SetRange(0, m_Mesure.Donne_NbScans() * m_Mesure.Donne_NbEtapes() * 4 + 1);
        m_pProgression->SetPos(0);
    }
    if (m_pInterface)
        m_pInterface->ShowProgress(true);
}

// Execute sets the flag on entry, so this also closes a run that Execute then refused. A second
// call does nothing.
void CDiagLinearitySaturationType::FinRun()
{
    if (!m_bRunEnCours)
        return;
    m_bRunEnCours = false;
    CacheProgression();
}

// Deletes the run's folder when it holds nothing but the log and the copied target file. The name
// is forgotten on the way in, so a second call has no effect, and a folder that can't be listed is
// kept.
void CDiagLinearitySaturationType::RetireDossierSansMesure()
{
    const std::string dossier = std::exchange(m_strDossierCree, {});
    if (dossier.empty())
        return;
    namespace fs = std::filesystem;
    std::error_code erreur;
    for (fs::directory_iterator entree(dossier, erreur), fin; !erreur && entree != fin;
         entree.increment(erreur))
    {
        const std::string nom = entree->path().filename().string();
        if (nom != CLinearitySaturationMeasure::FICHIER_LOG && nom != m_strCopieCible)
            return; // a measure: the folder stays
    }
    if (!erreur)
        fs::remove_all(dossier, erreur);
}

// The twin set is given to m_Mesure before LitParametres, which keeps it when the file has no
// TWIN_SET. A false return leaves m_bRunEnCours set until FinRun.
bool CDiagLinearitySaturationQuantif::Execute()
{
    m_bRunEnCours = true;
    m_strDossierCree.clear();
    m_strCopieCible.clear();
    std::string twinSet;
    if (!DemandeTwinSet(twinSet))
        return false;
    m_Mesure.Affecte_TwinSet(twinSet);
    if (!PrepareDossier("[%s]Scanner[%s]QuantifOf[%s]", twinSet))
        return false;
    DossierCree();
    m_Mesure.LitParametres(m_strFichierConstantes, m_strSection);
    // Comes after LitParametres because the positions just read serve as defaults for keys that
    // the settings file lacks.
    m_Mesure.LitPositionsPrescan();
    if (!VerifieMire())
        return false;
    DemarreRun();
    return true;
}

bool CDiagLinearitySaturationQuantif::Termine()
{
    MesureTerminee();
    // For twin set 0042 this writes Quantification0042Target.cst, the name a control run looks for
    // in the folder the user picks.
    m_Mesure.EcritCible("Quantification" + m_Mesure.Donne_TwinSet() + "Target.cst");
    Avance();
    OffreCD();
    CacheProgression();
    return true;
}

// Prepares a control run from the folder of an earlier quantification. The twin set asked for
// first gives the name of the expected file, and a cancelled folder choice ends the run before any
// folder is created.
bool CDiagLinearitySaturationControl::Execute(HWND fenetre)
{
    m_bRunEnCours = true;
    m_strDossierCree.clear();
    m_strCopieCible.clear();
    std::string twinSet;
    if (!DemandeTwinSet(twinSet))
        return false;
    std::optional<std::string> choisi =
        m_pDialogues
            ? m_pDialogues->ChoisitDossier(
                  FormateTexte("Search for [XXXX-XX-XX_XXhXXmn]Scanner[XX-XX-XXXX]QuantifOf[%s] directory",
                               twinSet.c_str()),
                  fenetre)
            : std::nullopt;
    if (!choisi || choisi->empty())
        return false;
    std::string source = *choisi;
    if (source.back() != '/' && source.back() != '\\')
        source += '/';
    m_Mesure.Affecte_TwinSet(twinSet);
    if (!PrepareDossier("[%s]Scanner[%s]MeasureOf[%s]", twinSet))
        return false;
    DossierCree();
    const std::string nomCible = "Quantification" + twinSet + "Target.cst";
    // Noted before the copy is made so that RetireDossierSansMesure doesn't mistake the copied
    // file for a measure.
    m_strCopieCible = nomCible;
    const std::string cible = source + nomCible;
    std::error_code erreur;
    if (!std::filesystem::is_regular_file(cible, erreur))
    {
        m_Mesure.Log(NIVEAU_ECHEC, FormateTexte("Failed to found %s quantification file", cible.c_str()));
        return false;
    }
    const std::string copie = platform::join_path(m_Mesure.Donne_DossierResultats(), nomCible);
    std::filesystem::copy_file(cible, copie, std::filesystem::copy_options::overwrite_existing, erreur);
    if (erreur)
    {
        m_Mesure.Log(NIVEAU_ECHEC, "Cannot copy " + cible);
        return false;
    }
    // The quantification's own settings are loaded, prescan positions included, so both runs
    // measure the same frames at the same places. That is why LitPositionsPrescan isn't called
    // here.
    m_Mesure.LitParametres(copie, "GENERAL");
    const std::vector<int>& vues = m_Mesure.Donne_Vues();
    m_MoyennesQuantif.assign(vues.size(), {});
    m_Tolerances.assign(vues.size(), {});
    CIniLecture quantif(copie.c_str(), "Q-RESULTS");
    CIniLecture constantes(m_strFichierConstantes.c_str(), m_strSection.c_str());
    // Serves only to build keys: their first letter depends on the mode, and the reference
    // averages were written in quantification mode.
    CLinearitySaturationMeasure lecteur(CLinearitySaturationMeasure::MODE_QUANTIFICATION);
    for (std::size_t f = 0; f < vues.size(); ++f)
    {
        const int code = m_Mesure.Donne_CodeVue(vues[f]);
        for (int genre = 0; genre < 2; ++genre)
            for (int c = 0; c < CLinearitySaturationMeasure::NB_CANAUX; ++c)
                quantif.Donne(
                    &m_MoyennesQuantif[f][static_cast<std::size_t>(genre)][static_cast<std::size_t>(c)],
                    lecteur.Cle(genre, code, GRIS, c, "MOY").c_str(), 0.0);
        // Tolerances come from the constants file, not from the copied target. A missing one reads
        // as 0 and makes its lines fail.
        STolerancesVue& t = m_Tolerances[f];
        constantes.Donne(&t.dg, FormateTexte("TOL_DG_%1d", code).c_str(), 0.0);
        constantes.Donne(&t.clr, FormateTexte("TOL_CLR_%1d", code).c_str(), 0.0);
        constantes.Donne(&t.dgPscSc, FormateTexte("TOL_DG_PSC_SC_%1d", code).c_str(), 0.0);
        constantes.Donne(&t.portClrPscSc, FormateTexte("TOL_PORT_CLR_PSC_SC_%1d", code).c_str(), 0.0);
        constantes.Donne(&t.fidelClrPscSc, FormateTexte("TOL_FIDEL_CLR_PSC_SC_%1d", code).c_str(), 0.0);
    }
    // LitParametres has replaced the typed twin set by the one stored in the file, so this catches
    // a file whose content doesn't match its name.
    if (m_Mesure.Donne_TwinSet() != twinSet)
    {
        m_Mesure.Log(NIVEAU_ECHEC, FormateTexte("Bad TwinCheck: wanted %s found %s", twinSet.c_str(),
                                                m_Mesure.Donne_TwinSet().c_str()));
        return false;
    }
    if (!VerifieMire())
        return false;
    DemarreRun();
    return true;
}

bool CDiagLinearitySaturationControl::Termine()
{
    MesureTerminee();
    Avance();
    // Must precede the reads of Donne_Moyenne below, because EcritCible is what computes those
    // averages.
    m_Mesure.EcritCible("Control" + m_Mesure.Donne_TwinSet() + "Target.cst");
    Avance();
    const std::vector<int>& vues = m_Mesure.Donne_Vues();
    MoyennesGris mesure(vues.size());
    std::vector<int> codes;
    for (std::size_t f = 0; f < vues.size(); ++f)
    {
        codes.push_back(m_Mesure.Donne_CodeVue(vues[f]));
        for (int genre = 0; genre < 2; ++genre)
            for (int c = 0; c < CLinearitySaturationMeasure::NB_CANAUX; ++c)
                mesure[f][static_cast<std::size_t>(genre)][static_cast<std::size_t>(c)] =
                    m_Mesure.Donne_Moyenne(genre, vues[f], GRIS, c);
    }
    // Starts as a failure when there is no frame or the reference has another frame count, as the
    // comparison could then return few lines or none and pass by default.
    bool verdict = !vues.empty() && m_MoyennesQuantif.size() == vues.size();
    // The loop goes on after a failed line so that the log shows the complete comparison.
    for (const SLigneControle& ligne : ControleLinearite(m_MoyennesQuantif, mesure, codes, m_Tolerances))
    {
        m_Mesure.Log(ligne.ok ? NIVEAU_SUCCES : NIVEAU_ECHEC, TexteLigneControle(ligne));
        verdict = verdict && ligne.ok;
    }
    Avance();
    CacheProgression();
    if (platform::message_box("Do you want to burn result on a CD ?", "Information", MB_YESNO) == IDYES)
        OffreCD();
    else
        platform::message_box("Result is located in " + m_Mesure.Donne_DossierResultats(), "Information",
                              MB_OK | MB_ICONINFORMATION);
    return verdict;
}
