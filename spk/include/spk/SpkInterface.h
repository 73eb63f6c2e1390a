#pragma once
// Flat interface of the defect-removal libraries spk and xspk: one context per
// scanned photo that has an infrared plane. Both libraries export exactly these
// fifteen functions, so a host loads either one by name and binds the same
// entry points.

#include "algframe/ALGImage.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define SPK_EXPORT __attribute__((visibility("default")))

    typedef void* SPK_HANDLE;

#define SPK_OK 0
// Null context, or the three images differ in width or height.
#define SPK_ERR_CONTEXT ((int32_t)0x80000001)
#define SPK_ERR_RGB_IMAGE ((int32_t)0x80000002)
#define SPK_ERR_IR_IMAGE ((int32_t)0x80000003)
#define SPK_ERR_CONFIG_PATH ((int32_t)0x80000004)
// Media type not 0 or 1, or film carrier type outside -1..4.
#define SPK_ERR_MEDIA_TYPE ((int32_t)0x80000006)
#define SPK_ERR_FILM_AGING ((int32_t)0x80000007)
#define SPK_ERR_RESOLUTION ((int32_t)0x80000008)
#define SPK_ERR_RESULT_IMAGE ((int32_t)0x80000009)
#define SPK_ERR_CALLBACK_KIND ((int32_t)0x8000000B)
#define SPK_ERR_NULL_OUTPUT ((int32_t)0x8000000D)
#define SPK_ERR_NOT_SUPPORTED (-1)

// Callback kinds; the slots belong to the loaded library, not to a context.
#define SPK_CALLBACK_DEBUG_IMAGE 0
#define SPK_CALLBACK_RESERVED 1
#define SPK_CALLBACK_LOG 2

    // Kind 0: receives intermediate images by file name (xspk's infrared masks). Result not used.
    typedef int (*SPKImageSink)(const char* fileName, const ALGImage* image);
    // Kind 2 is the algorithm libraries' log sink, ALGLogSink (algframe/AlgLog.h).

    // Copies both descriptors (the colour one also as the result image); null
    // when either is null. The pixels stay the caller's and must outlive the call
    // of SPK_find_and_remove_defects.
    SPK_EXPORT SPK_HANDLE SPK_create_context(const ALGImage* rgb, const ALGImage* infrared);
    SPK_EXPORT int32_t SPK_destroy_context(SPK_HANDLE context);
    // Verifies, then repairs the colour pixels in place; 0 once the verification passed.
    SPK_EXPORT int32_t SPK_find_and_remove_defects(SPK_HANDLE context);
    // spk: the defects the last run found. xspk keeps no count and writes nothing.
    SPK_EXPORT int32_t SPK_get_defect_count(SPK_HANDLE context, int32_t* count);
    // Not supported (-1).
    SPK_EXPORT int32_t SPK_get_defect_pixels(SPK_HANDLE context, int32_t index, int32_t* count, void* pixels);
    // spk: not supported (-1). xspk: 0 and writes nothing, unless size is null.
    SPK_EXPORT int32_t SPK_get_defect_size(SPK_HANDLE context, int32_t index, int32_t* size);
    // -1 to 4.
    SPK_EXPORT int32_t SPK_set_FC_type(SPK_HANDLE context, int32_t type);
    // Null function empties the slot.
    SPK_EXPORT int32_t SPK_set_callback(SPK_HANDLE context, int32_t kind, void* function);
    // A plain prefix of the settings file names: end it with a separator to name a folder.
    SPK_EXPORT int32_t SPK_set_config_file_path(SPK_HANDLE context, const char* folder);
    // Not supported (-1).
    SPK_EXPORT int32_t SPK_set_correct_grain(SPK_HANDLE context, int32_t correct);
    // 0 new film, 1 and 2 used film.
    SPK_EXPORT int32_t SPK_set_film_aging(SPK_HANDLE context, int32_t aging);
    // 0 negative, 1 positive.
    SPK_EXPORT int32_t SPK_set_media_type(SPK_HANDLE context, int32_t media);
    // 0 and 1 middle resolution, 2 high resolution.
    SPK_EXPORT int32_t SPK_set_resolution(SPK_HANDLE context, int32_t resolution);
    // Format and size are checked by the next verification.
    SPK_EXPORT int32_t SPK_set_result_image(SPK_HANDLE context, const ALGImage* result);
    SPK_EXPORT int32_t SPK_verify_context(SPK_HANDLE context);

#ifdef __cplusplus
}
#endif
