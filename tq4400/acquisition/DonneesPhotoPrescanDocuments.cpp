/*
 * Turns the rebuilt picture band into the scanner's photo documents and fills them in. Decoupage
 * must run first: it picks a cutting by carrier and acquisition mode, and the frames found go to
 * m_vCadres, then through GestionDMin into the document list held by the scanner. The k-th
 * document and the k-th frame are taken as the same photo, so neither list may be reordered alone.
 * APS documents are then moved back to whole-strip rows, which ScanMagnet relies on to locate each
 * frame's magnetic data. AnalyseDocuments finally passes the list to the host's analysis. Slides
 * take a shorter path that makes one document at most, without minimum density or numbering.
 */
#include "acquisition/DonneesPhotoPrescan.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>

#include "acquisition/DetecteurFenetreDiapo.h"
#include "acquisition/DocumentsPrescan.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "acquisition/tq4400util.h"
#include "carriers/DecoupeurCadrageAPS.h"
#include "carriers/DonneesMagnetiqueAPS.h"
#include "carriers/PasseVue.h"
#include "filmmag/LectureAps.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/DossierDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerInterface.h"
#include "scanner/ScannerTq4400.h"

// The strip's documents: the cutting with the frame cutter, the documents with the film's minimum
// density and numbers, the APS magnetic data and the hand-over to the analysis.

namespace
{
constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_MAGNET = "ScanMagnet";

// With the top bit set, both codes are negative as signed 32-bit values, which is what the "code <
// 0" tests in the cutting steps look for.
constexpr std::int32_t ERREUR_IMAGE = static_cast<std::int32_t>(0x80000002);
constexpr std::int32_t ERREUR_PASSE_VUE = static_cast<std::int32_t>(0x80000003);
constexpr std::uint32_t MODE_DEBUG_DMIN = 0x4000000;

// DecoupageFseg accepts a carrier by the range TYPE_135 to TYPE_DIAPO, so these values must stay
// contiguous.
constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int TYPE_DIAPO = 3;
constexpr int MEDIA_NEGATIF = 1;
constexpr int MEDIA_POSITIF = 2;

// A margin of 1500 rows is dropped at each end, so the shortest accepted strip still leaves 4200 -
// 2 * 1500 = 1200 rows to calibrate on.
constexpr int HAUTEUR_MIN_CALIBRATION = 4200;
constexpr int MARGE_CALIBRATION = 1500;
// The magnetic head reads a frame's stretch of film this many motor tops before its picture.
constexpr int DEBUT_MAGNETIQUE = 4400;
// Being 800 less than DEBUT_MAGNETIQUE, it makes the magnetic stretch 800 motor tops longer than
// the picture itself.
constexpr int FIN_MAGNETIQUE = 3600;

// Edge strips saved after a failed numbering, over the life of the library.
std::atomic<int> g_nSauvegardesDx{0};

// The tick count wraps after about 49.7 days. Callers subtract two unsigned values, so a duration
// stays right across one wrap.
std::uint32_t Millisecondes()
{
    return GetTickCount();
}

const char* NomPasseVue(int type)
{
    switch (type)
    {
    case TYPE_135:
        return "135";
    case TYPE_APS:
        return "APS";
    case TYPE_120:
        return "120";
    case TYPE_DIAPO:
        return "DIA";
    default:
        return "ukn";
    }
}

// A value outside 0 to 3, such as -1, gets the same text as 0 instead of reading past the table.
const char* TexteCadrage(int cadrage)
{
    static const char* const textes[] = {"Aucun.", "C.", "H.", "P."};
    return cadrage >= 0 && cadrage < 4 ? textes[cadrage] : "Aucun.";
}
} // namespace

// True means that no step failed, not that photos were found: a strip without any frame also
// returns true and leaves the frame list empty.
bool CDonneesPhotoPrescan::Decoupage()
{
    CTracer* tracer = GetTracer();
    const std::uint32_t debut = Millisecondes();
    // Emptied before anything can fail, so that an early error does not leave the frames of the
    // previous strip behind.
    m_vCadres.clear();
    std::int32_t code = 0;
    {
        // The inner block ends the cutter's context as soon as the frames and documents are made;
        // only the code outlives it.
        CContexteFseg contexte(m_BufferComplet);
        code = contexte.Verifie();
        if (code >= 0)
        {
            const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
            const int type = passeVue ? passeVue->Donne_Type() : -1;
            // The order of the tests matters. A slide carrier goes to the window detector even in
            // mode 1, and mode 1 wins over the film type for the others. Without a carrier the
            // type is -1, which falls to the 135 branch, where DecoupageFseg reports the missing
            // carrier.
            if (type == TYPE_DIAPO)
                code = DecoupageDiapo();
            else if (m_pScanner->Donne_ModeAcquisition() == 1)
                code = DecoupageFseg(contexte, eDecoupageCalibration);
            else if (type == TYPE_APS)
                code = DecoupageFseg(contexte, eDecoupageAps);
            else if (type == TYPE_120)
                code = DecoupageFseg(contexte, eDecoupage120);
            else
                code = DecoupageFseg(contexte, eDecoupage135);
        }
    }
    if (code < 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Erreur de découpage = %08x ms\n",
                   static_cast<unsigned>(code));
        return false;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Temps de découpage = %d ms\n",
              static_cast<int>(Millisecondes() - debut));
    return true;
}

// Each variant sets the cutter's options, then runs one search; the frames are read back and made
// into documents by the code they share below the switch. Each step runs only if the previous code
// was not negative, so the first error is the one returned.
std::int32_t CDonneesPhotoPrescan::DecoupageFseg(const CContexteFseg& contexte, eDecoupage variante)
{
    CTracer* tracer = GetTracer();
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    if (!passeVue || !gestion || passeVue->Donne_Type() < TYPE_135 || passeVue->Donne_Type() > TYPE_DIAPO)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "pas de passe vue !");
        m_pScanner->SetGS_Error(GS_ERROR_SW_FILM_CARRIER_MISSING, GS_ACTION_NONE);
        return ERREUR_PASSE_VUE;
    }
    const int type = passeVue->Donne_Type();
    const int masque = m_pScanner->Donne_MasqueResolution();
    const int mode = m_pScanner->Donne_ModeAcquisition();
    const bool positif = m_pScanner->Donne_Media() == MEDIA_POSITIF;
    // APS calibration films are cut as 135.
    const int typeParam = variante == eDecoupageAps && mode == 2 ? TYPE_135 : type;
    // A copy built for this call: ChoisitTaille120 may adjust it for the film size without
    // touching the settings kept by the scanner's data.
    SFsegParamDecoup param =
        ParamFseg(gestion->Donne_Decoupage(masque, typeParam), gestion->Donne_TaillePhoto(masque, typeParam));
    const FSEG_HANDLE handle = contexte.Handle();

    std::int32_t code = 0;
    switch (variante)
    {
    case eDecoupage135:
        code = contexte.Reglages(positif ? 1 : 0, 1, 1, 0, 0);
        if (code >= 0)
            code = FSEG_find_photos(handle, &param);
        break;
    case eDecoupageAps:
    {
        // One flag drives both the cutter's option and the call that supplies the centres, so the
        // cutter is not told to expect positions that never come. Mode 2 ignores the centres even
        // when some were found.
        const bool avecPositions = m_nNbPositionsAps > 0 && mode != 2;
        code = contexte.Reglages(positif ? 1 : 0, 0, 1, avecPositions ? 1 : 0, 1);
        if (code >= 0 && avecPositions)
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                      "Utilisation des position de frame : FSEG_set_frames_positions()");
            // The count is capped at the 40 entries of the array. The array itself is a temporary
            // that lasts only until this call returns.
            code = FSEG_set_frames_positions(handle, std::min(m_nNbPositionsAps, MAX_POSITIONS_APS),
                                             PositionsApsSurBande().data());
        }
        if (code >= 0)
            code = FSEG_find_photos(handle, &param);
        break;
    }
    case eDecoupage120:
        code = contexte.Reglages(positif ? 1 : 0, 1, 0, 0, 0);
        // The size has to be settled before the search, since it adjusts the parameters that
        // FSEG_find_photos receives.
        if (code >= 0)
            code = ChoisitTaille120(handle, param);
        if (code >= 0)
            code = FSEG_find_photos(handle, &param);
        break;
    case eDecoupageCalibration:
    {
        // Checked before the fixed frame is computed: on a strip of under 3000 rows the two
        // margins would cross and the end would come before the start.
        if (m_BufferComplet.dwHauteur < HAUTEUR_MIN_CALIBRATION)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Le buffer complet est trop petit pour une calibration");
            m_pScanner->SetGS_Error(GS_ERROR_SW_CALIBRATION_FILM_TOO_SHORT, GS_ACTION_NONE);
            return ERREUR_IMAGE;
        }
        code = contexte.Reglages(positif || type == TYPE_DIAPO ? 1 : 0, 0, 0, 0, 1);
        // No search here: one frame is imposed between the margins. A strip of 5000 rows gives
        // rows 1500 to 3500.
        SFsegPhotoInfo fixe{};
        fixe.nDebut = MARGE_CALIBRATION;
        fixe.nFin = m_BufferComplet.dwHauteur - MARGE_CALIBRATION;
        fixe.fQualite = 100.0f;
        if (code >= 0)
            code = FSEG_find_photos_fixed(handle, 1, &fixe);
        break;
    }
    }
    if (code >= 0)
        code = contexte.LitCadres(m_vCadres);
    // Finding no frame is not an error. It returns 0 before GestionDMin, so no document is made
    // and the film's minimum density is neither computed nor reported as missing.
    if (code < 0 || m_vCadres.empty())
        return code < 0 ? code : 0;

    code = GestionDMin(contexte);
    // Only the APS cutting worked on rows that may need moving back; for the other variants the
    // documents are complete here.
    if (code < 0 || variante != eDecoupageAps)
        return code;
    PlaceDocumentsAps();
    return 0;
}

// A document size of 0 lets the cutter pick the ratio that fits the strip best; any other size
// imposes its own ratio. Either way the size is recorded on the scanner and the parameters are
// adjusted to the chosen index.
std::int32_t CDonneesPhotoPrescan::ChoisitTaille120(void* handle, SFsegParamDecoup& param)
{
    int taille = m_pScanner->Donne_TailleDocument();
    int index = 0;
    if (taille == 0)
    {
        std::int32_t meilleur = 0;
        const std::int32_t code = FSEG_find_best_param_set(handle, &param, RATIOS_FILM_120, &meilleur);
        if (code < 0)
            return code;
        index = meilleur;
        taille = TailleDepuisIndexRatio120(meilleur);
    }
    else
        index = IndexRatio120(taille);
    m_pScanner->Affecte_TailleDocumentDetectee(taille);
    return FSEG_ajust_param_set(handle, &param, RATIOS_FILM_120, index);
}

// The finder counts rows of the whole strip; the cutter works on the strip past its first
// DECALAGE_APS rows, and the documents move back by as much once cut.
std::array<std::int32_t, CDonneesPhotoPrescan::MAX_POSITIONS_APS>
CDonneesPhotoPrescan::PositionsApsSurBande() const
{
    // The shift is made on a copy, so m_PositionsAps keeps whole-strip rows and a second cutting
    // does not shift twice. A centre at row 2000 becomes 1250. Unused entries shift too, from 0 to
    // -750, but the count given to the cutter leaves them out.
    std::array<std::int32_t, MAX_POSITIONS_APS> positions = m_PositionsAps;
    if (!m_pScanner->Donne_bForceAPSEnBande())
        for (std::int32_t& position : positions)
            position -= DECALAGE_APS;
    return positions;
}

namespace
{

// A view of an image from one of its rows on (none when the row lies outside it).
SDescripteurImage DepuisLigne(const SDescripteurImage& image, std::int32_t ligne)
{
    SDescripteurImage vue;
    if (!image.pPixels || image.nLargeur <= 0 || ligne < 0 || ligne >= image.dwHauteur)
        return vue;
    // The view shares the image's pixels and must not be freed or outlive it. For an image 100
    // wide and 5000 high seen from row 1200, the pointer moves on by 120000 pixels, 3800 rows
    // remain and the size is 3800 * 100 * 4 = 1520000 bytes.
    vue = image;
    vue.pPixels += std::size_t(ligne) * std::size_t(image.nLargeur);
    vue.dwHauteur -= ligne;
    vue.dwTaille = std::uint32_t(std::size_t(vue.dwHauteur) * std::size_t(vue.nLargeur) * 4);
    return vue;
}

} // namespace

// Must run once per cutting, after the documents exist, because each run adds the shift again.
void CDonneesPhotoPrescan::PlaceDocumentsAps()
{
    auto& documents = m_pScanner->Donne_vPhotosPrescan();
    // With this setting PositionsApsSurBande does not shift the centres either, so the rows
    // already match. The print formats are not computed from the side strips in this case.
    if (m_pScanner->Donne_bForceAPSEnBande())
        return;
    // Back to the rows of the strip before its picture band was shifted.
    for (auto& document : documents)
    {
        // Only the documents move. The frames in m_vCadres stay in rows of the picture band, which
        // is why the shift is added again for the first frame below.
        document->Cadre.nDebut += DECALAGE_APS;
        document->Cadre.nFin += DECALAGE_APS;
    }
    if (m_pScanner->Donne_ModeAcquisition() != 0 || (!m_BufferAvant.pPixels && !m_BufferApres.pPixels))
        return;
    const std::uint32_t debut = Millisecondes();
    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    CDecoupeurCadrageAPS decoupeur(gestion ? gestion->Donne_PositionParOptiqueAps() : 0, true);
    // The cutter counts rows from the first frame's: it gets the strips beside the pictures from
    // that frame's row on (they hold the whole strip, before its picture band was shifted).
    const std::int32_t premiere = m_vCadres.empty() ? 0 : m_vCadres.front().nDebut + DECALAGE_APS;
    // A first frame at band row 500 gives row 1250 in the side strips. A missing strip, or one
    // that ends before that row, gives an empty view.
    const SDescripteurImage avant = DepuisLigne(m_BufferAvant, premiere);
    const SDescripteurImage apres = DepuisLigne(m_BufferApres, premiere);
    decoupeur.Initialise(m_vCadres, &avant, &apres);
    decoupeur.CalculeCadrages();
    // The format found from the film's sides is provisional: LitTramesMagnetiques sets it to -1
    // for a document whose magnetic tracks could be read.
    for (std::size_t k = 0; k < documents.size(); ++k)
        documents[k]->Affecte_FormatImpressionAps(decoupeur.Donne_Cadrage(static_cast<int>(k)));
    TraceDebug(GetTracer(), "ScanApsOpt", __FILE__, __LINE__, "Calcul des cadrages APS en dcapsTime=%d ms",
               static_cast<int>(Millisecondes() - debut));
    if (EstModeDebugScanner(*m_pScanner, MODE_DEBUG_SAUVE_PLANAR))
    {
        const std::string repertoire = DossierDebug();
        for (const auto& [image, nom] :
             {std::pair{&m_BufferAvant, "Avant"}, std::pair{&m_BufferApres, "Apres"}})
        {
            // One side is enough to get this far, so the other may have no pixels.
            if (!image->pPixels)
                continue;
            char chemin[1024];
            std::snprintf(chemin, sizeof chemin, "%sDibPlanar16%s_%dx%d.raw", repertoire.c_str(), nom,
                          image->nLargeur, image->dwHauteur);
            EcritImageBrute16(*image, chemin, 0, 0);
        }
    }
}

// Locates the slide's window, extracts it and makes its single document directly, bypassing
// m_vCadres and GestionDMin.
std::int32_t CDonneesPhotoPrescan::DecoupageDiapo()
{
    CTracer* tracer = GetTracer();
    CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    if (!passeVue || !gestion)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "pas de passe vue !");
        m_pScanner->SetGS_Error(GS_ERROR_SW_FILM_CARRIER_MISSING, GS_ACTION_NONE);
        return ERREUR_PASSE_VUE;
    }
    const TaillePhoto taille = gestion->Donne_TaillePhoto(m_pScanner->Donne_MasqueResolution(), TYPE_DIAPO);
    CDetecteurFenetreDiapo detecteur;
    const SCentreFenetreDiapo centre = detecteur.Localise(m_BufferComplet, taille);
    // An image shorter than the slide, or a window that cannot be extracted, ends with 0 and no
    // document. Decoupage still succeeds, and the centring offsets keep their former values.
    if (m_BufferComplet.dwHauteur < taille.dwLongueur)
        return 0;
    SDescripteurImage record;
    if (!detecteur.Extrait(m_BufferComplet, centre, taille, record, false))
        return 0;
    record.dQualite = 100.0;
    auto& documents = m_pScanner->Donne_vPhotosPrescan();
    documents.push_back(std::make_unique<CPhotoPrescan>(record));
    EcritPhotoDebug(EcrituresDebug(*m_pScanner, true), 0, record);
    // The centring calibrations keep how far the window lies from the image's centre, in motor steps.
    const int pas = CManagerDonneesPhoto::PasParLigne(m_pScanner->Donne_MasqueResolution());
    // The offset is positive when the window lies before the centre. With 3000 rows, a window
    // centred on row 1450 and 8 steps per line, it is (1500 - 1450) * 8 = 400 steps. Mode 3 stores
    // the vertical offset, mode 4 the horizontal one.
    if (m_pScanner->Donne_ModeAcquisition() == 3)
        m_pScanner->Affecte_DecalageVertical((m_BufferComplet.dwHauteur / 2 - centre.nY) * pas);
    else if (m_pScanner->Donne_ModeAcquisition() == 4)
        m_pScanner->Affecte_DecalageHorizontal((m_BufferComplet.nLargeur / 2 - centre.nX) * pas);
    return 0;
}

// The documents come first because the numbering works on them. A negative code can therefore be
// returned with documents already in the scanner's list.
std::int32_t CDonneesPhotoPrescan::GestionDMin(const CContexteFseg& contexte)
{
    CTracer* tracer = GetTracer();
    auto& documents = m_pScanner->Donne_vPhotosPrescan();
    const std::int32_t code = FaitDocuments(
        contexte, m_vCadres, documents, 0, EcrituresDebug(*m_pScanner, true),
        InterfaceQuiCapte(m_pScanner->Donne_ScannerInterface(), &CScannerInterface::Donne_CatchRawPrescan));
    if (code < 0)
        return code;

    // Calibration modes skip the density. In mode 0 a failure to find it fails the whole cutting.
    if (m_pScanner->Donne_ModeAcquisition() == 0 && !CalculeDMinFilm())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "PhotoPrescan::GestionDMin() : DMin non déterminé !");
        m_pScanner->SetGS_Error(GS_ERROR_SW_DMIN_FILM, GS_ACTION_NONE);
        return ERREUR_IMAGE;
    }

    // The numbering must stay on the left of the test: with the operands swapped, it would run
    // only when the debug bit is set. An invalid numbering does not fail the cutting; at most it
    // saves the edge strip for study.
    if (!GestionCodeBarre2() && EstModeDebugScanner(*m_pScanner, MODE_DEBUG_SAUVE_ERREUR_DX))
        SauveBandeDx();
    return 0;
}

// Zeroes the scanner's density first, so those zeros remain whenever no new one is found. Film
// that is not negative, or a document type outside 1 to 3, needs no density and returns true with
// the zeros in place.
bool CDonneesPhotoPrescan::CalculeDMinFilm()
{
    m_pScanner->Affecte_DMinFilm(0, 0, 0);
    m_pCalculDMin->Raz();
    const int typeDocument = m_pScanner->Donne_TypeDocument();
    if (m_pScanner->Donne_Media() != MEDIA_NEGATIF || typeDocument < 1 || typeDocument > 3)
        return true;
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    if (!passeVue || !gestion)
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "pas de passe vue !");
        m_pScanner->SetGS_Error(GS_ERROR_SW_FILM_CARRIER_MISSING, GS_ACTION_NONE);
        return false;
    }
    const ParamDecoup decoupage =
        gestion->Donne_Decoupage(m_pScanner->Donne_MasqueResolution(), passeVue->Donne_Type());
    // Uses the band and the frames together, so m_vCadres must still be in rows of the picture
    // band.
    const bool trouve = m_pCalculDMin->Calcule(m_BufferComplet, m_vCadres, decoupage);
    if (EstModeDebugScanner(*m_pScanner, MODE_DEBUG_DMIN) && m_BufferComplet.pPixels)
    {
        // The marks go on a copy: the strip itself is kept for the host.
        SDescripteurImage copie = m_BufferComplet;
        // Negative dimensions count as 0; converted directly to an unsigned size they would ask
        // for a huge allocation.
        const std::size_t mots = static_cast<std::size_t>(std::max(0, m_BufferComplet.nLargeur)) *
                                 static_cast<std::size_t>(std::max(0, m_BufferComplet.dwHauteur));
        copie.pPixels = AlloueMots(mots);
        std::copy(m_BufferComplet.pPixels, m_BufferComplet.pPixels + mots, copie.pPixels);
        m_pCalculDMin->Marque(copie);
        LibereImage(copie);
    }
    // Tested only after the debug marks, so that a failed search can be examined as well.
    if (!trouve)
        return false;
    const auto seuils = m_pCalculDMin->Donne_Seuils();
    m_pScanner->Affecte_DMinFilm(static_cast<std::uint32_t>(seuils[0]), static_cast<std::uint32_t>(seuils[1]),
                                 static_cast<std::uint32_t>(seuils[2]));
    return true;
}

// Needs the image kept by the scan process; without a process or pixels it quietly does nothing.
void CDonneesPhotoPrescan::SauveBandeDx()
{
    SDescripteurImage bande;
    if (!m_pScanProcess)
        return;
    m_pScanProcess->Donne_ImageConservee(bande);
    if (!bande.pPixels)
        return;
    // Under the driver's debug folder, never a fixed absolute one.
    const std::string repertoire = DossierDebug() + "base-codes-dx";
    std::error_code erreur;
    // This overload reports through the error code instead of throwing. The result is not
    // examined, so a folder that cannot be created does not interrupt the prescan.
    std::filesystem::create_directories(repertoire, erreur);
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const int n = g_nSauvegardesDx.fetch_add(1);
    char chemin[1024];
    // The number runs from 8000 to 8039 and starts over, which bounds the files kept per carrier
    // name: n = 41 gives 8001 again.
    std::snprintf(chemin, sizeof chemin, "%s/dx-%04d-v-%s.bmp", repertoire.c_str(), 8000 + n % 40,
                  NomPasseVue(passeVue ? passeVue->Donne_Type() : -1));
    EcritDibDepuisImage(bande, chemin, true);
}

// Reads the scanner's magnetic block once for the whole strip, then extracts each document's part
// by its motor position. An APS strip without documents returns false, while a frame whose tracks
// cannot be analysed is only skipped.
bool CDonneesPhotoPrescan::ScanMagnet()
{
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    if (!passeVue || passeVue->Donne_Type() != TYPE_APS || m_pScanner->Donne_ModeAcquisition() != 0)
        return true;
    CTracer* tracer = GetTracer();
    auto& documents = m_pScanner->Donne_vPhotosPrescan();
    if (documents.empty())
        return false;
    std::vector<std::uint8_t> bloc(CTableauDonneesMagnetiqueAPS::TAILLE_BLOC);
    if (!m_pScanner->MT_Status_InfoMagnetique(bloc.data()))
    {
        TraceError(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "MT_Status_InfoMagnetique() failed");
        return false;
    }
    CTableauDonneesMagnetiqueAPS table;
    for (std::size_t i = 0; i < documents.size(); ++i)
    {
        CPhotoPrescan& document = *documents[i];
        // A row is 8 motor tops, and Cadre must already hold whole-strip rows. Rows 1000 to 2000
        // give tops 3600 to 12400; a start at row 100 gives -3600. The product is computed in 64
        // bits and clamped below, as it could exceed 32 bits.
        const std::int64_t debut = std::int64_t{document.Cadre.nDebut} * 8 - DEBUT_MAGNETIQUE;
        const std::int64_t fin = std::int64_t{document.Cadre.nFin} * 8 - FIN_MAGNETIQUE;
        // Cleared before the extraction, so a document that is then skipped keeps nothing from an
        // earlier reading.
        document.pDonneesMagnetiques.reset();
        document.donneesMagnetiques.fill(0);
        // The table holds 41 frames: the documents beyond get no magnetic data.
        CDonneesMagnetiqueAPS* record =
            static_cast<int>(i) < CTableauDonneesMagnetiqueAPS::NB_PHOTOS_MAX
                ? table.ExtraitPhoto(
                      static_cast<int>(i), bloc.data(), CTableauDonneesMagnetiqueAPS::NB_ECHANTILLONS,
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(debut, INT32_MIN, INT32_MAX)),
                      static_cast<std::int32_t>(std::clamp<std::int64_t>(fin, INT32_MIN, INT32_MAX)))
                : nullptr;
        TraceDebug(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "Photo %d\n", static_cast<int>(i));
        if (!record || !record->AnalyseTrames())
            continue;
        LitTramesMagnetiques(document, *record);
    }
    return true;
}

void CDonneesPhotoPrescan::LitTramesMagnetiques(CPhotoPrescan& document, const CDonneesMagnetiqueAPS& record)
{
    CTracer* tracer = GetTracer();
    // The document gets its own copy of the record, which does not depend on the table local to
    // ScanMagnet.
    document.pDonneesMagnetiques = std::make_shared<CDonneesMagnetiqueAPS>(record);
    document.Affecte_FormatImpressionAps(-1);
    record.CopieDonnees(document.donneesMagnetiques.data());
    // The first track is built from the bytes just copied into the document, so the copy has to
    // come before it. The second track is passed as default-constructed.
    SRawDataAps piste1(document.donneesMagnetiques.data(), CDonneesMagnetiqueAPS::NB_OCTETS_RESULTAT);
    piste1.m_NumeroPiste = 0;
    SRawDataAps piste2;
    CLectureAps lecture;
    lecture.AjouterDatasTrack(piste1, piste2, 0);
    // Decodes the tracks added above; the frames, date and title are asked for only after it. The
    // frames go to the document, while the date and title are only traced.
    lecture.LireDatasTrack();
    document.Affecte_Trames(lecture.Donne_pProcessedFrame(), lecture.Donne_pRawFrame());

    TraceDebug(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "CHOL :%d\n", lecture.Donne_Chol());
    TraceDebug(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "Par : %s\n",
               TexteCadrage(lecture.Donne_Cadrage()));
    CDateHeure date;
    if (lecture.Donne_Date(date))
        TraceDebug(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "Date-heure: %d/%d/%d - %d:%d\n",
                   date.Donne_Jour(), date.Donne_Mois(), date.Donne_Annee(), date.Donne_Heure(),
                   date.Donne_Minute());
    else
        TraceDebug(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "Pas de date disponible\n");
    std::string titre;
    if (lecture.Donne_TitreUser(titre))
        TraceDebug(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "Titre: %s\n", titre.c_str());
    else
        TraceDebug(tracer, ORIGINE_MAGNET, __FILE__, __LINE__, "Pas de titre disponible\n");
}

bool CDonneesPhotoPrescan::AnalyseDocuments()
{
    SOptionsAnalyse options;
    options.minimaCanaux = true;
    options.requete1 = 0;
    // The leading :: selects the free function, since the plain name would find this method. The
    // lambda calls back into this object for the scan size of a photo, so the object must exist
    // for as long as the analysis may use it.
    return ::AnalyseDocuments(
        *m_pScanner, m_pAnalyse, [this](int cx, int cy) { return Donne_TailleScan(cx, cy); }, options);
}
