#pragma once

#include "filmcode/DxInterface.h"
#include <cstdint>

// The film type and interface limit a barcode decoder input sets.
#pragma pack(push, 1)
struct DxCall
{
    std::uint8_t filmType = DX_FILM_135;
    std::int32_t interfaceMax = 0;
};
#pragma pack(pop)
