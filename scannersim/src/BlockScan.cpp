#include "BlockScan.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scannersim
{
namespace
{

constexpr std::size_t kMaxRecords = 32768;

std::vector<float>& Scratch(int which)
{
    thread_local std::array<std::vector<float>, 3> rows;
    return rows[std::size_t(which)];
}

// Carriers whose forward sweep ends with the film. The 135 and 120 carriers' film detector sees
// the strip's tail go by and ends the sweep there, as the motor would otherwise draw the open gate.
bool EndsWithFilm(SimCarrier carrier)
{
    return carrier == SimCarrier::Aps || carrier == SimCarrier::Film135 || carrier == SimCarrier::Film120;
}

// The grain an infrared line reads through APS film: a small density noise, the same for a pixel of a
// line at a motor position on every pass, spreading the line over a few codes as a real one is.
void AddInfraredGrain(std::int32_t motor, std::uint32_t seed, std::vector<float>& densities)
{
    constexpr float kGrain = 0.012f; // density: about a code and a half of the infrared byte
    for (std::size_t j = 0; j < densities.size(); ++j)
    {
        const std::uint64_t x = platform::SeededRandom::draw_at((std::uint64_t(std::uint32_t(motor)) << 32) ^
                                                                (std::uint64_t(seed) << 20) ^ j);
        // Two uniform halves: a triangular spread of +/- kGrain.
        const float u = float(x & 0xFFFF) / 65535.0f + float((x >> 16) & 0xFFFF) / 65535.0f - 1.0f;
        densities[j] += kGrain * u;
    }
}

} // namespace

double BlockScan::EncoderRatio(SimCarrier carrier)
{
    // The infrared row lies kIrDistance tops from the colour rows: 96 encoder steps for the film
    // carriers, 92 for the slide carrier.
    return carrier == SimCarrier::MountedSlide ? 92.0 / kIrDistance : -96.0 / kIrDistance;
}

BlockScan::BlockScan(const Setup& setup, std::uint64_t startMs)
    : m_setup(setup), m_steps(StepsPerLine(setup.record.resolution)),
      m_bin(PixelsPerBin(setup.record.resolution)), m_forward(setup.record.direction() != 1),
      m_linePeriodUs(setup.record.linePeriodUs()), m_startMs(startMs)
{
    const std::uint32_t pixels = PixelsPerLine(setup.record.timings, setup.record.resolution);
    const PhotoScanRecord::Window* windows[2] = {&setup.record.rgb, &setup.record.ir};
    bool any = false;
    for (int c = 0; c < 2; ++c)
    {
        Channel& channel = m_channels[std::size_t(c)];
        const auto& window = *windows[c];
        channel.active = !window.empty() && pixels > 0;
        channel.begin = std::min(window.begin, window.end);
        channel.end = std::max(window.begin, window.end);
        if (m_forward && EndsWithFilm(setup.carrier) && setup.film)
        {
            // An APS film stays fixed to its cartridge's spool: the motor cannot draw it on past its
            // last row, so a forward sweep stops at the first whole line beyond the film's end.
            const std::int64_t filmEnd = std::int64_t(std::ceil(setup.film->end())) + setup.filmOffset;
            if (filmEnd > channel.begin && filmEnd < channel.end)
                channel.end =
                    std::int32_t(channel.begin + (filmEnd - channel.begin + m_steps - 1) / m_steps * m_steps);
        }
        channel.lines =
            channel.active ? std::uint32_t((std::int64_t(channel.end) - channel.begin) / m_steps) : 0;
        channel.pixels = pixels;
        channel.bytesPerPixel = c == 0 ? 4 : 1;
        channel.firstPixel = int(setup.record.timings[2]);
        if (!channel.active)
            continue;
        m_sweepBegin = any ? std::min(m_sweepBegin, channel.begin) : channel.begin;
        m_sweepEnd = any ? std::max(m_sweepEnd, channel.end) : channel.end;
        any = true;
    }
    LineExposure::Setup exposure = setup.exposure;
    exposure.firstPixel = int(setup.record.timings[2]);
    exposure.bin = m_bin;
    exposure.pixels = pixels;
    exposure.timings = setup.record.timings;
    exposure.gains = setup.record.gains;
    exposure.linePeriod = setup.record.linePeriodUs();
    if (setup.film)
        exposure.open = [film = setup.film](int pixel) { return film->opensCarrier(pixel); };
    m_exposure = LineExposure(exposure);
    if (m_channels[0].active)
        m_greenSums.assign(std::size_t(m_channels[0].end - m_channels[0].begin) / 8 + 1, -1);
    BuildRecords();
}

double BlockScan::Along(std::int64_t motor) const
{
    double along = double(motor) - m_setup.filmOffset;
    if (!m_setup.film || m_steps == 8)
        return along;
    // A scan finds a long film moved on since the prescan, the more frames it lies before the last one.
    const auto& profile = m_setup.film->profile();
    const double pitch = profile.frameLength + profile.gap;
    const double last = profile.start + profile.leader + (profile.frames - 1) * pitch;
    if (profile.scanDrift != 0.0 && pitch > 0.0 && along < last)
        along -= profile.scanDrift * (last - along) / pitch;
    return along;
}

double BlockScan::ElapsedUs(std::uint64_t nowMs) const
{
    const std::uint64_t until = m_paused ? m_pausedAt : nowMs;
    if (until <= m_startMs + m_pausedMs)
        return 0.0;
    return double(until - m_startMs - m_pausedMs) * 1000.0;
}

void BlockScan::Pause(std::uint64_t nowMs)
{
    if (!m_paused)
    {
        m_paused = true;
        m_pausedAt = nowMs;
    }
}

void BlockScan::Resume(std::uint64_t nowMs)
{
    if (m_paused)
    {
        m_paused = false;
        m_pausedMs += nowMs > m_pausedAt ? nowMs - m_pausedAt : 0;
    }
}

std::int32_t BlockScan::LineMotor(int channel, std::uint32_t line) const
{
    const Channel& c = m_channels[std::size_t(channel & 1)];
    const std::int64_t step = std::int64_t(line) * m_steps;
    return std::int32_t(m_forward ? c.begin + step : c.end - step);
}

double BlockScan::LineStartUs(int channel, std::uint32_t line) const
{
    const std::int32_t sweepStart = m_forward ? m_sweepBegin : m_sweepEnd;
    return std::abs(double(LineMotor(channel, line)) - sweepStart) / m_steps * m_linePeriodUs;
}

std::uint64_t BlockScan::Acquired(int channel, std::uint64_t nowMs) const
{
    const Channel& c = m_channels[std::size_t(channel & 1)];
    if (!c.active)
        return 0;
    // A line is in memory once the motor has passed it by one line.
    const double lines = ElapsedUs(nowMs) / m_linePeriodUs - LineStartUs(channel, 0) / m_linePeriodUs;
    const auto done = std::uint32_t(std::clamp(std::floor(lines), 0.0, double(c.lines)));
    return std::uint64_t(done) * c.pixels * c.bytesPerPixel;
}

bool BlockScan::Done(std::uint64_t nowMs) const
{
    return Acquired(0, nowMs) >= Total(0) && Acquired(1, nowMs) >= Total(1);
}

std::int32_t BlockScan::MotorAt(std::uint64_t nowMs) const
{
    const double travelled = ElapsedUs(nowMs) / m_linePeriodUs * m_steps;
    const double span = double(m_sweepEnd) - m_sweepBegin;
    const double done = std::min(travelled, span);
    return std::int32_t(m_forward ? m_sweepBegin + done : m_sweepEnd - done);
}

void BlockScan::BuildRecords()
{
    const double ratio = EncoderRatio(m_setup.carrier);
    const double from = m_forward ? m_sweepBegin : m_sweepEnd;
    const double to = m_forward ? m_sweepEnd : m_sweepBegin;
    const double countFrom = from * ratio;
    const double countTo = to * ratio;
    const bool rising = countTo > countFrom;
    // Each record is the count reached at an edge of the encoder, stamped when the motor passes it.
    double n = rising ? std::floor(countFrom) + 1 : std::ceil(countFrom) - 1;
    while ((rising ? n < countTo : n > countTo) && m_records.size() < kMaxRecords)
    {
        const double motor = n / ratio;
        const double us = std::abs(motor - from) / m_steps * m_linePeriodUs;
        const auto position =
            std::int32_t(std::fmod(std::fmod(n, double(kEncoderSteps)) + kEncoderSteps, kEncoderSteps));
        m_records.push_back({position, std::int32_t(std::lround(kTimeOrigin + us))});
        n += rising ? 1 : -1;
    }
}

std::size_t BlockScan::RecordCount(std::uint64_t nowMs) const
{
    const double elapsed = ElapsedUs(nowMs) + kTimeOrigin;
    return std::size_t(std::upper_bound(m_records.begin(), m_records.end(), elapsed,
                                        [](double t, const EncoderRecord& r) { return t < r.time; }) -
                       m_records.begin());
}

std::size_t BlockScan::TimeStampCount(int channel, std::uint64_t nowMs) const
{
    const Channel& c = m_channels[std::size_t(channel & 1)];
    return c.pixels == 0
               ? 0
               : std::size_t(Acquired(channel, nowMs) / (std::uint64_t(c.pixels) * c.bytesPerPixel));
}

std::int32_t BlockScan::TimeStamp(int channel, std::uint32_t line) const
{
    return std::int32_t(std::lround(kTimeOrigin + LineStartUs(channel, line)));
}

void BlockScan::RenderColour(std::uint32_t line, std::uint8_t* out)
{
    const Channel& c = m_channels[0];
    const std::int32_t motor = LineMotor(0, line);
    const film::RowGrid grid{c.firstPixel + m_bin / 2.0, double(m_bin), int(c.pixels)};
    static constexpr int kRowTops[3] = {kRedRowTops, kGreenRowTops, 0};
    for (int layer = 0; layer < 3; ++layer)
    {
        auto& densities = Scratch(layer);
        densities.resize(c.pixels);
        if (m_setup.film)
            m_setup.film->row(film::Layer(layer), Along(motor) - kRowTops[layer], grid, densities.data(),
                              &m_setup.lens, m_setup.pass);
        else
            std::fill(densities.begin(), densities.end(), 0.0f);
    }
    m_exposure.ColourLine(Scratch(0).data(), Scratch(1).data(), Scratch(2).data(), out, m_colourMemo);
    // The green row is the one the line sums of this motor position read: kept, as the driver asks them
    // after reading the lines.
    const std::size_t sum = SumGSlot(motor);
    if (sum < m_greenSums.size() && m_greenSums[sum] < 0)
    {
        std::uint64_t levels = 0;
        if (!m_exposure.GreenLevelSum(m_colourMemo, levels))
            levels = m_exposure.LevelSum(1, Scratch(1).data());
        m_greenSums[sum] = std::int64_t(std::min<std::uint64_t>(levels, 0xFFFFFFFFu));
    }
}

std::size_t BlockScan::SumGSlot(std::int64_t motor) const
{
    const Channel& c = m_channels[0];
    if (!c.active || motor < c.begin || motor >= c.end || motor % 8 != 0)
        return std::size_t(-1);
    return std::size_t((motor - c.begin) / 8);
}

void BlockScan::RenderInfrared(std::uint32_t line, std::uint8_t* out) const
{
    const Channel& c = m_channels[1];
    auto& densities = Scratch(0);
    densities.resize(c.pixels);
    std::fill(densities.begin(), densities.end(), 0.0f);
    if (m_setup.film)
    {
        const auto& profile = m_setup.film->profile();
        // The driver's windows refer to the green row: the infrared row lies its distance behind that one.
        const double along = Along(LineMotor(1, line)) - kGreenRowTops - kIrDistance - profile.irShiftAlong;
        const film::RowGrid grid{c.firstPixel + m_bin / 2.0 - profile.irShiftAcross, double(m_bin),
                                 int(c.pixels)};
        m_setup.film->row(film::Layer::Infrared, along, grid, densities.data(), &m_setup.lens, m_setup.pass);
        if (m_setup.carrier == SimCarrier::Aps)
            AddInfraredGrain(LineMotor(1, line), profile.seed, densities);
    }
    m_exposure.InfraredLine(densities.data(), out);
}

void BlockScan::Read(int channel, std::uint64_t offset, std::uint32_t length, std::uint8_t* out)
{
    const int c = channel & 1;
    const Channel& geometry = m_channels[std::size_t(c)];
    const std::uint64_t lineBytes = std::uint64_t(geometry.pixels) * geometry.bytesPerPixel;
    std::uint32_t done = 0;
    while (done < length)
    {
        const std::uint64_t at = offset + done;
        if (lineBytes == 0 || at >= geometry.bytes())
        {
            std::memset(out + done, 0, length - done);
            return;
        }
        const auto line = std::uint32_t(at / lineBytes);
        const std::uint64_t within = at % lineBytes;
        // A whole line asked for is drawn where it goes; a part of one, through the channel's last line.
        if (within == 0 && lineBytes <= length - done && m_cachedLine[std::size_t(c)] != line)
        {
            if (c == 0)
                RenderColour(line, out + done);
            else
                RenderInfrared(line, out + done);
            done += std::uint32_t(lineBytes);
            continue;
        }
        if (m_cachedLine[std::size_t(c)] != line)
        {
            m_cache[std::size_t(c)].resize(lineBytes);
            if (c == 0)
                RenderColour(line, m_cache[0].data());
            else
                RenderInfrared(line, m_cache[1].data());
            m_cachedLine[std::size_t(c)] = line;
        }
        const auto count = std::uint32_t(std::min<std::uint64_t>(lineBytes - within, length - done));
        std::memcpy(out + done, m_cache[std::size_t(c)].data() + within, count);
        done += count;
    }
}

std::uint32_t BlockScan::LineSum(int channel, std::uint32_t line) const
{
    const int c = channel & 1;
    const Channel& geometry = m_channels[std::size_t(c)];
    if (!geometry.active || line >= geometry.lines)
        return 0;
    auto& densities = Scratch(1);
    densities.assign(geometry.pixels, 0.0f);
    if (m_setup.film)
    {
        const auto& profile = m_setup.film->profile();
        const bool infrared = c == 1;
        const double along = Along(LineMotor(c, line)) -
                             (infrared ? kGreenRowTops + kIrDistance + profile.irShiftAlong : kGreenRowTops);
        const film::RowGrid grid{geometry.firstPixel + m_bin / 2.0 - (infrared ? profile.irShiftAcross : 0),
                                 double(m_bin), int(geometry.pixels)};
        m_setup.film->row(infrared ? film::Layer::Infrared : film::Layer::Green, along, grid,
                          densities.data(), &m_setup.lens, m_setup.pass);
    }
    return std::uint32_t(
        std::min<std::uint64_t>(m_exposure.LevelSum(c == 1 ? 3 : 1, densities.data()), 0xFFFFFFFFu));
}

std::uint32_t BlockScan::SumG(std::uint32_t index) const
{
    const Channel& c = m_channels[0];
    // A prescan's sums begin with values of the line settling, before its first line.
    const std::int64_t lead = m_steps == 8 ? kPrescanSumGLead : 0;
    const std::int64_t motor = (std::int64_t(index) - lead) * 8;
    if (!c.active || motor < c.begin || motor >= c.end)
        return 0;
    const std::size_t slot = SumGSlot(motor);
    if (slot < m_greenSums.size() && m_greenSums[slot] >= 0)
        return std::uint32_t(m_greenSums[slot]);
    auto& densities = Scratch(1);
    densities.assign(c.pixels, 0.0f);
    const film::RowGrid grid{c.firstPixel + m_bin / 2.0, double(m_bin), int(c.pixels)};
    if (m_setup.film)
        m_setup.film->row(film::Layer::Green, Along(motor) - kGreenRowTops, grid, densities.data(),
                          &m_setup.lens, m_setup.pass);
    return std::uint32_t(std::min<std::uint64_t>(m_exposure.LevelSum(1, densities.data()), 0xFFFFFFFFu));
}

} // namespace scannersim
