#pragma once

#include <cstdint>

// Which parts of a roll a magnetic track input holds, and its frame number.
#pragma pack(push, 1)
struct RollCall
{
    std::uint8_t parts = 0; // leader, leader optical, frame optical, trailer, parity check, LRC check
    std::uint16_t frameNumber = 1;
};
#pragma pack(pop)
