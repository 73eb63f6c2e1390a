#pragma once
// How the CCD line and its converters turn film densities into the scanner's output: a dark level
// per pixel (offset plus a small seeded DSNU), light through the film scaled by the lamp, the
// integration time, the gain and a seeded per-pixel response (PRNU), clipped to 12 bits; then the
// black-level tables and the colour look-up tables of the scanner's SRAM for the packed 10/10/12-bit
// words, and the top 8 bits for the infrared bytes. Black reads (lamp off or filter closed) give the
// dark levels, white reads (open gate) the pixel response: what calibration measures.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace scannersim
{

// The six SRAM tables: colour look-up tables 0 to 2, black-level tables 4 to 6 (3 unused).
using SramTables = std::array<std::vector<std::uint16_t>, 7>;

class Sensor
{
  public:
    static constexpr int kPixels = 8192;
    static constexpr int kLayers = 4; // red, green, blue, infrared
    static constexpr double kDarkLevel = 30.0;

    explicit Sensor(std::uint32_t seed);

    // The light and converter settings of one acquisition.
    struct Exposure
    {
        std::array<double, kLayers> scale{}; // raw level of fully clear film at a pixel of unit response
        std::array<double, kLayers> dark{};  // dark level before the pixel's own
        std::shared_ptr<const SramTables> tables;
    };

    // light: the lamp's output (0 when it is off, failed or the light path is closed).
    static Exposure MakeExposure(double light, const std::array<std::uint32_t, 6>& gains,
                                 const std::array<std::uint32_t, 10>& timings,
                                 std::shared_ptr<const SramTables> tables);

    // 12-bit level of a layer at CCD pixel `pixel` behind film of this density.
    std::uint16_t Raw(const Exposure& exposure, int layer, int pixel, float density) const;
    // The scanner's packed word of one line pixel from its three raw levels.
    static std::uint32_t Pack(const Exposure& exposure, int linePixel, std::uint16_t red, std::uint16_t green,
                              std::uint16_t blue);
    static std::uint8_t Infrared(std::uint16_t raw) { return std::uint8_t(raw >> 4); }

    double Response(int layer, int pixel) const;
    double DarkOffset(int layer, int pixel) const;

  private:
    std::vector<float> m_response; // layer * kPixels + pixel
    std::vector<float> m_darkOffset;
};

} // namespace scannersim
