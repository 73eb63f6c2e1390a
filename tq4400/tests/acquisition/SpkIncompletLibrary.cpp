// A defect-removal library that lacks one of its fifteen entry points (SPK_get_defect_pixels):
// a host must refuse it whole.
#include "spk/SpkInterface.h"

// C linkage keeps the names unmangled, so a host can look them up by bare name.
extern "C"
{

    // The handle is just the caller's RGB image, so nothing is allocated; a null image on either
    // side gives a null handle.
    SPK_HANDLE SPK_create_context(const ALGImage* rgb, const ALGImage* infrared)
    {
        return rgb && infrared ? const_cast<ALGImage*>(rgb) : nullptr;
    }
    // Nothing to free, since the handle still belongs to the caller.
    int32_t SPK_destroy_context(SPK_HANDLE)
    {
        return 0;
    }
    int32_t SPK_find_and_remove_defects(SPK_HANDLE)
    {
        return 0;
    }
    int32_t SPK_get_defect_count(SPK_HANDLE, int32_t* count)
    {
        *count = 0;
        return 0;
    }
    // With a defect count of zero no index can be valid, so a size request fails and leaves the
    // output untouched.
    int32_t SPK_get_defect_size(SPK_HANDLE, int32_t, int32_t*)
    {
        return -1;
    }
    int32_t SPK_set_FC_type(SPK_HANDLE, int32_t)
    {
        return 0;
    }
    int32_t SPK_set_callback(SPK_HANDLE, int32_t, void*)
    {
        return 0;
    }
    int32_t SPK_set_config_file_path(SPK_HANDLE, const char*)
    {
        return 0;
    }
    int32_t SPK_set_correct_grain(SPK_HANDLE, int32_t)
    {
        return -1;
    }
    int32_t SPK_set_film_aging(SPK_HANDLE, int32_t)
    {
        return 0;
    }
    int32_t SPK_set_media_type(SPK_HANDLE, int32_t)
    {
        return 0;
    }
    int32_t SPK_set_resolution(SPK_HANDLE, int32_t)
    {
        return 0;
    }
    int32_t SPK_set_result_image(SPK_HANDLE, const ALGImage*)
    {
        return 0;
    }
    int32_t SPK_verify_context(SPK_HANDLE)
    {
        return 0;
    }
}
