#pragma once
// The inpainting of xspk: a prefill that checks every masked pixel against its
// neighbours and gives it a darker neighbour colour, then smoothing sweeps that
// replace each masked pixel by the mean of its eight neighbours until it settles.

#include "Planes.h"

namespace xspk
{

// A flat frame (grey deviation below 1) never settles: the sweeps stop here.
constexpr int kMaxInpaintingSweeps = 256;

class Corrector
{
  public:
    Corrector(float greyMean, float greyStdDev);

    // Both passes over the masked pixels of rgb, with their timing lines.
    void Correct(const ColourPlanes& rgb, MaskPlane& mask);

    void VerifyIrandPrefill(const ColourPlanes& rgb, MaskPlane& mask);
    void FastInpainting(const ColourPlanes& rgb, MaskPlane& mask);

    int pixelsToSettle() const { return m_pixelsToSettle; }
    int sweeps() const { return m_sweeps; }

  private:
    Colour Candidate(const ColourPlanes& rgb, const MaskPlane& mask, int x, int y, int grey) const;

    int m_pixelsToSettle = 0;
    int m_sweeps = 0;
    float m_greyMean;
    float m_greyStdDev;
};

} // namespace xspk
