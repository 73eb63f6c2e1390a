/*
 * Paints damaged frames from a recipe, runs them through the SPK_* calls and collects the debug
 * images sent out on the way. The calls work directly on the frame's planes, so a test copies
 * whatever it wants to compare before runXspk. A DebugImageCapture has to exist before the run,
 * since images are recorded only while its callback is registered. The images sit in one list for
 * the whole process, so captures must not overlap.
 */
#include "XspkFixture.h"

#include "algframe/AlgLog.h"

#include <gtest/gtest.h>

namespace xspktest
{

namespace
{

// The callback receives no context pointer, so the list it fills has to be reachable without one.
std::vector<DebugImage> g_images;

// Copies the pixels during the call. The copied descriptor still carries the sender's pPixels, so
// later reads go through bytes.
int recordImage(const char* name, const ALGImage* image)
{
    DebugImage copy{name ? name : "", *image, {}};
    const uint8_t* bytes = static_cast<const uint8_t*>(image->pPixels);
    copy.bytes.assign(bytes, bytes + image->nByteSize);
    g_images.push_back(std::move(copy));
    return 0;
}

} // namespace

defectpainter::PaintedFrame paintFrame(const FrameRecipe& recipe)
{
    defectpainter::FrameLook look;
    look.padInfraredRows = recipe.padded;
    defectpainter::PaintedFrame frame(recipe.width, recipe.height, recipe.shiftX, recipe.shiftY, look);
    defectpainter::DamagePlan plan;
    plan.dustCount = recipe.dust;
    plan.scratchCount = recipe.scratches;
    plan.seed = recipe.seed;
    plan.dustRadiusMax = recipe.largestDustRadius;
    plan.margin = 20;
    defectpainter::paintDamage(frame, plan);
    return frame;
}

DebugImageCapture::DebugImageCapture()
{
    g_images.clear();
    alg::setCallback(SPK_CALLBACK_DEBUG_IMAGE, reinterpret_cast<void*>(&recordImage));
}

// The callback is removed before the list is emptied, so no image can arrive in between and stay
// for the next capture.
DebugImageCapture::~DebugImageCapture()
{
    alg::setCallback(SPK_CALLBACK_DEBUG_IMAGE, nullptr);
    g_images.clear();
}

const std::vector<DebugImage>& DebugImageCapture::images() const
{
    return g_images;
}

// Gives the first image of that name, or null. The pointer leads into the list and is valid only
// until another image is recorded or the capture ends.
const DebugImage* DebugImageCapture::find(const std::string& name) const
{
    for (const DebugImage& image : g_images)
        if (image.name == name)
            return &image;
    return nullptr;
}

// Each step runs only if the one before gave SPK_OK, so the first failing code is the one
// returned. Once created, the context is destroyed on success and failure alike.
int32_t runXspk(defectpainter::PaintedFrame& frame, const RunSettings& settings)
{
    ALGImage rgb = frame.colourDescriptor();
    ALGImage ir = frame.infraredDescriptor();
    SPK_HANDLE context = SPK_create_context(&rgb, &ir);
    if (!context)
        return SPK_ERR_CONTEXT;
    int32_t code = SPK_verify_context(context);
    if (code == SPK_OK)
        code = SPK_set_media_type(context, settings.mediaType);
    if (code == SPK_OK)
        code = SPK_set_FC_type(context, settings.filmCarrierType);
    if (code == SPK_OK)
        code = SPK_set_resolution(context, settings.resolution);
    if (code == SPK_OK)
        code = SPK_find_and_remove_defects(context);
    SPK_destroy_context(context);
    return code;
}

} // namespace xspktest
