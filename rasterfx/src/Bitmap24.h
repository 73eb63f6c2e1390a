#pragma once

#include "rasterlib/Dib.h"

// What the colour corrections work on: a valid 24-bit picture with pixels.
inline bool bitmap24(const CDib* dib)
{
    return dib && dib->IsOK() && dib->BitCount() == 24 && dib->Width() > 0 && dib->Height() > 0;
}
