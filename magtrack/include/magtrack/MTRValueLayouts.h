#pragma once

#include <cstdint>

// Slot layouts of the frame and leader records, as FormatResultValue writes them.
// "valid" is 1 when the slot holds a value. Only the layouts holding pointers
// differ from the stored 32-bit form.

struct MTRIntValue
{
    uint8_t valid;
    uint32_t value;
};
static_assert(sizeof(MTRIntValue) == 8);

struct MTRApexValue
{
    uint8_t valid;
    float nominal;
    float apex;
};
static_assert(sizeof(MTRApexValue) == 12);

struct MTRApexShortValue
{
    uint8_t valid;
    uint8_t nominal; // the nominal value cut to an integer
    float apex;
};
static_assert(sizeof(MTRApexShortValue) == 8);

struct MTRString20Value
{
    uint8_t valid;
    uint16_t code;
    char16_t text[20];
};
static_assert(sizeof(MTRString20Value) == 44);

struct MTRString30Value
{
    uint8_t valid;
    char16_t text[30];
};
static_assert(sizeof(MTRString30Value) == 62);

struct MTRCodeString30Value
{
    uint8_t valid;
    uint16_t code;
    char16_t text[30];
};
static_assert(sizeof(MTRCodeString30Value) == 64);

struct MTRShortDateTimeValue
{
    uint8_t valid;
    uint16_t year;
    uint16_t month;
    uint16_t day;
    uint16_t hour;
    uint16_t minute;
};
static_assert(sizeof(MTRShortDateTimeValue) == 12);

struct MTRExposureValue
{
    uint8_t valid;
    char information[12]; // six two-digit numbers as ASCII digits
    char correction[12];
    uint32_t vendor;
};
static_assert(sizeof(MTRExposureValue) == 32);

struct MTRCropValue
{
    uint32_t valid;
    uint32_t x;
    uint32_t y;
    uint32_t w;
    uint32_t size;
};
static_assert(sizeof(MTRCropValue) == 20);

struct MTRRotationValue
{
    uint32_t valid;
    float value;
};
static_assert(sizeof(MTRRotationValue) == 8);

struct MTRCIDValue
{
    uint32_t valid;
    uint32_t type;
    uint32_t length;
    uint32_t number;
};
static_assert(sizeof(MTRCIDValue) == 16);

struct MTREquipmentValue
{
    uint8_t valid;
    uint16_t identification;
    uint32_t type;
    uint16_t hour;
    uint16_t minute;
};
static_assert(sizeof(MTREquipmentValue) == 12);

struct MTRCameraSNValue
{
    uint8_t valid;
    char digits[20];
};
static_assert(sizeof(MTRCameraSNValue) == 21);

struct MTRFrameNumbersValue
{
    uint8_t valid;
    uint8_t flags[40];
};
static_assert(sizeof(MTRFrameNumbersValue) == 41);

struct MTRSubjectLocationValue
{
    uint8_t valid;
    uint8_t value;
};
static_assert(sizeof(MTRSubjectLocationValue) == 2);

// Members that own COM task memory.
struct UserInputTitle
{
    uint8_t present;
    uint16_t language;
    char16_t* text;
};

struct UserSelectTitle
{
    uint8_t present;
    uint16_t language;
    uint32_t titleCode;
    char16_t* firstText;
    char16_t* secondText;
};

struct VendorData
{
    uint32_t present;
    int32_t length;
    uint8_t* bytes;
};

struct ScratchPad
{
    uint32_t present;
    int32_t length;
    uint8_t* bytes;
};

// One slot of a record: where it lies, the layout size asked of FormatResultValue, its item.
struct MTRSlotDef
{
    uint32_t offset;
    uint32_t size;
    uint32_t item;
};
