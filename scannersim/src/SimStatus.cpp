// Status blocks (0x89) and data reads (0x88): answers from the scanner. The data area arrives
// zeroed and its length already checked against the command.
#include <scannersim/SimScanner.h>

#include "AutofocusImage.h"
#include "BlockScan.h"
#include "Bytes.h"
#include "CommandNumbers.h"
#include "Defaults.h"
#include "FlashStore.h"
#include "StateSequence.h"
#include "Timings.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cstring>

namespace scannersim
{
namespace
{

// Picks the carrier's row in profile_.versions. The table has ten rows, 0 to 9, so the 10 returned
// by default means no row: it lies past the end, and callers must test for below 10 before they
// index with it.
std::uint32_t CarrierVersionIndex(SimCarrier carrier)
{
    switch (carrier)
    {
    case SimCarrier::Film120:
        return 5;
    case SimCarrier::Film135:
        return 6;
    case SimCarrier::Aps:
        return 7;
    case SimCarrier::MountedSlide:
        return 8;
    default:
        return 10;
    }
}

// A repeatable table value for synthetic motor, current and sum tables.
std::uint32_t Synthetic(std::uint32_t seed, std::uint32_t index, std::uint32_t base, std::uint32_t spread)
{
    // The remainder keeps the value from base to base + spread - 1, so base 1000 with spread 16
    // gives 1000 to 1015. The spread must not be zero. The same seed and index give the same
    // number, so repeated reads of a table agree.
    return base + platform::KeyedHash32::at_index(seed, index, 0x9E3779B9u) % spread;
}

// The carrier's type byte in its register 0: '0' slide, '1' 135, '2' APS, '3' 120.
std::uint8_t CarrierTypeByte(SimCarrier carrier)
{
    switch (carrier)
    {
    case SimCarrier::MountedSlide:
        return '0';
    case SimCarrier::Film135:
        return '1';
    case SimCarrier::Aps:
        return '2';
    case SimCarrier::Film120:
        return '3';
    default:
        // The number zero, not the character '0' (0x30), which would announce a slide carrier.
        return 0;
    }
}

} // namespace

// Works out the position on demand from the times and end points held in the state, so no timer
// has to advance it. The status record, the motor position block and the carrier's film level all
// take it from here and so agree at a given time.
std::int32_t SimScanner::MotorNow(std::uint64_t now) const
{
    const auto& s = state_;
    // The order of the tests matters: a running scan's block gives the position ahead of a free
    // run, and a free run ahead of the single move below, whose target would otherwise be
    // reported.
    if (s.scanRunning && block_)
        return block_->MotorAt(now);
    if (s.running)
        return RunPosition(now);
    // The second test covers a move that takes no time. It also keeps the divisor below from being
    // zero and the unsigned difference from wrapping.
    if (now >= s.motorArriveAt || s.motorArriveAt <= s.motorStartAt)
        return s.motorTarget;
    // The move is taken as linear in time. From 1000 to 3000, started at 500 and due at 900, time
    // 600 gives a quarter of the way, so 1500 is reported.
    const double done = double(now - s.motorStartAt) / double(s.motorArriveAt - s.motorStartAt);
    // The difference is formed in 64 bits so that end points far apart cannot overflow. It is
    // signed, so a backward move counts down from motorPosition, which serves as the start of the
    // move here.
    return std::int32_t(s.motorPosition +
                        std::int64_t(double(std::int64_t(s.motorTarget) - s.motorPosition) * done));
}

std::uint64_t SimScanner::DataReady(int channel) const
{
    const auto& s = state_;
    // Read advances readBytes without checking it against what was acquired, so the reader can be
    // ahead. The comparison then gives 0, where a plain unsigned subtraction would wrap to a huge
    // count.
    return s.acquired[channel] > s.readBytes[channel] ? s.acquired[channel] - s.readBytes[channel] : 0;
}

std::uint8_t SimScanner::SpiRegister(std::uint8_t module, std::uint8_t reg)
{
    // A scripted answer comes before everything else, even before the reset test below, so a
    // script can make a register read as it likes whatever the state.
    if (const std::optional<std::uint8_t> scripted = ScriptedSpi(module, reg))
        return *scripted;
    const auto& s = state_;
    // 10 stands for a module without a row in the version table. It makes registers 0 and 1 of
    // such a module fall through to the bench and written values at the end.
    std::uint32_t versionIndex = 10;
    if (module == defaults::kModuleCarrier)
        versionIndex = CarrierVersionIndex(s.carrier);
    else if (module == defaults::kModuleMotor)
        versionIndex = 3;
    else if (module == defaults::kModuleLight)
        versionIndex = 4;
    // A controller held in reset answers nothing: the bus reads all ones.
    if (module == defaults::kModuleCarrier)
        return s.carrierResetLow ? 0xFF : CarrierRegister(reg, versionIndex);
    // Register 0 the hardware version, register 1 the software version.
    if (reg == 1 && versionIndex < 10)
        return SoftwareVersion(module, versionIndex);
    // The hardware version comes straight from the profile. Unlike the software version in
    // register 1, it does not change here when a module has been programmed.
    if (reg == 0 && versionIndex < 10)
        return std::uint8_t(profile_.versions[versionIndex][1]);
    if (module == defaults::kModuleLight && reg == 2)
        return LightSourceStatus();
    // The count is cut to a byte, so it wraps: after 256 moves it reads 0 again. A reader should
    // compare it with an earlier value for a change, not for a larger number.
    if (module == defaults::kModuleLight && reg == 5)
        return std::uint8_t(s.filterMovesDone);
    // Zero from BenchRegister counts as no answer and falls through to the last value written, so
    // a bench value of 0 cannot hide a written one.
    if (const std::uint8_t bench = BenchRegister(module, reg))
        return bench;
    // Looked up with find so that a read does not create an entry for the module. A module with no
    // entry reads 0.
    const auto regs = s.spiRegs.find(module);
    return regs == s.spiRegs.end() ? 0 : regs->second[reg];
}

// A module's software version: the one its last programmed image carries, else the profile's.
std::uint8_t SimScanner::SoftwareVersion(std::uint8_t module, std::uint32_t versionIndex) const
{
    // A negative softwareVersion means that no version is known from an image, so an entry for the
    // module is not enough by itself to replace the profile's version.
    const auto found = state_.peripherals.find(module);
    if (found != state_.peripherals.end() && found->second.softwareVersion >= 0)
        return std::uint8_t(found->second.softwareVersion);
    return versionIndex < 10 ? std::uint8_t(profile_.versions[versionIndex][0]) : 0;
}

// The carrier module's registers: 0 its type byte (the LED command written there is kept apart),
// 1 the carrier's software version (so is the threshold written there), 2 bit 0 set while the film
// sensor's level reaches that threshold, 8 the sensor's level (raised by the LEDs when no film is in
// the gate), 11 the slide carrier's focus encoder; the slide carrier reads its carriage's zero switch in
// 9 and its slide switch in 10 (what is written there drives its focus motor).
std::uint8_t SimScanner::CarrierRegister(std::uint8_t reg, std::uint32_t versionIndex)
{
    const auto& s = state_;
    const auto regs = s.spiRegs.find(defaults::kModuleCarrier);
    // Gives the value last written to a register, or 0 when the module has no entry. Registers
    // with a meaning of their own on reading go through the switch instead, so for those what is
    // written and what is read differ.
    const auto written = [&](std::uint8_t r) { return regs == s.spiRegs.end() ? 0 : regs->second[r]; };
    // The film level depends on where the motor is at this moment, so registers 2 and 8 can change
    // between two reads while the film moves.
    const std::uint32_t level = FilmLevelAt(MotorNow(Now()));
    switch (reg)
    {
    case 0:
    {
        const auto module = s.peripherals.find(defaults::kModuleCarrier);
        // A type byte from a programmed image wins over the one derived from the carrier. Negative
        // means that there is none.
        if (module != s.peripherals.end() && module->second.typeByte >= 0)
            return std::uint8_t(module->second.typeByte);
        return CarrierTypeByte(s.carrier);
    }
    case 1:
        return SoftwareVersion(defaults::kModuleCarrier, versionIndex);
    case 2:
        return CarrierStatusByte(level);
    case 8:
        // A level of zero or more set in sensorLevel_ replaces the simulated one, including the
        // LED case below. Register 2 is still given the simulated level.
        if (sensorLevel_ >= 0)
            return std::uint8_t(sensorLevel_);
        // Lit by the carrier's LEDs with no film in the gate, the sensor reads the level whose 0.8 is
        // the shipped detection threshold: what the LED calibration measures.
        if (written(0) != 0 && level == defaults::kSensorNoFilm)
            return defaults::kSensorLitNoFilm;
        return std::uint8_t(level);
    case 9:
        // The switch exists on the slide carrier alone. For another carrier this is an ordinary
        // register that reads back what was written, and register 10 follows the same rule.
        return s.carrier == SimCarrier::MountedSlide ? std::uint8_t(s.carriageAtZero ? 1 : 0) : written(reg);
    case 10:
        return s.carrier == SimCarrier::MountedSlide ? std::uint8_t(s.filmPresent ? 1 : 0) : written(reg);
    case 11:
        // FocusNow returns a count reduced modulo the 250 encoder steps, 0 to 249, so it fits the
        // byte. Other carriers read 0 here, not the value written.
        return s.carrier == SimCarrier::MountedSlide ? std::uint8_t(FocusNow(Now())) : 0;
    default:
        return written(reg);
    }
}

bool SimScanner::LampSteady(std::uint64_t now) const
{
    const auto& lamp = state_.lamp;
    // A lamp started cold waits for the time in config[0], which the configuration can change;
    // otherwise the fixed settling time applies.
    const std::uint32_t settle = lamp.fromCold ? lamp.config[0] : timing::kLampSettle;
    // The difference is unsigned, so changedAt must not lie in the future: it would wrap and the
    // lamp would count as settled at once. With neverReady_ set the lamp stays unsteady however
    // long it has been lit.
    return lamp.millivolt > 0 && !lamp.failed && !neverReady_ && now - lamp.changedAt >= settle;
}

// The light source module's register 2: bit 7 set while the wheel stands; bits 0-1 the lamp (1 its
// PWM changing, 3 lit and steady, 2 off, 0 out of order) and bit 4 overheating, which reads 2.
std::uint8_t SimScanner::LightSourceStatus() const
{
    const auto& lamp = state_.lamp;
    // Starts as off, then the first matching case decides: overheating hides a failure, and a
    // failure hides a lit lamp. A steady lamp with the wheel at rest reads 0x83, and the same lamp
    // while still settling reads 0x81.
    std::uint8_t status = 2;
    if (lamp.overheating)
        status = 0x12;
    else if (lamp.failed)
        status = 0;
    else if (lamp.millivolt > 0)
        status = LampSteady(Now()) ? 3 : 1;
    // A filterArriveAt of zero means that no wheel move is under way.
    return std::uint8_t(status | (state_.filterArriveAt == 0 ? 0x80 : 0));
}

// Writes the 56 bytes 0 to 55 in full, so the caller need not clear them. The same layout answers
// the lamp block and sits inside the status record at byte 136.
void SimScanner::BuildLampRecord(std::uint8_t* out)
{
    const auto& lamp = state_.lamp;
    const std::uint64_t now = Now();
    const bool on = lamp.millivolt > 0;
    const bool steady = LampSteady(now);
    // The fan runs on after the lamp goes out for the time in config[1]. The test of offAt against
    // zero comes first, because zero means that there is no switch-off to measure from.
    const bool fan = on || (lamp.offAt != 0 && now - lamp.offAt < lamp.config[1]);
    // Milliseconds since boot cut to 32 bits, so the value wraps after about 49.7 days.
    PutLe32(out + 0, std::uint32_t(now - bootTime_));
    PutLe32(out + 4, lamp.millivolt);
    out[8] = lamp.ir ? 1 : 0;
    out[9] = steady ? 1 : 0;
    out[10] = lamp.failed ? 0 : 1;
    out[11] = fan ? 1 : 0;
    for (int i = 0; i < 4; ++i)
        PutLe32(out + 12 + 4 * i, lamp.config[i]);
    PutLe32(out + 28, lamp.cmdMillivolt);
    PutLe32(out + 32, lamp.cmdIr ? 1 : 0);
    PutLe32(out + 36, lamp.cmdDelay);
    PutLe32(out + 40, lamp.pending ? 1 : 0);
    PutLe32(out + 44, lamp.timeCommand);
    PutLe32(out + 48, 0);
    PutLe32(out + 52, lamp.rejects);
}

void SimScanner::BuildConfigRecord(std::uint8_t* out) const
{
    // Cleared first because the fields below leave gaps, which must read as zero and not as
    // whatever the caller's buffer held.
    std::memset(out, 0, defaults::kConfigRecordSize);
    out[1] = bench_.scsiSwitch;
    // Each row becomes four bytes: software version, hardware version, then the third profile
    // value as 16 bits, low byte first. Rows 3 to 8 are the ones the module code looks up by
    // index.
    for (int i = 0; i < 10; ++i)
    {
        std::uint8_t* entry = out + defaults::kConfigVersionOffset + 4 * i;
        entry[0] = std::uint8_t(profile_.versions[i][0]);
        entry[1] = std::uint8_t(profile_.versions[i][1]);
        PutLe16(entry + 2, std::uint16_t(profile_.versions[i][2]));
    }
    // A module programmed since holds the version of its image.
    for (const auto& [module, index] : {std::pair{defaults::kModuleMotor, std::uint32_t(3)},
                                        {defaults::kModuleLight, std::uint32_t(4)},
                                        {defaults::kModuleCarrier, CarrierVersionIndex(state_.carrier)}})
    {
        const auto found = state_.peripherals.find(module);
        // Index 10 means that no carrier module is fitted. Without this test the entry would be
        // written behind the ten rows, over other fields of the record.
        if (index >= 10 || found == state_.peripherals.end() || found->second.softwareVersion < 0)
            continue;
        std::uint8_t* entry = out + defaults::kConfigVersionOffset + 4 * index;
        entry[0] = std::uint8_t(found->second.softwareVersion);
        entry[1] = 0;
        PutLe16(entry + 2, 0);
    }
    // The protocol version as GEN_Status_Version gives it: 0x02000000 is 2.0.0.
    std::uint8_t* protocol = out + defaults::kConfigProtocolOffset;
    protocol[0] = std::uint8_t(profile_.protocolVersion >> 24);
    protocol[1] = std::uint8_t(profile_.protocolVersion >> 16);
    PutLe16(protocol + 2, std::uint16_t(profile_.protocolVersion));
    for (int i = 0; i < 6; ++i)
        out[defaults::kConfigControllerOffset + i] = std::uint8_t(profile_.controllers[i]);
}

// Fills the record at fixed byte offsets, with multi-byte values stored low byte first. An offset
// is part of what the PC reads, so a new field must go into a gap and not shift the others.
void SimScanner::BuildStatusRecord(std::uint8_t* out)
{
    const auto& s = state_;
    const std::uint64_t now = Now();
    std::memset(out, 0, defaults::kStatusRecordSize);
    out[0] = 1;
    out[1] = defaults::kModuleLight;
    out[2] = SoftwareVersion(defaults::kModuleLight, 4);
    // In tenths of a volt: 12000 mV gives 120. The byte holds up to 25.5 V, and a higher value
    // would wrap.
    out[4] = std::uint8_t(s.lamp.millivolt / 100);
    out[5] = defaults::kModuleMotor;
    out[6] = SoftwareVersion(defaults::kModuleMotor, 3);
    out[8] = s.motorOn ? 240 : 0;
    out[9] = 50;
    out[10] = 80;
    out[11] = 170;
    out[12] = 240;
    const std::uint32_t carrierVersion = CarrierVersionIndex(s.carrier);
    // One more than the carrier's number, which bytes 32 to 35 carry unshifted. Keep the two in
    // step when carriers are added.
    out[16] = std::uint8_t(std::int32_t(s.carrier) + 1);
    out[17] = carrierVersion < 10 ? SoftwareVersion(defaults::kModuleCarrier, carrierVersion) : 0;
    out[19] = s.cartridge ? 1 : 0;
    out[20] = CartridgeDoorOpen() ? 1 : 0;
    out[21] = jamOpen_ ? 1 : 0;
    out[22] = s.carriageAtZero ? 1 : 0;
    // Two fixed levels stand for film and no film here. They do not follow the motor position as
    // the carrier's register 8 does.
    out[23] = s.filmPresent ? 200 : 30;
    // Held at 255 so that a large threshold does not wrap: 300 would otherwise appear as 44.
    out[24] = std::uint8_t(std::min<std::uint32_t>(s.filmLevelThreshold, 255));
    PutLe32(out + 32, std::uint32_t(std::int32_t(s.carrier)));
    out[36] = s.carrierNew ? 1 : 0;
    out[40] = 1;
    out[41] = std::uint8_t(profile_.versions[2][0]);
    out[43] = 1;
    out[44] = profile_.bus == SimBus::Scsi ? 2 : 0;
    out[48] = 1;
    PutLe32(out + 68, std::uint32_t(now - bootTime_));
    out[72] = 1;
    out[88] = 1; // left light green
    out[112] = s.errorRecord[1] != 0 ? 2 : 1;
    // Takes bytes 136 to 191, so the next field can start at 192. A longer lamp record would be
    // overwritten by the fields that follow.
    BuildLampRecord(out + 136);
    PutLe32(out + 192, std::uint32_t(s.mode));
    PutLe32(out + 196, s.errorRecord[1]);
    PutLe32(out + 200, s.errorRecord[2]);
    PutLe32(out + 208, s.errorPosition[0]);
    PutLe32(out + 212, s.errorRecord[5]);
    PutLe32(out + 216, s.warningStamp);
    out[228] = 1;
    for (int c = 0; c < 2; ++c)
    {
        PutLe32(out + 1184 + 4 * c, s.lba[c]);
        PutLe32(out + 1192 + 4 * c, s.lbaMax[c]);
        // The same order of tests as in the kReadState answer, and the two must agree: the forced
        // state 3 first, then 1 while a scan runs, then 2 once the channel holds data, else 0.
        const std::uint32_t dataState = readState3_ ? 3 : s.scanRunning ? 1 : (s.acquired[c] > 0 ? 2 : 0);
        PutLe32(out + 1208 + 4 * c, dataState);
    }
    PutLe32(out + 1200, 1);
    // Zero while no scan runs, whereas the word at byte 192 gives the mode at all times.
    PutLe32(out + 1204, s.scanRunning ? std::uint32_t(s.mode) : 0);
    PutLe32(out + 1216, std::uint32_t(MotorNow(now)));
    PutLe32(out + 1220, std::uint32_t(s.topEndPrescan));
    PutLe32(out + 1224, std::uint32_t(s.topEndScan));
    PutLe32(out + 1228, s.scanRunning && (s.mode == 8 || s.mode == 9) ? 1 : 0);
}

// Answers one group of status numbers and returns false for a number outside it. As the data area
// arrives zeroed, a case may return true without writing, and the answer is then all zeros.
bool SimScanner::StatusGeneral(const Block& b, std::uint8_t* data)
{
    auto& s = state_;
    // Any value other than 1 selects channel 0, so a stray parameter cannot index past the two
    // channels.
    const int channel = b.param1 == 1 ? 1 : 0;
    switch (b.number)
    {
    case sta::kVersion:
        PutLe32(data, profile_.protocolVersion);
        return true;
    case sta::kStatus:
        BuildStatusRecord(data);
        return true;
    case sta::kScanPhoto:
    {
        // Memory is taken up by data acquired but not yet read. With 1000 bytes of memory, 700
        // acquired and 300 read, 400 are held and 600 are reported free. Reading frees memory
        // without any further step.
        const std::uint64_t held = DataReady(channel);
        PutLe32(data, held >= s.photoMemory ? 0 : std::uint32_t(s.photoMemory - held));
        return true;
    }
    case sta::kScanRunning:
        PutLe32(data, s.scanRunning ? (s.paused ? 2 : 1) : 0);
        return true;
    case sta::kReadState:
        PutLe32(data, readState3_ ? 3 : s.scanRunning ? 1 : (s.acquired[channel] > 0 ? 2 : 0));
        return true;
    case sta::kInfoDebug:
    {
        const auto info = s.debugInfo.find(b.param1);
        if (info != s.debugInfo.end())
            std::memcpy(data, info->second.data(), 64);
        return true;
    }
    case sta::kResolution:
        PutLe32(data, s.resolution);
        return true;
    case sta::kDataSize:
        // Held at the largest 32-bit value, so that more than 4 GiB waiting does not wrap to a
        // small size and end the transfer early.
        PutLe32(data, std::uint32_t(std::min<std::uint64_t>(DataReady(channel), 0xFFFFFFFFu)));
        return true;
    case sta::kConfig:
        BuildConfigRecord(data);
        return true;
    case sta::kSignature:
        std::memcpy(data, s.signatureAnswer.data(), 3);
        return true;
    // param1 is the number of sums and param2 the first index, the reverse of the tables in
    // StatusMotion, where param2 is the count. Before there is a block, each sum is 0.
    case sta::kSumG:
        // The green line sums of the last acquisition, indexed by motor position / 8.
        for (std::uint32_t i = 0; i < b.param1; ++i)
            PutLe32(data + 4 * i, block_ ? block_->SumG(b.param2 + i) : 0);
        return true;
    default:
        return false;
    }
}

bool SimScanner::StatusModules(const Block& b, std::uint8_t* data)
{
    auto& s = state_;
    switch (b.number)
    {
    case sta::kSpiRead:
    {
        // Modules 0 to 2 exist, and module 0, the carrier's, answers only while a carrier is
        // fitted.
        const bool module = b.param1 <= 2 && !(b.param1 == 0 && s.carrier == SimCarrier::None);
        // The key holds the module in its high byte and the register in its low byte: module 2,
        // register 5 is 0x0205. An entry is needed for the pair, so a register must have been
        // asked for before its value can be fetched.
        const auto asked = s.spiReadyAt.find(std::uint16_t(b.param1 << 8 | (b.param2 & 0xFF)));
        // The key keeps just the low byte of param2, so 0x105 would pass for register 5. The range
        // test refuses it.
        const bool ready = b.param2 <= 0xFF && asked != s.spiReadyAt.end() && Now() >= asked->second;
        if (module && ready)
        {
            // The ready flag and the value stand at bytes 0 and 1 and again at bytes 4 and 5.
            const std::uint8_t value = SpiRegister(b.param1, std::uint8_t(b.param2));
            data[0] = 1;
            data[1] = value;
            data[4] = 1;
            data[5] = value;
        }
        // A value that is not ready is still a valid answer: the ready flag stays 0 in the zeroed
        // data and the PC asks again.
        return true;
    }
    case sta::kFilterPosition:
        // While the wheel moves, the position it left or last held is given; once filterArriveAt
        // is zero, the target counts as reached.
        PutLe32(data, std::uint32_t(s.filterArriveAt ? s.filterPosition : s.filterTarget));
        return true;
    case sta::kLamp:
        BuildLampRecord(data);
        return true;
    case sta::kFilmPresent:
        PutLe32(data, s.filmPresent && s.carrier != SimCarrier::None ? 1 : 0);
        return true;
    case sta::kFcVersion:
    {
        const std::uint32_t index = CarrierVersionIndex(s.carrier);
        PutLe32(data, index < 10 ? profile_.versions[index][0] : 0);
        return true;
    }
    case sta::kFcType:
        PutLe32(data, std::uint32_t(std::int32_t(s.carrier)));
        return true;
    case sta::kApsInCartridge:
        PutLe32(data, s.carrier == SimCarrier::Aps && s.cartridge && s.apsEngage != 18 ? 1 : 0);
        return true;
    case sta::kConfigDone:
        PutLe32(data, s.programState);
        return true;
    case sta::kPeriphData:
        // The copy is limited by both the requested length and the stored data, and the rest stays
        // zero. An empty store skips the copy, since its data pointer may be null.
        if (const auto count = std::min<std::size_t>(b.length, s.peripheralData.size()); count > 0)
            std::memcpy(data, s.peripheralData.data(), count);
        return true;
    case sta::kVerifDone:
        PutLe32(data, s.verifyState);
        return true;
    case sta::kBytesToProgram:
        PutLe32(data, std::uint32_t(s.peripheralImage.bytes.size()));
        return true;
    case sta::kFilmLevels:
        // Each entry takes 8 bytes: the position in the first four, param1 at byte 4 and the level
        // at byte 5. The last two bytes stay zero.
        for (std::uint32_t i = 0; i < b.param2; ++i)
        {
            // Past the measured levels an entry is made up from the film at every 100 tops, so
            // entry 3 stands at 300. Levels and positions are checked separately because the two
            // lists may differ in length.
            const std::uint32_t level =
                i < s.filmLevels.size() ? s.filmLevels[i] : FilmLevelAt(std::int32_t(i * 100));
            PutLe32(data + 8 * i, i < filmLevelPositions_.size() ? filmLevelPositions_[i] : i * 100);
            data[8 * i + 4] = std::uint8_t(b.param1);
            data[8 * i + 5] = std::uint8_t(std::min<std::uint32_t>(level, 255));
        }
        return true;
    case sta::kFcNew:
        PutLe32(data, s.carrierNew ? 1 : 0);
        // Reading clears the flag, so a new carrier is reported once by this block. The status
        // record shows the same flag without clearing it.
        s.carrierNew = false;
        return true;
    case sta::kEepromState:
        PutLe32(data, s.eepromState);
        return true;
    case sta::kEepromContent:
        std::memcpy(data, s.eepromCopy.data(), s.eepromCopy.size());
        return true;
    default:
        return false;
    }
}

bool SimScanner::StatusMotion(const Block& b, std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t now = Now();
    // The speed loop's tables once a run has recorded them; fixed numbers before.
    auto table = [&](const std::vector<std::uint32_t>& recorded, std::uint32_t base, std::uint32_t spread,
                     std::uint32_t salt)
    {
        // After a run, entries past the recorded ones are zero rather than made up. The salt gives
        // each of the three tables its own seed, so their synthetic values do not repeat one
        // another.
        for (std::uint32_t i = 0; i < b.param2; ++i)
            PutLe32(data + 4 * i, !s.loopTablesRecorded ? Synthetic(profile_.seed + salt, i, base, spread)
                                  : i < recorded.size() ? recorded[i]
                                                        : 0);
    };
    switch (b.number)
    {
    case sta::kMotorOn:
        PutLe32(data, s.motorOn ? 1 : 0);
        return true;
    case sta::kMotorSetpoints:
        std::memcpy(data, s.motorSetpoints.data(), s.motorSetpoints.size());
        return true;
    case sta::kHsyncDelays:
        table(s.hsyncDelays, 1000, 16, 1);
        return true;
    case sta::kMotorTop:
        PutLe32(data, std::uint32_t(MotorNow(now)));
        return true;
    case sta::kApsCurrents:
        table(s.motorCurrents, 300, 50, 2);
        return true;
    case sta::kPwmTable:
        table(s.pwmTable, 128, 64, 3);
        return true;
    case sta::kFifo:
        // Stops at the end of the FIFO, and further words asked for stay zero. Reading does not
        // remove anything.
        for (std::uint32_t i = 0; i < b.param2 && i < s.fifo.size(); ++i)
            PutLe32(data + 4 * i, s.fifo[i]);
        return true;
    case sta::kFifoSize:
        PutLe32(data, std::uint32_t(s.fifo.size() * 4));
        return true;
    case sta::kTopEndPrescan:
        PutLe32(data, std::uint32_t(s.topEndPrescan));
        return true;
    case sta::kBacklash:
        PutLe32(data, std::uint32_t(s.backlash));
        return true;
    case sta::kMagnetic:
        std::memcpy(data, s.magneticBuffer.data(), s.magneticBuffer.size());
        return true;
    case sta::kApsEngage:
        PutLe32(data, ApsEngageWord());
        return true;
    case sta::kApsP4:
        PutLe32(data, s.apsP4);
        return true;
    case sta::kApsDisengage:
        PutLe32(data, ApsRemovalWord());
        return true;
    case sta::kApsPosition:
        PutLe32(data, s.apsPosition);
        return true;
    case sta::kApsPerfo:
        PutLe32(data, s.apsPerfo);
        return true;
    case sta::kCarriageZero:
    case sta::kCarriageAtZero:
        PutLe32(data, s.carriageAtZero ? 1 : 0);
        return true;
    case sta::kAutofocus:
        PutLe32(data, s.autofocusState);
        return true;
    case sta::kAutofocusSize:
        if (autofocus_)
            PutLe32(data, std::uint32_t(std::max(autofocus_->Total(0), autofocus_->Total(1))));
        else
            PutLe32(data, std::uint32_t(s.autofocusLines.size() * 4));
        return true;
    case sta::kAutofocusLines:
        PutLe32(data, std::uint32_t(s.autofocusLines.size()));
        return true;
    case sta::kAutofocusValue:
        // An index past the last line refuses the command, while the tables above answer zeros
        // past their end.
        if (b.param2 >= s.autofocusLines.size())
            return false;
        PutLe32(data, s.autofocusLines[b.param2]);
        return true;
    case sta::kAutofocusPosition:
        // StartFocusMove sets up this sequence as 0 for the length of the move and 1 afterwards.
        // Before any move the motor counts as arrived, so the answer is 1.
        PutLe32(data,
                Sequence(SimMechanism::FocusMove).Started() ? SequenceValue(SimMechanism::FocusMove) : 1);
        return true;
    default:
        return false;
    }
}

bool SimScanner::StatusElectronics(const Block& b, std::uint8_t* data)
{
    auto& s = state_;
    // A register that was never written reads 0, and the lookup does not add an entry. The key
    // must have the map's own form, such as the packed channel and register of the ADC.
    auto find = [](const auto& map, auto key)
    {
        const auto it = map.find(key);
        return it == map.end() ? 0u : it->second;
    };
    switch (b.number)
    {
    case sta::kAcexRead:
    {
        // What was written to registers 10 to 12 is replaced below, by a line sum in simulation
        // mode and by 0 outside it.
        std::uint32_t value = find(s.acexRegs, b.param1);
        // Registers 10 to 12 carry the three 12-bit line sums while the simulation mode runs.
        if (b.param1 >= 10 && b.param1 <= 12)
            value = s.simulationMode ? LineSum(b.param1 - 10) : 0;
        PutLe32(data, value);
        return true;
    }
    case sta::kAdcRead:
        PutLe32(data, find(s.adcRegs, std::uint16_t(b.param1 << 8 | (b.param2 & 0xFF))));
        // The key was masked to the low byte, so a larger register number finds another register's
        // value. The return value refuses that command after the lookup.
        return b.param2 <= 0xFF;
    case sta::kAdcGains:
        if (b.param1 >= s.adcGains.size())
            return false;
        std::memcpy(data, s.adcGains[b.param1].data(), 24);
        return true;
    case sta::kTimingRegs:
        for (int i = 0; i < 10; ++i)
            PutLe32(data + 4 * i, s.timingRegs[i]);
        return true;
    case sta::kCpuScsiReg:
        PutLe32(data, find(s.cpuScsiRegs, b.param1));
        return true;
    case sta::kDma:
        PutLe32(data, s.dmaRunning ? 1 : 0);
        return true;
    case sta::kMaxRead:
        PutLe32(data, find(s.maxRegs, b.param1));
        return true;
    case sta::kSramRead:
        PutLe32(data, find(s.sram, b.param2));
        return true;
    case sta::kPrnuRunning:
        // prnuEndsAt doubles as the running flag: zero means that none is under way.
        PutLe32(data, s.prnuEndsAt != 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

bool SimScanner::StatusRecords(const Block& b, std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t now = Now();
    switch (b.number)
    {
    case sta::kErrorStatus:
        PutLe32(data, s.errorRecord[1]);
        PutLe32(data + 4, s.errorRecord[2]);
        // The PC's own error, written in for the front panel, leaves the scanner nothing to correct.
        PutLe32(data + 8, s.errorRecord[1] == 0 || s.errorRecord[1] == defaults::kPcSendError ? 1 : 0);
        return true;
    case sta::kErrorRecord:
        for (int i = 0; i < 9; ++i)
            PutLe32(data + 4 * i, s.errorRecord[i]);
        return true;
    case sta::kLog:
        s.log.Serialise(data);
        return true;
    case sta::kDumpFilmLevel:
    {
        // Held to the dump's capacity, so that the loop below stays within the data area.
        const std::uint32_t count =
            std::uint32_t(std::min<std::size_t>(s.filmLevelDump.size(), defaults::kMaxDumpValues));
        // The ring's layout: next write position, count, a spare word, then the values from the oldest.
        PutLe32(data, count);
        // The values are laid out from the start of the ring, so the next write position equals
        // the count. The spare word at byte 8 keeps its zero and the values begin at byte 12.
        PutLe32(data + 4, count);
        for (std::uint32_t i = 0; i < count; ++i)
            PutLe32(data + 12 + 4 * i, s.filmLevelDump[i]);
        return true;
    }
    case sta::kDumpDatagram:
        std::memcpy(data, s.datagramDump.data(), defaults::kDumpSize);
        return true;
    case sta::kDumpCoders:
        std::memcpy(data, s.codersDump.data(), defaults::kDumpSize);
        return true;
    case sta::kEncoderCount:
        // During a scan the count grows with the time, as records become visible when the film
        // reaches them. Ask for the count before the records.
        PutLe32(data, std::uint32_t(EncoderFromScan() ? block_->RecordCount(now) : s.encoderInfos.size()));
        return true;
    case sta::kEncoderInfos:
    {
        // param2 packs two numbers: the count in the top byte and the first index in the lower 24
        // bits. 0x05000064 asks for five entries from index 100, and one command can fetch at most
        // 255.
        const std::uint32_t first = b.param2 & 0xFFFFFF;
        const std::size_t count = EncoderFromScan() ? block_->RecordCount(now) : s.encoderInfos.size();
        for (std::uint32_t i = 0; i < (b.param2 >> 24); ++i)
        {
            // Entries past the last record are left zero, so the PC needs the count to tell them
            // from real ones.
            if (first + i >= count)
                break;
            if (EncoderFromScan())
            {
                const EncoderRecord& record = block_->Records()[first + i];
                PutLe32(data + 8 * i, std::uint32_t(record.position));
                PutLe32(data + 8 * i + 4, std::uint32_t(record.time));
            }
            else
                std::memcpy(data + 8 * i, s.encoderInfos[first + i].data(), 8);
        }
        return true;
    }
    case sta::kTimeStamps:
    case sta::kTimeStampSums:
    {
        if (b.param1 >= s.timeStamps.size())
            return false;
        // A scan supplies stamps for tables 0 and 1. A higher table comes from the stored stamps
        // even while the others follow the scan.
        const bool fromScan = EncoderFromScan() && b.param1 < 2;
        const std::size_t count =
            fromScan ? block_->TimeStampCount(b.param1, now) : s.timeStamps[b.param1].size();
        // Yields 0 past the end, so the loops below need no bounds test of their own.
        auto stamp = [&](std::uint32_t line) -> std::uint32_t
        {
            if (line >= count)
                return 0;
            return fromScan ? std::uint32_t(block_->TimeStamp(b.param1, line)) : s.timeStamps[b.param1][line];
        };
        // A scan's line comes with the sum of its pixels' levels; scripted stamps, with the running sum of
        // the stamps so far.
        const std::uint32_t first = b.param2 & 0xFFFFFF;
        std::uint32_t sum = 0;
        // Adds up the stamps ahead of the requested window, so that fetching in pieces gives the
        // same sums as fetching all at once. For stamps 3, 5 and 7, a request for two from index 1
        // starts at 3 and returns 8 and 15.
        if (!fromScan)
            for (std::uint32_t i = 0; i < first && i < count; ++i)
                sum += stamp(i);
        for (std::uint32_t i = 0; i < (b.param2 >> 24); ++i)
        {
            const std::uint32_t line = first + i;
            const std::uint32_t value = stamp(line);
            sum += value;
            std::uint32_t reported = value;
            // Past the last line a scan reports 0, while the running sum of stored stamps stays at
            // its final total.
            if (b.number == sta::kTimeStampSums)
                reported = fromScan ? (line < count ? block_->LineSum(b.param1, line) : 0) : sum;
            PutLe32(data + 4 * i, reported);
        }
        return true;
    }
    case sta::kTimeStampCount:
        if (b.param1 >= s.timeStamps.size())
            return false;
        PutLe32(data, std::uint32_t(EncoderFromScan() && b.param1 < 2 ? block_->TimeStampCount(b.param1, now)
                                                                      : s.timeStamps[b.param1].size()));
        return true;
    case sta::kEncoderTop:
        // Position and record count are taken at the same time stamp, so the PC gets a matching
        // pair from one command.
        PutLe32(data, std::uint32_t(MotorNow(now)));
        PutLe32(data + 4,
                std::uint32_t(EncoderFromScan() ? block_->RecordCount(now) : s.encoderInfos.size()));
        return true;
    case sta::kFlashOpen:
        return FlashOpen(b, data);
    case sta::kFlashClose:
        // Closing must name the file that is open. A refusal leaves the open file and its gathered
        // data as they are.
        if (!s.flashOpen || *s.flashOpen != b.param2)
        {
            PutLe32(data, defaults::kFlashRefused);
            return true;
        }
        if (s.flashAccess == 'w')
        {
            // Logged before the store, because moving the buffer into the file below takes its
            // contents and the size would be lost.
            AddLog(FirmwareLog::Info, defaults::kLogMain, 540, defaults::kCatFlash,
                   "Flash file # written, # bytes", b.param2, std::uint32_t(s.flashWriting.size()));
            ChangeFlash(
                [&](FlashContent& flash)
                {
                    flash.files[b.param2] = std::move(s.flashWriting);
                    flash.written = true;
                });
            // The new contents are in place at once, but the flash reports busy for the time a
            // real write takes, and a new write or an erase is refused until then.
            s.flashBusyUntil = now + timing::kFlashWrite;
        }
        // Emptied in both modes, since a moved-from buffer has no defined contents and the next
        // file must not inherit any.
        s.flashWriting.clear();
        s.flashOpen.reset();
        PutLe32(data, 0);
        return true;
    case sta::kFlashRead:
    {
        // The read needs an open file, opened for reading and with the same number. Otherwise the
        // command itself fails, in contrast to open and close, which answer with a refusal code.
        if (!s.flashOpen || s.flashAccess != 'r' || *s.flashOpen != b.param2)
            return false;
        const auto& file = s.flashFiles[b.param2];
        // The file may have been replaced under an open handle: never read past its end.
        const std::size_t left = file.size() > s.flashReadOffset ? file.size() - s.flashReadOffset : 0;
        const std::size_t count = std::min<std::size_t>(b.length, left);
        if (count > 0)
            std::memcpy(data, file.data() + s.flashReadOffset, count);
        // Each read continues where the last one stopped, and opening the file sets the offset
        // back to 0. At the end the count is 0, the data stays zero and the command still
        // succeeds.
        s.flashReadOffset += std::uint32_t(count);
        return true;
    }
    case sta::kFlashErase:
        // An open file blocks erasing in either mode, so the files are not cleared here under a
        // reader or before a pending write is stored.
        if (flashBusy_ || now < s.flashBusyUntil || s.flashOpen)
        {
            PutLe32(data, defaults::kFlashRefused);
            return true;
        }
        ChangeFlash(
            [](FlashContent& flash)
            {
                flash.files.clear();
                flash.written = true;
            });
        s.flashBusyUntil = now + timing::kFlashErase;
        AddLog(FirmwareLog::Info, defaults::kLogMain, 520, defaults::kCatFlash, "Flash files erased");
        PutLe32(data, 0);
        return true;
    case sta::kFlashWriteState:
        FollowStoredFlash();
        // 3 means busy, 1 that files have been written and 0 that none have. Busy covers both the
        // flag and the simulated time.
        PutLe32(data, flashBusy_ || now < s.flashBusyUntil ? 3 : (s.flashWritten ? 1 : 0));
        return true;
    case sta::kFlashOptionsState:
        // The change from 3 to 1 is made by this poll when the busy time is over, so state 3 lasts
        // until someone asks.
        if (s.flashOptionsState == 3 && now >= s.flashBusyUntil && !flashBusy_)
            s.flashOptionsState = 1;
        PutLe32(data, s.flashOptionsState);
        return true;
    default:
        return false;
    }
}

bool SimScanner::FlashOpen(const Block& b, std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t now = Now();
    // Refusal is the starting answer, so an unknown mode, a missing file and a write to a busy
    // flash need no branches of their own. The command succeeds in each case and the PC must look
    // at the answer.
    std::uint32_t answer = defaults::kFlashRefused;
    FollowStoredFlash();
    if (b.param1 == 'r')
    {
        const auto file = s.flashFiles.find(b.param2);
        if (file != s.flashFiles.end())
        {
            s.flashOpen = b.param2;
            s.flashAccess = 'r';
            s.flashReadOffset = 0;
            // Opening for reading answers with the file's size, which tells the PC how much to
            // fetch. It is allowed while the flash is busy, whereas a write is not.
            answer = std::uint32_t(file->second.size());
        }
    }
    else if (b.param1 == 'w' && !flashBusy_ && now >= s.flashBusyUntil)
    {
        s.flashOpen = b.param2;
        s.flashAccess = 'w';
        // Starts the new file empty. The old contents stay readable in flashFiles until
        // kFlashClose stores the buffer in their place.
        s.flashWriting.clear();
        answer = 0;
    }
    PutLe32(data, answer);
    return true;
}

// Each byte depends on the channel and offset alone, so a transfer split at any length gives the
// same stream as one long read.
std::uint8_t SimScanner::IdleByte(int channel, std::uint64_t offset)
{
    if (channel == 1)
        return std::uint8_t(offset * 5 + (offset >> 8));
    // Four bytes make one word, packed below as 10, 10 and 12 bits from the top. Word 5 has fields
    // 15, 1 and 5, which is 0x03C01005.
    const std::uint64_t n = offset / 4;
    const std::uint32_t word =
        std::uint32_t(n * 3 & 0x3FF) << 22 | std::uint32_t(n >> 2 & 0x3FF) << 12 | std::uint32_t(n & 0xFFF);
    // Low byte first: word 5 is sent as 05, 10, C0, 03 in hexadecimal.
    return std::uint8_t(word >> (8 * (offset % 4)));
}

bool SimScanner::EncoderFromScan() const
{
    // The test for null lets callers use block_ directly once this returns true.
    return tablesFromScan_ && block_ != nullptr;
}

std::uint32_t SimScanner::Read(std::uint8_t flags, std::uint32_t length, std::uint8_t* data)
{
    // Counts calls down and fails the one that reaches zero: set to 3, the third read fails, and
    // the zero then disarms it. Calls made before the boot has finished count too.
    if (failReadChunk_ != 0 && --failReadChunk_ == 0)
        return kDeviceFailure;
    // Both failures return before readBytes moves, so a repeated read starts at the same place.
    if (state_.boot != SimState::Boot::Running)
        return kDeviceFailure;
    auto& s = state_;
    const int channel = (flags & block::kReadInfrared) ? 1 : 0;
    // The fixed answer replaces channel 0 only; infrared reads go on to the memory or the idle
    // pattern.
    if (channel == 0 && s.fixedActive)
    {
        ReadFixed(length, data);
        // Counted here as well, so the location stays right for reads made after the fixed answer
        // ends.
        s.readBytes[0] += length;
        return kOk;
    }
    // Reads go on from the location the last LBA gave; before any acquisition a channel holds its
    // idle pattern, after one what it holds, zeros past its end.
    if (memory_)
        memory_->Read(channel, s.readBytes[channel], length, data);
    else
        for (std::uint32_t i = 0; i < length; ++i)
            data[i] = IdleByte(channel, s.readBytes[channel] + i);
    // Moves on by the full length even when the data ended earlier, since the caller got that many
    // bytes, padded with zeros.
    s.readBytes[channel] += length;
    return kOk;
}

} // namespace scannersim
