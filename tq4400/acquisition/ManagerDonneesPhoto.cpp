// The photo data manager: its collection, the two queues and the rules the worker asks between
// steps.
#include "acquisition/ManagerDonneesPhoto.h"

#include <algorithm>

#include "acquisition/TraitementScanThread.h"
#include "carriers/PasseVue.h"
#include "link/Attente.h"
#include "platform/clock.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "tq4400/ZScanTypes.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_FILES = "ScanDefere";
constexpr int UTILISATEUR_SUMG = 0;
constexpr int GS_ERREUR_BUG_PC = 0xC001;
// AttenteFinScan sleeps this long between two looks at the queues. With a limit of 600000 ms that
// makes about 2400 looks, and the last one can overrun the limit by roughly one interval.
constexpr int ATTENTE_FIN_SCAN_MS = 250;

} // namespace

CManagerDonneesPhoto::CManagerDonneesPhoto(CScannerTq4400* scanner)
    : m_pScanner(scanner), m_ScanProcess(scanner)
{
    if (m_pScanner)
        m_pScanner->SetGS_Error(0, 0);
    m_ScanProcess.EnregistreUtilisateurSumG(UTILISATEUR_SUMG);
}

CManagerDonneesPhoto::~CManagerDonneesPhoto()
{
    // The treatment thread feeds the save queue and starts the save thread on its first photo: it stops
    // first, so no save thread starts, or still runs, once the photos are freed below.
    m_pTraitement.reset();
    m_pSauvegarde.reset();
    m_ScanProcess.DesenregistreUtilisateurSumG(UTILISATEUR_SUMG);
    // Both thread pointers are null by now, so no photo is set aside here: even those left in a
    // queue are freed at once. The ones set aside by earlier cycles go just after.
    VideCollection();
    m_vOrphelines.clear();
}

void CManagerDonneesPhoto::AjoutePhoto(std::unique_ptr<CDonneesPhoto> photo)
{
    // A null photo is dropped silently, so it takes no index in the collection.
    if (photo)
        m_vCollection.push_back(std::move(photo));
}

CDonneesPhoto* CManagerDonneesPhoto::Donne_Photo(int i) const
{
    // A negative index or one past the end gives null rather than an exception; with 3 photos, 0
    // to 2 are valid and 3 gives null.
    return i >= 0 && i < Donne_NbPhotos() ? m_vCollection[static_cast<std::size_t>(i)].get() : nullptr;
}

bool CManagerDonneesPhoto::EstDansUneFile(const CDonneesPhoto* photo)
{
    // Takes A then B, the order shared by the other methods that hold both, so that two threads
    // cannot each wait for the other's mutex.
    std::lock_guard<std::mutex> a(m_MutexA);
    std::lock_guard<std::mutex> b(m_MutexB);
    return std::find(m_ATraiter.begin(), m_ATraiter.end(), photo) != m_ATraiter.end() ||
           std::find(m_ASauver.begin(), m_ASauver.end(), photo) != m_ASauver.end();
}

void CManagerDonneesPhoto::VideCollection()
{
    for (std::size_t i = 0; i < m_vCollection.size(); ++i)
    {
        std::unique_ptr<CDonneesPhoto>& photo = m_vCollection[i];
        if (!photo)
            continue;
        // A photo that refuses destruction leaves the collection without being deleted. This test
        // comes first, so such a photo is not set aside as an orphan either.
        if (!photo->EstDestructible())
        {
            TraceDebug(GetTracer(), "", __FILE__, __LINE__, "Destruction de la photo %d non autorisée",
                       static_cast<int>(i));
            photo.release(); // its other owner frees it
            continue;
        }
        // A photo a thread may still work on outlives the cycle until the threads are gone.
        if ((m_pTraitement || m_pSauvegarde) && EstDansUneFile(photo.get()))
            m_vOrphelines.push_back(std::move(photo));
    }
    // Frees the photos still owned by their slot; the slots of those released or set aside above
    // are already null.
    m_vCollection.clear();
    // These are bare addresses: if they were kept, a photo of the next cycle allocated at the same
    // place would pass for one already handed over.
    m_vRemises.clear();
    m_PhotoBlocManager.Vide();
}

// ---- queues

void CManagerDonneesPhoto::AjoutePhotoATraiter(CDonneesPhoto* photo)
{
    {
        // The lock covers the push alone: it is free again before the treatment thread is started
        // or woken, so that thread can reach the queue at once.
        std::lock_guard<std::mutex> a(m_MutexA);
        m_ATraiter.push_back(photo);
    }
    m_vRemises.push_back(photo);
    TraceDebug(GetTracer(), ORIGINE_FILES, __FILE__, __LINE__, "ajout de %p dans ATRAITER",
               static_cast<void*>(photo));
    // The thread is created with the first photo, which is already queued by then; later photos
    // only wake it.
    if (!m_pTraitement)
    {
        m_pTraitement = std::make_unique<CTraitementScanThread>(this, m_pScanner);
        m_pTraitement->Demarre();
    }
    else
        m_pTraitement->Reveille();
}

// Reads the front without removing it. A photo under treatment thus stays counted as waiting, and
// VideCollection still finds it in a queue and keeps it alive.
CDonneesPhoto* CManagerDonneesPhoto::DonnePhotoATraiter()
{
    std::lock_guard<std::mutex> a(m_MutexA);
    return m_ATraiter.empty() ? nullptr : m_ATraiter.front();
}

CDonneesPhoto* CManagerDonneesPhoto::RetirePhotoATraiter()
{
    std::lock_guard<std::mutex> a(m_MutexA);
    if (m_ATraiter.empty())
        return nullptr;
    CDonneesPhoto* photo = m_ATraiter.front();
    m_ATraiter.pop_front();
    TraceDebug(GetTracer(), ORIGINE_FILES, __FILE__, __LINE__, "suppr de %p dans ATRAITER",
               static_cast<void*>(photo));
    return photo;
}

// Moves the oldest photo of ATRAITER to the end of ASAUVER, so photos are saved in the order they
// were handed over. The caller names no photo: it is the front one that moves.
void CManagerDonneesPhoto::AjoutePhotoASauver()
{
    // Woken once the queues' locks are free: its loop looks at its queue under its own lock.
    CSauvegardeScanThread* aReveiller = nullptr;
    {
        // Both mutexes are held for the whole move, so DonneNbPhotosEnAttente, which takes both as
        // well, cannot catch the photo between the queues and report them empty.
        std::lock_guard<std::mutex> a(m_MutexA);
        std::lock_guard<std::mutex> b(m_MutexB);
        if (!m_ATraiter.empty())
        {
            CDonneesPhoto* photo = m_ATraiter.front();
            m_ATraiter.pop_front();
            m_ASauver.push_back(photo);
            CTracer* tracer = GetTracer();
            TraceDebug(tracer, ORIGINE_FILES, __FILE__, __LINE__, "suppr de %p dans ATRAITER",
                       static_cast<void*>(photo));
            TraceDebug(tracer, ORIGINE_FILES, __FILE__, __LINE__, "ajout de %p dans ASAUVER",
                       static_cast<void*>(photo));
        }
        if (!m_pSauvegarde)
        {
            m_pSauvegarde = std::make_unique<CSauvegardeScanThread>(this, m_pScanner);
            m_pSauvegarde->Demarre();
        }
        else
            aReveiller = m_pSauvegarde.get();
    }
    if (aReveiller)
        aReveiller->Reveille();
}

// As for ATRAITER, the photo stays queued while it is being saved, and leaves only through
// RetirePhotoASauver or AbandonnePhoto.
CDonneesPhoto* CManagerDonneesPhoto::DonnePhotoASauver()
{
    std::lock_guard<std::mutex> b(m_MutexB);
    return m_ASauver.empty() ? nullptr : m_ASauver.front();
}

CDonneesPhoto* CManagerDonneesPhoto::RetirePhotoASauver()
{
    std::lock_guard<std::mutex> b(m_MutexB);
    if (m_ASauver.empty())
        return nullptr;
    CDonneesPhoto* photo = m_ASauver.front();
    m_ASauver.pop_front();
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "suppr de %p dans ASAUVER", static_cast<void*>(photo));
    return photo;
}

int CManagerDonneesPhoto::DonneNbPhotosATraiter()
{
    std::lock_guard<std::mutex> a(m_MutexA);
    return static_cast<int>(m_ATraiter.size());
}

int CManagerDonneesPhoto::DonneNbPhotosASauver()
{
    std::lock_guard<std::mutex> b(m_MutexB);
    return static_cast<int>(m_ASauver.size());
}

void CManagerDonneesPhoto::DonneNbPhotosEnAttente(int& aSauver, int& aTraiter)
{
    // The two counts are taken as one snapshot. AttenteFinScan relies on it: two zeros mean that
    // no photo is on its way from one queue to the other.
    std::lock_guard<std::mutex> a(m_MutexA);
    std::lock_guard<std::mutex> b(m_MutexB);
    aSauver = static_cast<int>(m_ASauver.size());
    aTraiter = static_cast<int>(m_ATraiter.size());
    TraceDebug(GetTracer(), ORIGINE_FILES, __FILE__, __LINE__, "ATRAITER = %d ASAUVER = %d", aTraiter,
               aSauver);
}

void CManagerDonneesPhoto::AbandonnePhoto(CDonneesPhoto* photo)
{
    std::lock_guard<std::mutex> a(m_MutexA);
    std::lock_guard<std::mutex> b(m_MutexB);
    // Only the pointers are removed, the photo itself is not freed. A photo absent from a queue
    // leaves that queue unchanged.
    std::erase(m_ATraiter, photo);
    std::erase(m_ASauver, photo);
}

// ---- cycle services

int CManagerDonneesPhoto::Masque() const
{
    // Without a scanner the mask is 0, which EstScan does not take for a scan and PasParLigne
    // counts as 8 steps.
    return m_pScanner ? m_pScanner->Donne_MasqueResolution() : 0;
}

int CManagerDonneesPhoto::TypePasseVue() const
{
    const CPasseVue* passeVue = m_pScanner ? m_pScanner->Donne_PasseVueCourante() : nullptr;
    return passeVue ? passeVue->Donne_Type() : -1;
}

bool CManagerDonneesPhoto::EstScan() const
{
    const int masque = Masque();
    return masque == 1 || masque == 2;
}

int CManagerDonneesPhoto::PasParLigne(int masque)
{
    return masque == 1 ? 1 : masque == 2 ? 2 : 8;
}

// Tests and traces in one go, so that a caller can leave early with its own success value when the
// cycle is simulated.
bool CManagerDonneesPhoto::Simule(const char* operation) const
{
    if (!EstModeScanSimule())
        return false;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "%s -> m_bModeScanSimule == true", operation);
    return true;
}

void CManagerDonneesPhoto::Donne_MessagesCycle(UINT& debut, UINT& fin) const
{
    // The resolution mask wins over the cycle mode: with mask 1 or 2 the scan messages are given
    // whatever the mode. Otherwise mode 3 has no start message but keeps the ordinary prescan end,
    // and mode 2 changes the end message alone.
    if (EstScan())
    {
        debut = UM_SCAN_BEGIN;
        fin = UM_SCAN_END;
        return;
    }
    const int mode = m_nModeCycle.load();
    debut = mode == 3 ? SANS_MESSAGE : UM_PRESCAN_BEGIN;
    fin = mode == 2 ? UM_PRESCAN_END_MANUAL : UM_PRESCAN_END;
}

bool CManagerDonneesPhoto::SontFilesPleines()
{
    const CGestionDonnees* gestion = m_pScanner ? m_pScanner->Donne_GestionDonnees() : nullptr;
    const int masque = Masque();
    const int type = TypePasseVue();
    const int maxATraiter = gestion ? gestion->Donne_NbPhotosATraiter(masque, type) : 2;
    const int maxASauver = gestion ? gestion->Donne_NbPhotosASauver(masque, type) : 2;
    // One full queue is enough. With the default limit of 2, one photo in each queue still leaves
    // room, while two in either one reports full.
    return DonneNbPhotosATraiter() >= maxATraiter || DonneNbPhotosASauver() >= maxASauver;
}

// Sends a command only when the wanted state differs from the last one sent, and returns true only
// on the call that has just paused the scanner. While the pause lasts, further calls return false;
// EstScanEnPause gives the state itself.
bool CManagerDonneesPhoto::GestionPauseScan()
{
    const int masque = Masque();
    if (EstModeScanSimule() || masque == 4 || masque == 8)
        return false;
    const int enAttente = DonneNbPhotosASauver() + DonneNbPhotosATraiter();
    // The limit applies to both queues together. With mask 2, a fifth waiting photo asks for the
    // pause and a fall to 4 asks for the resume; with mask 1 the same happens at 2 and 1.
    const bool pause = masque == 2 ? enAttente >= 5 : masque == 1 ? enAttente >= 2 : false;
    if (pause == m_bPauseEnvoyee)
        return false;
    m_bPauseEnvoyee = pause;
    if (!pause)
        m_FinPause = GetTickCount64();
    if (!m_pScanner->GEN_Control_PauseScan(pause))
    {
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__, "GEN_Control_PauseScan() failed");
        return false;
    }
    return pause;
}

bool CManagerDonneesPhoto::AttenteFinScan()
{
    if (Simule("AttenteFinScan"))
        return true;
    const int masque = Masque();
    if (masque == 4 || masque == 8)
        return true;
    // The threads' work is bounded in time too: a photo that never leaves its queue ends the
    // cycle with an error instead of holding the worker for ever.
    const DWORD debut = GetTickCount();
    for (;;)
    {
        int aSauver = 0;
        int aTraiter = 0;
        DonneNbPhotosEnAttente(aSauver, aTraiter);
        // Tested before the time limit, so queues that empty during the last sleep still count as
        // a success.
        if (aSauver == 0 && aTraiter == 0)
            return true;
        // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 512 ms.
        if (GetTickCount() - debut >= static_cast<DWORD>(DELAI_FIN_SCAN_MS))
        {
            TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__,
                       "AttenteFinScan() timeout (ATRAITER = %d ASAUVER = %d)", aTraiter, aSauver);
            m_pScanner->SetGS_Error(GS_ERREUR_BUG_PC, 0);
            return false;
        }
        AttenteMs(ATTENTE_FIN_SCAN_MS);
    }
}

// A blocking error ends the sequence with null. Any other pending error gives the current photo
// again without advancing, and only an error-free state moves on to the next.
CDonneesPhoto* CManagerDonneesPhoto::PhotoSuivante()
{
    if (m_pScanner->IsGS_ErrorBlocking())
        return nullptr;
    if (m_pScanner->GetGS_Error() != 0)
        return PhotoCourante();
    m_PhotoBlocManager.Avance();
    return PhotoCourante();
}

bool CManagerDonneesPhoto::EstDansMemeBloc(const CDonneesPhoto* a, const CDonneesPhoto* b) const
{
    // A photo that belongs to no block gives false, even when compared with itself.
    const CPhotoBloc* bloc = m_PhotoBlocManager.Donne_BlocContenant(a);
    return bloc && bloc->Contient(b);
}

bool CManagerDonneesPhoto::EstRemiseATraiter(const CDonneesPhoto* photo) const
{
    // The search compares addresses, over the photos handed over since the collection was last
    // emptied.
    return std::find(m_vRemises.begin(), m_vRemises.end(), photo) != m_vRemises.end();
}

void CManagerDonneesPhoto::RelanceBlocCourant()
{
    // Re-arming frees a photo's data: the treatment and save threads must be done with those of the
    // block they already hold.
    AttenteFinScan();
    // Back to the block's first photo. The list of photos handed over is left as it is, so
    // EstRemiseATraiter still recognises them on the second reading.
    m_PhotoBlocManager.RazIndexPhoto();
    if (const CPhotoBloc* bloc = m_PhotoBlocManager.Donne_BlocCourant())
        for (int i = 0; i < bloc->Donne_NbPhotos(); ++i)
            bloc->Donne_Photo(i)->ReInitialise();
}
