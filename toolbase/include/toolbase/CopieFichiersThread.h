#pragma once

#include "toolbase/ObservateurCopie.h"
#include "toolbase/Purify.h"
#include "toolbase/Repertoire.h"

#include "platform/event.h"
#include "platform/thread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

inline constexpr unsigned int WM_COPIE_ERREUR = 0x496;      // parameter: errno of the failed file
inline constexpr unsigned int WM_COPIE_PROGRESSION = 0x497; // parameter: percentage of the job
inline constexpr unsigned int WM_COPIE_DEBUT_FICHIER = 0x498;
inline constexpr unsigned int WM_COPIE_FICHIER_FAIT = 0x499;
inline constexpr unsigned int WM_COPIE_TERMINEE = 0x49A;

// Copies one file, or every file of a tree flattened into one folder, on a
// thread of its own, reporting each step to an observer. A failed file waits
// for the owner's ReprendreCopie or ArreterCopie; with no observer it ends the
// job. Each object has its own continuation event.
class CCopieFichiersThread : public CPurify
{
  public:
    static constexpr unsigned long PROGRESS_CONTINUE = 0;
    static constexpr unsigned long PROGRESS_CANCEL = 1;
    static constexpr unsigned long PROGRESS_QUIET = 3;

    CCopieFichiersThread(unsigned int identifier, CObservateurCopie* observer);
    CCopieFichiersThread(const CCopieFichiersThread&) = delete;
    CCopieFichiersThread& operator=(const CCopieFichiersThread&) = delete;
    // Stops a running copy and waits for its thread.
    ~CCopieFichiersThread() override;

    // Ignored while a job runs.
    void Affecter_Parametres(const std::string& source, const std::string& target, bool move, bool renumber);
    void Affecter_Parametres(CRepertoire& source, CRepertoire& target, bool move, bool renumber);
    // Starts the job on its thread; nothing when no parameters were set or a job runs.
    void DemarrerCopie();
    void AnnulerCopie() { m_bAnnuler = true; }
    void ReprendreCopie();
    void ArreterCopie();
    void AttendreEtatStable();
    bool EstStable() const;

    // The job itself, on the calling thread.
    void CopieFichiers();
    // Progress of the current file: the routine's answer (continue, cancel, quiet).
    unsigned long CallBackCopie(std::uint64_t fileSize, std::uint64_t transferred, bool fileStart);

  protected:
    bool CopieUnitaire(const std::string& source, const std::string& target);
    void PreparerNomFichier(std::string& name);
    bool AttendreReponseApresErreur();
    void PositionnerEtat(bool stable);

  private:
    void Envoie(unsigned int message, std::uint64_t parametre);
    void CopieDossier();

    CObservateurCopie* m_pObservateur;
    std::string m_Source;
    std::string m_Cible;
    std::unique_ptr<CRepertoire> m_pSource;
    std::unique_ptr<CRepertoire> m_pCible;
    mutable std::mutex m_VerrouEtat;
    std::condition_variable m_ChangeEtat;
    bool m_bStable = true;
    bool m_bParametres = false;
    bool m_bFichierUnique = false;
    bool m_bDeplacer = false;
    bool m_bRenumeroter = false;
    std::atomic<bool> m_bAnnuler{false};
    std::uint32_t m_Identifiant;
    std::uint64_t m_Total = 0;
    std::uint64_t m_Copie = 0;
    unsigned m_DernierPourcentage = 0;
    bool m_bSilencieux = false;
    std::set<std::string> m_CiblesEcrites;
    platform::Event m_Continuation{true, false};
    std::atomic<bool> m_bContinuer{false};
    platform::Thread m_Thread;
};
