#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "acquisition/ManagerDonneesPhoto.h"
#include "platform/thread.h"
#include "platform/win_types.h"
#include "scanner/InterfaceAutoBalance.h"
#include "scanner/TravailleurScanner.h"
#include "toolbase/Purify.h"
#include "tq4400/ZScanTypes.h"

class CScannerTq4400;

// Builds the photo data object of a requested photo, or none for a kind it cannot build.
using FabriquePhoto = std::function<std::unique_ptr<CDonneesPhoto>(
    CScannerTq4400& scanner, CManagerDonneesPhoto& manager, const SPhotoDemandee& photo)>;

// The acquisition worker of a scanner object: while idle it keeps the link alive and watches the
// carrier; during a cycle it runs one step of the cycle per pass and reports blocking errors.
class CScannerTq4400Thread : public ITravailleurScanner, public CPurify
{
  public:
    enum eEtape : int
    {
        SIT_ETAPE_INIT = 0,
        SIT_ETAPE_PREPARE_DEBUTSCAN,
        SIT_ETAPE_DEBUTSCAN,
        SIT_ETAPE_INIT_PHOTO,
        SIT_ETAPE_ATTENTE_LECTURE_DONNEES,
        SIT_ETAPE_PHOTOSUIVANTE,
        SIT_ETAPE_ATTENTEFIN,
        SIT_ETAPE_FIN,
        SIT_ETAPE_ABORT,
        SIT_ETAPE_ATTENTE_ABORT,
        SIT_ETAPE_ERREUR,
    };

    static constexpr DWORD PERIODE_MS = 100;
    static constexpr DWORD PERIODE_PING_MS = 5000;
    static constexpr int LECTURES_PASSE_VUE = 4;
    static constexpr DWORD ATTENTE_ARRET_MS = 10000;
    static constexpr DWORD DELAI_DX_MS = 30000;
    // Set-ups and perforation searches that keep failing end the cycle with an error.
    static constexpr int ESSAIS_INITIALISATION = 100;
    static constexpr int ESSAIS_DX = 5;
    // A scanner that reports its block's scan in progress for this long never ends it.
    static constexpr std::uint64_t SCAN_EN_COURS_MAX_MS = 120'000;

    explicit CScannerTq4400Thread(CScannerTq4400& scanner, FabriquePhoto fabrique = {});
    ~CScannerTq4400Thread() override;
    void Arrete() override;

    CScannerTq4400Thread(const CScannerTq4400Thread&) = delete;
    CScannerTq4400Thread& operator=(const CScannerTq4400Thread&) = delete;

    bool EstCycleEnCours() const override { return m_bEnCours; }
    bool DemarreCycle() override;
    void AbortUtilisateur() override;
    void VideCollection() override { m_Manager.VideCollection(); }
    void AjoutePhoto(const SPhotoDemandee& photo) override;
    void Affecte_OptionTaille(int option) override { m_Manager.Affecte_ModeCycle(option); }
    void ReinitialiseScanProcess() override { m_Manager.Donne_ScanProcess().Reinitialise(); }
    void EffaceDescripteurImage() override { m_Manager.Donne_ScanProcess().Reinitialise(); }

    CManagerDonneesPhoto& Donne_Manager() { return m_Manager; }
    int Donne_Etape() const { return m_nEtape; }
    bool EstRepos() const { return m_bRepos; }

  private:
    // Start, abort request and end of a cycle are ordered by one lock shared with the host's calls, so a
    // cancel either reaches the running cycle or finds it ended and starts its own abort cycle.
    bool DemarreCycleVerrouille();
    // The end of a cycle that ended normally; a cancel that came during its last step has the abort steps
    // follow instead.
    // Ends the cycle and gives its end message, read under the cycle's lock: once the cycle is over, a
    // cancel may start the next one, which sets that cycle's messages.
    UINT TermineCycle();
    // The end of a cycle through its abort or error step: a cancel that came meanwhile is met by it.
    void TermineCycleAvorte();
    // The DX pass hands over to the prescan's own cycle.
    void InterromptCycle();
    // The prescan after the DX pass was refused: the cycle goes on to its error step, unless a cancel
    // started its abort cycle meanwhile. True when it goes on.
    bool ReprendCycleEnErreur();
    DWORD Procedure();
    bool Passe();
    void SurveillancePasseVue();
    void EtapeGardee();
    void Etape();
    // One routine per step of the cycle.
    void EtapeInit();
    void EtapePrepareDebutScan();
    void EtapeDebutScan();
    void EtapeInitPhoto();
    void EtapeAttenteLectureDonnees();
    void EtapePhotoSuivante();
    void EtapeAttenteFin();
    void EtapeFin();
    void EtapeAbort();
    void EtapeAttenteAbort();
    void EtapeErreur();
    // The scanner still scans the previous block: raises the communication error once it has for too long.
    void AttendFinScanScanner();
    void SousEtapeDx();
    // A scanner mode with the trace of its name: after the command, or before it when the cycle starts.
    void Mode(std::uint8_t mode, const char* nom, bool traceAvant = false);
    void Poste(UINT message);
    void PosteErreurBloquante();
    void ChangeEtape(int etape, const char* trace);
    void ErreurDxRepetee();

    CScannerTq4400& m_Scanner;
    FabriquePhoto m_Fabrique;
    CInterfaceAutoBalance m_Analyse; // the host's callbacks, copied when a cycle starts
    CManagerDonneesPhoto m_Manager;
    std::atomic<int> m_nEtape{SIT_ETAPE_INIT};
    int m_nSousEtapeDx = 0;
    std::atomic<bool> m_bRepos{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bEnCours{false};
    std::atomic<bool> m_bAbort{false};
    std::mutex m_VerrouCycle;
    UINT m_MessageDebut = UM_SCAN_BEGIN;
    UINT m_MessageFin = UM_SCAN_END;
    std::uint64_t m_ProchainPing = 0;
    std::uint64_t m_LimiteDx = 0;
    int m_nEchecsInitialisation = 0;
    int m_nEchecsDx = 0;
    std::uint64_t m_DebutScanEnCours =
        0;                        // when the scanner was first seen still scanning before a block; 0: not
    bool m_bErreurPostee = false; // the blocking error of the running cycle has reached the host
    // The carrier watch: the last type read and on how many passes in a row.
    int m_nDernierType = -1;
    int m_nNbLectures = 0;
    platform::Thread m_Thread;
};
