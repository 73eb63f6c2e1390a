// Acquisition of a scan photo on the worker thread: window and exposure set-up, the colour
// channel's state and chunked reads, and the end of acquisition.
#include "acquisition/DonneesPhotoScan.h"

#include <algorithm>
#include <cstdlib>

#include "acquisition/DibReserve.h"
#include "acquisition/ImIO.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/PagesEnPlace.h"
#include "acquisition/ScanProcess.h"
#include "carriers/PasseVue.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurDonneesCodeur.h"
#include "tq4400/ZScanTypes.h"

namespace
{

// Carries one photo from prescan document to complete raw colour buffer. Initialise turns the
// document's bounds and densities into a motor-step window, a byte count and a calibration set,
// kept in m_ParamPhoto, which is then sent to the scanner. EtatDonnees decides how many bytes may
// be read now, LectureDonnees reads that many at m_dwOffsetDejaTransfere, and the pair repeats
// until m_bFlagTermine is set. TermineAcquisition then checks that the buffer is full and queues
// the photo with the manager. The window size, the offset and the partial-wait flag are the state
// these steps share, so Initialise must come first.
constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_DATA = "ScanData";
constexpr int TYPE_135 = 0;
constexpr int TYPE_DIAPO = 3;
constexpr int MEDIA_POSITIF = 2;
constexpr int DEMI_FENETRE_DIAPO = 2200;
constexpr int LIGNES_PRESCAN = 8; // motor steps between two prescan rows
// Chunk size in bytes (1,048,576) used when there is no current film holder or when the configured
// granularity is zero or negative.
constexpr std::uint32_t GRANULARITE_DEFAUT = 0x100000;

} // namespace

CDonneesPhotoScan::CDonneesPhotoScan(CScannerTq4400* scanner, CManagerDonneesPhoto* manager)
    : CDonneesPhoto(scanner, manager)
{
}

CDonneesPhotoScan::~CDonneesPhotoScan() = default;

CReserveBuffers* CDonneesPhotoScan::ReserveCouleur() const
{
    // The reserve still belongs to the manager. Without a manager the result is null, and the
    // callers pass it to Prend as it is.
    return m_pManager ? &m_pManager->Donne_ReserveCouleur() : nullptr;
}

void CDonneesPhotoScan::LibereDonneesBrutes()
{
    m_pBufferRGB.reset();
}

std::size_t CDonneesPhotoScan::Donne_NbValeursPlans() const
{
    // Mask 1 enlarges the prescan dimensions by 8, other masks by 4; the two size methods below
    // use the same rule and must stay in step. A 100 x 150 document at mask 1 gives 800 x 1200
    // points, so 2,880,000 values over three planes. Negative dimensions are clamped to 0 before
    // the conversion to an unsigned type, where they would become huge.
    const int facteur = Masque() == 1 ? 8 : 4;
    return 3 * static_cast<std::size_t>(std::max(m_Document.nHauteur * facteur, 0)) *
           static_cast<std::size_t>(std::max(m_Document.nLargeur * facteur, 0));
}

std::size_t CDonneesPhotoScan::Donne_TailleRendu() const
{
    const int facteur = Masque() == 1 ? 8 : 4;
    return CDibReserve::Taille(m_Document.nHauteur * facteur, m_Document.nLargeur * facteur);
}

std::size_t CDonneesPhotoScan::Donne_TailleMaxJpeg() const
{
    const int facteur = Masque() == 1 ? 8 : 4;
    return CImIO::TailleMaxJPG(m_Document.nHauteur * facteur, m_Document.nLargeur * facteur);
}

int CDonneesPhotoScan::Masque() const
{
    return m_pScanner->Donne_MasqueResolution();
}

int CDonneesPhotoScan::PasParLigne() const
{
    return CManagerDonneesPhoto::PasParLigne(Masque());
}

// Needs m_nIndex and m_nNumeroAcquisition set beforehand. Both early failures record an error on
// the scanner and return false before the window is computed.
bool CDonneesPhotoScan::Initialise()
{
    CTracer* tracer = GetTracer();
    if (m_nIndex < 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "InitialiseScan() avec m_nIndex < 0)");
        m_pScanner->SetGS_Error(GS_ERROR_SW_BUG_PC, GS_ACTION_NONE);
        return false;
    }
    m_bFlagTermine = false;
    m_pBufferRGB.reset();
    if (!LitDocumentScan(*m_pScanner, m_nIndex, m_Document))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "InitialiseScan() : pas de document %d au prescan",
                   m_nIndex);
        m_pScanner->SetGS_Error(GS_ERROR_SW_BUG_PC, GS_ACTION_NONE);
        return false;
    }

    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    const int masque = Masque();
    const ResultatCalibration& resultat = *gestion.Donne_ResultatCalibration(masque);
    m_nPixelsParLigne =
        m_pScanner->GEN_Donne_NbPixelsParLigne(gestion.Donne_TimingsCalibres(masque, 0), masque);
    m_nPixelsAvant = 0;
    m_nPixelsUtiles = m_nPixelsParLigne;

    SFenetreAcquisition& fenetre = m_ParamPhoto.Fenetre[CANAL_RGB];
    // The window is widened by one prescan row, 8 motor steps, on each side. With nDebut = 10 and
    // nFin = 100 it runs from 80 - 8 = 72 to 800 + 8 = 808. A start in the first row or before it
    // is held at 0, and the 64-bit product keeps a large nDebut from overflowing before that test.
    const std::int64_t debut = static_cast<std::int64_t>(LIGNES_PRESCAN) * m_Document.nDebut;
    fenetre.dwDebut = debut < LIGNES_PRESCAN ? 0 : static_cast<std::int32_t>(debut - LIGNES_PRESCAN);
    fenetre.dwFin = LIGNES_PRESCAN * m_Document.nFin + LIGNES_PRESCAN;

    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (passeVue && passeVue->Donne_Type() == TYPE_135 && gestion.EstModeDebug(MODE_DEBUG_BYPASS_LBAOFFSET))
    {
        const int nb = m_pScanner->Donne_NbPhotosPrescan();
        // The table is indexed from the other end of the strip: with 6 prescan photos, photo 0
        // reads entry 5 and photo 5 reads entry 0.
        const int offset = gestion.Donne_ValeurTable40(nb - m_nIndex - 1, nb);
        if (offset != 0)
        {
            TraceInfo(tracer, "", __FILE__, __LINE__, "Scan Offset = %d tops moteurs", offset);
            fenetre.dwDebut = std::max(0, fenetre.dwDebut + offset);
            fenetre.dwFin = std::max(0, fenetre.dwFin + offset);
        }
    }
    else if (const auto* diapo = dynamic_cast<const CPasseVueDiapo*>(passeVue))
    {
        // The slide window follows the autofocus carriage, with position 2200 meaning no shift. At
        // 2500 both bounds move by +300. At 2100 they move by -100, so a window of 72 to 808
        // becomes 0 to 708: the clamp shortens it instead of letting the start go negative.
        const int decalage = diapo->Donne_PositionChariotAutofocus() - DEMI_FENETRE_DIAPO;
        fenetre.dwDebut = std::max(0, fenetre.dwDebut + decalage);
        fenetre.dwFin = std::max(0, fenetre.dwFin + decalage);
    }

    // Computed after the shifts, because clamping can change the window's length. The division
    // drops an incomplete last row: 736 motor steps at 2 steps per row would give 368 rows.
    m_dwHauteurReelle = static_cast<std::uint32_t>(std::abs(fenetre.dwFin - fenetre.dwDebut) / PasParLigne());
    m_ParamPhoto.nMasqueResolution = masque;
    m_ParamPhoto.bAcquisitionBande = 0;
    m_ParamPhoto.nNumeroAcquisition = m_nNumeroAcquisition;
    m_ParamPhoto.nIndexPhoto = m_nIndex;
    // Four bytes per pixel, over whole rows: 368 rows of 5,000 pixels make 7,360,000 bytes. This
    // total sizes the buffer, bounds the last chunk and decides when the photo is complete, so it
    // must not change once reading has begun.
    fenetre.dwTaille = m_dwHauteurReelle * static_cast<std::uint32_t>(m_nPixelsParLigne) * 4u;
    // The infrared window is emptied, so this request describes the colour channel alone.
    m_ParamPhoto.Fenetre[CANAL_IR] = {};
    TraceDebug(tracer, "", __FILE__, __LINE__, "#### m_ParamPhoto.Fenetre[TQ4400_CANAL_RGB].dwDebut = %d\n",
               fenetre.dwDebut);
    TraceDebug(tracer, "", __FILE__, __LINE__, "#### m_ParamPhoto.Fenetre[TQ4400_CANAL_RGB].dwFin = %d\n",
               fenetre.dwFin);
    TraceDebug(tracer, "", __FILE__, __LINE__, "#### m_ParamPhoto.Fenetre[TQ4400_CANAL_RGB].dwTaille = %d\n",
               fenetre.dwTaille);

    // The lowest of the document's minima drives both choices below, so a threshold is reached
    // only when all the minima reach it. Positive media skip these tests and keep set 0 without
    // DSNU correction.
    const int densiteMin = *std::min_element(m_Document.minima.begin(), m_Document.minima.end());
    m_bDsnu = false;
    m_nSetCalibration = 0;
    if (m_pScanner->Donne_Media() != MEDIA_POSITIF)
    {
        TraceDebug(tracer, "", __FILE__, __LINE__, "#### DensiteMin=%d\n", densiteMin);
        if (densiteMin >= gestion.Donne_SeuilSurDensite())
        {
            m_nSetCalibration = 1;
            TraceDebug(tracer, "", __FILE__, __LINE__, "#### Set SurEX\n");
        }
        if (gestion.EstCorrectionDsnu() &&
            (densiteMin >= gestion.Donne_SeuilDsnu() || gestion.EstCorrectionDsnuTous()))
        {
            m_bDsnu = true;
            TraceDebug(tracer, "", __FILE__, __LINE__, "#### Set DSNU\n");
        }
    }
    // Set 1 may have been chosen although the calibration holds a single set; the index then falls
    // back to 0. The outer bound also keeps it at 0 when nbSets is 0.
    m_nSetCalibration = std::max(0, std::min(m_nSetCalibration, resultat.nbSets - 1));

    // Motor setting, timings and gains are taken from the same set, since they were calibrated
    // together; mixing sets would break that match.
    m_ParamPhoto.m_ConsignesPV = resultat.consignes[m_nSetCalibration];
    m_ParamPhoto.m_TimingsCCD = resultat.timings[m_nSetCalibration];
    m_ParamPhoto.m_GainsADC = resultat.gains[m_nSetCalibration];
    m_dwOffsetDejaTransfere = 0;
    const TimingsCCD& t = m_ParamPhoto.m_TimingsCCD;
    TraceDebug(tracer, "", __FILE__, __LINE__,
               "#### m_ParamPhoto.Timings : LogR=%d LogG=%d LogB=%d LogIR=%d TgD=%d\n", t.dwLogR, t.dwLogG,
               t.dwLogB, t.dwLogIR, t.dwTgD);
    const GainsADC& g = m_ParamPhoto.m_GainsADC;
    TraceDebug(tracer, "", __FILE__, __LINE__,
               "#### m_ParamPhoto.Gains : dwOffsetR=%d dwOffsetG=%d dwOffsetB=%d\n", g.dwOffsetR, g.dwOffsetG,
               g.dwOffsetB);
    TraceDebug(tracer, "", __FILE__, __LINE__, "consigne=%d", m_ParamPhoto.m_ConsignesPV.dwConsigne);
    return true;
}

// Prepares the same photo to be read again from its first byte. The window and calibration
// computed by Initialise are kept, while the buffer is dropped and the partial wait is armed
// afresh.
bool CDonneesPhotoScan::ReInitialise()
{
    m_dwOffsetDejaTransfere = 0;
    m_bFlagTermine = false;
    m_bAttentePartielle = true;
    m_pBufferRGB.reset();
    return true;
}

bool CDonneesPhotoScan::EnvoieParametresSCSI()
{
    return m_pScanner->GEN_Control_ScanPhoto(&m_ParamPhoto);
}

bool CDonneesPhotoScan::InitPhotoAvantLecture()
{
    // The offset is looked up by acquisition number, not by photo index.
    const SLba& lba = m_pScanProcess->Donne_LBA(m_nNumeroAcquisition);
    TraceDebug(GetTracer(), ORIGINE_DATA, __FILE__, __LINE__, "ScanRGB -> Set LBA of [RGB] to %d",
               lba.nOffsetRGB);
    return m_pScanner->GEN_Control_LBA(CANAL_RGB, static_cast<std::uint32_t>(lba.nOffsetRGB));
}

// Leaves the result zeroed, with no error and no size, when there is nothing to read yet; the
// caller has to ask again later. The parameter type needs its leading :: because the method's own
// name hides it inside the class.
void CDonneesPhotoScan::EtatDonnees(::EtatDonnees& etat)
{
    etat = {};
    CTracer* tracer = GetTracer();
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const int granularite =
        passeVue ? m_pScanner->Donne_GestionDonnees()->Donne_Granularite(Masque(), passeVue->Donne_Type())
                 : static_cast<int>(GRANULARITE_DEFAUT);
    std::uint32_t lecture = 0;
    if (!m_pScanner->GEN_Status_EtatLectureDataScan(CANAL_RGB, &lecture))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    // State 3 ends the acquisition as well as reporting an error, unlike a failed status call,
    // which leaves m_bFlagTermine as it was.
    if (lecture == 3)
    {
        m_bFlagTermine = true;
        etat.dwErreur = GS_ERROR_SW_HARDWARE_NOTIFICATION;
        return;
    }
    if (lecture != 1 && lecture != 2)
        return;
    std::uint32_t pret = 0;
    if (!m_pScanner->GEN_Status_TailleDataScan(CANAL_RGB, &pret))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    if (pret < 1)
        return;
    TraceDebug(tracer, ORIGINE_DATA, __FILE__, __LINE__, "RGB - dwTailleTransfert = %d\n", pret);
    std::uint32_t libre = 0;
    // The colour channel's free memory: less than what waits to be read means it overflowed.
    if (!m_pScanner->GEN_Status_ScanPhoto(CANAL_RGB, &libre))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    if (libre < pret)
    {
        etat.dwErreur = GS_ERROR_RECOVERABLE_OVERFLOW;
        return;
    }
    // The last chunk shrinks to what is left. For 2,500,000 bytes with a granularity of 1,048,576,
    // the reads are two full chunks and then 402,848 bytes; without this bound the end of the
    // photo would wait for bytes outside its window.
    const std::uint32_t reste = m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille - m_dwOffsetDejaTransfere;
    const std::uint32_t morceau =
        std::min(static_cast<std::uint32_t>(granularite > 0 ? granularite : GRANULARITE_DEFAUT), reste);
    if (pret >= morceau)
    {
        etat.dwTailleTransfert = morceau;
        return;
    }
    // An incomplete chunk: give the scanner the time to acquire it twice, counted from its last pause.
    if (m_bAttentePartielle || EstScannerEnPauseDepuis(m_DebutAttentePartielle))
    {
        m_bAttentePartielle = false;
        m_DebutAttentePartielle = GetTickCount64();
        return;
    }
    const std::uint32_t ligne = 4u * static_cast<std::uint32_t>(std::max(m_nPixelsParLigne, 1));
    // The setting acts as microseconds per line, since dividing by 1000 gives the milliseconds
    // compared with the tick count. For a chunk of 1,048,576 bytes, lines of 20,000 bytes and a
    // setting of 2000: 52 + 1 = 53 lines, 106 ms, doubled to 212 ms. The added line covers the
    // remainder of the division.
    const std::uint32_t delai =
        2u *
        ((morceau / ligne + 1u) * static_cast<std::uint32_t>(m_ParamPhoto.m_ConsignesPV.dwConsigne) / 1000u);
    if (GetTickCount64() < m_DebutAttentePartielle + delai)
        return;
    // The missing bytes never came: reading the chunk anyway would take whatever the memory holds
    // for the photo's data. While the scanner still acquires it holds the data back (the block is
    // read again); once it has ended, the data are lost.
    m_bAttentePartielle = true;
    TraceWarning(tracer, ORIGINE_DATA, __FILE__, __LINE__,
                 "HACK: on force la récupération des données (timeout = %dms)", delai);
    TraceError(tracer, ORIGINE_DATA, __FILE__, __LINE__, "RGB - %d octets prets sur %d attendus (etat %d)",
               pret, morceau, lecture);
    etat.dwErreur = lecture == 1 ? GS_ERROR_RECOVERABLE_OVERFLOW : GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE;
}

// Expects the state just filled by EtatDonnees; a size of 0 makes the call do nothing.
void CDonneesPhotoScan::LectureDonnees(::EtatDonnees& etat)
{
    const std::uint32_t n = etat.dwTailleTransfert;
    if (n == 0)
        return;
    CTracer* tracer = GetTracer();
    const DWORD debut = GetTickCount();
    // Re-arms the partial wait, so the next incomplete chunk gets a full delay of its own.
    m_bAttentePartielle = true;
    const std::uint32_t taille = m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille;
    if (!m_pBufferRGB)
    {
        m_pBufferRGB = CReserveBuffers::Prend(ReserveCouleur(), taille);
        // The reads fill it whole: its pages in place at once, not one fault at a time inside the reads
        // (a buffer the reserve kept has them already).
        MetPagesEnPlace(m_pBufferRGB->Donne_Donnees(), taille);
        TraceDebug(tracer, "ScanThread", __FILE__, __LINE__, "Allocation pour la photo %p",
                   static_cast<void*>(this));
    }
    // Comparing n with the remaining room, after checking the offset, avoids an unsigned sum that
    // could wrap. It must stay ahead of the read, which writes straight into the buffer at the
    // offset.
    if (m_dwOffsetDejaTransfere > taille || n > taille - m_dwOffsetDejaTransfere)
    {
        TraceError(tracer, ORIGINE_DATA, __FILE__, __LINE__,
                   "------====| TROP DE DONNEES   :: OVERFLOW PROBABLE |====------\n");
        m_bFlagTermine = true;
        return;
    }
    if (!m_pScanner->GEN_Status_LectureDataScan(m_pBufferRGB->Donne_Donnees() + m_dwOffsetDejaTransfere, n,
                                                CANAL_RGB))
    {
        etat.dwErreur = GS_ERROR_SW_COMMUNICATION;
        return;
    }
    m_pScanProcess->AjouteLu(static_cast<std::int32_t>(n));
    // The client receives the block size in whole kilobytes and the elapsed milliseconds, which
    // include the buffer's allocation on the first read.
    m_pScanner->PostMessageClient(UM_BLOCK_READ, n / 1024, GetTickCount() - debut);
    TraceDebug(tracer, ORIGINE_DATA, __FILE__, __LINE__,
               "RGB - EtatDonnees.dwTailleTransfert = %d - m_dwOffsetDejaTransfere   = %d\n", n,
               m_dwOffsetDejaTransfere);
    // The offset advances only after a successful read, so a failed block leaves it in place and
    // the next read writes over the same bytes.
    m_dwOffsetDejaTransfere += n;
    if (m_dwOffsetDejaTransfere >= taille)
        m_bFlagTermine = true;
}

bool CDonneesPhotoScan::TermineAcquisition()
{
    if (!m_pBufferRGB || m_dwOffsetDejaTransfere < m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille)
    {
        // The read ended before the photo's last byte (the scanner reported an error): what the
        // buffer holds is not the photo, it is neither treated nor saved.
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Photo %d incomplète : %d octets sur %d",
                   m_nIndex, m_dwOffsetDejaTransfere, m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille);
        // An error already recorded by the scanner is more precise than this general one, so it is
        // kept.
        if (m_pScanner->GetGS_Error() == GS_ERROR_NONE)
            m_pScanner->SetGS_Error(GS_ERROR_SW_HARDWARE_NOTIFICATION, GS_ACTION_NONE);
        return false;
    }
    if (m_pScanner->Donne_UtiliseSpk())
    {
        if (CCodeurBloc* codeur = m_pScanProcess->Donne_CodeurDePhoto(m_nIndex))
        {
            // The lock is held while the vector is emptied and refilled, so code taking the same
            // lock does not see it half loaded.
            const auto garde = codeur->Verrouille();
            codeur->Donne_Vecteur()->Libere();
            if (!codeur->Donne_Vecteur()->AcquisitionDonnees(m_pScanner, true))
            {
                TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "AcquisitionDonnees() failed");
                m_pScanner->SetGS_Error(GS_ERROR_SW_COMMUNICATION, GS_ACTION_NONE);
                return false;
            }
        }
    }
    // Runs after the encoder data have been fetched and before queuing, so a photo that fails here
    // is not handed on for treatment.
    if (!GestionSumG())
    {
        // The data were partly shifted: what the photo holds is not the film any more.
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Photo %d non recalée : abandonnée", m_nIndex);
        m_pScanner->SetGS_Error(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, GS_ACTION_NONE);
        return false;
    }
    TraceDebug(GetTracer(), "", __FILE__, __LINE__, "m_pManager->AjoutePhotoATraiter(%d/%d)\n",
               m_nNumeroAcquisition, m_nIndex);
    m_pManager->AjoutePhotoATraiter(this);
    return true;
}

bool CDonneesPhotoScan::TraitementDonnees()
{
    return TermineAcquisition();
}

void CDonneesPhotoScan::CopieBufferDonnees(const CBufferOctets& source)
{
    const std::uint32_t taille = m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille;
    if (!m_pBufferRGB || m_pBufferRGB->Donne_Taille() != taille)
        m_pBufferRGB = CReserveBuffers::Prend(ReserveCouleur(), taille);
    // The copy stops at the smaller of the two sizes, so it neither reads past the source nor
    // writes past this photo's buffer. The transfer offset is left unchanged.
    std::copy_n(source.Donne_Donnees(), std::min(taille, source.Donne_Taille()),
                m_pBufferRGB->Donne_Donnees());
}
