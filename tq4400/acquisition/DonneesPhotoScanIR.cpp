// Acquisition of the infrared channel of a scan photo on the worker thread.
#include "acquisition/DonneesPhotoScanIR.h"

#include <algorithm>
#include <cstdlib>

#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/PagesEnPlace.h"
#include "acquisition/ScanProcess.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "rasterlib/Dib.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurDonneesCodeur.h"
#include "scanner/VecteurSumG.h"
#include "tq4400/ZScanTypes.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_DATA = "ScanData";
// Upper bound of one infrared read; EtatDonnees cuts the window into pieces of this size.
constexpr std::uint32_t MORCEAU_IR = 0x100000;

} // namespace

CDonneesPhotoScanIR::CDonneesPhotoScanIR(CScannerTq4400* scanner, CManagerDonneesPhoto* manager,
                                         const CSpkManager* spk)
    : CDonneesPhotoScan(scanner, manager), m_pSpk(spk)
{
}

CDonneesPhotoScanIR::~CDonneesPhotoScanIR() = default;

// The base class must run first: it sets the colour window and pixel count from which the infrared
// window is derived. Its result is returned only at the end, so the infrared window is computed
// even when it failed.
bool CDonneesPhotoScanIR::Initialise()
{
    const bool resultat = CDonneesPhotoScan::Initialise();
    m_bIRComplet = false;
    m_dwOffsetDejaTransfereIR = 0;
    m_pBufferIR.reset();
    const int distance = m_pScanner->Donne_GestionDonnees()->Donne_DistanceCcdIR();
    const SFenetreAcquisition& rgb = m_ParamPhoto.Fenetre[CANAL_RGB];
    SFenetreAcquisition& ir = m_ParamPhoto.Fenetre[CANAL_IR];
    // The infrared window is the colour window moved by the distance between the two sensors, in
    // motor steps. With a distance of 60, a window from 1000 to 3000 becomes 1060 to 3060; at 2
    // steps per line and 2000 pixels that is 1000 lines, or 2000000 bytes.
    ir.dwDebut = std::max(0, rgb.dwDebut + distance);
    ir.dwFin = std::max(0, rgb.dwFin + distance);
    ir.dwTaille = static_cast<std::uint32_t>(std::abs(ir.dwFin - ir.dwDebut) / PasParLigne()) *
                  static_cast<std::uint32_t>(std::max(m_nPixelsParLigne, 0));
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "m_ParamPhoto.Fenetre[TQ4400_CANAL_IR].dwDebut = %d\n",
               ir.dwDebut);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "m_ParamPhoto.Fenetre[TQ4400_CANAL_IR].dwFin = %d\n",
               ir.dwFin);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "m_ParamPhoto.Fenetre[TQ4400_CANAL_IR].dwTaille = %d\n",
               ir.dwTaille);
    return resultat;
}

// Prepares a second read of the same photo: progress and buffer are dropped, while the windows set
// by Initialise stay. LectureDonnees takes a new buffer when the first bytes come.
bool CDonneesPhotoScanIR::ReInitialise()
{
    CDonneesPhotoScan::ReInitialise();
    m_bIRComplet = false;
    m_dwOffsetDejaTransfereIR = 0;
    m_bAttentePartielleIR = true;
    m_pBufferIR.reset();
    return true;
}

bool CDonneesPhotoScanIR::InitPhotoAvantLecture()
{
    if (!CDonneesPhotoScan::InitPhotoAvantLecture())
        return false;
    // AttendSuiteBloc measures pauses from this tick, so it is taken anew for each read of the
    // photo.
    m_DebutLecture = GetTickCount64();
    const SLba& lba = m_pScanProcess->Donne_LBA(m_nNumeroAcquisition);
    TraceDebug(GetTracer(), ORIGINE_DATA, __FILE__, __LINE__, "ScanIR -> Set LBA of [IR] to %d",
               lba.nOffsetIR);
    return m_pScanner->GEN_Control_LBA(CANAL_IR, static_cast<std::uint32_t>(lba.nOffsetIR));
}

// One polling step: both channels are asked for their state before either is read, so an error on
// one stops the step with nothing transferred. Returns 0 when the reads succeeded or nothing was
// ready, otherwise the GS error.
int CDonneesPhotoScanIR::AttenteEtLectureDonnees()
{
    ::EtatDonnees couleur;
    // The qualified call is needed: the unqualified name is overridden here and reports the
    // infrared channel.
    CDonneesPhotoScan::EtatDonnees(couleur);
    if (couleur.dwErreur != 0)
        return static_cast<int>(couleur.dwErreur);
    ::EtatDonnees infrarouge;
    EtatDonnees(infrarouge);
    if (infrarouge.dwErreur != 0)
        return static_cast<int>(infrarouge.dwErreur);
    if (couleur.dwTailleTransfert != 0)
    {
        CDonneesPhotoScan::LectureDonnees(couleur);
        if (couleur.dwErreur != 0)
            return static_cast<int>(couleur.dwErreur);
    }
    if (infrarouge.dwTailleTransfert == 0)
        return 0;
    LectureDonnees(infrarouge);
    return static_cast<int>(infrarouge.dwErreur);
}

// Leaves one of three outcomes in etat: an error, a number of bytes to read now, or both at zero,
// which means ask again later.
void CDonneesPhotoScanIR::EtatDonnees(::EtatDonnees& etat)
{
    etat = {};
    std::uint32_t lecture = 0;
    if (!m_pScanner->GEN_Status_EtatLectureDataScan(CANAL_IR, &lecture))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    if (lecture == 3)
    {
        etat.dwErreur = GS_ERROR_SW_HARDWARE_NOTIFICATION;
        return;
    }
    if (lecture != 1 && lecture != 2)
        return;
    std::uint32_t pret = 0;
    if (!m_pScanner->GEN_Status_TailleDataScan(CANAL_IR, &pret))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    if (pret == 0)
        return;
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE_DATA, __FILE__, __LINE__, "IR - dwTailleData = %d\n", pret);
    if (pret > MAX_DONNEES_IR)
    {
        etat.dwErreur = GS_ERROR_RECOVERABLE_OVERFLOW;
        return;
    }
    // A window of 2500000 bytes is read as 1048576, 1048576 and 402848. Once it is fully read the
    // piece is 0, so further bytes announced give a transfer of 0.
    const std::uint32_t morceau =
        std::min(MORCEAU_IR, m_ParamPhoto.Fenetre[CANAL_IR].dwTaille - m_dwOffsetDejaTransfereIR);
    if (pret >= morceau)
    {
        etat.dwTailleTransfert = morceau;
        return;
    }
    // Less than a piece is ready. The first such poll starts the clock, and a pause of the scanner
    // since then restarts it, as the time spent paused must not count as a timeout.
    if (m_bAttentePartielleIR || EstScannerEnPauseDepuis(m_DebutAttentePartielleIR))
    {
        m_bAttentePartielleIR = false;
        m_DebutAttentePartielleIR = GetTickCount64();
        return;
    }
    const auto ligne = static_cast<std::uint32_t>(std::max(m_nPixelsParLigne, 1));
    // Twice the time the missing lines should take: for a full piece of 2000-pixel lines, 524 + 1
    // lines at a dwConsigne of 4000 give 2100, so the wait is 4200 ms.
    const std::uint32_t delai =
        2u *
        ((morceau / ligne + 1u) * static_cast<std::uint32_t>(m_ParamPhoto.m_ConsignesPV.dwConsigne) / 1000u);
    if (GetTickCount64() < m_DebutAttentePartielleIR + delai)
        return;
    // As for the colour channel: the missing bytes are never taken from whatever the memory holds.
    m_bAttentePartielleIR = true;
    TraceWarning(tracer, ORIGINE_DATA, __FILE__, __LINE__,
                 "HACK: on force la récupération des données (timeout = %dms)", delai);
    TraceError(tracer, ORIGINE_DATA, __FILE__, __LINE__, "IR - %d octets prets sur %d attendus (etat %d)",
               pret, morceau, lecture);
    etat.dwErreur = lecture == 1 ? GS_ERROR_RECOVERABLE_OVERFLOW : GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE;
}

void CDonneesPhotoScanIR::LectureDonnees(::EtatDonnees& etat)
{
    const std::uint32_t n = etat.dwTailleTransfert;
    if (n == 0)
        return;
    CTracer* tracer = GetTracer();
    // A transfer ends any partial wait, so the next short piece starts its own clock.
    m_bAttentePartielleIR = true;
    const std::uint32_t taille = m_ParamPhoto.Fenetre[CANAL_IR].dwTaille;
    // Taken when the first bytes arrive, at the size of the whole window, since later pieces are
    // written behind it at the running offset.
    if (!m_pBufferIR)
    {
        m_pBufferIR =
            CReserveBuffers::Prend(m_pManager ? &m_pManager->Donne_ReserveInfrarouge() : nullptr, taille);
        // The reads fill it whole: its pages in place at once.
        MetPagesEnPlace(m_pBufferIR->Donne_Donnees(), taille);
    }
    // Compared by subtraction, because adding n to the offset could wrap in 32 bits. The channel
    // is then marked complete to end the read; TermineAcquisition still refuses the photo if bytes
    // are lacking.
    if (m_dwOffsetDejaTransfereIR > taille || n > taille - m_dwOffsetDejaTransfereIR)
    {
        TraceError(tracer, ORIGINE_DATA, __FILE__, __LINE__,
                   "------====| TROP DE DONNEES IR :: OVERFLOW PROBABLE |====------\n");
        m_bIRComplet = true;
        return;
    }
    const DWORD debut = GetTickCount();
    if (!m_pScanner->GEN_IR_Status_LectureDataScan(m_pBufferIR->Donne_Donnees() + m_dwOffsetDejaTransfereIR,
                                                   n, 0))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    m_pScanner->PostMessageClient(UM_BLOCK_READ, n / 1024, GetTickCount() - debut);
    TraceDebug(tracer, ORIGINE_DATA, __FILE__, __LINE__,
               "IR  - EtatDonnees.dwTailleTransfert = %d - m_dwOffsetDejaTransfereIR = %d\n", n,
               m_dwOffsetDejaTransfereIR);
    // Moved on only after a successful read, so a failed piece leaves the offset where it was.
    m_dwOffsetDejaTransfereIR += n;
    if (m_dwOffsetDejaTransfereIR >= taille)
        m_bIRComplet = true;
}

bool CDonneesPhotoScanIR::TermineAcquisition()
{
    if (!m_pBufferIR || m_dwOffsetDejaTransfereIR < m_ParamPhoto.Fenetre[CANAL_IR].dwTaille)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Photo %d incomplète en IR : %d octets sur %d",
                   m_nIndex, m_dwOffsetDejaTransfereIR, m_ParamPhoto.Fenetre[CANAL_IR].dwTaille);
        // An error already pending is kept, as it is closer to the cause than the missing bytes.
        if (m_pScanner->GetGS_Error() == GS_ERROR_NONE)
            m_pScanner->SetGS_Error(GS_ERROR_SW_HARDWARE_NOTIFICATION, GS_ACTION_NONE);
        return false;
    }
    return CDonneesPhotoScan::TermineAcquisition();
}

int CDonneesPhotoScanIR::DerniereLigneBloc() const
{
    const int pas = std::max(PasParLigne(), 1);
    const SLba& lba = m_pScanProcess->Donne_LBA(m_nNumeroAcquisition);
    // The colour window holds 4 bytes per pixel, hence the factor. With a line offset of 100, 2
    // steps per line and 1000 lines, the last row is 104 + 999 = 1103, plus half of
    // RECHERCHE_MAX_PAS.
    const auto octetsParLigne = static_cast<std::uint32_t>(std::max(4 * m_nPixelsParLigne, 1));
    const auto lignes = static_cast<int>(m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille / octetsParLigne);
    // The rows placed as ReconstructionDibIR places them (from 8 steps on), after the furthest move the
    // registration may still give the photo in its block.
    return (lba.nOffsetLigne * pas + 8) / pas + lignes - 1 + CVecteurSumG::RECHERCHE_MAX_PAS / pas;
}

// True asks the caller to keep the photo waiting; false lets it be handed over, also when there is
// no encoder block to wait for.
bool CDonneesPhotoScanIR::AttendSuiteBloc()
{
    // Without a pause the carriage has long passed the photo's rows when its read ends.
    if (!Donne_bFlagTermine() || !m_pScanner->Donne_UtiliseSpk() || !EstScannerEnPauseDepuis(m_DebutLecture))
        return false;
    if (m_pManager->EstScanEnPause())
        return true; // the carriage stands still: nothing more is recorded
    CCodeurBloc* codeur = m_pScanProcess->Donne_CodeurDePhoto(m_nIndex);
    if (!codeur)
        return false;
    {
        // The records are read afresh at each call, since the block grows while the carriage
        // moves. The lock ends with this scope, before the manager is asked about the scan.
        const auto garde = codeur->Verrouille();
        CVecteurDonneesCodeur& vecteur = *codeur->Donne_Vecteur();
        vecteur.Libere();
        // A read that fails is read again, and reported, as the photo is handed over.
        if (!vecteur.AcquisitionDonnees(m_pScanner, true) || vecteur.CouvreLigne(DerniereLigneBloc()))
            return false;
    }
    // Once the block is swept, all it will record is there.
    return m_pManager->EstScanEnCours();
}

void CDonneesPhotoScanIR::LibereDonneesBrutes()
{
    CDonneesPhotoScan::LibereDonneesBrutes();
    m_pBufferIR.reset();
}

bool CDonneesPhotoScanIR::RecaleLignes(int direction, int lignes)
{
    const bool couleur = CDonneesPhotoScan::RecaleLignes(direction, lignes);
    // Runs even when the colour shift failed: testing the first result before this call would
    // leave the two channels moved by different numbers of lines.
    const bool infrarouge = RecaleCanal(CANAL_IR, m_pBufferIR.get(), direction, lignes);
    return couleur && infrarouge;
}
