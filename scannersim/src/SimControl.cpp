// Control blocks (0x8B): orders with their data to the scanner. Each family handler answers false
// for a number that is not its own or an order the scanner refuses.
#include <scannersim/SimScanner.h>

#include "AutofocusImage.h"
#include "BlockScan.h"
#include "Bytes.h"
#include "CommandNumbers.h"
#include "Defaults.h"
#include "FlashStore.h"
#include "LineExposure.h"
#include "PhotoScanRecord.h"
#include "StateSequence.h"
#include "Timings.h"
#include "film/FilmModel.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace scannersim
{

namespace
{

// The scanner's magnetic head reads the film this many tops ahead of the CCD line, one sample of
// 7 track bits every MagneticTrack::kTopsPerGroup tops.
constexpr std::int32_t kMagneticHeadTops = 4000;
constexpr std::size_t kMagneticSamples = 4096;
// Modes 13 to 20 light the front panel's LEDs.
constexpr std::uint8_t kFirstPanelMode = 13;
constexpr std::uint8_t kLastPanelMode = 20;
// The lamp and tables as an acquisition starting now sees them: no light while the lamp is off or
// failed, or the filter wheel moves or closes the light path.
LineExposure::Setup ExposureOf(const SimState& s, const CcdModel& ccd)
{
    const bool lit = s.lamp.millivolt > 0 && !s.lamp.failed && s.filterArriveAt == 0 && s.filterPosition != 0;
    LineExposure::Setup exposure;
    exposure.ccd = &ccd;
    exposure.millivolt = lit ? s.lamp.millivolt : 0;
    exposure.infraredLamp = s.lamp.ir;
    exposure.tables = std::make_shared<const SramTables>(s.luts);
    return exposure;
}

} // namespace

void SimScanner::StartScan()
{
    auto& s = state_;
    const std::uint64_t now = Now();
    BlockScan::Setup setup;
    if (havePhotoRecord_)
        setup.record = PhotoScanRecord::Decode(photoRecord_.data());
    if (s.filmPresent && s.carrier != SimCarrier::None)
        setup.film = film_;
    setup.exposure = ExposureOf(s, ccd_);
    // Only the prescan's fast sweep moves the converters' black.
    if (StepsPerLine(setup.record.resolution) == 8)
        for (std::size_t c = 0; c < 3; ++c)
            setup.exposure.blackShift[c] = profile_.prescanBlack[c];
    setup.carrier = s.carrier;
    setup.filmOffset = filmOffset_;
    setup.lens = lens_;
    setup.pass = filmPass_;
    auto block = std::make_unique<BlockScan>(setup, now);
    block_ = block.get();
    autofocus_ = nullptr;
    memory_ = std::move(block);
    tablesFromScan_ = true;
    for (int c = 0; c < 2; ++c)
    {
        s.scanTotal[c] = memory_->Total(c);
        s.lbaMax[c] = std::uint32_t(std::min<std::uint64_t>(s.scanTotal[c], 0xFFFFFFFFu));
    }
    s.acquired = {0, 0};
    s.readBytes = {0, 0};
    s.scanStartAt = now;
    s.scanRunning = true;
    s.paused = false;
    s.photosQueued = 0;
    s.fixedActive = false;
    if (StepsPerLine(setup.record.resolution) == 8 && s.carrier == SimCarrier::Aps)
        FillMagneticBuffer();
}

// The head's samples as the film runs forward through the prescan: byte 1 the 7 track bits read,
// bytes 4 to 7 the motor position. The head reads the film kMagneticHeadTops ahead of the CCD line,
// so the samples begin that far before the sweep, where the film was drawn in to its start.
void SimScanner::FillMagneticBuffer()
{
    auto& buffer = state_.magneticBuffer;
    std::fill(buffer.begin(), buffer.end(), 0);
    const auto& channel = block_->ChannelOf(0);
    if (!channel.active || !block_->Forward())
        return;
    const bool present = state_.filmPresent;
    const auto& track = film_->magnetic();
    const std::int32_t step = film::MagneticTrack::kTopsPerGroup;
    for (std::size_t n = 0; n < kMagneticSamples; ++n)
    {
        const std::int64_t motor = std::int64_t(channel.begin) - kMagneticHeadTops + std::int64_t(n) * step;
        if (motor > channel.end)
            break;
        std::uint8_t* sample = buffer.data() + 8 * n;
        if (present)
            sample[1] = track.groupAt(double(motor) + kMagneticHeadTops - filmOffset_ - film_->begin());
        PutLe32(sample + 4, std::uint32_t(motor));
    }
}

void SimScanner::StartAutofocus()
{
    auto& s = state_;
    const std::uint64_t now = Now();
    AutofocusImage::Setup setup;
    setup.channel = GetLe32(s.autofocusParams.data()) == 1 ? 1 : 0;
    setup.lines = std::clamp<std::uint32_t>(GetLe32(s.autofocusParams.data() + 8), 1, 8192);
    setup.spacing = std::max<std::uint32_t>(GetLe32(s.autofocusParams.data() + 12), 1);
    for (int i = 0; i < 10; ++i)
        setup.timings[std::size_t(i)] = s.timingRegs[std::size_t(i)];
    std::array<std::uint32_t, 6> gains{};
    for (int i = 0; i < 6; ++i)
        gains[std::size_t(i)] = GetLe32(s.adcGains[0].data() + 4 * i);
    setup.carriage = MotorNow(now);
    if (s.filmPresent && s.carrier != SimCarrier::None)
        setup.film = film_;
    setup.exposure = ExposureOf(s, ccd_);
    setup.exposure.gains = gains;
    setup.filmOffset = filmOffset_;
    setup.focusStart = int(FocusNow(now));
    setup.bestFocus = film_->profile().bestFocus;
    auto image = std::make_unique<AutofocusImage>(setup, now + timing::kAutofocus);
    s.autofocusLines = image->Samples();
    autofocus_ = image.get();
    block_ = nullptr;
    memory_ = std::move(image);
    for (int c = 0; c < 2; ++c)
        s.scanTotal[c] = memory_->Total(c);
    s.acquired = {0, 0};
    // Like a scan's, the sweep's image is read from its start.
    s.readBytes = {0, 0};
    // The sweep's image replaces a calibration's fixed lines, which would otherwise still answer the reads.
    s.fixedActive = false;
    StartSequence(SimMechanism::Autofocus, {{1, timing::kAutofocus}, {0, 0}});
}

bool SimScanner::ControlGeneral(const Block& b, const std::uint8_t* data)
{
    auto& s = state_;
    switch (b.number)
    {
    case ctl::kPing:
        return b.param1 == 0 && b.param2 == 0;
    case ctl::kScan:
        switch (b.param1)
        {
        case 0:
            StartScan();
            return true;
        case 1:
            s.paused = b.param2 != 0;
            if (block_)
                s.paused ? block_->Pause(Now()) : block_->Resume(Now());
            return true;
        case 2:
        case 3:
            // The motor stops where it is; what the block acquired stays in memory unless cancelled.
            if (block_ && s.scanRunning)
            {
                s.motorPosition = s.motorTarget = MotorNow(Now());
                s.motorStartAt = s.motorArriveAt = Now();
                block_->Pause(Now());
            }
            s.scanRunning = false;
            s.paused = false;
            if (b.param1 == 3)
                s.readBytes = s.acquired;
            return true;
        default:
            return false;
        }
    case ctl::kInfoDebug:
        std::memcpy(s.debugInfo[b.param1].data(), data, 64);
        return true;
    case ctl::kResolution:
        if (b.param1 < 1 || b.param1 > 8)
            return false;
        s.resolution = b.param1;
        return true;
    case ctl::kInitModeSimu:
        s.simulationMode = true;
        s.simulationMask = b.param1;
        s.simulationPeriod = b.param2;
        return true;
    case ctl::kScanPhoto:
    {
        // The record sizes the scan's lines as the timing registers do: the same bound holds.
        const PhotoScanRecord record = PhotoScanRecord::Decode(data);
        if (!CcdModel::LineFits(record.timings[2], record.timings[3]))
            return false;
        std::memcpy(s.scanPhoto.data(), data, s.scanPhoto.size());
        photoRecord_.assign(data, data + PhotoScanRecord::kSize);
        havePhotoRecord_ = true;
        ++s.photosQueued;
        return true;
    }
    case ctl::kTest:
        s.testNumber = b.param1;
        // Test 1 is the SPI stress test: it runs until test 0 stops it.
        if (b.param1 <= 1)
            s.spiStressTest = b.param1 == 1;
        return true;
    case ctl::kMode:
        if (b.param1 >= kFirstPanelMode && b.param1 <= kLastPanelMode)
        {
            // The front panel's LED patterns: the scanner's own mode stays.
            bench_.panelModes.push_back(b.param1);
            return true;
        }
        if (b.param1 > 12)
            return false;
        SetMode(b.param1);
        if (b.param1 == 9 || b.param1 == 8)
            s.topEndPrescan = s.motorTarget;
        return true;
    case ctl::kLoop:
        s.loop = b.param1 != 0;
        return true;
    case ctl::kTestSpi:
        return true;
    case ctl::kPcRestarted:
        // Number 0x0B also opens a signature read of the module in param1.
        if (b.param1 == 0)
            s.pcRestarted = true;
        [[fallthrough]];
    case ctl::kSignature:
    {
        // The request goes out on the module bus; a module that is not fitted never answers.
        s.signatureAnswer = {0, 0, 0};
        const auto module = s.peripherals.find(b.param1);
        if (module == s.peripherals.end())
            return true;
        module->second.signatureRequested = true;
        module->second.signatureReadyAt = Now() + timing::kSignature;
        return true;
    }
    case ctl::kSetParam:
        s.params[b.param1] = b.param2;
        return true;
    case ctl::kLba:
        if (b.param1 > 1)
            return false;
        // The location is a byte offset into the channel's memory.
        s.lba[b.param1] = b.param2;
        s.readBytes[b.param1] = b.param2;
        return true;
    default:
        return false;
    }
}

bool SimScanner::ControlModules(const Block& b, const std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t now = Now();
    switch (b.number)
    {
    case ctl::kSpiWrite:
    {
        const std::uint8_t reg = b.param2 & 0xFF;
        const std::uint8_t value = (b.param2 >> 8) & 0xFF;
        if (b.param2 > 0xFFFF || b.param1 > 2)
            return false;
        s.spiRegs[b.param1][reg] = value;
        if (b.param1 == defaults::kModuleCarrier && reg == 1)
            s.filmDetectionThreshold = value;
        if (b.param1 == defaults::kModuleLight && reg == 2)
            s.filterPeriod = value;
        if (b.param1 == defaults::kModuleCarrier && s.carrier == SimCarrier::MountedSlide)
            SlideRegisterWritten(reg, value, now);
        return true;
    }
    case ctl::kSpiRead:
        if (b.param2 > 0xFF)
            return false;
        s.spiReadyAt[std::uint16_t(b.param1 << 8 | b.param2)] = now + spiAnswerDelay_;
        return true;
    case ctl::kFilterPosition:
    {
        const std::int32_t from = s.filterArriveAt ? s.filterTarget : s.filterPosition;
        s.filterPosition = from;
        s.filterTarget = b.param1;
        // The disk turns at the speed its motor's step period (SPI module 2 register 2) sets.
        const std::uint64_t period = s.filterPeriod ? s.filterPeriod : timing::kFilterPeriod;
        s.filterArriveAt = now + timing::kFilterMoveBase +
                           timing::kFilterPerStep * std::uint64_t(std::abs(s.filterTarget - from)) * period /
                               timing::kFilterPeriod;
        if (++s.filterMoves == filterWarningMove_)
            PutWarning(filterWarningCode_);
        return true;
    }
    case ctl::kLampConfig:
        for (int i = 0; i < 4; ++i)
            s.lamp.config[i] = GetLe32(data + 4 * i);
        return true;
    case ctl::kLampReset:
        s.lamp.pending = false;
        s.lamp.millivolt = 0;
        s.lamp.ir = false;
        s.lamp.offAt = now;
        s.lamp.rejects = 0;
        return true;
    case ctl::kLamp:
    {
        auto& lamp = s.lamp;
        const std::uint32_t millivolt = GetLe32(data);
        if (millivolt > 24000)
        {
            ++lamp.rejects;
            AddLog(FirmwareLog::Warning, defaults::kLogIntensity, 71, defaults::kCatLamp,
                   "Lamp order # mV rejected", millivolt);
            return true; // the firmware counts the rejected order and keeps the lamp as it is
        }
        lamp.cmdMillivolt = millivolt;
        lamp.cmdIr = data[4] != 0;
        lamp.cmdDelay = GetLe32(data + 8);
        lamp.applyAt = now + lamp.cmdDelay;
        AddLog(FirmwareLog::Debug, defaults::kLogIntensity, 77, defaults::kCatLamp, "Lamp # mV delay #",
               millivolt, lamp.cmdDelay);
        lamp.pending = true;
        Advance(now);
        return true;
    }
    case ctl::kFcReset:
        s.programState = 0;
        s.verifyState = 0;
        s.carrierResetLow = b.param1 != 0;
        return true;
    case ctl::kPeriphData:
    {
        static constexpr std::uint8_t kEnable[4] = {0xAC, 0x53, 0x00, 0x00};
        s.peripheralData.assign(data, data + b.length);
        // Held in reset, the controller answers its programming-enable word on the raw exchange.
        if (s.carrierResetLow && b.length == 4 && std::equal(data, data + 4, kEnable))
            for (int i = 0; i < 4; ++i)
                s.peripheralData[std::size_t(i)] = std::uint8_t(profile_.programEnableReply >> (24 - 8 * i));
        return true;
    }
    case ctl::kFilmLevels:
        s.filmLevelThreshold = b.param2;
        return true;
    case ctl::kDetectCartridge:
        s.detectCartridge = b.param1 != 0;
        return true;
    case ctl::kEject:
        SetMode(defaults::kModeEjection);
        return true;
    case ctl::kFilmLevelPercent:
        if (b.param2 > 100)
            return false;
        s.filmLevelThreshold = b.param2;
        return true;
    default:
        return false;
    }
}

bool SimScanner::ControlMotion(const Block& b, const std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t now = Now();
    // Positions are worked out in 64 bits: a motion asked past either end of the travel stops at that
    // end, against the stop.
    auto moveTo = [&](std::int64_t requested)
    {
        StopRun(now);
        const std::int32_t from = MotorNow(now);
        std::int64_t asked = requested;
        // The slide carriage coasts past the commanded position; the film motor's regulation stops it.
        if (s.carrier == SimCarrier::MountedSlide && requested != from)
            asked += CarriageCoast(from, requested);
        // A worn drive stops short of its target instead.
        if (motorFaults_.stopShort != 0 && requested != from)
            asked = requested - (requested > from ? motorFaults_.stopShort : -motorFaults_.stopShort);
        const auto target =
            std::int32_t(std::clamp(asked, defaults::kMotorFirstStep, defaults::kMotorLastStep));
        s.endStopOvertorque = asked == target  ? 0
                              : asked > target ? defaults::kOvertorqueForward
                                               : defaults::kOvertorqueRewind;
        NoteFilmMove(from, target);
        s.motorPosition = from;
        s.motorTarget = target;
        s.motorStartAt = now;
        s.motorArriveAt =
            now + std::uint64_t(std::abs(std::int64_t(target) - from)) / timing::kMotorStepsPerMs;
        StartMoveRecords(now);
        // An armed film level dump samples the film under the sensor every 100 steps of the move.
        if (s.recordingFilmLevels)
        {
            const int direction = target >= from ? 1 : -1;
            for (std::int64_t step = 1; step <= std::abs(std::int64_t(target) - from) / 100 &&
                                        s.filmLevelDump.size() < defaults::kMaxDumpValues;
                 ++step)
                s.filmLevelDump.push_back(SensorLevel(std::int32_t(from + direction * 100 * step)));
        }
    };
    switch (b.number)
    {
    case ctl::kMotorPosition:
        moveTo(std::int32_t(b.param2));
        return true;
    case ctl::kMotorZero:
        // The film stays where it is: only the count starts again.
        zeroTravel_ += MotorNow(now);
        if (s.running)
        {
            s.runFrom = 0;
            s.runStartAt = now;
        }
        s.motorPosition = s.motorTarget = 0;
        s.motorArriveAt = now;
        s.endStopOvertorque = 0;
        return true;
    case ctl::kMotorDelta:
        moveTo(std::int64_t(s.motorTarget) + std::int32_t(b.param2));
        return true;
    case ctl::kMotorPower:
        if (b.param1 == 0 && b.param2 == 0xFF)
        {
            StopRun(now);
            s.motorOn = false;
            return true;
        }
        if (b.param1 != 1 && b.param1 != 2)
            return false;
        s.motorOn = true;
        StartRun(now);
        return true;
    case ctl::kMotorSetpoints:
        std::memcpy(s.motorSetpoints.data(), data, s.motorSetpoints.size());
        return true;
    case ctl::kBacklashCalibration:
    {
        // The carrier's play, each calibration measuring it a little differently.
        const std::uint32_t x =
            platform::KeyedHash32::at_index(profile_.seed + 0x9A1u, ++s.backlashCalibrations, 0);
        const auto spread = std::int32_t(profile_.playSpread);
        s.backlash = profile_.transmissionPlay + std::int32_t(x % std::uint32_t(2 * spread + 1)) - spread;
        return true;
    }
    case ctl::kBacklashCompensation:
        s.backlashCompensation = std::int32_t(b.param2);
        return true;
    case ctl::kApsPower:
        if (b.param1 > 1)
            return false;
        s.apsMotorOn = b.param1 == 1;
        return true;
    case ctl::kApsSetpoints:
        if (b.param1 >= s.apsSetpoints.size())
            return false;
        std::memcpy(s.apsSetpoints[b.param1].data(), data, 52);
        return true;
    case ctl::kApsEngage:
        if (s.carrier != SimCarrier::Aps || !s.cartridge)
        {
            // No cartridge to draw the film from: the extraction times out at once.
            Sequence(SimMechanism::ApsEngage).Start({{14, 0}}, now);
            Advance(now);
            state_.pendingErrors.push_back({0x4004, 3});
            LoadNextError();
            return true;
        }
        s.filmPresent = true;
        StartSequence(SimMechanism::ApsEngage,
                      {{1, 100}, {3, 400}, {6, 500}, {11, timing::kApsEngage - 1000}, {18, 0}});
        return true;
    case ctl::kApsP4:
        StartSequence(SimMechanism::ApsP4, {{0, timing::kApsP4}, {1, 0}});
        return true;
    case ctl::kApsTimings:
        s.apsTimingsResolution = b.param1;
        for (int i = 0; i < 10; ++i)
            s.apsTimings[i] = GetLe32(data + 4 * i);
        return true;
    case ctl::kApsPerfo:
        StartSequence(SimMechanism::ApsPerforation,
                      {{1, 100}, {3, 300}, {4, timing::kApsPerfo - 400}, {13, 0}});
        return true;
    case ctl::kApsDisengage:
        apsPartialRemoval_ = false;
        StartSequence(SimMechanism::ApsDisengage,
                      {{101, 100}, {105, timing::kApsDisengage - 300}, {107, 200}, {1, 0}});
        return true;
    case ctl::kApsPosition:
        // Back to the film's start: the partial removal, which the removal word follows too.
        apsPartialRemoval_ = b.param2 == 0;
        StartSequence(SimMechanism::ApsPosition, {{101, 100}, {105, timing::kApsPosition - 100}, {1, 0}});
        moveTo(std::int32_t(b.param2));
        return true;
    case ctl::kAcqInfo:
        std::memcpy(s.acqInfo.data(), data, s.acqInfo.size());
        s.currentArmed = true;
        return true;
    case ctl::kInterfaceReinit:
        if (b.param1 > 1)
            return false;
        s.fifo.clear();
        s.currentSamples = 0;
        return true;
    case ctl::kCarriageZero:
        // Only the slide carrier has a carriage; any other refuses and keeps its state.
        if (s.carrier != SimCarrier::MountedSlide)
            return false;
        s.carriageAtZero = false;
        s.motorPosition = s.motorTarget = MotorNow(now);
        s.motorStartAt = s.motorArriveAt = now;
        StartSequence(SimMechanism::CarriageZero, {{0, timing::kCarriageZero}, {1, 0}});
        if (Sequence(SimMechanism::CarriageZero).Last() == 1)
        {
            // The carriage runs to its zero switch, which is motor position 0.
            s.motorTarget = 0;
            s.motorArriveAt = now + timing::kCarriageZero;
        }
        return true;
    case ctl::kAutofocusStart:
        std::memcpy(s.autofocusParams.data(), data, s.autofocusParams.size());
        StartAutofocus();
        return true;
    case ctl::kAutofocusPosition:
        StartFocusMove(b.param1, now);
        return true;
    case ctl::kAutofocusSetpoint:
        s.autofocusSetpoint = b.param1;
        return true;
    case ctl::kAutofocusStop:
        focusTo_ = std::int32_t(FocusNow(now));
        focusRunning_ = false;
        focusFrom_ = focusTo_;
        focusStartAt_ = focusEndAt_ = now;
        Sequence(SimMechanism::Autofocus).Start({{0, 0}}, now);
        Sequence(SimMechanism::FocusMove).Start({{1, 0}}, now);
        Advance(now);
        return true;
    default:
        return false;
    }
}

bool SimScanner::ControlElectronics(const Block& b, const std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t now = Now();
    switch (b.number)
    {
    case ctl::kAcexWrite:
        s.acexRegs[b.param1] = b.param2;
        if (b.param1 == 1 && b.param2 == 0)
            s.simulationMode = false;
        return true;
    case ctl::kAdcWrite:
        if (b.param2 > 0xFF)
            return false;
        s.adcRegs[std::uint16_t(b.param1 << 8 | b.param2)] = GetLe32(data);
        return true;
    case ctl::kAdcGains:
        if (b.param1 >= s.adcGains.size())
            return false;
        std::memcpy(s.adcGains[b.param1].data(), data, 24);
        return true;
    case ctl::kTimingRegs:
    {
        std::array<std::uint32_t, 10> timings{};
        for (std::size_t i = 0; i < timings.size(); ++i)
            timings[i] = GetLe32(data + 4 * i);
        // A line the CCD cannot read is refused and the registers keep their values: every acquisition
        // sizes its line from them.
        if (!CcdModel::LineFits(timings[2], timings[3]))
            return false;
        s.timingRegs = timings;
        return true;
    }
    case ctl::kPurgeScsi:
        // What waits on the link is dropped, a fixed acquisition's lines too: the reads that follow give
        // the channel's memory or its idle pattern, not those lines again.
        s.readBytes = s.acquired;
        s.fixedActive = false;
        return true;
    case ctl::kDma:
        if (b.param1 > 1)
            return false;
        s.dmaRunning = b.param1 == 1;
        s.dmaEndsAt = now + timing::kDma;
        return true;
    case ctl::kDmaSram:
        for (int i = 0; i < 3; ++i)
            s.dmaRecord[i] = GetLe32(data + 4 * i);
        return true;
    case ctl::kFifoSend:
    {
        for (int i = 0; i < 3; ++i)
            s.fifoRecord[i] = GetLe32(data + 4 * i);
        const std::uint32_t count = std::min(s.fifoRecord[0], defaults::kMaxFifo);
        s.fifo.resize(count);
        for (std::uint32_t i = 0; i < count; ++i)
            s.fifo[i] = s.fifoRecord[2] + i * s.fifoRecord[1];
        return true;
    }
    case ctl::kMaxWrite:
        s.maxRegs[b.param1] = b.param2;
        return true;
    case ctl::kPrnuStart:
        std::memcpy(s.prnuParams.data(), data, s.prnuParams.size());
        s.prnuEndsAt = now + timing::kPrnu;
        StartFixedAcquisition();
        return true;
    case ctl::kSramWrite:
    {
        // {address, count, value}
        const std::uint32_t address = GetLe32(data);
        const std::uint32_t count = GetLe32(data + 4);
        const std::uint32_t value = GetLe32(data + 8);
        if (count > defaults::kMaxSramFill)
            return false;
        for (std::uint32_t i = 0; i < count; ++i)
            s.sram[address + i] = value;
        return true;
    }
    case ctl::kSramLut:
    {
        const bool table = b.param1 <= 2 || (b.param1 >= 4 && b.param1 <= 6);
        if (!table || b.param2 % defaults::kLutBlockEntries != 0 ||
            b.param2 > defaults::kLutEntries - defaults::kLutBlockEntries)
            return false;
        for (std::uint32_t i = 0; i < defaults::kLutBlockEntries; ++i)
            s.luts[b.param1][b.param2 + i] = GetLe16(data + 2 * i);
        return true;
    }
    default:
        return false;
    }
}

bool SimScanner::ControlRecords(const Block& b, const std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t now = Now();
    switch (b.number)
    {
    case ctl::kErrorPosition:
    {
        for (int i = 0; i < 3; ++i)
            s.errorPosition[i] = GetLe32(data + 4 * i);
        auto& record = s.errorRecord;
        if (s.errorPosition[0] == 0 && s.errorPosition[1] == 0)
        {
            record[1] = record[2] = 0;
            LoadNextError();
        }
        else
        {
            record[0] = std::uint32_t(now - bootTime_);
            record[1] = s.errorPosition[0];
            record[2] = s.errorPosition[1];
        }
        return true;
    }
    case ctl::kDumpFilmLevelInit:
        s.filmLevelDump.clear();
        s.recordingFilmLevels = true;
        return true;
    case ctl::kDumpDatagramInit:
        std::fill(s.datagramDump.begin(), s.datagramDump.end(), 0);
        return true;
    case ctl::kDumpCodersInit:
        std::fill(s.codersDump.begin(), s.codersDump.end(), 0);
        s.coderSamples.clear();
        s.dumpArmed = true;
        return true;
    case ctl::kFlashWrite:
    {
        if (!s.flashOpen || s.flashAccess != 'w' || *s.flashOpen != b.param2 || now < s.flashBusyUntil ||
            flashBusy_)
            return false;
        if (s.flashWriting.size() + b.length > defaults::kFlashCapacity)
            return false;
        if (b.length > 0)
            s.flashWriting.insert(s.flashWriting.end(), data, data + b.length);
        s.flashBusyUntil = now + timing::kFlashWrite;
        s.flashWritten = true;
        return true;
    }
    case ctl::kFlashReset:
        s.flashOpen.reset();
        s.flashWriting.clear();
        s.flashWritten = true;
        s.flashBusyUntil = now + timing::kFlashReset;
        return true;
    case ctl::kFlashOptions:
        ChangeFlash([&](FlashContent& flash) { flash.options.assign(data, data + b.length); });
        s.flashOptionsParam = b.param1;
        s.flashOptionsState = 3;
        s.flashBusyUntil = now + timing::kFlashOptions;
        return true;
    default:
        return false;
    }
}

} // namespace scannersim
