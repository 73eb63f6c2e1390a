/*
 * Converts raw frame or leader objects into track characters in two passes. Convert walks the
 * fields of its kind, reads each row's value from the object through a codec and stores it as an
 * item in m_record. Encode walks the same fields, lets WriteField gather the items of each into a
 * block, frames it with FramedBlock and has Pack append it to the tracks. Encode works from what
 * is in m_record, so Convert must come first and the kinds must match.
 */
#include "MTRProducer.h"

#include "ProducerCodecs.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

using namespace mtr_producer;

namespace
{

constexpr uint16_t kNoOffset = 0xFFFF;
constexpr size_t kTrackBytes = sizeof(Track::data);
constexpr uint8_t kFormatCharacter = 42 + 28;
constexpr size_t kMaxBlock = 99;

// Together the two walks take each field index from 0 to 26 once; their order is the order of the
// blocks on a track.
constexpr uint32_t kFrameFields[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19};
constexpr uint32_t kLeaderFields[] = {9, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26};

uint8_t WithParity(uint8_t value)
{
    value &= 0x7F;
    // Odd parity over eight bits: 3 has two bits set and becomes 0x83, while 70 has three and
    // stays 0x46.
    return (std::popcount(static_cast<unsigned>(value)) & 1) ? value : static_cast<uint8_t>(value | 0x80);
}

const MTRSlotDef* FindSlot(const MTRSlotDef* map, size_t count, uint32_t item)
{
    for (size_t i = 0; i < count; ++i)
        if (map[i].item == item)
            return &map[i];
    // Without a slot of its own, an item uses the slot of another item with the same nonzero
    // combined number.
    const uint32_t combined = MTRItemTable()[item].combined;
    if (combined == 0)
        return nullptr;
    for (uint32_t other = 0; other < MTR_ITEM_COUNT; ++other)
        if (other != item && MTRItemTable()[other].combined == combined)
            for (size_t i = 0; i < count; ++i)
                if (map[i].item == other)
                    return &map[i];
    return nullptr;
}

MTRTrackType TrackTypeOf(const MTRFieldDef& field)
{
    // A field on several tracks but not all four gets one type, in the order P2, P1, C2, C1: one
    // on C1 and C2 counts as C2.
    if (field.onC1 && field.onC2 && field.onP1 && field.onP2)
        return MTR_TRACK_ALL;
    if (field.onP2)
        return MTR_TRACK_P2;
    if (field.onP1)
        return MTR_TRACK_P1;
    if (field.onC2)
        return MTR_TRACK_C2;
    if (field.onC1)
        return MTR_TRACK_C1;
    return MTR_TRACK_NONE;
}

} // namespace

uint32_t CMTRProducer::Convert(CMTR_RawFrame& frame)
{
    size_t count = 0;
    const MTRSlotDef* map = CMTR_RawFrame::ValueMap(count);
    return ConvertObject(reinterpret_cast<uint8_t*>(&frame), map, count, KIND_FRAME);
}

uint32_t CMTRProducer::Convert(CMTR_RawLeader& leader)
{
    size_t count = 0;
    const MTRSlotDef* map = CMTR_RawLeader::ValueMap(count);
    return ConvertObject(reinterpret_cast<uint8_t*>(&leader), map, count, KIND_LEADER);
}

uint32_t CMTRProducer::ConvertObject(uint8_t* object, const MTRSlotDef* map, size_t count, eKind kind)
{
    uint32_t result = ER_SUCCESS;
    const MTRFieldDef* fields = MTRFieldTable();
    const uint32_t* walk = kind == KIND_FRAME ? kFrameFields : kLeaderFields;
    const size_t walkCount = kind == KIND_FRAME ? std::size(kFrameFields) : std::size(kLeaderFields);
    for (size_t f = 0; f < walkCount; ++f)
    {
        const MTRFieldDef& field = fields[walk[f]];
        for (uint32_t r = 0; r < field.rowCount; ++r)
        {
            const uint32_t flags = ConvertRow(object, map, count, MTRRowTable()[field.firstRow + r]);
            result |= flags;
            // Missing required data ends the whole walk; after other flags the next row is still
            // read.
            if (flags & (ER_FRAME_DATA_NOT_PROVIDED | ER_LEADER_DATA_NOT_PROVIDED))
                return result;
        }
    }
    return result;
}

uint32_t CMTRProducer::ConvertRow(uint8_t* object, const MTRSlotDef* map, size_t count, const MTRRowDef& row)
{
    const MTRItemDef& def = MTRItemTable()[row.item];
    if (def.dataType == MTR_DT_RESERVED)
        return ER_SUCCESS;
    std::unique_ptr<CMTRDataItem> item(new (std::nothrow) CMTRDataItem(
        MTR_TRACK_ALL, row.field, row.item, static_cast<MTRDataType>(def.dataType), def.bits));
    if (!item)
        return ER_INSUFFICIENT_MEMORY;
    const MTRSlotDef* slot = FindSlot(map, count, row.item);
    if (!slot || slot->offset == kNoOffset)
    {
        Message("Invalid input :Offset not found in table" + Suffix(*item));
        return ER_SUCCESS | ER_INVALID_BYTE_STREAM;
    }
    uint32_t flags = 0;
    const Codec* codec = CodecFor(def.dataType);
    SlotReading reading{object, slot->offset, row, def, *item, flags};
    if (codec && codec->read(reading))
    {
        // AddItem owns the item from here on, even when it fails; an item whose read returns false
        // is freed by the unique_ptr.
        const uint32_t added = m_record.AddItem(item.release(), row.field);
        if (added != ER_SUCCESS)
            flags |= added;
    }
    return ER_SUCCESS | flags;
}

uint32_t CMTRProducer::Encode(Data& data, eKind kind)
{
    uint32_t flags = 0;
    const uint32_t* walk = kind == KIND_FRAME ? kFrameFields : kLeaderFields;
    const size_t walkCount = kind == KIND_FRAME ? std::size(kFrameFields) : std::size(kLeaderFields);
    for (size_t f = 0; f < walkCount; ++f)
    {
        const uint32_t field = walk[f];
        BlockInProgress block;
        block.missing = kind == KIND_FRAME ? ER_FRAME_DATA_NOT_PROVIDED : ER_LEADER_DATA_NOT_PROVIDED;
        switch (WriteField(field, block, flags))
        {
        case eFieldOutcome::END_ENCODING:
            return flags ? flags : ER_SUCCESS;
        case eFieldOutcome::LEFT_OUT:
            continue;
        case eFieldOutcome::WRITTEN:
            break;
        }
        const size_t length = block.data.size() + 4;
        // The length character is the length plus 28, so 99 gives 127, the highest seven-bit
        // value. The four framing characters leave room for 95 data characters.
        if (length > kMaxBlock)
        {
            Message("The Length of data Field exceeds the limit");
            return flags | ER_LOGIC_ERROR;
        }
        // ER_SUCCESS is masked out so that flags stays 0 while no problem is met.
        flags |= Pack(FramedBlock(MTRFieldTable()[field], block), field, data) &
                 ~static_cast<uint32_t>(ER_SUCCESS);
    }
    for (Track* track : {&data.C1, &data.C2, &data.P1, &data.P2})
        if (track->length != 0)
            track->id = WithParity(kFormatCharacter);
    return flags ? flags : ER_SUCCESS;
}

// The items of one field in row order; bit fields of one group share a character, written
// when the group ends.
CMTRProducer::eFieldOutcome CMTRProducer::WriteField(uint32_t fieldIndex, BlockInProgress& block,
                                                     uint32_t& flags)
{
    const MTRFieldDef& field = MTRFieldTable()[fieldIndex];
    const MTRRowDef* rows = MTRRowTable() + field.firstRow;
    bool any = false;
    // A field with no items is left out silently; required rows matter only once one item is
    // present.
    for (uint32_t r = 0; r < field.rowCount && !any; ++r)
        any = m_record.ItemAt(rows[r].item, fieldIndex) != nullptr;
    if (!any)
        return eFieldOutcome::LEFT_OUT;

    // Closes a group after its last row. Absent optional rows must come through here too, or a
    // character begun by earlier rows of the group would run into the next one. Bits in
    // groupsWritten are numbered group & 63, so groups 2 and 66 would share one.
    auto endOfRow = [&](uint32_t r)
    {
        const bool lastOfGroup = r + 1 == field.rowCount || rows[r + 1].group != rows[r].group;
        if (!lastOfGroup)
            return;
        if (block.groupWritten)
        {
            block.data.push_back(block.group);
            block.groupsWritten |= uint64_t{1} << (rows[r].group & 63);
        }
        block.group = 0;
        block.groupWritten = false;
    };
    for (uint32_t r = 0; r < field.rowCount; ++r)
    {
        const MTRRowDef& row = rows[r];
        const MTRItemDef& def = MTRItemTable()[row.item];
        // The const is cast away because the item in m_record gets its field's track type below.
        auto* item = const_cast<CMTRDataItem*>(m_record.ItemAt(row.item, fieldIndex));
        if (!item)
        {
            if (row.optional || def.dataType == MTR_DT_RESERVED)
            {
                endOfRow(r);
                continue;
            }
            // LEFT_OUT drops the whole field with what the block had gathered, and Encode goes on
            // with the next field.
            Message(std::string("Reqd data not provided -") + field.name + "," + def.name);
            flags |= block.missing;
            return eFieldOutcome::LEFT_OUT;
        }
        item->SetTrackType(TrackTypeOf(field));
        const size_t before = block.data.size();
        const Codec* codec = CodecFor(item->GetDataType());
        ItemWriting writing{block, row, r > 0 ? &rows[r - 1] : nullptr, def, *item, flags};
        if (codec && codec->write(writing) == eRowOutcome::END_ENCODING)
            return eFieldOutcome::END_ENCODING;
        // A codec that appended characters itself, rather than filling the shared group character,
        // has its group marked as written here.
        if (block.data.size() != before)
            block.groupsWritten |= uint64_t{1} << (row.group & 63);
        endOfRow(r);
    }
    return block.data.empty() ? eFieldOutcome::LEFT_OUT : eFieldOutcome::WRITTEN;
}

// Identifier, presence, length, the characters and a check character, each with odd parity.
std::vector<uint8_t> CMTRProducer::FramedBlock(const MTRFieldDef& field, const BlockInProgress& block)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(block.data.size() + 4);
    bytes.push_back(field.idCode);
    bytes.push_back(block.presence);
    // Two data characters give 2 + 4 + 28 = 34, which Pack turns back into a block of 6.
    bytes.push_back(static_cast<uint8_t>(block.data.size() + 4 + 28));
    bytes.insert(bytes.end(), block.data.begin(), block.data.end());
    // The check is the XOR of the characters before it; it is added before the parity loop so that
    // it gets parity as well.
    uint8_t check = 0;
    for (uint8_t c : bytes)
        check ^= c;
    bytes.push_back(check);
    for (uint8_t& c : bytes)
        c = WithParity(c);
    return bytes;
}

uint32_t CMTRProducer::Pack(const std::vector<uint8_t>& block, uint32_t field, Data& data)
{
    const MTRFieldDef& def = MTRFieldTable()[field];
    const int c = block[2] & 0x7F;
    const size_t count = static_cast<size_t>(c > 27 ? c - 28 : c);
    uint32_t flags = 0;
    auto append = [&](Track& track, const char* name)
    {
        const size_t used = track.length > 0 ? static_cast<size_t>(track.length) : 0;
        if (used > kTrackBytes)
        {
            Message(std::string("Max Data bytes exceeded in ") + name + " Track ");
            flags |= ER_OUT_OF_RANGE;
        }
        // Only what fits in the data area is kept; the length still counts the whole block.
        if (used < kTrackBytes)
            std::copy_n(block.begin(), std::min(count, kTrackBytes - used), track.data + used);
        track.length = static_cast<int32_t>(used + count);
    };
    const std::string name = def.name;
    // The field's name decides, with the on flags, which side it goes to, so a table entry renamed
    // without these words would reach no track.
    const bool camera = name.find("Camera") != std::string::npos;
    const bool finisher = name.find("Photofinishing") != std::string::npos;
    if (def.onC1 && camera)
        append(data.C1, "C1");
    if (def.onC2 && camera)
        append(data.C2, "C2");
    if (def.onP2 && finisher)
        append(data.P2, "P2");
    if (def.onP1 && finisher)
        append(data.P1, "P1");
    return flags ? flags : ER_SUCCESS;
}
