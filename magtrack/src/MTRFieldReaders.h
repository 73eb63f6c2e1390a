#pragma once

#include "magtrack/MTRDataItem.h"
#include "magtrack/MTRTables.h"
#include "magtrack/MTRTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The number a coded character stands for: 0 to 27 as they are, 28 to 127 for 0 to 99.
inline int MTRCharNumber(uint8_t byte)
{
    const int c = byte & 0x7F;
    return c > 27 ? c - 28 : c;
}

// Reads one present item of a field block. bitsUsed starts as the item's bit length and is
// replaced by what variable items consumed; problems go into flags (0 when none). Extra items
// that the read makes for the same field (date and time formats) go into extras.
std::unique_ptr<CMTRDataItem> MTRReadItem(MTRTrackType track, uint32_t field, const MTRRowDef& row,
                                          const uint8_t* bytes, size_t bytesLeft, uint32_t& bitsUsed,
                                          uint32_t& flags,
                                          std::vector<std::unique_ptr<CMTRDataItem>>& extras);
