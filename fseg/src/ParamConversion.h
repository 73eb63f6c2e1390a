#pragma once
// Conversions between the interface record and the cutter's parameter set,
// and the scaling of a set to another film size.

#include "fseg/ParamDecoup.h"
#include "fseg/SFsegParamDecoup.h"

#include <cstdint>

namespace fseg
{

// The kernel words and the photo/gap words swap places; floats widen to doubles.
ParamDecoup toParamDecoup(const SFsegParamDecoup& record);
// Number of ratios before the first 0.0.
int ratioCount(const float* ratios);
// trunc(value), kept inside the range of the target type (NaN gives 0).
uint32_t truncUnsigned(float value);
int32_t truncSigned(float value);
// Photo length and nominal length scaled by ratios[index] / ratios[0]; index 0 changes nothing.
void scaleParamSet(SFsegParamDecoup& record, const float* ratios, int index);

} // namespace fseg
