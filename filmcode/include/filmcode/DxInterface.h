#pragma once
// Flat interface of the edge barcode decoder: one context per strip.

#include "algframe/ALGImage.h"
#include "filmcode/SDxCode.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define DX_EXPORT __attribute__((visibility("default")))

    typedef void* DX_HANDLE;

#define DX_OK 0
#define DX_ERR_CONTEXT ((int32_t)0x80000001)
#define DX_ERR_IMAGE ((int32_t)0x80000010)
#define DX_ERR_FORMAT ((int32_t)0x80000011)
#define DX_ERR_IMAGE_SIZE ((int32_t)0x80000012)
#define DX_ERR_FILM_TYPE ((int32_t)0x80000018)
#define DX_ERR_INTERFACE_MAX ((int32_t)0x80000019)
#define DX_ERR_NULL_RESULT ((int32_t)0x8000001A)
#define DX_ERR_ALREADY_DECODED ((int32_t)0x80000020)
#define DX_ERR_CALLBACK_KIND ((int32_t)0x80000030)
#define DX_ERR_NOT_DECODED ((int32_t)0x80000080)

#define DX_FILM_135 0
#define DX_FILM_APS 1

    // Copies the strip (format 0x08010AAC, flags 0x4F at least); null when refused.
    DX_EXPORT DX_HANDLE DX_create_context(const ALGImage* strip);
    DX_EXPORT int32_t DX_verify_context(DX_HANDLE handle);
    DX_EXPORT int32_t DX_set_film_type(DX_HANDLE handle, int32_t filmType);
    DX_EXPORT int32_t DX_set_interface_max(DX_HANDLE handle, int32_t interfaceMax);
    DX_EXPORT int32_t DX_set_debug(DX_HANDLE handle, int32_t debug);
    // Kind 2 is the log sink (ALGLogSink); kinds 0 and 1 are kept but never called.
    DX_EXPORT int32_t DX_set_callback(DX_HANDLE handle, int32_t kind, void* function);
    // 0 whether or not a barcode was found.
    DX_EXPORT int32_t DX_find_and_decode(DX_HANDLE handle);
    DX_EXPORT int32_t DX_get_barcode(DX_HANDLE handle, SDxCode* result);
    DX_EXPORT int32_t DX_destroy_context(DX_HANDLE handle);

#ifdef __cplusplus
}
#endif
