/*
 * Holds the constant table of track fields and hands out a pointer to its first row. Each field
 * row sits at the index given in its first column, so a field id serves directly as the array
 * index, as the CMTRDataItem constructor uses it. A closing row with id 0xFFFFFFFF follows the
 * last field.
 */
#include "magtrack/MTRTables.h"

// The field blocks a track may hold, and the fields of the data outside the tracks.
namespace
{

// The last column is the running total of the fourth, so changing one entry there shifts all later
// rows: field 0 has 15, field 1 begins at 15 and has 18, field 2 begins at 33. The closing row
// holds the grand total, 207. Values in the second column repeat (0x07 stands in rows 6, 13 and
// 18), so that column alone does not identify a row.
constexpr MTRFieldDef kFields[] = {
    {0, 0x0C, "Camera Frame Data Field 1", 15, 1, 1, 0, 0, 0, 0, 0x3, 0},
    {1, 0x0B, "Camera Frame Data Field 2", 18, 1, 1, 0, 0, 0, 0, 0x3, 15},
    {2, 0x0A, "Camera Frame Data Field 3", 8, 1, 1, 0, 0, 0, 0, 0x1, 33},
    {3, 0x09, "Camera Frame Data Field 4", 2, 0, 1, 0, 0, 0, 0, 0x4, 41},
    {4, 0x0D, "Camera Frame Data Field 5", 20, 1, 1, 0, 0, 0, 0, 0x1, 43},
    {5, 0x06, "Camera Frame Data Field 6", 17, 1, 1, 0, 0, 0, 0, 0x1, 63},
    {6, 0x07, "Camera Frame Data Field 7", 4, 1, 1, 0, 0, 0, 0, 0x1, 80},
    {7, 0x17, "Camera Frame Data Field 8", 12, 1, 1, 0, 0, 0, 0, 0x3, 84},
    {8, 0x19, "Camera Frame Data Field 9", 2, 0, 1, 0, 0, 0, 0, 0x20, 96},
    {9, 0x00, "Camera Leader Data Field 1", 6, 1, 1, 0, 0, 0, 1, 0x1, 98},
    {10, 0x01, "Camera Leader Data Field 2", 2, 0, 1, 0, 0, 0, 1, 0x4, 104},
    {11, 0x08, "Camera Leader Data Field 3", 2, 0, 1, 0, 0, 0, 1, 0x2, 106},
    {12, 0x18, "Camera Leader Data Field 4", 2, 0, 1, 0, 0, 0, 1, 0x20, 108},
    {13, 0x07, "Photofinishing Order Request Field 1", 8, 0, 0, 0, 1, 0, 0, 0x2, 110},
    {14, 0x08, "Photofinishing Order Request Field 2", 8, 0, 0, 0, 1, 0, 0, 0x2, 118},
    {15, 0x09, "Photofinishing Order Request Field 3", 8, 0, 0, 0, 1, 0, 0, 0x2, 126},
    {16, 0x0A, "Photofinishing Order Request Field 4", 8, 0, 0, 0, 1, 0, 0, 0x2, 134},
    {17, 0x0B, "Photofinishing Frame Data Field 2", 14, 0, 0, 0, 1, 0, 0, 0x2, 142},
    {18, 0x07, "Photofinishing Frame Data Field 3", 6, 0, 0, 1, 0, 0, 0, 0x10, 156},
    {19, 0x19, "Photofinishing Frame Data Field 4", 1, 0, 0, 1, 1, 0, 0, 0x18, 162},
    {20, 0x00, "Photofinishing Leader Data Field 1", 6, 0, 0, 1, 0, 0, 1, 0x10, 163},
    {21, 0x01, "Photofinishing Leader Data Field 2", 10, 0, 0, 1, 0, 0, 1, 0x10, 169},
    {22, 0x06, "Photofinishing Leader Data Field 3", 7, 0, 0, 1, 0, 0, 1, 0x10, 179},
    {23, 0x00, "Photofinishing Leader Data Field 4", 6, 0, 0, 0, 1, 0, 1, 0x8, 186},
    {24, 0x01, "Photofinishing Leader Data Field 5", 11, 0, 0, 0, 1, 0, 1, 0x2, 192},
    {25, 0x06, "Photofinishing Leader Data Field 6", 3, 0, 0, 0, 1, 0, 1, 0x2, 203},
    {26, 0x18, "Photofinishing Leader Data Field 7", 1, 0, 0, 1, 1, 0, 1, 0x18, 206},
    {27, 0xFF, "Frame Optical Data Field", 0, 0, 0, 0, 0, 1, 0, 0x18, 207},
    {28, 0xFF, "Leader Optical Data Field", 0, 0, 0, 0, 0, 1, 1, 0x18, 207},
    {29, 0xFF, "Trailer Data Field", 0, 0, 0, 0, 0, 1, 1, 0x18, 207},
    {0xFFFFFFFF, 0, "", 0, 0, 0, 0, 0, 0, 0, 0, 207},
};

// The extra one is the closing row. Only the number of rows is checked here; their order and the
// running totals have to be kept by hand.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == MTR_FIELD_COUNT + 1);

} // namespace

const MTRFieldDef* MTRFieldTable()
{
    return kFields;
}
