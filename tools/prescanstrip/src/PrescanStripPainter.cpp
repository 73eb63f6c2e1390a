/*
 * Turns film frames into packed ten-bit samples on a strip, row by row. A frame's begin, length
 * and softness give each row a coverage from 0 to 1, which blends the frame's density over what
 * the strip already holds. Since paintFrame reads that back, the film base has to be painted
 * first, and overlapping frames stack in call order. Noise goes on last, or later painting would
 * cover it. Roll uses the same coverage and blend functions without the painter.
 */
#include "prescanstrip/PrescanStripPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/seeded_random.h"

namespace prescanstrip
{

namespace
{

uint32_t noisy(uint32_t sample, double noise)
{
    // The clamp comes before the cast because a negative double has no defined conversion to
    // unsigned, and it keeps the result within ten bits.
    return uint32_t(std::clamp(std::round(double(sample) + noise), 0.0, 1023.0));
}

double blend(double under, double over, double coverage)
{
    return under + (over - under) * coverage;
}

} // namespace

double frameReachBegin(const Frame& frame)
{
    return frame.begin - std::max(frame.softness, 0.0) / 2.0;
}

double frameReachEnd(const Frame& frame)
{
    return frame.begin + frame.length + std::max(frame.softness, 0.0) / 2.0;
}

double frameCoverage(const Frame& frame, int row)
{
    if (frame.softness > 0.0)
    {
        // Linear ramps centred on both edges, read at the middle of the row.
        const double middle = row + 0.5;
        // Coverage is 0.5 on the edge itself. With begin 10 and softness 4, row 8 reads (8.5 - 10)
        // / 4 + 0.5 = 0.125. A frame shorter than its softness never reaches 1.
        const double rising = (middle - frame.begin) / frame.softness + 0.5;
        const double falling = (frame.begin + frame.length - middle) / frame.softness + 0.5;
        return std::clamp(std::min(rising, falling), 0.0, 1.0);
    }
    // Hard edges use the overlap of the row with the frame: begin 5.5 gives row 5 a coverage of
    // 0.5. Rows outside come out negative and clamp to 0.
    const double covered =
        std::min(double(row + 1), frame.begin + frame.length) - std::max(double(row), frame.begin);
    return std::clamp(covered, 0.0, 1.0);
}

// Soft content: a few broad bands along the picture and a slope across it.
Density pictureDensity(const Frame& frame, const ImageBand& band, int row, int column)
{
    // Divides by the length, so callers must pass a frame longer than zero.
    const double along = (row + 0.5 - frame.begin) / frame.length;
    const double across = double(column - band.firstColumn) / std::max(band.columnCount, 1);
    return frame.density.plus(frame.texture *
                              std::sin(2.0 * std::numbers::pi * (1.5 * along + 0.5 * across)));
}

Density blendDensity(const Density& under, const Density& over, double coverage)
{
    return {blend(under.red, over.red, coverage), blend(under.green, over.green, coverage),
            blend(under.blue, over.blue, coverage)};
}

void PrescanStripPainter::paintFilmBase(const Density& base)
{
    for (int row = 0; row < m_strip.height(); ++row)
        for (int column = 0; column < m_strip.width(); ++column)
            m_strip.setDensity(row, column, base);
}

void PrescanStripPainter::paintOpenGate(int fromRow)
{
    for (int row = std::max(fromRow, 0); row < m_strip.height(); ++row)
        for (int column = 0; column < m_strip.width(); ++column)
            m_strip.setDensity(row, column, Density{});
}

void PrescanStripPainter::paintFrame(const Frame& frame, const ImageBand& band)
{
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(frame.length > 0.0) || !std::isfinite(frame.begin + frame.length))
        return;
    const double rows = m_strip.height();
    // Clamped as doubles before the cast, so a frame far off the strip cannot overflow an int.
    const int firstRow = int(std::clamp(std::floor(frameReachBegin(frame)), 0.0, rows));
    const int lastRow = int(std::clamp(std::ceil(frameReachEnd(frame)), 0.0, rows));
    const int firstColumn = std::max(band.firstColumn, 0);
    const int lastColumn = std::min(band.firstColumn + band.columnCount, m_strip.width());
    for (int row = firstRow; row < lastRow; ++row)
    {
        const double coverage = frameCoverage(frame, row);
        if (coverage <= 0.0)
            continue;
        for (int column = firstColumn; column < lastColumn; ++column)
        {
            const uint32_t word = m_strip.word(row, column);
            const Density under{densityOfSample(alg::packedRed(word)),
                                densityOfSample(alg::packedGreen(word)),
                                densityOfSample(alg::packedBlue(word))};
            m_strip.setDensity(row, column,
                               blendDensity(under, pictureDensity(frame, band, row, column), coverage));
        }
    }
}

void PrescanStripPainter::addNoise(double sigma, uint32_t seed)
{
    if (sigma <= 0.0)
        return;
    platform::SeededRandom random(seed, 1);
    for (uint32_t& word : m_strip.pixels())
    {
        // Three separate statements fix the order of the draws; as arguments of one call their
        // order would be unspecified and the noise could differ between compilers.
        const uint32_t red = noisy(alg::packedRed(word), sigma * random.normal());
        const uint32_t green = noisy(alg::packedGreen(word), sigma * random.normal());
        const uint32_t blue = noisy(alg::packedBlue(word), sigma * random.normal());
        word = alg::packWord(red, green, blue);
    }
}

} // namespace prescanstrip
