#pragma once
// Frame number of short DX codes, read from the 13-element barcode that the
// film carries near its opposite edge, level with each DX code.

#include "BarcodeTrack.h"
#include "StripView.h"
#include "filmcode/SDxCode.h"

#include <array>
#include <vector>

namespace dx
{

// Where a DX code's position starts after its frame barcode, and its length, in rows.
inline constexpr int DX_POSITION_SHIFT = 837;
inline constexpr int DX_POSITION_LENGTH = 200;

class FrameNumberBarcode
{
  public:
    static constexpr int ELEMENTS = 13;
    static constexpr int DEFAULT_OFFSET = 30;

    FrameNumberBarcode(const StripView& strip, const CBDecodes& codes, bool debug)
        : m_strip(strip), m_codes(codes), m_debug(debug)
    {
    }

    // Tries every band offset and reads the best one into result.
    void search(SDxCode& result) const;
    // Number of frame codes recorded at offset; final mode also fills result and logs.
    int readBand(int offset, SDxCode& result, bool final) const;

  private:
    struct Recorded
    {
        int frame;
        int half;
        int row;
    };

    void readProfile(int offset, int firstRow, int rows, bool beginTop, std::vector<double>& profile) const;
    bool findElements(const std::vector<int>& crossings, bool beginLeft,
                      std::array<int, ELEMENTS>& elements) const;
    // Index of the recorded code that gives the result; agreed tells whether a pair confirmed it.
    int confirm(const std::vector<Recorded>& recorded, bool& agreed) const;

    const StripView& m_strip;
    const CBDecodes& m_codes;
    bool m_debug;
};

// Crossings of the second derivative of a frame-code profile (one per bar edge).
std::vector<int> frameCodeCrossings(std::vector<double> profile);

} // namespace dx
