#pragma once
// How one acquisition's line turns film densities into the scanner's output, on the CCD model:
// for each pixel of the line (a bin of CCD pixels) its dark level and its response to light, both
// averaged over the bin once per acquisition; then the film's transmission, the 12-bit clip, the
// black-level tables and the colour look-up tables for the packed 10/10/12-bit words, and the top
// 8 bits for the infrared bytes. The carrier lets the full light through its film window only,
// and through the openings over the film's edge codes.

#include <scannersim/CcdModel.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace scannersim
{

// The six SRAM tables: colour look-up tables 0 to 2, black-level tables 4 to 6 (3 unused).
using SramTables = std::array<std::vector<std::uint16_t>, 7>;

class LineExposure
{
  public:
    static constexpr int kLayers = 4; // red, green, blue, infrared

    struct Setup
    {
        const CcdModel* ccd = nullptr;
        int firstPixel = 0; // CCD pixel of the line's first pixel
        int bin = 1;        // CCD pixels a line pixel gathers
        std::uint32_t pixels = 0;
        std::array<std::uint32_t, 6> gains{};    // gain codes R, G, B, offset codes R, G, B
        std::array<std::uint32_t, 10> timings{}; // integration: TgF less each layer's log register
        std::uint32_t linePeriod = 0;            // microseconds, for the dark current
        std::uint32_t millivolt = 0;             // the lamp as it lights the film (0: dark)
        bool infraredLamp = false;
        std::array<double, 3> blackShift{}; // levels the colour converters' black moves by
        std::shared_ptr<const SramTables> tables;
        // CCD pixels where the carrier lets the full light through besides its window.
        std::function<bool(int)> open;
    };

    LineExposure() = default;
    explicit LineExposure(const Setup& setup);

    std::uint32_t Pixels() const { return m_pixels; }
    // 12-bit level of a layer at line pixel j behind film of this density.
    std::uint16_t Raw(int layer, std::uint32_t j, float density) const;
    // The packed word of line pixel j from its three raw levels.
    std::uint32_t Pack(std::uint32_t j, std::uint16_t red, std::uint16_t green, std::uint16_t blue) const;
    static std::uint8_t Infrared(std::uint16_t raw) { return std::uint8_t(std::min<int>(raw >> 4, 255)); }

    // What the last colour lines gave at each pixel: the film's density changes slowly along a column,
    // so a pixel's word bits are mostly those of the line before. Kept by the caller for one exposure.
    struct ColourMemo
    {
        std::array<std::vector<std::int32_t>, 3> index; // transmission entry of each colour and pixel
        std::array<std::vector<std::uint32_t>, 3> bits; // its word bits
        std::vector<std::int32_t> green;                // its green 12-bit level
        std::vector<std::uint8_t> changed;              // groups of pixels whose entries changed
    };

    // A whole line at once, as Raw and Pack give it pixel by pixel: the packed words (little-endian,
    // four bytes a pixel) behind the three layers' densities, and the infrared bytes.
    void ColourLine(const float* red, const float* green, const float* blue, std::uint8_t* out,
                    ColourMemo& memo) const;
    void InfraredLine(const float* infrared, std::uint8_t* out) const;
    // The sum of a layer's 12-bit levels along a line.
    std::uint64_t LevelSum(int layer, const float* densities) const;
    // The sum of the green levels of the line ColourLine last drew with this memo, as LevelSum gives it;
    // none without the tables, as ColourLine then draws nothing.
    bool GreenLevelSum(const ColourMemo& memo, std::uint64_t& sum) const;

  private:
    void PrepareLines();

    std::uint32_t m_pixels = 0;
    std::array<std::vector<float>, kLayers> m_dark;     // dark level of each line pixel
    std::array<std::vector<float>, kLayers> m_response; // light at full transmission of film
    std::shared_ptr<const SramTables> m_tables;
    // For whole lines: each colour's black level at each pixel (0 past its table), and its word bits
    // for each 12-bit level (its table's value shifted into place, 0 past the table).
    std::array<std::vector<std::int32_t>, 3> m_black;
    std::array<std::vector<std::uint32_t>, 3> m_bits;
};

} // namespace scannersim
