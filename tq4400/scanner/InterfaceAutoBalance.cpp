/*
 * Forwards order, film, image, analysis and render requests to the host's callback table in
 * m_Interface, with pContext as the first argument. Plain requests hand the caller's pointers
 * straight through and return the callback's own answer. Closing a film, adding an image and
 * setting a spot test their arguments first. Requests that fill an information record go through a
 * zeroed local one. No call order is enforced here, and false may mean a missing callback, a
 * refused argument or a refusal by the host.
 */
#include "scanner/InterfaceAutoBalance.h"

#include <cstring>

namespace
{

// Every bit of this mask must be set in dwFlags: 0x5F passes, 0x0F does not because 0x40 is
// missing.
constexpr std::uint32_t DRAPEAUX_IMAGE = 0x4F;

} // namespace

bool CInterfaceAutoBalance::OpenOrder(GIAOpenOrderParam* ordre) const
{
    return m_Interface.pContext && m_Interface.cbOpenOrder &&
           m_Interface.cbOpenOrder(m_Interface.pContext, ordre);
}

bool CInterfaceAutoBalance::CloseOrder(GIACloseOrderParam* param) const
{
    return m_Interface.pContext && m_Interface.cbCloseOrder &&
           m_Interface.cbCloseOrder(m_Interface.pContext, param);
}

bool CInterfaceAutoBalance::IsOrderOpened(bool* ouvert) const
{
    return m_Interface.pContext && m_Interface.cbIsOrderOpened &&
           m_Interface.cbIsOrderOpened(m_Interface.pContext, ouvert);
}

bool CInterfaceAutoBalance::OpenFilm(GIAOpenFilmParam* param) const
{
    return m_Interface.pContext && m_Interface.cbOpenFilm &&
           m_Interface.cbOpenFilm(m_Interface.pContext, param);
}

bool CInterfaceAutoBalance::CloseFilm(GIACloseFilmParam* param, const int* statut) const
{
    // A null statut counts as no error, so the call still goes out.
    if (statut && *statut != 0)
        return false;
    return m_Interface.pContext && m_Interface.cbCloseFilm &&
           m_Interface.cbCloseFilm(m_Interface.pContext, param);
}

bool CInterfaceAutoBalance::AddImage(ALGImage* image, GIAAddImageParam* param, const int* statut) const
{
    if (statut && *statut != 0)
        return false;
    // The null test must stay first because the other tests read through image. param is handed
    // over unchecked.
    if (!image || (image->dwFlags & DRAPEAUX_IMAGE) != DRAPEAUX_IMAGE || !image->pPixels ||
        image->dwFormat != ALG_FORMAT_PACKED30)
        return false;
    return m_Interface.pContext && m_Interface.cbAddImage &&
           m_Interface.cbAddImage(m_Interface.pContext, image, param);
}

bool CInterfaceAutoBalance::ProcessAnalysis(GIAProcessAnalysis* param) const
{
    return m_Interface.pContext && m_Interface.cbProcessAnalysis &&
           m_Interface.cbProcessAnalysis(m_Interface.pContext, param);
}

bool CInterfaceAutoBalance::GetAnalysedPhotoInfo(int index, GIAPhotoInfo* info) const
{
    if (!m_Interface.pContext || !m_Interface.cbGetAnalysedPhotoInfo)
        return false;
    // The callback gets a valid record even when info is null, and the caller's record stays
    // untouched if the call fails.
    GIAPhotoInfo reponse{};
    if (!m_Interface.cbGetAnalysedPhotoInfo(m_Interface.pContext, index, &reponse))
        return false;
    if (info)
        *info = reponse;
    return true;
}

bool CInterfaceAutoBalance::RenderScan(int index, ALGImage* scan, GIAScanRenderParam* param, ALGImage* sortie,
                                       GIAScanRenderInfo* info) const
{
    if (!m_Interface.pContext || !m_Interface.cbRenderScan)
        return false;
    GIAScanRenderInfo reponse{};
    // A scan without pixels reaches the callback as null instead of blocking the render, while
    // sortie and param go through as given.
    ALGImage* image = scan && scan->pPixels ? scan : nullptr;
    if (!m_Interface.cbRenderScan(m_Interface.pContext, index, image, param, sortie, &reponse))
        return false;
    if (info)
        *info = reponse;
    return true;
}

bool CInterfaceAutoBalance::RenderPrescan(int index, GIAPrescanRenderParam* param, ALGImage* sortie) const
{
    return m_Interface.pContext && m_Interface.cbRenderPrescan &&
           m_Interface.cbRenderPrescan(m_Interface.pContext, index, param, sortie);
}

bool CInterfaceAutoBalance::UnrenderedPrescan(int index, ALGImage* sortie) const
{
    return m_Interface.pContext && m_Interface.cbUnrenderedPrescan &&
           m_Interface.cbUnrenderedPrescan(m_Interface.pContext, index, sortie);
}

bool CInterfaceAutoBalance::GetAnalysisInfo(GIAAnalysisInfo* info) const
{
    if (!m_Interface.pContext || !m_Interface.cbGetAnalysisInfo)
        return false;
    GIAAnalysisInfo reponse{};
    if (!m_Interface.cbGetAnalysisInfo(m_Interface.pContext, &reponse))
        return false;
    if (info)
        *info = reponse;
    return true;
}

bool CInterfaceAutoBalance::SetSpotParam(int valeur, GIASpotParam* param) const
{
    // Tested before the callback is looked up, so a null record or a mode such as 1 fails whatever
    // the host supplies.
    if (!param || (param->nMode != 0 && param->nMode != 2))
        return false;
    return m_Interface.pContext && m_Interface.cbSetSpotParam &&
           m_Interface.cbSetSpotParam(m_Interface.pContext, valeur, param);
}
