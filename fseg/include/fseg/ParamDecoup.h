#pragma once
// Frame-cutting parameter set that each film carrier keeps per resolution.

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct ParamDecoup
    {
        uint32_t dwTailleConvolution; // size of the step kernel
        uint32_t dwFrontConvolution;  // zero taps at the front of the kernel
        uint32_t dwNbMoyennes;        // logged only
        uint32_t dwReserve;
        double fMoyenneMinX; // profile band, percent of the strip width
        double fMoyenneMaxX;
        uint32_t dwTaillePhoto;    // nominal photo length in rows
        uint32_t dwTailleIntervue; // nominal gap between photos in rows
        double fCoefFront;
        double fCoefLongueur;
        double fCoefInter;
    } ParamDecoup;

#ifdef __cplusplus
}
static_assert(sizeof(ParamDecoup) == 64, "ParamDecoup is a stored 64-byte record");
#endif
