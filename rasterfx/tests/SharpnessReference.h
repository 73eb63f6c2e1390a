#pragma once

#include "rasterlib/Dib.h"

namespace fxtest
{

struct ReglagesNet
{
    int sharpness;
    int smooth;
    int threshold;
    int distance;
};

// Straightforward per-pixel forms of the two kernels (direct neighbourhood sums,
// no sliding windows), to check the library's fast passes against.
void reference3x3(CDib& dib, const ReglagesNet& r);
void reference5x5(CDib& dib, const ReglagesNet& r);

} // namespace fxtest
