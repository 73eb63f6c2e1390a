#pragma once
// One acquisition block: the film motor sweeps the block's windows at the regulation set-point's
// speed while the CCD's colour rows (red 16 tops and green 8 tops behind blue) and its infrared row
// (kIrDistance tops behind green) fill the two channel memories line by line, from the window's begin
// (any direction but 1) or its end (direction 1, back out of the carrier). It also keeps what the scanner
// records on the way: encoder records of the carrier's circular encoder, the time stamp of every line, and
// the SumG line sums indexed by motor position / 8.

#include "LineExposure.h"
#include "PhotoScanRecord.h"
#include "ScannerMemory.h"
#include "film/FilmModel.h"

#include <scannersim/SimLens.h>

#include <scannersim/SimCarrier.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace scannersim
{

struct EncoderRecord
{
    std::int32_t position = 0; // 0 .. 499
    std::int32_t time = 0;     // microseconds
};

class BlockScan : public ScannerMemory
{
  public:
    static constexpr int kRedRowTops = 16;
    static constexpr int kGreenRowTops = 8;
    static constexpr int kIrDistance = 1500;
    static constexpr int kEncoderSteps = 500;
    static constexpr std::int32_t kTimeOrigin = 1000;    // microseconds of the first possible stamp
    static constexpr std::uint32_t kPrescanSumGLead = 6; // sums a prescan reports before its first line

    struct Setup
    {
        PhotoScanRecord record;
        std::shared_ptr<const film::FilmModel> film; // nothing in the gate when null
        // The lamp, converters and tables; the line's pixels come from the record.
        LineExposure::Setup exposure;
        SimCarrier carrier = SimCarrier::Film135;
        int filmOffset = 0; // tops the film has moved on the motor since it was loaded
        SimLens lens;       // what blurs a sharpness chart
        int pass = 1;       // the film's pass through the carrier since it was loaded
    };

    struct Channel
    {
        bool active = false;
        std::int32_t begin = 0;
        std::int32_t end = 0;
        std::uint32_t lines = 0;
        std::uint32_t pixels = 0;
        std::uint32_t bytesPerPixel = 4;
        int firstPixel = 0;
        std::uint64_t bytes() const { return std::uint64_t(lines) * pixels * bytesPerPixel; }
    };

    BlockScan(const Setup& setup, std::uint64_t startMs);

    // Encoder counts per top: the film carriers' encoder counts down as the motor advances, the slide
    // carrier's up; both so that the infrared row's distance is a fixed step of the circular encoder.
    static double EncoderRatio(SimCarrier carrier);

    std::uint64_t Total(int channel) const override { return m_channels[channel & 1].bytes(); }
    std::uint64_t Acquired(int channel, std::uint64_t nowMs) const override;
    bool Done(std::uint64_t nowMs) const override;
    void Read(int channel, std::uint64_t offset, std::uint32_t length, std::uint8_t* out) override;

    const Channel& ChannelOf(int channel) const { return m_channels[channel & 1]; }
    std::int32_t MotorAt(std::uint64_t nowMs) const;
    std::int32_t EndPosition() const { return m_forward ? m_sweepEnd : m_sweepBegin; }
    bool Forward() const { return m_forward; }
    std::uint32_t Resolution() const { return m_setup.record.resolution; }
    void Pause(std::uint64_t nowMs);
    void Resume(std::uint64_t nowMs);

    // What the scanner recorded so far.
    std::size_t RecordCount(std::uint64_t nowMs) const;
    const std::vector<EncoderRecord>& Records() const { return m_records; }
    std::size_t TimeStampCount(int channel, std::uint64_t nowMs) const;
    std::int32_t TimeStamp(int channel, std::uint32_t line) const;
    // Sum of the 12-bit levels of a channel's line as the scanner stamps it: the green of the colour line,
    // the infrared line's own.
    std::uint32_t LineSum(int channel, std::uint32_t line) const;
    // Sum of the green levels of the colour line at motor position 8 x index (8 x (index - 6) in a
    // prescan); 0 outside the window.
    std::uint32_t SumG(std::uint32_t index) const;

    // Motor position of a channel's line.
    std::int32_t LineMotor(int channel, std::uint32_t line) const;

  private:
    // Where along the film the gate stands at a motor position: a scan's drift included.
    double Along(std::int64_t motor) const;
    double ElapsedUs(std::uint64_t nowMs) const;
    double LineStartUs(int channel, std::uint32_t line) const;
    // Draw a channel's line into out (its whole length).
    void RenderColour(std::uint32_t line, std::uint8_t* out);
    void RenderInfrared(std::uint32_t line, std::uint8_t* out) const;
    // Where the green line sum of a colour line at this motor position is kept (past the end if none is).
    std::size_t SumGSlot(std::int64_t motor) const;
    void BuildRecords();

    Setup m_setup;
    LineExposure m_exposure;
    int m_steps = 1;
    int m_bin = 1;
    bool m_forward = true;
    std::array<Channel, 2> m_channels;
    std::int32_t m_sweepBegin = 0;
    std::int32_t m_sweepEnd = 0;
    double m_linePeriodUs = 2000.0;
    std::uint64_t m_startMs = 0;
    std::uint64_t m_pausedMs = 0;
    std::uint64_t m_pausedAt = 0;
    bool m_paused = false;
    std::vector<EncoderRecord> m_records;
    // The last line rendered in each channel.
    std::array<std::int64_t, 2> m_cachedLine{-1, -1};
    std::array<std::vector<std::uint8_t>, 2> m_cache;
    LineExposure::ColourMemo m_colourMemo;
    // The green line sums of the colour lines drawn so far, by motor position / 8 from the block's begin
    // (-1: not drawn yet).
    std::vector<std::int64_t> m_greenSums;
};

} // namespace scannersim
