// The CCD line model and what it feeds: the 12-bit line sums of simulation mode and the pixel
// data of fixed acquisitions.
#include <scannersim/CcdModel.h>
#include <scannersim/SimScanner.h>

#include "Bytes.h"
#include "LineShape.h"
#include "Spread.h"

#include <algorithm>
#include <cmath>

namespace scannersim
{
namespace
{

constexpr int kSettlingLines = 3;
constexpr double kSettlingExtra = 300.0; // raw levels the first lines carry
constexpr double kFallOff = 0.12;        // lamp light lost at the ends of the line
constexpr int kNoisyLines = 8;           // settled lines of a noisy sensor, read in turn

// CCD pixels per pixel of a resolution mask.
int BinWidth(std::uint32_t mask)
{
    switch (mask)
    {
    case 2:
        return 2;
    case 4:
    case 8:
        return 8;
    default:
        return 1;
    }
}

std::uint32_t Integration(const std::array<std::uint32_t, 10>& t, int colour)
{
    return t[9] > t[4 + colour] ? t[9] - t[4 + colour] : 0;
}

} // namespace

CcdModel::CcdModel(const SimProfile& profile)
    : windowFirst_(int(std::min<std::uint32_t>(profile.filmWindowFirst, kPixels))),
      windowLast_(int(std::min<std::uint32_t>(profile.filmWindowLast, kPixels))), carrierFirst_(windowFirst_),
      carrierLast_(windowLast_),
      gate120First_(int(std::min<std::uint32_t>(profile.film120WindowFirst, kPixels))),
      gate120Last_(int(std::min<std::uint32_t>(profile.film120WindowLast, kPixels)))
{
    SetCarrier(profile.carrier);
    const double half = kPixels / 2.0;
    for (int c = 0; c < 4; ++c)
    {
        dsnu_[c].resize(kPixels);
        prnu_[c].resize(kPixels);
        for (int x = 0; x < kPixels; ++x)
        {
            const double edge = (x - half) / half;
            dsnu_[c][x] = profile.dsnuLevels * Spread(profile.seed, c, x, 1);
            prnu_[c][x] = (1.0 - kFallOff * edge * edge) *
                          (1.0 + profile.prnuPercent / 100.0 * Spread(profile.seed, c, x, 2));
        }
    }
}

void CcdModel::SetCarrier(SimCarrier carrier)
{
    const bool film120 = carrier == SimCarrier::Film120;
    windowFirst_ = film120 ? gate120First_ : carrierFirst_;
    windowLast_ = film120 ? gate120Last_ : carrierLast_;
}

bool CcdModel::LineFits(std::uint32_t first, std::uint32_t last)
{
    return last <= first || (first < std::uint32_t(kPixels) && last - first <= std::uint32_t(kPixels));
}

int CcdModel::OffsetValue(std::uint32_t code)
{
    const int magnitude = int(code & 0xFF);
    return (code & 0x100) ? -magnitude : magnitude;
}

double CcdModel::DarkLevel(std::uint32_t offsetCode, std::uint32_t linePeriod)
{
    return kBaseDark + OffsetValue(offsetCode) / 2.0 + linePeriod / 1000.0;
}

double CcdModel::Light(std::uint32_t millivolt, std::uint32_t gainCode, bool infrared)
{
    const double gain = gainCode ? gainCode / 100.0 : 1.0;
    return millivolt / 12000.0 * (infrared ? kIrPerTick : kLightPerTick) * gain;
}

double CcdModel::Dsnu(int colour, int pixel) const
{
    return pixel >= 0 && pixel < kPixels ? dsnu_[colour & 3][pixel] : 0.0;
}

double CcdModel::Prnu(int colour, int pixel) const
{
    return pixel >= 0 && pixel < kPixels ? prnu_[colour & 3][pixel] * response_[colour & 3] : 0.0;
}

void CcdModel::SetColourResponse(int colour, double factor)
{
    response_[colour & 3] = std::max(factor, 0.0);
}

double CcdModel::Transmission(int pixel) const
{
    if (pixel < 0 || pixel >= kPixels)
        return 0.0;
    return pixel >= windowFirst_ && pixel < windowLast_ ? 1.0 : kOutsideWindow;
}

double CcdModel::MeanTransmission(int first, int last) const
{
    if (last <= first)
        return 1.0;
    double sum = 0;
    for (int x = first; x < last; ++x)
        sum += Transmission(x);
    return sum / (last - first);
}

double CcdModel::Raw(int colour, int first, int width, double dark, double signalPerPixel) const
{
    double sum = 0;
    for (int x = first; x < first + width; ++x)
        sum += dark + Dsnu(colour, x) + signalPerPixel * Prnu(colour, x) * Transmission(x);
    return sum / std::max(width, 1);
}

// The 12-bit line sum of one colour in simulation mode: the window's mean level (dark, and light
// through the carrier's window) times its pixel count at the simulated resolution. The pixels'
// own non-uniformity averages out over the window.
std::uint32_t SimScanner::LineSum(int colour) const
{
    const auto& s = state_;
    const auto& t = s.timingRegs;
    std::uint32_t pixels = t[3] > t[2] ? t[3] - t[2] : 100;
    pixels = std::max<std::uint32_t>(pixels / std::uint32_t(BinWidth(s.simulationMask)), 1);

    const std::uint8_t* gains = s.adcGains[0].data();
    const double dark = CcdModel::DarkLevel(GetLe32(gains + 4 * (3 + colour)) & 0xFFFF, s.simulationPeriod);
    const bool lit = s.lamp.millivolt > 0 && !s.lamp.failed && s.filterArriveAt == 0 && s.filterPosition != 0;
    const double light =
        lit ? CcdModel::Light(s.lamp.millivolt, GetLe32(gains + 4 * colour) & 0xFFFF, false) *
                  FilterTransmission()
            : 0.0;
    const double window = t[3] > t[2] ? ccd_.MeanTransmission(int(t[2]), int(t[3])) : 1.0;
    const double mean =
        std::clamp(dark + Integration(t, colour) * light * window * ccd_.ColourResponse(colour), 1.0, 4095.0);
    return std::uint32_t(mean) * pixels;
}

// At the start of the PRNU engine ({channel, resolution, blocks, block size, line period}), the
// lines it will leave: each pixel's raw value less the pixel's black level (tables 4-6), through
// the colour's look-up table (0-2, the third one holding quarter values), packed as R bits 22-31,
// G 12-21 and B 0-11; the infrared channel gives one byte per pixel, the raw value's top bits.
void SimScanner::StartFixedAcquisition()
{
    auto& s = state_;
    const auto& t = s.timingRegs;
    const std::uint8_t* params = s.prnuParams.data();
    const bool infrared = GetLe32(params) == 1;
    const int width = BinWidth(GetLe32(params + 4));
    const std::uint32_t period = GetLe32(params + 16);
    const int pixels = t[3] > t[2] ? int((t[3] - t[2]) / std::uint32_t(width)) : 0;
    s.fixedActive = pixels > 0;
    s.fixedStart = s.readBytes[0];
    if (!s.fixedActive)
        return;

    const bool lit = s.lamp.millivolt > 0 && !s.lamp.failed && s.filterArriveAt == 0 && s.filterPosition != 0;
    const std::uint8_t* gains = s.adcGains[0].data();
    const std::int32_t motor = MotorNow(Now());
    const std::vector<double> target = TargetTransmission(infrared, pixels, width);
    // A noisy line differs from one line to the next: a few settled lines are read in turn.
    const auto& noise = ccdLine_.noise;
    const bool noisy = LineShaped(ccdLine_, state_.carrier) &&
                       std::any_of(noise.begin(), noise.end(), [](double n) { return n > 0; });
    const int settled = noisy ? kNoisyLines : 1;
    s.fixedNoisyLines.assign(std::size_t(settled - 1), {});
    for (int settling = 0; settling < 1 + settled; ++settling)
    {
        const double extra = settling == 0 ? kSettlingExtra : 0.0;
        const int variant = noisy ? std::max(settling, 1) : 0;
        auto& line =
            settling < 2 ? s.fixedLines[std::size_t(settling)] : s.fixedNoisyLines[std::size_t(settling - 2)];
        line.assign(std::size_t(pixels) * (infrared ? 1 : 4), 0);
        for (int j = 0; j < pixels; ++j)
        {
            const int first = int(t[2]) + j * width;
            const double film = target.empty() ? 1.0 : target[std::size_t(j)];
            if (infrared)
            {
                const double dark = CcdModel::DarkLevel(0, period);
                const double light = lit && s.lamp.ir ? CcdModel::Light(s.lamp.millivolt, 0, true) : 0.0;
                const double raw =
                    ShapedRaw(3, first, s.lamp.ir && !s.lamp.failed && s.filterArriveAt == 0, dark, variant)
                        .value_or(ccd_.Raw(3, first, width, dark, Integration(t, 3) * light * film)) +
                    extra;
                line[std::size_t(j)] = std::uint8_t(std::min(int(std::clamp(raw, 0.0, 4095.0)) >> 4, 255));
                continue;
            }
            std::uint32_t word = 0;
            for (int c = 0; c < 3; ++c)
            {
                const double dark = CcdModel::DarkLevel(GetLe32(gains + 4 * (3 + c)) & 0xFFFF, period);
                const double light =
                    lit ? CcdModel::Light(s.lamp.millivolt, GetLe32(gains + 4 * c) & 0xFFFF, false) *
                              FilterTransmission(first) * BeltTransmission(first, motor)
                        : 0.0;
                const double signal =
                    ShapedRaw(c, first, lit, dark, variant)
                        .value_or(ccd_.Raw(c, first, width, dark, Integration(t, c) * light * film));
                const int raw = int(std::clamp(signal + extra + LedLight(c, first), 0.0, 4095.0));
                const int black = j < int(s.luts[4 + c].size()) ? s.luts[4 + c][std::size_t(j)] : 0;
                const std::uint16_t out = s.luts[c][std::size_t(std::clamp(raw - black, 0, 4095))];
                word |= c == 0   ? std::uint32_t(out >> 6) << 22
                        : c == 1 ? std::uint32_t(out >> 6) << 12
                                 : std::uint32_t(out >> 4);
            }
            PutLe32(&line[4 * std::size_t(j)], word);
        }
    }
}

void SimScanner::ReadFixed(std::uint32_t length, std::uint8_t* data)
{
    auto& s = state_;
    const std::uint64_t lineBytes = s.fixedLines[1].size();
    const std::uint64_t start = s.readBytes[0] - std::min(s.fixedStart, s.readBytes[0]);
    for (std::uint32_t i = 0; i < length; ++i)
    {
        const std::uint64_t position = start + i;
        const std::uint64_t index = position / lineBytes;
        const std::uint64_t turn =
            index < kSettlingLines ? 0 : (index - kSettlingLines) % (1 + s.fixedNoisyLines.size());
        const auto& line = index < kSettlingLines ? s.fixedLines[0]
                           : turn == 0            ? s.fixedLines[1]
                                                  : s.fixedNoisyLines[std::size_t(turn - 1)];
        data[i] = line[position % lineBytes];
    }
}

} // namespace scannersim
