/*
 * Gives names to the numbers that select a command: the block codes, the monitor's sub-commands,
 * and the control and status numbers. The constants in ctl and sta have the same values as the
 * entries of the two tables in CommandTable.cpp, where the data length for each number is kept. A
 * number added here without a table entry is not found by the lookup there. The constants are
 * plain bytes, so the compiler does not notice a ctl constant used where a sta constant belongs.
 */
#pragma once
// Command numbers of the scanner protocol. Control (block 0x8B) and status (block 0x89) numbers are
// separate spaces.

#include <cstdint>

namespace scannersim
{

namespace block
{
constexpr std::uint8_t kMonitor = 0x02;
constexpr std::uint8_t kRead = 0x88;
constexpr std::uint8_t kStatus = 0x89;
constexpr std::uint8_t kControl = 0x8B;
// 0x80 and 0x10 are separate single bits, so one byte can carry both, as 0x90.
constexpr std::uint8_t kReadInfrared = 0x80;
constexpr std::uint8_t kReadFollowing = 0x10;
// 65536 is one more than 16 bits can hold, hence the 32-bit type. The UpTo entries of the command
// tables have the same limit.
constexpr std::uint32_t kMaxChunk = 0x10000;
} // namespace block

namespace mon
{
// These numbers are a third space, running from 0 to 11 without a gap. They overlap the others: 3
// is kCpuReset here and kResolution in ctl.
constexpr std::uint8_t kCpuProgramLine = 0;
constexpr std::uint8_t kCpuSdtr = 1;
constexpr std::uint8_t kCpuDoRam = 2;
constexpr std::uint8_t kCpuReset = 3;
constexpr std::uint8_t kAcexProgramLine = 4;
constexpr std::uint8_t kAcexBoot = 5;
constexpr std::uint8_t kPeriphWriteBlock = 6;
constexpr std::uint8_t kPeriphProgram = 7;
constexpr std::uint8_t kPeriphVerify = 8;
constexpr std::uint8_t kPeriphWriteEeprom = 9;
constexpr std::uint8_t kPeriphReadEeprom = 10;
constexpr std::uint8_t kPeriphSendData = 11;
constexpr std::uint32_t kMaxLineData = 247;
} // namespace mon

namespace ctl
{
constexpr std::uint8_t kPing = 0x00;
constexpr std::uint8_t kScan = 0x01; // param1: 0 start, 1 pause, 2 stop, 3 cancel
// A shared name does not mean a shared number: the debug information is 0x02 here and 0x06 in sta,
// with 64 bytes of data in both tables.
constexpr std::uint8_t kInfoDebug = 0x02;
constexpr std::uint8_t kResolution = 0x03;
constexpr std::uint8_t kInitModeSimu = 0x04;
constexpr std::uint8_t kScanPhoto = 0x05;
constexpr std::uint8_t kTest = 0x06;
constexpr std::uint8_t kMode = 0x08;
constexpr std::uint8_t kLoop = 0x09;
constexpr std::uint8_t kTestSpi = 0x0A;
constexpr std::uint8_t kPcRestarted = 0x0B; // also the peripheral signature with param1 = module
constexpr std::uint8_t kSetParam = 0x0C;
// The status of the same name is 0x0B, which in this namespace is kPcRestarted, so the namespace
// must match the block.
constexpr std::uint8_t kSignature = 0x0D;
constexpr std::uint8_t kLba = 0x0E;
constexpr std::uint8_t kSpiWrite = 0x10;
// In ctl the SPI read is 0x11 and 0x10 is the write, while sta uses 0x10 for its SPI read.
constexpr std::uint8_t kSpiRead = 0x11;
constexpr std::uint8_t kFilterPosition = 0x20;
constexpr std::uint8_t kLampConfig = 0x21;
constexpr std::uint8_t kLampReset = 0x22;
constexpr std::uint8_t kLamp = 0x23;
constexpr std::uint8_t kFcReset = 0x30;
constexpr std::uint8_t kPeriphData = 0x31;
constexpr std::uint8_t kFilmLevels = 0x32;
constexpr std::uint8_t kDetectCartridge = 0x33;
constexpr std::uint8_t kEject = 0x34;
constexpr std::uint8_t kFilmLevelPercent = 0x35;
constexpr std::uint8_t kMotorPosition = 0x40;
constexpr std::uint8_t kMotorZero = 0x41;
constexpr std::uint8_t kMotorDelta = 0x42;
constexpr std::uint8_t kMotorPower = 0x43;
constexpr std::uint8_t kMotorSetpoints = 0x44;
constexpr std::uint8_t kBacklashCalibration = 0x45;
constexpr std::uint8_t kBacklashCompensation = 0x46;
constexpr std::uint8_t kApsPower = 0x50;
constexpr std::uint8_t kApsSetpoints = 0x51;
constexpr std::uint8_t kApsEngage = 0x52;
constexpr std::uint8_t kApsP4 = 0x53;
constexpr std::uint8_t kApsTimings = 0x54;
constexpr std::uint8_t kApsPerfo = 0x56;
constexpr std::uint8_t kApsDisengage = 0x57;
constexpr std::uint8_t kApsPosition = 0x58;
constexpr std::uint8_t kAcqInfo = 0x59;
constexpr std::uint8_t kInterfaceReinit = 0x5A;
constexpr std::uint8_t kErrorPosition = 0x60;
constexpr std::uint8_t kDumpFilmLevelInit = 0x61;
constexpr std::uint8_t kDumpDatagramInit = 0x62;
constexpr std::uint8_t kDumpCodersInit = 0x63;
constexpr std::uint8_t kAcexWrite = 0x70;
constexpr std::uint8_t kAdcWrite = 0x71;
constexpr std::uint8_t kAdcGains = 0x72;
constexpr std::uint8_t kTimingRegs = 0x73;
constexpr std::uint8_t kPurgeScsi = 0x75;
// Control and status differ by one here: sta::kDma is 0x75, a value that means kPurgeScsi among
// the controls.
constexpr std::uint8_t kDma = 0x76;
constexpr std::uint8_t kDmaSram = 0x77;
constexpr std::uint8_t kFifoSend = 0x78;
constexpr std::uint8_t kMaxWrite = 0x79;
constexpr std::uint8_t kPrnuStart = 0x7A;
constexpr std::uint8_t kSramWrite = 0x7B;
constexpr std::uint8_t kSramLut = 0x7C;
constexpr std::uint8_t kCarriageZero = 0xA0;
constexpr std::uint8_t kAutofocusStart = 0xA1;
constexpr std::uint8_t kAutofocusPosition = 0xA2;
constexpr std::uint8_t kAutofocusStop = 0xA3;
constexpr std::uint8_t kAutofocusSetpoint = 0xA4;
// One command carries at most 0x10000 bytes by its table entry, so longer contents need several
// commands.
constexpr std::uint8_t kFlashWrite = 0xB0;
constexpr std::uint8_t kFlashReset = 0xB1;
constexpr std::uint8_t kFlashOptions = 0xB2;
} // namespace ctl

namespace sta
{
constexpr std::uint8_t kVersion = 0x00;
constexpr std::uint8_t kStatus = 0x01;
constexpr std::uint8_t kScanPhoto = 0x03;
constexpr std::uint8_t kScanRunning = 0x04;
constexpr std::uint8_t kReadState = 0x05;
constexpr std::uint8_t kInfoDebug = 0x06;
constexpr std::uint8_t kResolution = 0x07;
constexpr std::uint8_t kDataSize = 0x08;
constexpr std::uint8_t kConfig = 0x0A;
constexpr std::uint8_t kSignature = 0x0B;
// Its length is counted by param1, at four bytes an item; the other counted status answers take
// their count from param2.
constexpr std::uint8_t kSumG = 0x0C;
constexpr std::uint8_t kSpiRead = 0x10;
constexpr std::uint8_t kFilterPosition = 0x20;
constexpr std::uint8_t kLamp = 0x21;
constexpr std::uint8_t kFilmPresent = 0x30;
constexpr std::uint8_t kFcVersion = 0x31;
constexpr std::uint8_t kFcType = 0x32;
constexpr std::uint8_t kApsInCartridge = 0x33;
constexpr std::uint8_t kConfigDone = 0x34;
constexpr std::uint8_t kPeriphData = 0x35;
constexpr std::uint8_t kVerifDone = 0x36;
constexpr std::uint8_t kBytesToProgram = 0x37;
constexpr std::uint8_t kFilmLevels = 0x38;
constexpr std::uint8_t kFcNew = 0x39;
constexpr std::uint8_t kMotorOn = 0x40;
constexpr std::uint8_t kMotorSetpoints = 0x41;
constexpr std::uint8_t kHsyncDelays = 0x42;
constexpr std::uint8_t kMotorTop = 0x43;
constexpr std::uint8_t kApsCurrents = 0x44;
constexpr std::uint8_t kPwmTable = 0x45;
constexpr std::uint8_t kFifo = 0x46;
constexpr std::uint8_t kFifoSize = 0x47;
constexpr std::uint8_t kTopEndPrescan = 0x48;
constexpr std::uint8_t kBacklash = 0x49;
constexpr std::uint8_t kMagnetic = 0x50;
constexpr std::uint8_t kApsEngage = 0x52;
constexpr std::uint8_t kApsP4 = 0x53;
constexpr std::uint8_t kApsDisengage = 0x54;
constexpr std::uint8_t kApsPosition = 0x55;
constexpr std::uint8_t kApsPerfo = 0x56;
constexpr std::uint8_t kErrorStatus = 0x60;
constexpr std::uint8_t kErrorRecord = 0x61;
// The log and the three dumps after it have one fixed size, 64012 bytes: room for 16000 four-byte
// values, which take 64000, and 12 bytes more.
constexpr std::uint8_t kLog = 0x62;
constexpr std::uint8_t kDumpFilmLevel = 0x63;
constexpr std::uint8_t kDumpDatagram = 0x64;
constexpr std::uint8_t kDumpCoders = 0x65;
constexpr std::uint8_t kAcexRead = 0x70;
constexpr std::uint8_t kAdcRead = 0x71;
constexpr std::uint8_t kAdcGains = 0x72;
constexpr std::uint8_t kTimingRegs = 0x73;
constexpr std::uint8_t kCpuScsiReg = 0x74;
constexpr std::uint8_t kDma = 0x75;
constexpr std::uint8_t kMaxRead = 0x76;
constexpr std::uint8_t kSramRead = 0x77;
constexpr std::uint8_t kPrnuRunning = 0x78;
constexpr std::uint8_t kEncoderCount = 0x80;
// The item count of this answer sits in the top byte of param2, so one command returns at most 255
// items. The two time stamp answers that follow work the same way.
constexpr std::uint8_t kEncoderInfos = 0x81;
constexpr std::uint8_t kTimeStamps = 0x82;
constexpr std::uint8_t kTimeStampSums = 0x83;
constexpr std::uint8_t kTimeStampCount = 0x84;
constexpr std::uint8_t kEncoderTop = 0x85;
constexpr std::uint8_t kEepromState = 0x90;
constexpr std::uint8_t kEepromContent = 0x91;
constexpr std::uint8_t kCarriageZero = 0xA0;
constexpr std::uint8_t kAutofocus = 0xA1;
constexpr std::uint8_t kAutofocusSize = 0xA2;
constexpr std::uint8_t kAutofocusLines = 0xA3;
constexpr std::uint8_t kAutofocusValue = 0xA4;
constexpr std::uint8_t kAutofocusPosition = 0xA5;
constexpr std::uint8_t kCarriageAtZero = 0xA6;
constexpr std::uint8_t kFlashOpen = 0xB0;
constexpr std::uint8_t kFlashClose = 0xB1;
// 0xB2 is also ctl::kFlashOptions, a different command; only the block code tells the two apart.
constexpr std::uint8_t kFlashRead = 0xB2;
constexpr std::uint8_t kFlashErase = 0xB3;
constexpr std::uint8_t kFlashWriteState = 0xB4;
constexpr std::uint8_t kFlashOptionsState = 0xB5;
} // namespace sta

} // namespace scannersim
