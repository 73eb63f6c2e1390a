/*
 * Copies interface records into the cutter's parameter type and rescales a record to another film
 * size, saturating results that leave the integer range.
 */
#include "ParamConversion.h"

#include <cmath>

namespace fseg
{

ParamDecoup toParamDecoup(const SFsegParamDecoup& record)
{
    // The nominal length and height have no place here; the context passes them to the cutter
    // separately.
    ParamDecoup param{};
    param.dwTailleConvolution = record.dwTailleConvolution;
    param.dwFrontConvolution = record.dwFrontConvolution;
    param.dwNbMoyennes = record.dwNbMoyennes;
    param.fMoyenneMinX = record.fMoyenneMinX;
    param.fMoyenneMaxX = record.fMoyenneMaxX;
    param.dwTaillePhoto = record.dwTaillePhoto;
    param.dwTailleIntervue = record.dwTailleIntervue;
    param.fCoefFront = record.fCoefFront;
    param.fCoefLongueur = record.fCoefLongueur;
    param.fCoefInter = record.fCoefInter;
    return param;
}

int ratioCount(const float* ratios)
{
    int count = 0;
    while (ratios[count] != 0.0f)
        ++count;
    return count;
}

uint32_t truncUnsigned(float value)
{
    const float scaled = std::trunc(value);
    // Written as a negation so that NaN, which fails every comparison, also gives 0.
    if (!(scaled > 0.0f))
        return 0;
    // 2^32 is used because UINT32_MAX has no exact float value.
    if (scaled >= 4294967296.0f)
        return UINT32_MAX;
    return uint32_t(scaled);
}

int32_t truncSigned(float value)
{
    const float scaled = std::trunc(value);
    if (std::isnan(scaled))
        return 0;
    if (scaled >= 2147483648.0f)
        return INT32_MAX;
    if (scaled < -2147483648.0f)
        return INT32_MIN;
    return int32_t(scaled);
}

void scaleParamSet(SFsegParamDecoup& record, const float* ratios, int index)
{
    // Skipping the arithmetic keeps large values exact, since a float rounds integers above 2^24.
    if (index == 0)
        return;
    // With ratios 1.0 and 1.5, index 1 turns a photo of 300 into 450. The gap is not scaled.
    const float factor = ratios[index] / ratios[0];
    record.dwTaillePhoto = truncUnsigned(factor * float(record.dwTaillePhoto));
    record.nLongueurNominale = truncSigned(factor * float(record.nLongueurNominale));
}

} // namespace fseg
