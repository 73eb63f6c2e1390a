#pragma once

#include <cstdint>

// Result bits of every magtrack operation; ER_SUCCESS alone means no problem.
enum : uint32_t
{
    ER_SUCCESS = 0x1,
    ER_PARITY_ERROR = 0x2,
    ER_LRC_ERROR = 0x4,
    ER_LEADER_DATA_NOT_PROVIDED = 0x8,
    ER_FRAME_DATA_NOT_PROVIDED = 0x10,
    ER_INVALID_BYTE_STREAM = 0x20,
    ER_INSUFFICIENT_MEMORY = 0x40,
    ER_OUT_OF_RANGE = 0x80,
    ER_LOGIC_ERROR = 0x100,
    ER_VALIDATION_ERROR = 0x200,
    ER_NULL_POINTER = 0x400,
    ER_MULTILANGUAGE_ERROR = 0x800,
    ER_FRAMING_ERROR = 0x1000,
    ER_EVALUATION_ERROR = 0x2000,
    ER_VERSION_WARNING = 0x4000,
    ER_MAGNETIC_WARNING = 0x8000,
    ER_TRAILER_DATA_NOT_PROVIDED = 0x10000,
};

// Where an item was read or is to be written.
enum MTRTrackType : uint32_t
{
    MTR_TRACK_NONE = 0,
    MTR_TRACK_ALL = 1,
    MTR_TRACK_C1 = 2,
    MTR_TRACK_C2 = 3,
    MTR_TRACK_P1 = 4,
    MTR_TRACK_P2 = 5,
    MTR_TRACK_OPTICAL = 6,
};

// The form of an item's value.
enum MTRDataType : uint32_t
{
    MTR_DT_RESERVED = 0,
    MTR_DT_BIT_ENUM = 1,
    MTR_DT_INT = 2,
    MTR_DT_PURE_INT = 3,
    MTR_DT_APEX = 4,
    MTR_DT_STRING = 5,
    MTR_DT_STRING_CODE = 6,
    MTR_DT_DATE_TIME = 7,
    MTR_DT_SHORT_DATE_TIME = 8,
    MTR_DT_ELAPSED_TIME = 9,
    MTR_DT_INPUT_PRIORITY_LIST = 10,
    MTR_DT_EXPOSURE = 11,
    MTR_DT_CROP = 12,
    MTR_DT_ROTATION = 13,
    MTR_DT_CID = 14,
    MTR_DT_BYTE_ARRAY = 15,
    MTR_DT_EQUIPMENT = 16,
    MTR_DT_CAMERA_SN = 17,
    MTR_DT_FRAME_NUMBERS = 18,
    MTR_DT_SUBJECT_LOCATION = 19,
};

struct MTRDateTime
{
    uint16_t valid;
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
    uint32_t dayFlag;
    uint32_t dateFormat;
    uint32_t timeFormat;
};
static_assert(sizeof(MTRDateTime) == 24);

struct ElapsedTime
{
    uint16_t valid;
    uint16_t hours;
    uint16_t minutes;
    uint16_t seconds;
    uint16_t hundredths;
};
static_assert(sizeof(ElapsedTime) == 10);

// Output form of an input priority list: flag k + 1 stands for input code k.
struct InputPriorityList
{
    uint8_t valid;
    uint8_t flags[33];
};
static_assert(sizeof(InputPriorityList) == 34);

// Description of the last decoding failure.
struct ErrorDefinition
{
    uint32_t errorCode;
    uint32_t track;
    uint32_t field;
    uint32_t dataItem;
};
static_assert(sizeof(ErrorDefinition) == 16);
