/*
 * Analyses series of images, remembers each series under an id and later renders single images
 * from it to files. The analysis stores sizes, folders and names but no pixels, so a render
 * request brings its own samples and finds the rest through the series and image ids. Beside this
 * the engine keeps the current settings, checked against a fixed catalogue of regions and
 * contrasts, and owns the region lists it hands out until they are released. One mutex guards this
 * state and is not held during pixel work or while waiting on a hung renderer.
 */
#include "MoteurOrbel.h"

#include "ControlePartenaire.h"
#include "FichiersRendus.h"
#include "ProcessusRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

namespace
{

// Also bounds the file sizes: a 20000 x 20000 BMP holds 1.2 billion pixel bytes, which still fits
// its 32-bit size fields.
constexpr int DIMENSION_MAX = 20000;
constexpr int BITS_PAR_PIXEL = 24;
constexpr int QUALITE_JPEG = 90;

bool dimensionsValides(int width, int height)
{
    return width > 0 && height > 0 && width <= DIMENSION_MAX && height <= DIMENSION_MAX;
}

// The samples the engine receives are 12-bit, held in 16-bit words.
constexpr int ECHANTILLON_MAX = 4095;

// Three planes of samples turned into 8-bit red, green, blue over their whole range, a colour
// negative turned positive, each moved by its correction and the neutral one when corrections apply.
fichiers::ImageRgb image8(const SCorrectionImageOrbel& request, int width, int height, bool negatif)
{
    fichiers::ImageRgb image;
    image.largeur = width;
    image.hauteur = height;
    const std::size_t plan = static_cast<std::size_t>(width) * height;
    image.octets.resize(3 * plan);
    const auto* echantillons = static_cast<const std::uint16_t*>(request.pPixels);
    const int corrections[3] = {request.Rouge, request.Vert, request.Bleu};
    for (int c = 0; c < 3; ++c)
    {
        // Without the correction flag the shift is 0, whatever the correction fields hold.
        const int decalage = request.bCorrection ? request.Neutre + corrections[c] : 0;
        for (std::size_t i = 0; i < plan; ++i)
        {
            const int echantillon = std::min<int>(echantillons[c * plan + i], ECHANTILLON_MAX);
            // Adding half the divisor rounds to the nearest level: 2048 gives 524287 / 4095 = 128,
            // and 4095 gives 255.
            const int niveau = (echantillon * 255 + ECHANTILLON_MAX / 2) / ECHANTILLON_MAX;
            // Gathers the planes into interleaved pixels. Inversion comes before the shift, so a
            // positive correction brightens negatives and slides alike: level 128 of a negative
            // becomes 127, and 137 with a shift of 10. The clamp keeps large shifts from wrapping
            // round.
            image.octets[3 * i + c] =
                static_cast<unsigned char>(std::clamp((negatif ? 255 - niveau : niveau) + decalage, 0, 255));
        }
    }
    return image;
}

} // namespace

MoteurOrbel& MoteurOrbel::instance()
{
    static MoteurOrbel moteur;
    return moteur;
}

// The default region and contrast pairs must exist in the catalogue, otherwise a caller could not
// read the settings and write them back unchanged.
MoteurOrbel::MoteurOrbel()
{
    m_Parametres.EchelleTons = 2;
    m_Parametres.bLockBeam = 1;
    m_Parametres.RegionNegatif = 10;
    m_Parametres.ContrasteNegatif = 101;
    m_Parametres.RegionInversible = 20;
    m_Parametres.ContrasteInversible = 201;
}

// Kind 0 selects the negative regions and any other value the reversible ones, so callers check
// the kind where it matters. The vectors are built once and shared by all calls.
const std::vector<MoteurOrbel::Region>& MoteurOrbel::catalogue(int kind)
{
    static const std::vector<Region> negatif{
        {10, u"Standard", {{101, u"Normal"}, {102, u"High"}}},
        {11, u"Portrait", {{111, u"Soft"}}},
    };
    static const std::vector<Region> inversible{
        {20, u"Slide", {{201, u"Normal"}, {202, u"Strong"}}},
    };
    return kind == 0 ? negatif : inversible;
}

// The contrast has to belong to the given region, not just exist: region 10 accepts 101 and 102
// but not 111, which is listed under 11.
bool MoteurOrbel::regionConnue(int kind, int region, int contrast)
{
    for (const Region& r : catalogue(kind))
    {
        if (r.id != region)
            continue;
        for (const Contraste& c : r.contrastes)
            if (c.id == contrast)
                return true;
    }
    return false;
}

int MoteurOrbel::attendRenderer()
{
    {
        // The lock covers only this test. The wait below has no time limit, and holding the lock
        // through it would block the other calls.
        std::lock_guard verrou(m_Verrou);
        if (!m_bInitialise)
            return MO_GENERAL_ERROR;
    }
    auto etat = renderer::trouve();
    if (!etat)
        return MO_CRT_RENDERER_INST_FAILED;
    // A renderer hangs when it was started hanging, or from the moment the control file asks for it.
    if (!etat->bloque && !controle::rendererBloque())
        return MO_OK;
    // A hung renderer holds the operation until someone ends it.
    const pid_t bloque = etat->pid;
    // Looks again every 5 ms until the renderer is gone or another process has replaced it. Even
    // then the operation answers an error, because the renderer it relied on was hung.
    while (etat && etat->pid == bloque)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        etat = renderer::trouve();
    }
    return MO_UNEXPECTED_ERROR;
}

int MoteurOrbel::initialise(int thumbnailBits, int printBits)
{
    if (thumbnailBits != BITS_PAR_PIXEL)
        return MO_THUMB_BITSPERPIX_INVALID;
    if (printBits != BITS_PAR_PIXEL)
        return MO_HI_BITSPERPIX_INVALID;
    std::lock_guard verrou(m_Verrou);
    const auto etat = renderer::trouve();
    if (etat && etat->bloque)
        return MO_CRT_RENDERER_INST_FAILED;
    // A responsive renderer already running is reused; one is started only when none is found. The
    // control file decides whether the new one starts hung.
    if (!etat && !renderer::demarre(controle::rendererBloque()))
        return MO_CRT_RENDERER_INST_FAILED;
    m_bInitialise = true;
    return MO_OK;
}

// The series are dropped and the engine counts as uninitialised even when the error is returned.
// Region lists handed out earlier are kept and still have to be released.
int MoteurOrbel::termine()
{
    std::lock_guard verrou(m_Verrou);
    m_Series.clear();
    m_bInitialise = false;
    // A hung renderer does not answer the request to end: it stays until someone ends it.
    const auto etat = renderer::trouve();
    if (etat && etat->bloque)
        return MO_GENERAL_ERROR;
    renderer::termine();
    return MO_OK;
}

int MoteurOrbel::analyse(SSerieImagesOrbel* series, SParametresTraitementOrbel* parameters,
                         SResultatsSerieOrbel* results)
{
    // The caller provides the result array, which must hold exactly one entry per image.
    if (!series || !parameters || !results || series->NbImages <= 0 || !series->pImages ||
        results->NbResultats != series->NbImages || !results->pResultats)
        return MO_GENERAL_ERROR;
    Serie serie;
    serie.dossierTravail = fichiers::versUtf8(parameters->pDossierTravail);
    serie.nomImagette = fichiers::versUtf8(parameters->pNomImagette);
    serie.dossierImpression = fichiers::versUtf8(parameters->pLecteurImpression);
    serie.nomRendu = fichiers::versUtf8(parameters->pNomRendu);
    serie.negatif = parameters->CodeMedia == 0;
    std::error_code erreur;
    if (serie.dossierTravail.empty() || !std::filesystem::is_directory(serie.dossierTravail, erreur))
        return MO_FAILED_TO_CREATE_WORKDIR;
    // The whole series is checked before any result is written, so a bad image in the middle
    // leaves the caller's results untouched.
    for (int i = 0; i < series->NbImages; ++i)
    {
        const SInfosImageOrbel& info = series->pImages[i];
        if (!info.pPixels || !dimensionsValides(info.LargeurPreview, info.HauteurPreview) ||
            !dimensionsValides(info.LargeurHR, info.HauteurHR))
            return MO_BAD_IMA_CHAIN;
    }
    for (int i = 0; i < series->NbImages; ++i)
    {
        const SInfosImageOrbel& info = series->pImages[i];
        // The samples are read at preview size, as three consecutive planes; the high-resolution
        // size is only recorded for rendering.
        const std::size_t plan = static_cast<std::size_t>(info.LargeurPreview) * info.HauteurPreview;
        const auto* echantillons = static_cast<const std::uint16_t*>(info.pPixels);
        double moyennes[3] = {};
        bool uni = true;
        for (int c = 0; c < 3; ++c)
        {
            const std::uint16_t* p = echantillons + c * plan;
            double somme = 0;
            for (std::size_t k = 0; k < plan; ++k)
            {
                somme += p[k];
                // Each plane is compared with its own first sample, so planes flat at 100, 200 and
                // 300 still count as uniform and set the flag to 0.
                uni = uni && p[k] == p[0];
            }
            moyennes[c] = somme / static_cast<double>(plan);
        }
        const double gris = (moyennes[0] + moyennes[1] + moyennes[2]) / 3;
        SResultatImageOrbel& resultat = results->pResultats[i];
        resultat.IdFrame = info.IdImage;
        resultat.bFlag = uni ? 0 : 1;
        resultat.Valeur1 = static_cast<std::int32_t>(std::lround(gris / 256));
        resultat.Valeur2 = static_cast<std::int32_t>(std::lround((moyennes[0] - moyennes[2]) / 256));
        // Exposure in half steps: mid-grey is 0, the ends of the range are -2 and +2.
        resultat.Niveau = static_cast<float>(std::lround((gris / 65535.0 - 0.5) * 8) / 2.0);
        serie.images.push_back(
            {info.IdImage, info.LargeurPreview, info.HauteurPreview, info.LargeurHR, info.HauteurHR});
    }
    // The series gets its id and is stored only once complete, so another thread cannot render
    // from a half-filled one.
    std::lock_guard verrou(m_Verrou);
    results->IdSerie = ++m_DerniereSerie;
    m_Series[results->IdSerie] = std::move(serie);
    return MO_OK;
}

int MoteurOrbel::rendu(const SCorrectionImageOrbel* request)
{
    if (!request || !request->pPixels || (request->Sortie != 0 && request->Sortie != 1))
        return MO_GENERAL_ERROR;
    Serie serie;
    {
        std::lock_guard verrou(m_Verrou);
        const auto it = m_Series.find(request->IdSerie);
        if (it == m_Series.end())
            return MO_INVALID_SERIES_ID;
        // Working on a copy frees the lock during conversion and writing, and the series may be
        // released meanwhile without harm.
        serie = it->second;
    }
    // If an id occurs twice in a series, the first image's size is used.
    const auto image = std::find_if(serie.images.begin(), serie.images.end(),
                                    [&](const ImageSerie& i) { return i.id == request->IdImage; });
    if (image == serie.images.end())
        return MO_INVALID_IMAGE_INDEX;
    const std::string id = std::to_string(request->IdImage);
    if (request->Sortie == 0)
    {
        // The request's samples must match the preview size recorded at analysis, as image8 reads
        // three planes of that size. With the name "mini" and id 7 the file is mini7.bmp.
        const auto rgb = image8(*request, image->largeurPreview, image->hauteurPreview, serie.negatif);
        const auto chemin = fichiers::joint(serie.dossierTravail, serie.nomImagette + id + ".bmp");
        return fichiers::ecritBmp(chemin, rgb) ? MO_OK : MO_COULD_NOT_OPEN_FILE;
    }
    // Output 1 reads the samples at the recorded high-resolution size instead, so the two outputs
    // need different pixel data.
    const auto rgb = image8(*request, image->largeurHR, image->hauteurHR, serie.negatif);
    const auto chemin = fichiers::joint(serie.dossierImpression, serie.nomRendu + id + ".jpg");
    // A failed compression gives the same code as a file that cannot be written.
    return fichiers::ecritJpeg(chemin, rgb, QUALITE_JPEG) ? MO_OK : MO_COULD_NOT_OPEN_FILE;
}

// Releasing an id a second time answers MO_INVALID_SERIES_ID.
int MoteurOrbel::libereSerie(int seriesId)
{
    std::lock_guard verrou(m_Verrou);
    return m_Series.erase(seriesId) ? MO_OK : MO_INVALID_SERIES_ID;
}

int MoteurOrbel::donneParametres(SParametresOrbel* parameters)
{
    if (!parameters)
        return MO_GENERAL_ERROR;
    std::lock_guard verrou(m_Verrou);
    *parameters = m_Parametres;
    return MO_OK;
}

int MoteurOrbel::affecteParametres(const SParametresOrbel* parameters)
{
    if (!parameters)
        return MO_GENERAL_ERROR;
    if (parameters->EchelleTons < 1)
        return MO_INVALID_TONE_SCALE_VALUE;
    // Both pairs have to be valid, even if only one kind of film is in use. The settings are
    // replaced as a whole after the checks, so a refusal keeps the old ones.
    if (!regionConnue(0, parameters->RegionNegatif, parameters->ContrasteNegatif) ||
        !regionConnue(1, parameters->RegionInversible, parameters->ContrasteInversible))
        return MO_FAILED_TO_GET_REGION_PROFILE;
    std::lock_guard verrou(m_Verrou);
    m_Parametres = *parameters;
    return MO_OK;
}

int MoteurOrbel::donneRegions(SListeRegionsOrbel* list, int kind)
{
    if (!list || (kind != 0 && kind != 1))
        return MO_GENERAL_ERROR;
    // The list owns the names and arrays the caller will point into, which is why it is kept after
    // this call.
    auto liste = std::make_unique<ListeDonnee>();
    const auto& regions = catalogue(kind);
    // Every name and array is in place before a pointer to it is taken.
    for (const Region& r : regions)
    {
        liste->noms.emplace_back(r.nom);
        for (const Contraste& c : r.contrastes)
            liste->noms.emplace_back(c.nom);
    }
    liste->contrastes.resize(regions.size());
    std::size_t nom = 0;
    for (std::size_t i = 0; i < regions.size(); ++i)
    {
        // Walks the names in the order they were added, each region followed by its contrasts.
        // Kind 0 gives Standard, Normal, High, Portrait, Soft at 0 to 4; a different order in
        // either loop would pair ids with wrong names.
        char16_t* nomRegion = liste->noms[nom++].data();
        for (const Contraste& c : regions[i].contrastes)
            liste->contrastes[i].push_back({c.id, liste->noms[nom++].data()});
        liste->regions.push_back({regions[i].id, nomRegion,
                                  static_cast<std::int32_t>(liste->contrastes[i].size()),
                                  liste->contrastes[i].data()});
    }
    std::lock_guard verrou(m_Verrou);
    list->NbRegions = static_cast<std::int32_t>(liste->regions.size());
    list->pRegions = liste->regions.data();
    // The array's address is the key for releasing the list. Moving the owner does not move the
    // list, so the pointers stay valid.
    m_Listes[list->pRegions] = std::move(liste);
    return MO_OK;
}

int MoteurOrbel::libereRegions(SListeRegionsOrbel* list)
{
    if (!list)
        return MO_GENERAL_ERROR;
    std::lock_guard verrou(m_Verrou);
    // Found by address alone, so the caller must hand back pRegions unchanged. It is cleared
    // afterwards, and a second release of the same structure answers an error.
    if (!m_Listes.erase(list->pRegions))
        return MO_GENERAL_ERROR;
    list->NbRegions = 0;
    list->pRegions = nullptr;
    return MO_OK;
}
