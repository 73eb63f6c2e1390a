/*
 * Analyses the photos of a film with a single exposure calculator and renders them by index.
 * AjouteImage records a photo around the caller's pixels; LanceAnalyse turns these into 24-bit
 * bitmaps, gives each photo a CPhotoAE, then prepares the film as a whole. Rendering, spot
 * settings and the image without analysis refuse a photo that has no CPhotoAE, so LanceAnalyse
 * must come first. The steps share the photo list and the calculator.
 */
#include "autobalance/AnalyseAE.h"

#include "AnalyseCommun.h"

#include "autobalance/AppliqueSpots.h"

#include "spotmeasure/MesureSpots.h"

#include "rasterlib/Dib.h"

#include <algorithm>
#include <cstring>

CAnalyseAE::CAnalyseAE() : CAutoBalanceInterface(analyse::FILM_EXPOSURE) {}

CAnalyseAE::~CAnalyseAE() = default;

bool CAnalyseAE::EstCombinaisonSupportee(eDocumentType document, eMediaType media)
{
    return analyse::EstCombinaisonValide(document, media);
}

CAnalyseAE::SPhotoAE* CAnalyseAE::Photo(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_Photos.size()))
        return nullptr;
    return m_Photos[static_cast<std::size_t>(index)].get();
}

bool CAnalyseAE::Donne_Status(SInfosStatusAnalyse* status)
{
    if (!status)
        return false;
    copieTexte(status->Nom, NOM);
    status->bAlternativeDensityLUT = true;
    // This entry follows the calculator's current state; the others are fixed for this module.
    status->bAutomaticDensityLUT = m_Calculateur.Est_bBasculeAutoValide();
    status->bSpecificOrientation = true;
    status->bRenduFichier = false;
    status->bAutomaticSharpness = false;
    status->bReAnalyse = true;
    status->bReserve1 = false;
    status->bReserve2 = false;
    status->bRenduExclusif = true;
    status->bSpot = true;
    status->Defaut1 = 1.0;
    status->Defaut2 = 1.0;
    status->Defaut3 = 100;
    return true;
}

bool CAnalyseAE::Donne_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour)
{
    if (!behaviour)
        return false;
    behaviour->bImagesInversees = m_bImagesInversees;
    behaviour->bAutomaticDensityLUTUsed = m_Calculateur.Donne_bBasculeAuto();
    return true;
}

bool CAnalyseAE::Affecte_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour)
{
    if (!behaviour)
        return false;
    m_bImagesInversees = behaviour->bImagesInversees;
    // Photos already added take the new setting too, so their next rendering uses it without
    // another analysis.
    for (auto& photo : m_Photos)
        photo->bInverse = m_bImagesInversees;
    m_Calculateur.Affecte_bBasculeAuto(behaviour->bAutomaticDensityLUTUsed);
    return true;
}

bool CAnalyseAE::Init(const SParamInitLib* init)
{
    // The paths are checked before any is stored, so a refused call leaves the earlier ones
    // untouched. The Bascule path is only kept here; PrepareFilm uses it later.
    if (!init || !cheminValide(init->Ae) || !cheminValide(init->Boundary) || !cheminValide(init->Bascule))
        return false;
    m_CheminAe = init->Ae;
    m_CheminBoundary = init->Boundary;
    m_CheminBascule = init->Bascule;
    // Missing constants leave the calculator with its defaults.
    m_Calculateur.Lecture_INI(m_CheminAe.c_str(), m_CheminBoundary.c_str());
    return true;
}

bool CAnalyseAE::Start()
{
    return true;
}

bool CAnalyseAE::Stop()
{
    return true;
}

bool CAnalyseAE::UnInit()
{
    return true;
}

bool CAnalyseAE::OuvreOrdre(const SParamOuvreOrdre* order)
{
    if (!order)
        return false;
    m_Document = order->Document;
    m_Media = order->Media;
    return true;
}

bool CAnalyseAE::FermeOrdre()
{
    // Both lists are emptied together because an index must mean the same photo in each. This also
    // ends the life of the tables whose address DonneStatusPhoto gave out.
    m_Photos.clear();
    VideListeImages();
    return true;
}

bool CAnalyseAE::OuvreFilm(const SParamOuvreFilm* film)
{
    if (!film)
        return false;
    CAutoBalanceInterface::OuvreFilm(film);
    // Photos left from the previous film are dropped here, so indices start again from 0 even when
    // the order was not closed.
    if (!m_Photos.empty() && !FermeOrdre())
        return false;
    m_Calculateur.AffecteTypeScanner(static_cast<eTypeScanner>(film->TypeScanner));
    return true;
}

bool CAnalyseAE::FermeFilm(const SParamFermeFilm* film)
{
    // The photos stay, since the analysis and the renderings still need them; FermeOrdre or the
    // next OuvreFilm removes them.
    return film != nullptr;
}

bool CAnalyseAE::AjouteImage(ALGImage* image, [[maybe_unused]] const SParamAjoutephoto* param)
{
    if (!image || !image->pPixels || image->nWidth == 0 || image->nHeight == 0 ||
        image->nWidth > CDib::DIMENSION_MAX || image->nHeight > CDib::DIMENSION_MAX)
        return false;
    // A pixel takes one 32-bit word, so a 100 by 50 image needs at least 20000 bytes. The product
    // is formed in 64 bits so that it cannot wrap before the comparison.
    const std::uint64_t octets = std::uint64_t{image->nWidth} * image->nHeight * 4;
    if (image->nByteSize < octets)
        return false;
    auto photo = std::make_unique<SPhotoAE>();
    photo->TailleOctets = image->nByteSize;
    photo->Largeur = image->nWidth;
    photo->Hauteur = image->nHeight;
    // Only the pointer is kept, not a copy: the caller's buffer must stay alive and writable until
    // LanceAnalyse has run.
    photo->pPixels = static_cast<std::uint32_t*>(image->pPixels);
    m_Photos.push_back(std::move(photo));
    AjouteImageListe();
    return true;
}

// Passes each channel through the calculator's table and writes the words back into the buffer
// given to AjouteImage, so that Bitmap then reads the transposed values.
void CAnalyseAE::TransposePrescan(SPhotoAE& photo) const
{
    const std::uint16_t* table = m_Calculateur.TranspositionSystemeNega();
    const std::size_t nb = std::size_t{photo.Largeur} * photo.Hauteur;
    for (std::size_t i = 0; i < nb; ++i)
    {
        const std::uint32_t mot = photo.pPixels[i];
        // The masks keep 10, 10 and 12 bits, which together fill one 32-bit word. A table entry
        // above its mask loses its high bits instead of being clamped.
        const std::uint32_t rouge = table[alg::packedRed(mot)] & 0x3FFu;
        const std::uint32_t vert = table[alg::packedGreen(mot)] & 0x3FFu;
        const std::uint32_t bleu = table[alg::packedBlue(mot)] & 0xFFFu;
        photo.pPixels[i] = alg::packWord(rouge, vert, bleu);
    }
}

std::unique_ptr<CDib> CAnalyseAE::Bitmap(const SPhotoAE& photo) const
{
    auto image = std::make_unique<CDib>(static_cast<int>(photo.Largeur), static_cast<int>(photo.Hauteur), 24);
    const std::uint32_t* mot = photo.pPixels;
    for (std::uint32_t y = 0; y < photo.Hauteur; ++y)
    {
        // The source words follow each other without row padding, while the destination is located
        // again for each row, so the loop does not depend on how CDib spaces its rows.
        unsigned char* p = image->PixelPtrTopLeft(0, static_cast<int>(y));
        for (std::uint32_t x = 0; x < photo.Largeur; ++x, ++mot, p += 3)
        {
            // Bytes are stored blue, green, red. Dividing by 3 and capping at 255 turns 600 into
            // 200, and anything from 765 up into 255.
            p[0] = static_cast<unsigned char>(std::min<std::uint32_t>((*mot & 0xFFFu) / 3, 255));
            p[1] = static_cast<unsigned char>(std::min<std::uint32_t>(alg::packedGreen(*mot) / 3, 255));
            p[2] = static_cast<unsigned char>(std::min<std::uint32_t>(alg::packedRed(*mot) / 3, 255));
        }
    }
    return image;
}

bool CAnalyseAE::LanceAnalyse(SParamLanceAnalyse* analysis)
{
    // Cleared first so that a single-photo positive film does not leave the setting on for the
    // next film.
    m_Calculateur.SetMonoVue(false);
    if (EstPositif())
    {
        m_Calculateur.SetConfigPositif();
        if (m_Photos.size() == 1)
            m_Calculateur.SetMonoVue(true);
    }
    else
    {
        m_Calculateur.SetConfigNegatif();
    }
    for (std::size_t i = 0; i < m_Photos.size(); ++i)
    {
        SPhotoAE& photo = *m_Photos[i];
        // This must precede Bitmap, which reads the same words; negatives and the other media go
        // through unchanged.
        if (EstPositif())
            TransposePrescan(photo);
        photo.pPhoto = std::make_unique<CPhotoAE>();
        photo.pPhoto->Affecte_Indice(static_cast<int>(i));
        photo.bInverse = m_bImagesInversees;
        auto image = Bitmap(photo);
        m_Calculateur.InitPhoto(photo.pPhoto.get(), image.get());
        photo.bAnalyse = true;
    }
    PrepareFilm(analysis, true);
    return true;
}

// Prepares the film again from the CPhotoAE objects LanceAnalyse built, without reading the pixels
// again, and passes load as false.
bool CAnalyseAE::RelanceAnalyse(SParamLanceAnalyse* analysis)
{
    PrepareFilm(analysis, false);
    return true;
}

void CAnalyseAE::PrepareFilm(SParamLanceAnalyse* analysis, bool load)
{
    // The array borrows its pointers; m_Photos keeps ownership. Photos not yet analysed are left
    // out, and if none remains the calculator is not called.
    CPhotoAEArray photos;
    for (auto& photo : m_Photos)
    {
        if (photo->pPhoto)
            photos.push_back(photo->pPhoto.get());
    }
    if (photos.empty())
        return;
    // A null analysis record is accepted and counts as bAnalyse2 being false.
    const bool appliquer = analysis && analysis->bAnalyse2;
    m_Calculateur.PrepareAnalyseFilm(&photos, m_CheminBascule.c_str(), load, appliquer);
}

bool CAnalyseAE::LanceRenderPrescan(int index, [[maybe_unused]] const SParamRenderPrescan* param,
                                    ALGImage* out)
{
    SPhotoAE* photo = Photo(index);
    if (!photo || !photo->pPhoto)
        return false;
    std::unique_ptr<CDib> rendue = m_Calculateur.ProcessLutPhoto(photo->pPhoto.get(), photo->bInverse, -999);
    if (!rendue || !out || !out->pPixels)
        return false;
    // Width, height and byte size must match the rendering exactly, because the copy below uses
    // the caller's size for both buffers.
    if (static_cast<std::uint32_t>(rendue->Width()) != out->nWidth ||
        static_cast<std::uint32_t>(rendue->Height()) != out->nHeight || rendue->SizeImage() != out->nByteSize)
        return false;
    std::memcpy(out->pPixels, rendue->GetBits(), out->nByteSize);
    // The tables are read from the calculator, not from the photo, so they are saved right after
    // this photo's rendering, before another photo is processed.
    std::memcpy(photo->Tables, m_Calculateur.Donne_pAEOutput()->TableExposition, sizeof photo->Tables);
    return true;
}

bool CAnalyseAE::RempliTablesDeLAnalyse(SPhotoAE& photo)
{
    if (!photo.pPhoto)
        return false;
    // The same rendering a prescan would have run; only its tables are kept.
    if (!m_Calculateur.ProcessLutPhoto(photo.pPhoto.get(), photo.bInverse, -999))
        return false;
    std::memcpy(photo.Tables, m_Calculateur.Donne_pAEOutput()->TableExposition, sizeof photo.Tables);
    return true;
}

bool CAnalyseAE::Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots)
{
    SPhotoAE* photo = Photo(index);
    if (!photo || !photo->pPhoto)
        return false;
    // The inversion setting is refreshed even if the measurement then fails; the spots themselves
    // are applied only after a successful measurement.
    photo->bInverse = m_bImagesInversees;
    if (!MesureSpots(photo->pPhoto->Donne_pDibPrescanBascule(), spots))
        return false;
    return AppliqueSpots(photo->pPhoto.get(), spots);
}

bool CAnalyseAE::DonneStatusPhoto(int index, SInfosStatusPhoto* status)
{
    SPhotoAE* photo = Photo(index);
    if (!photo || !status)
        return false;
    status->bPhoto = photo->bAnalyse;
    status->Valeur = -1;
    // Hands out the address of the photo's own tables, not a copy. It stays valid until FermeOrdre
    // or the next OuvreFilm, and a later rendering changes what it points to.
    status->Donnees = reinterpret_cast<std::intptr_t>(photo->Tables);
    return true;
}

bool CAnalyseAE::DonnePhotoSansAnalyse(int index, ALGImage* out)
{
    SPhotoAE* photo = Photo(index);
    if (!photo || !photo->pPhoto || !out)
        return false;
    const CDib* bascule = photo->pPhoto->Donne_pDibPrescanBascule();
    // The caller fills in the expected width, height and byte size beforehand; any difference is
    // refused before its record is touched.
    if (!bascule || static_cast<std::uint32_t>(bascule->Width()) != out->nWidth ||
        static_cast<std::uint32_t>(bascule->Height()) != out->nHeight ||
        bascule->SizeImage() != out->nByteSize)
        return false;
    // A caller that brings its own bitmap reads it, not the pointer: it gets the pixels too.
    if (out->pPixels && out->pPixels != bascule->GetBits())
        std::memcpy(out->pPixels, bascule->GetBits(), out->nByteSize);
    // The caller's pointer is replaced even when its buffer received a copy, so a caller that must
    // release that buffer has to keep its own pointer. The new one refers to a bitmap reached
    // through the photo, which the caller must not free.
    out->pPixels = bascule->GetBits();
    return true;
}
