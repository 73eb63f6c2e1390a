#pragma once
// Paints what a prescan sees of a film: the film base, the pictures with
// their densities, the open gate past the film's end, and sensor noise.

#include "prescanstrip/Density.h"
#include "prescanstrip/PrescanStrip.h"

#include <cstdint>

namespace prescanstrip
{

// One exposed picture. Rows may be fractional (edges blend by coverage) and
// may lie partly off the strip (a picture cut by the strip's end).
struct Frame
{
    double begin = 0.0;
    double length = 0.0;
    Density density;      // mean density of the picture
    double texture = 0.0; // density swing of the picture's content around its mean
    // Rows over which each edge ramps from the base to the picture, centred on
    // the edge: a prescan never resolves the frame line sharply.
    double softness = 0.0;
};

// Columns across the film that the pictures cover.
struct ImageBand
{
    int firstColumn = 0;
    int columnCount = 0;
};

// Share of row [row, row + 1) that a picture covers: 0 outside it, 1 inside.
double frameCoverage(const Frame& frame, int row);
// First and last row (exclusive) a picture reaches, soft edges included.
double frameReachBegin(const Frame& frame);
double frameReachEnd(const Frame& frame);
// Density of a picture at a pixel of its band: its mean plus its content.
Density pictureDensity(const Frame& frame, const ImageBand& band, int row, int column);
// Layer by layer, under covered by over for the given share.
Density blendDensity(const Density& under, const Density& over, double coverage);

class PrescanStripPainter
{
  public:
    explicit PrescanStripPainter(PrescanStrip& strip) : m_strip(strip) {}

    // Film base over the whole strip.
    void paintFilmBase(const Density& base);
    // Rows from fromRow on: no film in the gate (density 0).
    void paintOpenGate(int fromRow);
    void paintFrame(const Frame& frame, const ImageBand& band);
    // Gaussian noise of sigma sample levels on every layer, repeatable from seed.
    void addNoise(double sigma, uint32_t seed);

  private:
    PrescanStrip& m_strip;
};

} // namespace prescanstrip
