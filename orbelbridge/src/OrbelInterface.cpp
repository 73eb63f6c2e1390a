/*
 * Supplies the base behaviour of the module object and the exported factory that builds the
 * concrete one; callers judge the result by its status.
 */
#include "orbelbridge/OrbelInterface.h"

#include "OrbelScannerV1.h"

#include <new>

// The init data is copied whole, so the caller's structure need not outlive this call.
COrbelInterface::COrbelInterface(const _SOrbelDataInitAnalysis& init)
    : m_Status(eStatusOrbelOK), m_Init(init), m_Defauts{0.0, 0.0, 0}
{
}

COrbelInterface::~COrbelInterface() = default;

bool COrbelInterface::IsOK()
{
    return DonneStatus() == eStatusOrbelOK;
}

eStatusModuleORBEL COrbelInterface::DonneStatus()
{
    return m_Status;
}

void COrbelInterface::DonneSettingsDefaut(_SOrbelDataSettingsAnalysis* defaults)
{
    if (defaults)
        *defaults = m_Defauts;
}

void COrbelInterface::LibereUIPanelSettings() {}

HWND COrbelInterface::DonneUIPanelSettings([[maybe_unused]] HWND parent, [[maybe_unused]] const char* name)
{
    return nullptr;
}

extern "C" COrbelInterface* OrbelBridge_SelectAnalysis(const _SOrbelDataInitAnalysis* init)
{
    if (!init)
        return nullptr;
    // No exception may cross the C interface, so one thrown by the constructor becomes null.
    try
    {
        return new COrbelScannerV1(*init);
    }
    catch (...)
    {
        return nullptr;
    }
}
