// The deferred work of a scan photo: composition of the 16-bit planes, rendering through the
// analysis and JPEG encoding on the treatment thread, the file on the save thread.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "acquisition/DibReserve.h"
#include "acquisition/DonneesPhotoScan.h"
#include "acquisition/ImIO.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScanProcess.h"
#include "acquisition/tq4400util.h"
#include "carriers/PasseVue.h"
#include "link/TextesGS.h"
#include "platform/clock.h"
#include "rasterlib/Dib.h"
#include "runtime/ModeDebug.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/InterfaceAutoBalance.h"
#include "scanner/LutIndirecte.h"
#include "scanner/ScannerInterface.h"
#include "scanner/ScannerTq4400.h"

namespace
{

constexpr const char* ORIGINE = "ScanTq4400";
constexpr const char* ORIGINE_DEFERE = "ScanDefere";
constexpr const char* ORIGINE_COMPO = "ScanCompo";
constexpr int TYPE_120 = 2;
constexpr int MEDIA_POSITIF = 2;
constexpr int MEDIA_NOIR_ET_BLANC = 3;
constexpr int TAILLE_DOCUMENT_MANUELLE = 1;
constexpr int ESSAIS_JPEG = 5;
constexpr DWORD ATTENTE_ESSAI_JPEG_MS = 100;
constexpr std::size_t TAILLE_LUT_ANALYSE = 3072;
constexpr std::uint32_t FORMAT_PLANAR16 = 0x88010010;
constexpr std::uint32_t FORMAT_DIB24 = 0x08010008;

// The format must start its arguments with one %s for the folder, followed by at most three %d;
// unused numbers are ignored. Text beyond 1023 characters is cut.
std::string Formate(const char* format, const std::string& dossier, int a, int b = 0, int c = 0)
{
    char texte[1024];
    std::snprintf(texte, sizeof(texte), format, dossier.c_str(), a, b, c);
    return texte;
}

// The entries of a black-level ring in order, one per CCD pixel of the line.
std::vector<std::uint32_t> OffsetsNoirs(const SNiveauNoir* anneau, int pixels)
{
    std::vector<std::uint32_t> offsets;
    // Ends at whichever comes first: enough pixels, a null link, or the ring closing. A null ring
    // gives an empty vector, so the result may hold fewer entries than pixels and callers must use
    // its size.
    for (const SNiveauNoir* n = anneau; n && static_cast<int>(offsets.size()) < pixels; n = n->pSuivant)
    {
        offsets.push_back(n->dwValeur);
        if (n->pSuivant == anneau)
            break;
    }
    return offsets;
}

// Keeps the first lignes lines of each plane, the planes staying one after the other.
void ReduitHauteur(CImage3x16Planar& image, int lignes)
{
    // Needs lignes to be no more than the present height. For a width of 10 going from 8 to 6
    // lines, planes of 80 samples become 60: plane 1 moves from 80 to 60, plane 2 from 160 to 120,
    // and 180 samples remain. Going upwards through the planes never overwrites one still to be
    // moved, and plane 0 is already in place.
    const std::size_t nouvelle = static_cast<std::size_t>(image.nLargeur) * static_cast<std::size_t>(lignes);
    const std::size_t ancienne = image.Taille();
    for (std::size_t c = 1; c < 3; ++c)
        std::memmove(image.valeurs.data() + c * nouvelle, image.valeurs.data() + c * ancienne,
                     nouvelle * sizeof(std::uint16_t));
    image.nHauteur = lignes;
    image.valeurs.resize(3 * nouvelle);
}

// Describes the planes without copying them: pPixels points into image.valeurs, so the descriptor
// is good only until that vector is resized or destroyed. For 1000 samples a plane, at 2 bytes
// each, nPlaneSize is 2000 and nByteSize 6000.
ALGImage DescripteurPlanar(CImage3x16Planar& image)
{
    ALGImage descripteur{};
    const auto taille = static_cast<std::uint32_t>(image.Taille());
    descripteur.dwFlags = 0xEF;
    descripteur.dwFormat = FORMAT_PLANAR16;
    descripteur.nWidth = static_cast<std::uint32_t>(image.nLargeur);
    descripteur.nHeight = static_cast<std::uint32_t>(image.nHauteur);
    descripteur.pPixels = image.valeurs.empty() ? nullptr : image.valeurs.data();
    descripteur.nByteSize = taille * 6;
    descripteur.nPlaneSize = taille * 2;
    descripteur.nChannels = 3;
    return descripteur;
}

// The composed planes as a 24-bit bitmap of 8 bits a sample, laid out as the rendered images: blue,
// green, red, the first row first in memory.
std::unique_ptr<CDib> DibPlanarBrut(const CImage3x16Planar& image, int largeur, int hauteur)
{
    // The caller's size comes from the document and may exceed what was composed; cutting it here
    // keeps the loops inside the planes.
    largeur = std::min(largeur, image.nLargeur);
    hauteur = std::min(hauteur, image.nHauteur);
    if (largeur <= 0 || hauteur <= 0)
        return nullptr;
    auto dib = std::make_unique<CDib>(largeur, hauteur, 24);
    if (!dib->GetBits())
        return nullptr;
    for (int y = 0; y < hauteur; ++y)
    {
        unsigned char* pixel = dib->GetBits() + static_cast<std::size_t>(y) * dib->Pitch();
        // Source rows advance by the full image width even when fewer columns are kept, and
        // destination rows by the pitch, which may include padding.
        const std::size_t debut = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.nLargeur);
        for (int x = 0; x < largeur; ++x)
            for (int c = 2; c >= 0; --c)
                *pixel++ = static_cast<unsigned char>(std::min(255, image.Plan(c)[debut + x] >> 4));
    }
    return dib;
}

// Callers test the result for null before they use it, and skip the work of preparing an image
// when nobody wants it.
CScannerInterface* Client(const CScannerTq4400& scanner, DrapeauCatch drapeau)
{
    return InterfaceQuiCapte(scanner.Donne_ScannerInterface(), drapeau);
}

} // namespace

// The scan's own names, when it has them, win over the scanner's. DossierImages makes the same
// choice, so debug files land beside the photo.
std::string CDonneesPhotoScan::CheminImage() const
{
    return m_pNomsScan ? m_pNomsScan->Chemin(m_nIndex) : m_pScanner->CheminImageScannee(m_nIndex);
}

std::string CDonneesPhotoScan::DossierImages() const
{
    return m_pNomsScan ? m_pNomsScan->dossier : m_pScanner->Donne_RepertoireImages();
}

// Takes the photo from raw lines to a JPEG in memory, which SauvegardeDonneesDefere later writes
// out. With analyseEcrit set there is no encoding and true is returned whatever ScanCompo gave: a
// failure there is known only through the scanner's error. Otherwise the result tells whether a
// JPEG buffer exists.
bool CDonneesPhotoScan::TraitementDonneesDefere(bool analyseEcrit)
{
    // Whatever the outcome, the raw data are done with once the photo is composed.
    struct SLibere
    {
        CDonneesPhotoScan& photo;
        ~SLibere() { photo.LibereDonneesBrutes(); }
    } libere{*this};
    CTracer* tracer = GetTracer();
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    const DWORD debut = GetTickCount();
    // Released before ScanCompo runs; the assignment alone would keep the old bitmap alive until
    // the new one was complete.
    m_pDibResultat.reset();
    m_pDibResultat = ScanCompo();
    if (analyseEcrit)
    {
        m_pDibResultat.reset();
        TraceDebug(tracer, ORIGINE_DEFERE, __FILE__, __LINE__, "@@@ TraitementDonneesDefere SANS IJL = %d\n",
                   static_cast<int>(GetTickCount() - debut));
        return true;
    }
    TraceDebug(tracer, ORIGINE_DEFERE, __FILE__, __LINE__, "### TraitementDonneesDefere = %d\n",
               static_cast<int>(GetTickCount() - debut));
    // The client receives the bitmap itself and is called before the encoding, so anything it
    // changes ends up in the JPEG.
    if (CScannerInterface* client = Client(*m_pScanner, &CScannerInterface::Donne_CatchAfterAE);
        client && m_pDibResultat)
        client->CatchAfterAE(m_pDibResultat.get(), m_nNumeroAcquisition, m_nIndex);

    const std::string chemin = CheminImage();
    m_pBufferJpeg.reset();
    // A photo that could not be rendered has its error already; there is nothing to encode.
    for (int essai = 0; m_pDibResultat && essai < ESSAIS_JPEG; ++essai)
    {
        const DWORD debutEssai = GetTickCount();
        m_pBufferJpeg =
            CImIO::BuildBufJPG(m_pDibResultat.get(), gestion.Donne_QualiteJpeg(), IMIO_COULEUR_BGR,
                               m_pManager ? &m_pManager->Donne_ReserveJpeg() : nullptr);
        if (m_pBufferJpeg)
        {
            TraceDebug(tracer, ORIGINE_DEFERE, __FILE__, __LINE__, "BuildBufJPG(%s) : OK in %d ms",
                       chemin.c_str(), static_cast<int>(GetTickCount() - debutEssai));
            break;
        }
        TraceWarning(tracer, ORIGINE_DEFERE, __FILE__, __LINE__, "BuildBufJPG(%s) : l'essai %d a echoué",
                     chemin.c_str(), essai);
        Sleep(ATTENTE_ESSAI_JPEG_MS);
    }
    const bool encode = m_pBufferJpeg != nullptr;
    if (!encode)
    {
        TraceWarning(tracer, ORIGINE_DEFERE, __FILE__, __LINE__,
                     "BuildBufJPG(%s) : tous les essais ont echoué", chemin.c_str());
        // The photo will have no file: the scan must not end as if it had.
        if (m_pScanner->GetGS_Error() == GS_ERROR_NONE)
            m_pScanner->SetGS_Error(GS_ERROR_SW_IMAGE_PROCESSING, GS_ACTION_HW_RUN_CANCEL_OPERATION);
    }
    // Done whether the encoding worked or not, once the photo has no more use for the encoder.
    m_pScanProcess->RetirePhotoCodeurs(m_nIndex);
    m_pDibResultat.reset();
    TraceDebug(tracer, ORIGINE_DEFERE, __FILE__, __LINE__, "@@@ TraitementDonneesDefere [+jpeg] = %d\n",
               static_cast<int>(GetTickCount() - debut));
    return encode;
}

// Having no buffer counts as success: either the photo went without encoding, or the failure was
// already reported by TraitementDonneesDefere. The buffer is given up after one attempt, so a
// failed write cannot be tried again by a second call.
bool CDonneesPhotoScan::SauvegardeDonneesDefere()
{
    if (!m_pBufferJpeg)
        return true;
    const DWORD debut = GetTickCount();
    const std::string chemin = CheminImage();
    const bool sauve = CImIO::SauveBuffer(chemin, m_pBufferJpeg.get());
    m_pBufferJpeg.reset();
    if (!sauve)
    {
        TraceError(GetTracer(), ORIGINE_DEFERE, __FILE__, __LINE__, "SauveBuffer(%s) a échoué",
                   chemin.c_str());
        m_pScanner->SetGS_Error(GS_ERROR_SW_IMAGE_PROCESSING, GS_ACTION_HW_RUN_CANCEL_OPERATION);
        return false;
    }
    TraceDebug(GetTracer(), ORIGINE_DEFERE, __FILE__, __LINE__, "### SauvegardeDonneesDefere = %d\n",
               static_cast<int>(GetTickCount() - debut));
    return true;
}

// Leaves the planes untouched here. RenduApresRetraitDefauts calls it between the image shown
// before removal and the final rendering, so a change to the planes at this point shows only in
// the latter.
void CDonneesPhotoScan::TraitementDonneesDefereSpecifique([[maybe_unused]] CImage3x16Planar& image) {}

// Has three outcomes: a bitmap; null with no error, when the analysis wrote the image to a file
// itself; null with the scanner's error set. Callers cannot tell the last two apart by the pointer
// and must not treat null alone as a failure.
std::unique_ptr<CDib> CDonneesPhotoScan::RenduAnalyse(CImage3x16Planar& image)
{
    CTracer* tracer = GetTracer();
    auto echec = [&]
    {
        TraceError(tracer, ORIGINE, __FILE__, __LINE__,
                   "SetGSError(GS_ERROR_SW_IMAGE_PROCESSING,GS_ACTION_HW_RUN_CANCEL_OPERATION)");
        m_pScanner->SetGS_Error(GS_ERROR_SW_IMAGE_PROCESSING, GS_ACTION_HW_RUN_CANCEL_OPERATION);
        return std::unique_ptr<CDib>();
    };
    GIAAnalysisInfo info{};
    if (!m_pAnalyse || !m_pAnalyse->GetAnalysisInfo(&info))
        return echec();
    std::unique_ptr<CDib> dib;
    ALGImage sortie{};
    // When the analysis renders to memory it needs a bitmap to fill, described by sortie. When it
    // renders to a file dib stays null, RenderScan is given no output image, and the destination
    // path in param serves instead.
    if (info.nRendersScanToFile == 0)
    {
        // The scan's one bitmap, back in the reserve once the photo is encoded.
        dib = CDibReserve::Prend(m_pManager ? &m_pManager->Donne_ReserveRendu() : nullptr, image.nLargeur,
                                 image.nHauteur);
        if (!dib)
            return echec();
        sortie.dwFlags = 0xDF;
        sortie.dwFormat = FORMAT_DIB24;
        sortie.nWidth = static_cast<std::uint32_t>(dib->Width());
        sortie.nHeight = static_cast<std::uint32_t>(dib->Height());
        // The row length comes from the bitmap's pitch, as rows may be longer than three bytes a
        // pixel.
        sortie.nBytesPerRow = static_cast<std::uint32_t>(dib->Pitch());
        sortie.nByteSize = dib->SizeImage();
        sortie.pPixels = dib->PixelPtr(0, 0);
        sortie.nChannels = 3;
    }
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    const int type = passeVue ? passeVue->Donne_Type() : 0;
    GIAScanRenderParam param{};
    param.nOption1 =
        m_pScanner->Donne_GestionDonnees()->Donne_ConsignesPV(Masque(), type).dwDirection == 1 ? 1 : 0;
    const std::string chemin = CheminImage();
    std::snprintf(param.szDestination, sizeof(param.szDestination), "%s", chemin.c_str());
    GIAScanRenderInfo reponse{};
    ALGImage scan = DescripteurPlanar(image);
    if (!m_pAnalyse->RenderScan(m_nIndex, &scan, &param, dib ? &sortie : nullptr, &reponse))
        return echec();
    if (dib)
        return dib;
    // The end of the text is forced before it is looked at, so a reply that fills the array still
    // ends inside it. In file mode a name in the reply is the proof that an image was written; an
    // empty one is a failure.
    reponse.szOutput[sizeof(reponse.szOutput) - 1] = '\0';
    if (reponse.szOutput[0] != '\0')
        return nullptr;
    return echec();
}

// The order of the stages matters. The correction table must be ready before ComposePlans uses it,
// and black and white comes before the captures and renderings that follow. The 8-bit capture
// precedes the height cut and so sees all composed lines, while the dump size is taken after it.
// The planes belong to the manager, which must exist, and are filled again for the next photo, so
// two photos cannot be composed on them at once.
std::unique_ptr<CDib> CDonneesPhotoScan::ScanCompo()
{
    const DWORD t0 = GetTickCount();
    const SCompo compo = PrepareCompo();
    PrepareTablesDsnu(compo);
    CImage3x16Planar& image = m_pManager->Donne_ImagePlanar();
    if (!ComposePlans(compo, image))
        return nullptr;
    PasseEnNoirEtBlanc(image);
    CapteBrutDib(compo, image);
    AjusteHauteurReelle(image);
    const SDimensionsScan dump = TailleDump(compo, image);
    EcritPlansDebug(compo, image, dump);
    std::unique_ptr<CDib> resultat = RenduApresRetraitDefauts(compo, image);
    EcritLutDebug(compo, dump);
    TraceDebug(GetTracer(), ORIGINE_COMPO, __FILE__, __LINE__, "\tcomposition de %s en %d\n",
               compo.chemin.c_str(), static_cast<int>(GetTickCount() - t0));
    return resultat;
}

// Gathers once the values that the later stages share, so they agree on size, direction and paths.
// A missing carrier gives type -1.
CDonneesPhotoScan::SCompo CDonneesPhotoScan::PrepareCompo() const
{
    SCompo compo;
    compo.masque = Masque();
    const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
    compo.type = passeVue ? passeVue->Donne_Type() : -1;
    compo.direction =
        m_pScanner->Donne_GestionDonnees()->Donne_ConsignesPV(compo.masque, compo.type).dwDirection;
    // The spacing between colour channels shrinks as a line covers more motor steps: 1 step gives
    // 8, 2 give 4, 8 give 1. PasParLigne() must not be 0.
    compo.f = 8 / PasParLigne();
    const int facteur = compo.masque == 1 ? 8 : 4;
    // The axes are swapped, the document's height lying along the scan line. A document 100 wide
    // and 150 high at masque 1 gives 1200 by 800.
    compo.largeur = m_Document.nHauteur * facteur;
    compo.hauteur = m_Document.nLargeur * facteur;
    compo.chemin = CheminImage();
    compo.dossier = DossierImages();
    return compo;
}

// Rebuilds the correction table only when the photo's calibration set differs from the one the
// manager remembers, so photos sharing a set share the table.
void CDonneesPhotoScan::PrepareTablesDsnu(const SCompo& compo)
{
    CTracer* tracer = GetTracer();
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    const int courant = m_pManager->Donne_SetDsnuCourant();
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "s_nSetDSNUCourant %d", courant);
    CLutIndirecte* lut = m_pScanProcess->Donne_LutIndirecte();
    // A photo without the correction leaves the remembered set alone, and the table stays usable
    // by a later photo.
    if (!m_bDsnu || !lut || courant == m_nSetCalibration)
        return;
    m_pManager->Affecte_SetDsnuCourant(m_nSetCalibration);
    const int pixels = m_pScanner->Donne_NbPixelsParLigne(compo.masque, compo.type);
    TraceDebug(tracer, ORIGINE, __FILE__, __LINE__, "InitLutDSN(Res=%d, Set=%d, TypeFilm=%d) pour %d pixels",
               compo.masque, m_nSetCalibration, compo.type, pixels);
    const TripletDouble niveaux = gestion.Donne_NiveauxNoir(compo.masque, m_nSetCalibration);
    const TripletDouble densites = gestion.Donne_DensitesOffsetCourantes();
    constexpr int SANS_COMPENSATION[3] = {0, 0, 0};
    lut->Calcule(gestion.Donne_TableDsnu(compo.masque, m_nSetCalibration), pixels,
                 m_pScanner->Donne_ParamLutNoir(), niveaux.data(), densites.data(), SANS_COMPENSATION);
}

// Uses up the raw colour buffer: it is freed at the end, so a second call would stop at the test
// below with an error.
bool CDonneesPhotoScan::ComposePlans(const SCompo& compo, CImage3x16Planar& image)
{
    CTracer* tracer = GetTracer();
    CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    if (!m_pBufferRGB || compo.largeur <= 0 || compo.hauteur <= 0)
    {
        TraceError(tracer, ORIGINE_COMPO, __FILE__, __LINE__, "ScanCompo(%s) : pas de données (%dx%d)",
                   compo.chemin.c_str(), compo.largeur, compo.hauteur);
        m_pScanner->SetGS_Error(GS_ERROR_SW_IMAGE_DATA_PROCESS_FAILURE, GS_ACTION_HW_RUN_CANCEL_OPERATION);
        return false;
    }
    const DWORD t1 = GetTickCount();
    SDecalagesCanaux decalages;
    // Green sits in the middle, and red and blue trade places with the direction. With f = 4,
    // direction 0 gives 8, 4, 0 for red, green, blue; otherwise 0, 4, 8.
    decalages.nRouge = compo.direction == 0 ? 2 * compo.f : 0;
    decalages.nVert = compo.f;
    decalages.nBleu = compo.direction == 0 ? 0 : 2 * compo.f;
    // Kept in a local because the composition below gets a bare pointer into it; an empty list is
    // passed as null.
    const std::vector<std::uint32_t> noirs =
        OffsetsNoirs(gestion.Donne_TableNiveauxNoir(compo.masque), m_nPixelsParLigne);
    FillImage3x16PlanarAvecPrnu(
        reinterpret_cast<std::uint32_t*>(m_pBufferRGB->Donne_Donnees()), m_pBufferRGB->Donne_Taille() / 4,
        m_nPixelsParLigne, compo.largeur, compo.hauteur, decalages,
        m_bDsnu ? m_pScanProcess->Donne_LutIndirecte() : nullptr, noirs.empty() ? nullptr : noirs.data(),
        static_cast<int>(noirs.size()), gestion.EstModeDebug(MODE_DEBUG_PAS_DE_PRNU), image);
    if (CScannerInterface* client = Client(*m_pScanner, &CScannerInterface::Donne_CatchRawScan))
    {
        // The descriptor points at the live samples, still in colour and at full height: whatever
        // the client writes there goes on to the later stages.
        ALGImage planes = DescripteurPlanar(image);
        client->CatchRawScan(&planes, m_nIndex);
    }
    // From here on the planes are the only copy of the colour data. Freeing the raw lines now
    // spares their memory during the rendering.
    m_pBufferRGB.reset();
    TraceDebug(tracer, ORIGINE_COMPO, __FILE__, __LINE__, "\tRecomposeImage3x16PlanarAvecPrnu de %s en %d\n",
               compo.chemin.c_str(), static_cast<int>(GetTickCount() - t1));
    return true;
}

void CDonneesPhotoScan::PasseEnNoirEtBlanc(CImage3x16Planar& image) const
{
    if (m_pScanner->Donne_Media() != MEDIA_NOIR_ET_BLANC)
        return;
    std::uint16_t* r = image.Plan(0);
    std::uint16_t* g = image.Plan(1);
    std::uint16_t* b = image.Plan(2);
    for (std::size_t p = 0; p < image.Taille(); ++p)
    {
        // The sum is made in int, where three samples of 65535 still fit, and the division rounds
        // down: 10, 20 and 31 give 20.
        const auto moyenne = static_cast<std::uint16_t>((r[p] + g[p] + b[p]) / 3);
        r[p] = g[p] = b[p] = moyenne;
    }
    TraceDebug(GetTracer(), ORIGINE_COMPO, __FILE__, __LINE__, "Passage en BW");
}

void CDonneesPhotoScan::CapteBrutDib(const SCompo& compo, const CImage3x16Planar& image) const
{
    // The bitmap is built only if a client asks for it, and is a separate copy, so nothing drawn
    // on it reaches the planes.
    if (CScannerInterface* client = Client(*m_pScanner, &CScannerInterface::Donne_CatchRawScanDib))
        if (const std::unique_ptr<CDib> brut = DibPlanarBrut(image, compo.largeur, compo.hauteur))
            client->CatchRawScanDib(brut.get(), m_nNumeroAcquisition, m_nIndex);
}

void CDonneesPhotoScan::AjusteHauteurReelle(CImage3x16Planar& image) const
{
    // Zero means that no real height was set, and the image keeps all its lines.
    if (m_dwHauteurReelle == 0)
        return;
    // An image shorter than the real height cannot be extended and is kept with a warning.
    // Otherwise the surplus lines are cut, which also meets the need of ReduitHauteur for a height
    // no greater than the present one.
    if (static_cast<std::uint32_t>(image.nHauteur) < m_dwHauteurReelle)
        TraceWarning(GetTracer(), ORIGINE_COMPO, __FILE__, __LINE__,
                     "> attention: Image3x16Planar.dwHauteur (%d) < m_dwHauteurReelle (%d)\n", image.nHauteur,
                     m_dwHauteurReelle);
    else
        ReduitHauteur(image, static_cast<int>(m_dwHauteurReelle));
}

SDimensionsScan CDonneesPhotoScan::TailleDump(const SCompo& compo, const CImage3x16Planar& image) const
{
    SDimensionsScan taille{compo.largeur, compo.hauteur};
    // The 120 carrier and manual document sizes keep the composed dimensions; the rest ask for the
    // nominal photo size.
    if (compo.type != TYPE_120 && m_pScanner->Donne_TailleDocument() != TAILLE_DOCUMENT_MANUELLE)
        taille = Donne_TailleScan(image.nLargeur, image.nHauteur);
    // Bounded by the image as it is after the height cut, so the writers are not asked for samples
    // it lacks: 2400 lines asked of 2000 become 2000.
    taille.nLargeur = std::min(taille.nLargeur, image.nLargeur);
    taille.nHauteur = std::min(taille.nHauteur, image.nHauteur);
    return taille;
}

void CDonneesPhotoScan::EcritPlansDebug(const SCompo& compo, const CImage3x16Planar& image,
                                        SDimensionsScan dump) const
{
    const CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    if (gestion.EstModeDebug(MODE_DEBUG_SAUVE_PLANAR))
        EcritPlanarBrut(
            image,
            Formate("%sDibPlanar16_%04d_%dx%d.raw", compo.dossier, m_nIndex, dump.nLargeur, dump.nHauteur),
            dump.nLargeur, dump.nHauteur);
    // Independent of the dump above and written at the full image size, so the dimensions in the
    // two file names may differ.
    if (gestion.EstModeDebug(MODE_DEBUG_SAUVE_PLANAR_IS))
        EcritPlanarIS16(image, Formate("%sDibPlanarIS_%04d_%dx%d.raw", compo.dossier, m_nIndex,
                                       image.nLargeur, image.nHauteur));
}

// Gives the final image and, if a debug mode or a client wants it, shows the image before defect
// removal. That costs a second rendering only when RetireDefauts() holds.
std::unique_ptr<CDib> CDonneesPhotoScan::RenduApresRetraitDefauts(const SCompo& compo,
                                                                  CImage3x16Planar& image)
{
    const CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
    const bool avantVoulu = gestion.EstModeDebug(MODE_DEBUG_SAUVE_PLANAR) ||
                            gestion.EstModeDebug(MODE_DEBUG_SAUVE_BMP_IR) ||
                            Client(*m_pScanner, &CScannerInterface::Donne_CatchBeforeDustRemoval);
    // Rendering is the longest stage: a photo whose planes the removal leaves as they are shows its one
    // rendering as the image before it.
    if (avantVoulu && RetireDefauts())
    {
        // Lives in this block so that its bitmap is let go before the final rendering asks the
        // reserve for one.
        std::unique_ptr<CDib> avant;
        if (m_pScanner->Donne_Media() == MEDIA_POSITIF)
        {
            // For positives the first rendering works on a copy, so nothing it does to the samples
            // can reach the planes of the final one. Other media spare the copy and use the planes
            // themselves.
            CImage3x16Planar& copie = m_pManager->Donne_CopieImagePlanar();
            copie.nLargeur = image.nLargeur;
            copie.nHauteur = image.nHauteur;
            copie.valeurs.assign(image.valeurs.begin(), image.valeurs.end());
            avant = RenduAnalyse(copie);
        }
        else
            avant = RenduAnalyse(image);
        // Null here can also mean that the analysis rendered to a file; there is then no bitmap to
        // show and the final rendering goes ahead.
        if (avant)
            MontreAvantRetraitDefauts(compo, *avant);
    }
    TraitementDonneesDefereSpecifique(image);
    std::unique_ptr<CDib> resultat = RenduAnalyse(image);
    if (avantVoulu && !RetireDefauts() && resultat)
    {
        // The catch may draw on what it is given: the photo's own result stays as rendered.
        CDib avant(*resultat);
        MontreAvantRetraitDefauts(compo, avant);
    }
    return resultat;
}

void CDonneesPhotoScan::MontreAvantRetraitDefauts(const SCompo& compo, CDib& avant) const
{
    // Written before the client is called, so the file holds the rendering without anything the
    // client draws.
    avant.WriteBMP(Formate("%sScanBeforeIR_%04d.bmp", compo.dossier, m_nIndex).c_str());
    if (CScannerInterface* client = Client(*m_pScanner, &CScannerInterface::Donne_CatchBeforeDustRemoval))
        client->CatchBeforeDustRemoval(&avant, m_nNumeroAcquisition, m_nIndex);
}

// Saves the analysis data of the photo under the same stem as the planar dump, with the same
// dimensions, so the two files can be paired. Nothing is written if the analysis does not know the
// photo or gives no data.
void CDonneesPhotoScan::EcritLutDebug(const SCompo& compo, SDimensionsScan dump) const
{
    if (!m_pScanner->Donne_GestionDonnees()->EstModeDebug(MODE_DEBUG_INFORMATIONS_IR) || !m_pAnalyse)
        return;
    GIAPhotoInfo info{};
    if (!m_pAnalyse->GetAnalysedPhotoInfo(m_nIndex, &info) || info.pPhotoData == 0)
        return;
    std::ofstream fichier(
        Formate("%sDibPlanar16_%04d_%dx%d.lut", compo.dossier, m_nIndex, dump.nLargeur, dump.nHauteur),
        std::ios::binary);
    // pPhotoData is an address held as a number; it must lead to at least TAILLE_LUT_ANALYSE
    // bytes, which are copied out as they stand.
    fichier.write(reinterpret_cast<const char*>(info.pPhotoData), TAILLE_LUT_ANALYSE);
}
