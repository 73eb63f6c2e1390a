#pragma once
// Band variant: buffers shared by its detection and correction.

namespace dre
{

enum BandDetectionBuffer
{
    kBandRaw = 0,
    kBandDisplay = 1,
    kBandMix = 2,
    kBandProfile = 3, // a profile and its smoothed copy, max(W, H) ints each
    kBandDefects = 4,
    kBandMarks = 5,
};

} // namespace dre
