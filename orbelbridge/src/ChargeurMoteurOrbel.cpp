/*
 * Binds the scene-balance engine at run time: the library comes from the given folder, then each
 * entry point is looked up by name, and one missing name is enough to mark the binding as not
 * loaded.
 */
#include "ChargeurMoteurOrbel.h"

template <class F> void CChargeurMoteurOrbel::Lie(F& function, const char* name)
{
    function = m_Librairie.function<F>(name);
    // A later name that is found does not set the flag back.
    if (!function)
        m_bCharge = false;
}

CChargeurMoteurOrbel::CChargeurMoteurOrbel(const std::filesystem::path& folder)
{
    // From the configured partner folder only, never through the search path.
    m_bCharge = m_Librairie.loadFrom(folder, "MerixOrb.dll");
    if (!m_bCharge)
        return;
    Lie(MO_Init, "MO_Init");
    Lie(MO_Analysis, "MO_Analysis");
    Lie(MO_Render, "MO_Render");
    Lie(MO_Cleanup, "MO_Cleanup");
    Lie(MO_UnInit, "MO_UnInit");
    Lie(MO_Get_ORBEL_Params, "MO_Get_ORBEL_Params");
    Lie(MO_Set_ORBEL_Params, "MO_Set_ORBEL_Params");
    Lie(MO_GetRegionList, "MO_GetRegionList");
    Lie(MO_FreeRegionList, "MO_FreeRegionList");
}
