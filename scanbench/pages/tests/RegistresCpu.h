#pragma once

#include <cstdint>

// What the pages' tests write to and read from the simulated scanner's CPU: its monitor, control and status
// registers, the peripheral modules by number, and a sensor word of three 10-bit channels.
inline constexpr std::uint32_t kMonitor = 0x1001;
inline constexpr std::uint32_t kControl = 0x1002;
inline constexpr std::uint32_t kStatus = 0x1003;
inline constexpr std::uint8_t kCarrier = 0, kMotor = 1, kLight = 2;

constexpr std::uint32_t Word(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return red << 22 | green << 12 | blue;
}
