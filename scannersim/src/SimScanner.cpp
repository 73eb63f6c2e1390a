/*
 * Simulates a film scanner that answers the driver's raw blocks from a state machine kept in
 * state_. Escape is the entrance: under mutex_ it brings the state up to the present with Advance,
 * lets DoEscape check and dispatch the block, and records the block with its result.
 * Time-dependent changes are stored as due times and take effect when Advance next runs, so the
 * simulator needs no thread of its own. The test API below changes the same state under the same
 * lock, and injected failures are consulted after a block's form was checked and before its
 * handler runs.
 */
#include <scannersim/SimScanner.h>

#include "AutofocusImage.h"
#include "BenchPanel.h"
#include "BlockScan.h"
#include "Bytes.h"
#include "CommandNumbers.h"
#include "CommandTable.h"
#include "Defaults.h"
#include "FlashStore.h"
#include "LineExposure.h"
#include "StateSequence.h"
#include "Timings.h"
#include "film/FilmModel.h"

#include <platform/clock.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace scannersim
{
namespace
{

// When the record reaches this size Escape drops the oldest half in one go, so a long run keeps
// between 100000 and 200000 of its latest blocks.
constexpr std::size_t kRecordLimit = 200000;

// The platform clock, kept monotonic when a test installs or removes its own clock while the
// simulator lives: time then goes on from where it was. A clock that reads earlier than before is
// another one, even at the address of the last (a clock made anew in the same stack frame).
SimScanner::Clock PlatformClock()
{
    // Held by shared_ptr because the lambda may be copied: copies go on sharing one offset and one
    // last reading, where separate ones could disagree about the time after a clock change.
    struct Source
    {
        std::mutex mutex;
        const platform::Clock* clock = nullptr;
        std::int64_t offset = 0;
        std::uint64_t raw = 0;
        std::uint64_t last = 0;
    };
    auto source = std::make_shared<Source>();
    return [source]
    {
        // Read under the lock, so that readings of one clock come in order from every thread.
        std::lock_guard lock(source->mutex);
        const platform::Clock& clock = platform::current_clock();
        const std::uint64_t raw = clock.nowMs();
        if (&clock != source->clock || raw < source->raw)
        {
            // Chosen so that the new clock's first reading maps onto the last time given out. If
            // last is 5000 and the new clock reads 100, the offset becomes 4900 and the answer is
            // 5000 again; a later reading of 130 gives 5030. The very first clock gets offset 0
            // and so shows its own time.
            source->offset = source->clock ? std::int64_t(source->last) - std::int64_t(raw) : 0;
            source->clock = &clock;
        }
        source->raw = raw;
        source->last = std::max(source->last, std::uint64_t(std::int64_t(raw) + source->offset));
        return source->last;
    };
}

} // namespace

// The order of the body matters. Carrier, film, flash and errors must be in state_ before
// ResetVolatile, which carries them into the fresh state, and which for a booted profile already
// loads the first error. FillDefaultTables comes after it, since the film levels depend on the
// carrier and film kept there. The bench panel is read last, over a complete state. An empty clock
// argument selects the platform clock.
SimScanner::SimScanner(const SimProfile& profile, Clock clock)
    : profile_(profile), ccd_(profile), spiAnswerDelay_(timing::kSpiAnswer),
      clock_(clock ? std::move(clock) : PlatformClock()),
      film_(std::make_shared<film::FilmModel>(profile.film))
{
    connected_ = !profile_.disconnected;
    neverReady_ = profile_.neverReady;
    flashBusy_ = profile_.flashBusy;
    readState3_ = profile_.readState3;
    focusInertia_ = profile_.focusInertia;
    focusInertiaSpread_ = profile_.focusInertiaSpread;
    failReadChunk_ = profile_.failReadChunk;
    state_.carrier = profile_.carrier;
    state_.filmPresent = profile_.filmPresent;
    state_.cartridge = profile_.cartridge;
    state_.photoMemory = profile_.photoMemory;
    state_.flashWritten = profile_.flashInitialised;
    if (!profile_.flashFile.empty())
    {
        flashStore_ = std::make_unique<FlashStore>(profile_.flashFile);
        TakeStoredFlash(true);
    }
    // Errors of the profile wait for the firmware: they show from its first run on.
    for (const auto& error : profile_.hardwareErrors)
        state_.pendingErrors.push_back(error);
    ResetVolatile(profile_.booted);
    FillDefaultTables();
    if (!profile_.benchPanel.empty())
    {
        panel_ = std::make_unique<BenchPanel>(profile_.benchPanel);
        ReadBenchPanel();
    }
}

// Defaulted here, where FlashStore and BenchPanel are complete types, as the unique_ptr members
// need in order to delete them.
SimScanner::~SimScanner() = default;

std::uint64_t SimScanner::Now() const
{
    return clock_();
}

const FilmProfile& SimScanner::Film() const
{
    return film_->profile();
}

int SimScanner::FilmPass() const
{
    std::lock_guard lock(mutex_);
    return filmPass_;
}

// Puts the scanner into its state after power-on, or with running set into that of a started
// firmware in standby. It builds a new SimState and moves across what survives, so a field added
// to SimState is lost on reset unless it is also carried over here. Filled tables and peripherals
// set by a test are among the survivors, as are errors still waiting to be shown.
void SimScanner::ResetVolatile(bool running)
{
    // Everything held in RAM is lost; flash, carrier and film stay as they are.
    SimState fresh;
    fresh.carrier = state_.carrier;
    fresh.filmPresent = state_.filmPresent;
    fresh.cartridge = state_.cartridge;
    fresh.photoMemory = state_.photoMemory;
    fresh.flashFiles = std::move(state_.flashFiles);
    fresh.flashWritten = state_.flashWritten;
    fresh.flashOptions = std::move(state_.flashOptions);
    fresh.peripherals = std::move(state_.peripherals);
    fresh.encoderInfos = std::move(state_.encoderInfos);
    fresh.encoderScripted = state_.encoderScripted;
    fresh.timeStamps = std::move(state_.timeStamps);
    fresh.filmLevels = std::move(state_.filmLevels);
    fresh.filmLevelDump = std::move(state_.filmLevelDump);
    fresh.autofocusLines = std::move(state_.autofocusLines);
    fresh.pendingErrors = std::move(state_.pendingErrors);
    state_ = std::move(fresh);
    memory_.reset();
    block_ = nullptr;
    autofocus_ = nullptr;
    havePhotoRecord_ = false;
    tablesFromScan_ = false;
    // Running sequences end here, but scriptedMechanisms_ is left alone: a script given before a
    // power cycle still serves the next start of its mechanism.
    sequences_.clear();
    focusFrom_ = focusTo_ = 0;
    focusStartAt_ = focusEndAt_ = 0;
    focusRunning_ = false;
    focusPwm_ = kFocusPwmDefault;
    for (auto& lut : state_.luts)
        lut.assign(defaults::kLutEntries, 0);
    // Indexing creates a missing module with default values and leaves an existing one untouched,
    // so a signature or EEPROM set by a test survives the reset.
    for (std::uint8_t module : {defaults::kModuleCarrier, defaults::kModuleMotor, defaults::kModuleLight})
        state_.peripherals[module];
    state_.boot = SimState::Boot::Monitor;
    state_.mode = defaults::kModeRamBoot;
    // Must be set before EnterRunning, because log entries and error records are stamped with the
    // time since boot.
    bootTime_ = Now();
    if (running)
    {
        EnterRunning();
        state_.acexBooted = true;
        // EnterRunning leaves the mode at RAM boot, so standby has to be set after it.
        state_.mode = defaults::kModeStandby;
    }
}

void SimScanner::FillDefaultTables()
{
    // Nothing recorded yet: no encoder records or time stamps; the film levels of the film along the
    // carrier's first stretch, one every 100 steps.
    state_.encoderInfos.clear();
    for (auto& stamps : state_.timeStamps)
        stamps.clear();
    // 500 entries at one per 100 steps cover motor positions 0 to 49999; entry 25, for example,
    // holds the level at position 2500.
    state_.filmLevels.resize(500);
    for (std::size_t i = 0; i < state_.filmLevels.size(); ++i)
        state_.filmLevels[i] = FilmLevelAt(std::int32_t(i * 100));
    state_.filmLevelDump = state_.filmLevels;
}

// The film sensor's level at a motor position: the recorded levels along the strip, one every
// 100 steps from 0, and beyond them the film itself.
std::uint32_t SimScanner::SensorLevel(std::int32_t motor) const
{
    const auto& levels = state_.filmLevels;
    // Position 12345 reads entry 123. The sign is tested first because integer division rounds
    // towards zero: -50 / 100 is 0 and would otherwise pass for the first entry.
    if (motor >= 0 && std::size_t(motor / 100) < levels.size())
        return levels[std::size_t(motor / 100)];
    return FilmLevelAt(motor);
}

// What the film sensor reads at a motor position: high where film blocks its light. Once an eject ran
// a strip carrier's motor back to its mouth, the film an operator inserts there blocks it before the
// motor draws it in.
std::uint32_t SimScanner::FilmLevelAt(std::int32_t motor) const
{
    const bool strip = state_.carrier == SimCarrier::Film135 || state_.carrier == SimCarrier::Film120;
    // Tested before the film's extent, since a position at or behind the mouth can lie outside the
    // stretch the film model covers and would then read as no film.
    if (state_.filmPresent && strip && motor <= defaults::kEjectedMotorPosition)
        return defaults::kSensorFilm;
    // Subtracting filmOffset_ turns the motor position into one on the film. With an offset of
    // 200, film that begins at 1000 is first seen at motor position 1200, which agrees with the
    // sum in NoteFilmMove.
    if (!state_.filmPresent || state_.carrier == SimCarrier::None || !film_->covers(motor - filmOffset_))
        return defaults::kSensorNoFilm;
    return defaults::kSensorFilm;
}

// Starts the firmware with an empty log, whose first entry is the boot message. A loss of flash
// files is reported on the first start after it and the flag then cleared, so later starts stay
// silent. The error is loaded last, so its log entry follows those of the start.
void SimScanner::EnterRunning()
{
    state_.boot = SimState::Boot::Running;
    state_.mode = defaults::kModeRamBoot;
    state_.log.Clear();
    AddLog(FirmwareLog::Info, defaults::kLogBoot, 120, defaults::kCatInit, "Firmware started");
    if (flashLost_)
    {
        AddLog(FirmwareLog::Warning, defaults::kLogMain, 530, defaults::kCatFlash,
               "Flash files damaged, erased");
        flashLost_ = false;
    }
    LoadNextError();
}

void SimScanner::AddLog(FirmwareLog::Type type, std::uint16_t module, std::uint16_t line,
                        std::uint32_t category, const char* text, std::uint32_t v1, std::uint32_t v2)
{
    state_.log.Add(std::uint32_t(Now() - bootTime_), type, module, line, category, text, v1, v2);
}

void SimScanner::LoadNextError()
{
    auto& record = state_.errorRecord;
    // The record holds one error at a time, and a code other than 0 in record[1] marks it as
    // taken. Further errors keep their order in pendingErrors until the record is free and this
    // method is called again. Before the firmware runs nothing is taken from the queue.
    if (state_.boot != SimState::Boot::Running || record[1] != 0 || state_.pendingErrors.empty())
        return;
    const SimErrorPair next = state_.pendingErrors.front();
    state_.pendingErrors.pop_front();
    record[0] = std::uint32_t(Now() - bootTime_);
    record[1] = next.code;
    record[2] = next.action;
    AddLog(FirmwareLog::Error, defaults::kLogError, 88, defaults::kCatErr, "GS error @ action #", next.code,
           next.action);
}

void SimScanner::SetMode(std::int32_t mode)
{
    state_.mode = mode;
    state_.modeEndsAt = 0;
    AddLog(FirmwareLog::Info, defaults::kLogMain, 310, defaults::kCatMode, "Mode #", std::uint32_t(mode));
    if (mode == defaults::kModeEjection)
        state_.modeEndsAt = Now() + timing::kEject;
    // Comes after modeEndsAt was given its minimum, because RunFilmOut can only push that end
    // further out. Carriers other than the mounted slide one take this path.
    if (mode == defaults::kModeEjection && state_.carrier != SimCarrier::MountedSlide)
        RunFilmOut();
}

void SimScanner::RunFilmOut()
{
    // The strip carriers eject by running the film motor backwards past the carrier's mouth; the
    // ejection lasts until the motor gets there.
    auto& s = state_;
    const std::uint64_t now = Now();
    // Taken once, before the sweep is paused and the scan flags change; the same value then serves
    // as the start of the run and for the distance.
    const std::int32_t from = MotorNow(now);
    // The motor already stands at the mouth or behind it, so there is no run and the ejection
    // keeps its fixed duration. This return also guarantees a positive distance for the unsigned
    // conversion below.
    if (from <= defaults::kEjectedMotorPosition)
        return;
    // A sweep still running stops where it is, as on a stop order.
    if (block_ && s.scanRunning)
        block_->Pause(now);
    s.scanRunning = false;
    s.paused = false;
    NoteFilmMove(from, defaults::kEjectedMotorPosition);
    s.motorPosition = from;
    s.motorTarget = defaults::kEjectedMotorPosition;
    s.motorStartAt = now;
    s.motorArriveAt =
        now + std::uint64_t(std::int64_t(from) - defaults::kEjectedMotorPosition) / timing::kMotorStepsPerMs;
    // The later of the two ends counts: a short run still takes the full ejection time, and a long
    // one holds the mode until the motor has arrived.
    s.modeEndsAt = std::max(s.modeEndsAt, s.motorArriveAt);
}

// Counts a new pass when a backward run takes the motor from beyond the film's beginning to it or
// behind it. With the beginning at 500, a move from 3000 to -100 counts, while one from 400 to
// -100 does not, as the film was already behind it.
void SimScanner::NoteFilmMove(std::int32_t from, std::int32_t to)
{
    const double begin = film_->begin() + filmOffset_;
    if (state_.filmPresent && from > begin && to <= begin)
        ++filmPass_;
}

// Carries out one exchange with the driver. The number of bytes returned is all of outSize on
// success and 0 on a failure, so there are no partial transfers. Blocks are recorded whatever
// their result, including those sent while the scanner is off the bus.
std::uint32_t SimScanner::Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                                 std::uint32_t outSize, std::uint32_t* returned)
{
    // What was done at the bench since the last block, as the scanner would have seen it happen.
    if (panel_)
        ReadBenchPanel();
    std::lock_guard lock(mutex_);
    if (returned)
        *returned = 0;

    ReceivedBlock record;
    record.function = function;
    record.dataSize = outSize;
    record.timeMs = Now();
    const auto* input = static_cast<const std::uint8_t*>(in);
    auto* data = static_cast<std::uint8_t*>(out);
    // DoEscape accepts blocks of 6 or 16 bytes, or none at all. One longer than 64 bytes is
    // recorded with its block left empty.
    if (input && inSize <= 64)
        record.block.assign(input, input + inSize);
    // Copied before the dispatch, because Monitor receives the same buffer writable and may put
    // its answer there.
    if ((function == 0x1001 || function == 0x1002) && data)
        record.dataIn.assign(data, data + outSize);

    // Stays the answer while the scanner is off the bus. Then neither time-dependent state nor the
    // failure counters move on.
    std::uint32_t result = kDeviceNotConnected;
    if (OnTheBus())
    {
        // Has to precede the dispatch, so that handlers see what fell due since the last block. It
        // uses the same time as the record.
        Advance(record.timeMs);
        result = DoEscape(function, input, inSize, data, outSize, record);
    }
    if (result == kOk && returned)
        *returned = outSize;
    record.result = result;
    if (received_.size() >= kRecordLimit)
        received_.erase(received_.begin(), received_.begin() + kRecordLimit / 2);
    received_.push_back(std::move(record));
    // The trigger is compared with the start of the block's text, and after the block was carried
    // out, so the triggering block itself escapes the new rule. Clearing the prefix makes the
    // trigger fire once.
    if (!armPrefix_.empty() && received_.back().Text().rfind(armPrefix_, 0) == 0)
    {
        commandFailures_[armKey_] = armRule_;
        armPrefix_.clear();
    }
    return result;
}

// Decides whether this exchange is to fail by injection, and with which result. The profile's
// numbered exchange comes first, then a run of failures for whatever comes next, then the rule for
// this function and command. The counter takes in exchanges that passed the form checks in
// DoEscape; malformed ones do not count. Numbering starts at 1, and failExchange 0 turns the first
// case off.
bool SimScanner::TakeFailure(std::uint32_t function, std::uint8_t command, std::uint32_t& result)
{
    ++exchangeCount_;
    if (profile_.failExchange != 0 && exchangeCount_ == profile_.failExchange)
    {
        result = kDeviceFailure;
        return true;
    }
    if (nextFailures_.count > 0)
    {
        --nextFailures_.count;
        result = nextFailures_.result;
        return true;
    }
    const auto rule = commandFailures_.find((function << 8) | command);
    if (rule != commandFailures_.end() && rule->second.count > 0)
    {
        // Skips are used up before failures. With skip 2 and count 1 the first two matching
        // exchanges go through, the third fails and later ones go through again.
        if (rule->second.skip > 0)
        {
            --rule->second.skip;
            return false;
        }
        --rule->second.count;
        result = rule->second.result;
        return true;
    }
    return false;
}

// Checks the form of a block and hands it to its handler. Calls that do not fit the interface,
// such as a wrong block size, give kInvalidArg; a block of the right size with wrong contents
// gives kDeviceFailure, as if the scanner had refused it.
std::uint32_t SimScanner::DoEscape(std::uint32_t function, const std::uint8_t* in, std::uint32_t inSize,
                                   std::uint8_t* out, std::uint32_t outSize, ReceivedBlock&)
{
    // From here on a null buffer implies outSize 0, which the handlers rely on when they write
    // their answers.
    if (outSize != 0 && !out)
        return kInvalidArg;
    std::uint32_t failure = 0;

    if (function == 0x1001)
    {
        if (!in || inSize != 6)
            return kInvalidArg;
        // Byte 4 can hold just the low byte of the length: for 300 bytes, 0x12C, it must be 0x2C.
        if (in[0] != block::kMonitor || in[1] != 0 || in[5] != 0 || in[4] != (outSize & 0xFF))
            return kDeviceFailure;
        if (TakeFailure(function, in[2], failure))
            return failure;
        return Monitor(in[2], in[3], out, outSize);
    }

    if (function == 0x1002 || function == 0x1003)
    {
        if (!in || inSize != 16)
            return kInvalidArg;
        const bool zeros = in[1] == 0 && in[14] == 0 && in[15] == 0;
        // Bulk reads share function 0x1003 with the status commands and are told apart by the
        // first byte. Bytes 3 to 9 must be zero, and bytes 10 to 13 give the length, high byte
        // first: 00 00 10 00 is 4096.
        if (function == 0x1003 && in[0] == block::kRead)
        {
            for (int i = 3; i <= 9; ++i)
                if (in[i] != 0)
                    return kDeviceFailure;
            const std::uint32_t length = GetBe32(in + 10);
            if (!zeros || length != outSize || length == 0 || length > block::kMaxChunk)
                return kDeviceFailure;
            // Reads share one failure key, made with kRead and not with the number in byte 2, so a
            // rule for reads counts them together whatever they read.
            if (TakeFailure(function, block::kRead, failure))
                return failure;
            return Read(in[2], length, out);
        }
        const std::uint8_t expected = function == 0x1002 ? block::kControl : block::kStatus;
        if (in[0] != expected || !zeros || in[4] != 0 || in[5] != 0)
            return kDeviceFailure;
        Block b;
        b.number = in[2];
        b.param1 = in[3];
        b.param2 = GetBe32(in + 6);
        b.length = GetBe32(in + 10);
        // The length inside the block must agree with the caller's buffer, so that handlers can
        // use b.length as the buffer's size.
        if (b.length != outSize)
            return kDeviceFailure;
        // Consulted before the boot state, so an injected failure is used up even when the monitor
        // would have refused the block anyway.
        if (TakeFailure(function, b.number, failure))
            return failure;
        if (state_.boot != SimState::Boot::Running)
            return kDeviceFailure; // the boot monitor knows monitor blocks only
        return function == 0x1002 ? Control(b, out) : Status(b, out);
    }

    if (function == 0x1004)
    {
        // This function carries no block, so there is no command number; failure rules for it use
        // command 0.
        if (in || inSize != 0 || outSize != defaults::kIdentitySize)
            return kInvalidArg;
        if (TakeFailure(function, 0, failure))
            return failure;
        Identity(out);
        return kOk;
    }
    return kInvalidArg;
}

std::uint32_t SimScanner::Control(const Block& b, const std::uint8_t* data)
{
    const CommandSpec* entry = FindControlSpec(b.number);
    if (!entry || !LengthMatches(*entry, b.param1, b.param2, b.length))
        return kDeviceFailure;
    // The handlers are asked in turn until one returns true, and those after it do not run. If
    // none does, the block counts as refused. The length was checked against the command table
    // before, so handlers need not repeat that.
    const bool ok = ControlGeneral(b, data) || ControlModules(b, data) || ControlMotion(b, data) ||
                    ControlElectronics(b, data) || ControlRecords(b, data);
    return ok ? kOk : kDeviceFailure;
}

std::uint32_t SimScanner::Status(const Block& b, std::uint8_t* data)
{
    const CommandSpec* entry = FindStatusSpec(b.number);
    if (!entry || !LengthMatches(*entry, b.param1, b.param2, b.length))
        return kDeviceFailure;
    // Clears the answer first, so a handler need write no more than the fields that differ from
    // zero. The length test keeps memset away from a null buffer.
    if (b.length != 0)
        std::memset(data, 0, b.length);
    const auto script = scripts_.find(b.number);
    // A script replaces answers of 4 bytes; for other lengths the handlers answer as usual. While
    // it lasts the handlers are not run at all, so nothing they would do besides answering
    // happens.
    if (script != scripts_.end() && !script->second.empty() && b.length == 4)
    {
        PutLe32(data, script->second.front());
        // The last value stays if the script is held. Answers {1, 2} give 1, 2, 2, 2 and so on
        // when held, and otherwise 1, 2 and then the handlers' own answer.
        if (script->second.size() > 1 || heldScripts_.count(b.number) == 0)
            script->second.pop_front();
        return kOk;
    }
    const bool ok = StatusGeneral(b, data) || StatusModules(b, data) || StatusMotion(b, data) ||
                    StatusElectronics(b, data) || StatusRecords(b, data);
    return ok ? kOk : kDeviceFailure;
}

void SimScanner::Identity(std::uint8_t* out) const
{
    // Shaped as a SCSI inquiry answer; the driver stores it without reading it.
    std::memset(out, 0, defaults::kIdentitySize);
    out[0] = 0x06; // scanner device
    out[2] = 0x02;
    // In an inquiry answer this byte counts the bytes that follow the fifth one, hence the 5.
    out[4] = defaults::kIdentitySize - 5;
    auto put = [&](std::size_t offset, std::size_t width, const std::string& text)
    {
        // Inquiry texts are padded with spaces and have no terminating zero; a longer text is cut
        // at the field's width.
        std::memset(out + offset, ' ', width);
        std::memcpy(out + offset, text.data(), std::min(width, text.size()));
    };
    put(8, 8, profile_.vendor);
    put(16, 16, profile_.model);
    // The three parts are joined without dots, so 1, 2, 3 becomes "123" and a space.
    const auto& ram = profile_.versions[9];
    put(32, 4, std::to_string(ram[0]) + std::to_string(ram[1]) + std::to_string(ram[2]));
}

// Brings state_ up to the given time by applying what fell due since the last call. A due time of
// 0 means that nothing is scheduled. The caller must hold the lock. The first two calls stand
// ahead of the rest because the steps below may end a sweep or overwrite the motor's position.
void SimScanner::Advance(std::uint64_t now)
{
    auto& s = state_;
    RecordMotion(now);
    StallAtEndStop(now);
    if (s.standbyAt != 0 && now >= s.standbyAt && !neverReady_)
    {
        s.standbyAt = 0;
        SetMode(defaults::kModeStandby);
    }
    if (s.modeEndsAt != 0 && now >= s.modeEndsAt && s.mode == defaults::kModeEjection && !neverReady_)
    {
        s.modeEndsAt = 0;
        s.filmPresent = false;
        s.cartridge = false;
        AddLog(FirmwareLog::Info, defaults::kLogFilmCarrier, 615, defaults::kCatFilmCarrier, "Film ejected");
        SetMode(defaults::kModeStandby);
    }
    auto& lamp = s.lamp;
    // Uses applyAt and not now for its time stamps: a command due at 1000 that is noticed at 1500
    // still counts as a change at 1000, however rarely the driver asks.
    if (lamp.pending && now >= lamp.applyAt)
    {
        lamp.pending = false;
        // Repeating the current setting leaves changedAt and fromCold alone and renews just
        // timeCommand.
        if (lamp.cmdMillivolt != lamp.millivolt || lamp.cmdIr != lamp.ir)
        {
            // Must be read before millivolt is overwritten below, as it asks whether the lamp was
            // off until now.
            lamp.fromCold = lamp.millivolt == 0;
            if (lamp.cmdMillivolt == 0)
                lamp.offAt = lamp.applyAt;
            lamp.millivolt = lamp.cmdMillivolt;
            lamp.ir = lamp.cmdIr;
            lamp.changedAt = lamp.applyAt;
        }
        lamp.timeCommand = std::uint32_t(lamp.applyAt - bootTime_);
    }
    if (s.filterArriveAt != 0 && now >= s.filterArriveAt && !neverReady_)
    {
        s.filterArriveAt = 0;
        s.filterPosition = s.filterTarget;
        ++s.filterMovesDone;
    }
    if (memory_)
        for (int c = 0; c < 2; ++c)
            s.acquired[c] = memory_->Acquired(c, now);
    if (s.scanRunning && block_ && block_->Done(now) && !neverReady_)
    {
        // The motor stays where the sweep ended; the prescan's end is what the reconstruction asks for.
        s.scanRunning = false;
        s.motorPosition = s.motorTarget = block_->EndPosition();
        s.motorStartAt = s.motorArriveAt = now;
        // A sweep of 8 steps per line is taken as the prescan and others as the scan; their end
        // positions are kept apart so that one does not overwrite the other.
        if (StepsPerLine(block_->Resolution()) == 8)
            s.topEndPrescan = s.motorTarget;
        else
            s.topEndScan = s.motorTarget;
    }
    // Everything below stands still on a scanner that is never ready. The steps above test the
    // flag one by one, because the lamp and the memory's fill level go on even then.
    if (neverReady_)
        return;
    if (s.prnuEndsAt != 0 && now >= s.prnuEndsAt)
        s.prnuEndsAt = 0;
    if (s.dmaRunning && now >= s.dmaEndsAt)
        s.dmaRunning = false;
    // The mechanics' sequences, and what their ends change.
    s.apsEngage = SequenceValue(SimMechanism::ApsEngage);
    s.apsPerfo = SequenceValue(SimMechanism::ApsPerforation);
    s.apsPosition = SequenceValue(SimMechanism::ApsPosition);
    s.apsP4 = SequenceValue(SimMechanism::ApsP4);
    const std::uint32_t disengage = SequenceValue(SimMechanism::ApsDisengage);
    // Acts on the change to 1, not on the value: film put in later, while the finished sequence
    // still reads 1, is not taken away again.
    if (disengage == 1 && s.apsDisengage != 1)
        s.filmPresent = false;
    s.apsDisengage = disengage;
    if (Sequence(SimMechanism::CarriageZero).Started())
        s.carriageAtZero = SequenceValue(SimMechanism::CarriageZero) == 1;
    // The zero switch opens as soon as the carriage leaves it, for a commanded position or a sweep.
    if (s.carriageAtZero && s.carrier == SimCarrier::MountedSlide && MotorNow(now) != 0)
    {
        // Replaces the finished zero run by a sequence that stays at 0; otherwise its old end
        // value would set carriageAtZero again on the next call. Start is called directly because
        // StartSequence would use up a test's script and call Advance from within itself.
        Sequence(SimMechanism::CarriageZero).Start({{0, 0}}, now);
        s.carriageAtZero = false;
    }
    s.autofocusState =
        Sequence(SimMechanism::Autofocus).Started() ? SequenceValue(SimMechanism::Autofocus) : 0;
    s.autofocusPosition = FocusNow(now);
    AdvancePeripheral(now);
    for (auto& [module, peripheral] : s.peripherals)
        if (peripheral.signatureRequested && now >= peripheral.signatureReadyAt)
        {
            peripheral.signatureRequested = false;
            s.signatureAnswer = peripheral.signature;
        }
}

// Creates the sequence on first use, unstarted, whereas SequenceValue just looks it up and gives 0
// for a mechanism that has none.
StateSequence& SimScanner::Sequence(SimMechanism mechanism)
{
    auto& slot = sequences_[mechanism];
    if (!slot)
        slot = std::make_unique<StateSequence>();
    return *slot;
}

std::uint64_t SimScanner::SequenceNow() const
{
    // A scanner that is never ready keeps every sequence on its first step.
    return neverReady_ ? 0 : Now();
}

std::uint32_t SimScanner::SequenceValue(SimMechanism mechanism)
{
    const auto sequence = sequences_.find(mechanism);
    return sequence == sequences_.end() || !sequence->second ? 0 : sequence->second->ValueAt(SequenceNow());
}

// Starts a mechanism with the handler's steps, or with a test's script if one is waiting. A script
// serves a single start and is then erased, so the next start follows the handler's steps again.
void SimScanner::StartSequence(SimMechanism mechanism, std::vector<SimStateStep> steps)
{
    const auto script = scriptedMechanisms_.find(mechanism);
    if (script != scriptedMechanisms_.end())
    {
        steps = std::move(script->second);
        scriptedMechanisms_.erase(script);
    }
    Sequence(mechanism).Start(std::move(steps), Now());
    // Lets a step that applies immediately reach state_ now, before the current block is finished,
    // instead of with the next block.
    Advance(Now());
}

// ---- test API ----

void SimScanner::ScriptMechanism(SimMechanism mechanism, std::vector<SimStateStep> steps)
{
    std::lock_guard lock(mutex_);
    // Takes effect at the mechanism's next start; a sequence already running goes on unchanged. A
    // second script given before that start replaces the first.
    scriptedMechanisms_[mechanism] = std::move(steps);
}

void SimScanner::SetCarrierSoftwareVersion(std::uint8_t version)
{
    std::lock_guard lock(mutex_);
    state_.peripherals[defaults::kModuleCarrier].softwareVersion = version;
}

void SimScanner::SetCarrierTypeByte(std::uint8_t type)
{
    std::lock_guard lock(mutex_);
    state_.peripherals[defaults::kModuleCarrier].typeByte = type;
}

// Puts a new strip in the scanner and starts its pass count at 1. The offset returns to 0, so
// SetFilmOffset has to be called after this, not before.
void SimScanner::LoadFilm(const FilmProfile& film)
{
    std::lock_guard lock(mutex_);
    zeroTravel_ = 0;
    filmPass_ = 1;
    film_ = std::make_shared<film::FilmModel>(film);
    filmOffset_ = 0;
    state_.filmPresent = true;
    // Needs the new film, the offset and filmPresent in place, since FilmLevelAt reads all three.
    // The table keeps its present length, also one given by SetFilmLevels.
    for (std::size_t i = 0; i < state_.filmLevels.size(); ++i)
        state_.filmLevels[i] = FilmLevelAt(std::int32_t(i * 100));
    state_.filmLevelDump = state_.filmLevels;
}

void SimScanner::SetFilmOffset(int tops)
{
    std::lock_guard lock(mutex_);
    filmOffset_ = tops;
}

bool SimScanner::IsConnected() const
{
    std::lock_guard lock(mutex_);
    return OnTheBus();
}

// Expects the caller to hold the lock, which is why IsConnected wraps it. A poweredOnAt_ of 0
// means that no switch-on is awaited.
bool SimScanner::OnTheBus() const
{
    return connected_ && (poweredOnAt_ == 0 || Now() >= poweredOnAt_);
}

void SimScanner::Disconnect()
{
    std::lock_guard lock(mutex_);
    connected_ = false;
}

// Cancels a switch-on still awaited, so the scanner answers at once. Its state is as it was
// before, unlike after PowerCycle.
void SimScanner::Reconnect()
{
    std::lock_guard lock(mutex_);
    connected_ = true;
    poweredOnAt_ = 0;
}

void SimScanner::PowerCycle(std::uint64_t offMs)
{
    std::lock_guard lock(mutex_);
    state_.errorRecord = {};
    // The firmware lives in RAM: whatever the profile started with, it has to be downloaded again.
    ResetVolatile(false);
    // Switched off for 3000 ms at time 10000, the scanner is back on the bus from 13000. With
    // offMs 0 it does not leave the bus, but its RAM is lost all the same.
    poweredOnAt_ = offMs > 0 ? Now() + offMs : 0;
}

void SimScanner::FailNextExchanges(std::uint32_t count, std::uint32_t result)
{
    std::lock_guard lock(mutex_);
    // Replaces what is left of an earlier call, so a count of 0 cancels it.
    nextFailures_ = {count, result};
}

void SimScanner::FailCommand(std::uint32_t function, std::uint8_t command, std::uint32_t count,
                             std::uint32_t result)
{
    std::lock_guard lock(mutex_);
    // The key puts the command in the low byte: function 0x1002 with command 0x35 gives 0x100235.
    // TakeFailure builds the same key, so both must change together. A new rule replaces the old
    // one for that pair.
    commandFailures_[(function << 8) | command] = {count, result};
}

void SimScanner::FailCommandAfter(std::uint32_t function, std::uint8_t command, std::uint32_t skip,
                                  std::uint32_t count)
{
    std::lock_guard lock(mutex_);
    commandFailures_[(function << 8) | command] = {count, kDeviceFailure, skip};
}

// Holds a failure rule back until a block whose text begins with the trigger has been carried out;
// skip is counted from there. There is room for one waiting rule, and a second call replaces it.
void SimScanner::FailCommandAfterBlock(const std::string& trigger, std::uint32_t function,
                                       std::uint8_t command, std::uint32_t skip, std::uint32_t count)
{
    std::lock_guard lock(mutex_);
    armPrefix_ = trigger;
    armKey_ = (function << 8) | command;
    armRule_ = {count, kDeviceFailure, skip};
}

void SimScanner::FailReadChunk(std::uint32_t nth)
{
    std::lock_guard lock(mutex_);
    failReadChunk_ = nth;
}

void SimScanner::RaiseHardwareError(std::uint32_t code, std::uint32_t action)
{
    std::lock_guard lock(mutex_);
    state_.pendingErrors.push_back({code, action});
    // Shows the error at once if the firmware runs and the record is free; otherwise it stays
    // queued behind earlier ones.
    LoadNextError();
}

void SimScanner::RaiseWarning(std::uint32_t code)
{
    std::lock_guard lock(mutex_);
    PutWarning(code);
}

void SimScanner::PutWarning(std::uint32_t code)
{
    state_.errorRecord[5] = code;
    // The stamp rises with each warning, so the same code raised twice can be told from one raised
    // once. Warnings have no queue: a new one overwrites the last, and the error in slots 0 to 2
    // is not touched.
    state_.errorRecord[6] = ++state_.warningStamp;
    AddLog(FirmwareLog::Warning, defaults::kLogError, 140, defaults::kCatErr, "Warning #", code);
}

void SimScanner::RaiseWarningAtFilterMove(std::uint32_t move, std::uint32_t code)
{
    std::lock_guard lock(mutex_);
    // Counts from the moves made so far: with filterMoves at 4, move 1 stores 5. A move of 0
    // disarms the warning.
    filterWarningMove_ = move == 0 ? 0 : state_.filterMoves + move;
    filterWarningCode_ = code;
}

void SimScanner::SetFlashBusy(bool busy)
{
    std::lock_guard lock(mutex_);
    flashBusy_ = busy;
}

void SimScanner::SetNeverReady(bool neverReady)
{
    std::lock_guard lock(mutex_);
    neverReady_ = neverReady;
}

void SimScanner::SetReadState3(bool on)
{
    std::lock_guard lock(mutex_);
    readState3_ = on;
}

void SimScanner::SetLampFailure(bool failed)
{
    std::lock_guard lock(mutex_);
    // The lamp's state is not carried over by ResetVolatile, so this setting is gone after a power
    // cycle and must be made again.
    state_.lamp.failed = failed;
}

void SimScanner::SetMagneticBuffer(const std::vector<std::uint8_t>& buffer)
{
    std::lock_guard lock(mutex_);
    auto& kept = state_.magneticBuffer;
    // The buffer has a fixed size: shorter input leaves zeros behind it and longer input is cut.
    std::fill(kept.begin(), kept.end(), 0);
    std::copy_n(buffer.begin(), std::min(buffer.size(), kept.size()), kept.begin());
}

void SimScanner::SetLampOverheating(bool overheating)
{
    std::lock_guard lock(mutex_);
    state_.lamp.overheating = overheating;
}

void SimScanner::SetPhotoMemory(std::uint32_t bytes)
{
    std::lock_guard lock(mutex_);
    state_.photoMemory = bytes;
}

void SimScanner::ScriptStatus(std::uint8_t command, std::vector<std::uint32_t> answers, bool holdLast)
{
    std::lock_guard lock(mutex_);
    // Replaces answers still queued for this command. An empty list ends the script, since Status
    // passes over an empty queue.
    scripts_[command] = std::deque<std::uint32_t>(answers.begin(), answers.end());
    if (holdLast)
        heldScripts_.insert(command);
    else
        heldScripts_.erase(command);
}

// Film and cartridge leave with the old carrier, so a test has to set them after this call. The
// sensor model must learn of the carrier here too, as it keeps its own.
void SimScanner::InsertCarrier(SimCarrier carrier)
{
    std::lock_guard lock(mutex_);
    state_.carrier = carrier;
    ccd_.SetCarrier(carrier);
    state_.carrierNew = carrier != SimCarrier::None;
    state_.filmPresent = false;
    state_.cartridge = false;
}

void SimScanner::SetFilmPresent(bool present)
{
    std::lock_guard lock(mutex_);
    state_.filmPresent = present;
}

void SimScanner::SetCartridge(bool present)
{
    std::lock_guard lock(mutex_);
    state_.cartridge = present;
}

void SimScanner::SetEncoderInfos(std::vector<std::array<std::uint8_t, 8>> infos)
{
    std::lock_guard lock(mutex_);
    state_.encoderInfos = std::move(infos);
    // Marks the records as a test's own; ResetVolatile carries both them and this flag over.
    state_.encoderScripted = true;
    tablesFromScan_ = false;
}

void SimScanner::SetFocusInertia(std::int32_t counts, std::int32_t spread)
{
    std::lock_guard lock(mutex_);
    focusInertia_ = counts;
    focusInertiaSpread_ = spread;
}

void SimScanner::SetTimeStamps(std::uint8_t selector, std::vector<std::uint32_t> values)
{
    std::lock_guard lock(mutex_);
    // The modulo keeps a selector beyond the table inside it by wrapping round.
    state_.timeStamps[selector % state_.timeStamps.size()] = std::move(values);
    tablesFromScan_ = false;
}

// Entry i stands for motor position 100 * i. Beyond the last entry SensorLevel falls back to the
// film itself, so an empty list makes it follow the film everywhere.
void SimScanner::SetFilmLevels(std::vector<std::uint32_t> levels)
{
    std::lock_guard lock(mutex_);
    state_.filmLevels = std::move(levels);
    state_.filmLevelDump = state_.filmLevels;
}

void SimScanner::SetDumpRing(SimDump dump, std::uint32_t position, std::uint32_t count, std::uint32_t extra,
                             const std::vector<std::uint32_t>& values)
{
    std::lock_guard lock(mutex_);
    auto& block = dump == SimDump::Datagram ? state_.datagramDump : state_.codersDump;
    std::fill(block.begin(), block.end(), 0);
    PutLe32(block.data(), position);
    PutLe32(block.data() + 4, count);
    PutLe32(block.data() + 8, extra);
    const std::size_t n = std::min<std::size_t>(values.size(), defaults::kMaxDumpValues);
    // Three header words of 4 bytes come first, low byte first, so value i lies at byte 12 + 4 *
    // i, for example value 2 at byte 20. Values beyond the limit are dropped and unused places
    // stay zero.
    for (std::size_t i = 0; i < n; ++i)
        PutLe32(block.data() + 12 + 4 * i, values[i]);
}

void SimScanner::SetSpiAnswerDelay(std::uint32_t ms)
{
    std::lock_guard lock(mutex_);
    spiAnswerDelay_ = ms;
}

void SimScanner::SetScsiRegister(std::uint8_t address, std::uint32_t value)
{
    std::lock_guard lock(mutex_);
    // Lasts until the next reset, which does not carry these registers over.
    state_.cpuScsiRegs[address] = value;
}

void SimScanner::SetAutofocusLines(std::vector<std::uint32_t> values)
{
    std::lock_guard lock(mutex_);
    state_.autofocusLines = std::move(values);
}

void SimScanner::SetPeripheralSignature(std::uint8_t module, std::array<std::uint8_t, 3> signature)
{
    std::lock_guard lock(mutex_);
    state_.peripherals[module].signature = signature;
}

void SimScanner::SetPeripheralEeprom(std::uint8_t module, const std::array<std::uint8_t, 255>& content)
{
    std::lock_guard lock(mutex_);
    state_.peripherals[module].eeprom = content;
}

void SimScanner::SetFlashFile(std::uint32_t number, std::vector<std::uint8_t> content)
{
    std::lock_guard lock(mutex_);
    ChangeFlash(
        [&](FlashContent& flash)
        {
            // The content is moved out of the parameter, so this callback is good for a single
            // run.
            flash.files[number] = std::move(content);
            flash.written = true;
        });
}

void SimScanner::SetFlashBlank()
{
    std::lock_guard lock(mutex_);
    ChangeFlash(
        [](FlashContent& flash)
        {
            flash.files.clear();
            flash.written = false;
        });
}

std::vector<ReceivedBlock> SimScanner::Received() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so the caller can go through it while further blocks
    // arrive.
    return received_;
}

std::vector<std::string> SimScanner::ReceivedText() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    lines.reserve(received_.size());
    for (const auto& block : received_)
        lines.push_back(block.Text());
    return lines;
}

void SimScanner::ClearReceived()
{
    std::lock_guard lock(mutex_);
    // Empties the record alone; the exchange counter and the failure rules go on as before.
    received_.clear();
}

} // namespace scannersim
