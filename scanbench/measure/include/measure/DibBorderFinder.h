#pragma once

#include "platform/Point.h"
#include "platform/Rect.h"

class CDib;

// Questions about a scanned 24-bit picture (the caller's, read with row 0 at
// the top): its black level, where the dark borders around the exposed area
// end, and where a printed cross mark sits. Brightness is blue + green + red.
class CDibBorderFinder
{
  public:
    explicit CDibBorderFinder(CDib* dib = nullptr) : m_pDib(dib) {}
    CDibBorderFinder(const CDibBorderFinder&) = default;
    CDibBorderFinder& operator=(const CDibBorderFinder&) = default;

    CDib* Donne_pDib() const { return m_pDib; }
    // With the flag, a running mean that ends dominated by the last pixels.
    int Donne_NiveauMin(bool runningMean) const;
    // Each side given a pointer is examined; true when some examined line was dark.
    bool FindBorders(unsigned threshold, int* left, int* right, int* top, int* bottom) const;
    // FindBorders at percent of the median grey level.
    bool FindBordersByHistogram(unsigned percent, int& left, int& right, int& top, int& bottom) const;
    // The centre is stored whether or not the cross's shape passes the check.
    bool FindDarkCross(const CRect& area, CPoint& centre) const;
    bool FindBrightCross(const CRect& area, CPoint& centre) const;
    // Moves rect inside the picture with a margin of 4 pixels, keeping its size where it fits.
    bool FitRectInside(CRect& rect) const;

  private:
    enum class Kind
    {
        Dark,
        Bright
    };
    struct Arms;

    bool Valide() const;
    bool FindCross(const CRect& area, CPoint& centre, Kind kind) const;
    bool CheckCross(CPoint centre, Kind kind) const;
    bool ArmThresholds(CPoint centre, Kind kind, double& vertical, double& horizontal) const;
    bool FindArms(CPoint centre, Kind kind, double vertical, double horizontal, Arms& arms) const;
    bool CornersOnGround(const Arms& arms, Kind kind, double vertical, double horizontal) const;
    unsigned Pixel(int x, int y) const;

    CDib* m_pDib;
};
