#include "diag/DiagnosticManager.h"

#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/SerialNumber.h"
#include "toolbase/CauseFichier.h"

#include "platform/clock.h"
#include "platform/durable_file.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;

// The diagnostic file is the one record of its scanner. Two programs on one PC may save it, and a page holds
// only what it read: every save takes the record's lock, writes what the page changed over the file as it
// stands, and writes the whole record back through a temporary file of its own.
namespace
{

bool EstLectureSeule(const fs::file_status& etat)
{
    constexpr fs::perms ecriture = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (etat.permissions() & ecriture) == fs::perms::none;
}

bool EstDisquePlein(int erreur)
{
    return erreur == ENOSPC || erreur == EDQUOT || erreur == EFBIG;
}

std::string AvecCause(const std::string& texte, int erreur)
{
    return texte + " (" + cause_fichier::Texte(cause_fichier::DepuisErrno(erreur)) + ")";
}

constexpr const char* PLACEHOLDER_TENU_AILLEURS =
    "Another program on this PC is testing a scanner not yet identified.\n\nThe results of this scanner are "
    "kept once it is identified, its serial number given in the identity dialog. Until then a result shows "
    "\"(not saved)\".";

} // namespace

std::string CDiagnosticManager::DefautEnClair(const std::string& chemin, int erreur, int cause)
{
    if (EstDisquePlein(erreur))
        return "the disk is full";
    if (erreur == EROFS)
        return "the disk is read-only";
    if (erreur == ENOTDIR)
        return "a file stands in place of its folder";
    std::error_code code;
    const fs::file_status etat = fs::status(chemin, code);
    if (fs::is_directory(etat))
        return "a folder stands in its place";
    if (fs::is_regular_file(etat))
    {
        if (EstLectureSeule(etat))
            return "the file is read-only";
        if (fs::file_size(chemin, code) == 0 && !code)
            return "the file is empty";
        if (cause == cause_fichier::FIN_DE_FICHIER)
            return "the file holds no diagnostic record (it may have been cut short)";
    }
    if (erreur == EACCES || erreur == EPERM)
        return "its folder cannot be written";
    return cause_fichier::Texte(cause);
}

std::string CDiagnosticManager::DefautEcriture(const std::string& chemin,
                                               const platform::RewriteFault& defaut)
{
    using platform::RewriteStep;
    const int erreur = defaut.error;
    if (EstDisquePlein(erreur))
        return "the disk is full";
    if (erreur == EROFS)
        return "the disk is read-only";
    switch (defaut.step)
    {
    case RewriteStep::Check:
        return "the file is read-only";
    case RewriteStep::Lock:
    case RewriteStep::Create:
        return erreur == EACCES || erreur == EPERM
                   ? "its folder cannot be written"
                   : DefautEnClair(chemin, erreur, cause_fichier::DepuisErrno(erreur));
    case RewriteStep::Replace:
        if (erreur == EISDIR || erreur == ENOTEMPTY || erreur == EEXIST)
            return "a folder stands in its place";
        // The folder took the new file: it is the file in place that the system keeps (an immutable file).
        if (erreur == EPERM || erreur == EACCES || erreur == EBUSY)
            return AvecCause("the system will not let the file be replaced", erreur);
        break;
    case RewriteStep::FlushFolder:
        return AvecCause("its folder could not be flushed to the disk", erreur);
    case RewriteStep::Write:
    case RewriteStep::Flush:
    case RewriteStep::Close:
        return AvecCause("the file could not be written to the disk", erreur);
    }
    return cause_fichier::Texte(cause_fichier::DepuisErrno(erreur));
}

void CDiagnosticManager::Avise(const std::string& texte, UINT type)
{
    m_Avis.emplace_back(texte, type);
}

void CDiagnosticManager::MontreAvis()
{
    std::vector<std::pair<std::string, UINT>> avis;
    avis.swap(m_Avis);
    for (const auto& [texte, type] : avis)
        platform::message_box(texte, "", type);
}

// Told once per file and fault until a save of the file succeeds: a batch whose every verdict fails alike
// says it once. Each failure is traced.
bool CDiagnosticManager::EchecSauvegarde(const std::string& chemin, const std::string& defaut)
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Results not saved in %s: %s", chemin.c_str(),
               defaut.c_str());
    MarqueNonSauves();
    if (m_pSession->ADire(chemin, defaut))
        Avise("Results not saved in " + chemin + ": " + defaut + (defaut.ends_with('.') ? "" : ".") +
                  "\n\nA result that is not saved shows \"(not saved)\" and is not ticked; "
                  "it is saved with the next result once the file can be written.",
              MB_OK | MB_ICONERROR);
    return false;
}

void CDiagnosticManager::MarqueNonSauves()
{
    std::map<int, std::string> nonSauvees;
    for (auto& test : m_Tests)
    {
        const bool nonSauve = !EstEnCours(*test) && (EstChange(*test) || EstCopieEnAttente(*test));
        test->Affecte_NonSauve(nonSauve);
        if (nonSauve)
            nonSauvees[test->Donne_Id()] = test->FormatResultLine();
    }
    m_pSession->Affecte_NonSauvees(std::move(nonSauvees));
}

std::string CDiagnosticManager::VerrouResultats(const std::string& fichier)
{
    // Beside the result folder, not in it: the lock holds while the folder is moved aside.
    const fs::path dossier = fs::path(fichier).parent_path();
    return platform::profile_lock_path(dossier).string();
}

void CDiagnosticManager::CopieReglages(const std::string& de, const std::string& vers)
{
    for (const char* nom : FICHIERS_DRIVER)
    {
        const std::string source = platform::join_path(de, nom);
        const std::string cible = platform::join_path(vers, nom);
        std::string contenu;
        // A read cut short is a failed read, never the whole file.
        if (const int erreur = platform::read_whole_file(source, contenu); erreur != 0)
        {
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                       "Copy of %s to %s failed: %s cannot be read (%s)", source.c_str(), cible.c_str(),
                       source.c_str(), cause_fichier::Texte(cause_fichier::DepuisErrno(erreur)));
            continue;
        }
        // The driver and another program write these files too: each is rewritten under its own lock, the one
        // their settings writes take, and the temporaries a cut rewrite left are cleared under it. Beside the
        // record the record's lock is held as well, always taken first.
        if (const platform::RewriteFault defaut = platform::rewrite_shared_file(cible, contenu))
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Copy of %s to %s failed: %s",
                       source.c_str(), cible.c_str(), DefautEcriture(cible, defaut).c_str());
    }
}

std::string CDiagnosticManager::Ecrit(const SEcriture& ecriture)
{
    // Always taken in one order: two programs naming two scanners never wait on each other.
    std::set<std::string> verrous = {VerrouResultats(ecriture.chemin)};
    for (const std::string& autre : ecriture.autres)
        verrous.insert(VerrouResultats(autre));
    std::vector<std::unique_ptr<platform::ExclusiveFileLock>> tenus;
    for (const std::string& verrou : verrous)
    {
        tenus.push_back(std::make_unique<platform::ExclusiveFileLock>(verrou));
        if (!tenus.back()->locked())
            return DefautVerrou(verrou, tenus.back()->error());
    }
    const fs::path dossier = fs::path(ecriture.chemin).parent_path();
    if (std::string defaut = CreeDossierDurable(dossier); !defaut.empty())
        return defaut;
    // The temporary an earlier version of the program gave every save, whole name and ".tmp", is as
    // stale.
    std::error_code ancien;
    if (const fs::path ancienTemporaire = ecriture.chemin + ".tmp";
        fs::is_regular_file(ancienTemporaire, ancien))
        fs::remove(ancienTemporaire, ancien);
    if (const int coupes = platform::remove_rewrite_temporaries(ecriture.chemin); coupes > 0)
        TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
                  "%d fichier(s) temporaire(s) abandonne(s) efface(s) pres de %s", coupes,
                  ecriture.chemin.c_str());

    const SFichierLu actuel = LitFichierPropre(ecriture.chemin);
    // Never written over: what it held may still be recovered.
    if (actuel.etat == SFichierLu::ILLISIBLE)
    {
        TraceEchecFichier(ecriture.chemin, actuel.cause);
        return DefautEnClair(ecriture.chemin, 0, actuel.cause);
    }
    if (ecriture.fusion)
        ecriture.fusion(actuel);
    // Each write of the record is counted under its lock: a copy it makes carries the count it was taken at.
    SHistoireRecord histoire = actuel.etat == SFichierLu::LU ? actuel.histoire : SHistoireRecord{};
    for (const auto& [copie, contre] : m_CopiesReprises)
        histoire.Reprend(copie.histoire);
    histoire.NouvelleEcriture();
    // The write that goes out is listed in the record: its copy is then known for one the record holds.
    if (ecriture.copie)
        histoire.copiees.insert(histoire.jeton);
    m_Histoire = histoire;
    m_LignesInconnues = LignesInconnues(actuel);
    const std::string contenu = ContenuFichierDiagnostic();
    if (const platform::RewriteFault defaut = platform::rewrite_file(ecriture.chemin, contenu))
    {
        TraceEchecFichier(ecriture.chemin, cause_fichier::DepuisErrno(defaut.error));
        return DefautEcriture(ecriture.chemin, defaut);
    }
    if (ecriture.copie)
        *ecriture.copie = contenu;
    RetientRecord();
    // The settings copies belong to the record too: one writer at a time.
    if (CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
        donnees->Echange_INI(false);
    CopieReglages(DossierDonneesDriver(), dossier.string());
    if (ecriture.apres)
        ecriture.apres();
    return {};
}

std::string CDiagnosticManager::CreeDossierDurable(const fs::path& dossier)
{
    // Each folder made reaches the disk with its parent's entry, or a record written in it may vanish at a
    // cut.
    std::vector<fs::path> crees;
    std::error_code erreur;
    for (fs::path manque = dossier; !manque.empty() && !fs::exists(manque, erreur);
         manque = manque.parent_path())
    {
        crees.push_back(manque);
        if (manque == manque.parent_path())
            break;
    }
    fs::create_directories(dossier, erreur);
    int echec = erreur.value();
    fs::path enCause = dossier;
    for (auto cree = crees.rbegin(); echec == 0 && cree != crees.rend(); ++cree)
        if (const int synchro = platform::sync_folder(cree->parent_path()); synchro != 0)
        {
            echec = synchro;
            enCause = cree->parent_path();
        }
    if (echec == 0)
        return {};
    const int cause = cause_fichier::DepuisErrno(echec);
    TraceEchecFichier(enCause.string(), cause);
    return erreur ? DefautEnClair(dossier.string(), echec, cause)
                  : AvecCause("its folder could not be flushed to the disk", echec);
}

bool CDiagnosticManager::PeutTenirNonIdentifie(std::string* defaut)
{
    CScannerIdentity nonIdentifie;
    const fs::path verrou =
        platform::profile_lock_path(fs::path(m_strDossier) / (nonIdentifie.Donne_NomScanner() + ".owner"));
    std::error_code erreurDossier;
    fs::create_directories(m_strDossier, erreurDossier);
    int erreur = 0;
    switch (m_pSession->PossedeNonIdentifie(verrou, erreur))
    {
    case CSessionDiagnostic::ePossession::TENUE:
        return true;
    case CSessionDiagnostic::ePossession::TENUE_AILLEURS:
        DitNonIdentifieAilleurs();
        return false;
    case CSessionDiagnostic::ePossession::IMPOSSIBLE:
        break;
    }
    const std::string raison = DefautVerrou(verrou.string(), erreur);
    if (defaut)
        *defaut = raison;
    return false;
}

std::string CDiagnosticManager::DefautVerrou(const std::string& verrou, int erreur)
{
    const int cause = cause_fichier::DepuisErrno(erreur);
    TraceEchecFichier(verrou, cause);
    return "its lock file " + verrou + " cannot be taken: " + DefautEnClair(verrou, erreur, cause);
}

std::string CDiagnosticManager::Donne_FichierNonIdentifie() const
{
    CScannerIdentity nonIdentifie;
    return CheminFichierDiagnostic(m_strDossier, nonIdentifie);
}

void CDiagnosticManager::DitNonIdentifieAilleurs()
{
    if (!m_pSession->ADire(Donne_FichierNonIdentifie(), PLACEHOLDER_TENU_AILLEURS))
        return;
    TraceInfo(
        GetTracer(), "ScanDiag", __FILE__, __LINE__,
        "Scanner non identifie teste par un autre programme: resultats gardes jusqu'a l'identification");
    Avise(PLACEHOLDER_TENU_AILLEURS, MB_OK | MB_ICONINFORMATION);
}

bool CDiagnosticManager::Enregistre(const SEcriture& ecriture)
{
    std::string defaut;
    if (const int* cause = m_pSession->Protection(ecriture.chemin))
    {
        TraceEchecFichier(ecriture.chemin, *cause);
        defaut = "it holds the results of a scanner not yet identified, kept apart since they could not be "
                 "moved aside";
    }
    else if (ecriture.chemin == Donne_FichierNonIdentifie() && !PeutTenirNonIdentifie(&defaut))
    {
        if (defaut.empty())
        {
            if (ecriture.sansRecord)
                ecriture.sansRecord();
            MarqueNonSauves();
            return false;
        }
    }
    else
    {
        defaut = Ecrit(ecriture);
    }
    if (!defaut.empty())
        return EchecSauvegarde(ecriture.chemin, defaut);
    m_pSession->OublieDits(ecriture.chemin);
    Affecte_EtatChange(true);
    return true;
}

bool CDiagnosticManager::SaveDiagnosticFile()
{
    if (!EstValide())
    {
        platform::message_box("Scanner Identity is not OK !", "", MB_OK);
        return false;
    }
    const bool sauve = Enregistre({Donne_FichierDiagnostic(),
                                   {},
                                   [this](const SFichierLu& fichier) { PrendDuFichier(fichier); },
                                   {},
                                   {}});
    if (sauve && (!m_pScanner || !m_pScanner->Donne_GestionDonnees()))
        Avise("Scanner off !!!");
    MontreAvis();
    return sauve;
}

std::string CDiagnosticManager::MetDeCoteSousVerrou(const std::string& fichier)
{
    const fs::path dossier = fs::path(fichier).parent_path();
    std::error_code erreur;
    if (!fs::exists(dossier, erreur))
        return {};
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    std::tm local{};
    localtime_r(&maintenant, &local);
    char quand[32];
    std::strftime(quand, sizeof quand, "%Y-%m-%d_%H-%M-%S", &local);
    // The folder keeps the record whole, with the settings copied beside it and the tests' own files.
    const std::string racine = dossier.string() + "_set_aside_" + quand;
    std::string cible = racine;
    for (int n = 2; fs::exists(cible, erreur); ++n)
        cible = racine + "_" + std::to_string(n);
    fs::rename(dossier, cible, erreur);
    if (erreur)
    {
        GardeAPart(fichier, erreur.value());
        return {};
    }
    SynchroniseDossier(dossier.parent_path());
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
              "Resultats du scanner non identifie mis de cote dans %s", cible.c_str());
    return cible;
}

std::string CDiagnosticManager::MetDeCote(const std::string& fichier)
{
    std::string cible;
    {
        const platform::ExclusiveFileLock verrou(VerrouResultats(fichier));
        if (verrou.locked())
            cible = MetDeCoteSousVerrou(fichier);
        else
            GardeAPart(fichier, verrou.error());
    }
    MontreAvis();
    return cible;
}

void CDiagnosticManager::GardeAPart(const std::string& fichier, int erreur)
{
    // Left where it is, it is still never written over nor shown, for as long as the program runs.
    m_pSession->Protege(fichier, cause_fichier::DepuisErrno(erreur));
    SignaleFichierIllisible(fichier, *m_pSession->Protection(fichier));
}

bool CDiagnosticManager::SynchroniseDossier(const fs::path& dossier)
{
    const int synchro = platform::sync_folder(dossier);
    if (synchro == 0)
        return true;
    const int cause = cause_fichier::DepuisErrno(synchro);
    TraceEchecFichier(dossier.string(), cause);
    const std::string texte = "The folder " + dossier.string() + " could not be flushed to the disk (" +
                              cause_fichier::Texte(cause) +
                              "): a folder of results moved in it may be lost at a "
                              "power cut.";
    if (m_pSession->ADire(dossier.string(), texte))
        Avise(texte, MB_OK | MB_ICONWARNING);
    return false;
}

void CDiagnosticManager::RameneRecordMisDeCote()
{
    const std::string misDeCote = m_pSession->Donne_RecordMisDeCote();
    if (misDeCote.empty() || !PeutTenirNonIdentifie())
        return;
    const std::string fichier = Donne_FichierNonIdentifie();
    const fs::path dossier = fs::path(fichier).parent_path();
    {
        const platform::ExclusiveFileLock verrou(VerrouResultats(fichier));
        if (!verrou.locked())
        {
            TraceEchecFichier(VerrouResultats(fichier), cause_fichier::DepuisErrno(verrou.error()));
            return;
        }
        std::error_code erreur;
        if (fs::exists(dossier, erreur) || !fs::is_directory(misDeCote, erreur))
            return;
        fs::rename(misDeCote, dossier, erreur);
        if (erreur)
        {
            TraceEchecFichier(misDeCote, cause_fichier::DepuisErrno(erreur.value()));
            return;
        }
        SynchroniseDossier(dossier.parent_path());
    }
    MontreAvis();
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Resultats du scanner non identifie ramenes de %s",
              misDeCote.c_str());
    m_pSession->Affecte_RecordMisDeCote({});
}
