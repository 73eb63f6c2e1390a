#pragma once

#include "orbelbridge/OrbelInterface.h"

#include "toolbase/CycleThreadEx.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class COrbelScannerV1Kernel;

enum eOperationThreadOrbel : std::int32_t
{
    eOperationOrbelAucune = 0,
    eOperationOrbelDemarrer = 1,
    eOperationOrbelAnalyse = 2,
    eOperationOrbelImagette = 3,
    eOperationOrbelHiRes = 4,
    eOperationOrbelLiberer = 5,
    eOperationOrbelArreter = 6,
};

struct SThreadOrbelParams
{
    std::int32_t IdImage;
    void* pPixels;
    bool bNonPacke;
    char Destination[263];
    CDib* pCible;
    bool bResultat; // written by the thread
    bool bBasseResolution;
};

// The worker thread on which every engine operation runs, one per process. An operation
// is handed over with its parameters, started by an event and waited for with a limit; a
// wait that runs out ends the engine's renderer and waits once more.
//
// Each operation keeps its kernel and its parameters alive until it has really ended,
// so an operation that outlives its caller's wait writes into nothing freed; and each
// carries a generation number, so its late end never ends the wait of the next one.
class ORBELBRIDGE_API CThreadOrbel : public CCycleThreadEx
{
  public:
    static constexpr const char* NOM = "TQ4400::AeGen::ORBELCallingThread";
    static constexpr const char* EVENEMENT_LANCEMENT = "TQ4400::AeGen::ORBELThreadEventOperation:Lancement";
    static constexpr const char* EVENEMENT_FIN = "TQ4400::AeGen::ORBELThreadEventOperation:FinOperation";
    static constexpr std::uint32_t ATTENTE_INFINIE = 0xFFFFFFFFu;

    CThreadOrbel();
    CThreadOrbel(int priorityBetween, int priorityDuring);
    ~CThreadOrbel() override;

    void Affecte_ManagerOrbel(const std::shared_ptr<COrbelScannerV1Kernel>& kernel);
    void Affecte_Operation(eOperationThreadOrbel operation);
    void Affecte_ParametresOperation(const std::shared_ptr<SThreadOrbelParams>& params);
    // Starts the operation and the parameters handed over.
    void LancerOperation();
    // True when the operation last started ended within the limit, its renderer never
    // ended. Dispatches one of the calling thread's messages per poll unless noPump.
    bool AttendreFinOperation(std::uint32_t pollMs, std::uint32_t limitMs, bool noPump);

    // The generation of the last operation that ended (0: none yet).
    std::uint64_t Donne_GenerationFinie() const { return m_GenerationFinie.load(); }

  protected:
    void Cycle() override;
    void EffectuerOperation();

  private:
    struct SOperation
    {
        eOperationThreadOrbel Code = eOperationOrbelAucune;
        std::shared_ptr<SThreadOrbelParams> pParams;
        std::shared_ptr<COrbelScannerV1Kernel> pKernel;
        std::uint64_t Generation = 0;
    };

    static void TuerRenderer();

    std::shared_ptr<platform::Event> m_Lancement;
    std::shared_ptr<platform::Event> m_Fin;
    int m_PrioritePendant;
    int m_PrioriteEntre;
    std::mutex m_Verrou; // guards what follows, handed over by one thread and read by the other
    eOperationThreadOrbel m_Operation = eOperationOrbelAucune;
    std::shared_ptr<SThreadOrbelParams> m_pParams;
    std::weak_ptr<COrbelScannerV1Kernel> m_pKernel;
    std::shared_ptr<SOperation> m_pEnAttente; // started, not yet taken by the thread
    std::uint64_t m_GenerationLancee = 0;
    std::atomic<std::uint64_t> m_GenerationFinie{0};
};
