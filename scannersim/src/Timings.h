#pragma once
// How long the simulated mechanics and firmware take, in milliseconds of the simulator clock.

#include <cstdint>

namespace scannersim::timing
{

constexpr std::uint32_t kFilterMoveBase = 300;
constexpr std::uint32_t kFilterPerStep = 2; // at the disk motor's usual step period
constexpr std::uint32_t kFilterPeriod = 120;
constexpr std::uint32_t kMotorStepsPerMs = 20;
constexpr std::uint32_t kEject = 2000;
constexpr std::uint32_t kApsEngage = 3000;
constexpr std::uint32_t kApsPerfo = 1500;
constexpr std::uint32_t kApsPosition = 800;
constexpr std::uint32_t kApsDisengage = 3000;
constexpr std::uint32_t kApsP4 = 500;
constexpr std::uint32_t kPrnu = 200;
constexpr std::uint32_t kDma = 50;
constexpr std::uint32_t kFlashWrite = 40;
constexpr std::uint32_t kFlashErase = 500;
constexpr std::uint32_t kFlashReset = 100;
constexpr std::uint32_t kFlashOptions = 200;
constexpr std::uint32_t kSignature = 300;
constexpr std::uint32_t kSpiAnswer = 5;
constexpr std::uint32_t kPeripheralProgram = 2000;
constexpr std::uint32_t kPeripheralVerify = 1500;
constexpr std::uint32_t kEeprom = 300;
constexpr std::uint32_t kCarriageZero = 1500;
constexpr std::uint32_t kAutofocus = 1000;
constexpr std::uint32_t kLampSettle = 1000;

} // namespace scannersim::timing
