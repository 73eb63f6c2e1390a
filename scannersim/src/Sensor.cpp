/*
 * Models the path from film density to output words. The constructor draws a fixed response and
 * dark offset for each layer and pixel; MakeExposure reduces the register settings to one scale
 * and one dark level per layer; Raw combines both with the film's transmission into a 12-bit
 * level; Pack then applies the tables carried by the exposure. After construction the sensor's own
 * data is only read.
 */
#include "Sensor.h"

#include <algorithm>
#include <cmath>

namespace scannersim
{
namespace
{

constexpr double kDensityStep = 1.0 / 512.0;
constexpr int kTransmissionEntries = 4096; // densities 0 to 8

const std::vector<float>& TransmissionTable()
{
    // Built once, on first use; entry i is the transmission at density i / 512.
    static const std::vector<float> table = []
    {
        std::vector<float> t(kTransmissionEntries);
        for (int i = 0; i < kTransmissionEntries; ++i)
            t[std::size_t(i)] = float(std::pow(10.0, -i * kDensityStep));
        return t;
    }();
    return table;
}

float Transmission(float density)
{
    // Rounds to the nearest step: density 0.3 is 153.6 steps, so entry 154, about 0.50. Negative
    // densities count as clear film, and those past the table take its last entry.
    const int index = std::clamp(int(density * (1.0 / kDensityStep) + 0.5f), 0, kTransmissionEntries - 1);
    return TransmissionTable()[std::size_t(index)];
}

// One splitmix64 step, of which the upper 32 bits are returned; the caller's state advances on
// each call.
std::uint32_t Splitmix(std::uint64_t& state)
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint32_t((z ^ (z >> 31)) >> 32);
}

} // namespace

Sensor::Sensor(std::uint32_t seed)
    : m_response(std::size_t(kLayers) * kPixels), m_darkOffset(std::size_t(kLayers) * kPixels)
{
    // The same seed gives the same sensor. Response and offset are drawn alternately from one
    // sequence, so an added or reordered draw changes the values that follow.
    std::uint64_t state = (std::uint64_t(seed) << 32) | 0x5EED;
    for (std::size_t i = 0; i < m_response.size(); ++i)
    {
        // Within 3 % of unity, and a few levels of dark signal either way.
        m_response[i] = float(0.97 + 0.06 * (Splitmix(state) / 4294967296.0));
        m_darkOffset[i] = float(-3.0 + 6.0 * (Splitmix(state) / 4294967296.0));
    }
}

double Sensor::Response(int layer, int pixel) const
{
    if (layer < 0 || layer >= kLayers || pixel < 0 || pixel >= kPixels)
        return 1.0;
    return m_response[std::size_t(layer) * kPixels + std::size_t(pixel)];
}

double Sensor::DarkOffset(int layer, int pixel) const
{
    if (layer < 0 || layer >= kLayers || pixel < 0 || pixel >= kPixels)
        return 0.0;
    return m_darkOffset[std::size_t(layer) * kPixels + std::size_t(pixel)];
}

Sensor::Exposure Sensor::MakeExposure(double light, const std::array<std::uint32_t, 6>& gains,
                                      const std::array<std::uint32_t, 10>& timings,
                                      std::shared_ptr<const SramTables> tables)
{
    Exposure exposure;
    for (int layer = 0; layer < kLayers; ++layer)
    {
        // The same light model as the line sums of the simulation mode: integration is the tail of the
        // line from the layer's log register to TgF; the infrared layer follows its own register and the
        // green converter.
        const int converter = layer < 3 ? layer : 1;
        const std::uint32_t log = timings[std::size_t(4 + layer)];
        // The comparison keeps the unsigned subtraction from wrapping when the log register lies
        // past the end of the line.
        const double integration = timings[9] > log ? double(timings[9] - log) : 0.0;
        // Gain is in hundredths, with 0 taken as 1. With light 1, an integration of 500 and a gain
        // of 200, the scale is 500 * 0.4 * 2 = 400.
        const std::uint32_t gain = gains[std::size_t(converter)] & 0xFFFF;
        // The low 16 bits are signed: 0xFFEC is -20, which lowers the dark level from 30 to 20.
        const auto offset = std::int16_t(gains[std::size_t(3 + converter)] & 0xFFFF);
        exposure.scale[std::size_t(layer)] = integration * 0.4 * light * (gain ? gain / 100.0 : 1.0);
        exposure.dark[std::size_t(layer)] = kDarkLevel + offset / 2.0;
    }
    exposure.tables = std::move(tables);
    return exposure;
}

std::uint16_t Sensor::Raw(const Exposure& exposure, int layer, int pixel, float density) const
{
    // Only the pixel is clamped; the layer must already be 0 to 3.
    const std::size_t at = std::size_t(layer) * kPixels + std::size_t(std::clamp(pixel, 0, kPixels - 1));
    // The dark terms do not depend on light, so a scale of 0 leaves the dark level alone. With
    // dark 30, no pixel offset, scale 400, unit response and transmission 0.5, the level is 230.
    const double level = exposure.dark[std::size_t(layer)] + m_darkOffset[at] +
                         exposure.scale[std::size_t(layer)] * m_response[at] * Transmission(density);
    return std::uint16_t(std::clamp(level, 0.0, 4095.0));
}

std::uint32_t Sensor::Pack(const Exposure& exposure, int linePixel, std::uint16_t red, std::uint16_t green,
                           std::uint16_t blue)
{
    const SramTables* tables = exposure.tables.get();
    if (!tables)
        return 0;
    const std::uint16_t raw[3] = {red, green, blue};
    std::uint32_t out[3];
    for (std::size_t c = 0; c < 3; ++c)
    {
        const auto& black = (*tables)[4 + c];
        int level = raw[c];
        // Pixels beyond the black table go uncorrected. A raw level of 230 with a black entry of
        // 50 becomes 180, and the floor at 0 keeps the index below valid.
        if (linePixel >= 0 && std::size_t(linePixel) < black.size())
            level = std::max(0, level - int(black[std::size_t(linePixel)]));
        const auto& lut = (*tables)[c];
        const std::uint16_t value = std::size_t(level) < lut.size() ? lut[std::size_t(level)] : 0;
        // The third colour's table holds quarter values: its 12-bit field carries them whole.
        out[c] = c < 2 ? std::uint32_t(value >> 6) : std::uint32_t(value >> 4);
    }
    // Red fills the top 10 bits, green the next 10 and blue the low 12.
    return (out[0] << 22) | (out[1] << 12) | (out[2] & 0xFFF);
}

} // namespace scannersim
