#pragma once
// The registration search: the displacement from the colour image to the raw
// infrared mask that puts the brightest colour pixels on the darkest marks.

#include "Planes.h"
#include "RegistrationCache.h"
#include "RowBands.h"

#include <cstdint>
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
    // The colour image's grey is drawn only over the windows made ready, into greyStorage, so that
    // the pixels no window holds are neither computed nor touched; only marks not above markedMean
    // count.
    ShiftSearch(const ColourPlanes& rgb, const MaskPlane& rawMask, int markedMean,
                spk::ReusedBytes& greyStorage);

    // Draws the grey over these windows (clipped to the image), for the searches that follow; a
    // search names its windows by their places in this list.
    void prepare(const std::vector<SearchWindow>& windows);

    // The first candidate (x outer, y inner, both ascending) with the largest
    // score over the prepared windows [firstWindow, endWindow); start when no score is above 0.
    // Window pixels outside the image, or whose shifted position falls outside the
    // mask, are not read. The scores are whole numbers, exact in any order of
    // summing: threads may score the candidates, the choice stays in candidate order.
    Shift search(size_t firstWindow, size_t endWindow, Shift start, SearchRange range,
                 spk::Threads threads = spk::Threads::One) const;

  private:
    // A prepared window: the asked one, and where its grey rows lie (clipped to the image, rows
    // of its clipped width one after the other).
    struct Prepared
    {
        SearchWindow asked;
        SearchWindow drawn;
        size_t offset;
    };

    double score(size_t firstWindow, size_t endWindow, int dx, int dy) const;

    const ColourPlanes& m_rgb;
    spk::ReusedBytes& m_greyStorage;
    uint16_t* m_grey = nullptr;
    std::vector<Prepared> m_windows;
    const MaskPlane& m_mask;
    int m_markedMean;
};

} // namespace xspk
