#pragma once

#include <cstdint>

// The constant tables that shape the magnetic tracks: field blocks, their items,
// the data items and the meanings of coded values.

inline constexpr uint32_t MTR_FIELD_COUNT = 30;
inline constexpr uint32_t MTR_ROW_COUNT = 207;
inline constexpr uint32_t MTR_ITEM_COUNT = 180;
inline constexpr uint32_t MTR_CODE_TABLE_COUNT = 32;

// Fields outside the magnetic tracks.
inline constexpr uint32_t MTR_FIELD_FRAME_OPTICAL = 27;
inline constexpr uint32_t MTR_FIELD_LEADER_OPTICAL = 28;
inline constexpr uint32_t MTR_FIELD_TRAILER = 29;

struct MTRFieldDef
{
    uint32_t index;
    uint8_t idCode;
    const char* name;
    uint16_t rowCount;
    uint8_t onC1;
    uint8_t onC2;
    uint8_t onP1;
    uint8_t onP2;
    uint8_t outside;
    uint8_t leader;      // 1 for a leader field, 0 for a frame field
    uint16_t evaluation; // bits 0x1, 0x2 and 0x8 take part in the priority rule
    uint16_t firstRow;   // first row of the field in the row table
};

struct MTRRowDef
{
    uint32_t field;
    uint32_t item;
    uint32_t mask;
    uint32_t group;
    uint32_t optional;
};

struct MTRItemDef
{
    uint32_t id;
    const char* name;
    uint32_t dataType;
    uint32_t bits;
    uint32_t mask;
    uint32_t combined;
    uint32_t codeTable;
    uint32_t notRead;
    uint32_t charSet;
};

// A code table ends with the entry whose code is -1.
struct MTRCodeEntry
{
    int32_t code;
    float nominal;
    float apex;
    const char* text;
};

// MTR_FIELD_COUNT rows and an end row.
const MTRFieldDef* MTRFieldTable();
// MTR_ROW_COUNT rows and an end row {0, 0, 0, 0, 1}.
const MTRRowDef* MTRRowTable();
// MTR_ITEM_COUNT rows (row 159 unused) and an end row.
const MTRItemDef* MTRItemTable();
// Tables 1 to MTR_CODE_TABLE_COUNT; null for any other index.
const MTRCodeEntry* MTRCodeTable(uint32_t index);

// The entry with this code, or null.
const MTRCodeEntry* MTRFindCode(uint32_t table, int32_t code);
// The end entry of the table (the one for an unknown code), or null.
const MTRCodeEntry* MTRCodeTableEnd(uint32_t table);
