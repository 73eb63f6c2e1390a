// The flat interface never lets an exception or a null context through.
#include "SPKContext.h"
#include "SpkLibrary.h"

#include "algframe/Guarded.h"

#include <memory>

namespace
{

using spk::SPKContext;

// SPK_ERR_CONTEXT is the answer when there is no usable result from the body, for instance when it
// throws; otherwise the caller gets the body's own code.
template <class F> int32_t onContext(SPK_HANDLE handle, F&& body)
{
    return alg::guarded<SPKContext>(handle, SPK_ERR_CONTEXT, std::forward<F>(body));
}

} // namespace

extern "C"
{

    // Refuses only null pointers. The descriptors are copied but not verified, so an unsuitable
    // image shows up as an error code from a later call. The pixels are not copied and have to
    // outlive their use by the context.
    SPK_HANDLE SPK_create_context(const ALGImage* rgb, const ALGImage* infrared)
    {
        if (!rgb || !infrared)
            return nullptr;
        try
        {
            return new SPKContext(*rgb, *infrared);
        }
        catch (...)
        {
            return nullptr;
        }
    }

    // Deleting null does nothing, so a null handle also gets SPK_OK. The handle must not be used
    // again afterwards.
    int32_t SPK_destroy_context(SPK_HANDLE context)
    {
        delete static_cast<SPKContext*>(context);
        return SPK_OK;
    }

    int32_t SPK_find_and_remove_defects(SPK_HANDLE context)
    {
        return onContext(context, [](SPKContext& c) { return c.findAndRemoveDefects(); });
    }

    // Does not verify the context, and answers 0 before any processing has set a count. A library
    // that keeps no count leaves the output untouched and still answers SPK_OK, so callers should
    // give it a starting value.
    int32_t SPK_get_defect_count(SPK_HANDLE context, int32_t* count)
    {
        return onContext(context,
                         [&](SPKContext& c)
                         {
                             if (!count)
                                 return SPK_ERR_NULL_OUTPUT;
                             if (spk::kLibraryInterface.keepsDefectCount)
                                 *count = c.defectCount();
                             return SPK_OK;
                         });
    }

    // Refuses without looking at any argument, so even a null handle gets this code.
    int32_t SPK_get_defect_pixels(SPK_HANDLE, int32_t, int32_t*, void*)
    {
        return SPK_ERR_NOT_SUPPORTED;
    }

    // The handle is not looked at. Support is tested before the pointer, so a library without this
    // getter answers SPK_ERR_NOT_SUPPORTED even when size is null.
    int32_t SPK_get_defect_size(SPK_HANDLE, int32_t, int32_t* size)
    {
        if (!spk::kLibraryInterface.answersDefectSize)
            return SPK_ERR_NOT_SUPPORTED;
        return size ? SPK_OK : SPK_ERR_NULL_OUTPUT;
    }

    int32_t SPK_set_FC_type(SPK_HANDLE context, int32_t type)
    {
        return onContext(context, [&](SPKContext& c) { return c.setFilmCarrierType(type); });
    }

    int32_t SPK_set_callback(SPK_HANDLE context, int32_t kind, void* function)
    {
        return onContext(context, [&](SPKContext& c) { return c.setCallback(kind, function); });
    }

    int32_t SPK_set_config_file_path(SPK_HANDLE context, const char* folder)
    {
        return onContext(context, [&](SPKContext& c) { return c.setConfigFilePath(folder); });
    }

    int32_t SPK_set_correct_grain(SPK_HANDLE, int32_t)
    {
        return SPK_ERR_NOT_SUPPORTED;
    }

    int32_t SPK_set_film_aging(SPK_HANDLE context, int32_t aging)
    {
        return onContext(context, [&](SPKContext& c) { return c.setFilmAging(aging); });
    }

    int32_t SPK_set_media_type(SPK_HANDLE context, int32_t media)
    {
        return onContext(context, [&](SPKContext& c) { return c.setMediaType(media); });
    }

    int32_t SPK_set_resolution(SPK_HANDLE context, int32_t resolution)
    {
        return onContext(context, [&](SPKContext& c) { return c.setResolution(resolution); });
    }

    // Only the descriptor is copied: the caller may drop it after the call but must keep the pixel
    // buffer.
    int32_t SPK_set_result_image(SPK_HANDLE context, const ALGImage* result)
    {
        return onContext(context, [&](SPKContext& c) { return c.setResultImage(result); });
    }

    int32_t SPK_verify_context(SPK_HANDLE context)
    {
        return onContext(context, [](const SPKContext& c) { return c.verify(); });
    }

} // extern "C"
