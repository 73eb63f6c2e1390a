// What a caller reads back from the red-eye variant.

#include "dre/DreRedEye.h"

#include "RedEye.h"
#include "Variants.h"

namespace
{

// An empty record yields an all-zero result, so the caller recognises it by count 0. Otherwise
// positions are shifted by the window origin: x = 12 in a window starting at 100 becomes 112.
void toResult(const dre::DreBlob& blob, const dre::EyeWindow& window, DreBlobResult* result)
{
    *result = DreBlobResult{};
    if (blob.count == 0)
        return;
    result->xMin = blob.xMin + window.x0;
    result->yMin = blob.yMin + window.y0;
    result->xMax = blob.xMax + window.x0;
    result->yMax = blob.yMax + window.y0;
    result->count = blob.count;
    result->bestX = blob.bestX + window.x0;
    result->bestY = blob.bestY + window.y0;
    result->centreX = blob.centreX + window.x0;
    result->centreY = blob.centreY + window.y0;
    result->weightedScore = blob.weightedScore;
}

} // namespace

int DRE_get_eye_params(DreContext* context, DreEyeParams* params)
{
    if (!context || !params)
        return DRE_ERR_ARGUMENT;
    *params = context->eye;
    return DRE_OK;
}

// The second result may be null unless two blobs were asked for; when given it is filled in any
// case, with zeros for an empty record.
int DRE_get_blobs(DreContext* context, DreBlobResult* first, DreBlobResult* second)
{
    if (!context || !first || (context->eye.blobCount == 2 && !second))
        return DRE_ERR_ARGUMENT;
    if (context->stage != DRE_STAGE_DETECTION && context->stage != DRE_STAGE_CORRECTION)
        return DRE_ERR_STATE;
    // The variant is recognised by its setParameter function. Without this check another variant's
    // buffer could be read as a blob list.
    const bool redEye = context->ops.setParameter == dre::kRedEyeOperations.setParameter;
    const DreBufferTable& t = context->detection;
    // The count is tested before the buffer is indexed.
    if (!redEye || t.count <= dre::kEyeBlobs || !t.buffers[dre::kEyeBlobs])
        return DRE_ERR_STATE;
    const auto* blobs = static_cast<const dre::DreBlob*>(t.buffers[dre::kEyeBlobs]);
    // Blob coordinates are kept in the detection window; results are in image pixels.
    const dre::EyeWindow window = dre::detectionWindow(context);
    toResult(blobs[0], window, first);
    if (second)
        toResult(blobs[1], window, second);
    return DRE_OK;
}
