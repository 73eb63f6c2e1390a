#pragma once
// The 132-byte photo scan record of GEN_Control_ScanPhoto, decoded from its little-endian words.

#include <array>
#include <cstdint>

namespace scannersim
{

struct PhotoScanRecord
{
    static constexpr std::uint32_t kSize = 132;

    struct Window
    {
        std::int32_t begin = 0; // motor steps
        std::int32_t end = 0;
        std::uint32_t size = 0; // bytes
        bool empty() const { return begin == end; }
    };

    std::uint32_t number = 0;
    std::uint32_t index = 0;
    std::uint32_t resolution = 0; // 1 high scan, 2 middle scan, 4 high prescan, 8 middle prescan
    std::uint32_t strip = 0;
    Window rgb;
    Window ir;
    std::array<std::uint32_t, 6> gains{}; // gain R, G, B, offset R, G, B
    std::array<std::uint32_t, 10>
        timings{}; // LenD, LenF, HBlankD, HBlankF, LogR, LogG, LogB, LogIR, TgD, TgF
    std::array<std::int32_t, 7> consignes{}; // PWMInit, Direction, Consigne, KI, KP, KD, DebutIT

    static PhotoScanRecord Decode(const std::uint8_t* bytes);

    std::int32_t direction() const { return consignes[1]; }
    // Microseconds the motor takes for one line (the regulation set-point).
    std::uint32_t linePeriodUs() const { return consignes[2] > 0 ? std::uint32_t(consignes[2]) : 2000u; }
};

// Motor steps per acquired line and CCD pixels binned into one: 1 at high scan, 2 at middle scan,
// 8 at either prescan.
int StepsPerLine(std::uint32_t resolution);
int PixelsPerBin(std::uint32_t resolution);
// Pixels of a line between the blanking limits at a resolution.
std::uint32_t PixelsPerLine(const std::array<std::uint32_t, 10>& timings, std::uint32_t resolution);

} // namespace scannersim
