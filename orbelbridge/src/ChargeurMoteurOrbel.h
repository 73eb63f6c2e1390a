#pragma once

#include "merixorb/MerixOrb.h"

#include "platform/dynamic_library.h"

#include <filesystem>

// One binding of the scene-balance engine: the library from the partner folder and its
// nine functions. Loaded only when the library and every function were found.
class CChargeurMoteurOrbel
{
  public:
    explicit CChargeurMoteurOrbel(const std::filesystem::path& folder);
    CChargeurMoteurOrbel(const CChargeurMoteurOrbel&) = delete;
    CChargeurMoteurOrbel& operator=(const CChargeurMoteurOrbel&) = delete;

    bool EstCharge() const { return m_bCharge; }

    decltype(&::MO_Init) MO_Init = nullptr;
    decltype(&::MO_Analysis) MO_Analysis = nullptr;
    decltype(&::MO_Render) MO_Render = nullptr;
    decltype(&::MO_Cleanup) MO_Cleanup = nullptr;
    decltype(&::MO_UnInit) MO_UnInit = nullptr;
    decltype(&::MO_Get_ORBEL_Params) MO_Get_ORBEL_Params = nullptr;
    decltype(&::MO_Set_ORBEL_Params) MO_Set_ORBEL_Params = nullptr;
    decltype(&::MO_GetRegionList) MO_GetRegionList = nullptr;
    decltype(&::MO_FreeRegionList) MO_FreeRegionList = nullptr;

  private:
    template <class F> void Lie(F& function, const char* name);

    platform::DynamicLibrary m_Librairie;
    bool m_bCharge = false;
};
