#pragma once
// Fixed answers and sizes of the simulated scanner.

#include <cstdint>
#include <limits>

namespace scannersim::defaults
{

constexpr std::uint32_t kIdentitySize = 144;
constexpr std::uint32_t kStatusRecordSize = 1232;
constexpr std::uint32_t kConfigRecordSize = 52;
constexpr std::uint32_t kLampRecordSize = 56;
constexpr std::uint32_t kErrorRecordSize = 36;
// The code the PC writes into the error record to show an error of its own.
constexpr std::uint32_t kPcSendError = 0x4001;
constexpr std::uint32_t kDumpSize = 64012;
constexpr std::uint32_t kMaxDumpValues = 16000;
constexpr std::uint32_t kLutEntries = 4096;
constexpr std::uint32_t kLutBlockEntries = 64;
constexpr std::uint32_t kFlashCapacity = 2 * 1024 * 1024;
constexpr std::uint32_t kFlashRefused = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxSramFill = 0x10000;
constexpr std::uint32_t kMaxFifo = 0x10000;

// Peripheral module bus codes and their programming answers.
constexpr std::uint8_t kModuleCarrier = 0;
constexpr std::uint8_t kModuleMotor = 1;
constexpr std::uint8_t kModuleLight = 2;
constexpr std::uint32_t kProgFinished = 0x8000;
constexpr std::uint32_t kProgBusy = 0x8001;
constexpr std::uint32_t kEepromReadDone = 0x8004;
constexpr std::uint32_t kVerifyOk = 0x8004;
constexpr std::uint32_t kReadBusy = 0x8005;
constexpr std::uint32_t kBadProgram = 0x8008;
// The carrier's film sensor: where film is in the gate, where none is, and where none is while the
// LEDs light the sensor (0.8 of it is the shipped FILM_DETECTION_THRESHOLD, 128).
constexpr std::uint32_t kSensorFilm = 200;
constexpr std::uint32_t kSensorNoFilm = 30;
constexpr std::uint8_t kSensorLitNoFilm = 160;
// A module image holds its software version at this byte address (the tools' HEX writer puts it there).
constexpr std::uint32_t kModuleVersionAddress = 0x10;

// Module versions in the configuration record: byte offset of entry i is 2 + 4 i.
constexpr std::uint32_t kConfigVersionOffset = 2;
constexpr std::uint32_t kConfigProtocolOffset = 42;
constexpr std::uint32_t kConfigControllerOffset = 46;

// Firmware log modules and categories the simulator writes under.
constexpr std::uint16_t kLogAcex = 3;
constexpr std::uint16_t kLogBoot = 5;
constexpr std::uint16_t kLogError = 9;
constexpr std::uint16_t kLogFilmCarrier = 10;
constexpr std::uint16_t kLogMain = 12;
constexpr std::uint16_t kLogIntensity = 14;
constexpr std::uint16_t kLogPeripheral = 19;
constexpr std::uint32_t kCatErr = 1;
constexpr std::uint32_t kCatLamp = 64;
constexpr std::uint32_t kCatMode = 256;
constexpr std::uint32_t kCatFilmCarrier = 8192;
constexpr std::uint32_t kCatInit = 16384;
constexpr std::uint32_t kCatFlash = 2097152;

// Firmware modes.
constexpr std::int32_t kModeRamBoot = 0;
constexpr std::int32_t kModeAcexDownload = 1;
constexpr std::int32_t kModeAcexBoot = 2;
constexpr std::int32_t kModeStandby = 3;
constexpr std::int32_t kModeEjection = 6;
// Film motor position where an ejected strip has left the carrier.
constexpr std::int32_t kEjectedMotorPosition = -10000;
// The film motor's step count is a signed 32-bit word: its travel ends at either end of the count.
constexpr std::int64_t kMotorFirstStep = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMotorLastStep = std::numeric_limits<std::int32_t>::max();
// The film motor's stall, forward or rewinding, as its regulation reports it.
constexpr std::uint32_t kOvertorqueForward = 0x4002;
constexpr std::uint32_t kOvertorqueRewind = 0x4003;

} // namespace scannersim::defaults
