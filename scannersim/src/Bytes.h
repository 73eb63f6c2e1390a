/*
 * Assembles and splits integers one byte at a time, so the result depends neither on the host's
 * byte order nor on the pointer's alignment.
 */
#pragma once
// Byte order helpers: command blocks are big-endian, the scanner's data little-endian.

#include <cstdint>

namespace scannersim
{

inline std::uint32_t GetBe32(const std::uint8_t* p)
{
    // Widening comes before the shift: as an int, a first byte of 0x80 or more would be shifted
    // into the sign bit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

inline std::uint32_t GetLe32(const std::uint8_t* p)
{
    return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
}

inline std::uint16_t GetLe16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

inline void PutLe32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

inline void PutLe16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

} // namespace scannersim
