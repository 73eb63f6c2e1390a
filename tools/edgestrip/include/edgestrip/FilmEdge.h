#pragma once
// Whole film edges: the codes a 135 or APS film carries along a strip.

#include "edgestrip/EdgeStripPainter.h"

#include <vector>

namespace edgestrip
{

struct Film135
{
    TrackGeometry track;
    int productClass = 19;
    int specifier = 5;
    bool shortCodes = false; // 15-bit codes with a separate frame-number barcode
    int firstFrame = 1;
    bool firstHalf = false;
    double firstRow = 120;       // lead-in row of the first code, lowest row
    double halfFrameRows = 264;  // one code per half frame
    int frameCodeOffset = 30;    // columns from the opposite border (short codes)
    FrameCodeGeometry frameCode; // columns and direction are set from the film
};

struct FilmAps
{
    TrackGeometry track;
    uint32_t filmId = 123456789;
    int frameCountCode = 2;
    double fidRow = 200;
    bool withDxCodes = true; // frame-numbered codes after the first 1300 rows
    int productClass = 19;
    int specifier = 5;
    int firstFrame = 1;
    double firstDxRow = 1400;
    double frameRows = 450;
};

// Paints the tracks and every code that fits; returns the lead-in rows of the codes,
// in the order the film is read.
std::vector<double> paintFilm135(EdgeStripPainter& painter, int stripWidth, int stripHeight,
                                 const Film135& film);
std::vector<double> paintFilmAps(EdgeStripPainter& painter, int stripHeight, const FilmAps& film);

} // namespace edgestrip
