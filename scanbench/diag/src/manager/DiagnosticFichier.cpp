#include "diag/DiagnosticManager.h"

#include "diag/DiagOperator.h"
#include "diag/LigneResultat.h"

#include "runtime/Tracer.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/FichierTexte.h"
#include "shell/ScanBenchApp.h"
#include "toolbase/CauseFichier.h"
#include "toolbase/Fichier.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/unique_fd.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{

constexpr int CAUSE_ACCES = 5;

std::string TexteEchecFichier(const std::string& nom, int cause)
{
    return "CFileStatus Status failed on " + nom + " (" + cause_fichier::Texte(cause) + ")";
}

// The read-only attribute: no write permission at all, whoever runs the program.
bool EstLectureSeule(const fs::path& chemin, fs::perms& droits)
{
    std::error_code erreur;
    const fs::file_status etat = fs::status(chemin, erreur);
    if (erreur || !fs::exists(etat))
        return false;
    droits = etat.permissions();
    constexpr fs::perms ecriture = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    return (droits & ecriture) == fs::perms::none;
}

// Everything written, through interrupted and partial writes; the errno of a failure.
int EcritTout(int fd, const std::string& texte)
{
    std::size_t ecrit = 0;
    while (ecrit < texte.size())
    {
        const ssize_t n = ::write(fd, texte.data() + ecrit, texte.size() - ecrit);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        ecrit += static_cast<std::size_t>(n);
    }
    return 0;
}

// The folder's entries as they stand reach the disk; the errno of a failure.
int SynchroniseDossier(const fs::path& dossier)
{
    platform::UniqueFd fd(
        ::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || ::fsync(fd.get()) != 0)
        return errno;
    return 0;
}

} // namespace

void CDiagnosticManager::TraceEchecFichier(const std::string& nom, int cause)
{
    TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "%s", TexteEchecFichier(nom, cause).c_str());
}

std::string CDiagnosticManager::CleTest(const CDiagnostic& test)
{
    return test.Donne_Nom() + ";" + test.Donne_Version().Donne_Texte();
}

std::string CDiagnosticManager::DossierResultats(const std::string& dossierDiagnostic,
                                                 CScannerIdentity& identite)
{
    return dossierDiagnostic + identite.Donne_NomScanner() + "/";
}

std::string CDiagnosticManager::CheminFichierDiagnostic(const std::string& dossierDiagnostic,
                                                        CScannerIdentity& identite)
{
    return DossierResultats(dossierDiagnostic, identite) + identite.Donne_NomScanner() + ".txt";
}

std::string CDiagnosticManager::ContenuFichierDiagnostic()
{
    std::stringstream identite;
    CFichierTexte bloc(identite, "identity");
    Sauvegarde(bloc);
    std::string contenu = std::string("Scanbench_version;") + CScanBenchApp::VERSION + "\n";
    contenu += identite.str();
    contenu += "Operator;" + m_strOperateur + "\n";
    for (const auto& test : m_Tests)
        contenu += test->FormatResultLine();
    return contenu;
}

// Written beside the file, flushed to the disk, renamed over it, and the folder flushed: a save that
// stops half-way, the program's or the power's, leaves the previous file or the new one, whole.
bool CDiagnosticManager::EcritFichierDiagnostic(const std::string& chemin)
{
    fs::perms droits = fs::perms::none;
    std::error_code erreurExiste;
    const bool existe = fs::exists(chemin, erreurExiste);
    if (EstLectureSeule(chemin, droits))
    {
        TraceEchecFichier(chemin, CAUSE_ACCES);
        return false;
    }
    const std::string contenu = ContenuFichierDiagnostic();
    const std::string temporaire = chemin + ".tmp";
    int erreur = 0;
    {
        platform::UniqueFd fd(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
        if (!fd.valid())
        {
            TraceEchecFichier(chemin, cause_fichier::DepuisErrno(errno));
            return false;
        }
        erreur = EcritTout(fd.get(), contenu);
        if (erreur == 0 && existe && ::fchmod(fd.get(), static_cast<mode_t>(droits)) != 0)
            erreur = errno;
        if (erreur == 0 && ::fsync(fd.get()) != 0)
            erreur = errno;
        if (fd.close() != 0 && erreur == 0)
            erreur = errno;
    }
    if (erreur == 0 && ::rename(temporaire.c_str(), chemin.c_str()) != 0)
        erreur = errno;
    if (erreur != 0)
    {
        TraceEchecFichier(chemin, cause_fichier::DepuisErrno(erreur));
        ::unlink(temporaire.c_str());
        return false;
    }
    // The new file is in place either way: a folder that does not flush is said, not taken for a failed
    // save.
    if (const int synchro = SynchroniseDossier(fs::path(chemin).parent_path()); synchro != 0)
        TraceEchecFichier(fs::path(chemin).parent_path().string(), cause_fichier::DepuisErrno(synchro));
    return true;
}

void CDiagnosticManager::CopieReglages(const std::string& de, const std::string& vers)
{
    for (const char* nom : FICHIERS_DRIVER)
    {
        CFichier source(platform::join_path(de, nom));
        CFichier cible(platform::join_path(vers, nom));
        if (!source.CopieFichier(cible))
            TraceError(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Copy of %s to %s failed",
                       source.Donne_NomComplet().c_str(), cible.Donne_NomComplet().c_str());
    }
}

void CDiagnosticManager::SignaleFichierIllisible(const std::string& chemin, int cause)
{
    TraceEchecFichier(chemin, cause);
    if (!m_FichiersSignales.insert(chemin).second)
        return;
    platform::message_box(TexteEchecFichier(chemin, cause) +
                              "\n\nThis diagnostic file is kept as it is: no result is saved over it.",
                          "", MB_OK | MB_ICONERROR);
}

bool CDiagnosticManager::SaveDiagnosticFile()
{
    if (!EstValide())
    {
        platform::message_box("Scanner Identity is not OK !", "", MB_OK);
        return false;
    }
    const std::string dossier = DossierResultats(m_strDossier, *this);
    std::error_code erreur;
    fs::create_directories(dossier, erreur);
    const std::string chemin = Donne_FichierDiagnostic();
    if (const auto protege = m_FichiersProteges.find(chemin); protege != m_FichiersProteges.end())
    {
        SignaleFichierIllisible(chemin, protege->second);
        return false;
    }
    if (const SFichierLu actuel = LitFichierDiagnostic(chemin); actuel.etat == SFichierLu::ILLISIBLE)
    {
        SignaleFichierIllisible(chemin, actuel.cause);
        return false;
    }
    if (!EcritFichierDiagnostic(chemin))
        return false;

    if (CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
        donnees->Echange_INI(false);
    else
        platform::message_box("Scanner off !!!", "", MB_OK);
    CopieReglages(DossierDonneesDriver(), dossier);
    Affecte_EtatChange(true);
    return true;
}

CDiagnosticManager::SFichierLu CDiagnosticManager::LitFichierDiagnostic(const std::string& chemin) const
{
    SFichierLu lu;
    lu.chemin = chemin;
    if (chemin.empty())
        return lu;
    const auto illisible = [&lu](int cause)
    {
        lu.etat = SFichierLu::ILLISIBLE;
        lu.cause = cause;
        return lu;
    };
    std::error_code erreur;
    const fs::file_status etat = fs::status(chemin, erreur);
    if (!fs::exists(etat))
    {
        // A folder on the way that cannot be searched is no proof that the file is not there.
        if (erreur && erreur != std::errc::no_such_file_or_directory)
            return illisible(cause_fichier::DepuisErrno(erreur.value()));
        return lu;
    }
    if (!fs::is_regular_file(etat))
        return illisible(CAUSE_ACCES);
    errno = 0;
    std::ifstream lecture(chemin, std::ios::binary);
    if (!lecture)
        return illisible(cause_fichier::DepuisErrno(errno != 0 ? errno : EACCES));
    std::stringstream flux;
    flux << lecture.rdbuf();
    if (lecture.bad())
        return illisible(cause_fichier::DepuisErrno(errno != 0 ? errno : EIO));
    lu.contenu = flux.str();

    std::stringstream copie(lu.contenu);
    CFichierTexte texte(copie, chemin);
    texte.ParcourtDepuisLeDebut(
        [&](const std::string& ligne)
        {
            if (const std::string cle = ligne_resultat::Cle(ligne); !cle.empty())
                lu.lignes[cle] = ligne;
            return false;
        });
    // A power cut may leave a file empty or of zeros: the reading ends before a line of a diagnostic file.
    const bool connu = !CScannerIdentity::Lecture_Valeur(texte, "Scanbench_version").empty() ||
                       std::any_of(m_Tests.begin(), m_Tests.end(),
                                   [&](const auto& test) { return lu.lignes.count(CleTest(*test)); });
    if (!connu)
        return illisible(cause_fichier::FIN_DE_FICHIER);
    lu.etat = SFichierLu::LU;
    return lu;
}

CDiagnosticManager::SFichierLu CDiagnosticManager::LitFichierPropre(const std::string& chemin)
{
    SFichierLu lu = LitFichierDiagnostic(chemin);
    if (lu.etat == SFichierLu::ILLISIBLE)
    {
        SignaleFichierIllisible(chemin, lu.cause);
        lu.etat = SFichierLu::ABSENT;
    }
    return lu;
}

void CDiagnosticManager::LitResultats(const SFichierLu& fichier)
{
    for (auto& test : m_Tests)
    {
        const auto trouvee = fichier.lignes.find(CleTest(*test));
        if (trouvee != fichier.lignes.end())
            test->ReadResultLine(std::vector<std::string>{trouvee->second});
    }
}

void CDiagnosticManager::ChargeContenu(const SFichierLu& fichier)
{
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__, "Reset des diag avant chargement");
    ResetResults();
    std::stringstream flux(fichier.contenu);
    CFichierTexte texte(flux, fichier.chemin);
    if (CScannerIdentity::Lecture_Valeur(texte, "Scanbench_version").empty())
        platform::message_box("this file was generated with Scanbench v2-6-7 (or older) !", "", MB_OK);
    Lecture(texte);
    m_strOperateur = CScannerIdentity::Lecture_Valeur(texte, "Operator");
    LitResultats(fichier);
    EffaceSeries();
    Affecte_EtapeSerieObjectif(static_cast<int>(GetLensPosition() * 8 + ETAPES_SERIE_OBJECTIF / 2));
}

bool CDiagnosticManager::LoadDiagnosticFile(HWND, const std::string& chemin, bool restaureReglages)
{
    std::string nom = chemin;
    if (nom.empty())
    {
        const std::optional<std::string> choisi = m_Operateur.ChoisitFichier(
            m_strDossier + "Scanner_*-*-*.txt",
            "Diagnostic files (Scanner_xx-xx-xxxx.txt)|Scanner_*-*-*.txt|All Files (*.*)|*.*||");
        if (!choisi)
            return false;
        nom = *choisi;
    }
    // Read before anything is reset: a page left reset by a file it could not read would write every test
    // Unknown over its own file at the next verdict.
    const SFichierLu fichier = LitFichierDiagnostic(nom);
    if (fichier.etat != SFichierLu::LU)
    {
        TraceEchecFichier(nom, fichier.etat == SFichierLu::ABSENT ? cause_fichier::DepuisErrno(ENOENT)
                                                                  : fichier.cause);
        return false;
    }
    ChargeContenu(fichier);
    RetientIdentite();

    if (restaureReglages)
    {
        CopieReglages(fs::path(nom).parent_path().string(), DossierDonneesDriver());
        if (CGestionDonnees* donnees = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr)
        {
            donnees->Echange_INI(true);
            m_pScanner->ForceCalibration(true);
            platform::message_box(
                "'Reset + Program All' is REQUIRED\n\n(Click 'Reset + Program All' Button in 'Boot' page.)",
                "", MB_OK);
        }
        else
        {
            platform::message_box("Scanner off !!!", "", MB_OK);
        }
    }
    return true;
}

void CDiagnosticManager::MetDeCote(const SFichierLu& propre)
{
    const fs::path dossier = fs::path(propre.chemin).parent_path();
    const std::time_t maintenant = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime());
    std::tm local{};
    localtime_r(&maintenant, &local);
    char quand[32];
    std::strftime(quand, sizeof quand, "%Y-%m-%d_%H-%M-%S", &local);
    // The folder keeps the record whole, with the settings copied beside it and the tests' own files.
    const std::string racine = dossier.string() + "_set_aside_" + quand;
    std::string cible = racine;
    std::error_code erreur;
    for (int n = 2; fs::exists(cible, erreur); ++n)
        cible = racine + "_" + std::to_string(n);
    fs::rename(dossier, cible, erreur);
    if (erreur)
    {
        // Left where it is, it is still never written over.
        m_FichiersProteges[propre.chemin] = cause_fichier::DepuisErrno(erreur.value());
        SignaleFichierIllisible(propre.chemin, m_FichiersProteges[propre.chemin]);
        return;
    }
    SynchroniseDossier(dossier.parent_path());
    TraceInfo(GetTracer(), "ScanDiag", __FILE__, __LINE__,
              "Resultats du scanner non identifie mis de cote dans %s", cible.c_str());
}
