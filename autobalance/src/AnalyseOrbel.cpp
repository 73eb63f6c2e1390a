/*
 * Adapts the module interface to a bridge object that does the analysis and correction. Init
 * creates the bridge and UnInit destroys it; in between, an order supplies document and media, a
 * film resets the image count, images are added, and analysis and rendering follow. Callers use
 * zero-based indexes, while the bridge receives numbers starting at 1, so each request passes
 * index + 1. The announced scan sizes are kept per film and checked again when a scan is rendered.
 */
#include "autobalance/AnalyseOrbel.h"

#include "AnalyseCommun.h"

#include "orbelbridge/OrbelInterface.h"

#include "rasterlib/BitmapInfo.h"
#include "rasterlib/Dib.h"
#include "toolbase/Ini.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CAnalyseOrbel::CAnalyseOrbel() : CAutoBalanceInterface(analyse::ORBEL) {}

CAnalyseOrbel::~CAnalyseOrbel()
{
    // A module destroyed without UnInit still stops the engine thread and frees the bridge object.
    UnInit();
}

bool CAnalyseOrbel::EstUtilisable()
{
    // Asks the bridge each time instead of caching the answer, so a bridge that stops being usable
    // is refused at the next call.
    return m_pPont && m_pPont->IsOK();
}

void CAnalyseOrbel::Libere_UISettings(eTypeUISettings kind)
{
    if (kind == eTypeUISettings0 && m_pPont)
        m_pPont->LibereUIPanelSettings();
}

HWND CAnalyseOrbel::Donne_UISettings([[maybe_unused]] CAutoBalanceInterface* caller, HWND parent,
                                     eTypeUISettings kind)
{
    if (kind != eTypeUISettings0 || !m_pPont)
        return nullptr;
    return m_pPont->DonneUIPanelSettings(parent, m_Comportement);
}

bool CAnalyseOrbel::Donne_Status(SInfosStatusAnalyse* status)
{
    if (!status)
        return false;
    // The name and these flags are filled before the usability test, so they are set even when the
    // answer is false; the three defaults and bSpot are not.
    copieTexte(status->Nom, NOM);
    status->bAlternativeDensityLUT = false;
    status->bAutomaticDensityLUT = false;
    status->bSpecificOrientation = false;
    status->bRenduFichier = true;
    status->bAutomaticSharpness = true;
    status->bReAnalyse = false;
    status->bRenduExclusif = false;
    if (!EstUtilisable())
        return false;
    _SOrbelDataSettingsAnalysis defauts{};
    m_pPont->DonneSettingsDefaut(&defauts);
    status->Defaut1 = defauts.EchelleBoutonNeutre;
    status->Defaut2 = defauts.EchelleBoutonCouleur;
    status->Defaut3 = defauts.NbPasBoutons;
    status->bSpot = true;
    return true;
}

bool CAnalyseOrbel::Affecte_SpecialBehaviour(SParamAnalyseSpecialBehaviour* behaviour)
{
    if (!behaviour || !cheminValide(behaviour->Comportement))
        return false;
    // Only stored here, which works without a bridge; the text reaches the bridge when
    // Donne_UISettings opens the panel.
    copieTexte(m_Comportement, behaviour->Comportement);
    return true;
}

void CAnalyseOrbel::LectureNiveauxExposition(const char* path)
{
    if (!path || !*path)
        return;
    CIni ini(path);
    // A file without usable fields leaves the previous table as it was, because the clear comes
    // after this test.
    if (!ini.RechercheChamps(SECTION_NIVEAUX, path) || ini.Donne_NbChamps() == 0)
        return;
    m_Niveaux.clear();
    for (int i = 0; i < ini.Donne_NbChamps(); ++i)
    {
        const std::string cle = ini.Donne_Champs(i);
        std::string nombre;
        // The level is taken from the key itself by keeping digits, dots and minus signs: a key
        // "EV-1.5" leaves "-1.5" and gives -1.5, while a key with none of them gives 0. The
        // integer stored under that key becomes the entry's value.
        std::copy_if(cle.begin(), cle.end(), std::back_inserter(nombre),
                     [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; });
        int valeur = 0;
        ini.Donne(&valeur, cle.c_str(), 0, SECTION_NIVEAUX);
        m_Niveaux.push_back({static_cast<float>(std::atof(nombre.c_str())), valeur});
    }
    // Entries end up in ascending level; two keys with the same level keep their order from the
    // file.
    std::stable_sort(m_Niveaux.begin(), m_Niveaux.end(),
                     [](const SNiveauExposition& a, const SNiveauExposition& b)
                     { return a.Niveau < b.Niveau; });
}

bool CAnalyseOrbel::Init(const SParamInitLib* init)
{
    // An existing bridge makes a second Init fail instead of replacing it, so UnInit must come
    // first. That also holds after an Init that created the bridge but could not initialise it.
    if (m_pPont || !init || !cheminValide(init->OrbelSettings) || !cheminValide(init->ExposureLevels))
        return false;
    _SOrbelDataInitAnalysis record{};
    copieTexte(record.CheminSettings, init->OrbelSettings);
    // The bridge is usable only on its engine thread.
    record.bThreadMoteur = true;
    record.ModeAttente = 0;
    record.ConversionPrescan = 1;
    record.ConversionHR = 0;
    LectureNiveauxExposition(init->ExposureLevels);
    m_pPont = OrbelBridge_SelectAnalysis(&record);
    if (!m_pPont)
        return false;
    // An unusable bridge object is no initialised module: the manager then hands its
    // combinations to another analysis.
    return m_pPont->Initialiser() && m_pPont->IsOK();
}

bool CAnalyseOrbel::Start()
{
    return m_pPont && m_pPont->Demarrer();
}

bool CAnalyseOrbel::Stop()
{
    return m_pPont && m_pPont->Arreter();
}

bool CAnalyseOrbel::UnInit()
{
    if (!m_pPont)
        return false;
    // The thread has to end before the object it runs on is deleted. Its result is only reported:
    // the bridge is freed and the pointer cleared even if stopping failed.
    const bool ok = m_pPont->ArreterThread();
    delete m_pPont;
    m_pPont = nullptr;
    return ok;
}

bool CAnalyseOrbel::OuvreOrdre(const SParamOuvreOrdre* order)
{
    if (!order || !EstUtilisable())
        return false;
    // Document and media are kept because they are sent to the bridge later, with the film
    // information in OuvreFilm.
    m_Document = order->Document;
    m_Media = order->Media;
    return m_pPont->DebuterCycle();
}

bool CAnalyseOrbel::FermeOrdre()
{
    if (!EstUtilisable())
        return false;
    VideListeImages();
    return m_pPont->TerminerCycle();
}

bool CAnalyseOrbel::OuvreFilm(const SParamOuvreFilm* film)
{
    if (!film || !EstUtilisable())
        return false;
    CAutoBalanceInterface::OuvreFilm(film);
    // Numbering restarts with each film. The count and the size table must be cleared together,
    // since an image's index is also its position in m_TaillesHR.
    m_NbImages = 0;
    m_TaillesHR.clear();
    SInfosFilmOrbel infos{1, 0, m_Document.Valeur(), m_Media.Valeur(), film->ClasseProduit, film->CodeFilm2};
    return m_pPont->AffecterInfosFilm(&infos);
}

bool CAnalyseOrbel::FermeFilm([[maybe_unused]] const SParamFermeFilm* film)
{
    // The count and sizes stay in place until the next OuvreFilm, so images of a closed film can
    // still be looked up by index.
    return EstUtilisable();
}

bool CAnalyseOrbel::LanceAnalyse([[maybe_unused]] SParamLanceAnalyse* analysis)
{
    return EstUtilisable() && m_pPont->EffectuerAnalysePhoto();
}

bool CAnalyseOrbel::RelanceAnalyse([[maybe_unused]] SParamLanceAnalyse* analysis)
{
    // Agrees with bReAnalyse being false in Donne_Status.
    return false;
}

bool CAnalyseOrbel::AjouteImage(ALGImage* image, const SParamAjoutephoto* param)
{
    if (!EstUtilisable() || !image || !image->pPixels || image->dwFormat != ALG_FORMAT_PACKED30)
        return false;
    // The base class holds sizes as height then width, so the second value is passed before the
    // first to give width then height.
    SInfosImageOrbel infos{
        m_NbImages + 1,     image->pPixels,      Donne_PrescanSecond(),        Donne_PrescanPremier(),
        Donne_ScanSecond(), Donne_ScanPremier(), param ? param->Reserve[1] : 0};
    // The bridge converts the preview's words from this buffer: it must hold them all.
    if (infos.LargeurPreview > 0 && infos.HauteurPreview > 0 &&
        std::uint64_t{image->nByteSize} <
            std::uint64_t(infos.LargeurPreview) * std::uint64_t(infos.HauteurPreview) * 4)
        return false;
    // The count moves only after the bridge accepts the image, so a refused one leaves no gap and
    // its number goes to the next.
    if (!m_pPont->AjouterInfosImage(&infos))
        return false;
    ++m_NbImages;
    // Negative sizes are stored as 0, since a direct conversion to unsigned would turn them into
    // huge values.
    m_TaillesHR.emplace_back(static_cast<std::uint32_t>(std::max(infos.LargeurHR, 0)),
                             static_cast<std::uint32_t>(std::max(infos.HauteurHR, 0)));
    AjouteImageListe();
    return true;
}

bool CAnalyseOrbel::LanceRenderPrescan(int index, const SParamRenderPrescan* param, ALGImage* out)
{
    if (!EstUtilisable() || !param || !out || !out->pPixels || out->dwFormat != ALG_FORMAT_BITMAP8 ||
        out->nChannels != CANAUX || out->nBytesPerRow < out->nWidth || out->nWidth == 0 ||
        out->nHeight == 0 || out->nWidth > CDib::DIMENSION_MAX || out->nHeight > CDib::DIMENSION_MAX)
        return false;
    // The bitmap is laid over the caller's buffer: it must hold every 24-bit row.
    if (std::uint64_t{out->nByteSize} <
        static_cast<std::uint64_t>(CDib::ScanBytes(out->nWidth, 24)) * out->nHeight)
        return false;
    BITMAPINFO entete{};
    entete.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    entete.bmiHeader.biWidth = static_cast<LONG>(out->nWidth);
    // A positive height describes a bottom-up bitmap: the first row in memory is the bottom row of
    // the picture.
    entete.bmiHeader.biHeight = static_cast<LONG>(out->nHeight);
    entete.bmiHeader.biPlanes = 1;
    entete.bmiHeader.biBitCount = 24;
    entete.bmiHeader.biCompression = BI_RGB;
    entete.bmiHeader.biSizeImage = out->nByteSize;
    // The bitmap and the request live on the stack and point at the caller's pixels, so the bridge
    // may use them only during this call.
    CDib cible(&entete, static_cast<unsigned char*>(out->pPixels));
    SDemandeImagetteOrbel demande{index + 1, param->bRendu, &cible};
    return m_pPont->CorrigerImagette(&demande);
}

bool CAnalyseOrbel::Affecte_SettingsSpot(int index, SSettingsSpotChouchou* spots)
{
    // The spot is accepted only for an image already added; with 3 images, indexes 0 to 2 pass and
    // reach the bridge as 1 to 3.
    if (!m_pPont || index < 0 || index >= Donne_NombreImagesAjoutees())
        return false;
    return m_pPont->AffecterSpot(index + 1, spots);
}

bool CAnalyseOrbel::LanceRenderScan(int index, ALGImage* scan, const SParamRenderScan* param,
                                    [[maybe_unused]] ALGImage* out, SParamSortieRenderScan* output)
{
    if (!EstUtilisable() || !scan || !param || !output || scan->dwFormat != ALG_FORMAT_PLANAR16 ||
        scan->nChannels != CANAUX || !scan->pPixels || !cheminValide(param->Destination))
        return false;
    // The engine reads the scan at the size the image was announced with.
    if (index < 0 || index >= static_cast<int>(m_TaillesHR.size()))
        return false;
    const auto [largeur, hauteur] = m_TaillesHR[static_cast<std::size_t>(index)];
    // The byte size is compared only when the flag says the field is filled in. At 2 bytes per
    // sample, 3000 by 2000 needs 12,000,000 bytes for each channel.
    if (scan->nWidth != largeur || scan->nHeight != hauteur ||
        ((scan->dwFlags & ALG_HAS_BYTE_SIZE) &&
         scan->nByteSize < std::uint64_t{largeur} * hauteur * 2 * CANAUX))
        return false;
    SDemandePhotoOrbel demande{index + 1, scan->pPixels, false, {}};
    copieTexte(demande.Destination, param->Destination);
    if (!m_pPont->CorrectionPhoto(&demande))
        return false;
    // The name is read back from the request rather than from param, so the caller receives
    // whatever the bridge left there.
    copieTexte(output->Sortie, demande.Destination);
    return true;
}

bool CAnalyseOrbel::DonneStatusPhoto(int index, SInfosStatusPhoto* status)
{
    if (!status || !EstUtilisable())
        return false;
    SStatusPhotoOrbel demande{index + 1, false, 0.0f};
    if (!m_pPont->DonnerStatusPhoto(&demande))
        return false;
    // Only the photo flag is passed on; the other values in the bridge's answer are dropped.
    status->bPhoto = demande.bPhoto;
    status->Valeur = 0;
    return true;
}

bool CAnalyseOrbel::DonnePhotoSansAnalyse([[maybe_unused]] int index, [[maybe_unused]] ALGImage* out)
{
    return false;
}
