/*
 * Two worker loops carry photos through deferred treatment, then deferred saving. The manager's
 * queues link them: the treatment loop works on the head of the first queue and passes it to the
 * second, or drops it when the analysis writes the image file itself. The shared cycle catches
 * what escapes a photo's work, so a failure sets an error on the scanner and the loop goes on.
 */
#include "acquisition/TraitementScanThread.h"

#include <exception>
#include <string>
#include <typeinfo>

#include "acquisition/ManagerDonneesPhoto.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr int PAUSE_MS = 100;
constexpr int GS_ERREUR_BUG_PC = 0xC001;

} // namespace

// origine is kept as a pointer, not copied, so its text must outlive the thread; both derived
// classes pass literals.
CThreadPhotos::CThreadPhotos(CManagerDonneesPhoto* manager, CScannerTq4400* scanner, const char* origine)
    : m_pScanner(scanner), m_pManager(manager), m_Origine(origine)
{
    AffectePriorite(THREAD_PRIORITY_NORMAL);
    Affecte_Pause(PAUSE_MS);
}

bool CThreadPhotos::Cycle()
{
    try
    {
        Traite();
        return true;
    }
    catch (const std::exception& e)
    {
        TraceError(GetTracer(), m_Origine, __FILE__, __LINE__, "C++ MFC %s (%.256s)", typeid(e).name(),
                   e.what());
    }
    catch (...)
    {
        TraceError(GetTracer(), m_Origine, __FILE__, __LINE__, "C++ Exception (unknown)");
    }
    if (CTracer* tracer = GetTracer())
        tracer->Flush();
    if (m_pScanner)
        m_pScanner->SetGS_Error(GS_ERREUR_BUG_PC, 0);
    return true;
}

CTraitementScanThread::CTraitementScanThread(CManagerDonneesPhoto* manager, CScannerTq4400* scanner)
    : CThreadPhotos(manager, scanner, "ScanTreat")
{
}

CTraitementScanThread::~CTraitementScanThread()
{
    TraceInfo(GetTracer(), "ScanTreat", __FILE__, __LINE__, "---- ~CTraitementScanThread()\n");
    // The loop has to end here, while the overrides still exist: in the base destructor Traite is
    // pure virtual again.
    TermineBoucle();
}

bool CTraitementScanThread::Traite()
{
    CDonneesPhoto* photo = m_pManager->DonnePhotoATraiter();
    if (!photo)
        return false;
    // The analysis that writes the image file itself leaves no saving to do here.
    const bool analyseEcrit = m_pScanner && m_pScanner->Donne_EtatAnalyse();
    try
    {
        photo->TraitementDonneesDefere(analyseEcrit);
    }
    catch (...)
    {
        // The photo must leave the queue before the rethrow, or the next cycle would take the same
        // head and fail again; Cycle then logs the exception.
        m_pManager->AbandonnePhoto(photo);
        throw;
    }
    if (analyseEcrit)
    {
        m_pManager->RetirePhotoATraiter();
        return true;
    }
    m_pManager->AjoutePhotoASauver();
    TraceInfo(GetTracer(), "ScanTreat", __FILE__, __LINE__, "m_pManager->AjoutePhotoASauver(%d/%d)\n",
              photo->Donne_Index(), photo->Donne_NumeroAcquisition());
    return true;
}

bool CTraitementScanThread::TravailEnVue()
{
    return !m_pManager || m_pManager->DonneNbPhotosATraiter() > 0;
}

CSauvegardeScanThread::CSauvegardeScanThread(CManagerDonneesPhoto* manager, CScannerTq4400* scanner)
    : CThreadPhotos(manager, scanner, "ScanSave")
{
}

CSauvegardeScanThread::~CSauvegardeScanThread()
{
    TraceInfo(GetTracer(), "ScanSave", __FILE__, __LINE__, "---- ~CSauvegardeScanThread()\n");
    TermineBoucle();
}

bool CSauvegardeScanThread::Traite()
{
    CDonneesPhoto* photo = m_pManager->DonnePhotoASauver();
    if (!photo)
        return false;
    try
    {
        photo->SauvegardeDonneesDefere();
    }
    catch (...)
    {
        m_pManager->AbandonnePhoto(photo);
        throw;
    }
    // Reached only when the save did not throw; until then the photo stays in the queue.
    m_pManager->RetirePhotoASauver();
    return true;
}

bool CSauvegardeScanThread::TravailEnVue()
{
    return !m_pManager || m_pManager->DonneNbPhotosASauver() > 0;
}
