#pragma once

#include "fseg/FsegInterface.h"
#include <cstdint>

// The switches, search, parameter set, positions and ratios of a frame cutter input. Not
// packed: the cutter reads the parameter set and positions in place.
struct FsegCall
{
    std::uint8_t mediaType = 0;
    std::uint8_t switches = 0; // positions, cropping, packer, mirror
    std::uint8_t search = 0;   // find, find max, fixed, best set
    SFsegParamDecoup param{};
    std::uint8_t positionCount = 0;
    std::int32_t positions[8] = {};
    float ratios[3] = {};
};
