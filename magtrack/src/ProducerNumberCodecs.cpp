// Codecs of the data types held in one number: bit enumerations, integers, APEX values,
// subject locations.
#include "ProducerCodecs.h"

#include "magtrack/MTRValueLayouts.h"

#include <algorithm>

namespace mtr_producer
{

namespace
{

constexpr uint32_t kExposureBias = 25;
constexpr uint32_t kCameraPriority = 45;
constexpr uint32_t kFinisherPriority = 100;
constexpr uint32_t kExposuresPrinted = 121;
constexpr uint32_t kRejectPrints = 122;
constexpr uint32_t kRemakePrints = 123;
// Both placeholders are track characters in Char's form, number plus 28: 29 stands for 1 and 44
// for 16.
constexpr uint8_t kSizeNotDefined = 1 + 28;
constexpr uint8_t kSurfaceNotDefined = 16 + 28;

bool ReadBitEnum(SlotReading& slot)
{
    const auto code = slot.Value<uint32_t>();
    // The width test comes first because shifting a 32-bit value by 32 or more is undefined. With
    // 3 bits the codes 0 to 7 pass and 8 is refused.
    if (slot.def.bits >= 32 || code >= (1u << slot.def.bits))
        return false;
    slot.item.SetBitEnum(code, "");
    return true;
}

// Bit fields of one group share a character: each sets its bits of it.
eRowOutcome WriteBitEnum(ItemWriting& w)
{
    BlockInProgress& block = w.block;
    // A group character that is still empty starts with bit 6 set when the table entry at index
    // item - 1 is reserved. The item > 0 test keeps that unsigned index from wrapping, and the
    // group == 0 test leaves bits set by earlier items alone.
    if (w.row.item > 0 && MTRItemTable()[w.row.item - 1].dataType == MTR_DT_RESERVED && block.group == 0)
        block.group = 0x40;
    uint32_t code = 0;
    w.item.GetBitEnum(code, nullptr);
    uint32_t bit = 0;
    // The code's bits go to the set positions of the mask, lowest first. With mask 0x0C, 2 bits
    // and code 2, position 2 takes bit 0 and is cleared, position 3 takes bit 1 and is set, which
    // gives 0x08.
    for (uint32_t m = 0; m < 7 && bit < w.def.bits; ++m)
        if (w.def.mask & (1u << m))
        {
            if (code & (1u << bit))
                block.group |= static_cast<uint8_t>(1u << m);
            else
                block.group &= static_cast<uint8_t>(~(1u << m));
            ++bit;
        }
    // Nothing is added to the block's data here: the bits stay in block.group, and this flag tells
    // that the character holds an item.
    block.groupWritten = true;
    return w.Written();
}

bool ReadInt(SlotReading& slot)
{
    const auto value = slot.Value<MTRIntValue>();
    if (value.valid != 1)
        return false;
    slot.item.SetInt(value.value);
    return true;
}

// The size item of a paper pair for a surface item, and the other way round.
uint32_t PaperPartner(uint32_t item)
{
    // Sizes and surfaces lie four apart, so 64 gives 68 and 68 gives 64.
    if (item >= 63 && item <= 66)
        return item + 4;
    if (item >= 67 && item <= 70)
        return item - 4;
    if (item == 110)
        return 111;
    if (item == 111)
        return 110;
    // Zero means the item has no partner; WriteInt relies on this to tell paper items from plain
    // integers.
    return 0;
}

bool IsPaperSize(uint32_t item)
{
    return (item >= 63 && item <= 66) || item == 110;
}

bool IsPrintCount(uint32_t item)
{
    return item == kExposuresPrinted || item == kRejectPrints || item == kRemakePrints;
}

// A paper size and its surface share two characters, whichever comes first.
eRowOutcome WritePaper(ItemWriting& w, uint8_t digit)
{
    std::vector<uint8_t>& out = w.Out();
    if (IsPaperSize(w.row.item))
    {
        // The position is kept so that a surface written later can replace the placeholder behind
        // the size. Size 5 gives 33, 44; a surface of 3 then turns the pair into 33, 31.
        w.block.paperAt = out.size();
        out.push_back(digit);
        out.push_back(kSurfaceNotDefined);
    }
    else if (w.block.paperAt != SIZE_MAX)
    {
        out[w.block.paperAt + 1] = digit;
    }
    else
    {
        // Without a size before it the surface brings the size placeholder along, so that its own
        // digit still stands second.
        out.push_back(kSizeNotDefined);
        out.push_back(digit);
    }
    return w.Written();
}

// The three print counts share four characters.
eRowOutcome WritePrintCount(ItemWriting& w, const uint8_t* digits, size_t chars)
{
    std::vector<uint8_t>& out = w.Out();
    if (w.block.printsAt == SIZE_MAX)
    {
        // The first count to arrive reserves all four characters as zeros. Each count then
        // overwrites its own fixed place, so their order does not matter and a count that is not
        // given reads as zero.
        w.block.printsAt = out.size();
        out.insert(out.end(), 4, Char(0));
    }
    const size_t at = w.block.printsAt + (w.row.item == kExposuresPrinted ? 0
                                          : w.row.item == kRejectPrints   ? 2
                                                                          : 3);
    std::copy_n(digits, chars, out.begin() + static_cast<std::ptrdiff_t>(at));
    return w.Written();
}

eRowOutcome WriteInt(ItemWriting& w)
{
    const uint32_t value = w.item.GetInt();
    // One track character takes 7 bits, so a 14-bit item has two. The digits array holds four,
    // which means an item's width must stay below 35 bits.
    const size_t chars = w.def.bits / 7;
    // Zero counts as "not provided" for a mandatory item. Print counts are exempt because zero is
    // a real count there, and an optional zero is written like any other value.
    if (value == 0 && !w.row.optional && !IsPrintCount(w.row.item))
        return w.EndMandatory("Reqd data not provided");
    uint8_t digits[4] = {};
    uint32_t rest = value;
    // Splits the value into base-100 digits from the last to the first. For 1234 in two
    // characters, 34 becomes 62 and 12 becomes 40. The first digit takes the whole rest, so a
    // value that is too large shows up as 0xFF instead of losing its top: 12345 leaves 123 there.
    for (size_t i = chars; i-- > 0;)
    {
        digits[i] = Char(i == 0 ? rest : rest % 100);
        rest /= 100;
    }
    if (IsPaperSize(w.row.item) || PaperPartner(w.row.item) != 0)
        return WritePaper(w, digits[0]);
    if (IsPrintCount(w.row.item))
        return WritePrintCount(w, digits, chars);
    std::vector<uint8_t>& out = w.Out();
    out.insert(out.end(), digits, digits + chars);
    // These limits are track characters, not values: 0x31 is Char(21), and a last character above
    // it, 0xFF included, becomes 0x4D, which is Char(49).
    if (w.row.item == kFinisherPriority && out.back() > 0x31)
        out.back() = 0x4D;
    // Works the same way one step higher: above Char(22) the character becomes Char(50).
    if (w.row.item == kCameraPriority && out.back() > 0x32)
        out.back() = 0x4E;
    return w.Written();
}

// Table 0 places no limit on the value. Otherwise the value must equal the nominal, not the code,
// of some entry before the closing -1; a table that does not exist accepts nothing. The step
// through int32_t lets a negative nominal match an unsigned value, so -2 compares as 0xFFFFFFFE.
bool IsCodeValue(uint32_t table, uint32_t value)
{
    if (table == 0)
        return true;
    for (const MTRCodeEntry* entry = MTRCodeTable(table); entry && entry->code != -1; ++entry)
        if (static_cast<uint32_t>(static_cast<int32_t>(entry->nominal)) == value)
            return true;
    return false;
}

bool ReadPureInt(SlotReading& slot)
{
    const auto value = slot.Value<uint32_t>();
    if (!IsCodeValue(slot.def.codeTable, value))
        return false;
    slot.item.SetInt(value, MTR_DT_PURE_INT);
    return true;
}

// The exposure bias has a short layout of its own.
bool ReadApex(SlotReading& slot)
{
    if (slot.row.item == kExposureBias)
    {
        const auto value = slot.Value<MTRApexShortValue>();
        if (value.valid != 1)
            return false;
        slot.item.SetApex(static_cast<float>(value.nominal), value.apex);
        return true;
    }
    const auto value = slot.Value<MTRApexValue>();
    if (value.valid != 1)
        return false;
    slot.item.SetApex(value.nominal, value.apex);
    return true;
}

// The character is the code of the value pair in the item's code table.
eRowOutcome WriteApex(ItemWriting& w)
{
    float nominal = 0;
    float apex = 0;
    w.item.GetApex(nominal, apex);
    // This stays 0xFF, and is written as such, when no entry matches both numbers exactly. A code
    // that is found goes out as it is, without Char's offset.
    uint8_t code = 0xFF;
    for (const MTRCodeEntry* e = MTRCodeTable(w.def.codeTable); e && e->code != -1; ++e)
        if (e->nominal == nominal && e->apex == apex)
        {
            code = static_cast<uint8_t>(e->code);
            break;
        }
    w.Out().push_back(code);
    return w.Written();
}

bool ReadSubjectLocation(SlotReading& slot)
{
    const auto location = slot.Value<MTRSubjectLocationValue>();
    if (location.valid != 1)
        return false;
    slot.item.SetSubjectLocation(location.value);
    return true;
}

eRowOutcome WriteSubjectLocation(ItemWriting& w)
{
    const uint32_t value = w.item.GetSubjectLocation();
    if (value == 0)
        return eRowOutcome::SKIPPED;
    const MTRTrackType track = w.item.GetTrackType();
    const bool camera = track == MTR_TRACK_C1 || track == MTR_TRACK_C2;
    // Camera tracks take 26 to 127; the other tracks take 18 as well.
    const bool invalid = value > 127 || (camera && value < 26) || (!camera && value < 26 && value != 18);
    if (invalid)
    {
        Message("Invalid data in " + Suffix(w.item));
        w.flags |= ER_VALIDATION_ERROR;
        return eRowOutcome::SKIPPED;
    }
    // A location right after an empty group of the same character keeps that group's place.
    const MTRRowDef* previous = w.previousRow;
    // Two groups with the same mask share one presence bit, so the earlier one needs a filler if
    // it wrote nothing. The & 63 keeps the shift within the 64 bits of groupsWritten.
    if (previous && previous->mask == w.row.mask && previous->group != w.row.group &&
        !(w.block.groupsWritten & (uint64_t{1} << (previous->group & 63))))
    {
        w.Out().push_back(0x41);
        w.block.presence |= static_cast<uint8_t>(previous->mask);
    }
    // The location is its own character: the 28 that Char adds is not applied.
    w.Out().push_back(static_cast<uint8_t>(value));
    return w.Written();
}

} // namespace

const Codec kBitEnumCodec{ReadBitEnum, WriteBitEnum};
const Codec kIntCodec{ReadInt, WriteInt};
// Differs from the plain integer only in reading, where the code table is checked; writing is
// shared.
const Codec kPureIntCodec{ReadPureInt, WriteInt};
const Codec kApexCodec{ReadApex, WriteApex};
const Codec kSubjectLocationCodec{ReadSubjectLocation, WriteSubjectLocation};

} // namespace mtr_producer
