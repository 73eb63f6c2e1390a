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
#include "platform/profile.h"
#include "platform/unique_fd.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// The diagnostic file is the one record of its scanner. Two programs on one PC may save it (two scanners
// not yet identified share the placeholder's file), and a page holds only what it loaded: every save takes
// the folder's lock, takes the verdicts the file records later than the page, and writes the whole record
// back through a temporary file of its own.
namespace
{

constexpr const char* SUFFIXE_TEMPORAIRE = ".tmp";

bool EstLectureSeule(const fs::file_status& etat)
{
    constexpr fs::perms ecriture = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (etat.permissions() & ecriture) == fs::perms::none;
}

// ".<file name>.<random>.tmp" beside the file: hidden, never named like a diagnostic file, and one per save.
std::string PrefixeTemporaire(const fs::path& chemin)
{
    return "." + chemin.filename().string() + ".";
}

bool EstTemporaire(const fs::path& chemin, const std::string& nom)
{
    const std::string prefixe = PrefixeTemporaire(chemin);
    return nom == chemin.filename().string() + SUFFIXE_TEMPORAIRE ||
           (nom.size() > prefixe.size() + 4 && nom.starts_with(prefixe) && nom.ends_with(SUFFIXE_TEMPORAIRE));
}

// A new file of its own in the file's folder, made with the usual rights; invalid with errno set on failure.
platform::UniqueFd CreeTemporaire(const fs::path& chemin, std::string& nom)
{
    std::random_device hasard;
    for (int essai = 0; essai < 100; ++essai)
    {
        char marque[24];
        std::snprintf(marque, sizeof marque, "%08x%08x", hasard(), hasard());
        nom = (chemin.parent_path() / (PrefixeTemporaire(chemin) + marque + SUFFIXE_TEMPORAIRE)).string();
        platform::UniqueFd fd(::open(nom.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return platform::UniqueFd();
}

} // namespace

std::string CDiagnosticManager::DefautEnClair(const std::string& chemin, int erreur, int cause)
{
    if (erreur == ENOSPC || erreur == EDQUOT)
        return "the disk is full";
    if (erreur == EROFS)
        return "the disk is read-only";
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

// Told once per file and fault until a save of the file succeeds: a batch whose every verdict fails alike
// says it once. Each failure is traced.
bool CDiagnosticManager::EchecSauvegarde(const std::string& chemin, const std::string& defaut)
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Results not saved in %s: %s", chemin.c_str(),
               defaut.c_str());
    MarqueNonSauves();
    if (m_pSession->ADire(chemin, defaut))
        platform::message_box("Results not saved in " + chemin + ": " + defaut +
                                  ".\n\nA result that is not saved shows \"(not saved)\" and is not ticked; "
                                  "it is saved with the next result once the file can be written.",
                              "", MB_OK | MB_ICONERROR);
    return false;
}

void CDiagnosticManager::RetientLignesEnregistrees()
{
    for (std::size_t id = 0; id < m_Tests.size(); ++id)
    {
        m_LignesEnregistrees[id] = m_Tests[id]->FormatResultLine();
        m_Tests[id]->Affecte_NonSauve(false);
    }
}

void CDiagnosticManager::MarqueNonSauves()
{
    for (std::size_t id = 0; id < m_Tests.size(); ++id)
        m_Tests[id]->Affecte_NonSauve(m_Tests[id]->FormatResultLine() != m_LignesEnregistrees[id]);
}

std::string CDiagnosticManager::VerrouResultats(const std::string& fichier)
{
    // Beside the result folder, not in it: the lock holds while the folder is moved aside.
    const fs::path dossier = fs::path(fichier).parent_path();
    return platform::profile_lock_path(dossier).string();
}

void CDiagnosticManager::NettoieTemporaires(const std::string& chemin)
{
    std::error_code erreur;
    for (fs::directory_iterator entree(fs::path(chemin).parent_path(), erreur), fin; !erreur && entree != fin;
         entree.increment(erreur))
        if (EstTemporaire(chemin, entree->path().filename().string()) && entree->is_regular_file(erreur))
        {
            TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Fichier temporaire abandonne efface: %s",
                      entree->path().c_str());
            std::error_code efface;
            fs::remove(entree->path(), efface);
        }
}

// Written beside the file, flushed to the disk, renamed over it, and the folder flushed: a save that
// stops half-way, the program's or the power's, leaves the previous file or the new one, whole. The
// caller holds the folder's lock. Empty, or the fault in the technician's words.
std::string CDiagnosticManager::EcritFichierDiagnostic(const std::string& chemin)
{
    std::error_code erreurEtat;
    const fs::file_status etat = fs::status(chemin, erreurEtat);
    const bool existe = fs::is_regular_file(etat);
    if (existe && EstLectureSeule(etat))
    {
        TraceEchecFichier(chemin, cause_fichier::ACCES_REFUSE);
        return DefautEnClair(chemin, 0, cause_fichier::ACCES_REFUSE);
    }
    const std::string contenu = ContenuFichierDiagnostic();
    std::string temporaire;
    int erreur = 0;
    {
        platform::UniqueFd fd = CreeTemporaire(chemin, temporaire);
        if (!fd.valid())
        {
            const int systeme = errno;
            const int cause = cause_fichier::DepuisErrno(systeme);
            TraceEchecFichier(chemin, cause);
            return DefautEnClair(chemin, systeme, cause);
        }
        erreur = platform::write_all(fd.get(), contenu);
        if (erreur == 0 && existe && ::fchmod(fd.get(), static_cast<mode_t>(etat.permissions())) != 0)
            erreur = errno;
        if (erreur == 0 && ::fsync(fd.get()) != 0)
            erreur = errno;
        if (::close(fd.release()) != 0 && erreur == 0)
            erreur = errno;
    }
    if (erreur == 0 && ::rename(temporaire.c_str(), chemin.c_str()) != 0)
        erreur = errno;
    if (erreur != 0)
    {
        ::unlink(temporaire.c_str());
        const int cause = cause_fichier::DepuisErrno(erreur);
        TraceEchecFichier(chemin, cause);
        return DefautEnClair(chemin, erreur, cause);
    }
    // The new file is in place either way: a folder that does not flush is said, not taken for a failed
    // save.
    if (const int synchro = platform::sync_folder(fs::path(chemin).parent_path()); synchro != 0)
        TraceEchecFichier(fs::path(chemin).parent_path().string(), cause_fichier::DepuisErrno(synchro));
    return {};
}

std::string CDiagnosticManager::EnregistreSousVerrou(const std::string& chemin, CGestionDonnees* donnees)
{
    const platform::ExclusiveFileLock verrou(VerrouResultats(chemin));
    if (!verrou.locked())
    {
        const int cause = cause_fichier::DepuisErrno(verrou.error());
        TraceEchecFichier(VerrouResultats(chemin), cause);
        return DefautEnClair(VerrouResultats(chemin), verrou.error(), cause);
    }
    NettoieTemporaires(chemin);
    const SFichierLu actuel = LitFichierDiagnostic(chemin);
    if (actuel.etat == SFichierLu::ILLISIBLE)
    {
        // Never written over: what it held may still be recovered.
        TraceEchecFichier(chemin, actuel.cause);
        return DefautEnClair(chemin, 0, actuel.cause);
    }
    // What another program or page recorded later comes first.
    FusionneResultats(actuel);
    if (std::string defaut = EcritFichierDiagnostic(chemin); !defaut.empty())
        return defaut;
    RetientLignesEnregistrees();
    // The settings copies belong to the record too: one writer at a time.
    if (donnees)
        donnees->Echange_INI(false);
    CopieReglages(DossierDonneesDriver(), fs::path(chemin).parent_path().string());
    return {};
}

bool CDiagnosticManager::SaveDiagnosticFile()
{
    if (!EstValide())
    {
        platform::message_box("Scanner Identity is not OK !", "", MB_OK);
        return false;
    }
    std::error_code erreur;
    fs::create_directories(DossierResultats(m_strDossier, *this), erreur);
    const std::string chemin = Donne_FichierDiagnostic();
    if (const int* cause = m_pSession->Protection(chemin))
    {
        TraceEchecFichier(chemin, *cause);
        return EchecSauvegarde(chemin,
                               "it holds the results of a scanner not yet identified, kept apart since "
                               "they could not be moved aside");
    }
    CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    // Boxes wait until the lock is left: another program's save does not wait for the technician.
    if (const std::string defaut = EnregistreSousVerrou(chemin, donnees); !defaut.empty())
        return EchecSauvegarde(chemin, defaut);
    m_pSession->OublieDits(chemin);
    if (!donnees)
        platform::message_box("Scanner off !!!", "", MB_OK);
    Affecte_EtatChange(true);
    return true;
}

std::string CDiagnosticManager::MetDeCote(const std::string& fichier)
{
    const fs::path dossier = fs::path(fichier).parent_path();
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    std::tm local{};
    localtime_r(&maintenant, &local);
    char quand[32];
    std::strftime(quand, sizeof quand, "%Y-%m-%d_%H-%M-%S", &local);
    // The folder keeps the record whole, with the settings copied beside it and the tests' own files.
    const std::string racine = dossier.string() + "_set_aside_" + quand;
    std::string cible = racine;
    std::error_code erreur;
    const platform::ExclusiveFileLock verrou(VerrouResultats(fichier));
    for (int n = 2; fs::exists(cible, erreur); ++n)
        cible = racine + "_" + std::to_string(n);
    fs::rename(dossier, cible, erreur);
    if (erreur)
    {
        // Left where it is, it is still never written over nor shown, for as long as the program runs.
        m_pSession->Protege(fichier, cause_fichier::DepuisErrno(erreur.value()));
        SignaleFichierIllisible(fichier, *m_pSession->Protection(fichier));
        return {};
    }
    platform::sync_folder(dossier.parent_path());
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
              "Resultats du scanner non identifie mis de cote dans %s", cible.c_str());
    return cible;
}

void CDiagnosticManager::RameneRecordMisDeCote()
{
    const std::string& misDeCote = m_pSession->Donne_RecordMisDeCote();
    CScannerIdentity nonIdentifie;
    const fs::path dossier = fs::path(DossierResultats(m_strDossier, nonIdentifie)).parent_path();
    std::error_code erreur;
    if (misDeCote.empty() || fs::exists(dossier, erreur) || !fs::is_directory(misDeCote, erreur))
        return;
    const platform::ExclusiveFileLock verrou(
        VerrouResultats(CheminFichierDiagnostic(m_strDossier, nonIdentifie)));
    fs::rename(misDeCote, dossier, erreur);
    if (erreur)
        return;
    platform::sync_folder(dossier.parent_path());
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Resultats du scanner non identifie ramenes de %s",
              misDeCote.c_str());
    m_pSession->Affecte_RecordMisDeCote({});
}
