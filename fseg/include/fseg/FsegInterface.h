#pragma once
// Flat interface of the frame cutter: one context per prescan strip.

#include "algframe/ALGImage.h"
#include "fseg/SFsegParamDecoup.h"
#include "fseg/SFsegPhotoInfo.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define FSEG_EXPORT __attribute__((visibility("default")))

    typedef void* FSEG_HANDLE;

#define FSEG_OK 0
#define FSEG_ERR_CONTEXT ((int32_t)0x80000001)
#define FSEG_ERR_IMAGE ((int32_t)0x80000002)
#define FSEG_ERR_MEDIA_TYPE ((int32_t)0x80000003)
#define FSEG_ERR_USE_POSITIONS ((int32_t)0x80000004)
#define FSEG_ERR_POSITIONS ((int32_t)0x80000005)
#define FSEG_ERR_AUTO_CROPPING ((int32_t)0x80000006)
#define FSEG_ERR_PHOTO_PACKER ((int32_t)0x80000007)
#define FSEG_ERR_NULL_PARAM ((int32_t)0x80000008)
#define FSEG_ERR_RATIO ((int32_t)0x80000009)
#define FSEG_ERR_NO_RATIO ((int32_t)0x8000000A)
#define FSEG_ERR_COUNT ((int32_t)0x8000000B)
#define FSEG_ERR_INDEX ((int32_t)0x8000000C)
#define FSEG_ERR_NULL_INFO ((int32_t)0x8000000D)
#define FSEG_ERR_IMAGE_OP ((int32_t)0x8000000E)
#define FSEG_ERR_CALLBACK_KIND ((int32_t)0x8000000F)
#define FSEG_ERR_FRAME_RANGE ((int32_t)0x80000010)

#define FSEG_MAX_FRAME_POSITIONS 40

    // Keeps a copy of the descriptor (null: a zeroed one); the pixels stay the
    // caller's and must outlive the context. Checked by FSEG_verify_context.
    FSEG_EXPORT FSEG_HANDLE FSEG_create_context(const ALGImage* strip);
    FSEG_EXPORT int32_t FSEG_verify_context(FSEG_HANDLE handle);
    FSEG_EXPORT int32_t FSEG_destroy_context(FSEG_HANDLE handle);

    // 0: channel values go through the density lookup; 1: used as they are.
    FSEG_EXPORT int32_t FSEG_set_media_type(FSEG_HANDLE handle, int32_t mediaType);
    // Expected centre rows of the photos; at most 40 are kept.
    FSEG_EXPORT int32_t FSEG_set_frames_positions(FSEG_HANDLE handle, int32_t count, const int32_t* rows);
    FSEG_EXPORT int32_t FSEG_use_frames_positions(FSEG_HANDLE handle, int32_t use);
    FSEG_EXPORT int32_t FSEG_use_auto_cropping(FSEG_HANDLE handle, int32_t use);
    FSEG_EXPORT int32_t FSEG_use_photo_packer(FSEG_HANDLE handle, int32_t use);
    // 1: every cut image is mirrored along the film.
    FSEG_EXPORT int32_t FSEG_use_image_op(FSEG_HANDLE handle, int32_t use);

    // Each search replaces the photo list and cuts the images; finding nothing
    // is no error (count 0).
    FSEG_EXPORT int32_t FSEG_find_photos(FSEG_HANDLE handle, const SFsegParamDecoup* param);
    FSEG_EXPORT int32_t FSEG_find_photos_max(FSEG_HANDLE handle, const SFsegParamDecoup* param);
    // Only begin and end of each record are read.
    FSEG_EXPORT int32_t FSEG_find_photos_fixed(FSEG_HANDLE handle, int32_t count,
                                               const SFsegPhotoInfo* photos);

    // ratios: film-size ratios ended by 0.0, ratio 0 the reference of the set.
    FSEG_EXPORT int32_t FSEG_find_best_param_set(FSEG_HANDLE handle, const SFsegParamDecoup* param,
                                                 const float* ratios, int32_t* bestIndex);
    FSEG_EXPORT int32_t FSEG_ajust_param_set(FSEG_HANDLE handle, SFsegParamDecoup* param, const float* ratios,
                                             int32_t index);

    FSEG_EXPORT int32_t FSEG_get_photo_count(FSEG_HANDLE handle, int32_t* count);
    FSEG_EXPORT int32_t FSEG_get_photo_info(FSEG_HANDLE handle, int32_t index, SFsegPhotoInfo* info);
    // The descriptor must match the cut image: width = photo length, height =
    // strip width, format 0x08010AAC, byte size width x height x 4.
    FSEG_EXPORT int32_t FSEG_get_cutted_image(FSEG_HANDLE handle, int32_t index, ALGImage* image);
    // Kind 2 is the log sink (ALGLogSink); kinds 0 and 1 are kept but never called.
    FSEG_EXPORT int32_t FSEG_set_callback(FSEG_HANDLE handle, int32_t kind, void* function);

#ifdef __cplusplus
}
#endif
