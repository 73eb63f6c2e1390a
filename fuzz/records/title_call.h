#pragma once

#include <cstdint>

// What a title database input asks after the file loads: a title to look up
// and textCount bytes of film text to decode in the language.
#pragma pack(push, 1)
struct TitleCall
{
    std::uint16_t language = 0;
    std::uint16_t code = 0;
    std::uint8_t textCount = 0;
};
#pragma pack(pop)
