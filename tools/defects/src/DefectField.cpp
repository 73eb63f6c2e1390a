/*
 * Scatters elliptical specks and straight scratches over a film area, and answers which columns
 * they cover on a given row. Both constructors end in index(), which drops shapes without extent,
 * sorts the specks by first row and records the largest radius. rowSpans() depends on that order
 * to look at a short run of specks, and both opacityAt() and paint() are built on its spans. The
 * queries change no members, so a field stays as its constructor left it.
 */
#include "defects/DefectField.h"

#include <algorithm>
#include <cmath>

#include "platform/seeded_random.h"

namespace defects
{

namespace
{

// This is the sort key of m_dust; index() and the search in rowSpans() must use the same one.
double firstRow(const Dust& dust)
{
    return dust.along - dust.radiusAlong;
}

// Cuts the ellipse at one row. With radii of 10 along and 5 across, a row 6 from the centre gives
// t = 0.6 and a half width of 5 * 0.8 = 4. The along radius must not be zero, which index()
// ensures.
bool spanOfDust(const Dust& dust, double along, Span& span)
{
    const double t = (along - dust.along) / dust.radiusAlong;
    // At exactly one radius the chord has no width; beyond it the square root would get a negative
    // number.
    if (t <= -1.0 || t >= 1.0)
        return false;
    const double half = dust.radiusAcross * std::sqrt(1.0 - t * t);
    span = {dust.across - half, dust.across + half, dust.opacity};
    return true;
}

bool spanOfScratch(const Scratch& scratch, double along, Span& span)
{
    const double low = std::min(scratch.alongBegin, scratch.alongEnd);
    const double high = std::max(scratch.alongBegin, scratch.alongEnd);
    // The row range is half-open and works for scratches drawn in either direction. Equal ends are
    // rejected here too, before the division below.
    if (along < low || along >= high)
        return false;
    const double t = (along - scratch.alongBegin) / (scratch.alongEnd - scratch.alongBegin);
    const double centre = scratch.acrossBegin + t * (scratch.acrossEnd - scratch.acrossBegin);
    span = {centre - scratch.halfWidth, centre + scratch.halfWidth, scratch.opacity};
    return true;
}

} // namespace

DefectField::DefectField(const DefectLayout& layout)
{
    // The draws below form one sequence, so adding, removing or reordering one changes the later
    // defects for the same seed.
    platform::SeededRandom random(layout.seed, 0x632BE59BD9B4E019ull);
    const double alongLow = std::min(layout.alongBegin, layout.alongEnd);
    const double alongHigh = std::max(layout.alongBegin, layout.alongEnd);
    const double acrossLow = std::min(layout.acrossBegin, layout.acrossEnd);
    const double acrossHigh = std::max(layout.acrossBegin, layout.acrossEnd);
    const double radiusLow = std::max(0.5, std::min(layout.dustRadiusMin, layout.dustRadiusMax));
    // Keeps the range from being inverted after the lower limit was raised to 0.5: limits of 0.1
    // and 0.3 both become 0.5.
    const double radiusHigh = std::max(radiusLow, layout.dustRadiusMax);
    for (int i = 0; i < layout.dustCount; ++i)
    {
        Dust dust;
        dust.along = random.uniform(alongLow, alongHigh);
        dust.across = random.uniform(acrossLow, acrossHigh);
        dust.radiusAlong = random.uniform(radiusLow, radiusHigh);
        // Specks are roughly round: the second axis stays within half and twice the first.
        dust.radiusAcross =
            std::clamp(dust.radiusAlong * random.uniform(0.6, 1.6), radiusLow, 2.0 * radiusHigh);
        dust.opacity = random.uniform(layout.opacityMin, layout.opacityMax);
        m_dust.push_back(dust);
    }
    const double lengthLow = std::max(1.0, std::min(layout.scratchLengthMin, layout.scratchLengthMax));
    const double lengthHigh = std::max(lengthLow, layout.scratchLengthMax);
    for (int i = 0; i < layout.scratchCount; ++i)
    {
        Scratch scratch;
        const double length = random.uniform(lengthLow, lengthHigh);
        // The start leaves room for the length: in rows 100 to 900, a length of 600 starts between
        // 100 and 300. A length of 1000 leaves just the start at 100, and the next line cuts the
        // end to 900.
        scratch.alongBegin = random.uniform(alongLow, std::max(alongLow, alongHigh - length));
        scratch.alongEnd = std::min(scratch.alongBegin + length, alongHigh);
        scratch.acrossBegin = random.uniform(acrossLow, acrossHigh);
        const double slope = random.uniform(-layout.scratchSlopeMax, layout.scratchSlopeMax);
        // A scratch that would leave the area sideways ends on its border, which makes it less
        // steep than the slope drawn.
        scratch.acrossEnd = std::clamp(scratch.acrossBegin + slope * (scratch.alongEnd - scratch.alongBegin),
                                       acrossLow, acrossHigh);
        scratch.halfWidth = layout.scratchHalfWidth;
        scratch.opacity = random.uniform(layout.opacityMin, layout.opacityMax);
        m_scratches.push_back(scratch);
    }
    index();
}

DefectField::DefectField(std::vector<Dust> dust, std::vector<Scratch> scratches)
    : m_dust(std::move(dust)), m_scratches(std::move(scratches))
{
    index();
}

// Must run after the lists are filled and before a query. The negated comparisons in the first
// filter also drop radii that are not numbers, which would upset the sort.
void DefectField::index()
{
    // A speck with no extent covers nothing and would divide by zero.
    std::erase_if(m_dust, [](const Dust& d) { return !(d.radiusAlong > 0.0) || !(d.radiusAcross > 0.0); });
    // Such a scratch covers no row; without it, empty() tells whether there is anything to paint.
    std::erase_if(m_scratches, [](const Scratch& s) { return s.alongBegin == s.alongEnd; });
    std::sort(m_dust.begin(), m_dust.end(),
              [](const Dust& a, const Dust& b) { return firstRow(a) < firstRow(b); });
    m_maxRadiusAlong = 0.0;
    for (const Dust& dust : m_dust)
        m_maxRadiusAlong = std::max(m_maxRadiusAlong, dust.radiusAlong);
}

void DefectField::rowSpans(double along, std::vector<Span>& out) const
{
    out.clear();
    // Only specks whose first row lies within two of the largest radii before this row can reach it.
    auto it = std::lower_bound(m_dust.begin(), m_dust.end(), along - 2.0 * m_maxRadiusAlong,
                               [](const Dust& d, double row) { return firstRow(d) < row; });
    Span span;
    // The sort order allows stopping at the first speck that begins after the row. With a largest
    // radius of 12, row 500 needs only specks whose first row is from 476 to 500.
    for (; it != m_dust.end() && firstRow(*it) <= along; ++it)
        if (spanOfDust(*it, along, span))
            out.push_back(span);
    for (const Scratch& scratch : m_scratches)
        if (spanOfScratch(scratch, along, span))
            out.push_back(span);
}

double DefectField::opacityAt(double along, double across) const
{
    std::vector<Span> spans;
    rowSpans(along, spans);
    // Overlapping defects do not add up; the highest opacity wins.
    double opacity = 0.0;
    for (const Span& span : spans)
        if (across >= span.begin && across < span.end)
            opacity = std::max(opacity, span.opacity);
    return opacity;
}

void DefectField::paint(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride,
                        const ImageGrid& grid, std::uint8_t level) const
{
    // Columns are found by dividing by acrossStep, so it must be positive. alongStep is only
    // multiplied and may be negative.
    if (!pixels || width <= 0 || height <= 0 || !(grid.acrossStep > 0.0))
        return;
    std::vector<Span> spans;
    for (int row = 0; row < height; ++row)
    {
        rowSpans(grid.alongFirst + row * grid.alongStep, spans);
        std::uint8_t* line = pixels + row * stride;
        for (const Span& span : spans)
        {
            // Rounding both ends up picks the columns whose film position lies in the half-open
            // span. With a step of 2 from 0, a span of 295 to 305 gives columns 148 to 152, which
            // show 296 to 304. Spans beside the image leave an empty loop.
            const int first = std::max(0, int(std::ceil((span.begin - grid.acrossFirst) / grid.acrossStep)));
            const int last = std::min(width, int(std::ceil((span.end - grid.acrossFirst) / grid.acrossStep)));
            // Spans are applied one after another, so overlaps compound here: two of opacity 0.5
            // towards level 0 take 200 to 100 and then to 50.
            for (int column = first; column < last; ++column)
                line[column] =
                    std::uint8_t(std::lround(line[column] + (level - line[column]) * span.opacity));
        }
    }
}

} // namespace defects
