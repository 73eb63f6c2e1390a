#pragma once
// The marks along a film's edges: the DX or APS edge codes (painted once, when first needed, at
// the prescan's scale of 8 tops by 8 pixels a cell), the perforations of 135 film, the APS
// perforation marks the frame finder follows and the APS optical print-format marks.

#include "film/FilmRow.h"

#include <scannersim/FilmProfile.h>

#include <edgestrip/EdgeStrip.h>

#include <memory>
#include <mutex>
#include <vector>

namespace scannersim::film
{

// A picture's place along the film, tops from the film's first row.
struct PictureSpan
{
    double begin = 0.0;
    double end = 0.0;
    int index = 0; // frame index on the film
};

class EdgeMarks
{
  public:
    static constexpr int kCell = 8;
    static constexpr int kStripColumns = 64;
    // Density of an exposed edge mark over the film base.
    static constexpr double kMarkDensity = 1.2;
    // Pixels across of an APS perforation mark.
    static constexpr double kApsMarkHeight = 200.0;

    EdgeMarks(const FilmProfile& film, std::vector<PictureSpan> pictures, double length);

    // Adds the marks to one row (rel: tops from the film's first row) and clears the holes; marks
    // show only where `marksShow` (dye marks vanish in the infrared, silver ones do not).
    void apply(double rel, const RowGrid& grid, bool marksShow, float* out) const;

    // Whether a CCD pixel lies over the edge code strips, which the carrier leaves open.
    bool opens(int pixel) const;
    // Lead-in rows (in cells) of the codes painted along the edge, in reading order.
    const std::vector<double>& codeRows() const;
    // The optical print-format value (0, 1 or 2) marked beside a picture.
    int opticalValue(int pictureIndex) const;

  private:
    struct Strips
    {
        std::unique_ptr<edgestrip::EdgeStrip> left;
        std::unique_ptr<edgestrip::EdgeStrip> right;
        std::vector<double> codeRows;
    };

    const Strips& strips() const;
    void paintStrips(Strips& strips) const;
    void applyStrip(const edgestrip::EdgeStrip& strip, double firstPixel, int row, const RowGrid& grid,
                    float* out) const;
    void applyPerforations135(double rel, const RowGrid& grid, float* out) const;
    void applyApsMarks(double rel, const RowGrid& grid, bool marksShow, float* out) const;

    FilmProfile m_film;
    std::vector<PictureSpan> m_pictures;
    double m_length;
    mutable std::once_flag m_painted;
    mutable Strips m_strips;
};

} // namespace scannersim::film
