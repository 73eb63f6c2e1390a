#pragma once

#include <cstdint>

// One spot the operator pointed at, as a fraction of the image's width and height.
struct SSpotChouchou
{
    static constexpr std::uint32_t SANS_RESULTAT = 0xFFFFFFFFu;

    double x;     // 0 at the left edge
    double y;     // 0 at the top line
    double value; // density: the correction asked for; colour: strength in percent
    // Density: mean grey 0..255. Colour: red bits 0-7, green 8-15, blue 16-23.
    std::uint32_t result;
    std::uint8_t reserved[4];

    bool EstPlace() const { return x != 0.0 || y != 0.0; }
    bool EstActif() const { return EstPlace() || value != 0.0 || result != SANS_RESULTAT; }
};

// The operator's density spot (entry 0) and colour spot (entry 1) of one photo;
// it crosses library boundaries and keeps this layout.
struct SSettingsSpotChouchou
{
    SSpotChouchou spots[2];
};

static_assert(sizeof(SSpotChouchou) == 32);
static_assert(sizeof(SSettingsSpotChouchou) == 64);
