#include "toolbase/CopieFichiersThread.h"

#include "toolbase/Fichier.h"

#include "CopieFlux.h"
#include "MotifsFichiers.h"

#include "platform/clock.h"

#include <cctype>
#include <cerrno>
#include <sys/stat.h>

namespace
{

constexpr auto TRANCHE_ATTENTE = std::chrono::milliseconds(1000);

// The copy is trusted only once the target holds as many bytes as the source.
bool copieVerifiee(const std::string& source, const std::string& cible)
{
    struct stat s
    {
    };
    struct stat c
    {
    };
    return ::stat(source.c_str(), &s) == 0 && ::stat(cible.c_str(), &c) == 0 && S_ISREG(c.st_mode) &&
           s.st_size == c.st_size && !(s.st_dev == c.st_dev && s.st_ino == c.st_ino);
}

// Walks skip links and special files on purpose; a real folder among the
// skipped entries is one that could not be read.
bool dossierIllisible(const CRepertoire& arbre)
{
    for (const std::string& chemin : arbre.Donne_EntreesIgnorees())
    {
        struct stat info
        {
        };
        if (::lstat(chemin.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return true;
    }
    return false;
}

std::string echappePourcents(const std::string& texte)
{
    std::string sortie;
    for (char c : texte)
    {
        sortie += c;
        if (c == '%')
            sortie += '%';
    }
    return sortie;
}

} // namespace

CCopieFichiersThread::CCopieFichiersThread(unsigned int identifier, CObservateurCopie* observer)
    : m_pObservateur(observer), m_Identifiant(identifier)
{
}

CCopieFichiersThread::~CCopieFichiersThread()
{
    m_bAnnuler = true;
    ArreterCopie();
    if (m_Thread.joinable())
        m_Thread.join();
}

void CCopieFichiersThread::Affecter_Parametres(const std::string& source, const std::string& target,
                                               bool move, bool renumber)
{
    // The running job reads these: they change only between jobs.
    if (!EstStable())
        return;
    m_Source = source;
    m_Cible = target;
    m_pSource.reset();
    m_pCible.reset();
    m_bParametres = true;
    m_bFichierUnique = true;
    m_bDeplacer = move;
    m_bRenumeroter = renumber;
    m_bAnnuler = false;
}

void CCopieFichiersThread::Affecter_Parametres(CRepertoire& source, CRepertoire& target, bool move,
                                               bool renumber)
{
    // The running job reads these: they change only between jobs.
    if (!EstStable())
        return;
    m_Source.clear();
    m_Cible.clear();
    m_pSource = std::make_unique<CRepertoire>(source);
    m_pCible = std::make_unique<CRepertoire>(target);
    m_bParametres = true;
    m_bFichierUnique = false;
    m_bDeplacer = move;
    m_bRenumeroter = renumber;
    m_bAnnuler = false;
}

void CCopieFichiersThread::DemarrerCopie()
{
    if (!m_bParametres || !EstStable())
        return;
    if (m_Thread.joinable())
        m_Thread.join();
    // Not stable from now on, so a wait right after this call sees the job.
    PositionnerEtat(false);
    m_Thread = platform::Thread(
        [this]() -> DWORD
        {
            CopieFichiers();
            return 0;
        });
}

void CCopieFichiersThread::ReprendreCopie()
{
    m_bContinuer = true;
    m_Continuation.set();
}

void CCopieFichiersThread::ArreterCopie()
{
    m_bContinuer = false;
    m_Continuation.set();
}

void CCopieFichiersThread::AttendreEtatStable()
{
    std::unique_lock<std::mutex> verrou(m_VerrouEtat);
    while (!platform::current_clock().waitFor(verrou, m_ChangeEtat, TRANCHE_ATTENTE,
                                              [this] { return m_bStable; }))
    {
    }
}

bool CCopieFichiersThread::EstStable() const
{
    std::lock_guard<std::mutex> verrou(m_VerrouEtat);
    return m_bStable;
}

void CCopieFichiersThread::PositionnerEtat(bool stable)
{
    {
        std::lock_guard<std::mutex> verrou(m_VerrouEtat);
        m_bStable = stable;
        platform::current_clock().noteSignal(&m_ChangeEtat);
    }
    m_ChangeEtat.notify_all();
}

void CCopieFichiersThread::Envoie(unsigned int message, std::uint64_t parametre)
{
    if (m_pObservateur)
        m_pObservateur->MessageCopie(message, parametre, m_Identifiant);
}

void CCopieFichiersThread::CopieFichiers()
{
    PositionnerEtat(false);
    m_Copie = 0;
    m_DernierPourcentage = 0;
    m_CiblesEcrites.clear();
    if (m_bFichierUnique)
    {
        CFichier source(m_Source);
        m_Total = source.Donne_Taille();
        CopieUnitaire(m_Source, m_Cible);
    }
    else if (m_pSource && m_pCible)
    {
        CopieDossier();
    }
    PositionnerEtat(true);
}

void CCopieFichiersThread::CopieDossier()
{
    // A vanished source is no empty tree: nothing of it was copied.
    if (!m_pSource->EstValide())
    {
        Envoie(WM_COPIE_ERREUR, ENOENT);
        return;
    }
    m_Total = m_pSource->Donne_TailleTotale(true);
    std::size_t i = 0;
    const auto nombre = static_cast<std::size_t>(m_pSource->Donne_NbElementsTrouves());
    // A target folder inside the tree holds files of the job itself: none of
    // them is ever written over, copied yet or not.
    std::set<motifs_fichiers::Identite> sources;
    for (std::size_t n = 0; n < nombre; ++n)
    {
        motifs_fichiers::Identite id;
        const CFichier* fichier = m_pSource->Donne_pFichierTrouve(static_cast<int>(n));
        if (motifs_fichiers::IdentiteFichier(fichier->Donne_NomComplet(), id))
            sources.insert(id);
    }
    while (i < nombre)
    {
        // Only an answer given to this file's error counts, not one left from before.
        m_Continuation.reset();
        CFichier* fichier = m_pSource->Donne_pFichierTrouve(static_cast<int>(i));
        std::string nom = fichier->Donne_NomFichier();
        if (m_bRenumeroter)
            PreparerNomFichier(nom);
        if (!m_pCible->EstValide())
            m_pCible->CreeRepertoire();
        CFichier cible(*m_pCible, nom.c_str());
        motifs_fichiers::Identite idCible;
        bool reussi;
        if (m_CiblesEcrites.count(cible.Donne_NomComplet()) ||
            (motifs_fichiers::IdentiteFichier(cible.Donne_NomComplet(), idCible) && sources.count(idCible)))
        {
            // Flattening met a second file of this name: never overwrite what the
            // job wrote or has still to copy.
            Envoie(WM_COPIE_ERREUR, EEXIST);
            reussi = false;
        }
        else
        {
            reussi = CopieUnitaire(fichier->Donne_NomComplet(), cible.Donne_NomComplet());
        }
        if (m_bAnnuler)
            return;
        if (reussi)
        {
            m_CiblesEcrites.insert(cible.Donne_NomComplet());
            ++i;
            continue;
        }
        if (!m_pObservateur || !AttendreReponseApresErreur())
            return;
    }
    // The files of a folder that could not be read were never listed: the job
    // did not copy the whole tree.
    if (dossierIllisible(*m_pSource))
    {
        Envoie(WM_COPIE_ERREUR, EACCES);
        return;
    }
    Envoie(WM_COPIE_TERMINEE, 0);
}

bool CCopieFichiersThread::CopieUnitaire(const std::string& source, const std::string& target)
{
    m_bSilencieux = false;
    const int erreur =
        copie_flux::CopieFichier(source, target, &m_bAnnuler,
                                 [this](bool debut, std::uint64_t faits, std::uint64_t taille)
                                 { return CallBackCopie(taille, faits, debut) != PROGRESS_CANCEL; });
    if (erreur == ECANCELED)
        return false;
    if (erreur != 0)
    {
        Envoie(WM_COPIE_ERREUR, static_cast<std::uint64_t>(erreur));
        return false;
    }
    if (m_bAnnuler)
        return false;
    if (m_bDeplacer)
    {
        if (!copieVerifiee(source, target))
        {
            Envoie(WM_COPIE_ERREUR, EIO);
            return false;
        }
        CFichier fichierSource(source);
        fichierSource.EffaceFichier();
    }
    Envoie(WM_COPIE_FICHIER_FAIT, 0);
    return true;
}

unsigned long CCopieFichiersThread::CallBackCopie(std::uint64_t fileSize, std::uint64_t transferred,
                                                  bool fileStart)
{
    if (m_bAnnuler)
        return PROGRESS_CANCEL;
    if (!m_pObservateur)
    {
        m_bSilencieux = true;
        return PROGRESS_QUIET;
    }
    if (m_bSilencieux)
        return PROGRESS_QUIET;
    if (fileStart)
    {
        Envoie(WM_COPIE_DEBUT_FICHIER, 0);
        return PROGRESS_CONTINUE;
    }
    // A job of empty files is complete as each one ends; a retried or growing
    // file never makes the figure go back or pass 100.
    unsigned pourcentage = 100;
    if (m_Total > 0)
    {
        const double p = static_cast<double>(m_Copie + transferred) / static_cast<double>(m_Total) * 100.0;
        pourcentage = p >= 100.0 ? 100u : static_cast<unsigned>(p);
    }
    if (pourcentage < m_DernierPourcentage)
        pourcentage = m_DernierPourcentage;
    m_DernierPourcentage = pourcentage;
    Envoie(WM_COPIE_PROGRESSION, pourcentage);
    if (transferred == fileSize)
        m_Copie += fileSize;
    return PROGRESS_CONTINUE;
}

void CCopieFichiersThread::PreparerNomFichier(std::string& name)
{
    if (!m_pCible)
        return;
    const auto point = name.find('.');
    std::string tronc = point == std::string::npos ? name : name.substr(0, point);
    const std::string reste = point == std::string::npos ? std::string() : name.substr(point);
    std::size_t fin = tronc.size();
    while (fin > 0 && std::isdigit(static_cast<unsigned char>(tronc[fin - 1])))
        --fin;
    // An all-digit stem keeps its digits: the counter follows them.
    if (fin > 0)
        tronc.erase(fin);
    const std::string format = echappePourcents(tronc) + "%d" + echappePourcents(reste);
    const std::string libre = m_pCible->RechercheProchainFichierLibre(format.c_str());
    if (!libre.empty())
        name = libre;
}

bool CCopieFichiersThread::AttendreReponseApresErreur()
{
    const bool attendu = m_Continuation.wait(platform::Clock::kForever);
    const bool reponse = attendu && m_bContinuer;
    m_Continuation.reset();
    return reponse;
}
