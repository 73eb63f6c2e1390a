#pragma once

#include <cstdint>
#include <string>

// One still-image device that matched the model table during enumeration.
struct SDeviceRecord
{
    static constexpr std::size_t TAILLE_IDENTITE = 144;
    static constexpr std::size_t LONGUEUR_MAX_NOM_INTERNE = 128;

    std::int32_t nBus = 0;        // 1 SCSI, 2 USB, 0 other
    std::int32_t nId = 0;         // 1-based among the matching devices of the enumeration
    std::u16string strNomInterne; // the service's internal name, given to CreateDevice
    std::string strFabricant;     // vendor description
    std::string strDescription;   // device description (the model)
    std::string strNomLocal;      // friendly name callers choose a device by
    bool bAccessible = false;     // created and locked during enumeration (identity read on SCSI)
    std::uint8_t identite[TAILLE_IDENTITE] = {}; // kept, not interpreted
};
