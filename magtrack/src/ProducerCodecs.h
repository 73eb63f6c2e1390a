#pragma once
// The producer's work per data type: reading a value out of a raw frame or leader object
// into an item, and writing an item as track characters. One codec per data type; the
// table that picks them is ProducerCodecTable.cpp.

#include "MTRMessageList.h"
#include "magtrack/MTRDataItem.h"
#include "magtrack/MTRTables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace mtr_producer
{

constexpr uint32_t kCameraOwnerId = 39;
constexpr uint32_t kDealerName = 112;
constexpr uint32_t kCustomerName = 131;
constexpr uint32_t kCameraOwnerCharSet = 13;
constexpr size_t kMaxTitle = 100;

// A track character for 0..99; 0xFF for anything else.
inline uint8_t Char(int64_t number)
{
    return number >= 0 && number <= 99 ? static_cast<uint8_t>(number + 28) : 0xFF;
}

inline void Message(const std::string& text)
{
    CMTRMessageList::Instance().Append(text);
}

// ":item,field\n", what every message about an item ends with.
inline std::string Suffix(const CMTRDataItem& item)
{
    return std::string(":") + item.GetDataItemName() + "," + item.GetDataFieldName() + "\n";
}

// The characters of one field block while it is built.
struct BlockInProgress
{
    std::vector<uint8_t> data;
    uint8_t presence = 0x40;
    uint8_t group = 0;
    bool groupWritten = false;
    size_t paperAt = SIZE_MAX;
    size_t printsAt = SIZE_MAX;
    uint64_t groupsWritten = 0; // bit g: a character of group g was written
    uint32_t missing = 0;       // the flag of a missing mandatory item
};

// One value of the raw object on its way into an item.
struct SlotReading
{
    uint8_t* object;
    size_t at;
    const MTRRowDef& row;
    const MTRItemDef& def;
    CMTRDataItem& item;
    uint32_t& flags;

    template <class T> T Value() const
    {
        T value;
        std::memcpy(&value, object + at, sizeof(T));
        return value;
    }
    // Bad parts of a value are replaced in the object too, so the caller sees what was kept.
    template <class T> void Replace(const T& value) { std::memcpy(object + at, &value, sizeof(T)); }
    // Checks one part; a failure is told, flagged and, when given, replaced.
    template <class T> void Check(bool bad, const char* text, T& part, std::optional<T> replacement)
    {
        if (!bad)
            return;
        Message(text + Suffix(item));
        flags |= ER_OUT_OF_RANGE;
        if (replacement)
            part = *replacement;
    }
};

enum class eRowOutcome
{
    WRITTEN,
    SKIPPED,
    END_ENCODING,
};

// One item on its way into the characters of its block.
struct ItemWriting
{
    BlockInProgress& block;
    const MTRRowDef& row;
    const MTRRowDef* previousRow;
    const MTRItemDef& def;
    CMTRDataItem& item;
    uint32_t& flags;

    std::vector<uint8_t>& Out() { return block.data; }
    // The item is in: an optional one is announced in the presence character.
    eRowOutcome Written()
    {
        if (row.optional)
            block.presence |= static_cast<uint8_t>(row.mask);
        return eRowOutcome::WRITTEN;
    }
    eRowOutcome Append(const uint8_t* chars, size_t count)
    {
        block.data.insert(block.data.end(), chars, chars + count);
        return Written();
    }
    // An optional item without a usable value is left out; a mandatory one ends the encoding.
    eRowOutcome EndMandatory(const char* text)
    {
        if (row.optional)
            return eRowOutcome::SKIPPED;
        Message(text + Suffix(item));
        flags |= block.missing;
        return eRowOutcome::END_ENCODING;
    }
};

struct Codec
{
    // Fills the item from the slot; false when the object holds no valid value.
    bool (*read)(SlotReading& slot);
    eRowOutcome (*write)(ItemWriting& writing);
};

// The codec of a data type; null for reserved and unknown types.
const Codec* CodecFor(uint32_t dataType);

extern const Codec kBitEnumCodec;
extern const Codec kIntCodec;
extern const Codec kPureIntCodec;
extern const Codec kApexCodec;
extern const Codec kSubjectLocationCodec;
extern const Codec kStringCodec;
extern const Codec kStringCodeCodec;
extern const Codec kDateTimeCodec;
extern const Codec kElapsedTimeCodec;
extern const Codec kInputPriorityListCodec;
extern const Codec kExposureCodec;
extern const Codec kCropCodec;
extern const Codec kRotationCodec;
extern const Codec kCidCodec;
extern const Codec kByteArrayCodec;
extern const Codec kEquipmentCodec;
extern const Codec kCameraSNCodec;
extern const Codec kFrameNumbersCodec;

} // namespace mtr_producer
