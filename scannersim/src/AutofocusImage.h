#pragma once
// The short image of a slide autofocus: the carriage stands still while the focus motor sweeps
// once round its encoder and the CCD reads the same film line again and again, sharp where the
// focus passes the film's best position and blurred by the distance to it elsewhere. The scanner
// records one focus encoder sample every 4 x spacing bytes of image; the image is followed by
// kTrailer bytes the scanner also reports.

#include "LineExposure.h"
#include "ScannerMemory.h"
#include "film/FilmModel.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace scannersim
{

class AutofocusImage : public ScannerMemory
{
  public:
    static constexpr std::uint32_t kTrailer = 131072;
    static constexpr int kFocusSteps = 250;
    // Pixels of blur per encoder count away from the best focus.
    static constexpr double kBlurPerCount = 1.0;

    struct Setup
    {
        int channel = 0;         // 0 colour, 1 infrared
        std::uint32_t lines = 0; // image lines
        std::uint32_t spacing = 2048;
        std::array<std::uint32_t, 10> timings{};
        std::int32_t carriage = 0; // motor position of the film line seen
        std::shared_ptr<const film::FilmModel> film;
        LineExposure::Setup exposure; // the lamp, converters and tables
        int filmOffset = 0;
        int focusStart = 0;
        int bestFocus = 0;
    };

    AutofocusImage(const Setup& setup, std::uint64_t readyAtMs);

    std::uint64_t Total(int channel) const override;
    std::uint64_t Acquired(int channel, std::uint64_t nowMs) const override;
    bool Done(std::uint64_t nowMs) const override { return nowMs >= m_readyAt; }
    void Read(int channel, std::uint64_t offset, std::uint32_t length, std::uint8_t* out) override;

    std::uint32_t Pixels() const { return m_pixels; }
    std::uint32_t BytesPerLine() const { return m_pixels * (m_setup.channel == 0 ? 4u : 1u); }
    // The focus encoder samples of the sweep.
    const std::vector<std::uint32_t>& Samples() const { return m_samples; }
    double FocusAtLine(std::uint32_t line) const;

  private:
    void RenderLine(std::uint32_t line, std::vector<std::uint8_t>& out) const;

    Setup m_setup;
    LineExposure m_exposure;
    std::uint64_t m_readyAt;
    std::uint32_t m_pixels = 0;
    std::array<std::vector<float>, 3> m_densities; // the film line, per layer (infrared in 0)
    std::vector<std::uint32_t> m_samples;
    std::int64_t m_cachedLine = -1;
    std::vector<std::uint8_t> m_cache;
};

} // namespace scannersim
