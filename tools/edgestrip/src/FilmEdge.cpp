/*
 * Lays out a whole film edge on a strip: the tracks first, then as many codes as fit, numbered in
 * reading order. Both functions collect start rows from the top down, turn them round for a
 * reversed film, and then count frames along that order. They return the rows of the codes they
 * painted, which lets a caller match decoded codes to positions.
 */
#include "edgestrip/FilmEdge.h"

#include "edgestrip/EdgeCodes.h"

#include <algorithm>
#include <cmath>

namespace edgestrip
{

namespace
{

// Lowest start row for an APS DX code; a smaller firstDxRow is raised to this.
constexpr double APS_FID_ROWS = 1300;

// Row order to reading order: a reversed film is read from its last rows.
std::vector<double> readingOrder(std::vector<double> rows, bool reversed)
{
    if (reversed)
        return {rows.rbegin(), rows.rend()};
    return rows;
}

} // namespace

std::vector<double> paintFilm135(EdgeStripPainter& painter, int stripWidth, int stripHeight,
                                 const Film135& film)
{
    painter.paintTracks(film.track);
    const int bitCount = film.shortCodes ? 15 : 23;
    const double length = EdgeStripPainter::codeLength(bitCount, film.track.period);

    std::vector<double> rows;
    // One code per half frame, as long as the code and one more cell fit. halfFrameRows must be
    // positive for the loop to end.
    for (double row = film.firstRow; row + length + film.track.period < stripHeight;
         row += film.halfFrameRows)
        rows.push_back(row);
    const std::vector<double> order = readingOrder(rows, film.track.reversed);

    // A copy, because direction and column follow from the track and replace whatever the film's
    // frameCode holds.
    FrameCodeGeometry frameCode = film.frameCode;
    frameCode.reversed = film.track.reversed;
    // The frame-number barcode runs near the film's other edge.
    frameCode.firstColumn =
        film.track.side == Side::Left ? stripWidth - film.frameCodeOffset - 3 : film.frameCodeOffset - 10;

    // Position counted in half frames, so one step per code is enough: frame 5 with firstHalf
    // starts at 11.
    const int first = 2 * film.firstFrame + (film.firstHalf ? 1 : 0);
    for (size_t k = 0; k < order.size(); ++k)
    {
        const int halfFrames = first + int(k);
        // Floor, not integer division, because frames can be negative: -1 gives frame -1 with half
        // set, where division would give frame 0.
        const int frame = int(std::floor(halfFrames / 2.0));
        const bool half = halfFrames - 2 * frame == 1;
        if (!film.shortCodes)
        {
            // The long code carries the frame number itself, so no barcode is painted beside it.
            painter.paintCode(film.track, order[k],
                              longDxBits(film.productClass, film.specifier, frame, half));
            continue;
        }
        painter.paintCode(film.track, order[k], shortDxBits(film.productClass, film.specifier));
        unsigned value = 0;
        // A frame without a table entry still gets its DX code and its row in the result, just no
        // barcode.
        if (frameCodeValue(frame, half, value))
            painter.paintFrameCode(frameCode, order[k] + length / 2, frameCodeElements(value));
    }
    return order;
}

std::vector<double> paintFilmAps(EdgeStripPainter& painter, int stripHeight, const FilmAps& film)
{
    painter.paintTracks(film.track);
    std::vector<double> order;
    const double fidLength = EdgeStripPainter::codeLength(39, film.track.period);
    if (film.fidRow + fidLength < stripHeight)
    {
        painter.paintCode(film.track, film.fidRow, apsFidBits(film.filmId, film.frameCountCode));
        order.push_back(film.fidRow);
    }
    if (!film.withDxCodes)
        return order;

    const double length = EdgeStripPainter::codeLength(23, film.track.period);
    std::vector<double> rows;
    // frameRows must be positive for the loop to end.
    for (double row = std::max(film.firstDxRow, APS_FID_ROWS); row + length + film.track.period < stripHeight;
         row += film.frameRows)
        rows.push_back(row);
    const std::vector<double> dxOrder = readingOrder(rows, film.track.reversed);
    for (size_t k = 0; k < dxOrder.size(); ++k)
    {
        // One code per whole frame, so the half bit stays clear.
        painter.paintCode(film.track, dxOrder[k],
                          longDxBits(film.productClass, film.specifier, film.firstFrame + int(k), false));
        order.push_back(dxOrder[k]);
    }
    return order;
}

} // namespace edgestrip
