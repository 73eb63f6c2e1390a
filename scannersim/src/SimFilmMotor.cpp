// The film motor switched on with its set-points and what its motion records: the carrier
// encoder's records, the motor current samples of the interface FIFO and the coder dump.
#include <scannersim/SimScanner.h>

#include "Bytes.h"
#include "Defaults.h"
#include "Timings.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cmath>

namespace scannersim
{
namespace
{

constexpr double kTicksPerUs = 4.0; // the encoder records' time stamps
constexpr std::int32_t kEncoderCounts = 500;
constexpr std::int32_t kStepsPerSlideCount = 12; // the slide carriage's encoder
constexpr std::uint64_t kCurrentPeriodMs = 4;
constexpr std::uint64_t kOvertorqueAfterMs = 1000;
constexpr std::size_t kMaxEncoderRecords = 65536;
constexpr std::uint32_t kCurrentSpike = 60;
constexpr std::uint8_t kSpeedRegister = 1; // the ACEX's: measured speed in the upper half
constexpr int kSpeedNoise = 2;             // the encoder period measurement's, either way

// The encoder's count runs from 0 to 499. The remainder keeps the sign of the count, so the second
// step brings a negative one back into the range: -1 gives 499, and 500 gives 0.
std::int32_t Wrap(std::int32_t count)
{
    return ((count % kEncoderCounts) + kEncoderCounts) % kEncoderCounts;
}

// The same seed and number give the same value again, so the noise drawn from it repeats from run
// to run.
std::uint32_t Mix(std::uint32_t seed, std::uint32_t n)
{
    return platform::KeyedHash32::at_index(seed, n, 0x51ED27u);
}

// The motor's mean current on a carrier at a resolution code (1, 2, 4, 8).
std::uint32_t MeanCurrent(SimCarrier carrier, std::uint8_t resolution)
{
    std::uint32_t base = 100;
    switch (carrier)
    {
    case SimCarrier::Film135:
        base = 110;
        break;
    case SimCarrier::Aps:
        base = 95;
        break;
    case SimCarrier::Film120:
        base = 130;
        break;
    case SimCarrier::MountedSlide:
        base = 120;
        break;
    default:
        break;
    }
    // The index is the code's power of two, 0 to 3 for codes 1 to 8, and each doubling adds 4: a
    // 135 film at code 8 draws 110 + 12 = 122.
    std::uint32_t index = 0;
    while (index < 4 && (resolution >> index) > 1)
        ++index;
    return base + 4 * index;
}

} // namespace

// StartRun takes the wiring and the speed from these faults, so a change there waits for the next
// run. The encoder and current faults are looked up as each record is made and act at once.
void SimScanner::SetMotorFaults(const SimMotorFaults& faults)
{
    std::lock_guard lock(mutex_);
    motorFaults_ = faults;
}

void SimScanner::SetJamSensorOpen(bool open)
{
    std::lock_guard lock(mutex_);
    jamOpen_ = open;
}

// The sign counts for the backlash calibration, which spreads its result around this value;
// RecordDump uses only the size.
void SimScanner::SetTransmissionPlay(std::int32_t play)
{
    std::lock_guard lock(mutex_);
    profile_.transmissionPlay = play;
}

void SimScanner::SetFilmSensorLevel(int level)
{
    std::lock_guard lock(mutex_);
    sensorLevel_ = level;
}

// Needs a time no earlier than the run's start, as the difference is unsigned. A set-point of 200
// gives 10 steps per ms, so 50 ms into a forward run the motor is 500 steps past its start.
std::int32_t SimScanner::RunPosition(std::uint64_t now) const
{
    const auto& s = state_;
    // A run that reaches either end of the travel stays there, against the stop.
    const double steps = std::min(s.runStepsPerMs * double(now - s.runStartAt), 0x1p32);
    const std::int64_t at = s.runFrom + s.runWay * std::int64_t(steps);
    return std::int32_t(std::clamp(at, defaults::kMotorFirstStep, defaults::kMotorLastStep));
}

// Raises the overtorque that a run or a clamped motion armed, once the motor stands at that end.
// Clearing the mark makes it a single error per arming; during a block scan the mark stays armed
// and nothing is raised.
void SimScanner::StallAtEndStop(std::uint64_t now)
{
    auto& s = state_;
    if (s.endStopOvertorque == 0 || (s.scanRunning && block_))
        return;
    const std::int64_t stop = s.endStopOvertorque == defaults::kOvertorqueForward ? defaults::kMotorLastStep
                                                                                  : defaults::kMotorFirstStep;
    if (MotorNow(now) != stop)
        return;
    s.pendingErrors.push_back({s.endStopOvertorque, 1});
    s.endStopOvertorque = 0;
    LoadNextError();
}

// Turns the motor on from wherever it is now. An unfinished move ends here, because its start and
// arrival both become the present time.
void SimScanner::StartRun(std::uint64_t now)
{
    auto& s = state_;
    const std::int32_t from = MotorNow(now);
    s.motorPosition = s.motorTarget = from;
    s.motorStartAt = s.motorArriveAt = now;
    // Direction 0 turns the motor forward; the set-point is the line period, the speed its inverse.
    const auto direction = std::int32_t(GetLe32(s.motorSetpoints.data() + 4));
    // The floor of 50 also catches zero and negative set-points, so the division below is defined
    // and the speed stays within 40 steps per ms.
    const double consigne = std::max<double>(std::int32_t(GetLe32(s.motorSetpoints.data() + 8)), 50.0);
    s.runWay = direction == 0 ? 1 : -1;
    if (motorFaults_.reversedWiring)
        s.runWay = -s.runWay;
    s.runStepsPerMs = motorFaults_.stalled ? 0.0 : 2000.0 / consigne;
    // This is the time of one motor step: at 200 the motor makes 10 steps per ms and a record
    // falls due every 100 us. RecordDump's count of one per film step relies on the same ratio.
    s.recordPeriodUs = consigne / 2.0;
    s.running = true;
    s.runStartAt = now;
    s.runFrom = from;
    s.endStopOvertorque = s.runWay > 0 ? defaults::kOvertorqueForward : defaults::kOvertorqueRewind;
    s.overtorqueRaised = false;
    // Scripted encoder records stay as they were set; otherwise a run begins with an empty list.
    if (!s.encoderScripted)
    {
        s.encoderInfos.clear();
        tablesFromScan_ = false;
    }
    s.nextRecordUs = double(now) * 1000.0 + s.recordPeriodUs;
    s.recordsMade = 0;
    s.speedLoop.Start(s.motorSetpoints);
}

void SimScanner::ShowSpeed(std::uint32_t speed)
{
    std::uint32_t& reg = state_.acexRegs[kSpeedRegister];
    // Only the upper half changes; the lower half keeps what the register held: speed 5 over
    // 0x1234 reads 0x00051234.
    reg = (speed << 16) | (reg & 0xFFFF);
}

// Does nothing without a run, so moveTo can call it ahead of any motion. The position reached is
// handed over to the move's fields, as a move that has already arrived.
void SimScanner::StopRun(std::uint64_t now)
{
    auto& s = state_;
    if (!s.running)
        return;
    const std::int32_t at = RunPosition(now);
    s.running = false;
    s.endStopOvertorque = 0;
    s.motorPosition = s.motorTarget = at;
    s.motorStartAt = s.motorArriveAt = now;
    // The regulation brakes the motor to a stop.
    SimSpeedLoop& loop = s.speedLoop;
    loop.speed = loop.smoothed = loop.counted = 0.0;
    if (loop.measured == 0)
        return;
    loop.measured = 0;
    ShowSpeed(0);
}

// moveTo calls this once the new move's times are set. The count of records done restarts for any
// carrier, but only the slide carriage records positioned moves, so the others keep the records of
// their last run.
void SimScanner::StartMoveRecords(std::uint64_t)
{
    auto& s = state_;
    s.moveRecordsDone = 0;
    if (s.carrier != SimCarrier::MountedSlide || s.encoderScripted)
        return;
    s.encoderInfos.clear();
    tablesFromScan_ = false;
}

// A run counts as motion even against an end stop. A move no longer counts at its arrival time
// itself.
bool SimScanner::Moving(std::uint64_t ms) const
{
    const auto& s = state_;
    if (s.running)
        return ms >= s.runStartAt;
    return ms >= s.motorStartAt && ms < s.motorArriveAt;
}

// Each call covers the time after the last one up to now, and a repeated or earlier time does
// nothing, so no sample is recorded twice.
void SimScanner::RecordMotion(std::uint64_t now)
{
    auto& s = state_;
    if (now <= s.recordedUntil)
        return;
    const std::uint64_t from = s.recordedUntil;
    s.recordedUntil = now;
    RecordSpeed(now);
    RecordEncoder(from, now);
    RecordCurrent(from, now);
    RecordDump(from, now);
    if (s.running && motorFaults_.overtorque && !s.overtorqueRaised &&
        now - s.runStartAt >= kOvertorqueAfterMs)
    {
        s.overtorqueRaised = true;
        // The overtorque of the way the motor turns: a rewind stalls as a rewind.
        s.pendingErrors.push_back(
            {s.runWay > 0 ? defaults::kOvertorqueForward : defaults::kOvertorqueRewind, 1});
        LoadNextError();
    }
}

void SimScanner::RecordSpeed(std::uint64_t to)
{
    auto& s = state_;
    if (!s.running || motorFaults_.stalled)
        return;
    SimSpeedLoop& loop = s.speedLoop;
    // Catches up on each control period completed since the last call. The noise is the remainder
    // by 5 less 2, so -2 to 2.
    while (s.runStartAt + (loop.periods + 1) * SimSpeedLoop::kPeriodMs <= to)
    {
        loop.Step(int(Mix(profile_.seed + 0x5EEDu, loop.periods) % (2 * kSpeedNoise + 1)) - kSpeedNoise);
        // A run records its tables from their start; what it has not reached yet reads 0.
        if (loop.periods == 1)
        {
            for (auto* table : {&s.hsyncDelays, &s.pwmTable, &s.motorCurrents})
                std::fill(table->begin(), table->end(), 0u);
            s.loopRecords = 0;
            s.loopTablesRecorded = true;
        }
        // The first table's size bounds the index for all three, so the other two must be at least
        // as long. Once it is full, the register still follows the speed.
        if (s.loopRecords < s.hsyncDelays.size())
        {
            s.hsyncDelays[s.loopRecords] = loop.measured;
            s.pwmTable[s.loopRecords] = loop.pwm;
            s.motorCurrents[s.loopRecords] = loop.current;
            ++s.loopRecords;
        }
        ShowSpeed(loop.measured);
    }
}

void SimScanner::RecordEncoder(std::uint64_t, std::uint64_t to)
{
    auto& s = state_;
    if (s.encoderScripted || (s.running && motorFaults_.stalled))
        return;
    auto step = [&](std::int32_t way)
    {
        ++s.recordsMade;
        // A lost count moves the encoder by two under a single record. With one lost in every 10,
        // counting down from 0, the ninth record reads 491 and the tenth 489.
        const bool lost =
            motorFaults_.missingCountEvery != 0 && s.recordsMade % motorFaults_.missingCountEvery == 0;
        s.carrierCount = Wrap(s.carrierCount + way * (lost ? 2 : 1));
    };
    auto push = [&](double us)
    {
        // A full list drops the record, but the count has already moved and stays in step with the
        // motor.
        if (s.encoderInfos.size() >= kMaxEncoderRecords)
            return;
        std::array<std::uint8_t, 8> record{};
        PutLe32(record.data(), std::uint32_t(s.carrierCount));
        PutLe32(record.data() + 4, std::uint32_t(std::uint64_t(us * kTicksPerUs)));
        s.encoderInfos.push_back(record);
    };
    if (s.running)
    {
        // The film carrier's encoder counts down while the motor turns forward.
        while (s.nextRecordUs <= double(to) * 1000.0)
        {
            step(-s.runWay);
            push(s.nextRecordUs);
            // The due time is kept between calls, so the records don't depend on how often they
            // are collected. Drift lengthens the gaps steadily: at 1 tick, the gap after record 40
            // is 10 us longer.
            s.nextRecordUs +=
                s.recordPeriodUs + double(motorFaults_.encoderDrift) * s.recordsMade / kTicksPerUs;
        }
        return;
    }
    if (s.carrier != SimCarrier::MountedSlide || s.motorArriveAt <= s.motorStartAt)
        return;
    // The slide carriage's encoder counts up along the motor position, one count every few steps.
    const std::int64_t distance = std::abs(std::int64_t(s.motorTarget) - s.motorPosition);
    const std::int32_t way = s.motorTarget >= s.motorPosition ? 1 : -1;
    // Resumes after the last record made. A move of 100 steps gives 8 records, the last at step
    // 96.
    for (std::uint32_t k = s.moveRecordsDone + 1; std::int64_t(k) * kStepsPerSlideCount <= distance; ++k)
    {
        const double ms = double(s.motorStartAt) + double(k * kStepsPerSlideCount) / timing::kMotorStepsPerMs;
        if (ms > double(to))
            break;
        step(way);
        push(ms * 1000.0);
        s.moveRecordsDone = k;
    }
}

void SimScanner::RecordCurrent(std::uint64_t from, std::uint64_t to)
{
    auto& s = state_;
    if (!s.currentArmed)
        return;
    const std::uint64_t start = s.running ? s.runStartAt : s.motorStartAt;
    const std::uint64_t end = s.running ? to : std::min(to, s.motorArriveAt);
    const std::uint32_t mean = MeanCurrent(s.carrier, s.resolution);
    // Samples fall on multiples of 4 ms, strictly after the interval's start: from 10 the first is
    // at 12, from 12 it is at 16, since the previous call already took 12.
    for (std::uint64_t ms = (std::max(from, start) / kCurrentPeriodMs + 1) * kCurrentPeriodMs; ms <= end;
         ms += kCurrentPeriodMs)
    {
        // A full FIFO stops the sampling without advancing the sample number, so the spikes are
        // spaced by stored samples.
        if (!Moving(ms) || s.fifo.size() >= defaults::kMaxFifo)
            break;
        ++s.currentSamples;
        std::uint32_t sample = mean + Mix(profile_.seed, s.currentSamples) % 7 - 3;
        if (motorFaults_.currentSpikeEvery != 0 && s.currentSamples % motorFaults_.currentSpikeEvery == 0)
            sample += kCurrentSpike;
        s.fifo.push_back(sample);
    }
}

void SimScanner::RecordDump(std::uint64_t from, std::uint64_t to)
{
    auto& s = state_;
    // The film follows the motor through the transmission's play: it waits while the motor takes
    // the play up after a reversal.
    const double play = double(std::abs(profile_.transmissionPlay));
    // Keeps the film between the motor's position and that position plus the play. With a play of
    // 20 and the film at 100, a motor back at 85 leaves it there; at 70 it has drawn it to 90.
    auto follow = [&](std::int32_t motor)
    {
        if (motor > s.filmPosition)
            s.filmPosition = motor;
        else if (motor < s.filmPosition - play)
            s.filmPosition = motor + play;
    };
    // The film is tracked without a dump too, so that a later one starts with the play as earlier
    // motion left it.
    if (!s.dumpArmed)
    {
        follow(MotorNow(to));
        return;
    }
    const bool slide = s.carrier == SimCarrier::MountedSlide;
    const std::uint64_t start = std::max(from, s.running ? s.runStartAt : s.motorStartAt) + 1;
    const std::uint64_t end = s.running ? to : std::min(to, s.motorArriveAt);
    for (std::uint64_t ms = start; ms <= end; ++ms)
    {
        const std::int32_t motor = MotorNow(ms);
        follow(motor);
        if (s.coderSamples.size() >= defaults::kMaxDumpValues)
            break;
        const auto film = std::int32_t(std::floor(s.filmPosition));
        const std::int32_t carrier = slide ? Wrap(film / kStepsPerSlideCount) : Wrap(-film);
        // Only the low 16 bits of the motor position fit the upper half, so 65537 shows as 1.
        s.coderSamples.push_back((std::uint32_t(motor) << 16) | std::uint32_t(carrier));
    }
    // Brings the film up to the interval's end when the loop stopped early at a full dump or at
    // the move's arrival.
    follow(MotorNow(to));
    const auto count = std::uint32_t(s.coderSamples.size());
    // The first word is the next place to write, which returns to 0 when the dump is full; the
    // second tells a full dump from an empty one. Samples start at byte 12.
    PutLe32(s.codersDump.data(), count % defaults::kMaxDumpValues);
    PutLe32(s.codersDump.data() + 4, count);
    for (std::uint32_t i = 0; i < count; ++i)
        PutLe32(s.codersDump.data() + 12 + 4 * i, s.coderSamples[i]);
}

} // namespace scannersim
