#pragma once
// Results of every engine function: 0 or one of these negative codes.

enum : int
{
    DRE_OK = 0,
    // Null pointer, value out of range, unknown variant, region outside the image, scale not whole;
    // inside the map toolkit also an allocation failure or a plane rectangle outside its planes.
    DRE_ERR_ARGUMENT = -1,
    // Allocation failure, caller buffers too few or too small, or a pixel outside a map.
    DRE_ERR_MEMORY = -2,
    // Mismatched map sizes, or a release in caller-supplied buffer mode.
    DRE_ERR_SIZE = -3,
    // Wrong stage, invalid parameter set, missing map, buffer or operation.
    DRE_ERR_STATE = -4,
    // Red-eye region of one pixel on one axis only.
    DRE_ERR_DEGENERATE = -5,
    // Unknown logical map operation.
    DRE_ERR_MAP_CODE = -6,
    // The running median window failed.
    DRE_ERR_MEDIAN = -99,
    // Null map or callback, or one map where distinct ones are required.
    DRE_ERR_NULL_MAP = -100,
};
