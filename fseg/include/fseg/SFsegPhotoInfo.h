#pragma once
// Position record of one photo found on the strip.

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct SFsegPhotoInfo
    {
        int32_t nDebut; // first row along the film
        int32_t nFin;   // row after the last one
        float fQualite;
        int32_t nLargeur; // width of the cut image: the photo's length along the film
        int32_t nHauteur; // height of the cut image: the strip width
    } SFsegPhotoInfo;

#ifdef __cplusplus
}
static_assert(sizeof(SFsegPhotoInfo) == 20, "SFsegPhotoInfo is a 20-byte interface record");
#endif
