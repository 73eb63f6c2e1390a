#pragma once

#include "platform/Size.h"

// Readers of headerless raw scan files: three planes one after the other, each
// width x height 16-bit samples, rows first to last. Returned buffers belong to
// the caller, who releases them with delete[].
class CDibRawIO
{
  public:
    // Sets size's height to the aspect of ref; false for empty sizes or opposite orientations.
    static bool ForceRatio(CSize ref, CSize& size);
    // The whole file when its length is width x height x 6 (any length for 0 x 0); else null.
    static unsigned char* ReadRAWVerify(const char* path, CSize size);
    // The file sub-sampled to out (nearest sample); out may be swapped to size's orientation.
    static unsigned char* ReadRAWSubSample(const char* path, CSize size, CSize& out);

    CDibRawIO& operator=(const CDibRawIO&) { return *this; }
};
