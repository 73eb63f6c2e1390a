/*
 * Carries the scanner side of reading one photo: the poll that waits for data, the calibration
 * around a prescan, the placing of the LBA offsets and the reading of a strip's block. A worker
 * calls AttenteEtLectureDonnees repeatedly; it asks for the state of the channels and, when bytes
 * are ready, has LectureDonneesCanaux take them. Blocks read by LitBlocBande are queued in
 * m_vBuffers. Failures come back as an error code or false.
 */
#include "acquisition/DonneesPhoto.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "carriers/PasseVue.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "runtime/Tracer.h"
#include "scanner/ScannerTq4400.h"
#include "tq4400/ZScanTypes.h"

namespace
{

// The longest wait for a photo's next data while the worker polls for it, and the gap between two polls
// beyond which the wait starts over.
constexpr std::uint64_t ATTENTE_DONNEES_MAX_MS = 120'000;
constexpr std::uint64_t POLL_INTERROMPU_MS = 2'000;

} // namespace

int SDecalagesCanaux::Plus() const
{
    return std::max({nRouge, nVert, nBleu});
}

int SDecalagesCanaux::Moins() const
{
    return std::min({nRouge, nVert, nBleu});
}

CDonneesPhoto::CDonneesPhoto(CScannerTq4400* scanner, CManagerDonneesPhoto* manager)
    : m_pScanner(scanner), m_pManager(manager),
      m_pScanProcess(manager ? &manager->Donne_ScanProcess() : nullptr)
{
    // The error_code overload keeps a failing current_path from throwing; the folder is then
    // empty.
    std::error_code erreur;
    m_strRepertoire = std::filesystem::current_path(erreur).string();
}

CDonneesPhoto::~CDonneesPhoto()
{
    if (m_pScanProcess)
        m_pScanProcess->RetirePhotoCodeurs(m_nIndex);
}

bool CDonneesPhoto::EstScannerEnPauseDepuis(std::uint64_t depuis) const
{
    return m_pManager && m_pManager->EstScanEnPauseDepuis(depuis);
}

int CDonneesPhoto::AttenteEtLectureDonnees()
{
    ::EtatDonnees etat;
    EtatDonneesCanaux(etat);
    if (etat.dwErreur != 0)
        return static_cast<int>(etat.dwErreur);
    const std::uint64_t maintenant = GetTickCount64();
    // The wait starts over when data is ready, when more than 2 s passed since the last poll, or
    // after a scan pause, so that time spent not polling doesn't count. With polls every 100 ms
    // and no data, the first one more than 120 s after the restart reports a communication error,
    // unless the photo is finished.
    if (etat.dwTailleTransfert != 0 || maintenant - m_DernierePollDonnees > POLL_INTERROMPU_MS ||
        EstScannerEnPauseDepuis(m_DebutAttenteDonnees))
        m_DebutAttenteDonnees = maintenant;
    m_DernierePollDonnees = maintenant;
    if (etat.dwTailleTransfert != 0)
        LectureDonneesCanaux(etat);
    else if (!Donne_bFlagTermine() && maintenant - m_DebutAttenteDonnees > ATTENTE_DONNEES_MAX_MS)
    {
        // A scanner that lost its acquisition (switched off and on, say) never has data again.
        TraceError(GetTracer(), "ScanData", __FILE__, __LINE__, "Aucune donnée du scanner depuis %u ms",
                   static_cast<unsigned>(maintenant - m_DebutAttenteDonnees));
        return GS_ERROR_SW_COMMUNICATION;
    }
    // Read again after the transfer, because a block reader such as LitBlocBande reports its
    // failure through etat.dwErreur.
    return static_cast<int>(etat.dwErreur);
}

bool CDonneesPhoto::CalibrePrescan()
{
    constexpr const char* ORIGINE = "ScanTq4400";
    CTracer* tracer = GetTracer();
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (!passeVue)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Pas de passe vue !");
        return false;
    }
    // Calibration is bracketed by the carrier's two actions, and each step runs once the one
    // before has succeeded.
    if (!passeVue->ActionBeforeCalibration())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ActionBeforeCalibration() a échoué !");
        return false;
    }
    if (!m_pScanner->CAL_Prescan2())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CAL_Prescan2() failed!");
        return false;
    }
    if (!passeVue->ActionAfterCalibration())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ActionAfterCalibration() a échoué !");
        return false;
    }
    return true;
}

bool CDonneesPhoto::PlaceLbaBande(const char* passe)
{
    if (!m_pScanProcess || m_nNumeroAcquisition < 0 || m_nNumeroAcquisition >= m_pScanProcess->Donne_NbLBA())
    {
        TraceError(GetTracer(), "ScanData", __FILE__, __LINE__, "%s -> pas de LBA pour l'acquisition %d",
                   passe, m_nNumeroAcquisition);
        return false;
    }
    const SLba& lba = m_pScanProcess->Donne_LBA(m_nNumeroAcquisition);
    TraceInfo(GetTracer(), "ScanData", __FILE__, __LINE__, "%s -> LBA[RGB] = %d LBA[IR] = %d", passe,
              lba.nOffsetRGB, lba.nOffsetIR);
    // IR goes first, and a refusal there leaves the RGB offset unsent.
    return m_pScanner->GEN_Control_LBA(CANAL_IR, static_cast<std::uint32_t>(lba.nOffsetIR)) &&
           m_pScanner->GEN_Control_LBA(CANAL_RGB, static_cast<std::uint32_t>(lba.nOffsetRGB));
}

void CDonneesPhoto::LitBlocBande(::EtatDonnees& etat)
{
    auto buffer = std::make_unique<CBufferOctets>(etat.dwTailleTransfert);
    const DWORD debut = GetTickCount();
    // On failure the local buffer is released and m_vBuffers stays as it was, so no partial block
    // is queued.
    if (!m_pScanner->GEN_Status_LectureDataScan(buffer->Donne_Donnees(), etat.dwTailleTransfert, CANAL_RGB))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    m_pScanner->PostMessageClient(UM_BLOCK_READ, etat.dwTailleTransfert / 1024, GetTickCount() - debut);
    m_vBuffers.push_back(std::move(buffer));
}
