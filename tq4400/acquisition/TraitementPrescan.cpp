/*
 * Turns the scanned prescan strip into the scanner's list of photo documents, then has those
 * documents analysed. A reconstruction fills the list in one of three ways: a fresh layout found
 * by the segmentation library, a new cut of the documents already there at their shifted
 * positions, or a cut at row pairs given by the caller. The frames of the latest cut also stay in
 * m_vCadres. Analysis comes last, because it releases the images the reconstruction produced.
 * Failures go through Echec, which leaves an error on the scanner.
 */
#include "acquisition/TraitementPrescan.h"

#include <filesystem>

#include "acquisition/DocumentsPrescan.h"
#include "acquisition/DonneesPhotoPrescan.h"
#include "acquisition/GestionCodeBarre2.h"
#include "carriers/PasseVue.h"
#include "fseg/FsegInterface.h"
#include "link/TextesGS.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTq4400.h"

namespace
{
constexpr const char* ORIGINE = "ScanTq4400";
constexpr int TYPE_135 = 0;
constexpr int TYPE_APS = 1;
constexpr int TYPE_120 = 2;
constexpr int TYPE_DIAPO = 3;
constexpr std::uint32_t FLAGS_NUMEROTATION = 0xC3;

using Documents = std::vector<std::unique_ptr<CPhotoPrescan>>;

// Moves both ends of each frame in place, so a second call with the opposite value restores the
// rows exactly.
void DecaleDocuments(Documents& documents, int decalage)
{
    for (auto& document : documents)
    {
        document->Cadre.nDebut += decalage;
        document->Cadre.nFin += decalage;
    }
}

// The film record as the scanner gives it out, rebuilt as a fresh record numbered from the left.
DxCode CodeFilm(CScannerTq4400& scanner)
{
    // The words are read by position: 0 flags, 1-2 DX position, 3-4 Fid position, 5 product class,
    // 6 film specifier, 7-9 APS film ID, 10 frame count. They start at zero, so a word the scanner
    // does not write stays 0.
    std::uint32_t mots[11] = {};
    scanner.GetBarCodeInfo(mots);
    DxCode code{};
    // The numbering bits are added with OR, so the flags the scanner already set are kept.
    code.dwFlags = mots[0] | FLAGS_NUMEROTATION;
    code.bBeginLeft = 1;
    code.DxPosition = {static_cast<std::int32_t>(mots[1]), static_cast<std::int32_t>(mots[2])};
    code.FidPosition = {static_cast<std::int32_t>(mots[3]), static_cast<std::int32_t>(mots[4])};
    code.nProductClass = static_cast<std::int32_t>(mots[5]);
    code.nFilmSpecifier = static_cast<std::int32_t>(mots[6]);
    for (int i = 0; i < 3; ++i)
        code.nApsFilmID[i] = static_cast<std::int32_t>(mots[7 + i]);
    code.nApsFrameCount = static_cast<std::int32_t>(mots[10]);
    return code;
}
} // namespace

// Both pointers are kept as given. The scanner is used throughout without a null test, so it must
// be valid and outlive this object.
CTraitementPrescan::CTraitementPrescan(CScannerTq4400* scanner, const CInterfaceAutoBalance* analyse)
    : m_pScanner(scanner), m_pAnalyse(analyse)
{
    // The error_code overload does not throw on a file system error; the directory is then left
    // empty.
    std::error_code erreur;
    m_strRepertoire = std::filesystem::current_path(erreur).string();
}

CTraitementPrescan::~CTraitementPrescan() = default;

// Records the processing error on the scanner and returns false, so a failing path can end with a
// single "return Echec()".
bool CTraitementPrescan::Echec() const
{
    m_pScanner->SetGS_Error(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, GS_ACTION_NONE);
    return false;
}

// True only for an APS carrier that is not forced to strip mode. Cutting then has to skip the
// first DECALAGE_APS rows, and row numbers must be converted between the picture band and the
// whole strip.
bool CTraitementPrescan::EstApsDecale() const
{
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    return passeVue && passeVue->Donne_Type() == TYPE_APS && !m_pScanner->Donne_bForceAPSEnBande();
}

// Gives a view of the strip without its leading APS rows. No pixel is copied: utile points into
// bande's buffer and is valid only as long as that buffer. Without the APS shift it is bande
// unchanged; with it, a strip of DECALAGE_APS rows or fewer is refused, as no picture row would be
// left.
bool CTraitementPrescan::BandeUtile(const SDescripteurImage& bande, SDescripteurImage& utile) const
{
    utile = bande;
    if (!EstApsDecale())
        return true;
    if (bande.dwHauteur <= DECALAGE_APS || bande.nLargeur <= 0)
        return false;
    const std::size_t saut =
        static_cast<std::size_t>(DECALAGE_APS) * static_cast<std::size_t>(bande.nLargeur);
    utile.pPixels = bande.pPixels + saut;
    utile.dwHauteur = bande.dwHauteur - DECALAGE_APS;
    utile.dwTaille = static_cast<std::uint32_t>(static_cast<std::size_t>(utile.dwHauteur) *
                                                static_cast<std::size_t>(bande.nLargeur) * 4);
    return true;
}

bool CTraitementPrescan::TraitementDonnees_Reconstruction(const SDescripteurImage& bande, bool maximum)
{
    // Checked once here for both branches below, which dereference the carrier, and in the layout
    // case the data manager, without testing them again.
    if (!m_pScanner->Donne_PasseVueCourante() || !m_pScanner->Donne_GestionDonnees())
    {
        TraceError(GetTracer(), ORIGINE, __FILE__, __LINE__, "Pas de passe vue courant");
        return Echec();
    }
    if (!bande.pPixels)
        return Echec();
    return maximum ? DispositionMaximale(bande) : Recadrage(bande);
}

// Lays the strip out from nothing, replacing the documents. Each step runs only while code is not
// negative, so the first error skips the rest and is the one traced at the end.
bool CTraitementPrescan::DispositionMaximale(const SDescripteurImage& bande)
{
    CTracer* tracer = GetTracer();
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const CGestionDonnees* gestion = m_pScanner->Donne_GestionDonnees();
    const int type = passeVue->Donne_Type();
    const int masque = m_pScanner->Donne_MasqueResolution();
    SFsegParamDecoup param =
        ParamFseg(gestion->Donne_Decoupage(masque, type), gestion->Donne_TaillePhoto(masque, type));

    // The layout is made on the picture band, like the prescan's cutting; the documents then move
    // back to the rows of the whole strip once.
    const bool apsDecale = EstApsDecale();
    SDescripteurImage utile;
    if (!BandeUtile(bande, utile))
        return Echec();
    CContexteFseg contexte(utile);
    std::int32_t code = contexte.Verifie();
    if (code >= 0 && type == TYPE_120)
    {
        // A document size of 0 is looked up as size 3.
        const int taille = m_pScanner->Donne_TailleDocument();
        code = FSEG_ajust_param_set(contexte.Handle(), &param, RATIOS_FILM_120,
                                    IndexRatio120(taille == 0 ? 3 : taille));
    }
    if (code >= 0)
        code = contexte.Reglages(0, 0, 0, 0, type == TYPE_APS ? 1 : 0);
    if (code >= 0)
        code = FSEG_find_photos_max(contexte.Handle(), &param);
    auto& documents = m_pScanner->Donne_vPhotosPrescan();
    if (code >= 0)
    {
        // The previous documents are dropped only once the search has succeeded, so an earlier
        // error leaves them in place. An error after this point does not bring them back.
        m_vCadres.clear();
        LibereDocuments(documents);
        code = contexte.LitCadres(m_vCadres);
    }
    if (code >= 0)
    {
        code = FaitDocuments(contexte, m_vCadres, documents, apsDecale ? DECALAGE_APS : 0,
                             EcrituresDebug(*m_pScanner, false));
        if (code < 0)
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Quelque chose pose problème dans le découpage");
    }
    if (code < 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Erreur découpeur : %08x",
                   static_cast<unsigned>(code));
        return Echec();
    }

    DxCode film = CodeFilm(*m_pScanner);
    const SBarCodeInfo info{0, film};
    m_pScanner->Affecte_BarCodeInfo(&info);
    for (std::size_t j = 0; j < documents.size(); ++j)
    {
        CPhotoPrescan& document = *documents[j];
        document.pTrameTraitee = nullptr;
        document.donneesMagnetiques.fill(0);
        // Documents share the film record and differ by number: the third one, j = 2, gets frame
        // number 3 and index 2.
        document.CodeBarre = film;
        document.CodeBarre.nFrameNumber = static_cast<std::int32_t>(j) + 1;
        document.nIndex = static_cast<std::int32_t>(j);
        if (type == TYPE_APS)
            document.nAspectAps = 0;
        document.nDecalageCadrage = 0;
    }
    return true;
}

// Cuts the existing documents again, each at its own frame moved by its nDecalageCadrage. The new
// documents are built in a separate list that replaces the old one only when everything has
// succeeded, so a failure keeps the old images and rows.
bool CTraitementPrescan::Recadrage(const SDescripteurImage& bande)
{
    CTracer* tracer = GetTracer();
    auto& anciens = m_pScanner->Donne_vPhotosPrescan();
    const bool apsDecale = EstApsDecale();
    const int type = m_pScanner->Donne_PasseVueCourante()->Donne_Type();
    m_vCadres.assign(anciens.size(), SDescripteurImage{});

    SDescripteurImage utile;
    if (!BandeUtile(bande, utile))
        return Echec();
    if (apsDecale)
    {
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
                   "bApsRecadre == true : les buffers sont décalés de -(6000/TQ4400_BR2HR)");
        // Frames are stored in rows of the whole strip, while the search works on the band that
        // starts DECALAGE_APS rows later. From here on, every exit must go through retablit; the
        // return above comes before the shift and needs none.
        DecaleDocuments(anciens, -DECALAGE_APS);
    }
    // Whatever happens next, the old documents get their rows on the whole strip back.
    auto retablit = [&]
    {
        if (apsDecale)
            DecaleDocuments(anciens, DECALAGE_APS);
    };

    std::vector<SFsegPhotoInfo> positions;
    const int hauteur = utile.dwHauteur;
    for (std::size_t j = 0; j < anciens.size(); ++j)
    {
        CPhotoPrescan& document = *anciens[j];
        m_vCadres[j] = document.Cadre;
        // The copy keeps the rows but not the pixel pointer, so m_vCadres does not refer to an
        // image of the old document.
        m_vCadres[j].pPixels = nullptr;
        std::int64_t o = document.nDecalageCadrage;
        // The offset is consumed here, even if the cut fails later: a retry does not apply it a
        // second time.
        document.nDecalageCadrage = 0;
        std::int64_t debut = document.Cadre.nDebut;
        std::int64_t fin = document.Cadre.nFin;
        // Limits the offset to the band. With 1000 rows, a frame ending at 950 and moved by 80
        // would reach 1030, so the offset becomes 49 and the end 999. At the other side, a start
        // of 20 moved by -50 gives an offset of -19 and a start of 1.
        if (fin + o >= hauteur)
            o = hauteur - fin - 1;
        if (debut + o < 0)
            o = 1 - debut;
        debut += o;
        fin += o;
        // The second limit can push the end out again when the frame hardly fits the band, so both
        // ends are tested once more after the move.
        if (fin >= hauteur || debut < 0 || debut >= fin)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                       "On va trop loin lors du recadrage ! (pour la fin ou le debut de la fenetre)");
            retablit();
            return Echec();
        }
        SFsegPhotoInfo info{};
        info.nDebut = static_cast<std::int32_t>(debut);
        info.nFin = static_cast<std::int32_t>(fin);
        positions.push_back(info);
    }

    Documents nouveaux;
    std::int32_t code = 0;
    {
        CContexteFseg contexte(utile);
        code = contexte.Verifie();
        if (code >= 0)
            code = contexte.Reglages(0, 0, 0, 0, type == TYPE_APS ? 1 : 0);
        if (code >= 0)
            code = FSEG_find_photos_fixed(contexte.Handle(), static_cast<std::int32_t>(positions.size()),
                                          positions.data());
        std::vector<SDescripteurImage> cadres;
        if (code >= 0)
            code = contexte.LitCadres(cadres);
        // Old and new documents are paired by index below, so a different number of frames must be
        // an error.
        if (code >= 0 && cadres.size() != anciens.size())
            code = FSEG_ERR_COUNT;
        if (code >= 0)
        {
            m_vCadres = cadres;
            code = FaitDocuments(contexte, m_vCadres, nouveaux, apsDecale ? DECALAGE_APS : 0,
                                 EcrituresDebug(*m_pScanner, false));
            if (code < 0)
                TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                           "Quelque chose pose problème dans le découpage");
        }
    }
    if (apsDecale)
        TraceDebug(tracer, ORIGINE, __FILE__, __LINE__,
                   "bApsRecadre == true : les buffers sont décalés de +(6000/TQ4400_BR2HR)");
    retablit();
    if (code < 0)
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Erreur découpeur : %08x",
                   static_cast<unsigned>(code));
        LibereDocuments(nouveaux);
        return Echec();
    }

    // Only the image and its frame are new: selection, analysis values, film code and numbering
    // carry over from the document of the same index.
    for (std::size_t i = 0; i < nouveaux.size() && i < anciens.size(); ++i)
    {
        CPhotoPrescan& ancien = *anciens[i];
        CPhotoPrescan& nouveau = *nouveaux[i];
        nouveau.bSelectionne = ancien.bSelectionne;
        nouveau.bAnalyse = ancien.bAnalyse;
        nouveau.fValeur = ancien.fValeur;
        nouveau.octetsReportes = ancien.octetsReportes;
        // The magnetic frames were handed to the host: the new record keeps pointing at them.
        nouveau.pTrameTraitee = ancien.pTrameTraitee;
        nouveau.pTrameBrute = ancien.pTrameBrute;
        nouveau.pTrames = ancien.pTrames;
        nouveau.pDonneesMagnetiques = ancien.pDonneesMagnetiques;
        nouveau.donneesMagnetiques = ancien.donneesMagnetiques;
        nouveau.nIndex = ancien.nIndex;
        nouveau.CodeBarre = ancien.CodeBarre;
        nouveau.nAspectAps = ancien.nAspectAps;
        nouveau.nDecalageCadrage = 0;
    }
    LibereDocuments(anciens);
    anciens = std::move(nouveaux);
    return true;
}

// Cuts the strip at the caller's row pairs, without the segmentation library and without the APS
// shift: rows count from the top of the whole strip. The old documents go first, so a refused pair
// leaves the list empty. Pairs may overlap or repeat, each giving its own document, and an empty
// list succeeds with no document.
bool CTraitementPrescan::TraitementDonnees_ReconstructionCustomFraming(
    const SDescripteurImage& bande, const std::vector<std::pair<int, int>>& positions)
{
    CTracer* tracer = GetTracer();
    if (!m_pScanner->Donne_PasseVueCourante())
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Pas de passe vue courant");
        return Echec();
    }
    auto& documents = m_pScanner->Donne_vPhotosPrescan();
    m_vCadres.clear();
    LibereDocuments(documents);
    // Every pair must lie on the strip, begin before end: nothing is read past it.
    for (const auto& [debut, fin] : positions)
        if (!bande.pPixels || bande.nLargeur <= 0 || debut < 0 || debut >= fin || fin > bande.dwHauteur)
        {
            TraceError(tracer, ORIGINE, __FILE__, __LINE__, "Position de vue hors de la bande : %d - %d",
                       debut, fin);
            return Echec();
        }

    const SEcrituresDebug debug = EcrituresDebug(*m_pScanner, false);
    for (const auto& [debut, fin] : positions)
    {
        SDescripteurImage cadre;
        cadre.nDebut = debut;
        cadre.nFin = fin;
        // The turn swaps the sides: on a strip 2000 pixels wide, the pair 100 - 400 gives an image
        // 300 wide and 2000 high, so 600,000 pixels and 2,400,000 bytes.
        cadre.nLargeur = fin - debut;
        cadre.dwHauteur = bande.nLargeur;
        const std::size_t largeur = static_cast<std::size_t>(cadre.nLargeur);
        const std::size_t hauteur = static_cast<std::size_t>(cadre.dwHauteur);
        cadre.dwTaille = static_cast<std::uint32_t>(largeur * hauteur * 4);
        cadre.dQualite = 0.0;
        cadre.pPixels = AlloueMots(largeur * hauteur);
        // A quarter turn: image row r, column c is the strip's pixel r of row begin + c.
        for (std::size_t r = 0; r < hauteur; ++r)
            for (std::size_t c = 0; c < largeur; ++c)
                cadre.pPixels[r * largeur + c] =
                    bande.pPixels[(c + static_cast<std::size_t>(debut)) * hauteur + r];
        m_vCadres.push_back(cadre);
        documents.push_back(std::make_unique<CPhotoPrescan>(cadre));
        EcritPhotoDebug(debug, static_cast<int>(documents.size()) - 1, cadre);
    }

    // No film code goes with hand-placed frames: the scanner's record is blanked, and the
    // documents get an empty one holding just their frame number.
    const SBarCodeInfo vide{};
    m_pScanner->Affecte_BarCodeInfo(&vide);
    for (std::size_t j = 0; j < documents.size(); ++j)
    {
        CPhotoPrescan& document = *documents[j];
        document.pTrameTraitee = nullptr;
        document.donneesMagnetiques.fill(0);
        document.CodeBarre = DxCode{};
        document.CodeBarre.nFrameNumber = static_cast<std::int32_t>(j) + 1;
        document.nIndex = static_cast<std::int32_t>(j);
        document.nDecalageCadrage = 0;
    }
    return true;
}

// Runs the analysis on the current documents, with scan sizes supplied by Donne_TailleScan, then
// releases their images. Work that needs the pixels must therefore come before this call. The
// result is always true.
bool CTraitementPrescan::TraitementDonnees_Analyse()
{
    SOptionsAnalyse options;
    options.minimaCanaux = false;
    options.requete1 = 1;
    AnalyseDocuments(
        *m_pScanner, m_pAnalyse, [this](int cx, int cy) { return Donne_TailleScan(cx, cy); }, options);
    for (auto& document : m_pScanner->Donne_vPhotosPrescan())
        document->LibereImage();
    return true;
}

STailleScan CTraitementPrescan::Donne_TailleScan(int cx, int cy) const
{
    return TailleScanConservee(*m_pScanner, cx, cy, true);
}
