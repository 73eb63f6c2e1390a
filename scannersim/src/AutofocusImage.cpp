/*
 * Simulates the image of a focus sweep over one film line that stands still. The constructor reads
 * that line's densities once and lists the sweep's encoder samples. Read turns byte offsets into
 * line numbers, and RenderLine blurs the stored densities by each line's distance from best focus
 * before exposing them. FocusAtLine serves both the samples and the blur, so the two agree.
 */
#include "AutofocusImage.h"

#include "PhotoScanRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace scannersim
{
namespace
{

// A box blur of the given radius, by running sums; the ends repeat the edge values.
void Blur(const std::vector<float>& in, int radius, std::vector<float>& out)
{
    const int n = int(in.size());
    out.resize(in.size());
    if (radius <= 0 || n == 0)
    {
        out = in;
        return;
    }
    // Entry i holds the sum of the first i values, so a window costs one subtraction whatever its
    // radius.
    std::vector<double> sums(std::size_t(n) + 1, 0.0);
    for (int i = 0; i < n; ++i)
        sums[std::size_t(i) + 1] = sums[std::size_t(i)] + in[std::size_t(i)];
    for (int i = 0; i < n; ++i)
    {
        const int a = std::max(0, i - radius);
        const int b = std::min(n, i + radius + 1);
        // The window is clipped at the ends and divided by what is left: with radius 2, pixel 0
        // averages pixels 0 to 2 and divides by 3.
        out[std::size_t(i)] = float((sums[std::size_t(b)] - sums[std::size_t(a)]) / (b - a));
    }
}

} // namespace

AutofocusImage::AutofocusImage(const Setup& setup, std::uint64_t readyAtMs)
    : m_setup(setup), m_readyAt(readyAtMs)
{
    m_pixels = PixelsPerLine(setup.timings, 1);
    const int first = int(setup.timings[2]);
    LineExposure::Setup exposure = setup.exposure;
    exposure.firstPixel = first;
    exposure.bin = 1;
    exposure.pixels = m_pixels;
    exposure.timings = setup.timings;
    if (setup.film)
        exposure.open = [film = setup.film](int pixel) { return film->opensCarrier(pixel); };
    m_exposure = LineExposure(exposure);
    const film::RowGrid grid{first + 0.5, 1.0, int(m_pixels)};
    static constexpr int kRowTops[3] = {16, 8, 0};
    const int layers = setup.channel == 0 ? 3 : 1;
    for (int layer = 0; layer < layers; ++layer)
    {
        auto& row = m_densities[std::size_t(layer)];
        row.assign(m_pixels, 0.0f);
        if (!setup.film)
            continue;
        const film::Layer seen = setup.channel == 0 ? film::Layer(layer) : film::Layer::Infrared;
        const double along =
            double(setup.carriage) - setup.filmOffset - (setup.channel == 0 ? kRowTops[layer] : 0);
        setup.film->row(seen, along, grid, row.data());
    }
    const std::uint64_t imageBytes = std::uint64_t(setup.lines) * BytesPerLine();
    // At least 1, as a step of zero would never end the loop below; a spacing of 2048 gives a
    // sample every 8192 bytes.
    const std::uint64_t every = 4ull * std::max<std::uint32_t>(setup.spacing, 1);
    for (std::uint64_t at = 0; at < imageBytes; at += every)
    {
        const auto line = std::uint32_t(std::min<std::uint64_t>(at / BytesPerLine(), setup.lines - 1));
        // Rounding can reach 250 (from 249.6), which the remainder wraps to 0.
        m_samples.push_back(std::uint32_t(std::lround(FocusAtLine(line))) % kFocusSteps);
    }
}

double AutofocusImage::FocusAtLine(std::uint32_t line) const
{
    const double swept = m_setup.lines ? double(line) * kFocusSteps / m_setup.lines : 0.0;
    return std::fmod(m_setup.focusStart + swept, double(kFocusSteps));
}

std::uint64_t AutofocusImage::Total(int channel) const
{
    if ((channel & 1) != m_setup.channel)
        return 0;
    return kTrailer + std::uint64_t(m_setup.lines) * BytesPerLine();
}

std::uint64_t AutofocusImage::Acquired(int channel, std::uint64_t nowMs) const
{
    return Done(nowMs) ? Total(channel) : 0;
}

void AutofocusImage::RenderLine(std::uint32_t line, std::vector<std::uint8_t>& out) const
{
    // Distance to the best focus round the circular encoder.
    double distance = std::abs(FocusAtLine(line) - m_setup.bestFocus);
    // The shorter way round: counts 245 and 5 are 240 apart one way but 10 the other, giving a
    // blur radius of 10.
    distance = std::min(distance, kFocusSteps - distance);
    const int radius = int(std::lround(distance * kBlurPerCount));
    out.assign(BytesPerLine(), 0);
    std::array<std::vector<float>, 3> blurred;
    if (m_setup.channel != 0)
    {
        Blur(m_densities[0], radius, blurred[0]);
        for (std::uint32_t j = 0; j < m_pixels; ++j)
            out[j] = LineExposure::Infrared(m_exposure.Raw(3, j, blurred[0][j]));
        return;
    }
    for (int layer = 0; layer < 3; ++layer)
        Blur(m_densities[std::size_t(layer)], radius, blurred[std::size_t(layer)]);
    for (std::uint32_t j = 0; j < m_pixels; ++j)
    {
        const std::uint32_t word =
            m_exposure.Pack(j, m_exposure.Raw(0, j, blurred[0][j]), m_exposure.Raw(1, j, blurred[1][j]),
                            m_exposure.Raw(2, j, blurred[2][j]));
        // Low byte first, whatever the host's byte order.
        for (int b = 0; b < 4; ++b)
            out[4 * j + std::size_t(b)] = std::uint8_t(word >> (8 * b));
    }
}

void AutofocusImage::Read(int channel, std::uint64_t offset, std::uint32_t length, std::uint8_t* out)
{
    // Zeros stay wherever no image is copied: the other channel, the trailer and anything past the
    // end.
    std::memset(out, 0, length);
    if ((channel & 1) != m_setup.channel || BytesPerLine() == 0)
        return;
    const std::uint64_t imageBytes = std::uint64_t(m_setup.lines) * BytesPerLine();
    std::uint32_t done = 0;
    while (done < length && offset + done < imageBytes)
    {
        const std::uint64_t at = offset + done;
        const auto line = std::uint32_t(at / BytesPerLine());
        // A line's pixels depend only on what the constructor fixed, so the cached line never goes
        // stale; the initial -1 matches no line.
        if (m_cachedLine != line)
        {
            RenderLine(line, m_cache);
            m_cachedLine = line;
        }
        const std::uint64_t within = at % BytesPerLine();
        const auto count = std::uint32_t(std::min<std::uint64_t>(BytesPerLine() - within, length - done));
        std::memcpy(out + done, m_cache.data() + within, count);
        done += count;
    }
}

} // namespace scannersim
