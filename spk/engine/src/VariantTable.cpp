/*
 * Maps a variant number to its constant operation table; an unknown number gives null, so the
 * result needs a test before use.
 */
#include "Frame.h"
#include "Variants.h"

namespace dre
{

const DreOperations* variantOperations(int variant)
{
    switch (variant)
    {
    case DRE_DUST:
        return &kDustOperations;
    case DRE_RED_EYE:
        return &kRedEyeOperations;
    case DRE_SCRATCH:
        return &kScratchOperations;
    case DRE_HUE_RANGE:
        return &kHueRangeOperations;
    case DRE_BAND:
        return &kBandOperations;
    default:
        return nullptr;
    }
}

} // namespace dre
