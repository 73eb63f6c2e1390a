#pragma once
// The parameter record that the mask builder and the corrector share: the
// call's settings, then what the builder measured.

namespace xspk
{

struct XspkParams
{
    int mediaType;       // carried, not used
    int filmCarrierType; // decides whether the registration is searched again
    int filmAging;       // carried, not used
    int resolution;      // 2: high resolution
    float greyMean;      // of the colour image
    float greyStdDev;
    float markedInfraredMean; // of the infrared values the raw mask marked
    float infraredStdDev;
};

} // namespace xspk
