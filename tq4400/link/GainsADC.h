#pragma once

#include <array>
#include <cstdint>

// Three 16-bit ADC values R, G, B, as the settings keep the global offsets and gains.
using TripletADC = std::array<std::uint16_t, 3>;

// ADC gains and offsets of one acquisition (24 bytes, sent as they are).
struct GainsADC
{
    std::uint32_t dwGainR = 0;
    std::uint32_t dwGainG = 0;
    std::uint32_t dwGainB = 0;
    std::uint32_t dwOffsetR = 0;
    std::uint32_t dwOffsetG = 0;
    std::uint32_t dwOffsetB = 0;

    // Offsets first, gains second.
    static GainsADC Depacke(const TripletADC& offsets, const TripletADC& gains)
    {
        return {gains[0], gains[1], gains[2], offsets[0], offsets[1], offsets[2]};
    }
};
static_assert(sizeof(GainsADC) == 24, "GainsADC is the 24-byte gain record");
