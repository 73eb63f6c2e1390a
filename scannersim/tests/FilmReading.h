#pragma once
// Drives acquisitions of the simulated film as the driver programs them (look-up tables, lamp and
// filter, the photo scan record, scan start) and reads the channel memories back.

#include "SimHarness.h"

#include <array>
#include <cstdint>
#include <vector>

namespace simtest
{

// One acquisition block as the driver would send it.
struct Acquisition
{
    std::uint32_t resolution = 8; // 1 high scan, 2 middle scan, 4/8 prescans
    std::int32_t direction = 0;   // 0 towards higher motor positions
    std::int32_t rgbBegin = 0;
    std::int32_t rgbEnd = 0;
    std::int32_t irBegin = 0;
    std::int32_t irEnd = 0;
    std::uint32_t hblankBegin = 1600; // the carrier's window
    std::uint32_t hblankEnd = 4200;
    std::array<std::uint32_t, 4> log{14000, 14000, 14000, 14000};
    std::uint32_t tgf = 20000;
    std::uint32_t consigne = 2000;
    std::uint32_t strip = 1;

    int steps() const { return resolution == 1 ? 1 : resolution == 2 ? 2 : 8; }
    std::uint32_t pixels() const { return (hblankEnd - hblankBegin) / std::uint32_t(steps()); }
    std::uint32_t lines() const { return std::uint32_t(rgbEnd - rgbBegin) / std::uint32_t(steps()); }
    std::uint32_t irLines() const { return std::uint32_t(irEnd - irBegin) / std::uint32_t(steps()); }
};

enum class Lut
{
    Linear,     // the pre-prescan's: raw levels up to 1023 as they are
    Log,        // 300 levels per density unit below full scale
    LogInverse, // the APS pre-prescan's and the autofocus's
};

std::vector<std::uint8_t> PhotoRecord(const Acquisition& acquisition);
// Sends the three colour tables in 64-entry blocks and clears the black-level tables.
void LoadLut(Harness& h, Lut lut);
// Lamp at 12 V with its infrared, filter in its open position, both settled.
void LightOn(Harness& h);
// Record, scan start, and virtual time until the scan has ended.
void Acquire(Harness& h, const Acquisition& acquisition);
// Words of the colour channel and bytes of the infrared channel from a byte location on.
std::vector<std::uint32_t> ReadColour(Harness& h, std::uint32_t location, std::size_t words);
std::vector<std::uint8_t> ReadInfrared(Harness& h, std::uint32_t location, std::size_t bytes);
// Realigns the colour rows of a forward acquisition (red 2f, green f lines later than blue);
// the last 2f lines are dropped.
std::vector<std::uint32_t> Realign(const std::vector<std::uint32_t>& words, std::uint32_t pixels, int f);

inline std::uint32_t Red(std::uint32_t word)
{
    return word >> 22;
}
inline std::uint32_t Green(std::uint32_t word)
{
    return (word >> 12) & 0x3FF;
}
inline std::uint32_t Blue(std::uint32_t word)
{
    return word & 0xFFF;
}

} // namespace simtest
