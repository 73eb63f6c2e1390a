#pragma once

#include <cstdint>

// One APS magnetic track as the scanner delivers it; the layout crosses the library boundary.
struct SRawDataAps
{
    static constexpr int32_t TAILLE = 260;

    SRawDataAps();
    // Copies at most TAILLE bytes; the count is kept within the area.
    SRawDataAps(const uint8_t* octets, int32_t nombre);

    uint8_t m_Octets[TAILLE];
    int32_t m_NbOctets;
    int32_t m_NumeroPiste;
};
static_assert(sizeof(SRawDataAps) == 268);
