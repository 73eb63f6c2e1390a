// The start operations of the prescan, scan and reframing cycles that the worker runs.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <unistd.h>

#include "carriers/PasseVue.h"
#include "link/TextesGS.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/NomsImages.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_MODE = "ScanMode";
constexpr std::uint8_t MODE_PRESCAN = 9;
constexpr std::uint8_t MODE_SCAN = 10;
constexpr const char* REFUS_PRESCAN = "Prescan / Cycle en cours, impossible d'en relancer un nouveau";
constexpr const char* REFUS_SCAN = "Scan / Cycle en cours, impossible d'en relancer un nouveau";
constexpr const char* REFUS_CADRAGE =
    "RecalculateFraming() / Cycle en cours, impossible d'en relancer un nouveau";
// These are carrier types as CPasseVue::Donne_Type() gives them; the table in OuvreOrdreAnalyse()
// shows that 2 is the 120 carrier. Where no carrier is present, the code below uses -1, which
// matches none of them.
constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_DIAPO = 3;

// The folder of the scanned photos exists, made if need be, and takes new files: checked before the film
// moves, so that a scan never runs for photos it cannot save.
bool DossierImagesUtilisable(const std::string& dossier)
{
    // The result of the creation is not tested here: what counts is whether a directory stands at
    // that path afterwards. The error_code overloads report failure through the code instead of
    // throwing, so a bad path ends as a plain false.
    std::error_code erreur;
    std::filesystem::create_directories(dossier, erreur);
    // Adding a file to a directory takes both write and search permission on it, hence the two
    // flags together.
    return std::filesystem::is_directory(dossier, erreur) && ::access(dossier.c_str(), W_OK | X_OK) == 0;
}

} // namespace

// Gate shared by the start operations below, each of which holds m_VerrouCycles when calling it,
// so that no other start can slip in between this test and DemarreCycle(). A busy or absent worker
// is only traced and leaves the GS error as it was. A failed error read or a scanner still in
// error also posts a GS error. The worker is tested first, so the device is not queried for its
// error while a cycle runs.
bool CScannerTq4400::PeutDemarrer(const char* refus)
{
    CTracer* tracer = GetTracer();
    if (!m_pThread || m_pThread->EstCycleEnCours())
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "%s", refus);
        return false;
    }
    bool corrige = false;
    if (!GetScannerErrorCorrected(&corrige))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GetScannerErrorCorrected() failed");
        PostError(GS_ERROR_SW_COMMUNICATION, 0);
        return false;
    }
    if (!corrige)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GetScannerErrorCorrected() returned %d", 0);
        PostError(GS_ERROR_SW_HARDWARE_NOTIFICATION, 0);
        return false;
    }
    return true;
}

// Relies on PeutDemarrer() having accepted the start, since that is what rules out a null
// m_pThread.
void CScannerTq4400::AjoutePhoto(SPhotoDemandee photo)
{
    m_pThread->AjoutePhoto(photo);
}

// Opens the analysis order for the film about to be read, from the media setting and the current
// carrier. An order left open by an earlier prescan is closed first. False means that the analysis
// library refused the order, and Prescan() then gives up.
bool CScannerTq4400::OuvreOrdreAnalyse()
{
    bool ouvert = false;
    if (m_InterfaceAnalyse.IsOrderOpened(&ouvert) && ouvert)
    {
        GIACloseOrderParam fermeture{};
        m_InterfaceAnalyse.CloseOrder(&fermeture);
    }
    const int media = Donne_Media();
    static constexpr int DOCUMENTS[4] = {0, 2, 1, 3}; // carrier types 0 135, 1 APS, 2 120, 3 slide
    // The atomic is read once, so the null test and the call apply to the same pointer even if the
    // carrier watch changes the member in between.
    const CPasseVue* passeVue = m_pPasseVueCourante;
    const int type = passeVue ? passeVue->Donne_Type() : -1;
    // Media 1 to 3 become 0 to 2, and the carrier type goes through the table. With media 2 and an
    // APS carrier (type 1) the order is {1, 2}; with a 120 carrier (type 2) it is {1, 1}. Any
    // value out of range, or no carrier, falls back to 0.
    GIAOpenOrderParam ordre{media >= 1 && media <= 3 ? media - 1 : 0,
                            type >= 0 && type <= 3 ? DOCUMENTS[type] : 0};
    return m_InterfaceAnalyse.OpenOrder(&ordre);
}

// Prepares a prescan, then takes one of two routes: a DX pass queued here as a PrePrescan photo,
// or the ordinary prescan through LancePrescan(). The latter locks m_VerrouCycles again on the
// same thread, so that lock has to stay re-entrant.
bool CScannerTq4400::Prescan(const _GIAInterface* analyse)
{
    const std::lock_guard verrou(m_VerrouCycles);
    CTracer* tracer = GetTracer();
    if (!analyse)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Pas d'interface d'analyse d'image");
        return false;
    }
    m_InterfaceAnalyse = CInterfaceAutoBalance(*analyse);
    // PeutDemarrer() repeats this test, but ReinitialiseScanProcess() comes before it and must
    // neither touch a running cycle nor go through a null worker.
    if (!m_pThread || m_pThread->EstCycleEnCours())
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "%s", REFUS_PRESCAN);
        return false;
    }
    // The worker's carrier watch may drop the carrier meanwhile: this prescan goes on with the one it saw.
    CPasseVue* const passeVue = m_pPasseVueCourante;
    if (!passeVue)
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "Pas de passe vue : pas de prescan");
        return false;
    }
    m_pThread->ReinitialiseScanProcess();
    if (!PeutDemarrer(REFUS_PRESCAN))
        return false;

    const int type = passeVue->Donne_Type();
    // The encoder calibration reads APS film as a strip; the other calibration acquisitions keep the strip
    // the service program asked for (the RGB/IR run); an ordinary prescan undoes it.
    const bool bandeDemandee = m_nModeAcquisition != 0 && m_bForceAPSEnBande;
    // With APS film, mode 1 sets the strip flag whatever it was, while mode 2 only keeps a flag
    // already set. In mode 0, or with another carrier, the flag is cleared, so a strip request
    // does not outlive the calibration.
    if (type == TYPE_APS && (m_nModeAcquisition == 1 || bandeDemandee))
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                     "APS + CALIBRATION : Affecte_bForceAPSEnBande(true)");
        m_bForceAPSEnBande = true;
    }
    else
    {
        if (m_bForceAPSEnBande)
            TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                         "Affecte_bForceAPSEnBande(false) après APS + CALIBRATION)");
        m_bForceAPSEnBande = false;
    }
    // The previous film's error, minimum densities and bar code are wiped before either route, so
    // nothing read from it can be taken for this film's.
    SetGS_Error(0, 0);
    m_DMin = {};
    m_BarCodeInfo = {};
    m_pThread->EffaceDescripteurImage();
    if (!OuvreOrdreAnalyse())
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__,
                     "SetGSError(GS_ERROR_SW_IMAGE_PROCESSING,GS_ACTION_HW_RUN_CANCEL_OPERATION)");
        PostError(GS_ERROR_SW_IMAGE_PROCESSING, GS_ACTION_HW_RUN_CANCEL_OPERATION);
        return false;
    }
    if (m_nModeAcquisition == 1)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Calibration du codeur [prescan == prescan sans DX]");
        return LancePrescan();
    }

    bool passeDX = true;
    if (type == TYPE_135 && (Donne_Media() == 2 || Donne_Media() == 3))
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                  "Film 135 B&W ou POSITIF : pas de cycle de détection de code barre");
        passeDX = false;
    }
    Affecte_TailleDocumentDetectee(0);
    // The DX pass needs three agreements: the film kind, the carrier and the settings. If one is
    // missing, the ordinary prescan starts at once.
    if (!passeDX || !passeVue->EstPassageDXPossible() || !m_pGestionDonnees->EstCycleDx())
        return LancePrescan();

    Affecte_CycleDxEnCours(true);
    // The mask is kept in a member because LancePrescan() needs it later to know how the DX pass
    // was made. If it is 4, the resolution code becomes 4 here; for 135 and APS film,
    // LancePrescan() then finds the 4, sets the mask to 8 and puts the code back to 3.
    m_nMasqueResolutionPrescan = Donne_MasqueResolution();
    if (m_nMasqueResolutionPrescan == 4)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Le Prescan DX est fait en PRESCAN MR");
        m_nResolution = 4;
    }
    GEN_Control_Mode(MODE_PRESCAN);
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "MODE_SCANNER_DO_PRESCAN");
    LibereDocuments();
    VerifieResolution120();
    m_pThread->Affecte_OptionTaille(Donne_TailleDocument() == 1 ? 2 : 0);
    // The collection is emptied before the new photo is added, otherwise requests left from an
    // earlier cycle would run along with it.
    m_pThread->VideCollection();
    AjoutePhoto({eTypePhoto::PrePrescan, 0, 0, false, false, {}});
    return m_pThread->DemarreCycle();
}

// Starts the ordinary prescan, either directly from Prescan() or on its own after a DX pass. It
// therefore takes the lock and checks the scanner itself instead of counting on its caller, and
// drops the DX flag once the start is accepted.
bool CScannerTq4400::LancePrescan()
{
    const std::lock_guard verrou(m_VerrouCycles);
    CTracer* tracer = GetTracer();
    if (!PeutDemarrer(REFUS_PRESCAN))
        return false;
    Affecte_CycleDxEnCours(false);
    GEN_Control_Mode(MODE_PRESCAN);
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "MODE_SCANNER_DO_PRESCAN");
    LibereDocuments();
    const CPasseVue* passeVue = m_pPasseVueCourante;
    const int type = passeVue ? passeVue->Donne_Type() : -1;
    if ((type == TYPE_135 || type == TYPE_APS) && m_nMasqueResolutionPrescan == 4)
    {
        m_nMasqueResolutionPrescan = 8;
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Le prescan normal se fait en HR (DX fait en MR)");
        m_nResolution = 3;
    }
    VerifieResolution120();
    m_pThread->Affecte_OptionTaille(Donne_TailleDocument() == 1 ? 2 : 0);
    m_pThread->VideCollection();
    SetGS_Error(0, 0);
    AjoutePhoto({eTypePhoto::Prescan, 0, 0, false, false, {}});
    return m_pThread->DemarreCycle();
}

std::optional<std::string> CScannerTq4400::DefautNomsDuScan(const noms_images::SNomsScan& noms) const
{
    // From the number the folder was made for to the largest this scan writes.
    int dernier = 0;
    // Indexes rise, so the last selected one met is the largest. With a first number of 10 and
    // documents 1 and 4 selected, names are checked up to 14. The encoder calibration writes a
    // single photo at index 0, so its upper bound is the first number itself.
    if (m_nModeAcquisition != 1)
        for (std::size_t index = 0; index < m_vPhotosPrescan.size(); ++index)
            if (m_vPhotosPrescan[index]->bSelectionne)
                dernier = static_cast<int>(index);
    // The sum is made in long long because a large first number plus an index could overflow an
    // int.
    return noms_images::DefautNoms(noms.motif, noms_images::NUMERO_MIN,
                                   static_cast<long long>(dernier) + noms.indexPremier);
}

// Checks the names and the folder, then queues one request per selected document, or two for a
// slide with infrared, and starts the worker. The refusals come before the device changes mode and
// before the worker's collection is emptied, so a refused scan leaves both as they were.
bool CScannerTq4400::Scan()
{
    const std::lock_guard verrou(m_VerrouCycles);
    CTracer* tracer = GetTracer();
    if (!PeutDemarrer(REFUS_SCAN))
        return false;
    // The scan's names, taken once: its photos are checked and named from this copy whatever pattern or first
    // number the host sets while it runs (those are for the next scan).
    const auto noms = std::make_shared<const noms_images::SNomsScan>(Donne_NomsImages());
    // Two photos given one file: one would overwrite the other while the scan reported both saved. The
    // encoder calibration scans one photo whatever the selection.
    const auto commun =
        m_nModeAcquisition == 1 ? std::optional<std::string>() : CheminCommunADeuxDocuments(*noms);
    if (commun)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Scan / deux photos auraient le même fichier : %s",
                   commun->c_str());
        PostError(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, 0);
        return false;
    }
    if (const auto defaut = DefautNomsDuScan(*noms))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "Scan / photos sans nom de fichier possible (%s) : %s", defaut->c_str(),
                   noms->motif.c_str());
        PostError(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, 0);
        return false;
    }
    if (!DossierImagesUtilisable(noms->dossier))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Scan / dossier des images inutilisable : %s",
                   noms->dossier.c_str());
        PostError(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, 0);
        return false;
    }
    {
        // The names are published only once the checks have passed, so a refused scan leaves those
        // of the previous scan in place. This is the names' own mutex, held just for the
        // assignment, and it is distinct from the cycle lock held above.
        const std::lock_guard verrou(m_VerrouNoms);
        m_pNomsScan = noms;
    }
    GEN_Control_Mode(MODE_SCAN);
    TraceDebug(tracer, ORIGINE_MODE, __FILE__, __LINE__, "MODE_SCANNER_DO_SCAN");
    m_pThread->Affecte_OptionTaille(0);
    m_pThread->VideCollection();
    Affecte_BufferPrescan(nullptr);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "SetGS_Error(GS_ERROR_NONE)");
    SetGS_Error(0, 0);
    VerifieResolution120();

    const int type = Donne_TypePasseVue();
    const ConsignesPV consignes = m_pGestionDonnees->Donne_ConsignesPV(Donne_MasqueResolution(), type);
    // Counts requests in the order they are queued, apart from the document index. With four
    // documents, 0, 2 and 3 selected and the outward direction, indexes 3, 2 and 0 get orders 0, 1
    // and 2.
    int ordre = 0;
    if (m_nModeAcquisition == 1)
        AjoutePhoto({eTypePhoto::ScanCodeur, 0, ordre++, false, false, {}});
    else
    {
        const bool exterieur = consignes.dwDirection == 1;
        if (exterieur)
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "MT_DIRECTION_EXTERIEUR");
        else
            TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "MT_DIRECTION_INTERIEUR");
        const int nb = Donne_NbDocuments();
        for (int k = 0; k < nb; ++k)
        {
            // In the outward direction the documents are taken from last to first: with nb = 4, k
            // = 0 gives index 3.
            const int index = exterieur ? nb - 1 - k : k;
            if (!m_vPhotosPrescan[index]->bSelectionne)
                continue;
            // A slide with infrared is queued twice under the same index, with consecutive orders;
            // the second request differs only by its flag. Clearing m_bUtiliseSpk changes the
            // setting itself, not a local copy, so it stays off after this scan until something
            // sets it again.
            if (exterieur && m_nTypePasseVueCalibre == TYPE_DIAPO && m_bUtiliseSpk)
            {
                AjoutePhoto({eTypePhoto::ScanIRDiapo, index, ordre++, false, false, {}});
                AjoutePhoto({eTypePhoto::ScanIRDiapo, index, ordre++, false, true, {}});
                // The documents after the pair are scanned without infrared.
                m_bUtiliseSpk = false;
                CTL_LampeVoltageMedia(false);
                continue;
            }
            AjoutePhoto(
                {m_bUtiliseSpk ? eTypePhoto::ScanIR : eTypePhoto::Scan, index, ordre++, false, false, {}});
        }
        // Play in the transmission is compensated only for the outward direction, and before the
        // worker starts.
        if (exterieur)
            MT_Compensation_Jeu(m_pGestionDonnees->Donne_TransmissionPlay(type));
    }
    // Each document gives up its prescan image, selected or not, but stays in the collection
    // because the queued requests refer to it by index.
    for (auto& document : m_vPhotosPrescan)
        document->LibereImage();
    return m_pThread->DemarreCycle();
}

// Cuts the strip kept from the prescan into documents again, without a new acquisition request. A
// manual reframing may start from an empty document list, an automatic one may not; both need the
// strip's pixels in m_BufferComplet.
bool CScannerTq4400::RecalculateFraming(bool manuel)
{
    const std::lock_guard verrou(m_VerrouCycles);
    CTracer* tracer = GetTracer();
    if (!PeutDemarrer(REFUS_CADRAGE))
        return false;
    if (m_vPhotosPrescan.empty() && !manuel)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "m_vPhotosPrescan.size() == 0");
        PostError(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, 0);
        return false;
    }
    if (!m_BufferComplet.pPixels)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "m_BufferComplet.pBuffer == NULL");
        PostError(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, 0);
        return false;
    }
    m_pThread->VideCollection();
    m_pThread->Affecte_OptionTaille(1);
    AjoutePhoto({eTypePhoto::Decoupeur, 0, 0, manuel, false, {}});
    return m_pThread->DemarreCycle();
}

// Cuts the kept strip at positions given by the caller: nb pairs laid flat, begin then end, so the
// array must hold 2 * nb values. They are copied, so the caller's array is not needed after the
// return. A null array gives an empty list of pairs, and the cycle still starts.
bool CScannerTq4400::Affecte_PositionsFrames(int nb, const std::int32_t* positions)
{
    const std::lock_guard verrou(m_VerrouCycles);
    CTracer* tracer = GetTracer();
    if (!PeutDemarrer(REFUS_CADRAGE))
        return false;
    if (!m_BufferComplet.pPixels)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "m_BufferComplet.pBuffer == NULL");
        PostError(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, 0);
        return false;
    }
    m_pThread->VideCollection();
    m_pThread->Affecte_OptionTaille(3);
    std::vector<std::pair<int, int>> paires;
    for (int i = 0; positions && i < nb; ++i)
        paires.emplace_back(positions[2 * i], positions[2 * i + 1]);
    // Pairs are ordered by begin, then by end, so the caller may give them in any order: {500,
    // 900, 0, 400} becomes (0, 400), (500, 900).
    std::sort(paires.begin(), paires.end());
    const int longueur = m_BufferComplet.dwHauteur;
    // Each pair lies on the strip, begin before end.
    for (const auto& [debut, fin] : paires)
        if (debut < 0 || debut > fin || fin >= longueur)
            return false;
    SPhotoDemandee photo{eTypePhoto::DecoupeurPositions, 0, 0, false, false, std::move(paires)};
    AjoutePhoto(std::move(photo));
    return m_pThread->DemarreCycle();
}
