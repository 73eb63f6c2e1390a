#pragma once

#include <cstdint>

// The header offset and the title an APS reader input asks for.
#pragma pack(push, 1)
struct ApsCall
{
    std::int8_t headerOffset = 0;
    std::uint16_t language = 0xFFFF;
    std::uint16_t titleCode = 0xFFFF;
};
#pragma pack(pop)
