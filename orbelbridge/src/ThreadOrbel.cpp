/*
 * Runs engine operations on a worker thread while the caller waits for their end. The caller sets
 * the kernel, the operation and its parameters, then LancerOperation freezes them under the lock
 * into one numbered record and signals the worker. Cycle picks the record up, EffectuerOperation
 * runs it and publishes its number, and AttendreFinOperation compares that number with the last
 * one launched. A wait that runs out ends the renderer process once before giving up.
 */
#include "orbelbridge/ThreadOrbel.h"

#include "OrbelScannerV1Kernel.h"
#include "TraceOrbel.h"

#include "pixelops/GestionProcess.h"
#include "platform/clock.h"
#include "platform/message_pump.h"
#include "platform/thread.h"

#include <sys/resource.h>
#include <unistd.h>

namespace
{

constexpr int PAUSE_ENTRE_CONTROLES_MS = 100;

// The priority of the calling thread, as a hint: lowering it always works, raising it
// back may need privileges the program does not have.
void prioriteDuThread(int priority)
{
    // On Linux PRIO_PROCESS with a thread id changes that one thread, not the whole process. The
    // result is ignored because the priority is a hint.
    if (const auto nice = platform::nice_for_priority(priority))
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), *nice);
}

} // namespace

CThreadOrbel::CThreadOrbel() : CThreadOrbel(THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL) {}

CThreadOrbel::CThreadOrbel(int priorityBetween, int priorityDuring)
    : CCycleThreadEx(NOM), m_Lancement(platform::Event::open(EVENEMENT_LANCEMENT, false, false)),
      m_Fin(platform::Event::open(EVENEMENT_FIN, false, false)), m_PrioritePendant(priorityDuring),
      m_PrioriteEntre(priorityBetween)
{
}

CThreadOrbel::~CThreadOrbel() = default;

void CThreadOrbel::Affecte_ManagerOrbel(const std::shared_ptr<COrbelScannerV1Kernel>& kernel)
{
    std::lock_guard verrou(m_Verrou);
    m_pKernel = kernel;
}

void CThreadOrbel::Affecte_Operation(eOperationThreadOrbel operation)
{
    std::lock_guard verrou(m_Verrou);
    m_Operation = operation;
}

void CThreadOrbel::Affecte_ParametresOperation(const std::shared_ptr<SThreadOrbelParams>& params)
{
    std::lock_guard verrou(m_Verrou);
    m_pParams = params;
}

void CThreadOrbel::LancerOperation()
{
    {
        std::lock_guard verrou(m_Verrou);
        // A copy of the three settings, so that setting them again does not touch an operation
        // already launched. The record's shared pointers keep the kernel and the parameters alive
        // until it has run. A record the worker has not yet taken is replaced.
        auto operation = std::make_shared<SOperation>();
        operation->Code = m_Operation;
        operation->pParams = m_pParams;
        operation->pKernel = m_pKernel.lock();
        operation->Generation = ++m_GenerationLancee;
        m_pEnAttente = std::move(operation);
    }
    m_Lancement->set();
}

void CThreadOrbel::Cycle()
{
    // Checks for an operation every 100 ms, and takes one as soon as it is started.
    if (m_Lancement->wait(std::chrono::milliseconds(PAUSE_ENTRE_CONTROLES_MS)))
        EffectuerOperation();
}

void CThreadOrbel::EffectuerOperation()
{
    std::shared_ptr<SOperation> operation;
    {
        std::lock_guard verrou(m_Verrou);
        // Moving the record out leaves nothing pending, so a further signal finds an empty pointer
        // and returns instead of running the operation twice.
        operation = std::move(m_pEnAttente);
    }
    if (!operation)
        return;
    COrbelScannerV1Kernel* kernel = operation->pKernel.get();
    const eOperationThreadOrbel code = operation->Code;
    // Starting and stopping go through even when the kernel is not OK; the other operations do
    // not. A refused one still reports its end below, so its waiter is released, but bResultat
    // keeps the value the caller gave it.
    const bool refusee =
        !kernel || (code != eOperationOrbelDemarrer && code != eOperationOrbelArreter && !kernel->IsOK());
    if (!refusee)
    {
        prioriteDuThread(m_PrioritePendant);
        SThreadOrbelParams* params = operation->pParams.get();
        switch (code)
        {
        case eOperationOrbelDemarrer:
            kernel->Demarrer();
            break;
        case eOperationOrbelAnalyse:
        {
            const bool ok = kernel->EffectuerAnalysePhoto();
            if (params)
                params->bResultat = ok;
            break;
        }
        case eOperationOrbelImagette:
            if (params)
                params->bResultat =
                    kernel->CorrectionImagette(params->IdImage, params->bBasseResolution, params->pCible);
            break;
        case eOperationOrbelHiRes:
            if (params)
                params->bResultat =
                    kernel->RenderingHiRes(params->IdImage, params->pPixels, params->Destination);
            break;
        case eOperationOrbelLiberer:
            kernel->LibererRessources();
            break;
        case eOperationOrbelArreter:
            kernel->ArreterService();
            break;
        default:
            break;
        }
        prioriteDuThread(m_PrioriteEntre);
    }
    // The number is stored before the event is set, so a waiter woken by the event already sees
    // it.
    m_GenerationFinie = operation->Generation;
    if (m_Fin)
        m_Fin->set();
}

void CThreadOrbel::TuerRenderer()
{
    CGestionProcess processus;
    if (!processus.ListerProcesses())
        return;
    if (const unsigned long id = processus.Donne_IDProcess("Renderer.exe"))
    {
        processus.TuerProcess(id);
        TraceOrbel("***CThreadOrbel***, AttendreFinOperation Sortie en TIME OUT : Kill du Renderer");
    }
}

bool CThreadOrbel::AttendreFinOperation(std::uint32_t pollMs, std::uint32_t limitMs, bool noPump)
{
    std::uint64_t attendue = 0;
    {
        std::lock_guard verrou(m_Verrou);
        attendue = m_GenerationLancee;
    }
    std::uint64_t debut = GetTickCount64();
    bool rendererTue = false;
    for (;;)
    {
        // An end left by an operation that outlived an earlier wait is not this one's.
        if (m_Fin->wait(std::chrono::milliseconds(0)) || m_GenerationFinie.load() >= attendue)
        {
            // If operation 4 ends late while 5 is awaited, its signal is consumed here, 4 >= 5
            // fails and the wait goes on.
            if (m_GenerationFinie.load() >= attendue)
                return !rendererTue;
        }
        if (!noPump && platform::pump_one_message())
            Sleep(0);
        if (limitMs != ATTENTE_INFINIE && GetTickCount64() - debut >= limitMs)
        {
            // The first expiry ends the renderer, which may free a blocked engine call, and
            // restarts the count; a second gives up. With a limit of 60000 ms the wait can thus
            // last about 120000. A limit of 0 is a single check and ends no process. An operation
            // that finishes after the kill still returns false.
            if (limitMs == 0 || rendererTue)
                return false;
            TuerRenderer();
            debut = GetTickCount64();
            rendererTue = true;
        }
        // The poll period, cut short by the end of an operation.
        if (m_Fin->wait(std::chrono::milliseconds(pollMs)) && m_GenerationFinie.load() >= attendue)
            return !rendererTue;
    }
}
