#pragma once
// The registration search: the displacement from the colour image to the raw
// infrared mask that puts the brightest colour pixels on the darkest marks.

#include "Planes.h"
#include "RegistrationCache.h"
#include "RowBands.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace xspk
{

// Colour pixels scored for each candidate; right and bottom excluded.
struct SearchWindow
{
    int left;
    int top;
    int right;
    int bottom;
};

// Candidates run from start - range up to, not including, start + range.
struct SearchRange
{
    int x;
    int y;
};

class ShiftSearch
{
  public:
    // The colour image's grey is drawn only over the windows made ready, so that the pixels no
    // window holds are neither computed nor touched; only marks not above markedMean count.
    ShiftSearch(const ColourPlanes& rgb, const MaskPlane& rawMask, int markedMean);

    // Draws the grey over these windows (clipped to the image), for the searches that use them.
    void prepare(const std::vector<SearchWindow>& windows);

    // The first candidate (x outer, y inner, both ascending) with the largest
    // score; start when no score is above 0. Window pixels outside the image,
    // or whose shifted position falls outside the mask, are not read. The
    // scores are whole numbers, exact in any order of summing: threads may
    // score the candidates, the choice stays in candidate order.
    Shift search(const std::vector<SearchWindow>& windows, Shift start, SearchRange range,
                 spk::Threads threads = spk::Threads::One) const;

  private:
    double score(const std::vector<SearchWindow>& windows, int dx, int dy) const;

    const ColourPlanes& m_rgb;
    // Rows top-down; written over the prepared windows only.
    std::unique_ptr<uint16_t[]> m_grey;
    const MaskPlane& m_mask;
    int m_markedMean;
};

} // namespace xspk
