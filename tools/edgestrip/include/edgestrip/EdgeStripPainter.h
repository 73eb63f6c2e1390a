#pragma once
// Paints edge barcodes onto a strip: DX and APS codes as a clock track and a
// data track side by side, the 13-element frame-number barcode, and the
// defects of a real scan (noise, blur, clipping).

#include "edgestrip/EdgeStrip.h"

#include <array>
#include <cstdint>
#include <vector>

namespace edgestrip
{

enum class Side
{
    Left,
    Right
};

// Track pair of one film edge. The data track lies towards the border, the
// clock track towards the image; interface is the first clock column seen
// from the border (it may drift linearly from the top row to the last row).
struct TrackGeometry
{
    Side side = Side::Left;
    double interfaceTop = 30;
    double interfaceBottom = 30;
    int trackWidth = 12;
    Layer layer = Layer::Green;
    uint32_t low = 150;    // exposed marks of both tracks (dense on the scan)
    uint32_t high = 850;   // film base between marks
    double period = 5.0;   // rows per clock cell
    bool reversed = false; // codes read towards decreasing rows
};

// Band of the frame-number barcode (short DX codes). Its elements are about one
// and two DX clock cells long (cells of 5 rows by default), so the code fills most
// of the 26 cells read beside each short DX code; elements shorter than a cell
// blur away in the reading.
struct FrameCodeGeometry
{
    int firstColumn = 0;
    int columns = 12;
    Layer layer = Layer::Green;
    uint32_t low = 150; // bars
    uint32_t high = 850;
    double narrow = 6.0; // rows
    double wide = 12.0;
    bool reversed = false;
};

class EdgeStripPainter
{
  public:
    static constexpr int FRAME_CODE_ELEMENTS = 13;

    explicit EdgeStripPainter(EdgeStrip& strip) : m_strip(strip) {}

    // Rows that a code of bitCount bits covers: lead-in, clock run and tail.
    static double codeLength(int bitCount, double period);

    // Background levels of both tracks along the whole strip.
    void paintTracks(const TrackGeometry& geometry);
    // One code whose lead-in begins at startRow (its lowest row whichever the direction);
    // bits in reading order.
    void paintCode(const TrackGeometry& geometry, double startRow, const std::vector<uint8_t>& bits);
    // Thirteen elements alternating bar and space, wide for 1, centred on centreRow.
    void paintFrameCode(const FrameCodeGeometry& geometry, double centreRow,
                        const std::array<uint8_t, FRAME_CODE_ELEMENTS>& elements);

    // Gaussian noise of sigma levels on every layer, repeatable from seed.
    void addNoise(double sigma, uint32_t seed);
    // Box blur of the given radius across rows and columns.
    void blur(int radius);
    // Every layer value clamped into low..high (a saturated or crushed scan).
    void clip(uint32_t low, uint32_t high);

  private:
    // Blends level over rows [from, to) of columns [x0, x1) by row coverage.
    void paintRows(double from, double to, double x0Top, double x0Bottom, int columns, Layer layer,
                   double level);

    EdgeStrip& m_strip;
};

} // namespace edgestrip
