/*
 * Reads the edge of a 135 or APS film as one strip and decodes the barcode found there. Initialise
 * calibrates and sizes the window, EnvoieParametresSCSI loads the scanner's tables and
 * InitPhotoAvantLecture places its memory; EtatDonnees and LectureDonnees then fill m_Bande block
 * by block until m_bFlagTermine is set. TraitementDonnees runs PasseDX, which realigns the
 * colours, calls DecodeBande and gives the record to the manager. These steps share m_ParamPhoto
 * and m_nPixelsParLigne, both set by FenetreDX, so the window must be computed before anything is
 * sent or read.
 */
#include "acquisition/DonneesPhotoPrePrescan.h"

#include <algorithm>
#include <memory>

#include "acquisition/GestionCodeBarre2.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "acquisition/tq4400util.h"
#include "carriers/PasseVue.h"
#include "filmcode/DxInterface.h"
#include "platform/clock.h"
#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/DossierDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerInterface.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_CALIB = "ScanCalib";

// Compared with CPasseVue::Donne_Type(). PasseDX uses -1 when there is no carrier; that matches
// neither type, so DecodeBande returns an empty record.
constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;

// EtatDonnees puts these in dwErreur: the first when a status command itself fails, the second
// when the scanner answers with state 3.
constexpr std::uint32_t ERREUR_COMMUNICATION = 0xC002;
constexpr std::uint32_t ERREUR_SCANNER = 0xC003;

// End of the edge window, which starts at 0. FenetreDX also multiplies it by the bytes of a line
// to size the strip.
constexpr int LONGUEUR_DX = 8200;
constexpr int LONGUEUR_DX_APS = 20500;
// Amount by which FenetreDX shifts the 135 line window, in the units of dwHBlankD and dwHBlankF.
constexpr std::uint32_t ELARGISSEMENT_DX_135 = 1056;
// The APS shift is this value less half the picture height: a height of 2400 gives 1704 - 1200 =
// 504.
constexpr int CENTRE_FID_APS = 1704;

} // namespace

CDonneesPhotoPrePrescan::CDonneesPhotoPrePrescan(CScannerTq4400* scanner, CManagerDonneesPhoto* manager)
    : CDonneesPhoto(scanner, manager)
{
}

CDonneesPhotoPrePrescan::~CDonneesPhotoPrePrescan()
{
    TraceDebug(GetTracer(), ORIGINE, __FILE__, __LINE__,
               "CDonneesPhotoPrePrescan::~CDonneesPhotoPrePrescan()");
    m_vBuffers.clear();
}

bool CDonneesPhotoPrePrescan::Initialise()
{
    m_vBuffers.clear();
    // A block read again keeps the strip's block: only what was read goes.
    m_Bande.Prepare(0);
    m_bFlagTermine = false;
    // CalibrePrescan comes first because FenetreDX reads the calibrated timings and gains.
    if (!CalibrePrescan() || !FenetreDX())
        return false;
    // The byte count is known only once FenetreDX has run, hence this second Prepare.
    m_Bande.Prepare(m_ParamPhoto.Fenetre[CANAL_RGB].dwTaille);
    return true;
}

bool CDonneesPhotoPrePrescan::FenetreDX()
{
    CTracer* tracer = GetTracer();
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    if (!passeVue || !gestion)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Pas de passe vue !");
        return false;
    }
    const int type = passeVue->Donne_Type();
    const int masque = m_pScanner->Donne_MasqueResolution();
    // Works on a copy: the changes below go into m_ParamPhoto and leave the calibrated timings as
    // they were.
    TimingsCCD timings = gestion->Donne_TimingsCalibres(masque, CANAL_RGB);
    timings.dwLogR = 10;
    timings.dwLogG = 10;
    // Below 1500 the register wraps as the device expects: blue then stays dark.
    timings.dwLogB = timings.dwTgD - 1500u;
    timings.dwLogIR = 0;
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Timings RGB dwHBlankD= %d dwHBlankF = %d",
              timings.dwHBlankD, timings.dwHBlankF);
    int longueur = LONGUEUR_DX;
    // Shifts the line window by d: dwHBlankD shrinks, dwHBlankF grows and dwLenF stays 8 above
    // dwHBlankF. With D = 2000, F = 600 and d = 1056 the result is D = 944, F = 1656 and LenF =
    // 1664. The test keeps a dwHBlankD smaller than d at 0, where the unsigned subtraction would
    // wrap round.
    auto elargit = [&timings](std::uint32_t d)
    {
        timings.dwHBlankD = timings.dwHBlankD > d ? timings.dwHBlankD - d : 0;
        timings.dwHBlankF += d;
        timings.dwLenF = timings.dwHBlankF + 8;
    };
    if (type == TYPE_135)
        elargit(ELARGISSEMENT_DX_135);
    else if (type == TYPE_APS)
    {
        const int h = gestion->Donne_TaillePhoto(1, TYPE_APS).dwHauteur;
        // Past a height of 3409 the difference is negative; max turns it into no shift, where the
        // cast would make it a huge unsigned number.
        elargit(static_cast<std::uint32_t>(std::max(0, CENTRE_FID_APS - h / 2)));
        longueur = LONGUEUR_DX_APS;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Timings DX dwHBlankD= %d dwHBlankF = %d",
              timings.dwHBlankD, timings.dwHBlankF);
    // Counted from the shifted timings, so it must come after elargit. The whole line counts as
    // useful: nothing is split off before or after it.
    m_nPixelsParLigne = m_pScanner->GEN_Donne_NbPixelsParLigne(timings, masque);
    m_nPixelsAvant = 0;
    m_nPixelsUtiles = m_nPixelsParLigne;

    m_ParamPhoto.nNumeroAcquisition = 0;
    m_ParamPhoto.nIndexPhoto = 0;
    m_ParamPhoto.nMasqueResolution = masque;
    m_ParamPhoto.bAcquisitionBande = 1;
    // Four bytes per packed pixel word: 8200 lines of 1000 pixels make 32,800,000 bytes. A
    // negative pixel count gives a size of 0.
    m_ParamPhoto.Fenetre[CANAL_RGB] = {0, longueur,
                                       static_cast<std::uint32_t>(longueur) * 4u *
                                           static_cast<std::uint32_t>(std::max(0, m_nPixelsParLigne))};
    // The pass takes colour only, so the infrared window is emptied, in step with dwLogIR = 0
    // above.
    m_ParamPhoto.Fenetre[CANAL_IR] = SFenetreAcquisition{};
    m_ParamPhoto.m_GainsADC = gestion->Donne_GainsCalibres(masque, CANAL_RGB);
    m_ParamPhoto.m_TimingsCCD = timings;
    m_ParamPhoto.m_ConsignesPV = gestion->Donne_ConsignesPV(masque, type);
    return true;
}

// Stops at the first step that fails. The LED level and the lookup table are set before
// GEN_Control_ScanPhoto sends the parameters that FenetreDX prepared.
bool CDonneesPhotoPrePrescan::EnvoieParametresSCSI()
{
    CTracer* tracer = GetTracer();
    if (!m_pScanner->SPI_Control_EcritureReg(0, 0, 255))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "allumage led = 255 failed");
        return false;
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "allumage led = 255 ok");
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    // APS gets the inverse log table; the other cases, a missing carrier included, get the linear
    // one.
    if (passeVue && passeVue->Donne_Type() == TYPE_APS)
    {
        if (!m_pScanner->SRAM_Control_Ecriture_LutLogBaseInverse())
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "SRAM_Control_Ecriture_LutLogBaseInverse() failed!");
            return false;
        }
    }
    else if (!m_pScanner->SRAM_Control_Ecriture_LutLin(4, 0))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "SRAM_Control_Ecriture_LutLin() failed!");
        return false;
    }
    return m_pScanner->GEN_Control_ScanPhoto(&m_ParamPhoto);
}

bool CDonneesPhotoPrePrescan::InitPhotoAvantLecture()
{
    return PlaceLbaBande("PrePrescan");
}

// Decides from the scanner's read state how much to ask for next. State 1 gives whole blocks only,
// state 2 also gives a shorter remainder, state 3 is an error, and other states leave etat
// untouched. m_bFlagTermine is cleared on entry and set again on an error or when state 2 has
// nothing left.
void CDonneesPhotoPrePrescan::EtatDonnees(::EtatDonnees& etat)
{
    CTracer* tracer = GetTracer();
    m_bFlagTermine = false;
    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    // Without a carrier the block size is 0: state 1 then asks for nothing, and state 2 asks in
    // one go for whatever is available.
    const std::uint32_t granularite =
        gestion && passeVue
            ? static_cast<std::uint32_t>(std::max(
                  0, gestion->Donne_Granularite(m_ParamPhoto.nMasqueResolution, passeVue->Donne_Type())))
            : 0;
    std::uint32_t lecture = 0;
    if (!m_pScanner->GEN_Status_EtatLectureDataScan(CANAL_RGB, &lecture))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Status_EtatLectureDataScan() failed");
        etat.dwErreur = ERREUR_COMMUNICATION;
        m_bFlagTermine = true;
        return;
    }
    if (lecture == 3)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "le scanner signale une erreur");
        etat.dwErreur = ERREUR_SCANNER;
        m_bFlagTermine = true;
        return;
    }
    if (lecture != 1 && lecture != 2)
        return;
    std::uint32_t disponible = 0;
    if (!m_pScanner->GEN_Status_TailleDataScan(CANAL_RGB, &disponible))
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "GEN_Status_TailleDataScan() failed");
        etat.dwErreur = ERREUR_COMMUNICATION;
        m_bFlagTermine = true;
        return;
    }
    if (lecture == 1)
    {
        // With blocks of 65536 bytes, 40000 available bytes are left waiting here, while the same
        // 40000 in state 2 are asked for at once.
        if (granularite > 0 && disponible >= granularite)
        {
            etat.dwTailleTransfert = granularite;
            TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
                       "EtatDonnees.dwTailleTransfert=Granularite ( = %ld )", static_cast<long>(granularite));
        }
        else
            TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "EtatDonnees.dwTailleTransfert = 0");
        return;
    }
    // In state 2, a remainder of 150000 bytes with blocks of 65536 goes out as 65536, 65536 and
    // 18928; once 0 bytes are available, the photo is finished.
    etat.dwTailleTransfert = granularite > 0 ? std::min(disponible, granularite) : disponible;
    if (etat.dwTailleTransfert == 0)
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "Affecte_bFlagTermine(true)");
        m_bFlagTermine = true;
    }
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "EtatDonnees.dwTailleTransfert = %ld",
               static_cast<long>(etat.dwTailleTransfert));
}

void CDonneesPhotoPrePrescan::LectureDonnees(::EtatDonnees& etat)
{
    m_Bande.LitBloc(*m_pScanner, etat);
}

// A filter that fails to move is only traced, and the result is true whether or not a code was
// decoded, so an unreadable film edge does not count as a failed treatment.
bool CDonneesPhotoPrePrescan::TraitementDonnees()
{
    if (!m_pScanner->CTL_PositionFiltreMedia(false, false))
        TraceError(GetTracer(), ORIGINE_CALIB, __FILE__, __LINE__, "CTL_PositionFiltreMedia() failed");
    // Set before PasseDX, which hands the decoded record to the same manager.
    if (m_pManager)
        m_pManager->Affecte_DemandeDx(true);
    PasseDX();
    return true;
}

void CDonneesPhotoPrePrescan::PasseDX()
{
    CTracer* tracer = GetTracer();
    SDescripteurImage bande;
    // Read before Cede gives the words away: within the call below, C++ does not fix the order in
    // which arguments are evaluated.
    const std::uint32_t nbMots = m_Bande.Donne_NbMots();
    // The default shifts take red from 2 lines further on, green from 1 and blue from its own
    // line. The work is done in place, so bande describes the words that m_Bande has just ceded.
    RecaleCanaux(m_Bande.Cede(), nbMots, m_nPixelsParLigne, SDecalagesCanaux{}, bande);
    const bool debug = m_pScanner->Donne_GestionDonnees() &&
                       m_pScanner->Donne_GestionDonnees()->EstModeDebug(MODE_DEBUG_BUFFER_COMPLET);
    CScannerInterface* client = InterfaceQuiCapte(m_pScanner->Donne_ScannerInterface(),
                                                  &CScannerInterface::Donne_CatchFullPrePrescan);
    // The bitmap is built only when it has a taker: the debug file or a client that catches the
    // full strip.
    if ((debug || client) && bande.pPixels)
    {
        const std::unique_ptr<CDib> dib(CreeDibDepuisImage(bande, true));
        if (dib && debug)
            dib->WriteBMP((DossierDebug() + "bufferComplet16-pre-prescan.bmp").c_str());
        if (dib && client)
            client->CatchFullPrePrescan(dib.get());
    }
    m_vBuffers.clear();

    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const int type = passeVue ? passeVue->Donne_Type() : -1;
    const DxCode code = DecodeBande(bande, type);
    // Passed on even when decoding failed; dwFlags tells which fields of the record count.
    if (m_pManager)
        m_pManager->Affecte_InfoDx(code);

    if ((code.dwFlags & DxCode::FLAG_FRAME_NUMBER) && (code.dwFlags & DxCode::FLAG_SEMI_FRAME))
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "Code Barre trouvé en (%d, %d) : vue %d%s",
                  code.DxPosition.nBegin, code.DxPosition.nEnd, code.nFrameNumber,
                  code.bSemiFrame ? "A" : "");
    if (type == TYPE_APS && (code.dwFlags & DxCode::FLAG_APS_FILM_ID) &&
        (code.dwFlags & DxCode::FLAG_APS_FRAME_COUNT))
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "FID trouvé: %03d.%03d.%03d, %d expositions",
                  code.nApsFilmID[0], code.nApsFilmID[1], code.nApsFilmID[2], code.nApsFrameCount);
    // The scanner's film record holds a copy of the code, so forcing bSemiFrame and bBeginLeft
    // below does not change what the manager received.
    if (type == TYPE_APS && (code.dwFlags & DxCode::FLAG_APS_FILM_ID))
    {
        SBarCodeInfo info;
        info.nEntete = -1;
        info.code = code;
        info.code.bSemiFrame = 0;
        info.code.bBeginLeft = 1;
        m_pScanner->Affecte_BarCodeInfo(&info);
    }
    // The strip's pixels need one taker: either the scan process keeps them or they are freed
    // here. They must not be used through bande afterwards.
    if (m_pScanProcess)
        m_pScanProcess->Affecte_ImageConservee(bande);
    else
        LibereImage(bande);
}

DxCode CDonneesPhotoPrePrescan::DecodeBande(const SDescripteurImage& bande, int typePasseVue) const
{
    CTracer* tracer = GetTracer();
    if (typePasseVue != TYPE_135 && typePasseVue != TYPE_APS)
        return DxCode{};
    ALGImage image{};
    image.dwFlags = 0x4F;
    image.dwFormat = ALG_FORMAT_PACKED30;
    // Negative sizes become 0 before the cast to unsigned; nByteSize below follows from the same
    // clamped values, at 4 bytes per packed word.
    image.nWidth = static_cast<std::uint32_t>(std::max(0, bande.nLargeur));
    image.nHeight = static_cast<std::uint32_t>(std::max(0, bande.dwHauteur));
    image.pPixels = bande.pPixels;
    image.nByteSize = image.nWidth * image.nHeight * 4;

    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    const int typeFilm = typePasseVue == TYPE_APS ? DX_FILM_APS : DX_FILM_135;
    // Without the scanner's data object, 60 is the limit given to the decoder.
    const int interfaceMax = gestion ? gestion->Donne_DxInterfaceMax() : 60;
    const int debug = gestion && gestion->EstModeDebug(MODE_DEBUG_CODE_BARRE) ? 1 : 0;
    SDxCode resultat{};
    bool decode = false;
    DX_HANDLE contexte = DX_create_context(&image);
    // Each call runs only if the one before returned 0 or more. The first negative code is traced
    // and skips the rest, which leaves decode false.
    std::int32_t r = DX_verify_context(contexte);
    if (r < 0)
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DX_verify_context() : erreur %x",
                   static_cast<unsigned>(r));
    else if ((r = DX_set_film_type(contexte, typeFilm)) < 0)
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DX_set_film_type(%d) : erreur %x", typeFilm,
                   static_cast<unsigned>(r));
    else if ((r = DX_set_interface_max(contexte, interfaceMax)) < 0)
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DX_set_interface_max(%d) : erreur %x", interfaceMax,
                   static_cast<unsigned>(r));
    else if ((r = DX_set_debug(contexte, debug)) < 0)
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DX_set_debug(%d) : erreur %x", debug,
                   static_cast<unsigned>(r));
    else if ((r = DX_find_and_decode(contexte)) < 0)
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DX_find_and_decode() : erreur %x",
                   static_cast<unsigned>(r));
    else if ((r = DX_get_barcode(contexte, &resultat)) < 0)
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "DX_get_barcode(%p) : erreur %x",
                   static_cast<void*>(&resultat), static_cast<unsigned>(r));
    else
        decode = true;
    // Reached after success and failure alike, so the context is released on both paths.
    if (contexte)
        DX_destroy_context(contexte);
    // resultat is converted only after the whole chain succeeded; otherwise the caller gets an
    // empty record, not a partly filled one.
    return decode ? ConvertitCode(resultat) : DxCode{};
}

DxCode CDonneesPhotoPrePrescan::ConvertitCode(const SDxCode& source)
{
    CTracer* tracer = GetTracer();
    DxCode code;
    // Each field the decoder marks present is flagged in the record, copied and traced.
    const auto copie =
        [&](std::uint32_t present, std::uint32_t drapeau, auto& champ, auto valeur, const char* trace)
    {
        // An absent field keeps DxCode's default and its flag stays clear, so a reader must test
        // dwFlags before using a value.
        if (!(source.dwFlags & present))
            return;
        code.dwFlags |= drapeau;
        champ = valeur;
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, trace, static_cast<int>(champ));
    };
    copie(DX_HAS_BEGIN_TOP, DxCode::FLAG_BEGIN_TOP, code.bBeginTop, source.bBeginTop != 0,
          "barcode.bBeginTop               = %d");
    copie(DX_HAS_BEGIN_LEFT, DxCode::FLAG_BEGIN_LEFT, code.bBeginLeft, source.bBeginLeft != 0,
          "barcode.bBeginLeft              = %d");
    // Both ends depend on one presence bit, so they are copied together or not at all; setting the
    // same flag twice changes nothing.
    copie(DX_HAS_DX_POSITION, DxCode::FLAG_DX_POSITION, code.DxPosition.nBegin, source.DxPosition.nBegin,
          "barcode.DxPosition.nBegin       = %d");
    copie(DX_HAS_DX_POSITION, DxCode::FLAG_DX_POSITION, code.DxPosition.nEnd, source.DxPosition.nEnd,
          "barcode.DxPosition.nEnd         = %d");
    copie(DX_HAS_FRAME_NUMBER, DxCode::FLAG_FRAME_NUMBER, code.nFrameNumber, source.nFrameNumber,
          "barcode.nFrameNumber            = %d");
    copie(DX_HAS_SEMI_FRAME, DxCode::FLAG_SEMI_FRAME, code.bSemiFrame, source.bSemiFrame != 0,
          "barcode.bSemiFrame              = %d");
    copie(DX_HAS_PRODUCT_CLASS, DxCode::FLAG_PRODUCT_CLASS, code.nProductClass, source.nProductClass,
          "barcode.nProductClass           = %d");
    copie(DX_HAS_FILM_SPECIFIER, DxCode::FLAG_FILM_SPECIFIER, code.nFilmSpecifier, source.nFilmSpecifier,
          "barcode.nFilmSpecifier          = %d");
    copie(DX_HAS_FID_POSITION, DxCode::FLAG_FID_POSITION, code.FidPosition.nBegin, source.FidPosition.nBegin,
          "barcode.FidPosition.nBegin      = %d");
    copie(DX_HAS_FID_POSITION, DxCode::FLAG_FID_POSITION, code.FidPosition.nEnd, source.FidPosition.nEnd,
          "barcode.FidPosition.nEnd        = %d");
    // Three numbers stand under one flag, while copie handles a single field; hence the separate
    // loop.
    if (source.dwFlags & DX_HAS_APS_FILM_ID)
    {
        code.dwFlags |= DxCode::FLAG_APS_FILM_ID;
        for (int i = 0; i < 3; ++i)
        {
            code.nApsFilmID[i] = source.nApsFilmID[i];
            TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "barcode.nApsFilmID[%d]      = %d", i,
                      code.nApsFilmID[i]);
        }
    }
    copie(DX_HAS_APS_FRAME_COUNT, DxCode::FLAG_APS_FRAME_COUNT, code.nApsFrameCount, source.nApsFrameCount,
          "barcode.nApsFrameCount          = %d");
    return code;
}
