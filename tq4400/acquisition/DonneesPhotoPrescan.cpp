/*
 * Scans the whole film or slide at prescan resolution and turns the raw strip into an image cut
 * into documents. Initialise calibrates if needed and computes the window, EnvoieParametresSCSI
 * loads the correction tables, and EtatDonnees with LectureDonnees fills m_Bande.
 * TraitementDonnees then realigns and splits the strip, trims it, corrects the black level, cuts
 * and analyses the documents. The working images m_BufferAvant, m_BufferComplet and m_BufferApres
 * hold raw pixel pointers, so each path must free them or hand them over exactly once; on success
 * the scanner receives the complete image.
 */
#include "acquisition/DonneesPhotoPrescan.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "acquisition/DocumentsPrescan.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "acquisition/tq4400util.h"
#include "carriers/APSFindFrames.h"
#include "carriers/PasseVue.h"
#include "link/FenetreSumG.h"
#include "platform/clock.h"
#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/DossierDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/LutIndirecte.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerInterface.h"
#include "scanner/ScannerTq4400.h"
#include "scanner/VecteurSumG.h"
#include "tq4400/ZScanTypes.h"

// TrouveCentresAps passes its array to FindCenters as a span of this fixed length, so the two
// constants have to change together.
static_assert(CDonneesPhotoPrescan::MAX_POSITIONS_APS == CAPSFindFrames::NB_FRAMES_MAX,
              "one APS centre per frame");

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";

// Values compared with CPasseVue::Donne_Type(); TypePasseVue() adds -1 for no current carrier,
// which is why several methods test for a negative type.
constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int TYPE_DIAPO = 3;
constexpr int MEDIA_NOIR_BLANC = 3;

constexpr std::uint32_t ERREUR_COMMUNICATION = 0xC002;
constexpr std::uint32_t ERREUR_SCANNER = 0xC003;
// Set as the scanner's GS error during the treatment, whereas the two codes above travel back to
// the caller in EtatDonnees::dwErreur.
constexpr int GS_ERROR_PAS_DE_PASSE_VUE = 0xC00F;
constexpr int GS_ERROR_TRAITEMENT_IMAGE = 0xC011;
constexpr int GS_ERROR_MAGNETIQUE = 0xC012;

// Base level that EnvoieParametresSCSI adds to each channel's compensation for APS film; other
// types start from 0.
constexpr int NIVEAU_LUT_APS = 96;
// The CCD window of an APS line is widened around the picture by this many pixels each side.
constexpr int DEMI_FENETRE_APS = 213;
// Used by CompteFramesAps when the current carrier is not a CPasseVueAPS and so has no value of
// its own.
constexpr int DELTA_LED_CCD_DEFAUT = 102;

constexpr std::uint32_t MASQUE_ROUGE = 0xFFC00000u;
constexpr std::uint32_t MASQUE_VERT = 0x003FF000u;

std::uint32_t Bleu(std::uint32_t mot)
{
    return mot & 0xFFFu;
}

// Subtraction that stops at 0: 500 less 20 gives 480, but 10 less 30 gives 0 where plain unsigned
// arithmetic would wrap to a huge value and spill into the neighbouring colour fields.
std::uint32_t Retire(std::uint32_t valeur, std::uint32_t noir)
{
    return noir < valeur ? valeur - noir : 0;
}

// One pixel less its black offsets; blue keeps its 12-bit field unless clamped.
std::uint32_t CorrigeMot(std::uint32_t mot, std::uint32_t noir, bool bornerBleu)
{
    // The fields are taken apart first so that a borrow in one colour cannot reach the next one up
    // in the word.
    const std::uint32_t rouge = Retire(mot >> 22, noir >> 22);
    const std::uint32_t vert = Retire((mot >> 12) & 0x3FF, (noir >> 12) & 0x3FF);
    std::uint32_t bleu = Retire(Bleu(mot), Bleu(noir)) & 0xFFF;
    // Blue has 12 bits against 10 for red and green. Clamped, a blue of 2000 less 100 becomes
    // 1023; unclamped it stays 1900.
    if (bornerBleu)
        bleu = std::min<std::uint32_t>(bleu, 1023);
    return (rouge << 22) | (vert << 12) | bleu;
}

// Each word of a strip line less its column's black offsets, in a loop the compiler makes a vector one.
void CorrigeLigneNoir(std::uint32_t* __restrict ligne, const std::uint32_t* __restrict noirs, int largeur,
                      bool bornerBleu)
{
    // The flag is tested once outside the loops, so that each loop has a constant argument and no
    // branch on it per pixel. __restrict requires that ligne and noirs never overlap.
    if (bornerBleu)
        for (int j = 0; j < largeur; ++j)
            ligne[j] = CorrigeMot(ligne[j], noirs[j], true);
    else
        for (int j = 0; j < largeur; ++j)
            ligne[j] = CorrigeMot(ligne[j], noirs[j], false);
}

std::string Fichier(const std::string& dossier, const char* format, int a = 0, int b = 0, int c = 0)
{
    // snprintf cuts a name at 511 characters plus the final zero. Formats with fewer conversions
    // than arguments are fine: the surplus ones are ignored.
    char nom[512];
    std::snprintf(nom, sizeof nom, format, dossier.c_str(), a, b, c);
    return nom;
}

} // namespace

CDonneesPhotoPrescan::CDonneesPhotoPrescan(CScannerTq4400* scanner, CManagerDonneesPhoto* manager)
    : CDonneesPhoto(scanner, manager), m_pCalculDMin(std::make_unique<CCalculDMin>(scanner))
{
}

CDonneesPhotoPrescan::~CDonneesPhotoPrescan()
{
    // The descriptors do not free their pixels themselves, so a treatment that stopped early
    // leaves its images to be released here.
    LibereBuffers();
    LibereImagesTravail();
}

void CDonneesPhotoPrescan::LibereBuffers()
{
    m_vBuffers.clear();
    m_Bande.Libere();
}

void CDonneesPhotoPrescan::LibereImagesTravail()
{
    LibereImage(m_BufferAvant);
    LibereImage(m_BufferComplet);
    LibereImage(m_BufferApres);
}

int CDonneesPhotoPrescan::ModeCalibration() const
{
    return m_pScanner->Donne_ModeAcquisition();
}

bool CDonneesPhotoPrescan::EstModeDebug(std::uint32_t bits) const
{
    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    return gestion && gestion->EstModeDebug(bits);
}

std::string CDonneesPhotoPrescan::RepertoireDebug() const
{
    return DossierDebug();
}

int CDonneesPhotoPrescan::TypePasseVue() const
{
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    return passeVue ? passeVue->Donne_Type() : -1;
}

int CDonneesPhotoPrescan::MasqueResolution() const
{
    return m_pScanner->Donne_MasqueResolution();
}

// ---- set-up

bool CDonneesPhotoPrescan::Initialise()
{
    CTracer* tracer = GetTracer();
    // A block read again keeps the strip's block: only what was read goes.
    m_Bande.Prepare(0);
    m_bFlagTermine = false;
    // The pre-prescan's Initialise runs CalibrePrescan as well, so it is not repeated once the
    // manager reports EstDxFait().
    if (!m_pManager || !m_pManager->EstDxFait())
    {
        if (!CalibrePrescan())
            return false;
    }
    if (!m_pScanner->CTL_PositionFiltreMedia(false, true))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "CTL_PositionFiltreMedia() failed!");
        return false;
    }
    // Needs the calibrated timings, so it follows the calibration; the strip can be prepared only
    // after it has set dwTaille.
    if (!CalculeFenetre(*m_pScanner, m_ParamPhoto, m_nPixelsParLigne, m_nPixelsAvant, m_nPixelsUtiles))
        return false;
    m_Bande.Prepare(m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille);
    return true;
}

// Static, and writing only to its arguments, so that the re-framing photo can compute the same
// window without reading any data. Returns false, with the outputs untouched, when there is no
// carrier or no data object.
bool CDonneesPhotoPrescan::CalculeFenetre(CScannerTq4400& scanner, SParamPhotoScan& param,
                                          int& pixelsParLigne, int& pixelsAvant, int& pixelsUtiles)
{
    CTracer* tracer = GetTracer();
    const CPasseVue* passeVue = scanner.Donne_PasseVueCourante();
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    if (!passeVue || !gestion)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Pas de passe vue !");
        return false;
    }
    const int type = passeVue->Donne_Type();
    const int masque = scanner.Donne_MasqueResolution();
    TimingsCCD timings = gestion->Donne_TimingsCalibres(masque, CANAL_RGB);
    timings.dwLogIR = 0;
    param.nNumeroAcquisition = 0;
    param.nIndexPhoto = 0;
    param.nMasqueResolution = masque;
    param.m_GainsADC = gestion->Donne_GainsCalibres(masque, CANAL_RGB);

    if (type == TYPE_DIAPO)
    {
        param.bAcquisitionBande = 0;
        // Mode 4 shifts the slide's line window by 500, with the same pairing as for APS below:
        // what dwHBlankD loses dwHBlankF gains, and dwLenF stays 8 above it. A dwHBlankD of 500 or
        // less becomes 0.
        if (scanner.Donne_ModeAcquisition() == 4)
        {
            timings.dwHBlankF += 500;
            timings.dwHBlankD = timings.dwHBlankD > 500 ? timings.dwHBlankD - 500 : 0;
            timings.dwLenF = timings.dwHBlankF + 8;
        }
    }
    else
        param.bAcquisitionBande = 1;

    pixelsAvant = 0;
    pixelsUtiles = 0;
    if (type == TYPE_APS)
    {
        // Must be counted before the timings are widened: this is the picture part of the line,
        // and the full width is counted further down.
        const int utiles = scanner.GEN_Donne_NbPixelsParLigne(timings, masque);
        const int h = gestion->Donne_TaillePhoto(8, TYPE_APS).dwHauteur;
        // Margin in pixels on each side. A picture height of 300 gives 213 - 150 = 63, and 8 x 63
        // = 504 in timing units, since one pixel counts for 8 of them here. A height of 426 or
        // more gives no margin.
        const int d = std::max(0, DEMI_FENETRE_APS - h / 2);
        const std::uint32_t elargi = static_cast<std::uint32_t>(8 * d);
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                  "APS: récupération des données en haut et en bas de l'image");
        timings.dwHBlankD = timings.dwHBlankD > elargi ? timings.dwHBlankD - elargi : 0;
        timings.dwHBlankF += elargi;
        timings.dwLenF = timings.dwHBlankF + 8;
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "APS: changement des timings CCD");
        pixelsUtiles = utiles;
        pixelsAvant = d;
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "APS: partie utile après %d, longueur %d", pixelsAvant,
                  pixelsUtiles);
    }
    param.m_TimingsCCD = timings;
    // For APS this includes the two margins, so it exceeds pixelsUtiles whenever the window was
    // widened. For the other types the two are equal, which is how DecoupeBande knows that there
    // is nothing to split.
    pixelsParLigne = scanner.GEN_Donne_NbPixelsParLigne(timings, masque);
    if (type != TYPE_APS)
        pixelsUtiles = pixelsParLigne;
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "taille réelle de la ligne = %d", pixelsParLigne);

    SFenetreAcquisition& fenetre = param.Fenetre[CANAL_RGB];
    if (type == TYPE_DIAPO)
    {
        const auto* diapo = dynamic_cast<const CPasseVueDiapo*>(passeVue);
        // A slide window is centred on the autofocus position: 3000 gives 800 to 5200. With a
        // carrier that is not a CPasseVueDiapo the centre is 0 and the start is negative, which
        // the signed fields have to hold.
        const int autofocus = diapo ? diapo->Donne_PositionChariotAutofocus() : 0;
        fenetre.dwDebut = autofocus - 2200;
        fenetre.dwFin = autofocus + 2200;
    }
    else
    {
        fenetre.dwDebut = 0;
        fenetre.dwFin = gestion->Donne_NbLignes(masque, type);
    }
    // At least 1, as it divides below.
    const int pas = std::max(1, CManagerDonneesPhoto::PasParLigne(masque));
    const std::int64_t lignes = static_cast<std::int64_t>(fenetre.dwFin) - fenetre.dwDebut;
    // Computed in 64 bits and multiplied before dividing, so that nothing overflows or is rounded
    // early: a window of 4400, 500 pixels per line and a step of 8 give 4400 x 4 x 500 / 8 =
    // 1,100,000 bytes. A window whose end precedes its start gives 0.
    fenetre.dwTaille =
        static_cast<std::uint32_t>(std::max<std::int64_t>(0, lignes) * 4 * pixelsParLigne / pas);
    param.Fenetre[CANAL_IR] = SFenetreAcquisition{};
    param.m_ConsignesPV = gestion->Donne_ConsignesPV(masque, type);

    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Fenetre : Debut %d --> Fin %d * Taille %d",
              fenetre.dwDebut, fenetre.dwFin, static_cast<int>(fenetre.dwTaille));
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
              "Timings CCD : LogR=%d LogG=%d LogB=%d LogIR=%d TgD=%d TgF=%d", timings.dwLogR, timings.dwLogG,
              timings.dwLogB, timings.dwLogIR, timings.dwTgD, timings.dwTgF);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Timings CCD : HBD=%d HBF=%d LEND=%d LENF=%d",
              timings.dwHBlankD, timings.dwHBlankF, timings.dwLenD, timings.dwLenF);
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "consigne=%d", param.m_ConsignesPV.dwConsigne);
    return true;
}

bool CDonneesPhotoPrescan::EnvoieParametresSCSI()
{
    CTracer* tracer = GetTracer();
    const int type = TypePasseVue();
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    if (type < 0 || !gestion)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "CDonneesPhotoPrescan::EnvoieParametresSCSI() : Pas de passe vue!");
        return false;
    }
    // A refused film level is only a warning and the prescan goes on, unlike a failure of the
    // black level table below.
    if (type == TYPE_APS && !m_pScanner->FC_Control_PourcentNiveauFilm(
                                static_cast<std::uint32_t>(gestion->Donne_FilmLevelPercentAps())))
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "FC_Control_PourcentNiveauFilm() failed");

    const int masque = MasqueResolution();
    const TripletDouble niveaux = gestion->Donne_NiveauxNoir(masque, 0);
    const TripletDouble offsets = gestion->Donne_DensitesOffsetCourantes();
    const std::uint32_t* dsnu = gestion->Donne_TableDsnu(masque, 0);
    const int pixels = m_pScanner->Donne_NbPixelsParLigne(masque, type);
    // The scanner's own table and the indirect table computed below use the same levels, DSNU
    // table, offsets and pixel count; a change to one set of inputs must reach both.
    if (!m_pScanner->SRAM_Control_Ecriture_LutLog_NiveauxNoir(m_pScanner->Donne_ParamLutNoir(),
                                                              niveaux.data(), dsnu, offsets.data(), pixels))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SRAM_Control_Ecriture_LutLog_NiveauxNoir() failed");
        return false;
    }
    // CorrigeNoir applies this table line by line once the strip has been read, so it has to be
    // ready before the treatment.
    if (gestion->EstCorrectionDsnu() && m_pScanProcess && m_pScanProcess->Donne_LutIndirecte())
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__,
                  "InitLutDSN(Res=%d, Set=%d, TypeFilm=%d) pour %d pixels", masque, 0, type, pixels);
        // The over-exposure compensation of the prescan's resolution (the calibration sweeps it), over
        // the APS film's own level.
        const int niveau = type == TYPE_APS ? NIVEAU_LUT_APS : 0;
        const TripletInt compensation = gestion->Donne_CompensationPrescan(masque);
        // For APS, a compensation of 4, 0 and -6 gives 100, 96 and 90; for other films the three
        // values are used as they are.
        const int compensations[3] = {niveau + compensation[0], niveau + compensation[1],
                                      niveau + compensation[2]};
        m_pScanProcess->Donne_LutIndirecte()->Calcule(dsnu, pixels, m_pScanner->Donne_ParamLutNoir(),
                                                      niveaux.data(), offsets.data(), compensations);
    }
    return true;
}

bool CDonneesPhotoPrescan::InitPhotoAvantLecture()
{
    return PlaceLbaBande("Prescan");
}

// ---- reading

void CDonneesPhotoPrescan::EtatDonnees(::EtatDonnees& etat)
{
    // Cleared at each poll and set again only on an error or when state 2 has nothing left to
    // read. States other than 1, 2 and 3 leave etat as it came in.
    m_bFlagTermine = false;
    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    const std::uint32_t granularite =
        gestion ? static_cast<std::uint32_t>(
                      std::max(0, gestion->Donne_Granularite(MasqueResolution(), TypePasseVue())))
                : 0;
    std::uint32_t lecture = 0;
    if (!m_pScanner->GEN_Status_EtatLectureDataScan(CANAL_RGB, &lecture))
    {
        etat.dwErreur = ERREUR_COMMUNICATION;
        m_bFlagTermine = true;
        return;
    }
    if (lecture == 3)
    {
        etat.dwErreur = ERREUR_SCANNER;
        m_bFlagTermine = true;
        return;
    }
    if (lecture != 1 && lecture != 2)
        return;
    std::uint32_t disponible = 0;
    if (!m_pScanner->GEN_Status_TailleDataScan(CANAL_RGB, &disponible))
    {
        etat.dwErreur = ERREUR_COMMUNICATION;
        m_bFlagTermine = true;
        return;
    }
    // State 1 asks for full blocks only: with blocks of 65536, 40000 available bytes give 0. An
    // unknown block size also gives 0, so that nothing is read before state 2.
    if (lecture == 1)
        etat.dwTailleTransfert = disponible >= granularite && granularite > 0 ? granularite : 0;
    else
    {
        // In state 2 a last block may be short, so the same 40000 bytes are now asked for; with a
        // block size of 0 the whole remainder is taken at once.
        etat.dwTailleTransfert = granularite > 0 ? std::min(disponible, granularite) : disponible;
        if (etat.dwTailleTransfert == 0)
            m_bFlagTermine = true;
    }
}

void CDonneesPhotoPrescan::LectureDonnees(::EtatDonnees& etat)
{
    m_Bande.LitBloc(*m_pScanner, etat);
}

// ---- treatment

bool CDonneesPhotoPrescan::TraitementDonnees()
{
    if (!TraitementDonnees_Reconstruction())
    {
        // A failure that set no error of its own must not end the prescan as a success.
        if (m_pScanner->GetGS_Error() == 0)
            m_pScanner->SetGS_Error(GS_ERROR_TRAITEMENT_IMAGE, 0);
        return false;
    }
    if (!ScanMagnet())
    {
        m_pScanner->SetGS_Error(GS_ERROR_MAGNETIQUE, 0);
        return false;
    }
    // Comes after the reconstruction and ScanMagnet have both succeeded. The documents' images are
    // released just below, so nothing later may count on them.
    AnalyseDocuments();
    for (auto& document : m_pScanner->Donne_vPhotosPrescan())
        document->LibereImage();
    return true;
}

bool CDonneesPhotoPrescan::TraitementDonnees_Reconstruction()
{
    CTracer* tracer = GetTracer();
    const DWORD debut = GetTickCount();
    const int type = TypePasseVue();
    // Drops what an earlier run left behind, before DecoupeBande overwrites the descriptors and
    // their pixel pointers would be lost.
    LibereImagesTravail();
    m_vCadres.clear();
    m_PositionsAps.fill(0);
    m_nNbPositionsAps = 0;

    const SDecalagesCanaux decalages;
    DecoupeBande(decalages);

    // Black and white film: the three channels are replaced by their mean, so that the later steps
    // see a grey image in the same packed format.
    if (m_pScanner->Donne_Media() == MEDIA_NOIR_BLANC && m_BufferComplet.pPixels)
    {
        const std::size_t nb = static_cast<std::size_t>(m_BufferComplet.nLargeur) *
                               static_cast<std::size_t>(std::max(0, m_BufferComplet.dwHauteur));
        for (std::size_t i = 0; i < nb; ++i)
        {
            const std::uint32_t mot = m_BufferComplet.pPixels[i];
            const std::uint32_t bleu = std::min<std::uint32_t>(Bleu(mot), 1023);
            // With red 600, green 500 and a blue of 1500 cut to 1023, the mean is 2123 / 3 = 707.
            // As the three terms are at most 1023, so is the mean, and it fits each field.
            const std::uint32_t g = (bleu + (mot >> 22) + ((mot >> 12) & 0x3FF)) / 3;
            m_BufferComplet.pPixels[i] = ((g % 1024) << 22) | ((g % 1024) << 12) | g;
        }
    }
    // Copies the descriptor, not the pixels: it remembers the start of the allocation and the full
    // height, while the code below moves pPixels and shortens dwHauteur. Corrections made in place
    // stay visible through both.
    const SDescripteurImage copieComplet = m_BufferComplet;

    // Runs before the height is trimmed, because for film its window ends at dwHauteur. Nothing
    // has been moved yet, so a failure can return without restoring the descriptor.
    if (!GestionSumG())
        return false;

    CScannerInterface* client =
        InterfaceQuiCapte(m_pScanner->Donne_ScannerInterface(), &CScannerInterface::Donne_CatchFullPrescan);
    if ((EstModeDebug(MODE_DEBUG_BUFFER_COMPLET) || client) && m_BufferComplet.pPixels)
    {
        const std::unique_ptr<CDib> dib = DibBandeComplete();
        if (dib && EstModeDebug(MODE_DEBUG_BUFFER_COMPLET))
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Generation de FullPrescan.bmp");
            dib->WriteBMP(Fichier(RepertoireDebug(), "%sFullPrescan.bmp").c_str());
        }
        if (dib && client)
            client->CatchFullPrescan(dib.get());
    }

    const bool apsDecale = type == TYPE_APS && !m_pScanner->Donne_bForceAPSEnBande();
    int decalage = 0;
    if (apsDecale)
    {
        // Counted on the whole strip, before its first rows are skipped, so the positions found
        // refer to the unshifted image.
        CompteFramesAps();
        // Limited to the height of the strip, so that a short one ends up with 0 rows and not a
        // negative height.
        decalage = std::min(DECALAGE_APS, std::max(0, m_BufferComplet.dwHauteur));
        if (m_BufferComplet.pPixels)
            m_BufferComplet.pPixels +=
                static_cast<std::size_t>(decalage) * static_cast<std::size_t>(m_BufferComplet.nLargeur);
        m_BufferComplet.dwHauteur -= decalage;
    }

    if (type != TYPE_DIAPO)
    {
        std::int32_t top = 0;
        if (type < 0)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "Object CPasseVue interne invalide ! (plus de passe vue ?)");
            // Puts the pointer back at the start of the allocation; freeing the shifted one would
            // be invalid. The other failure returns below do the same.
            m_BufferComplet = copieComplet;
            return false;
        }
        if (!m_pScanner->MT_Status_TopMoteurFinPrescan(&top))
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "MT_Status_TopMoteurFinPrescan() failed");
            m_pScanner->SetGS_Error(static_cast<int>(ERREUR_COMMUNICATION), 0);
            m_BufferComplet = copieComplet;
            return false;
        }
        // Turns the motor position at the end of the prescan into rows, less a margin of 8: 40000
        // gives 5000 - 8 = 4992, so a strip of 5100 rows is cut to 4992. A very small position
        // gives a negative count, which becomes 0.
        const int lignes = top / 8 - 8;
        if (m_BufferComplet.dwHauteur > lignes)
        {
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "BufferComplet.dwHauteur %d --> %d",
                      m_BufferComplet.dwHauteur, std::max(0, lignes));
            m_BufferComplet.dwHauteur = std::max(0, lignes);
        }
        else
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "BufferComplet.dwHauteur inchangé %d < %d",
                      m_BufferComplet.dwHauteur, lignes);
    }
    // The strips beside the pictures keep the strip's own rows: they end where the complete image ends,
    // the rows it was shifted by further on, so that the marks beside the film's last picture are read.
    m_BufferAvant.dwHauteur = std::min(m_BufferAvant.dwHauteur, m_BufferComplet.dwHauteur + decalage);
    // If the shift were 100 rows and the complete image ended with 4800, both side strips would
    // keep up to 4900 of their own rows.
    m_BufferApres.dwHauteur = std::min(m_BufferApres.dwHauteur, m_BufferComplet.dwHauteur + decalage);

    // After the trimming, so that rows beyond the film are not corrected for nothing, and before
    // Decoupage, which works on the corrected pixels.
    CorrigeNoir();

    if (EstModeDebug(MODE_DEBUG_BUFFER_COMPLET))
    {
        const std::string dossier = RepertoireDebug();
        if (m_BufferComplet.pPixels)
            EcritImageBrute16(m_BufferComplet, Fichier(dossier, "%sbufferComplet16.bmp"), 0,
                              m_BufferComplet.dwHauteur);
        if (m_BufferAvant.pPixels)
            EcritImageBrute16(m_BufferAvant, Fichier(dossier, "%sbufferComplet16-avant.bmp"), 0,
                              m_BufferAvant.dwHauteur);
        if (m_BufferApres.pPixels)
            EcritImageBrute16(m_BufferApres, Fichier(dossier, "%sbufferComplet16-apres.bmp"), 0,
                              m_BufferApres.dwHauteur);
    }

    bool decoupe = true;
    // A document size of 1 skips the cutting and counts as a success, except in calibration mode
    // 1, where the cutting is still done.
    if (m_pScanner->Donne_TailleDocument() != 1 || ModeCalibration() == 1)
        decoupe = Decoupage();

    LibereImage(m_BufferAvant);
    LibereImage(m_BufferApres);
    // For APS the scanner receives the strip from its first row and at full height, not the
    // shifted view used for cutting. Other types keep the trimmed height.
    if (type == TYPE_APS)
        m_BufferComplet = copieComplet;
    if (!decoupe)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Decoupage() a échoué");
        m_BufferComplet = copieComplet;
        return false;
    }
    m_pScanner->Affecte_BufferPrescan(&m_BufferComplet);
    // Without this reset the destructor, or the next LibereImagesTravail, would free pixels that
    // the scanner still uses.
    m_BufferComplet = SDescripteurImage{}; // the scanner owns the strip now
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "---- TraitementDonnees_Reconstruction = %dms\n",
              static_cast<int>(GetTickCount() - debut));
    return true;
}

void CDonneesPhotoPrescan::DecoupeBande(const SDecalagesCanaux& decalages)
{
    // Read before Cede, whose order relative to the other arguments of the call below is not fixed
    // by the language.
    const std::uint32_t nbMots = m_Bande.Donne_NbMots();
    // An unsplit line is realigned in place on the ceded words, which saves a copy; a split one
    // gives three images with pixels of their own, so the raw strip can be released at the end in
    // both cases.
    if (m_nPixelsUtiles == m_nPixelsParLigne)
    {
        m_BufferAvant = SDescripteurImage{};
        m_BufferApres = SDescripteurImage{};
        RecaleCanaux(m_Bande.Cede(), nbMots, m_nPixelsParLigne, decalages, m_BufferComplet);
    }
    else
        DecoupeLignes(m_Bande.Donne_Mots(), nbMots, m_nPixelsParLigne, m_nPixelsAvant, m_nPixelsUtiles,
                      decalages, m_BufferAvant, m_BufferComplet, m_BufferApres);
    LibereBuffers();
}

std::unique_ptr<CDib> CDonneesPhotoPrescan::DibBandeComplete() const
{
    const int largeur = m_BufferAvant.nLargeur + m_BufferComplet.nLargeur + m_BufferApres.nLargeur;
    const int hauteur = m_BufferComplet.dwHauteur;
    if (largeur <= 0 || hauteur <= 0)
        return nullptr;
    SDescripteurImage bande;
    bande.nLargeur = largeur;
    bande.dwHauteur = hauteur;
    bande.dwTaille = static_cast<std::uint32_t>(largeur) * static_cast<std::uint32_t>(hauteur) * 4;
    // Starts at zero, so an image without pixels, or one shorter than the complete one, leaves a
    // black gap in the joined picture.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(largeur) * static_cast<std::size_t>(hauteur));
    for (int r = 0; r < hauteur; ++r)
    {
        std::uint32_t* ligne =
            pixels.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(largeur);
        int colonne = 0;
        for (const SDescripteurImage* image : {&m_BufferAvant, &m_BufferComplet, &m_BufferApres})
        {
            if (image->pPixels && r < image->dwHauteur)
                std::copy_n(image->pPixels +
                                static_cast<std::size_t>(r) * static_cast<std::size_t>(image->nLargeur),
                            image->nLargeur, ligne + colonne);
            // Moves on even when nothing was copied, so that the next image keeps its column.
            colonne += image->nLargeur;
        }
    }
    bande.pPixels = pixels.data();
    return std::unique_ptr<CDib>(CreeDibDepuisImage(bande, true));
}

// Reads the scanner's light measurements for the rows of the strip. The cases that do without
// them, namely the debug bypass, the calibration modes and APS, return true, so false means a real
// failure and stops the reconstruction.
bool CDonneesPhotoPrescan::GestionSumG()
{
    CTracer* tracer = GetTracer();
    if (EstModeDebug(MODE_DEBUG_BYPASS_LBAOFFSET))
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Pas de LBA Offset ** BYPASS_LBAOFFSET **");
        return true;
    }
    if (ModeCalibration() != 0)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Pas de LBA Offset ** mode calibration **");
        return true;
    }
    const int type = TypePasseVue();
    if (type < 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "PhotoPrescan::GestionSumG() : pas d'objet Passe Vue courant!!");
        m_pScanner->SetGS_Error(GS_ERROR_PAS_DE_PASSE_VUE, 0);
        return false;
    }
    if (type == TYPE_APS)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Pas de LBA Offset en APS ** pour l'instant **");
        return true;
    }
    CVecteurSumG* sumG = m_pScanProcess ? m_pScanProcess->Donne_VecteurSumG() : nullptr;
    // No error code is set here; TraitementDonnees supplies a general one when it finds none.
    if (!sumG)
        return false;
    SFenetreSumG fenetre;
    if (type == TYPE_DIAPO)
    {
        // The slide window is in motor positions, at 8 per row: 800 to 5200 becomes 100 to 650.
        // Film starts at the default nDebut and ends with the strip.
        fenetre.nDebut = m_ParamPhoto.Fenetre[CANAL_RGB].dwDebut / 8;
        fenetre.nFin = m_ParamPhoto.Fenetre[CANAL_RGB].dwFin / 8;
    }
    else
        fenetre.nFin = m_BufferComplet.dwHauteur;
    if (!sumG->RecupereSumG(fenetre, 0, 0, m_nPixelsParLigne, MasqueResolution()))
        return false;
    if (EstModeDebug(MODE_DEBUG_SAVE_SUMG))
        sumG->SauveFichier(Fichier(RepertoireDebug(), "%ssumg.txt").c_str());
    return true;
}

// Subtracts each column's black offsets from the complete image in place, after the indirect table
// when that correction is on. The side strips are not touched.
void CDonneesPhotoPrescan::CorrigeNoir()
{
    if (!m_BufferComplet.pPixels || m_BufferComplet.nLargeur <= 0)
        return;
    CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    if (!gestion)
        return;
    const DWORD debut = GetTickCount();
    const std::uint32_t* noir = gestion->Donne_TableNoirLigne(MasqueResolution());
    const CLutIndirecte* dsnu = m_pScanProcess ? m_pScanProcess->Donne_LutIndirecte() : nullptr;
    // Needs the setting, a table and a mode other than 4. The same flag also makes
    // CorrigeLigneNoir cut blue to 1023.
    const bool avecDsnu = gestion->EstCorrectionDsnu() && ModeCalibration() != 4 && dsnu;
    const int largeur = m_BufferComplet.nLargeur;
    const auto colonnes = static_cast<std::size_t>(largeur);
    // Each column's offsets, taken once for every line.
    std::vector<std::uint32_t> noirs(colonnes, 0);
    // A line wider than the table keeps zero offsets in its last columns, which leaves their
    // values unchanged, and the copy never reads past the table.
    std::copy_n(noir, std::min(largeur, CGestionDonnees::NB_PIXELS_TABLE), noirs.begin());
    for (int r = 0; r < m_BufferComplet.dwHauteur; ++r)
    {
        std::uint32_t* ligne = m_BufferComplet.pPixels + static_cast<std::size_t>(r) * colonnes;
        if (avecDsnu)
            dsnu->AppliqueLigne(ligne, largeur);
        // Comes after AppliqueLigne, so the offsets are taken from values that the table has
        // already converted.
        CorrigeLigneNoir(ligne, noirs.data(), largeur, avecDsnu);
    }
    if (avecDsnu)
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "PRESCAN / DSNU+PRNU : application en %d ms",
                  static_cast<int>(GetTickCount() - debut));
    else
        TraceInfo(GetTracer(), ORIGINE, __FILE__, __LINE__, "PRESCAN / PRNU seul : application en %d ms",
                  static_cast<int>(GetTickCount() - debut));
}

// Looks for the APS frame centres on the strip and tells the client whether the result can be
// used: UM_FRAME_FINDER carries 1 for success and 0 otherwise. The stored positions are cleared
// first, so a failed search leaves none from an earlier strip.
void CDonneesPhotoPrescan::CompteFramesAps()
{
    m_nNbPositionsAps = 0;
    m_PositionsAps.fill(0);
    if (!m_BufferComplet.pPixels || m_BufferComplet.nLargeur <= 0 || m_BufferComplet.dwHauteur <= 0)
        return;
    const std::size_t nb = static_cast<std::size_t>(m_BufferComplet.nLargeur) *
                           static_cast<std::size_t>(m_BufferComplet.dwHauteur);
    std::vector<std::uint8_t> image(nb);
    // Keeps the upper 8 of green's 10 bits as a grey level: the field begins at bit 12, so a shift
    // of 14 turns a green of 600 into 150.
    for (std::size_t i = 0; i < nb; ++i)
        image[i] = static_cast<std::uint8_t>((m_BufferComplet.pPixels[i] >> 14) & 0xFF);
    int decalage = DELTA_LED_CCD_DEFAUT;
    if (const auto* aps = dynamic_cast<const CPasseVueAPS*>(m_pScanner->Donne_PasseVueCourante()))
        decalage = aps->Donne_DeltaLedCcd();

    int compte = 0;
    std::array<std::int32_t, MAX_POSITIONS_APS> positions{};
    const bool trouve = TrouveCentresAps(image.data(), m_BufferComplet.nLargeur, m_BufferComplet.dwHauteur,
                                         compte, positions, decalage);
    if (trouve)
        TraceInfo(GetTracer(), "ScanPerfo", __FILE__, __LINE__, "APSNbFrames=%d", compte);
    // APS films are sold with 15, 25 or 40 exposures; another count means that frames were missed
    // or invented, and the positions are then not kept.
    if (trouve && (compte == 15 || compte == 25 || compte == 40))
    {
        m_nNbPositionsAps = compte;
        m_PositionsAps = positions;
        m_pScanner->PostMessageClient(UM_FRAME_FINDER, 1, 0);
    }
    else
        m_pScanner->PostMessageClient(UM_FRAME_FINDER, 0, 0);
}

bool CDonneesPhotoPrescan::TrouveCentresAps(const std::uint8_t* image, int largeur, int hauteur, int& compte,
                                            std::array<std::int32_t, MAX_POSITIONS_APS>& positions,
                                            int decalage)
{
    // Set first, so that the caller reads 0 frames if the bitmap cannot be created.
    compte = 0;
    CDib dib(largeur, hauteur, 8);
    if (!dib.IsOK())
        return false;
    // Copied row by row because the source rows follow each other without padding, while
    // PixelPtrTopLeft finds each row of the bitmap whatever its layout.
    for (int r = 0; r < hauteur; ++r)
        std::copy_n(image + static_cast<std::size_t>(r) * static_cast<std::size_t>(largeur), largeur,
                    dib.PixelPtrTopLeft(0, r));
    CAPSFindFrames finder;
    return finder.FindCenters(&dib, compte, std::span<std::int32_t, MAX_POSITIONS_APS>(positions), decalage);
}

STailleScan CDonneesPhotoPrescan::Donne_TailleScan(int cx, int cy) const
{
    return TailleScanConservee(*m_pScanner, cx, cy, false);
}
