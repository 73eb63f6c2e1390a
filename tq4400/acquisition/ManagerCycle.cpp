// Cycle set-up and block commands of the photo data manager.
#include <algorithm>
#include <cstdlib>

#include "acquisition/DonneesPhotoScan.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "carriers/PasseVue.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurSumG.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_BLOC = "ScanBloc";
constexpr const char* ORIGINE_MODE = "ScanMode";
constexpr int TYPE_APS = 1;
constexpr int TYPE_DIAPO = 3;
constexpr int MAX_LIGNES_PRESCAN = 32000;
constexpr std::uint8_t MODE_CALIBRATION = 7;

// Length of a window whichever way it runs: 1000 to 4000 and 4000 to 1000 both give 3000.
std::uint32_t Longueur(const SFenetreAcquisition& f)
{
    return static_cast<std::uint32_t>(std::abs(f.dwFin - f.dwDebut));
}

} // namespace

// Prepares a cycle once its photos are in m_vCollection. The order matters: the photos are
// initialised first, blocks are then built from them, and the LBA and the total size are computed
// from the blocks. Any failing step returns false and leaves the later ones undone.
bool CManagerDonneesPhoto::InitialiseScan()
{
    CTracer* tracer = GetTracer();
    if (!m_pScanner->Donne_PasseVueCourante())
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "[InitialiseScan] Pas de passe vue !!!");
        return false;
    }
    const int type = TypePasseVue();
    const int masque = Masque();
    if (EstModeScanSimule())
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "[InitialiseScan] -> m_bModeScanSimule == true");
        // A new framing reads nothing from the scanner, whatever the resolution: its one photo is laid in a
        // block all the same, or the worker would wait for ever for a current photo.
        for (const auto& photo : m_vCollection)
            if (!photo->Initialise())
                return false;
        ConstruitBlocsPrescan(type);
        CalculeLBA();
        return true;
    }
    // A real cycle needs at least one photo; ConstruitBlocsScan reads the first one without
    // testing for it.
    if (m_vCollection.empty())
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "m_vCollection.empty()");
        m_pScanner->SetGS_Error(0xC00B, 0x8001);
        return false;
    }
    m_pScanner->CPU_Monitor_SDTR();
    if (CVecteurSumG* sumG = m_ScanProcess.Donne_VecteurSumG())
        sumG->Raz(masque);
    // The scanner is put in calibration mode before the photos are initialised, and the lamp is
    // set and awaited after them.
    m_pScanner->GEN_Control_Mode(MODE_CALIBRATION);
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "MODE_SCANNER_DO_CALIBRATION");
    for (const auto& photo : m_vCollection)
        if (!photo->Initialise())
            return false;
    if (!m_pScanner->CTL_LampeVoltageMedia(true))
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "CTL_LampeVoltageMedia() failed");
        return false;
    }
    if (!m_pScanner->Lamp_WaitSteady())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Lamp_WaitSteady() timeout)");
        m_pScanner->SetGS_Error(0xC005, 0);
        return false;
    }
    // Catches an error recorded on the scanner during the steps above even though each of them
    // reported success.
    if (m_pScanner->GetGS_Error() != 0)
        return false;
    bool blocs = false;
    if (EstScan())
    {
        // Slides get one photo per block. Other carriers get as many as the scanner's memory
        // holds, and at least one, so that a count of 0 still allows a block.
        const int maxPhotos =
            type == TYPE_DIAPO ? 1 : std::max(m_pScanner->Donne_NbPhotosEnMemoire(masque, type), 1);
        blocs = ConstruitBlocsScan(maxPhotos, type, masque);
    }
    else
        blocs = ConstruitBlocsPrescan(type);
    if (!blocs)
        return false;
    CalculeLBA();
    CalculeTailleTotale();
    // The buffers serve scan photos, so a prescan leaves them at their present size.
    if (EstScan())
        DimensionneRoute();
    const ParamDMA dma = m_pScanner->Donne_GestionDonnees()->Donne_ParamDMA(masque, type);
    if (!m_pScanner->DMA_Control_TransfertSRAM(&dma))
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "DMA_Control_TransfertSRAM() failed");
        return false;
    }
    return true;
}

// Sizes the working buffers for the largest photo of the cycle. Each size is a maximum taken by
// itself, so the colour size may come from one photo and the infrared size from another; photos
// that are not scan photos are passed over.
void CManagerDonneesPhoto::DimensionneRoute()
{
    std::size_t couleur = 0;
    std::size_t infrarouge = 0;
    std::size_t jpeg = 0;
    std::size_t plans = 0;
    std::size_t rendu = 0;
    for (const auto& photo : m_vCollection)
        if (const auto* scan = dynamic_cast<const CDonneesPhotoScan*>(photo.get()))
        {
            const SParamPhotoScan& param = scan->Donne_ParamPhoto();
            couleur = std::max<std::size_t>(couleur, param.Fenetre[CANAL_RGB].dwTaille);
            infrarouge = std::max<std::size_t>(infrarouge, param.Fenetre[CANAL_IR].dwTaille);
            jpeg = std::max(jpeg, scan->Donne_TailleMaxJpeg());
            plans = std::max(plans, scan->Donne_NbValeursPlans());
            rendu = std::max(rendu, scan->Donne_TailleRendu());
        }
    m_ReserveCouleur.Dimensionne(couleur);
    m_ReserveInfrarouge.Dimensionne(infrarouge);
    m_ReserveJpeg.Dimensionne(jpeg);
    m_ReserveRendu.Dimensionne(rendu);
    // Kept from scan to scan, unless far larger than this one needs.
    CImage3x16Planar::Valeurs& valeurs = m_ImagePlanar.valeurs;
    // Frees the plane memory when it is more than about twice the need, by swapping with an empty
    // vector that has the same allocator. For a need of 40 million values, a capacity of 100
    // million is released and one of 70 million is kept.
    if (valeurs.capacity() / 2 > plans)
        CImage3x16Planar::Valeurs(valeurs.get_allocator()).swap(valeurs);
    if (valeurs.capacity() < plans)
    {
        // Emptied first so that reserve has no old values to copy into the new memory.
        valeurs.clear();
        valeurs.reserve(plans);
    }
}

// Lays out the photos of a prescan or of a simulated scan, with one photo per block and 32000
// lines at most. It reports success in all cases, which gives it the same form as
// ConstruitBlocsScan for the caller.
bool CManagerDonneesPhoto::ConstruitBlocsPrescan(int typePasseVue)
{
    m_PhotoBlocManager.New(1, PasParLigne(Masque()), MAX_LIGNES_PRESCAN, &m_ScanProcess, typePasseVue);
    for (const auto& photo : m_vCollection)
        m_PhotoBlocManager.AjoutePrescan(photo.get());
    TraceDebug(GetTracer(), ORIGINE_BLOC, __FILE__, __LINE__, "@@@ NB BLOCS = %d\n",
               m_PhotoBlocManager.Count());
    return true;
}

// Works out how many lines fit in the scanner's colour and infrared memories, then shares the
// photos out into blocks within that limit. It fails only when one of the two sizes cannot be
// read.
bool CManagerDonneesPhoto::ConstruitBlocsScan(int maxPhotos, int typePasseVue, int masque)
{
    CTracer* tracer = GetTracer();
    std::uint32_t octetsRGB = 0;
    std::uint32_t octetsIR = 0;
    if (!m_pScanner->GEN_Status_ScanPhoto(0, &octetsRGB))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Status_ScanPhoto(RGB) failed");
        return false;
    }
    if (!m_pScanner->GEN_Status_ScanPhoto(1, &octetsIR))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Status_ScanPhoto(IR) failed");
        return false;
    }
    // The line width of the first photo is used for the whole cycle.
    const int pixels = m_pScanner->GEN_Donne_NbPixelsParLigne(
        m_vCollection.front()->Donne_ParamPhoto().m_TimingsCCD, masque);
    // A line window the scanner cannot hold gives no line at all rather than a division by zero.
    const std::uint32_t p = pixels > 0 ? static_cast<std::uint32_t>(pixels) : 0;
    // A colour pixel takes four bytes and an infrared one takes one. The smaller line count rules,
    // since a block must fit in both memories: with 2000 pixels per line, 8000000 colour bytes
    // hold 1000 lines and 1600000 infrared bytes hold 800, so the limit is 800.
    const std::uint32_t lignesRGB = p ? (octetsRGB / 4) / p : 0;
    const std::uint32_t lignesIR = p ? octetsIR / p : 0;
    const std::uint32_t maxLignes = std::min(lignesRGB, lignesIR);
    // The count is capped at the largest int before the cast, so that it cannot turn negative.
    m_PhotoBlocManager.New(maxPhotos, PasParLigne(masque),
                           static_cast<int>(std::min<std::uint32_t>(maxLignes, 0x7FFFFFFF)), &m_ScanProcess,
                           typePasseVue);
    for (const auto& photo : m_vCollection)
        m_PhotoBlocManager.Ajoute(photo.get());
    TraceDebug(tracer, ORIGINE_BLOC, __FILE__, __LINE__, "@@@ NB BLOCS = %d\n", m_PhotoBlocManager.Count());
    return true;
}

// Computes where each photo's data lie within its block. The blocks must be complete, because the
// positions depend on the block's whole window.
void CManagerDonneesPhoto::CalculeLBA()
{
    m_ScanProcess.DimensionneLBA(Donne_NbPhotos());
    const int pas = PasParLigne(Masque());
    // Runs on across the blocks, so entry n belongs to the nth photo in block order and not to a
    // position within one block.
    int n = 0;
    for (int b = 0; b < m_PhotoBlocManager.Count(); ++b)
    {
        const CPhotoBloc* bloc = m_PhotoBlocManager.Donne_Bloc(b);
        const auto [debutBloc, finBloc] = Donne_FenetreBloc(CANAL_RGB, b);
        bool reference = false;
        std::int32_t refDebut = 0;
        std::int32_t refFin = 0;
        for (int i = 0; i < bloc->Donne_NbPhotos() && n < m_ScanProcess.Donne_NbLBA(); ++i, ++n)
        {
            const SParamPhotoScan& param = bloc->Donne_Photo(i)->Donne_ParamPhoto();
            const SFenetreAcquisition& p = param.Fenetre[CANAL_RGB];
            // The first photo of each block sets the reference for all the photos in it. With a
            // block from 1000 to 5000 and a first photo 1500 long, refDebut is 1000 and refFin is
            // 3500, the row where a photo of that length must start to end with the block.
            if (!reference)
            {
                reference = true;
                refDebut = debutBloc;
                refFin = finBloc - static_cast<std::int32_t>(Longueur(p));
            }
            m_ScanProcess.Calcule_LBA(n, debutBloc, finBloc, refDebut, refFin, p.dwDebut, p.dwFin,
                                      m_pScanner->GEN_Donne_NbPixelsParLigne(param.m_TimingsCCD, Masque()),
                                      param.m_ConsignesPV.dwDirection, pas);
            const SLba& lba = m_ScanProcess.Donne_LBA(n);
            TraceDebug(GetTracer(), ORIGINE_BLOC, __FILE__, __LINE__,
                       "LBA pour la photo %d : [RGB] %d [IR] %d [LIG] %d", n, lba.nOffsetRGB, lba.nOffsetIR,
                       lba.nOffsetLigne);
        }
    }
}

// Adds up the bytes to read for the colour windows of all photos, for use as the cycle's total.
void CManagerDonneesPhoto::CalculeTailleTotale()
{
    const int pas = PasParLigne(Masque());
    std::int64_t total = 0;
    for (int b = 0; b < m_PhotoBlocManager.Count(); ++b)
    {
        const CPhotoBloc* bloc = m_PhotoBlocManager.Donne_Bloc(b);
        for (int i = 0; i < bloc->Donne_NbPhotos(); ++i)
        {
            const SParamPhotoScan& param = bloc->Donne_Photo(i)->Donne_ParamPhoto();
            const int pixels = m_pScanner->GEN_Donne_NbPixelsParLigne(param.m_TimingsCCD, Masque());
            // Lines are the window length divided by the step per line, which must not be zero. A
            // length of 3000 at step 2 with 2000 pixels gives 1500 x 2000 x 4 = 12000000 bytes.
            // The sum is kept in 64 bits and capped at the 32-bit limit when stored.
            total += 4LL * pixels * (Longueur(param.Fenetre[CANAL_RGB]) / static_cast<std::uint32_t>(pas));
        }
    }
    m_ScanProcess.Affecte_TailleALire(static_cast<std::int32_t>(std::min<std::int64_t>(total, 0x7FFFFFFF)));
}

// Gives the empty window 0, 0 when there is no such block, so callers need not test for it.
std::pair<std::int32_t, std::int32_t> CManagerDonneesPhoto::Donne_FenetreBloc(int canal, int bloc) const
{
    const CPhotoBloc* b = m_PhotoBlocManager.Donne_Bloc(bloc);
    return b ? b->Donne_Fenetre(canal) : std::pair<std::int32_t, std::int32_t>{0, 0};
}

std::pair<std::int32_t, std::int32_t> CManagerDonneesPhoto::Donne_FenetreBlocCourant(int canal) const
{
    return Donne_FenetreBloc(canal, m_PhotoBlocManager.Donne_IndexBlocCourant());
}

// Describes the current block as if it were one large photo: settings from its first photo,
// windows from the block, sizes computed again. Without a current block, or with an empty one, it
// returns default parameters.
SParamPhotoScan CManagerDonneesPhoto::Donne_ParamBlocCourant() const
{
    SParamPhotoScan r;
    const CPhotoBloc* bloc = m_PhotoBlocManager.Donne_BlocCourant();
    if (!bloc || bloc->Donne_NbPhotos() == 0)
        return r;
    r = bloc->Donne_Photo(0)->Donne_ParamPhoto();
    const auto [debutRGB, finRGB] = Donne_FenetreBlocCourant(CANAL_RGB);
    const auto [debutIR, finIR] = Donne_FenetreBlocCourant(CANAL_IR);
    r.Fenetre[CANAL_RGB] = {debutRGB, finRGB, 0};
    r.Fenetre[CANAL_IR] = {debutIR, finIR, 0};
    const std::int32_t longueurRGB = finRGB - debutRGB;
    // An infrared window longer than the colour one is shortened from its start, keeping its end.
    // With colour from 1000 to 4000 and infrared from 900 to 4100, the infrared start moves to
    // 1100. An empty infrared window is left alone.
    if (finIR != debutIR && finIR - debutIR > longueurRGB)
    {
        const std::int32_t ancien = r.Fenetre[CANAL_IR].dwDebut;
        r.Fenetre[CANAL_IR].dwDebut = finIR - longueurRGB;
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__,
                  "Taille Buffer RGB < IR -> IR.debut = %d (ancien = %d)", r.Fenetre[CANAL_IR].dwDebut,
                  ancien);
    }
    const std::uint32_t pas = static_cast<std::uint32_t>(PasParLigne(Masque()));
    // A negative pixel count is raised to 0; cast to unsigned it would become a huge size.
    const auto pixels = static_cast<std::uint32_t>(
        std::max(m_pScanner->GEN_Donne_NbPixelsParLigne(r.m_TimingsCCD, Masque()), 0));
    r.Fenetre[CANAL_RGB].dwTaille = (Longueur(r.Fenetre[CANAL_RGB]) / pas) * pixels * 4;
    r.Fenetre[CANAL_IR].dwTaille = (Longueur(r.Fenetre[CANAL_IR]) / pas) * pixels;
    return r;
}

// Sends the scanner what it needs before the current block is read: the carrier's preparation,
// then the photo's parameters for a prescan or the calibration tables for a scan, and last the
// block's windows. A simulated scan succeeds without sending anything.
bool CManagerDonneesPhoto::EnvoieParametresSCSIBlocCourant()
{
    if (Simule("EnvoieParametresSCSIBlocCourant"))
        return true;
    CTracer* tracer = GetTracer();
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (!passeVue)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GS_ERROR_SW_FILM_CARRIER_MISSING");
        m_pScanner->SetGS_Error(0xC00F, 4);
        return false;
    }
    const SParamPhotoScan r = Donne_ParamBlocCourant();
    const int masque = Masque();
    if (!EstScan())
    {
        if (!passeVue->ActionBeforePrescan())
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ActionBeforePrescan() a échoué !");
            return false;
        }
        CDonneesPhoto* photo = PhotoCourante();
        if (!photo || !photo->EnvoieParametresSCSI())
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "EnvoieParametresSCSI() echoue pour photo %p",
                       static_cast<void*>(photo));
            return false;
        }
    }
    else
    {
        // The carrier's preparation is done once per scan, at the first block.
        if (m_PhotoBlocManager.Donne_IndexBlocCourant() == 0)
        {
            if (!passeVue->ActionBeforeScan())
            {
                TraceError(tracer, ORIGINE, __FILE__, __LINE__, "ActionBeforeScan() a échoué !");
                return false;
            }
            // Forgets the set left by an earlier cycle, so a first block that uses any set other
            // than 2 has its tables written again.
            m_nSetLutEcrit = 2;
            m_nSetDsnuCourant = 2;
        }
        const CPhotoBloc* bloc = m_PhotoBlocManager.Donne_BlocCourant();
        const int set = bloc && bloc->Donne_NbPhotos() ? bloc->Donne_Photo(0)->Donne_SetCalibration() : 0;
        // The tables are written only when the calibration set changes. Blocks using sets 0, 0, 1
        // cause two writes, at the first and third blocks.
        if (set != m_nSetLutEcrit)
        {
            m_nSetLutEcrit = set;
            CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
            const TripletDouble niveaux = gestion->Donne_NiveauxNoir(masque, set);
            const TripletDouble offsets = gestion->Donne_DensitesOffsetCourantes();
            const int pixels = m_pScanner->GEN_Donne_NbPixelsParLigne(r.m_TimingsCCD, masque);
            if (!m_pScanner->SRAM_Control_Ecriture_LutLog_NiveauxNoir(
                    m_pScanner->Donne_ParamLutNoir(), niveaux.data(), gestion->Donne_TableDsnu(masque, set),
                    offsets.data(), pixels))
            {
                TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                             "SRAM_Control_Ecriture_LutLog_NiveauxNoir() failed");
                return false;
            }
        }
    }
    TraceInfo(tracer, ORIGINE_BLOC, __FILE__, __LINE__,
              "--------------------------- Fenetres de bloc ----------------------------");
    TraceInfo(tracer, ORIGINE_BLOC, __FILE__, __LINE__, "ParamPhoto.Fenetre[RGB].dwDebut = %d",
              r.Fenetre[CANAL_RGB].dwDebut);
    TraceInfo(tracer, ORIGINE_BLOC, __FILE__, __LINE__, "ParamPhoto.Fenetre[RGB].dwFin = %d",
              r.Fenetre[CANAL_RGB].dwFin);
    TraceInfo(tracer, ORIGINE_BLOC, __FILE__, __LINE__, "ParamPhoto.Fenetre[IR].dwDebut = %d",
              r.Fenetre[CANAL_IR].dwDebut);
    TraceInfo(tracer, ORIGINE_BLOC, __FILE__, __LINE__, "ParamPhoto.Fenetre[IR].dwFin = %d",
              r.Fenetre[CANAL_IR].dwFin);
    TraceInfo(tracer, ORIGINE_BLOC, __FILE__, __LINE__,
              "--------------------------- ---------------- ----------------------------");
    // Sent last, for prescans and scans alike, with the windows of the whole block.
    if (!m_pScanner->GEN_Control_ScanPhoto(&r))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Control_ScanPhoto() failed");
        return false;
    }
    return true;
}

// Starts the scan movement for the current block. The scanner's error is cleared first so that an
// error read later belongs to this scan; the motor delta must be accepted before the start command
// is sent.
void CManagerDonneesPhoto::DebutScan()
{
    if (Simule("DebutScan"))
        return;
    CTracer* tracer = GetTracer();
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "SetGS_Error(GS_ERROR_NONE)");
    m_pScanner->SetGS_Error(0, 0);
    if (!m_pScanner->MT_Control_AjouteDelta(m_pScanner->Donne_GestionDonnees()->Donne_DeltaMoteur(Masque())))
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "MT_Control_AjouteDelta()");
        return;
    }
    // The pause flag is cleared once the scan has really started; after a failure it keeps its
    // value.
    if (!m_pScanner->GEN_Control_Scan())
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Control_Scan()");
    else
        m_bPauseEnvoyee = false;
}

// Brings the film into place before DebutScan. For a scan only APS film needs work, and only while
// it is in its cartridge; for a prescan the film is engaged unless the edge pass has already been
// done.
bool CManagerDonneesPhoto::PrepareDebutScan()
{
    if (Simule("PrepareDebutScan"))
        return true;
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "PrepareDebutScan DonneNbPhotosASauver=%d DonneNbPhotosATraiter=%d()", DonneNbPhotosASauver(),
               DonneNbPhotosATraiter());
    if (EstScan())
    {
        if (TypePasseVue() != TYPE_APS)
            return true;
        bool enCartouche = false;
        if (!EstEnCartouche(&enCartouche, ORIGINE))
            return false;
        if (enCartouche)
        {
            // The first block is handled apart: the positioning is told of it, and the perforation
            // search follows for that block alone.
            const bool premier = m_PhotoBlocManager.Donne_IndexBlocCourant() == 0;
            if (!GestionPositionFilmAPS(false, premier))
                return false;
            if (premier)
                RecherchePerfo(true);
        }
        return true;
    }
    if (!m_bDxFait)
    {
        if (!EngagementFilm())
            return false;
        // While a DX cycle is running the perforation search is skipped; otherwise its failure
        // stops the start.
        if (!m_pScanner->EstCycleDxEnCours() && !RecherchePerfo(false))
            return false;
    }
    return true;
}

// True while the scanner reports state 1 or 2. A failed status read also gives false, so a caller
// cannot tell it from a finished scan except by the trace.
bool CManagerDonneesPhoto::EstScanEnCours()
{
    if (EstModeScanSimule())
    {
        TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__, "EstScanEnCours -> m_bModeScanSimule == true");
        return false;
    }
    std::uint32_t enCours = 0;
    if (!m_pScanner->GEN_Status_ScanEnCours(&enCours))
    {
        TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__, "GEN_Status_ScanEnCours() failed");
        return false;
    }
    return enCours == 1 || enCours == 2;
}

// Lets the carrier act once the pass is over. With no carrier, or in a simulated scan, there is
// nothing to do and it succeeds.
bool CManagerDonneesPhoto::GestionFinScan()
{
    if (Simule("GestionFinScan"))
        return true;
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (!passeVue)
        return true;
    const int masque = Masque();
    // Masks are compared as whole values, not bit by bit: 1 and 2 end a scan, 4 and 8 a prescan,
    // and a combined mask such as 3 calls neither action.
    if (masque == 1 || masque == 2)
        return passeVue->ActionAfterScan();
    if (masque == 4 || masque == 8)
        return passeVue->ActionAfterPrescan();
    return true;
}
