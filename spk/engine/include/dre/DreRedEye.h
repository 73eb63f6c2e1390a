#pragma once
// Red-eye variant (DRE_RED_EYE): what a caller reads back after detection.

#include "dre/DreEngine.h"

// One found blob, in source image pixels.
struct DreBlobResult
{
    int xMin;
    int yMin;
    int xMax;
    int yMax;
    int count;
    int bestX; // best-scoring pixel
    int bestY;
    int centreX;
    int centreY;
    int reserved;
    double weightedScore;
};
static_assert(sizeof(DreBlobResult) == 48);

int DRE_get_eye_params(DreContext* context, DreEyeParams* params);

// The first and second blob of the list after detection; a result whose blob
// is empty is zeroed. second may be null only when one blob is sought.
int DRE_get_blobs(DreContext* context, DreBlobResult* first, DreBlobResult* second);
