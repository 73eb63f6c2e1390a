#pragma once
// A whole roll laid out as a prescan strip: leader, regular frames separated
// by gaps, trailer; some frames may be left unexposed or exposed faintly, and
// a half-frame camera puts two pictures in each frame's place.

#include "prescanstrip/Density.h"
#include "prescanstrip/PrescanStrip.h"
#include "prescanstrip/PrescanStripPainter.h"

#include <cstdint>
#include <vector>

namespace prescanstrip
{

struct RollLayout
{
    int width = 240;
    int frameCount = 36;
    double leader = 300.0; // film base before the first frame, rows
    double frameLength = 504.0;
    double gap = 21.0;
    double trailer = 300.0;    // film base after the last frame
    int openGateRows = 0;      // rows without film after the trailer
    bool halfFrames = false;   // pictures half as long, two per frame place
    double imageMargin = 0.12; // film edge on each side, fraction of the width

    Density base{0.25, 0.55, 0.75}; // orange mask of a colour negative
    double pictureDensity = 0.8;    // above the base
    double densitySpread = 0.2;     // frame to frame variation of the picture density
    double faintDensity = 0.1;      // above the base, for the faint frames
    double texture = 0.0;
    double edgeSoftness = 0.0; // rows over which a frame edge ramps (prescan blur)
    // Rows by which a frame may sit off its regular place (camera transport);
    // kept below half the gap less the edge ramp so frames never touch.
    double pitchJitter = 0.0;
    std::vector<int> missingFrames; // indexes of unexposed frames (film base only)
    std::vector<int> faintFrames;

    double noiseSigma = 0.0;
    uint32_t seed = 1;
};

class Roll
{
  public:
    explicit Roll(const RollLayout& layout);

    const RollLayout& layout() const { return m_layout; }
    // The pictures in strip order, missing frames left out.
    const std::vector<Frame>& frames() const { return m_frames; }
    // Row where the film ends (the open gate follows).
    int filmEnd() const { return m_filmEnd; }
    int height() const { return m_height; }

    // Density of one pixel before noise, for a model that reads the film
    // line by line; paint() gives the same values quantised.
    Density densityAt(int row, int column) const;
    // The painted strip.
    PrescanStrip paint() const;

  private:
    // The picture covering part of a row, if any (pictures never overlap).
    const Frame* frameAt(int row) const;

    RollLayout m_layout;
    ImageBand m_band;
    std::vector<Frame> m_frames;
    int m_filmEnd = 0;
    int m_height = 0;
};

} // namespace prescanstrip
