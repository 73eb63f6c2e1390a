#pragma once
// The inpainting of xspk: a prefill that checks every masked pixel against its
// neighbours and gives it a darker neighbour colour, then smoothing sweeps that
// replace each masked pixel by the mean of its eight neighbours until it settles.

#include "Planes.h"
#include "RowBands.h"

#include <utility>
#include <vector>

namespace xspk
{

// A flat frame (grey deviation below 1) never settles: the sweeps stop here.
constexpr int kMaxInpaintingSweeps = 256;

class Corrector
{
  public:
    // threads: how many threads the passes may use. Masked pixels only ever read their eight
    // neighbours, so each 8-connected region of the mask is repaired on its own, in pixel order,
    // and the repair is the same whatever the threads.
    Corrector(float greyMean, float greyStdDev, spk::Threads threads = spk::Threads::Machine);

    // Both passes over the masked pixels of rgb, with their timing lines.
    void Correct(const ColourPlanes& rgb, MaskPlane& mask);

    void VerifyIrandPrefill(const ColourPlanes& rgb, MaskPlane& mask);
    void FastInpainting(const ColourPlanes& rgb, MaskPlane& mask);

    int pixelsToSettle() const { return m_pixelsToSettle; }
    int sweeps() const { return m_sweeps; }

  private:
    using Positions = std::vector<std::pair<int, int>>;

    Colour Candidate(const ColourPlanes& rgb, const MaskPlane& mask, int x, int y, int grey) const;
    // The prefill of one group of regions: what it adds to the pixels to settle.
    int Prefill(const ColourPlanes& rgb, MaskPlane& mask, const Positions& group) const;
    // One sweep over one group of regions: the pixels it settled.
    int Sweep(const ColourPlanes& rgb, MaskPlane& mask, const Positions& group) const;
    void PrefillGroups(const ColourPlanes& rgb, MaskPlane& mask, const std::vector<Positions>& groups);
    // Sweeps until every pixel settled; unmarked pixels of the groups are passed over.
    void SweepGroups(const ColourPlanes& rgb, MaskPlane& mask, const std::vector<Positions>& groups);
    // The masked pixels inside the one-pixel border, whole regions per group, each group in pixel order.
    std::vector<Positions> MaskedGroups(const MaskPlane& mask, int width, int height) const;

    int m_pixelsToSettle = 0;
    int m_sweeps = 0;
    float m_greyMean;
    float m_greyStdDev;
    spk::Threads m_threads;
};

} // namespace xspk
