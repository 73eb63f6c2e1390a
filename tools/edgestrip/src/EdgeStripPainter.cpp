/*
 * Draws tracks, codes and frame barcodes on a strip it refers to, then can degrade the picture
 * with noise, blur and clipping. Shapes end up in paintRows, which handles fractional rows and
 * slanted tracks. paintTracks has to come before paintCode: it lays the clear base over the full
 * height, wiping the track columns, and paintCode relies on that base for its 0 bits.
 */
#include "edgestrip/EdgeStripPainter.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cmath>

namespace edgestrip
{

namespace
{

// A code on the clock track is one exposed mark of 5 cells of lead-in, the
// bits alternating clear and exposed from a clear cell, and 3 cells of tail;
// the longer lead-in tells the reading direction. Data 1 bits are exposed cells.
constexpr double LEAD_CELLS = 5.0;
constexpr double TAIL_CELLS = 3.0;
constexpr Layer ALL_LAYERS[] = {Layer::Red, Layer::Green, Layer::Blue};
// The noise's own sequence of a seed.
constexpr std::uint64_t NOISE_STREAM = 0x45444745ull;

} // namespace

// Fifteen bits at a period of 5 rows take (5 + 15 + 3) * 5 = 115 rows.
double EdgeStripPainter::codeLength(int bitCount, double period)
{
    return (LEAD_CELLS + double(bitCount) + TAIL_CELLS) * period;
}

// Paints the half-open span from..to, clipped to the strip's rows; columns outside are dropped by
// setValue. The left column slides from x0Top to x0Bottom down the strip, which gives a slanted
// track.
void EdgeStripPainter::paintRows(double from, double to, double x0Top, double x0Bottom, int columns,
                                 Layer layer, double level)
{
    const int first = std::max(int(std::floor(from)), 0);
    const int last = std::min(int(std::ceil(to)), m_strip.height());
    for (int y = first; y < last; ++y)
    {
        // Share of row y inside the span, used as blend weight: a span from 2.5 to 4.25 covers row
        // 2 by 0.5, row 3 fully and row 4 by 0.25.
        const double coverage = std::min(to, double(y + 1)) - std::max(from, double(y));
        if (coverage <= 0.0)
            continue;
        const double t = m_strip.height() > 0 ? double(y) / double(m_strip.height()) : 0.0;
        const int x0 = int(std::lround((1.0 - t) * x0Top + t * x0Bottom));
        for (int x = x0; x < x0 + columns; ++x)
        {
            const double current = m_strip.value(x, y, layer);
            m_strip.setValue(x, y, layer, current + (level - current) * coverage);
        }
    }
}

void EdgeStripPainter::paintTracks(const TrackGeometry& g)
{
    const double h = m_strip.height();
    const int w = g.trackWidth;
    // The interface is the line between the two tracks: on the left side data lies left of it and
    // the clock right, on the other side the reverse.
    const bool left = g.side == Side::Left;
    const double dataTop = left ? g.interfaceTop - w : g.interfaceTop;
    const double dataBottom = left ? g.interfaceBottom - w : g.interfaceBottom;
    const double clockTop = left ? g.interfaceTop : g.interfaceTop - w;
    const double clockBottom = left ? g.interfaceBottom : g.interfaceBottom - w;
    paintRows(0.0, h, dataTop, dataBottom, w, g.layer, g.high);
    paintRows(0.0, h, clockTop, clockBottom, w, g.layer, g.high);
}

// startRow is the code's topmost row in both directions; reversed only mirrors the cells within
// the code's length.
void EdgeStripPainter::paintCode(const TrackGeometry& g, double startRow, const std::vector<uint8_t>& bits)
{
    // Gives the number of clear clock cells as edges / 2: 15 bits make 8, at cells 5, 7 and so on
    // to 19, so the last data cell is clear and the tail starts exposed.
    const int edges = int(bits.size()) + 1;
    const double p = g.period;
    const double length = codeLength(int(bits.size()), p);
    const int w = g.trackWidth;
    const bool left = g.side == Side::Left;
    const double clockShift = left ? 0.0 : -w;
    const double dataShift = left ? -w : 0.0;

    // Reading coordinate u (cells from the lead-in) to rows, both directions.
    auto paintCell = [&](double u0, double u1, double shift, double level)
    {
        // With startRow 100 and length 115, u from 25 to 30 covers rows 125 to 130 forward and 185
        // to 190 reversed.
        const double from = g.reversed ? startRow + length - u1 : startRow + u0;
        const double to = g.reversed ? startRow + length - u0 : startRow + u1;
        paintRows(from, to, g.interfaceTop + shift, g.interfaceBottom + shift, w, g.layer, level);
    };
    // The whole clock mark goes down first, and the clear cells are then cut out of it; the other
    // order would cover them.
    paintCell(0.0, length, clockShift, g.low);
    for (int cell = 0; cell < edges / 2; ++cell)
    {
        const double u = (LEAD_CELLS + 2.0 * cell) * p;
        paintCell(u, u + p, clockShift, g.high);
    }
    for (size_t i = 0; i < bits.size(); ++i)
    {
        if (!bits[i])
            continue;
        const double u = (LEAD_CELLS + double(i)) * p;
        paintCell(u, u + p, dataShift, g.low);
    }
}

void EdgeStripPainter::paintFrameCode(const FrameCodeGeometry& g, double centreRow,
                                      const std::array<uint8_t, FRAME_CODE_ELEMENTS>& elements)
{
    // The total is needed before painting, since the barcode is centred on centreRow and its
    // length depends on how many elements are wide.
    double total = 0.0;
    for (uint8_t e : elements)
        total += e ? g.wide : g.narrow;
    double u = 0.0;
    for (int i = 0; i < FRAME_CODE_ELEMENTS; ++i)
    {
        const double size = elements[size_t(i)] ? g.wide : g.narrow;
        // Elements alternate bar and space, starting with a bar.
        if (i % 2 == 0)
        {
            const double from = g.reversed ? centreRow + total / 2 - (u + size) : centreRow - total / 2 + u;
            // The same column at top and bottom keeps the barcode straight. Spaces are not painted
            // and show whatever is already there.
            paintRows(from, from + size, g.firstColumn, g.firstColumn, g.columns, g.layer, g.low);
        }
        u += size;
    }
}

void EdgeStripPainter::addNoise(double sigma, uint32_t seed)
{
    platform::SeededRandom random(seed, NOISE_STREAM);
    // The loop order is part of the result: each layer of each pixel takes the next draw, so
    // reordering the loops changes the picture a seed gives.
    for (int y = 0; y < m_strip.height(); ++y)
        for (int x = 0; x < m_strip.width(); ++x)
            for (Layer layer : ALL_LAYERS)
                m_strip.setValue(x, y, layer, m_strip.value(x, y, layer) + sigma * random.normal());
}

// Box blur in two passes per layer, along rows and then along columns of the result. A radius of 0
// or less changes nothing.
void EdgeStripPainter::blur(int radius)
{
    if (radius <= 0)
        return;
    const int w = m_strip.width(), h = m_strip.height();
    std::vector<double> line;
    for (Layer layer : ALL_LAYERS)
    {
        line.resize(size_t(std::max(w, h)));
        for (int y = 0; y < h; ++y)
        {
            // The means are taken from this copy, because setValue overwrites pixels that later
            // windows still need.
            for (int x = 0; x < w; ++x)
                line[size_t(x)] = m_strip.value(x, y, layer);
            for (int x = 0; x < w; ++x)
            {
                double sum = 0.0;
                int count = 0;
                // The window shrinks at the borders, and count follows it: with radius 2, x = 0
                // averages three pixels if the strip is that wide.
                for (int k = std::max(x - radius, 0); k <= std::min(x + radius, w - 1); ++k, ++count)
                    sum += line[size_t(k)];
                m_strip.setValue(x, y, layer, sum / count);
            }
        }
        for (int x = 0; x < w; ++x)
        {
            for (int y = 0; y < h; ++y)
                line[size_t(y)] = m_strip.value(x, y, layer);
            for (int y = 0; y < h; ++y)
            {
                double sum = 0.0;
                int count = 0;
                for (int k = std::max(y - radius, 0); k <= std::min(y + radius, h - 1); ++k, ++count)
                    sum += line[size_t(k)];
                m_strip.setValue(x, y, layer, sum / count);
            }
        }
    }
}

void EdgeStripPainter::clip(uint32_t low, uint32_t high)
{
    for (int y = 0; y < m_strip.height(); ++y)
        for (int x = 0; x < m_strip.width(); ++x)
            for (Layer layer : ALL_LAYERS)
                m_strip.setValue(
                    x, y, layer,
                    std::clamp(m_strip.value(x, y, layer), std::min(low, high), std::max(low, high)));
}

} // namespace edgestrip
