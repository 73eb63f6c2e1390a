// Entry points of the engine: argument checks, stages and buffers; the work
// itself goes through the variant's operation table.

#include "dre/DreEngine.h"

#include "Frame.h"
#include "dre/DreWorkBuffers.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace dre
{
namespace
{

// Keeps exceptions from leaving the entry points by turning them into return codes. Running out of
// memory gets its own code; anything else thrown is reported as a state error.
template <typename F> int guarded(F&& body)
{
    try
    {
        return body();
    }
    catch (const std::bad_alloc&)
    {
        return DRE_ERR_MEMORY;
    }
    catch (...)
    {
        return DRE_ERR_STATE;
    }
}

// The context holds a copy of the variant's table, so the two cannot be matched by address and are
// compared by content.
bool sameOperations(const DreOperations& a, const DreOperations& b)
{
    return std::memcmp(&a, &b, sizeof(DreOperations)) == 0;
}

// Bit depth 16 is refused: work samples are signed 16-bit, so such samples
// would not keep their order.
int storeLayout(DreGeometry* layout, int width, int height, int bytesPerSample, int bitDepth, int redOffset,
                int greenOffset, int blueOffset, int pixelStep, int rowPadding, int rangeMode)
{
    // All checks come before the first write, so a refused call leaves the layout as it was.
    // Negative padding and negative offsets are refused, and luma/chroma mode is accepted only
    // with 8-bit samples.
    if (width < 1 || height < 1 || bytesPerSample < 1 || bitDepth < 1 || bitDepth > 15 || redOffset < 0 ||
        greenOffset < 0 || blueOffset < 0 || pixelStep < 1 || rowPadding < 0)
        return DRE_ERR_ARGUMENT;
    const bool lumaChroma = rangeMode == DRE_RANGE_LUMA_CHROMA;
    if (rangeMode != DRE_RANGE_PLAIN && rangeMode != DRE_RANGE_HOOKS && !(lumaChroma && bitDepth == 8))
        return DRE_ERR_ARGUMENT;
    *layout = DreGeometry{};
    layout->width = width;
    layout->height = height;
    layout->singleBuffer = 1;
    layout->bytesPerSample = bytesPerSample;
    layout->bitDepth = bitDepth;
    // Outside luma/chroma mode the clip range follows the bit depth: 10 bits give 0 to 1023 for
    // each of the channels.
    for (auto& clip : layout->clip)
        clip = lumaChroma ? DreClipRange{-345, 566} : DreClipRange{0, (1 << bitDepth) - 1};
    layout->offsets[0] = redOffset;
    layout->offsets[1] = greenOffset;
    layout->offsets[2] = blueOffset;
    layout->pixelStep = pixelStep;
    layout->rowPadding = rowPadding;
    layout->rangeMode = rangeMode;
    return DRE_OK;
}

bool validBufferMode(int mode)
{
    return mode == DRE_BUFFERS_CALLER || mode == DRE_BUFFERS_ENGINE;
}

// Gives back one slot and empties it, so a second call on the same slot does nothing. If the
// defect map starts at this buffer, the context's pointer to it is cleared first; otherwise it
// would point into memory already given back.
void freeBuffer(DreContext* context, DreBufferTable& table, int i)
{
    if (!table.buffers[i])
        return;
    if (context->defectMap && static_cast<void*>(context->defectMap) == table.buffers[i])
        context->defectMap = nullptr;
    giveWorkBuffer(table.buffers[i]);
    table.buffers[i] = nullptr;
}

// Walks every slot whatever the count says, because empty slots are skipped anyway.
void freeAll(DreContext* context, DreBufferTable& table)
{
    for (int i = 0; i < DRE_MAX_BUFFERS; ++i)
        freeBuffer(context, table, i);
}

// Frees only what the stage marked as no longer needed. Unmarked buffers stay held, which lets the
// defect map outlive detection.
void freeReleased(DreContext* context, DreBufferTable& table)
{
    for (int i = 0; i < table.count; ++i)
        if (table.release[i])
            freeBuffer(context, table, i);
}

// Engine mode: plan and allocate zero-filled buffers. Caller mode: check the
// recorded buffers against the plan and clear them.
int prepareBuffers(DreContext* context, DreBufferTable& table)
{
    // Flags left by an earlier run would otherwise free buffers that the coming run still needs.
    for (int& flag : table.release)
        flag = 0;
    if (table.mode == DRE_BUFFERS_CALLER)
    {
        // The recorded sizes are checked before anything is cleared, so buffers that are too few
        // or too small are refused untouched.
        const int code = context->ops.checkBuffers
                             ? context->ops.checkBuffers(context, table.count, table.sizes)
                             : DRE_ERR_STATE;
        if (code != DRE_OK)
            return code;
        // Clears all recorded buffers over their full recorded size, including extra ones beyond
        // the plan, so each size must be the true length of its block.
        for (int i = 0; i < table.count; ++i)
            std::memset(table.buffers[i], 0, table.sizes[i]);
        return DRE_OK;
    }
    // A repeated run starts here with the last run's unreleased buffers, which must go before
    // their slots are overwritten. If planning then fails, the table stays empty.
    freeAll(context, table);
    int count = 0;
    std::size_t sizes[DRE_MAX_BUFFERS] = {};
    const int code = context->ops.planBuffers(context, &count, sizes);
    if (code != DRE_OK)
        return code;
    table.count = count;
    for (int i = 0; i < count; ++i)
    {
        table.sizes[i] = sizes[i];
        table.buffers[i] = takeWorkBuffer(sizes[i]);
        // A partial set is of no use to the stage, so the buffers already taken go back before the
        // error is returned.
        if (!table.buffers[i])
        {
            freeAll(context, table);
            return DRE_ERR_MEMORY;
        }
    }
    return DRE_OK;
}

bool stageValid(const DreContext* context)
{
    return context->stage == DRE_STAGE_DETECTION || context->stage == DRE_STAGE_CORRECTION;
}

// Treats every stage other than detection as correction, so callers check stageValid first.
DreBufferTable& currentTable(DreContext* context)
{
    return context->stage == DRE_STAGE_DETECTION ? context->detection : context->correction;
}

} // namespace
} // namespace dre

using namespace dre;

// Starts a context over in the detection stage. The old content is overwritten without being
// freed, so engine buffers it still holds have to be given back with DRE_release beforehand.
int DRE_init(DreContext* context, int width, int height, int bytesPerSample, int bitDepth, int redOffset,
             int greenOffset, int blueOffset, int pixelStep, int rowPadding, int variant, int bufferMode,
             int rangeMode)
{
    if (!context)
        return DRE_ERR_ARGUMENT;
    return guarded(
        [&]() -> int
        {
            *context = DreContext{};
            const DreOperations* ops = variantOperations(variant);
            if (!ops)
                return DRE_ERR_ARGUMENT;
            context->ops = *ops;
            int code = storeLayout(&context->source, width, height, bytesPerSample, bitDepth, redOffset,
                                   greenOffset, blueOffset, pixelStep, rowPadding, rangeMode);
            if (code != DRE_OK)
                return code;
            if (!validBufferMode(bufferMode))
                return DRE_ERR_ARGUMENT;
            context->detection.mode = bufferMode;
            context->detection.count = 0;
            // Negative corners make regionSet fail, so DRE_detect refuses to run until
            // DRE_set_region has succeeded.
            context->region = {-1, -1, -1, -1};
            context->stage = DRE_STAGE_DETECTION;
            // Defaults come last because they may depend on the stored layout; the dust variant
            // derives its filter size from the source width.
            return context->ops.loadDefaults ? context->ops.loadDefaults(context) : DRE_ERR_STATE;
        });
}

int DRE_set_region(DreContext* context, int x0, int y0, int x1, int y1)
{
    if (!context)
        return DRE_ERR_ARGUMENT;
    if (!context->ops.setRegion)
        return DRE_ERR_STATE;
    return guarded([&]() -> int { return context->ops.setRegion(context, x0, y0, x1, y1); });
}

// Applies the parameters in order, then validates the result as a whole, so values that depend on
// each other may be inconsistent halfway through the list. Nothing is rolled back: if the third
// parameter is refused, the first two stay set.
int DRE_set_params(DreContext* context, const DreParam* params, int count)
{
    if (!context || count < 0 || (count > 0 && !params))
        return DRE_ERR_ARGUMENT;
    if (!context->ops.setParameter || !context->ops.validateDetection || !context->ops.validateCorrection)
        return DRE_ERR_STATE;
    return guarded(
        [&]() -> int
        {
            // An id of 0 ends the list early, so count is only an upper bound for a terminated
            // array. With a count of 0 the call just validates the current settings.
            for (int i = 0; i < count && params[i].id != 0; ++i)
            {
                const DreParamValue value{params[i].intValue, static_cast<float>(params[i].floatValue)};
                const int code = context->ops.setParameter(context, params[i].id, &value);
                if (code != DRE_OK)
                    return code;
            }
            if (context->stage == DRE_STAGE_DETECTION)
                return context->ops.validateDetection(context);
            if (context->stage != DRE_STAGE_CORRECTION)
                return DRE_ERR_STATE;
            // In the correction stage only the correction settings are checked, and the target
            // region and its work size are then computed again.
            const int code = context->ops.validateCorrection(context);
            return code != DRE_OK ? code : context->ops.mapRegion(context);
        });
}

int DRE_set_params(DreContext* context, std::initializer_list<DreParam> params)
{
    return DRE_set_params(context, params.begin(), static_cast<int>(params.size()));
}

// Runs detection over the region set before. The order is fixed: validate, drop the old map,
// prepare buffers, run the variant, then give back what is no longer needed.
int DRE_detect(DreContext* context, const void* image)
{
    if (!context || !image)
        return DRE_ERR_ARGUMENT;
    if (!context->ops.detect || !context->ops.planBuffers)
        return DRE_ERR_STATE;
    if (context->stage != DRE_STAGE_DETECTION || !regionSet(context->region))
        return DRE_ERR_STATE;
    return guarded(
        [&]() -> int
        {
            // A set that failed validation stays applied: never work with it.
            int code =
                context->ops.validateDetection ? context->ops.validateDetection(context) : DRE_ERR_STATE;
            if (code != DRE_OK)
                return code;
            DreBufferTable& table = context->detection;
            // The old map may lie in a buffer that is about to be freed or cleared, and it must
            // not remain as a result if this run fails.
            context->defectMap = nullptr;
            code = prepareBuffers(context, table);
            if (code != DRE_OK)
                return code;
            code = context->ops.detect(context, image);
            // Buffers of the caller are never freed here. With engine buffers a failure gives back
            // everything, while success frees only the marked ones and holds the rest until
            // DRE_release or the next detection.
            if (table.mode == DRE_BUFFERS_ENGINE)
            {
                if (code != DRE_OK)
                    DRE_release(context);
                else
                    freeReleased(context, table);
            }
            return code;
        });
}

// Moves the context from detection to correction, for a target image that may differ in size from
// the source. The region and the defect map carry over.
int DRE_init_target(DreContext* context, int width, int height, int bytesPerSample, int bitDepth,
                    int redOffset, int greenOffset, int blueOffset, int pixelStep, int rowPadding,
                    int variant, int bufferMode, int rangeMode)
{
    if (!context)
        return DRE_ERR_ARGUMENT;
    return guarded(
        [&]() -> int
        {
            // Hooks belong to one image and do not carry over from source to target. They are
            // cleared even when the call is refused further down.
            context->inputHook = nullptr;
            context->outputHook = nullptr;
            const DreOperations* ops = variantOperations(variant);
            // The defect map and parameters come from the variant given to DRE_init, so a
            // different one is refused.
            if (!ops || !sameOperations(*ops, context->ops))
                return DRE_ERR_ARGUMENT;
            int code = storeLayout(&context->target, width, height, bytesPerSample, bitDepth, redOffset,
                                   greenOffset, blueOffset, pixelStep, rowPadding, rangeMode);
            if (code != DRE_OK)
                return code;
            if (!validBufferMode(bufferMode))
                return DRE_ERR_ARGUMENT;
            // Has to be set before mapRegion runs, which reads it to choose between copying the
            // region and scaling it.
            context->scaled = (width != context->source.width || height != context->source.height) ? 1 : 0;
            // Buffers of an earlier correction that the engine still holds go first.
            if (context->correction.mode == DRE_BUFFERS_ENGINE)
                freeAll(context, context->correction);
            context->correction = DreBufferTable{};
            context->correction.count = DRE_MAX_BUFFERS;
            context->correction.mode = bufferMode;
            // The stage changes before the last two checks. If one of them fails, the context is
            // already in correction, and DRE_set_params can supply other settings and repeat the
            // mapping.
            context->stage = DRE_STAGE_CORRECTION;
            code = context->ops.validateCorrection(context);
            return code != DRE_OK ? code : context->ops.mapRegion(context);
        });
}

// Corrects the image through the variant, using the defect map left by detection. The map's buffer
// belongs to the detection table and is not touched here, so the call can be repeated.
int DRE_correct(DreContext* context, void* image)
{
    if (!context || !image)
        return DRE_ERR_ARGUMENT;
    if (!context->ops.correct || !context->ops.planBuffers)
        return DRE_ERR_STATE;
    if (context->stage != DRE_STAGE_CORRECTION)
        return DRE_ERR_STATE;
    return guarded(
        [&]() -> int
        {
            int code =
                context->ops.validateCorrection ? context->ops.validateCorrection(context) : DRE_ERR_STATE;
            if (code != DRE_OK)
                return code;
            DreBufferTable& table = context->correction;
            code = prepareBuffers(context, table);
            if (code != DRE_OK)
                return code;
            code = context->ops.correct(context, image);
            // Also runs after a failure. fillCorrection marks all its buffers before doing
            // anything else, so none are left held by its early returns.
            if (table.mode == DRE_BUFFERS_ENGINE)
                freeReleased(context, table);
            return code;
        });
}

// Frees the engine's buffers: those of detection, and in the correction stage those of correction
// as well. Freeing the map's buffer also clears the defect map, so correction needs a new
// detection afterwards. DRE_ERR_SIZE means that the tables looked at belong to the caller and
// there was nothing to free.
int DRE_release(DreContext* context)
{
    if (!context)
        return DRE_ERR_ARGUMENT;
    if (!stageValid(context))
        return DRE_ERR_STATE;
    bool correctionFreed = false;
    if (context->stage == DRE_STAGE_CORRECTION && context->correction.mode == DRE_BUFFERS_ENGINE)
    {
        freeAll(context, context->correction);
        correctionFreed = true;
    }
    if (context->detection.mode == DRE_BUFFERS_ENGINE)
    {
        freeAll(context, context->detection);
        return DRE_OK;
    }
    return correctionFreed ? DRE_OK : DRE_ERR_SIZE;
}

// Works only for caller-owned buffers. The arrays need room for the table's count, which is
// DRE_MAX_BUFFERS right after DRE_init_target. The release flags show which buffers the last run
// has finished with.
int DRE_get_buffers(DreContext* context, int* count, std::size_t* sizes, void** buffers, int* release)
{
    if (!context || !count || !sizes || !buffers || !release)
        return DRE_ERR_ARGUMENT;
    if (!stageValid(context))
        return DRE_ERR_STATE;
    const DreBufferTable& table = currentTable(context);
    if (table.mode == DRE_BUFFERS_ENGINE)
        return DRE_ERR_SIZE;
    *count = table.count;
    for (int i = 0; i < table.count && i < DRE_MAX_BUFFERS; ++i)
    {
        sizes[i] = table.sizes[i];
        buffers[i] = table.buffers[i];
        release[i] = table.release[i];
    }
    return DRE_OK;
}

// Records the caller's buffers for the current stage without comparing them with the plan; that
// happens when DRE_detect or DRE_correct starts. The blocks must stay valid for as long as the
// stage or the defect map uses them.
int DRE_set_buffers(DreContext* context, int count, const std::size_t* sizes, void* const* buffers)
{
    if (!context || !sizes || !buffers || count <= 0 || count > DRE_MAX_BUFFERS)
        return DRE_ERR_ARGUMENT;
    // prepareBuffers clears each recorded buffer, so a null entry is refused here.
    for (int i = 0; i < count; ++i)
        if (!buffers[i])
            return DRE_ERR_ARGUMENT;
    if (!stageValid(context))
        return DRE_ERR_STATE;
    DreBufferTable& table = currentTable(context);
    if (table.mode == DRE_BUFFERS_ENGINE)
        return DRE_ERR_SIZE;
    table.count = count;
    for (int i = 0; i < DRE_MAX_BUFFERS; ++i)
    {
        table.sizes[i] = i < count ? sizes[i] : 0;
        table.buffers[i] = i < count ? buffers[i] : nullptr;
        table.release[i] = 0;
    }
    return DRE_OK;
}

// Kind 1 is the base set. Kind 2 enlarges the filter to 45 and the count to match, 45 * 45 * 0.4 =
// 810. Kind 3 keeps the size of 11 and lowers both deviations from 4 to 2. Nothing is written when
// an argument is out of range.
int DRE_get_preset(int polarity, int kind, DreDustParams* params)
{
    if (!params || polarity < 0 || polarity > 2 || kind < 1 || kind > 3)
        return DRE_ERR_ARGUMENT;
    *params = DreDustParams{polarity, 200, 100, -1, -1, 11, 0.4f, 4.0f, 4.0f, 3, 5, 5, 6, 48};
    if (kind == 2)
    {
        params->filterSize = 45;
        params->avgCount = 810;
    }
    if (kind == 3)
    {
        params->darkStdDev = 2.0f;
        params->lightStdDev = 2.0f;
    }
    return DRE_OK;
}
