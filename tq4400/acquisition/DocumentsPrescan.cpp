/*
 * Turns a prescan strip into photo documents and has them analysed. A CContexteFseg opens the
 * frame cutter on the strip; after Verifie, Reglages and a search made through Handle, LitCadres
 * lists the frames and FaitDocuments fetches each cut image, wraps it in a CPhotoPrescan and
 * appends it. AnalyseDocuments then works on the scanner's own document list, sending the images
 * and reading the results back by position, so the list's order must not change in between.
 * Negative cutter codes travel up unchanged, while a refused analysis sets the scanner's GS error.
 */
#include "acquisition/DocumentsPrescan.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "acquisition/DonneesPhotoPrescan.h"
#include "acquisition/PagesEnPlace.h"
#include "acquisition/tq4400util.h"
#include "carriers/PasseVue.h"
#include "link/TextesGS.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/DossierDebug.h"
#include "scanner/GestionDonnees.h"
#include "scanner/InterfaceAutoBalance.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerInterface.h"
#include "scanner/ScannerTq4400.h"

namespace
{
constexpr const char* ORIGINE = "ScanTq4400";
constexpr std::uint32_t FLAGS_BANDE = 0xCF;
constexpr std::uint32_t FLAGS_PHOTO = 0x4F;

[[gnu::format(printf, 1, 2)]] std::string FormatTexte(const char* format, ...)
{
    char texte[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(texte, sizeof texte, format, args);
    va_end(args);
    return texte;
}
} // namespace

const float RATIOS_FILM_120[8] = {5.5f, 4.2f, 6.86f, 7.6f, 8.4f, 11.0f, 16.5f, 0.0f};

// Size 3 goes through default to the reference ratio, as does an unknown size: 5 gives 3 and
// TailleDepuisIndexRatio120 gives 5 back, but 9 gives 0 and comes back as 3.
int IndexRatio120(int tailleDocument)
{
    switch (tailleDocument)
    {
    case 2:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    case 7:
        return 5;
    case 8:
        return 6;
    default:
        return 0;
    }
}

int TailleDepuisIndexRatio120(int index)
{
    static const int tailles[] = {3, 2, 4, 5, 6, 7, 8};
    return index >= 0 && index < 7 ? tailles[index] : 0;
}

SFsegParamDecoup ParamFseg(const ParamDecoup& d, const TaillePhoto& taille)
{
    SFsegParamDecoup p{};
    p.dwFrontConvolution = d.dwFrontConvolution;
    p.dwTailleConvolution = d.dwTailleConvolution;
    p.dwNbMoyennes = d.dwNbMoyennes;
    p.fMoyenneMinX = static_cast<float>(d.fMoyenneMinX);
    p.fMoyenneMaxX = static_cast<float>(d.fMoyenneMaxX);
    p.dwTailleIntervue = d.dwTailleIntervue;
    p.dwTaillePhoto = d.dwTaillePhoto;
    p.nLongueurNominale = taille.dwLongueur;
    p.nHauteurNominale = taille.dwHauteur;
    p.fCoefFront = static_cast<float>(d.fCoefFront);
    p.fCoefLongueur = static_cast<float>(d.fCoefLongueur);
    p.fCoefInter = static_cast<float>(d.fCoefInter);
    p.dwReserve = 0;
    return p;
}

// The returned image borrows the strip's pixels without copying them, so it is usable while bande
// keeps its buffer.
ALGImage ImageBande(const SDescripteurImage& bande)
{
    ALGImage image{};
    image.dwFlags = FLAGS_BANDE;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = static_cast<std::uint32_t>(bande.nLargeur);
    image.nHeight = static_cast<std::uint32_t>(bande.dwHauteur);
    image.pPixels = bande.pPixels;
    image.nByteSize = bande.dwTaille;
    image.nChannels = 1;
    return image;
}

ALGImage ImagePhoto(const SDescripteurImage& photo)
{
    ALGImage image{};
    image.dwFlags = FLAGS_PHOTO;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = static_cast<std::uint32_t>(photo.nLargeur);
    image.nHeight = static_cast<std::uint32_t>(photo.dwHauteur);
    image.pPixels = photo.pPixels;
    image.nByteSize = photo.dwTaille;
    return image;
}

SDescripteurImage CadreDepuisFseg(const SFsegPhotoInfo& info)
{
    SDescripteurImage cadre;
    cadre.nDebut = info.nDebut;
    cadre.nFin = info.nFin;
    cadre.nLargeur = info.nLargeur;
    cadre.dwHauteur = info.nHauteur;
    // The product is formed in 64 bits with negative sizes counted as 0. A frame of 40000 x 30000
    // would need 4,800,000,000 bytes, more than 32 bits hold, so its size becomes 0 and CoupeImage
    // refuses it.
    const std::uint64_t taille = static_cast<std::uint64_t>(std::max(0, info.nLargeur)) *
                                 static_cast<std::uint64_t>(std::max(0, info.nHauteur)) * 4;
    cadre.dwTaille =
        taille > std::numeric_limits<std::uint32_t>::max() ? 0 : static_cast<std::uint32_t>(taille);
    cadre.dQualite = info.fQualite;
    return cadre;
}

CContexteFseg::CContexteFseg(const SDescripteurImage& bande)
{
    const ALGImage image = ImageBande(bande);
    m_Handle = FSEG_create_context(&image);
    m_nPixelsBande = static_cast<std::uint64_t>(std::max(0, bande.nLargeur)) *
                     static_cast<std::uint64_t>(std::max(0, bande.dwHauteur));
}

CContexteFseg::~CContexteFseg()
{
    if (m_Handle)
        FSEG_destroy_context(m_Handle);
}

// Comes before the other calls: Reglages, LitCadres and CoupeImage pass the handle on without
// testing it for null.
std::int32_t CContexteFseg::Verifie() const
{
    return m_Handle ? FSEG_verify_context(m_Handle) : FSEG_ERR_CONTEXT;
}

std::int32_t CContexteFseg::Reglages(int media, int recadrageAuto, int compacteur, int positions,
                                     int operationImage) const
{
    // A step runs when the one before it succeeded, so the code returned belongs to the first
    // failing switch or, if none fails, to the last one.
    std::int32_t code = FSEG_set_media_type(m_Handle, media);
    if (code >= 0)
        code = FSEG_use_auto_cropping(m_Handle, recadrageAuto);
    if (code >= 0)
        code = FSEG_use_photo_packer(m_Handle, compacteur);
    if (code >= 0)
        code = FSEG_use_frames_positions(m_Handle, positions);
    if (code >= 0)
        code = FSEG_use_image_op(m_Handle, operationImage);
    return code;
}

// The list is emptied even when the count can't be read, and a failure midway leaves the frames
// read so far. A frame's position equals the cutter's photo index, which FaitDocuments relies on
// when it calls CoupeImage.
std::int32_t CContexteFseg::LitCadres(std::vector<SDescripteurImage>& cadres) const
{
    std::int32_t nb = 0;
    std::int32_t code = FSEG_get_photo_count(m_Handle, &nb);
    cadres.clear();
    for (std::int32_t i = 0; code >= 0 && i < nb; ++i)
    {
        SFsegPhotoInfo info{};
        code = FSEG_get_photo_info(m_Handle, i, &info);
        if (code >= 0)
            cadres.push_back(CadreDepuisFseg(info));
    }
    return code;
}

std::int32_t CContexteFseg::CoupeImage(int i, SDescripteurImage& cadre) const
{
    // A cut photo never holds more pixels than the strip it comes from.
    const std::uint64_t pixels = static_cast<std::uint64_t>(std::max(0, cadre.nLargeur)) *
                                 static_cast<std::uint64_t>(std::max(0, cadre.dwHauteur));
    // A 1000 x 1500 frame has 1,500,000 pixels and must announce 6,000,000 bytes. The test
    // precedes the allocation, so an empty frame, one whose byte size doesn't match, or one larger
    // than the strip returns without touching cadre.pPixels.
    if (pixels == 0 || pixels > m_nPixelsBande || cadre.dwTaille != pixels * 4)
        return FSEG_ERR_IMAGE;
    cadre.pPixels = AlloueMots(pixels);
    // The copy writes every pixel: its pages in place at once rather than a fault each.
    MetPagesEnPlace(cadre.pPixels, pixels * 4);
    ALGImage image = ImagePhoto(cadre);
    const std::int32_t code = FSEG_get_cutted_image(m_Handle, i, &image);
    if (code < 0)
    {
        // Freed and cleared together, so that the frame doesn't keep a pointer to released memory.
        LibereMots(cadre.pPixels);
        cadre.pPixels = nullptr;
    }
    return code;
}

bool EstModeDebugScanner(const CScannerTq4400& scanner, std::uint32_t bits)
{
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    return gestion && gestion->EstModeDebug(bits);
}

// Checks run from the strongest override down: the full-image debug mode, then an unknown film,
// then 120 film, which scales the prescan's size, and last the other films, which look up the
// carrier's nominal size. An empty size is the answer for the first two.
STailleScan TailleScanConservee(const CScannerTq4400& scanner, int cx, int cy, bool trace120)
{
    constexpr int TYPE_135 = 0;
    constexpr int TYPE_APS = 1;
    constexpr int TYPE_120 = 2;
    constexpr int TYPE_DIAPO = 3;
    CTracer* tracer = GetTracer();
    if (EstModeDebugScanner(scanner, MODE_DEBUG_IMAGES_COMPLETES))
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "MODE_DEBUG_IMAGES_COMPLETES=1");
        return {};
    }
    const CPasseVue* passeVue = scanner.Donne_PasseVueCourante();
    const CGestionDonnees* gestion = scanner.Donne_GestionDonnees();
    // Without a carrier the type is -1, which the range test below turns into the unknown-film
    // warning.
    const int type = passeVue ? passeVue->Donne_Type() : -1;
    const int masque = scanner.Donne_MasqueResolution();
    if (type < TYPE_135 || type > TYPE_DIAPO || !gestion)
    {
        TraceWarning(tracer, ORIGINE, __FILE__, __LINE__, "Type de Film inconnu = %d", type);
        return {};
    }
    if (type == TYPE_120)
    {
        switch (masque)
        {
        case 1:
        case 2:
            return {cx, cy};
        case 4:
            if (trace120)
                TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "PV 120 [HR] cx=%d cy=%d", 8 * cy, 8 * cx);
            // The axes swap because the scan's cx runs across the film: a prescan of 300 x 200
            // gives cx = 8 * 200 = 1600 and cy = 8 * 300 = 2400; mask 8 halves both, to 800 x
            // 1200.
            return {8 * cy, 8 * cx};
        case 8:
            if (trace120)
                TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "PV 120 [MR] cx=%d cy=%d", 4 * cy, 4 * cx);
            return {4 * cy, 4 * cx};
        default:
            return {};
        }
    }
    static constexpr const char* NOMS[4] = {"--135--", "--APS--", "", "--DIA--"};
    int typeTaille = type;
    // APS in a non-zero acquisition mode borrows the 135 photo size; the trace still prints
    // --APS-- because NOMS is indexed by type, not typeTaille.
    if (type == TYPE_APS && scanner.Donne_ModeAcquisition() != 0)
    {
        TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "APS-Cal");
        typeTaille = TYPE_135;
    }
    STailleScan taille;
    const char* nomResolution = "MR[def]";
    if (masque == 1 || masque == 4)
    {
        const TaillePhoto photo = gestion->Donne_TaillePhoto(1, typeTaille);
        taille = {photo.dwHauteur, photo.dwLongueur};
        nomResolution = "HR";
    }
    else if (masque == 2 || masque == 8)
    {
        const TaillePhoto photo = gestion->Donne_TaillePhoto(2, typeTaille);
        taille = {photo.dwHauteur, photo.dwLongueur};
        nomResolution = "MR";
    }
    TraceInfo(tracer, ORIGINE, __FILE__, __LINE__, "PV %s [%s] cx=%d cy=%d", NOMS[type], nomResolution,
              taille.cx, taille.cy);
    // A carrier without a nominal size falls back on the prescan's own for masks 1 and 2; for 4
    // and 8 the zero size goes back to the caller.
    if ((masque == 1 || masque == 2) && (taille.cx == 0 || taille.cy == 0))
        return {cx, cy};
    return taille;
}

SEcrituresDebug EcrituresDebug(const CScannerTq4400& scanner, bool avecIS)
{
    SEcrituresDebug debug;
    debug.brut32 = EstModeDebugScanner(scanner, MODE_DEBUG_SAUVE_PRESCAN_BRUT);
    debug.planar16 = EstModeDebugScanner(scanner, MODE_DEBUG_SAUVE_PLANAR);
    debug.planarIS = avecIS && EstModeDebugScanner(scanner, MODE_DEBUG_SAUVE_PLANAR_IS);
    if (debug.brut32 || debug.planar16 || debug.planarIS)
        debug.repertoire = DossierDebug();
    return debug;
}

void EcritPhotoDebug(const SEcrituresDebug& debug, int index, const SDescripteurImage& photo)
{
    if (!photo.pPixels)
        return;
    const int l = photo.nLargeur;
    const int h = photo.dwHauteur;
    if (debug.brut32)
        EcritBufferBrut(photo,
                        FormatTexte("%sPrescan32_%04d_%dx%d.raw", debug.repertoire.c_str(), index, l, h));
    if (debug.planar16)
        EcritImageBrute16(
            photo, FormatTexte("%sDibPlanar16Prescan_%04d_%dx%d.raw", debug.repertoire.c_str(), index, l, h),
            0, 0);
    if (debug.planarIS)
        EcritImageIS16(
            photo, FormatTexte("%sDibPlanarISPrescan_%04d_%dx%d.raw", debug.repertoire.c_str(), index, l, h));
}

// On a negative code the documents already appended stay in the list, where LibereDocuments can
// free them with their pixels.
std::int32_t FaitDocuments(const CContexteFseg& contexte, std::vector<SDescripteurImage>& cadres,
                           std::vector<std::unique_ptr<CPhotoPrescan>>& documents, int decalage,
                           const SEcrituresDebug& debug, CScannerInterface* client)
{
    for (std::size_t i = 0; i < cadres.size(); ++i)
    {
        SDescripteurImage& cadre = cadres[i];
        const std::int32_t code = contexte.CoupeImage(static_cast<int>(i), cadre);
        if (code < 0)
            return code;
        // The client sees the image before the document is made, under the frame's number i; the
        // debug files use the document's position instead, which differs when documents already
        // holds entries.
        if (client)
        {
            ALGImage image = ImagePhoto(cadre);
            client->CatchRawPrescan(&image, static_cast<int>(i));
        }
        auto document = std::make_unique<CPhotoPrescan>(cadre);
        // With decalage 1000, rows 120 to 480 become 1120 to 1480; both ends move, so the frame's
        // length is unchanged.
        document->Cadre.nDebut += decalage;
        document->Cadre.nFin += decalage;
        const int index = static_cast<int>(documents.size());
        documents.push_back(std::move(document));
        EcritPhotoDebug(debug, index, cadre);
    }
    return 0;
}

// Null entries are skipped; the pixels are released through LibereImage before clear destroys the
// objects that point at them.
void LibereDocuments(std::vector<std::unique_ptr<CPhotoPrescan>>& documents)
{
    for (auto& document : documents)
        if (document)
            document->LibereImage();
    documents.clear();
}

namespace
{
void RefusAnalyse(CScannerTq4400& scanner)
{
    TraceWarning(GetTracer(), ORIGINE, __FILE__, __LINE__,
                 "SetGSError(GS_ERROR_SW_IMAGE_PROCESSING,GS_ACTION_HW_RUN_CANCEL_OPERATION)");
    scanner.SetGS_Error(GS_ERROR_SW_IMAGE_PROCESSING, GS_ACTION_HW_RUN_CANCEL_OPERATION);
}

std::uint16_t Mot16(std::uint32_t valeur)
{
    // Saturates instead of wrapping: 70000 becomes 65535, where a bare cast would give 4464.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(valeur, 0xFFFF));
}
} // namespace

bool AnalyseDocuments(CScannerTq4400& scanner, const CInterfaceAutoBalance* analyse,
                      const std::function<STailleScan(int cx, int cy)>& tailleScan,
                      const SOptionsAnalyse& options)
{
    auto& documents = scanner.Donne_vPhotosPrescan();
    // Tested before analyse, so a missing analysis is an error just when there are documents to
    // send.
    if (documents.empty())
        return true;
    if (!analyse)
    {
        RefusAnalyse(scanner);
        return false;
    }

    std::uint32_t dmin[3] = {0, 0, 0};
    scanner.Donne_DMinFilm(dmin);
    std::uint32_t codeBarre[11] = {};
    scanner.GetBarCodeInfo(codeBarre);
    // The film is described by its first document alone: its prescan size and the scan size
    // derived from it stand for the whole list.
    const SDescripteurImage& premier = documents.front()->Cadre;
    const STailleScan scan = tailleScan(premier.nLargeur, premier.dwHauteur);
    GIAOpenFilmParam film{};
    film.wDMin[0] = Mot16(dmin[0]);
    film.wDMin[1] = Mot16(dmin[1]);
    film.wDMin[2] = Mot16(dmin[2]);
    film.nPrescanWidth = premier.nLargeur;
    film.nPrescanHeight = premier.dwHauteur;
    film.nScanWidth = scan.cx;
    film.nScanHeight = scan.cy;
    film.nFilmSpecifier = static_cast<std::int32_t>(codeBarre[6]);
    film.nProductClass = static_cast<std::int32_t>(codeBarre[5]);
    if (!analyse->OpenFilm(&film))
    {
        RefusAnalyse(scanner);
        return false;
    }

    for (auto& document : documents)
    {
        if (options.minimaCanaux)
            document->CalculeMinimaCanaux();
        // Results are reset first, so a photo whose information can't be read back below keeps
        // bAnalyse false and the value 0.
        document->bAnalyse = false;
        document->fValeur = 0.0f;
        ALGImage image = ImagePhoto(document->Cadre);
        GIAAddImageParam param{};
        if (!analyse->AddImage(&image, &param, nullptr))
        {
            RefusAnalyse(scanner);
            return false;
        }
    }

    GIACloseFilmParam fermeture{};
    analyse->CloseFilm(&fermeture, nullptr);

    // The analysis' info block, asked through the scanner: its flag byte 3 says the first word is 0.
    const std::uint8_t* infos = scanner.Donne_InfoAnalyse();
    GIAProcessAnalysis traitement{};
    traitement.nRequest1 = options.requete1;
    traitement.nRequest2 = 0;
    traitement.nRequest3 = infos && infos[3] == 0 ? 1 : 0;
    if (!analyse->ProcessAnalysis(&traitement))
    {
        RefusAnalyse(scanner);
        return false;
    }

    // Index j is the order in which AddImage received the photos. A photo without a result is
    // skipped and does not make the analysis fail.
    for (std::size_t j = 0; j < documents.size(); ++j)
    {
        GIAPhotoInfo info{};
        if (analyse->GetAnalysedPhotoInfo(static_cast<int>(j), &info))
        {
            documents[j]->bAnalyse = info.nNotAnalysed == 0;
            documents[j]->fValeur = static_cast<float>(info.nValue);
        }
    }
    return true;
}
