#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "acquisition/DonneesPhoto.h"
#include "acquisition/PhotoBloc.h"
#include "acquisition/ReserveBuffers.h"
#include "acquisition/ScanProcess.h"
#include "platform/win_types.h"
#include "scanner/DxCode.h"
#include "toolbase/Purify.h"

class CScannerTq4400;
class CTraitementScanThread;
class CSauvegardeScanThread;

// The photo data of the current cycle, its acquisition blocks, the scan process record and the
// two queues through which scanned photos leave the worker: ATRAITER (to treat) and ASAUVER (to
// save). Mutex A guards ATRAITER, mutex B ASAUVER; an operation that needs both takes A first.
class CManagerDonneesPhoto : public CPurify
{
  public:
    static constexpr int DELAI_FIN_SCAN_MS = 600000;
    // The start message of a cycle that posts none (the base of the host's message range).
    static constexpr UINT SANS_MESSAGE = 0x8000;

    explicit CManagerDonneesPhoto(CScannerTq4400* scanner);
    ~CManagerDonneesPhoto() override;

    CManagerDonneesPhoto(const CManagerDonneesPhoto&) = delete;
    CManagerDonneesPhoto& operator=(const CManagerDonneesPhoto&) = delete;

    // ---- collection
    void AjoutePhoto(std::unique_ptr<CDonneesPhoto> photo);
    void VideCollection();
    int Donne_NbPhotos() const { return static_cast<int>(m_vCollection.size()); }
    CDonneesPhoto* Donne_Photo(int i) const;
    void Affecte_ModeCycle(int mode) { m_nModeCycle = mode; }
    int Donne_ModeCycle() const { return m_nModeCycle; }
    CScanProcess& Donne_ScanProcess() { return m_ScanProcess; }
    CPhotoBlocManager& Donne_PhotoBlocManager() { return m_PhotoBlocManager; }
    void Affecte_DemandeDx(bool demande) { m_nDemandeDx = demande ? 1 : 0; }
    bool EstDemandeDx() const { return m_nDemandeDx != 0; }
    void Affecte_DxFait(bool fait) { m_bDxFait = fait; }
    bool EstDxFait() const { return m_bDxFait; }
    // The cycle's edge barcode record, as the DX pass read it.
    void Affecte_InfoDx(const DxCode& code) { m_InfoDx = code; }
    const DxCode& Donne_InfoDx() const { return m_InfoDx; }

    // ---- queues (the photos stay owned by the collection)
    void AjoutePhotoATraiter(CDonneesPhoto* photo);
    CDonneesPhoto* DonnePhotoATraiter();
    CDonneesPhoto* RetirePhotoATraiter();
    void AjoutePhotoASauver();
    CDonneesPhoto* DonnePhotoASauver();
    CDonneesPhoto* RetirePhotoASauver();
    int DonneNbPhotosATraiter();
    int DonneNbPhotosASauver();
    void DonneNbPhotosEnAttente(int& aSauver, int& aTraiter);
    // A photo whose treatment or saving broke leaves its queue without going further.
    void AbandonnePhoto(CDonneesPhoto* photo);

    // ---- cycle services
    void Donne_MessagesCycle(UINT& debut, UINT& fin) const;
    bool EstModeScanSimule() const { return m_nModeCycle == 1 || m_nModeCycle == 3; }
    bool SontFilesPleines();
    bool GestionPauseScan();
    // Whether the worker holds the scanner paused: its block's data stop coming until it resumes.
    bool EstScanEnPause() const { return m_bPauseEnvoyee; }
    // Whether the scanner was held paused at some time since the tick depuis (now included).
    bool EstScanEnPauseDepuis(std::uint64_t depuis) const { return m_bPauseEnvoyee || m_FinPause >= depuis; }
    // False when the queues did not empty in time (a GS error is then pending).
    bool AttenteFinScan();
    // The treatment road's own, on the treatment thread only: the planar image every scan photo composes
    // into, and the calibration set whose DSNU tables were last computed (2: none yet).
    CImage3x16Planar& Donne_ImagePlanar() { return m_ImagePlanar; }
    // A copy of the planes, for the rendering before defect removal some photos show.
    CImage3x16Planar& Donne_CopieImagePlanar() { return m_CopieImagePlanar; }
    // The reserves of the scan road's raw buffers: the photos read their colour and infrared data into
    // them and encode their JPEG into them, handing each buffer back once done with it.
    CReserveBuffers& Donne_ReserveCouleur() { return m_ReserveCouleur; }
    CReserveBuffers& Donne_ReserveInfrarouge() { return m_ReserveInfrarouge; }
    CReserveBuffers& Donne_ReserveJpeg() { return m_ReserveJpeg; }
    // The reserve of the bitmaps the photos render into.
    CReserveBuffers& Donne_ReserveRendu() { return m_ReserveRendu; }
    // The blocks the planes allocated since the manager was made.
    std::uint64_t Donne_NbAllocationsPlans() const { return m_nAllocationsPlans.load(); }
    int Donne_SetDsnuCourant() const { return m_nSetDsnuCourant; }
    void Affecte_SetDsnuCourant(int set) { m_nSetDsnuCourant = set; }
    CDonneesPhoto* PhotoCourante() const { return m_PhotoBlocManager.Donne_PhotoCourante(); }
    CDonneesPhoto* PhotoSuivante();
    bool EstDansMemeBloc(const CDonneesPhoto* a, const CDonneesPhoto* b) const;
    // Re-arms the current block to be read again from its first photo, once the photos of the cycle
    // already handed over for treatment have been treated and saved.
    void RelanceBlocCourant();
    // Whether the photo was handed over for treatment in this cycle: read again with its block, it is
    // not treated twice.
    bool EstRemiseATraiter(const CDonneesPhoto* photo) const;

    // ---- cycle set-up and block commands
    bool InitialiseScan();
    bool PrepareDebutScan();
    bool EnvoieParametresSCSIBlocCourant();
    void DebutScan();
    bool EstScanEnCours();
    bool GestionFinScan();
    std::pair<std::int32_t, std::int32_t> Donne_FenetreBloc(int canal, int bloc) const;
    std::pair<std::int32_t, std::int32_t> Donne_FenetreBlocCourant(int canal) const;
    SParamPhotoScan Donne_ParamBlocCourant() const;

    // ---- film transport and ejection
    bool EngagementFilm();
    bool RecherchePerfo(bool sens);
    bool GestionPositionFilmAPS(bool avantPrescan, bool avantRecherchePerfo);
    bool DegagementFilm();
    bool LampOffAndEjectFilm(bool force);
    bool EstEjectionTerminee();

    // Motor steps per acquired line of a resolution mask: 1 high scan, 2 middle scan, 8 prescans.
    static int PasParLigne(int masque);

  private:
    int Masque() const;
    int TypePasseVue() const;
    bool EstScan() const;
    bool Simule(const char* operation) const;
    bool ConstruitBlocsPrescan(int typePasseVue);
    bool ConstruitBlocsScan(int maxPhotos, int typePasseVue, int masque);
    void CalculeLBA();
    void CalculeTailleTotale();
    // Sizes the road's buffers and planes for the largest photo of the scan (their Initialise done).
    void DimensionneRoute();
    bool EstEnCartouche(bool* enCartouche, const char* origine);
    bool EcritSeuilEtLed(const char* origine, const char* formatSeuil, const char* texteLed);
    bool EteintMoteurs(const char* texteAps);
    bool EstDansUneFile(const CDonneesPhoto* photo);

    CScannerTq4400* m_pScanner;
    std::deque<std::unique_ptr<CDonneesPhoto>> m_vCollection;
    std::deque<CDonneesPhoto*> m_ATraiter;
    std::deque<CDonneesPhoto*> m_ASauver;
    // Every photo of the cycle handed over for treatment (the worker's alone).
    std::vector<const CDonneesPhoto*> m_vRemises;
    std::mutex m_MutexA;
    std::mutex m_MutexB;
    // Photos still queued when the end wait gave up: freed only once the threads are gone.
    std::vector<std::unique_ptr<CDonneesPhoto>> m_vOrphelines;
    std::unique_ptr<CTraitementScanThread> m_pTraitement;
    std::unique_ptr<CSauvegardeScanThread> m_pSauvegarde;
    int m_nDemandeDx = 0;
    bool m_bDxFait = false;
    DxCode m_InfoDx{};
    // Set by the host's thread as a cycle starts, read by a cancel from another thread.
    std::atomic<int> m_nModeCycle{0};
    // The pause state last sent; a scan starts unpaused.
    bool m_bPauseEnvoyee = false;
    // The tick of the last resume.
    std::uint64_t m_FinPause = 0;
    CScanProcess m_ScanProcess;
    CReserveBuffers m_ReserveCouleur;
    CReserveBuffers m_ReserveInfrarouge;
    CReserveBuffers m_ReserveJpeg;
    CReserveBuffers m_ReserveRendu;
    std::atomic<std::uint64_t> m_nAllocationsPlans{0};
    CImage3x16Planar m_ImagePlanar{&m_nAllocationsPlans};
    CImage3x16Planar m_CopieImagePlanar{&m_nAllocationsPlans};
    // The calibration set whose DSNU look-up table the treatment last computed (2: none): the worker
    // clears it as a scan starts, so that the scan's first composition computes it afresh.
    std::atomic<int> m_nSetDsnuCourant{2};
    // The calibration set whose black-level LUT is in this scanner's memory (2: none; sets are 0 and 1).
    // Each scanner has its own: another scanner's LUT says nothing of what this one holds.
    int m_nSetLutEcrit = 2;
    CPhotoBlocManager m_PhotoBlocManager;
};
