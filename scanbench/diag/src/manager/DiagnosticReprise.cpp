#include "diag/DiagnosticManager.h"

#include "LignesIdentite.h"
#include "diag/FusionRecord.h"
#include "diag/IndexFichiersTests.h"
#include "diag/LigneResultat.h"

#include "runtime/Tracer.h"
#include "shell/FichierTexte.h"
#include "shell/SerialNumber.h"
#include "toolbase/CauseFichier.h"

#include "platform/durable_file.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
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
    lignes_identite::LitContenu(contenu, nom, identite);
}

} // namespace

namespace
{

// On equal times the own file, of which the copy is then a snapshot.
bool FlashPlusRecente(std::time_t propre, std::time_t flash)
{
    return flash > propre;
}

} // namespace

// The page's rebuild or the program's start makes a manager whose tests are all unknown: it opens the record
// as the file holds it, so that its first verdict writes that verdict over the file and nothing else. The
// flash copy alone may be older than the file (only the program's end and the Save test write it) or missing.
bool CDiagnosticManager::RestoreScannerState(HWND, const std::string& copieFlash)
{
    SFichierLu flash = LitFichierDiagnostic(copieFlash);
    // The flash keeps its own copy: one that cannot be read is only traced.
    if (flash.etat == SFichierLu::ILLISIBLE || flash.etat == SFichierLu::VIDE)
    {
        TraceEchecFichier(copieFlash,
                          flash.etat == SFichierLu::VIDE ? cause_fichier::FIN_DE_FICHIER : flash.cause);
        flash.etat = SFichierLu::ABSENT;
    }
    const bool repris = m_bEtatRepris ? ReprendCopieFlash(flash) : RestaureEtatInitial(flash);
    m_bEtatRepris = true;
    RetientIdentite();
    MontreAvis();
    return repris;
}

bool CDiagnosticManager::RestaureEtatInitial(SFichierLu flash)
{
    // The page before in this run may have left verdicts it could not save: they stay this page's to save.
    const std::map<int, std::string> nonSauvees = m_pSession->Donne_NonSauvees();
    const bool repris = OuvreEtatInitial(std::move(flash));
    if (m_pSession->EstIdentiteConnue())
        ReprendNonSauvees(nonSauvees);
    return repris;
}

bool CDiagnosticManager::OuvreEtatInitial(SFichierLu flash)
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
                // The page before held the results of a scanner not yet identified: the flash names it. The
                // placeholder's record is this program's own only when it holds it.
                if (m_pSession->EstNonIdentifieTenu())
                {
                    if (const SFichierLu record = LitRecord(Donne_FichierDiagnostic());
                        record.etat == SFichierLu::LU)
                        OuvreRecord(record);
                    m_pSession->Reprend(*this, m_strOperateur);
                    RetientRecord();
                }
                NommeParCopieFlash(flash);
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
    // Another program's record of its own scanner not yet identified is neither read nor asked about.
    if (EstNonIdentifie(nommee) && !PeutTenirNonIdentifie())
        return false;
    const std::string chemin = CheminFichierDiagnostic(m_strDossier, nommee);
    SFichierLu propre = LitRecord(chemin);
    std::string misDeCote;
    if (!retenue && propre.etat == SFichierLu::LU && EstNonIdentifie(nommee) &&
        !EstRecordNonIdentifieDuScanner(propre, flash))
    {
        misDeCote = MetDeCote(propre.chemin);
        propre.etat = SFichierLu::ABSENT;
    }
    if (propre.etat != SFichierLu::LU && flash.etat != SFichierLu::LU)
        return false;

    if (propre.etat == SFichierLu::LU)
    {
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Etat du scanner repris de %s",
                  chemin.c_str());
        OuvreRecord(propre);
    }
    if (flash.etat == SFichierLu::LU)
    {
        // The copy that records the later verdicts gives the identity and the operator, written with the
        // next save; a copy the record holds already gives nothing.
        if (propre.etat != SFichierLu::LU ||
            (!EstDansRecord(propre, flash) &&
             FlashPlusRecente(DerniereHeureFin(propre), DerniereHeureFin(flash))))
        {
            TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Identite du scanner reprise de %s",
                      flash.chemin.c_str());
            LitIdentiteEtOperateur(flash);
        }
        if (ReprendCopie(propre, flash) && EstNonIdentifie(nommee) && propre.etat != SFichierLu::LU)
            PrendFichiersDeLaCopie(flash, misDeCote);
    }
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
        ReprendCopie(LitRecordDeLaPage(), flash);
        return true;
    }
    if (EstNonIdentifie(*this) && !m_pSession->EstSerieSaisie())
    {
        NommeParCopieFlash(flash);
        return true;
    }
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
              "Copie de la flash d'un autre scanner (%s) non reprise", Serie(identiteFlash).c_str());
    return false;
}

bool CDiagnosticManager::EstTenuAilleurs()
{
    return EstNonIdentifie(*this) && !PeutTenirNonIdentifie();
}

std::string CDiagnosticManager::Donne_DossierResultats()
{
    // A program kept away from the placeholder's record keeps its tests' files in a folder of its own.
    const std::string dossier =
        EstTenuAilleurs() ? m_strDossier + m_pSession->Donne_DossierAttente(Donne_NomScanner()) + "/"
                          : DossierResultats(m_strDossier, *this);
    // A test keeps its files there at once: the folder is made before it is handed out. A failure is traced
    // here, and the test says the file it then cannot keep.
    std::error_code erreur;
    if (!fs::is_directory(dossier, erreur))
        CreeDossierDurable(fs::path(dossier).parent_path());
    return dossier;
}

bool CDiagnosticManager::PeutGraverResultats()
{
    if (!EstTenuAilleurs())
        return true;
    MontreAvis();
    platform::message_box("No disc of this scanner's results yet: another program on this PC is testing a "
                          "scanner not yet identified and holds the record of such scanners.\n\nGive this "
                          "scanner's serial number in the identity dialog: its results are then saved under "
                          "it, and the disc can be written.",
                          "", MB_OK | MB_ICONINFORMATION);
    return false;
}

bool CDiagnosticManager::PeutSauverResultats()
{
    if (!EstTenuAilleurs())
        return true;
    MontreAvis();
    platform::message_box(
        "The results are not saved: another program on this PC is testing a scanner not yet "
        "identified and holds the record of such scanners.\n\nGive this scanner's serial "
        "number in the identity dialog: its results are then saved under it, and this test "
        "can save them.",
        "", MB_OK | MB_ICONINFORMATION);
    return false;
}

void CDiagnosticManager::RendLigneEnregistree(CDiagnostic& test)
{
    const std::string& ligne = m_LignesEnregistrees[static_cast<std::size_t>(test.Donne_Id())];
    if (ligne.empty())
        Efface(test);
    else
        test.ReprendLigne(ligne);
    UpdateBatchStates();
    MarqueNonSauves();
}

void CDiagnosticManager::RetientFichierTest(int test, const std::string& chemin)
{
    m_pSession->RetientFichierTest(chemin, test);
    const CDiagnostic* diagnostic = Donne_Diagnostic(test);
    const fs::path fichier(chemin);
    if (!diagnostic || fichier.filename().empty())
        return;
    // Unnamed, the file is as one of an older version at the naming: filed only where none has its name.
    // Named with its run's start, it goes with that run's verdict only, never with a later one of its test.
    if (const int erreur =
            index_fichiers_tests::Retient(fichier.parent_path(), fichier.filename().string(),
                                          {diagnostic->Donne_NomCatalogue(), diagnostic->Donne_HeureDebut()});
        erreur != 0)
        TraceEchecFichier((fichier.parent_path() / index_fichiers_tests::NOM).string(),
                          cause_fichier::DepuisErrno(erreur));
}

void CDiagnosticManager::ClasseDossierAttente(const fs::path& dossierRecord,
                                              const std::vector<std::string>& reprises)
{
    const std::string attente = m_pSession->Donne_DossierAttenteCree();
    if (attente.empty())
        return;
    const fs::path source = fs::path(m_strDossier) / attente;
    const int restes = ClasseFichiers(source, dossierRecord, reprises, {.deplace = true, .prefixe = {}});
    std::error_code erreur;
    if (restes == 0)
    {
        fs::remove_all(source, erreur);
        SynchroniseDossier(source.parent_path());
        m_pSession->Affecte_DossierAttenteClasse();
    }
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
              "Fichiers des tests de %s classes dans %s (%d restes)", source.string().c_str(),
              dossierRecord.string().c_str(), restes);
}

namespace
{

// A file of the record itself, or of the rewrites and locks around it: never a test's.
bool EstFichierDuRecord(const fs::path& chemin, const std::string& nomRecord)
{
    const std::string nom = chemin.filename().string();
    if (nom.starts_with(".") || nom == nomRecord + ".txt" || platform::is_transient_file(chemin))
        return true;
    return std::find(CDiagnosticManager::FICHIERS_DRIVER.begin(), CDiagnosticManager::FICHIERS_DRIVER.end(),
                     nom) != CDiagnosticManager::FICHIERS_DRIVER.end();
}

// A file filed through the rewrite under the target's lock: whole in place or not at all. 0, or the errno.
int ClasseFichier(const fs::path& source, const fs::path& cible)
{
    std::string contenu;
    if (const int erreur = platform::read_whole_file(source, contenu); erreur != 0)
        return erreur;
    return platform::rewrite_shared_file(cible, contenu).error;
}

// By test, no verdict's line: nothing to file.
bool AucuneLigne(const std::vector<std::string>& lignes)
{
    return std::all_of(lignes.begin(), lignes.end(), [](const std::string& ligne) { return ligne.empty(); });
}

// A file, or a measure's folder, that holds the same as another: already filed there.
bool MemeContenu(const fs::path& source, const fs::path& cible)
{
    std::error_code erreur;
    if (fs::is_directory(source, erreur) != fs::is_directory(cible, erreur))
        return false;
    if (!fs::is_directory(source, erreur))
    {
        std::string un;
        std::string autre;
        return platform::read_whole_file(source, un) == 0 && platform::read_whole_file(cible, autre) == 0 &&
               un == autre;
    }
    std::size_t entrees = 0;
    for (fs::directory_iterator entree(source, erreur), fin; !erreur && entree != fin;
         entree.increment(erreur))
    {
        ++entrees;
        if (!MemeContenu(entree->path(), cible / entree->path().filename()))
            return false;
    }
    std::size_t entreesCible = 0;
    for (fs::directory_iterator entree(cible, erreur), fin; !erreur && entree != fin;
         entree.increment(erreur))
        ++entreesCible;
    return !erreur && entrees == entreesCible;
}

} // namespace

int CDiagnosticManager::ClasseFichiers(const fs::path& source, const fs::path& dossierRecord,
                                       const std::vector<std::string>& reprises, const SClassement& comment)
{
    const bool deplace = comment.deplace;
    const std::string prefixe =
        comment.prefixe.empty() ? CScannerIdentity().Donne_NomScanner() : comment.prefixe;
    const std::string nomRecord = dossierRecord.filename().string();
    std::error_code erreur;
    int restes = 0;
    std::vector<fs::path> entrees;
    for (fs::directory_iterator entree(source, erreur), fin; !erreur && entree != fin;
         entree.increment(erreur))
        if (!EstFichierDuRecord(entree->path(), prefixe))
            entrees.push_back(entree->path());
    // Which test kept each, where this run did not: the folder's index tells it.
    const std::map<std::string, index_fichiers_tests::SEntree> index = index_fichiers_tests::Lit(source);
    for (const fs::path& chemin : entrees)
    {
        std::string nom = chemin.filename().string();
        // Named after the scanner they belong to, as every test's file is.
        if (nom.starts_with(prefixe))
            nom = nomRecord + nom.substr(prefixe.size());
        const fs::path cible = dossierRecord / nom;
        int test = m_pSession->Donne_TestDuFichier(chemin.string());
        const auto nomme = index.find(chemin.filename().string());
        if (test < 0 && nomme != index.end())
            test = Donne_IdDiagnostic(nomme->second.test);
        // The run that kept it, where the index names it as this test's: a file of an earlier verdict of the
        // test is not the taken verdict's.
        index_fichiers_tests::SEntree deQui;
        if (const CDiagnostic* diagnostic = Donne_Diagnostic(test))
            deQui.test = diagnostic->Donne_NomCatalogue();
        if (nomme != index.end() && nomme->second.test == deQui.test)
            deQui.debut = nomme->second.debut;
        std::error_code existe;
        const bool duVerdict = test >= 0 && static_cast<std::size_t>(test) < reprises.size() &&
                               !reprises[test].empty() &&
                               (comment.memeRun ? index_fichiers_tests::EstDuRun(deQui, reprises[test])
                                                : index_fichiers_tests::EstDuVerdict(deQui, reprises[test]));
        const bool prend = test >= 0 ? duVerdict : comment.sansTest && !fs::exists(cible, existe);
        // A file this naming filed already is the page's own: one set aside never replaces it.
        if (prend && !comment.ecrase && fs::exists(cible, existe))
            continue;
        if (!prend)
        {
            // Moved away, a file the record's folder holds already is filed: the source goes.
            if (deplace && fs::exists(cible, existe) && MemeContenu(chemin, cible))
                fs::remove_all(chemin, existe);
            else
                restes += deplace ? 1 : 0;
            continue;
        }
        int echec = 0;
        std::error_code fait;
        if (fs::is_directory(chemin, fait))
        {
            // A measure's folder, named for its run: a new one in the record's folder.
            if (fs::exists(cible, existe))
            {
                echec = EEXIST;
                if (deplace && MemeContenu(chemin, cible))
                {
                    fs::remove_all(chemin, fait);
                    continue;
                }
            }
            else if (deplace)
                fs::rename(chemin, cible, fait);
            else
                fs::copy(chemin, cible, fs::copy_options::recursive, fait);
            echec = echec != 0 ? echec : fait.value();
        }
        else
        {
            echec = ClasseFichier(chemin, cible);
            if (echec == 0 && deplace)
                fs::remove(chemin, fait);
        }
        if (echec != 0)
        {
            ++restes;
            TraceEchecFichier(chemin.string(), cause_fichier::DepuisErrno(echec));
            continue;
        }
        m_pSession->DeplaceFichierTest(chemin.string(), cible.string());
        if (!deQui.test.empty())
            index_fichiers_tests::Retient(dossierRecord, nom, deQui);
    }
    SynchroniseDossier(dossierRecord);
    return restes;
}

bool CDiagnosticManager::EstRecordDuProgramme()
{
    return !m_pSession->Protection(Donne_FichierDiagnostic()) && !EstTenuAilleurs();
}

CDiagnosticManager::SFichierLu CDiagnosticManager::LitRecordDeLaPage()
{
    const std::string chemin = Donne_FichierDiagnostic();
    if (!EstRecordDuProgramme())
        return SFichierLu{SFichierLu::ABSENT, 0, chemin, {}, {}, {}};
    return LitRecord(chemin);
}

void CDiagnosticManager::NommeParCopieFlash(const SFichierLu& flash)
{
    CScannerIdentity identiteFlash;
    LitIdentite(flash.contenu, flash.chemin, identiteFlash);
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Scanner non identifie reconnu par %s",
              flash.chemin.c_str());
    NommeScanner(
        identiteFlash,
        [&](const SFichierLu& record)
        {
            // The newer of the scanner's record and its flash copy names it, unless the record holds the
            // copy.
            const bool parFlash = record.etat != SFichierLu::LU ||
                                  (!EstDansRecord(record, flash) &&
                                   FlashPlusRecente(DerniereHeureFin(record), DerniereHeureFin(flash)));
            LitIdentiteEtOperateur(parFlash ? flash : record);
        },
        &flash);
}

bool CDiagnosticManager::NommeScanner(CScannerIdentity& identite,
                                      const std::function<void(const SFichierLu&)>& prendIdentite,
                                      const SFichierLu* flash,
                                      const std::function<void(const SFichierLu&)>& ensuite)
{
    const std::string nonIdentifie = Donne_FichierDiagnostic();
    const std::string record = CheminFichierDiagnostic(m_strDossier, identite);
    // Another program's record of a scanner not yet identified is not this one's to move.
    const bool tenu = m_pSession->EstNonIdentifieTenu();
    std::vector<std::string> autres;
    if (tenu)
        autres.push_back(nonIdentifie);
    // What this page held under the placeholder serial, and whether the technician changed it since.
    std::vector<std::string> tenues(m_Tests.size());
    std::vector<bool> changees(m_Tests.size());
    // The page's verdict of each test the named record takes (empty where it takes none): the files of its
    // run go with it.
    std::vector<std::string> reprises(m_Tests.size());
    for (std::size_t id = 0; id < m_Tests.size(); ++id)
    {
        tenues[id] = m_Tests[id]->FormatResultLine();
        changees[id] = !EstEnCours(*m_Tests[id]) && EstChange(*m_Tests[id]);
    }
    const bool sauve = Enregistre(
        {record,
         autres,
         [&](const SFichierLu& fichier)
         {
             // The page is that scanner's from here on: the figures it measured are that scanner's too, and
             // reading the record's identity or a loaded file's is no change of scanner.
             Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(Serie(identite));
             if (fichier.etat == SFichierLu::LU)
                 OuvreRecord(fichier);
             else
                 RetientLignes();
             prendIdentite(fichier);
             bool repris = false;
             for (std::size_t id = 0; id < m_Tests.size(); ++id)
             {
                 CDiagnostic& test = *m_Tests[id];
                 if (EstEnCours(test) ||
                     (!changees[id] && !fusion_record::PrendCopie(test.FormatResultLine(), tenues[id])))
                     continue;
                 test.ReprendLigne(tenues[id]);
                 repris = true;
             }
             if (flash)
                 repris = ReprendCopie(fichier, *flash) || repris;
             if (repris)
                 UpdateBatchStates();
             if (ensuite)
                 ensuite(fichier);
             // What the record is written with: the page's verdicts it keeps take their files along. A test
             // set unknown since keeps none: its files were its verdict's.
             for (std::size_t id = 0; id < m_Tests.size(); ++id)
                 reprises[id] = !EstEnCours(*m_Tests[id]) && m_Tests[id]->FormatResultLine() == tenues[id] &&
                                        fusion_record::EstVerdict(ligne_resultat::Lit(tenues[id]))
                                    ? tenues[id]
                                    : std::string();
         },
         [&]
         {
             std::error_code erreur;
             const fs::path dossierRecord = fs::path(record).parent_path();
             if (tenu && fs::exists(nonIdentifie, erreur) && !m_pSession->Protection(nonIdentifie))
             {
                 // The record set aside keeps its own files whole: the named one gets copies.
                 ClasseFichiers(fs::path(nonIdentifie).parent_path(), dossierRecord, reprises, {});
                 m_pSession->Affecte_RecordMisDeCote(MetDeCoteSousVerrou(nonIdentifie));
             }
             else if (tenu && !m_pSession->Protection(nonIdentifie))
             {
                 // No record to set aside: the files its tests kept are the named scanner's alone.
                 ClasseFichiers(fs::path(nonIdentifie).parent_path(), dossierRecord, reprises,
                                {.deplace = true, .prefixe = {}});
             }
             ClasseDossierAttente(dossierRecord, reprises);
             // A verdict the page had back without its files (a record restored by hand, a flash copy): from
             // a folder set aside, or a named scanner's, that keeps that run's files.
             ClasseFichiersMisDeCote(dossierRecord, reprises);
         },
         {}});
    if (sauve)
    {
        m_pSession->LacheNonIdentifie();
        RetientIdentite();
        DitDossiersAttenteLaisses(fs::path(record).parent_path());
    }
    MontreAvis();
    return sauve;
}

std::vector<fs::path> CDiagnosticManager::DossiersMisDeCote(const std::string& misDeCote)
{
    const fs::path record = Donne_FichierNonIdentifie();
    const std::string debut = record.parent_path().filename().string() + "_set_aside_";
    std::vector<fs::path> dossiers;
    std::error_code erreur;
    for (fs::directory_iterator entree(m_strDossier, erreur), fin; !erreur && entree != fin;
         entree.increment(erreur))
        if (entree->path().filename().string().starts_with(debut) && entree->path() != fs::path(misDeCote))
            dossiers.push_back(entree->path());
    // Named by the time they were set aside: the newest first.
    std::sort(dossiers.begin(), dossiers.end(), std::greater<>());
    if (!misDeCote.empty())
        dossiers.insert(dossiers.begin(), misDeCote);
    return dossiers;
}

void CDiagnosticManager::ClasseFichiersMisDeCote(const fs::path& dossierRecord,
                                                 const std::vector<std::string>& reprises)
{
    const fs::path record = Donne_FichierNonIdentifie();
    const std::string nonIdentifie = record.parent_path().filename().string();
    std::vector<std::string> restent = reprises;
    // The verdicts still without their files whose run the folder's index names files of, filed from there
    // (only that run's); or, where the folder's record holds the verdict as it stands (lu), those an index
    // entry no run dates goes with too.
    const auto classeDe = [&](const fs::path& dossier, const std::string& prefixe, const SFichierLu* lu)
    {
        const std::map<std::string, index_fichiers_tests::SEntree> index = index_fichiers_tests::Lit(dossier);
        std::vector<std::string> deCeRun(m_Tests.size());
        std::vector<std::string> tenus(m_Tests.size());
        for (std::size_t id = 0; id < m_Tests.size(); ++id)
        {
            if (restent[id].empty())
                continue;
            const bool tenu = lu && LigneDe(*lu, *m_Tests[id]) == restent[id];
            const auto nomme = [&](const auto& entree)
            {
                return entree.second.test == m_Tests[id]->Donne_NomCatalogue() &&
                       (index_fichiers_tests::EstDuRun(entree.second, restent[id]) ||
                        (tenu && index_fichiers_tests::EstDuVerdict(entree.second, restent[id])));
            };
            if (std::any_of(index.begin(), index.end(), nomme))
                (tenu ? tenus : deCeRun)[id].swap(restent[id]);
        }
        if (!AucuneLigne(tenus))
            ClasseFichiers(dossier, dossierRecord, tenus,
                           {.sansTest = false, .ecrase = false, .prefixe = prefixe});
        if (!AucuneLigne(deCeRun))
            ClasseFichiers(dossier, dossierRecord, deCeRun,
                           {.sansTest = false, .ecrase = false, .memeRun = true, .prefixe = prefixe});
    };
    for (const fs::path& dossier : DossiersMisDeCote({}))
    {
        if (AucuneLigne(restent))
            return;
        const SFichierLu lu = LitRecord((dossier / record.filename()).string());
        classeDe(dossier, nonIdentifie, lu.etat == SFichierLu::LU ? &lu : nullptr);
    }
    // Filed since with a scanner named from a page that held it: the files of that very run, copied, as that
    // record may keep the verdict too.
    std::error_code erreur;
    for (fs::directory_iterator entree(m_strDossier, erreur), fin;
         !erreur && entree != fin && !AucuneLigne(restent); entree.increment(erreur))
    {
        const std::string nom = entree->path().filename().string();
        std::error_code type;
        if (entree->is_directory(type) && !nom.starts_with(nonIdentifie) && entree->path() != dossierRecord)
            classeDe(entree->path(), nom, nullptr);
    }
}

void CDiagnosticManager::PrendFichiersDeLaCopie(const SFichierLu& flash, const std::string& misDeCote)
{
    const fs::path record = Donne_FichierNonIdentifie();
    const std::vector<fs::path> dossiers = DossiersMisDeCote(misDeCote);
    const auto gardeUnVerdict = [&](const SFichierLu& misDeCoteLu)
    {
        return std::any_of(m_Tests.begin(), m_Tests.end(),
                           [&](const auto& test)
                           {
                               const std::string ligne = LigneDe(flash, *test);
                               return fusion_record::EstVerdict(ligne_resultat::Lit(ligne)) &&
                                      ligne == LigneDe(misDeCoteLu, *test);
                           });
    };
    for (const fs::path& dossier : dossiers)
    {
        // The record this start set aside was the placeholder's until now: what the copy brought, if it kept
        // files at all, kept them there, whatever was judged over it since.
        const SFichierLu lu = LitRecord((dossier / record.filename()).string());
        if (dossier != fs::path(misDeCote) &&
            (lu.etat != SFichierLu::LU || (!EstDansRecord(lu, flash) && !gardeUnVerdict(lu))))
            continue;
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Fichiers de la copie de la flash pris de %s",
                  dossier.string().c_str());
        // The files of the verdicts the page took from the copy; a file its index does not name, where the
        // page's folder has none of that name.
        std::vector<std::string> prises(m_Tests.size());
        for (std::size_t id = 0; id < m_Tests.size(); ++id)
        {
            const std::string ligne = LigneDe(flash, *m_Tests[id]);
            if (fusion_record::EstVerdict(ligne_resultat::Lit(ligne)) &&
                m_Tests[id]->FormatResultLine() == ligne)
                prises[id] = ligne;
        }
        if (CreeDossierDurable(record.parent_path()).empty())
            ClasseFichiers(dossier, record.parent_path(), prises, {});
        return;
    }
}

void CDiagnosticManager::DitDossiersAttenteLaisses(const fs::path& dossierRecord)
{
    const std::string debut = CScannerIdentity().Donne_NomScanner() + "_kept_away_";
    std::error_code erreur;
    for (fs::directory_iterator entree(m_strDossier, erreur), fin; !erreur && entree != fin;
         entree.increment(erreur))
    {
        const std::string nom = entree->path().filename().string();
        if (!nom.starts_with(debut) || nom == m_pSession->Donne_DossierAttenteCree())
            continue;
        // "<pid>_<ms>": a program still running files its folder itself once its scanner is named.
        const pid_t pid = static_cast<pid_t>(std::strtol(nom.c_str() + debut.size(), nullptr, 10));
        if (pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM))
            continue;
        const std::string texte = "Files of tests run on a scanner not yet identified were left in\n  " +
                                  entree->path().string() +
                                  "\nby a program that ended before the scanner got its serial number.\n\nIf "
                                  "they are this scanner's, move them into " +
                                  dossierRecord.string() + ".";
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Dossier d'attente laisse: %s",
                  entree->path().string().c_str());
        // Once a run, whichever scanner is named next.
        if (m_pSession->ADire(entree->path().string(), debut))
            Avise(texte, MB_OK | MB_ICONINFORMATION);
    }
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
        if (!fusion_record::EstVerdict(lue))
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
    // A field the technician did not touch in the dialog keeps what the record holds.
    lignes_identite::Lit(lignes_identite::AvecChangements(lignes_identite::Lignes(avant),
                                                          lignes_identite::Lignes(saisie),
                                                          lignes_identite::Lignes(identite)),
                         identite);
    CScannerIdentity::operator=(identite);
}
