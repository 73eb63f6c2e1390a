// The boot monitor: firmware downloads and peripheral module programming (escape 0x1001).
#include <scannersim/SimScanner.h>

#include "Bytes.h"
#include "CommandNumbers.h"
#include "Defaults.h"
#include "Timings.h"

#include <algorithm>

namespace scannersim
{

bool SimScanner::ProgramLine(LoadedImage& image, const std::uint8_t* data, std::uint32_t size)
{
    // Program line: address and byte count, both big-endian, then the bytes.
    if (size < 8)
        return false;
    const std::uint32_t address = GetBe32(data);
    const std::uint32_t count = GetBe32(data + 4);
    if (count == 0 || count > mon::kMaxLineData || size != count + 8)
        return false;
    if (std::uint64_t(address) + count > 0x100000000ull)
        return false;
    for (std::uint32_t i = 0; i < count; ++i)
        image.bytes[address + i] = data[8 + i];
    ++image.lines;
    return true;
}

std::uint32_t SimScanner::Monitor(std::uint8_t command, std::uint8_t value, const std::uint8_t* data,
                                  std::uint32_t size)
{
    auto& s = state_;
    const bool running = s.boot == SimState::Boot::Running;
    const std::uint64_t now = Now();
    // The CPU and ACEX commands carry no value; a write block only its first-record flag.
    if ((command <= mon::kAcexBoot && value != 0) || (command == mon::kPeriphWriteBlock && value > 1))
        return kDeviceFailure;
    switch (command)
    {
    case mon::kCpuProgramLine:
        if (running || !ProgramLine(s.cpuImage, data, size))
        {
            ++s.cpuLinesRefused;
            return kDeviceFailure;
        }
        return kOk;
    case mon::kCpuSdtr:
        return size == 0 ? kOk : kDeviceFailure;
    case mon::kCpuDoRam:
        // The monitor starts only a complete, intact image.
        if (running || size != 0 || s.cpuImage.Empty() || s.cpuLinesRefused != 0)
            return kDeviceFailure;
        if (profile_.checkCpuCrc && s.cpuImage.Crc() != profile_.cpuImageCrc)
            return kDeviceFailure;
        EnterRunning();
        return kOk;
    case mon::kCpuReset:
        if (size != 0)
            return kDeviceFailure;
        s.errorRecord = {};
        ResetVolatile(false);
        return kOk;
    case mon::kAcexProgramLine:
        if (!running)
            return kDeviceFailure;
        if (s.acexBooted || s.mode != defaults::kModeAcexDownload)
        {
            s.acexImage.Clear();
            s.acexLinesRefused = 0;
            s.acexBooted = false;
            s.standbyAt = 0;
            s.mode = defaults::kModeAcexDownload;
        }
        if (!ProgramLine(s.acexImage, data, size))
        {
            ++s.acexLinesRefused;
            return kDeviceFailure;
        }
        return kOk;
    case mon::kAcexBoot:
        // As for the CPU, only a configuration received whole is booted.
        if (!running || size != 0 || s.acexImage.Empty() || s.acexLinesRefused != 0)
            return kDeviceFailure;
        if (profile_.checkAcexCrc && s.acexImage.Crc() != profile_.acexImageCrc)
            return kDeviceFailure;
        s.acexBooted = true;
        AddLog(FirmwareLog::Info, defaults::kLogAcex, 210, defaults::kCatInit, "ACEX booted, # lines",
               s.acexImage.lines);
        SetMode(defaults::kModeAcexBoot);
        s.standbyAt = now + std::max<std::uint32_t>(profile_.bootMs, 1);
        return kOk;
    case mon::kPeriphWriteBlock:
        if (!running)
            return kDeviceFailure;
        if (value == 1)
            s.peripheralImage.Clear();
        return ProgramLine(s.peripheralImage, data, size) ? kOk : kDeviceFailure;
    default:
        break;
    }

    // Module commands take the bus code in the value byte (0x80 marks an ATmega8 programming).
    const std::uint8_t module = value & 0x7F;
    if (!running || s.peripherals.find(module) == s.peripherals.end())
        return kDeviceFailure;
    auto& peripheral = s.peripherals[module];
    s.signatureModule = module;
    switch (command)
    {
    case mon::kPeriphProgram:
    {
        if (size != 0 || s.peripheralImage.Empty())
            return kDeviceFailure;
        const bool atmega8 = peripheral.signature[2] == 0x07;
        if (((value & 0x80) != 0) != atmega8)
        {
            s.programState = 0x8003; // the module does not synchronise with the wrong protocol
            return kOk;
        }
        peripheral.program = s.peripheralImage.Flat();
        AddLog(FirmwareLog::Info, defaults::kLogPeripheral, 402, defaults::kCatInit,
               "Module # programming @ bytes", module, std::uint32_t(peripheral.program.size()));
        s.programState = 0;
        StartPeripheral(PeripheralOperation::Program, timing::kPeripheralProgram);
        return kOk;
    }
    case mon::kPeriphVerify:
        if (size != 0)
            return kDeviceFailure;
        s.verifyState = 0;
        StartPeripheral(PeripheralOperation::Verify, timing::kPeripheralVerify);
        return kOk;
    case mon::kPeriphWriteEeprom:
    case mon::kPeriphReadEeprom:
    {
        if (size != 2 || std::uint32_t(data[0]) + data[1] > peripheral.eeprom.size())
            return kDeviceFailure;
        const std::uint8_t start = data[0];
        const std::uint8_t length = data[1];
        if (command == mon::kPeriphReadEeprom)
        {
            // The bytes read stand at the front of the content block, whatever their start.
            std::fill(s.eepromCopy.begin(), s.eepromCopy.end(), 0);
            std::copy_n(peripheral.eeprom.begin() + start, length, s.eepromCopy.begin());
            s.eepromDataSent = false;
            s.eepromState = defaults::kReadBusy;
        }
        else if (s.eepromDataSent)
        {
            // Bytes sent just before are what the module writes, the first at the start location.
            if (s.peripheralData.size() < length)
                return kDeviceFailure;
            std::copy_n(s.peripheralData.begin(), length, peripheral.eeprom.begin() + start);
            s.eepromDataSent = false;
            s.eepromState = defaults::kProgBusy;
        }
        else
        {
            std::copy_n(s.eepromCopy.begin(), length, peripheral.eeprom.begin() + start);
            s.eepromState = defaults::kProgBusy;
        }
        StartPeripheral(PeripheralOperation::Eeprom, timing::kEeprom);
        return kOk;
    }
    case mon::kPeriphSendData:
        s.peripheralData.assign(data, data + size);
        s.eepromDataSent = true;
        return kOk;
    default:
        return kDeviceFailure;
    }
}

void SimScanner::StartPeripheral(PeripheralOperation operation, std::uint32_t duration)
{
    auto& s = state_;
    s.peripheralOperation = operation;
    s.peripheralStartAt = Now();
    s.peripheralDoneAt = s.peripheralStartAt + duration;
}

// Programming and verification count the bytes done until their outcome; the EEPROM stays busy.
void SimScanner::AdvancePeripheral(std::uint64_t now)
{
    auto& s = state_;
    if (s.peripheralOperation == PeripheralOperation::None || s.peripheralDoneAt == 0)
        return;
    auto& module = s.peripherals[s.signatureModule];
    if (now < s.peripheralDoneAt)
    {
        const std::uint64_t total = std::min<std::uint64_t>(s.peripheralImage.bytes.size(), 0x7FFF);
        const auto done = std::uint32_t(total * (now - s.peripheralStartAt) /
                                        std::max<std::uint64_t>(s.peripheralDoneAt - s.peripheralStartAt, 1));
        if (s.peripheralOperation == PeripheralOperation::Program)
            s.programState = done;
        else if (s.peripheralOperation == PeripheralOperation::Verify)
            s.verifyState = done;
        return;
    }
    switch (s.peripheralOperation)
    {
    case PeripheralOperation::Program:
        s.programState = defaults::kProgFinished;
        if (module.program.size() > defaults::kModuleVersionAddress)
            module.softwareVersion = module.program[defaults::kModuleVersionAddress];
        break;
    case PeripheralOperation::Verify:
        s.verifyState =
            module.program == s.peripheralImage.Flat() ? defaults::kVerifyOk : defaults::kBadProgram;
        break;
    default:
        if (s.eepromState == defaults::kReadBusy)
            s.eepromState = defaults::kEepromReadDone;
        else if (s.eepromState == defaults::kProgBusy)
            s.eepromState = defaults::kProgFinished;
        break;
    }
    s.peripheralOperation = PeripheralOperation::None;
    s.peripheralDoneAt = 0;
}

} // namespace scannersim
