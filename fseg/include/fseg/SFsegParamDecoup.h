#pragma once
// Parameter record the cutter's searches take. The kernel words and the
// photo/gap words stand in the opposite order to ParamDecoup.

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct SFsegParamDecoup
    {
        uint32_t dwFrontConvolution;
        uint32_t dwTailleConvolution;
        uint32_t dwNbMoyennes;
        float fMoyenneMinX;
        float fMoyenneMaxX;
        uint32_t dwTailleIntervue;
        uint32_t dwTaillePhoto;
        int32_t nLongueurNominale; // nominal photo length in rows
        int32_t nHauteurNominale;  // nominal photo height in pixels
        float fCoefFront;
        float fCoefLongueur;
        float fCoefInter;
        uint32_t dwReserve; // 0
    } SFsegParamDecoup;

#ifdef __cplusplus
}
static_assert(sizeof(SFsegParamDecoup) == 52, "SFsegParamDecoup is a 52-byte interface record");
#endif
