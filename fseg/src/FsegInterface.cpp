// The flat interface never lets an exception or a null context through.
#include "fseg/FsegInterface.h"

#include "FsegContext.h"

#include "algframe/Guarded.h"

#include <memory>

namespace
{

// The cast checks nothing: the handle must come from FSEG_create_context and not have been
// destroyed.
fseg::CFsegContext* context(FSEG_HANDLE handle)
{
    return static_cast<fseg::CFsegContext*>(handle);
}

} // namespace

extern "C"
{

    // Returns null only when construction throws. A null or unusable strip still gives a handle,
    // and FSEG_verify_context tells whether it can be used. The strip's pixel buffer must stay
    // alive as long as the handle.
    FSEG_HANDLE FSEG_create_context(const ALGImage* strip)
    {
        try
        {
            return new fseg::CFsegContext(strip);
        }
        catch (...)
        {
            return nullptr;
        }
    }

    int32_t FSEG_verify_context(FSEG_HANDLE handle)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [](fseg::CFsegContext& c) { return c.verify(); });
    }

    // Destroying a null handle succeeds. Any other handle is dead afterwards and must not be
    // passed again, not even here. The strip's pixels are left alone, as they belong to the
    // caller.
    int32_t FSEG_destroy_context(FSEG_HANDLE handle)
    {
        if (!handle)
            return FSEG_OK;
        // Ownership is taken before anything else, so the context is deleted on every way out of
        // the function.
        std::unique_ptr<fseg::CFsegContext> owned(context(handle));
        owned->clear();
        return FSEG_OK;
    }

    int32_t FSEG_set_media_type(FSEG_HANDLE handle, int32_t mediaType)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.setMediaType(mediaType); });
    }

    // The rows have no effect on a search until FSEG_use_frames_positions is called with 1. The
    // two calls may come in either order.
    int32_t FSEG_set_frames_positions(FSEG_HANDLE handle, int32_t count, const int32_t* rows)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [&](fseg::CFsegContext& c)
                                                { return c.setFramesPositions(count, rows); });
    }

    int32_t FSEG_use_frames_positions(FSEG_HANDLE handle, int32_t use)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.useFramesPositions(use); });
    }

    int32_t FSEG_use_auto_cropping(FSEG_HANDLE handle, int32_t use)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.useAutoCropping(use); });
    }

    // This switch starts at 1, unlike the others, so a caller who does not want it must turn it
    // off.
    int32_t FSEG_use_photo_packer(FSEG_HANDLE handle, int32_t use)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [&](fseg::CFsegContext& c) { return c.usePhotoPacker(use); });
    }

    // Read while photos are being cut. Changing it does not touch images already cut; the search
    // has to be run again.
    int32_t FSEG_use_image_op(FSEG_HANDLE handle, int32_t use)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [&](fseg::CFsegContext& c) { return c.useImageOp(use); });
    }

    // FSEG_ERR_CONTEXT can also come from the method itself, when the found photos would need more
    // than 16 times the strip's pixels. The list is then empty but the handle stays usable.
    int32_t FSEG_find_photos(FSEG_HANDLE handle, const SFsegParamDecoup* param)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [&](fseg::CFsegContext& c) { return c.findPhotos(param); });
    }

    // FSEG_OK does not promise a photo: a strip too short for one slot and its gap gives success
    // with a count of 0.
    int32_t FSEG_find_photos_max(FSEG_HANDLE handle, const SFsegParamDecoup* param)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.findPhotosMax(param); });
    }

    // One frame that cannot be fitted fails the whole call and empties the list, including the
    // frames accepted before it.
    int32_t FSEG_find_photos_fixed(FSEG_HANDLE handle, int32_t count, const SFsegPhotoInfo* photos)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [&](fseg::CFsegContext& c)
                                                { return c.findPhotosFixed(count, photos); });
    }

    // The index written here is the one FSEG_ajust_param_set expects with the same ratios, which
    // must end with 0.0. It is negative when FSEG_ERR_NO_RATIO is returned.
    int32_t FSEG_find_best_param_set(FSEG_HANDLE handle, const SFsegParamDecoup* param, const float* ratios,
                                     int32_t* bestIndex)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [&](fseg::CFsegContext& c)
                                                { return c.findBestParamSet(param, ratios, bestIndex); });
    }

    // Changes the caller's record in place, so a second call with the same index scales the
    // already scaled lengths again. Start from a fresh copy to try another ratio.
    int32_t FSEG_ajust_param_set(FSEG_HANDLE handle, SFsegParamDecoup* param, const float* ratios,
                                 int32_t index)
    {
        return alg::guarded<fseg::CFsegContext>(handle, FSEG_ERR_CONTEXT,
                                                [&](fseg::CFsegContext& c)
                                                { return c.ajustParamSet(param, ratios, index); });
    }

    int32_t FSEG_get_photo_count(FSEG_HANDLE handle, int32_t* count)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.getPhotoCount(count); });
    }

    int32_t FSEG_get_photo_info(FSEG_HANDLE handle, int32_t index, SFsegPhotoInfo* info)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.getPhotoInfo(index, info); });
    }

    // The caller provides the pixel buffer, with the format, width, height and byte count of the
    // cut already filled in.
    int32_t FSEG_get_cutted_image(FSEG_HANDLE handle, int32_t index, ALGImage* image)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.getCuttedImage(index, image); });
    }

    int32_t FSEG_set_callback(FSEG_HANDLE handle, int32_t kind, void* function)
    {
        return alg::guarded<fseg::CFsegContext>(
            handle, FSEG_ERR_CONTEXT, [&](fseg::CFsegContext& c) { return c.setCallback(kind, function); });
    }

} // extern "C"
