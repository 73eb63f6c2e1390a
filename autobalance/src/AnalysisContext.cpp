/*
 * Exposes the analysis manager to a driver as a table of plain callbacks plus a context pointer.
 * Each callback goes through one guard that recovers the object and turns exceptions into false,
 * then calls the matching method. That method checks the driver's record, translates it into the
 * manager's own record and forwards it; results travel back the same way. The object keeps no
 * order or film state of its own, so the sequence of calls is judged by the manager.
 */
#include "autobalance/AnalysisContext.h"

#include "autobalance/GestionnaireAnalyse.h"

#include <cstring>

namespace
{

// Every callback: a null context or manager, or anything thrown, answers false.
template <typename Appel> bool protege(void* context, Appel appel)
{
    if (!context)
        return false;
    try
    {
        // The cast is valid only for the pointer GetIAInterface stored in pContext; a pointer to
        // another type would not be detected.
        return appel(*static_cast<CAnalysisContext*>(context));
    }
    catch (...)
    {
        // Nothing thrown may cross into the driver, which only understands the boolean result.
        return false;
    }
}

eDocumentType documentDuPilote(int document)
{
    // The driver's number is the position in this array, so 0 gives DOC_135 and 3 gives DOC_DIAPO.
    // There is no bounds test here: OpenOrder must have limited the value to 0 to 3.
    constexpr int TYPES[4] = {analyse::DOC_135, analyse::DOC_120, analyse::DOC_APS, analyse::DOC_DIAPO};
    return TYPES[document];
}

} // namespace

CAnalysisContext::~CAnalysisContext() = default;

bool CAnalysisContext::GetIAInterface(_GIAInterface& out)
{
    // Clearing first leaves any entry not assigned below as null.
    std::memset(&out, 0, sizeof out);
    // The table holds this object's address, so the object must outlive every use of the
    // callbacks.
    out.pContext = this;
    out.cbOpenOrder = &cbOpenOrder;
    out.cbCloseOrder = &cbCloseOrder;
    out.cbOpenFilm = &cbOpenFilm;
    out.cbCloseFilm = &cbCloseFilm;
    out.cbAddImage = &cbAddImage;
    out.cbProcessAnalysis = &cbProcessAnalysis;
    out.cbGetAnalysedPhotoInfo = &cbGetAnalysedPhotoInfo;
    out.cbRenderScan = &cbRenderScan;
    out.cbRenderPrescan = &cbRenderPrescan;
    out.cbUnrenderedPrescan = &cbUnrenderedPrescan;
    out.cbGetAnalysisInfo = &cbGetAnalysisInfo;
    out.cbIsOrderOpened = &cbIsOrderOpened;
    out.cbSetSpotParam = &cbSetSpotParam;
    return true;
}

bool CAnalysisContext::IsOrderOpened(bool& out) const
{
    // The order counts as open from eEtapeOuvreOrdre up to, but not including, eEtapeFermeOrdre.
    // The return value only says that the question was answered; the answer itself is in out.
    const int etape = m_pGestionnaire ? m_pGestionnaire->DonneEtapeCourante() : eEtapeLibere;
    out = etape >= eEtapeOuvreOrdre && etape < eEtapeFermeOrdre;
    return true;
}

bool CAnalysisContext::cbOpenOrder(void* context, GIAOpenOrderParam* param)
{
    return protege(context, [&](CAnalysisContext& c) { return c.OpenOrder(param); });
}

bool CAnalysisContext::cbCloseOrder(void* context, GIACloseOrderParam* param)
{
    return protege(context, [&](CAnalysisContext& c) { return c.CloseOrder(param); });
}

bool CAnalysisContext::cbOpenFilm(void* context, GIAOpenFilmParam* param)
{
    return protege(context, [&](CAnalysisContext& c) { return c.OpenFilm(param); });
}

bool CAnalysisContext::cbCloseFilm(void* context, GIACloseFilmParam* param)
{
    return protege(context, [&](CAnalysisContext& c) { return c.CloseFilm(param); });
}

bool CAnalysisContext::cbAddImage(void* context, ALGImage* image, GIAAddImageParam* param)
{
    return protege(context, [&](CAnalysisContext& c) { return c.AddImage(image, param); });
}

bool CAnalysisContext::cbProcessAnalysis(void* context, GIAProcessAnalysis* param)
{
    return protege(context, [&](CAnalysisContext& c) { return c.ProcessAnalysis(param); });
}

bool CAnalysisContext::cbGetAnalysedPhotoInfo(void* context, int index, GIAPhotoInfo* info)
{
    return protege(context, [&](CAnalysisContext& c) { return c.GetAnalysedPhotoInfo(index, info); });
}

bool CAnalysisContext::cbRenderScan(void* context, int index, ALGImage* scan, GIAScanRenderParam* param,
                                    ALGImage* output, GIAScanRenderInfo* info)
{
    return protege(context,
                   [&](CAnalysisContext& c) { return c.RenderScan(index, scan, param, output, info); });
}

bool CAnalysisContext::cbRenderPrescan(void* context, int index, GIAPrescanRenderParam* param,
                                       ALGImage* output)
{
    return protege(context, [&](CAnalysisContext& c) { return c.RenderPrescan(index, param, output); });
}

bool CAnalysisContext::cbUnrenderedPrescan(void* context, int index, ALGImage* output)
{
    return protege(context, [&](CAnalysisContext& c) { return c.UnrenderedPrescan(index, output); });
}

bool CAnalysisContext::cbGetAnalysisInfo(void* context, GIAAnalysisInfo* info)
{
    return protege(context, [&](CAnalysisContext& c) { return c.GetAnalysisInfo(info); });
}

bool CAnalysisContext::cbIsOrderOpened(void* context, bool* opened)
{
    // A null result pointer gives false before it can be dereferenced.
    return protege(context, [&](CAnalysisContext& c) { return opened && c.IsOrderOpened(*opened); });
}

bool CAnalysisContext::cbSetSpotParam(void* context, int value, GIASpotParam* param)
{
    return protege(context, [&](CAnalysisContext& c) { return c.SetSpotParam(value, param); });
}

bool CAnalysisContext::OpenOrder(GIAOpenOrderParam* param)
{
    // Both ranges are checked before translation because the document number is then used as an
    // array index.
    if (!m_pGestionnaire || !param || param->nDocument < 0 || param->nDocument > 3 || param->nMedia < 0 ||
        param->nMedia > 2)
        return false;
    SParamOuvreOrdre ordre{};
    ordre.Document = documentDuPilote(param->nDocument);
    ordre.Media = param->nMedia;
    ordre.Reserve = 0;
    return m_pGestionnaire->OuvreOrdre(&ordre);
}

bool CAnalysisContext::CloseOrder(GIACloseOrderParam* param)
{
    return m_pGestionnaire && param && m_pGestionnaire->FermeOrdre();
}

bool CAnalysisContext::OpenFilm(GIAOpenFilmParam* param)
{
    if (!m_pGestionnaire || !param)
        return false;
    // Sizes are handed over before the film is opened, height first and width second. Swapping
    // them would exchange width and height in the image information that modules build from them.
    m_pGestionnaire->Affecte_TaillePrescan(param->nPrescanHeight, param->nPrescanWidth);
    m_pGestionnaire->Affecte_TailleScan(param->nScanHeight, param->nScanWidth);
    SParamOuvreFilm film{};
    // The number of bytes comes from the destination, so wDMin must hold at least as much as
    // DensiteMin.
    std::memcpy(film.DensiteMin, param->wDMin, sizeof film.DensiteMin);
    // The one film code from the driver fills both CodeFilm1 and CodeFilm2.
    film.CodeFilm1 = param->nFilmSpecifier;
    film.TypeScanner = 2;
    film.ClasseProduit = param->nProductClass;
    film.CodeFilm2 = param->nFilmSpecifier;
    film.Reserve = 0;
    return m_pGestionnaire->OuvreFilm(&film);
}

bool CAnalysisContext::CloseFilm(GIACloseFilmParam* param)
{
    if (!m_pGestionnaire || !param)
        return false;
    SParamFermeFilm film{};
    return m_pGestionnaire->FermeFilm(&film);
}

bool CAnalysisContext::AddImage(ALGImage* image, GIAAddImageParam* param)
{
    // All five bits of 0x4F must be set, not just one of them: flags of 0x0F are refused because
    // 0x40 is absent, while 0xCF passes since extra bits do not matter.
    if (!m_pGestionnaire || !image || !param || image->dwFormat != ALG_FORMAT_PACKED30 ||
        (image->dwFlags & 0x4Fu) != 0x4Fu)
        return false;
    // The driver's record only has to exist; the manager receives one filled with zeros.
    SParamAjoutephoto ajout{};
    return m_pGestionnaire->AjouteImage(image, &ajout);
}

bool CAnalysisContext::ProcessAnalysis(GIAProcessAnalysis* param)
{
    if (!m_pGestionnaire || !param)
        return false;
    SParamLanceAnalyse analyse{};
    // The sense is reversed here: a request value of 0 turns the analysis on and any other value
    // turns it off.
    analyse.bAnalyse1 = param->nRequest1 == 0;
    analyse.bAnalyse2 = param->nRequest2 == 0;
    return m_pGestionnaire->LanceAnalyse(&analyse);
}

bool CAnalysisContext::GetAnalysedPhotoInfo(int index, GIAPhotoInfo* info)
{
    if (!m_pGestionnaire || index < 0 || !info)
        return false;
    // Cleared before the query, so a failed query leaves zeros rather than old values. A negative
    // index returns earlier and leaves the record untouched.
    std::memset(info, 0, sizeof *info);
    SInfosStatusPhoto status{};
    if (!m_pGestionnaire->DonneStatusPhoto(index, &status))
        return false;
    // Another reversal: the module reports that the photo is done, the driver reads that it is
    // not.
    info->nNotAnalysed = status.bPhoto ? 0 : 1;
    info->nValue = 0;
    info->pPhotoData = status.Donnees;
    return true;
}

bool CAnalysisContext::RenderScan(int index, ALGImage* scan, GIAScanRenderParam* param, ALGImage* output,
                                  GIAScanRenderInfo* info)
{
    // A destination that does not fit its field is refused rather than cut.
    if (!m_pGestionnaire || !param || !std::memchr(param->szDestination, '\0', sizeof param->szDestination))
        return false;
    SParamRenderScan rendu{};
    // Only the exact value 1 selects an option, here and for bOption2; 2 or -1 count as off.
    rendu.Option1 = param->nOption1 == 1 ? 1 : 0;
    // The terminator found above keeps this copy from reading past szDestination.
    std::strcpy(rendu.Destination, param->szDestination);
    rendu.Reserve = 0;
    rendu.bOption2 = param->nOption2 == 1;
    SParamSortieRenderScan sortie{};
    if (!m_pGestionnaire->LanceRenderScan(index, scan, &rendu, output, &sortie))
        return false;
    // The driver may pass a null info when it does not need the output name; the render is still
    // done.
    if (info)
    {
        std::memset(info, 0, sizeof *info);
        // At most one byte less than Sortie is copied and the terminator comes from the clearing
        // above, so szOutput must be no smaller than Sortie.
        std::memcpy(info->szOutput, sortie.Sortie, strnlen(sortie.Sortie, sizeof sortie.Sortie - 1));
    }
    return true;
}

bool CAnalysisContext::RenderPrescan(int index, GIAPrescanRenderParam* param, ALGImage* output)
{
    if (!m_pGestionnaire || !param)
        return false;
    SParamRenderPrescan rendu{};
    rendu.bRendu = param->nRender == 1;
    // The second and third values change places between the two records: 10, 20, 30, 40, 50 from
    // the driver becomes 10, 30, 20, 40, 50 for the manager.
    const int ordre[5] = {0, 2, 1, 3, 4};
    for (int i = 0; i < 5; ++i)
        rendu.Valeurs[i] = param->dValues[ordre[i]];
    return m_pGestionnaire->LanceRenderPrescan(index, &rendu, output);
}

bool CAnalysisContext::UnrenderedPrescan(int index, ALGImage* output)
{
    return m_pGestionnaire && m_pGestionnaire->DonnePhotoSansAnalyse(index, output);
}

bool CAnalysisContext::GetAnalysisInfo(GIAAnalysisInfo* info)
{
    if (!m_pGestionnaire || !info)
        return false;
    std::memset(info, 0, sizeof *info);
    SInfosStatusAnalyse status{};
    // The record is already cleared here, so a failing status leaves it all zeros.
    if (!m_pGestionnaire->Donne_Status(&status))
        return false;
    // Flags become 0 or 1 and the three defaults are copied unchanged; the remaining status fields
    // are not passed to the driver.
    info->nAutomaticDensityLut = status.bAutomaticDensityLUT ? 1 : 0;
    info->nRendersScanToFile = status.bRenduFichier ? 1 : 0;
    info->dValue1 = status.Defaut1;
    info->dValue2 = status.Defaut2;
    info->nValue3 = status.Defaut3;
    return true;
}

bool CAnalysisContext::SetSpotParam([[maybe_unused]] int value, [[maybe_unused]] GIASpotParam* param)
{
    return true;
}
