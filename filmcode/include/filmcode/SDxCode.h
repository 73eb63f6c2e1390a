#pragma once
// Edge barcode result that DX_get_barcode fills; its layout crosses into the driver.

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    // Presence bits of SDxCode.dwFlags.
    enum
    {
        DX_HAS_DX_POSITION = 0x01,
        DX_HAS_FRAME_NUMBER = 0x02,
        DX_HAS_SEMI_FRAME = 0x04,
        DX_HAS_PRODUCT_CLASS = 0x08,
        DX_HAS_FILM_SPECIFIER = 0x10,
        DX_HAS_FID_POSITION = 0x20,
        DX_HAS_APS_FILM_ID = 0x40,
        DX_HAS_APS_FRAME_COUNT = 0x80,
        DX_HAS_BEGIN_LEFT = 0x100,
        DX_HAS_BEGIN_TOP = 0x200
    };

    typedef struct SDxPosition
    {
        int32_t nBegin;
        int32_t nEnd;
    } SDxPosition;

    typedef struct SDxCode
    {
        uint32_t dwFlags;
        int32_t bBeginLeft;
        int32_t bBeginTop;
        SDxPosition DxPosition;
        int32_t nFrameNumber; // -2 for the frame printed "X", -1 for "00"
        int32_t bSemiFrame;
        int32_t nProductClass;
        int32_t nFilmSpecifier;
        SDxPosition FidPosition;
        int32_t nApsFilmID[3];
        int32_t nApsFrameCount;
    } SDxCode;

#ifdef __cplusplus
}
static_assert(sizeof(SDxCode) == 60, "SDxCode crosses into the driver with this layout");
#endif
