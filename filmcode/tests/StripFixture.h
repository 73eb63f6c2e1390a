#pragma once
// Painted strips and a one-call decode through the flat interface.

#include "edgestrip/EdgeStrip.h"
#include "edgestrip/FilmEdge.h"
#include "filmcode/DxInterface.h"

#include <cstdint>

namespace dxtest
{

struct Decoded
{
    int32_t code = 0;
    SDxCode barcode{};
};

// Create, set film type, decode and read the result; the context is destroyed.
Decoded decodeStrip(edgestrip::EdgeStrip& strip, int filmType, int interfaceMax = 60, int debug = 0);

// Track pair at the given side, 30 columns from that border.
edgestrip::TrackGeometry trackAt(edgestrip::Side side, int stripWidth);

// Frame and half flag of the code painted k half frames after the first.
struct HalfFrame
{
    int frame;
    int half;
};
HalfFrame halfFrameAfter(int firstFrame, bool firstHalf, int k);

} // namespace dxtest
