/*
 * Holds the state shared by the analysis modules, namely their type, the images added and the
 * prescan and scan sizes, and gives default answers for the optional calls. A module without a
 * settings window or special behaviour can keep these defaults: no window, and success with the
 * caller's structure left untouched.
 */
#include "autobalance/AutoBalanceInterface.h"

CAutoBalanceInterface::CAutoBalanceInterface(eAnalysisType type) : m_Type(type) {}

CAutoBalanceInterface::~CAutoBalanceInterface() = default;

int CAutoBalanceInterface::Donne_NombreImagesAjoutees()
{
    return static_cast<int>(m_ImagesAjoutees.size());
}

eAnalysisType CAutoBalanceInterface::Donne_NomProcesseur()
{
    return m_Type;
}

void CAutoBalanceInterface::Libere_UISettings([[maybe_unused]] eTypeUISettings kind) {}

HWND CAutoBalanceInterface::Donne_UISettings([[maybe_unused]] CAutoBalanceInterface* caller,
                                             [[maybe_unused]] HWND parent,
                                             [[maybe_unused]] eTypeUISettings kind)
{
    return nullptr;
}

bool CAutoBalanceInterface::Donne_SpecialBehaviour([[maybe_unused]] SParamAnalyseSpecialBehaviour* behaviour)
{
    return true;
}

bool CAutoBalanceInterface::Affecte_SpecialBehaviour(
    [[maybe_unused]] SParamAnalyseSpecialBehaviour* behaviour)
{
    return true;
}

void CAutoBalanceInterface::Affecte_TaillePrescan(int first, int second)
{
    m_TaillePrescan[0] = first;
    m_TaillePrescan[1] = second;
}

void CAutoBalanceInterface::Affecte_TailleScan(int first, int second)
{
    m_TailleScan[0] = first;
    m_TailleScan[1] = second;
}

bool CAutoBalanceInterface::OuvreFilm([[maybe_unused]] const SParamOuvreFilm* film)
{
    // The list restarts with each film, so Donne_NombreImagesAjoutees counts per film; an override
    // must clear it too or call this one.
    m_ImagesAjoutees.clear();
    return true;
}
