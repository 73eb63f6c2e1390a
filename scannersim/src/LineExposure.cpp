#include "LineExposure.h"

#include <algorithm>
#include <cmath>

namespace scannersim
{
namespace
{

constexpr double kDensityStep = 1.0 / 512.0;
constexpr int kTransmissionEntries = 4096; // densities 0 to 8

float Transmission(float density)
{
    static const std::vector<float> table = []
    {
        std::vector<float> t(kTransmissionEntries);
        for (int i = 0; i < kTransmissionEntries; ++i)
            t[std::size_t(i)] = float(std::pow(10.0, -i * kDensityStep));
        return t;
    }();
    const int index =
        std::clamp(int(density * (1.0f / float(kDensityStep)) + 0.5f), 0, kTransmissionEntries - 1);
    return table[std::size_t(index)];
}

} // namespace

LineExposure::LineExposure(const Setup& setup) : m_pixels(setup.pixels), m_tables(setup.tables)
{
    const CcdModel& ccd = *setup.ccd;
    const int bin = std::max(setup.bin, 1);
    for (int layer = 0; layer < kLayers; ++layer)
    {
        // The infrared layer has its own lamp and log register, and no converter gain.
        const bool infrared = layer == 3;
        const std::uint32_t log = setup.timings[std::size_t(4 + layer)];
        const double integration = setup.timings[9] > log ? double(setup.timings[9] - log) : 0.0;
        const int converter = infrared ? 1 : layer;
        const bool lit = setup.millivolt > 0 && (!infrared || setup.infraredLamp);
        const double light =
            lit ? CcdModel::Light(setup.millivolt,
                                  infrared ? 0 : setup.gains[std::size_t(converter)] & 0xFFFF, infrared)
                : 0.0;
        const double dark = CcdModel::DarkLevel(
            infrared ? 0 : setup.gains[std::size_t(3 + converter)] & 0xFFFF, setup.linePeriod);
        auto& darkRow = m_dark[std::size_t(layer)];
        auto& responseRow = m_response[std::size_t(layer)];
        darkRow.resize(m_pixels);
        responseRow.resize(m_pixels);
        for (std::uint32_t j = 0; j < m_pixels; ++j)
        {
            double darkSum = 0.0;
            double responseSum = 0.0;
            for (int k = 0; k < bin; ++k)
            {
                const int x = setup.firstPixel + int(j) * bin + k;
                const double through = setup.open && setup.open(x) ? 1.0 : ccd.Transmission(x);
                darkSum += dark + ccd.Dsnu(layer, x);
                responseSum += integration * light * ccd.Prnu(layer, x) * through;
            }
            darkRow[j] = float(darkSum / bin);
            responseRow[j] = float(responseSum / bin);
        }
    }
}

std::uint16_t LineExposure::Raw(int layer, std::uint32_t j, float density) const
{
    const auto l = std::size_t(layer);
    const float level = m_dark[l][j] + m_response[l][j] * Transmission(density);
    return std::uint16_t(std::clamp(level, 0.0f, 4095.0f));
}

std::uint32_t LineExposure::Pack(std::uint32_t j, std::uint16_t red, std::uint16_t green,
                                 std::uint16_t blue) const
{
    const SramTables* tables = m_tables.get();
    if (!tables)
        return 0;
    const std::uint16_t raw[3] = {red, green, blue};
    std::uint32_t out[3];
    for (std::size_t c = 0; c < 3; ++c)
    {
        // Each pixel's black level first, then the colour's table (the third one holds quarter values).
        const auto& black = (*tables)[4 + c];
        int level = raw[c];
        if (j < black.size())
            level = std::max(0, level - int(black[j]));
        const auto& lut = (*tables)[c];
        const std::uint16_t value = std::size_t(level) < lut.size() ? lut[std::size_t(level)] : 0;
        out[c] = c < 2 ? std::uint32_t(value >> 6) : std::uint32_t(value >> 4);
    }
    return (out[0] << 22) | (out[1] << 12) | (out[2] & 0xFFF);
}

} // namespace scannersim
