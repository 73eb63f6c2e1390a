#pragma once
// Frame numbers of the 13-element barcode printed beside short DX codes.

#include <cstdint>

namespace dx
{

struct FrameCode
{
    uint16_t value; // elements 2-10, element 2 most significant
    int8_t frame;   // -1 is the frame printed "00"
    int8_t half;    // 1 for the half frame "A"
};

// False when the value is no frame number.
bool lookUpFrameCode(unsigned value, int& frame, int& half);

extern const FrameCode FRAME_CODES[];
extern const int FRAME_CODE_COUNT;

} // namespace dx
