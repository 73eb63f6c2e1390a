#pragma once

#include <cstdint>

// The scanner's error record (status 0x61, 36 bytes, nine little-endian words).
struct SErreurScanner
{
    std::uint32_t dwMot0 = 0;
    std::uint32_t dwErreur = 0; // non-zero: the scanner holds an error
    std::uint32_t dwAction = 0; // action that goes with the error
    std::uint32_t dwMot3 = 0;
    std::uint32_t dwMot4 = 0;
    std::uint32_t dwWarning = 0; // non-zero: the scanner holds a warning
    std::uint32_t dwIdWarning = 0;
    std::uint32_t dwMot7 = 0;
    std::uint32_t dwMot8 = 0;
};
static_assert(sizeof(SErreurScanner) == 36, "SErreurScanner is the 36-byte error record");

// Error position (status 0x60 and control 0x60, 12 bytes).
struct SErreurPosition
{
    std::uint32_t dwCode = 0;
    std::uint32_t dwAction = 0;
    std::uint32_t dwCorrige = 0; // low byte non-zero: no uncorrected error in the scanner
};
static_assert(sizeof(SErreurPosition) == 12, "SErreurPosition is the 12-byte error status record");
