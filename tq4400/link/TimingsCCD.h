#pragma once

#include <cstdint>

// The ten CCD timing registers (40 bytes), in the scanner's order.
struct TimingsCCD
{
    std::uint32_t dwLenD = 0;
    std::uint32_t dwLenF = 0;
    std::uint32_t dwHBlankD = 0; // first pixel of the useful line window
    std::uint32_t dwHBlankF = 0; // end pixel of the useful line window
    std::uint32_t dwLogR = 0;
    std::uint32_t dwLogG = 0;
    std::uint32_t dwLogB = 0;
    std::uint32_t dwLogIR = 0;
    std::uint32_t dwTgD = 0;
    std::uint32_t dwTgF = 0;
};
static_assert(sizeof(TimingsCCD) == 40, "TimingsCCD is the 40-byte register record");
