#pragma once
// Dust and scratches lying on a film, in the film's own units (rows along the film,
// columns across it), repeatable from a seed. A model that reads the film line by line
// asks for the spans of one row; an image-based fixture paints them into an 8-bit image.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace defects
{

// A speck of dust: an opaque ellipse.
struct Dust
{
    double along = 0.0;
    double across = 0.0;
    double radiusAlong = 1.0;
    double radiusAcross = 1.0;
    double opacity = 1.0; // 0 clear .. 1 opaque
};

// A scratch: a thin straight line, mostly along the film.
struct Scratch
{
    double alongBegin = 0.0;
    double acrossBegin = 0.0;
    double alongEnd = 0.0;
    double acrossEnd = 0.0;
    double halfWidth = 1.0;
    double opacity = 1.0;
};

// The area a film's defects fall in and how many of each kind.
struct DefectLayout
{
    double alongBegin = 0.0;
    double alongEnd = 1000.0;
    double acrossBegin = 0.0;
    double acrossEnd = 1000.0;
    int dustCount = 10;
    double dustRadiusMin = 2.0;
    double dustRadiusMax = 12.0;
    int scratchCount = 1;
    double scratchLengthMin = 100.0;
    double scratchLengthMax = 600.0;
    double scratchHalfWidth = 1.5;
    double scratchSlopeMax = 0.05; // columns across per row along
    double opacityMin = 0.7;
    double opacityMax = 1.0;
    std::uint32_t seed = 1;
};

// One stretch of a row that a defect covers, columns [begin, end).
struct Span
{
    double begin = 0.0;
    double end = 0.0;
    double opacity = 0.0;
};

// Where an 8-bit image looks at the film: row r, column c shows the film at
// (alongFirst + r * alongStep, acrossFirst + c * acrossStep).
struct ImageGrid
{
    double alongFirst = 0.0;
    double alongStep = 1.0;
    double acrossFirst = 0.0;
    double acrossStep = 1.0;
};

class DefectField
{
  public:
    DefectField() = default;
    explicit DefectField(const DefectLayout& layout);
    DefectField(std::vector<Dust> dust, std::vector<Scratch> scratches);

    const std::vector<Dust>& dust() const { return m_dust; }
    const std::vector<Scratch>& scratches() const { return m_scratches; }
    bool empty() const { return m_dust.empty() && m_scratches.empty(); }

    // Opacity at a point: that of the strongest defect over it, 0 where there is none.
    double opacityAt(double along, double across) const;
    // The spans of every defect crossing the row, in no particular order (out is cleared first).
    void rowSpans(double along, std::vector<Span>& out) const;
    // Moves every covered pixel towards level by the defect's opacity.
    void paint(std::uint8_t* pixels, int width, int height, std::ptrdiff_t stride, const ImageGrid& grid,
               std::uint8_t level) const;

  private:
    void index();

    std::vector<Dust> m_dust; // sorted by their first row
    std::vector<Scratch> m_scratches;
    double m_maxRadiusAlong = 0.0;
};

} // namespace defects
