#pragma once
// Where the barcode tracks lie across the strip and on which colour layer.

#include "StripView.h"

namespace dx
{

// Rows of an APS strip that carry the film identity track before its DX part.
inline constexpr int APS_FID_ROWS = 1300;

struct LineTest
{
    int note = 0;    // 1000 when a clock-like column was found
    int column = -1; // -1 when none
};

// Interface of one side: note, top column h and bottom column b.
struct SideInterface
{
    int note = 0;
    int top = 0;
    int bottom = 0;
};

class TrackLocation
{
  public:
    TrackLocation(const StripView& strip, int interfaceMax) : m_strip(strip), m_interfaceMax(interfaceMax) {}

    int leftBandBegin() const { return 0; }
    int leftBandEnd() const { return m_interfaceMax; }
    // The last column of the image is not used.
    int rightBandBegin() const { return m_strip.width - m_interfaceMax - 1; }
    int rightBandEnd() const { return m_strip.width - 1; }

    Layer chooseLayer(int x0, int x1) const;
    LineTest testLines(int x0, int x1, int y0, int y1, Layer layer, int kindMax, int kindMin) const;
    // Both sides of 135 film, kinds 1 down to 0.
    void locate135(Layer layerA, Layer layerB, SideInterface& sideA, SideInterface& sideB) const;
    // Left side of APS film, kinds 3 down to 1.
    SideInterface locateAps(Layer layer) const;

  private:
    SideInterface combine(const LineTest& top, const LineTest& bottom, int middle,
                          bool belowOneIsMissing) const;

    const StripView& m_strip;
    int m_interfaceMax;
};

} // namespace dx
