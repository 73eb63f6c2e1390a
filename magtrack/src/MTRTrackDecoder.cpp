/*
 * Decodes the magnetic tracks of a film record into data items and adds the optical and trailer
 * values to the same record. DecodeData runs DecodeTrack on each track, which walks it block by
 * block: FindField names the field, CheckBlock tests the characters and ReadBlockItems cuts the
 * data into items for AddItem. The optical and trailer calls skip the walk and build items from
 * plain structures. Both paths note faults through RecordFailure. ReadBlockItems and
 * AddOpticalItem return 0 on success so that their flags can be ORed together, while the entry
 * points return ER_SUCCESS.
 */
#include "magtrack/MTRRecord.h"

#include "MTRFieldReaders.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <new>

namespace
{

// Stands for both "no field" and "no item". As the largest uint32_t it fails the COLUMNS test in
// RecordFailure, so such a fault is kept only as the last error.
constexpr uint32_t kNoField = 0xFFFFFFFF;
constexpr size_t kTrackCapacity = sizeof(Track::data);
// Higher formats are still decoded: 43 gives ER_VERSION_WARNING, which Harmless lets through.
constexpr int kLastKnownFormat = 42;
// These numbers index MTRItemTable and also appear in the last column of the slot maps, as 133
// does beside m_OpticalFrameNumber, so the two must change together.
constexpr uint32_t kOpticalFrameNumberItem = 133;
constexpr uint32_t kOpticalParItem = 134;
constexpr uint32_t kLotNumberItem = 135;
constexpr uint32_t kProductClassItem = 136;
constexpr uint32_t kFilmSpecifierItem = 137;
constexpr uint32_t kFidItem = 138;
constexpr uint32_t kExposuresItem = 139;
constexpr uint32_t kCholItem = 140;
constexpr uint32_t kSsuItem = 141;

// Flags that let the walk go on to the next block.
bool Harmless(uint32_t flags)
{
    return (flags & ~(ER_SUCCESS | ER_VERSION_WARNING)) == 0;
}

// The first matching row wins. The track takes part in the match, so one code can mean different
// fields on different tracks.
uint32_t FindField(int idCode, MTRTrackType track)
{
    const MTRFieldDef* fields = MTRFieldTable();
    for (uint32_t i = 0; i < MTR_FIELD_COUNT; ++i)
    {
        const MTRFieldDef& f = fields[i];
        const bool onTrack = (track == MTR_TRACK_C1 && f.onC1) || (track == MTR_TRACK_C2 && f.onC2) ||
                             (track == MTR_TRACK_P1 && f.onP1) || (track == MTR_TRACK_P2 && f.onP2);
        if (onTrack && !f.outside && f.idCode == idCode)
            return i;
    }
    return kNoField;
}

// The nothrow new yields null when memory runs out, so callers test the pointer before setting a
// value and AddOpticalItem turns the null into ER_INSUFFICIENT_MEMORY.
std::unique_ptr<CMTRDataItem> OpticalItem(uint32_t field, uint32_t itemId)
{
    const MTRItemDef& def = MTRItemTable()[itemId];
    return std::unique_ptr<CMTRDataItem>(new (std::nothrow) CMTRDataItem(
        MTR_TRACK_OPTICAL, field, itemId, static_cast<MTRDataType>(def.dataType), def.bits));
}

} // namespace

// Odd parity over all eight bits: 0x40 has one set bit and passes, 0x41 has two and fails. With
// m_parityCheck off, any byte passes.
bool CMTRRecord::GoodParity(uint8_t byte) const
{
    return !m_parityCheck || (std::popcount(static_cast<unsigned>(byte)) & 1) == 1;
}

// XORs all characters but the last and compares the sum with that last one. The caller must make
// sure that length bytes can be read from block.
uint32_t CMTRRecord::CheckBlock(const uint8_t* block, size_t length) const
{
    if (length == 0)
        return ER_SUCCESS;
    uint32_t flags = 0;
    if (!GoodParity(block[0]))
        return ER_PARITY_ERROR;
    uint8_t sum = block[0];
    for (size_t i = 1; i + 1 < length; ++i)
    {
        if (!GoodParity(block[i]))
        {
            flags = ER_PARITY_ERROR;
            break;
        }
        sum ^= block[i];
    }
    const uint8_t check = block[length - 1];
    // Bit 7 is left to the parity test, so only the low seven bits are compared. For 0x43 and 0x45
    // the sum is 0x06, and a check character of 0x86 passes: its low bits match and it has three
    // set bits.
    if (m_lrcCheck && (((sum ^ check) & 0x7F) != 0 || !GoodParity(check)))
        flags |= ER_LRC_ERROR;
    return flags ? flags : ER_SUCCESS;
}

// Later faults overwrite earlier ones, both in m_lastError and in the entry of the same field.
void CMTRRecord::RecordFailure(uint32_t flags, MTRTrackType type, uint32_t field, uint32_t item)
{
    m_lastError = ErrorDefinition{flags, type, field, item};
    if (field < COLUMNS)
        m_fieldErrors[field] = FieldError{flags, type, field, item};
}

// Needs a length of at least 4, which DecodeTrack ensures: code, presence mask and length come
// first, the check character last. failedItem is written only on failure, and items added before a
// failure are not taken back here.
uint32_t CMTRRecord::ReadBlockItems(const uint8_t* block, size_t length, uint32_t field, MTRTrackType type,
                                    uint32_t& failedItem)
{
    const MTRFieldDef& def = MTRFieldTable()[field];
    const MTRRowDef* rows = MTRRowTable() + def.firstRow;
    const uint8_t presence = block[1];
    const size_t dataBytes = length - 4;
    size_t offset = 0;
    uint32_t group = 0;
    uint32_t previousBits = 0;
    bool first = true;
    for (uint32_t r = 0; r < def.rowCount; ++r)
    {
        const MTRRowDef& row = rows[r];
        // An absent optional row takes up no characters, so offset and group stay as they were.
        if (row.optional && (presence & row.mask) == 0)
            continue;
        // Rows of one group read the same characters, so the offset moves only when the group
        // changes, by the size of the last item read: 6 or 7 bits move it by one character, 14
        // bits by two.
        if (!first && row.group != group)
            offset += (previousBits >= 1 && previousBits <= 6 ? 1 : 0) + previousBits / 7;
        first = false;
        group = row.group;
        // Keeps the unsigned subtraction from wrapping when the rows ask for more than the block
        // holds.
        const size_t left = offset < dataBytes ? dataBytes - offset : 0;
        uint32_t bits = 0;
        uint32_t flags = 0;
        std::vector<std::unique_ptr<CMTRDataItem>> extras;
        auto item = MTRReadItem(type, field, row, block + 3 + offset, left, bits, flags, extras);
        previousBits = bits;
        if (flags != 0)
        {
            failedItem = row.item;
            return flags;
        }
        if (item)
        {
            const uint32_t added = AddItem(item.release(), field);
            if (added != ER_SUCCESS)
            {
                failedItem = row.item;
                return added;
            }
        }
        for (auto& extra : extras)
        {
            const uint32_t added = AddItem(extra.release(), field);
            if (added != ER_SUCCESS)
            {
                failedItem = row.item;
                return added;
            }
        }
    }
    return 0;
}

// Returns ER_SUCCESS for an empty track. Faults of the track id alone do not prevent the first
// block from being read, because the flags are tested only after a block.
uint32_t CMTRRecord::DecodeTrack(const Track& track, MTRTrackType type)
{
    if (track.length == 0)
        return ER_SUCCESS;
    uint32_t flags = 0;
    if (!GoodParity(track.id))
        flags |= ER_PARITY_ERROR;
    const int format = MTRCharNumber(track.id);
    if (format < 0 || format > 99)
        flags |= ER_VALIDATION_ERROR;
    if (format > kLastKnownFormat)
        flags |= ER_VERSION_WARNING;
    // A track longer than its data area is read no further than the area.
    if (track.length < 0 || static_cast<size_t>(track.length) > kTrackCapacity)
        flags = ER_FRAMING_ERROR;
    const size_t used = std::clamp<int64_t>(track.length, 0, kTrackCapacity);

    size_t pos = 0;
    while (pos < used)
    {
        const uint8_t* block = track.data + pos;
        // The length character is fetched only if it lies inside the data area, and a zero byte
        // there ends the walk without an error.
        const uint8_t lengthChar = pos + 2 < kTrackCapacity ? block[2] : 0;
        if (lengthChar == 0)
            break;
        const uint32_t field = FindField(MTRCharNumber(block[0]), type);
        uint32_t item = kNoField;
        uint32_t blockFlags = 0;
        const int length = MTRCharNumber(lengthChar);
        if (!GoodParity(lengthChar))
            blockFlags = ER_PARITY_ERROR;
        else if (length < 0 || length > 99)
            blockFlags = ER_VALIDATION_ERROR;
        else if (pos + static_cast<size_t>(length) > used)
            blockFlags = ER_FRAMING_ERROR;
        else
        {
            const uint32_t check = CheckBlock(block, static_cast<size_t>(length));
            if (check != ER_SUCCESS)
            {
                blockFlags = check;
                // Among the faults found in this loop, only a failed block check calls ClearItems.
                ClearItems();
            }
            else if (length <= 3)
            {
                blockFlags = ER_INVALID_BYTE_STREAM;
            }
            else if (field == kNoField)
            {
                blockFlags = ER_LOGIC_ERROR;
            }
            else
            {
                blockFlags = ReadBlockItems(block, static_cast<size_t>(length), field, type, item);
            }
        }
        flags |= blockFlags;
        // Tests the flags gathered so far, not just this block's, so a bad track id stops the walk
        // here after one block.
        if (!Harmless(flags))
        {
            RecordFailure(flags, type, field, item);
            break;
        }
        // Only lengths from 4 to 99 get this far, so the walk always moves forward.
        pos += static_cast<size_t>(length);
    }

    // Merges whatever m_fieldErrors holds, so a fault noted for an earlier track or an optical
    // call also shows in this track's result.
    uint32_t result = flags;
    for (const FieldError& error : m_fieldErrors)
        result |= error.flags;
    result &= ~static_cast<uint32_t>(ER_SUCCESS);
    m_errorWord |= result;
    return result ? result : ER_SUCCESS;
}

// All four tracks are decoded even if an earlier one fails.
uint32_t CMTRRecord::DecodeData(const Data* data)
{
    if (!data)
        return ER_FRAME_DATA_NOT_PROVIDED;
    uint32_t result = 0;
    result |= DecodeTrack(data->C1, MTR_TRACK_C1);
    result |= DecodeTrack(data->C2, MTR_TRACK_C2);
    result |= DecodeTrack(data->P1, MTR_TRACK_P1);
    result |= DecodeTrack(data->P2, MTR_TRACK_P2);
    // Good tracks contribute ER_SUCCESS to the sum, so it is removed once any other flag is
    // present: three good tracks and one parity fault give ER_PARITY_ERROR alone.
    if (result != ER_SUCCESS)
        result &= ~static_cast<uint32_t>(ER_SUCCESS);
    return result;
}

uint32_t CMTRRecord::AddOpticalItem(CMTRDataItem* item)
{
    if (!item)
        return ER_INSUFFICIENT_MEMORY;
    const uint32_t field = item->GetDataFieldID();
    const uint32_t added = AddItem(item, field);
    return added == ER_SUCCESS ? 0 : added;
}

uint32_t CMTRRecord::AddOpticalInt(uint32_t field, uint32_t itemId, uint32_t value)
{
    auto item = OpticalItem(field, itemId);
    if (item)
        item->SetInt(value, MTR_DT_PURE_INT);
    return AddOpticalItem(item.release());
}

uint32_t CMTRRecord::AddOpticalFrameData(const OpticalFrameDataIn* optical)
{
    constexpr uint32_t field = MTR_FIELD_FRAME_OPTICAL;
    if (!optical)
    {
        RecordFailure(ER_FRAME_DATA_NOT_PROVIDED, MTR_TRACK_OPTICAL, field, kNoField);
        return ER_FRAME_DATA_NOT_PROVIDED;
    }
    uint32_t flags = 0;
    if (optical->frameNumber != 0xFFFF)
        flags |= AddOpticalInt(field, kOpticalFrameNumberItem, optical->frameNumber);
    // Code 1 becomes 3 with "P", code 2 becomes 1 with "C", code 3 adds no item, and any other
    // code, 0 included, becomes 2 with "H".
    uint32_t value = 2;
    const char* text = "H";
    if (optical->par == 1)
    {
        value = 3;
        text = "P";
    }
    else if (optical->par == 2)
    {
        value = 1;
        text = "C";
    }
    if (optical->par != 3)
    {
        auto item = OpticalItem(field, kOpticalParItem);
        if (item)
            item->SetBitEnum(value, text);
        flags |= AddOpticalItem(item.release());
    }
    if (flags)
        RecordFailure(flags, MTR_TRACK_OPTICAL, field, kNoField);
    return flags ? flags : ER_SUCCESS;
}

// The largest value of a member (0xFFFFFFFF or 255) means absent and adds no item. The other
// members are still added after one of them fails.
uint32_t CMTRRecord::AddOpticalLeaderData(const OpticalLeaderDataIn* optical)
{
    constexpr uint32_t field = MTR_FIELD_LEADER_OPTICAL;
    if (!optical)
    {
        RecordFailure(ER_LEADER_DATA_NOT_PROVIDED, MTR_TRACK_OPTICAL, field, kNoField);
        return ER_LEADER_DATA_NOT_PROVIDED;
    }
    uint32_t flags = 0;
    if (optical->lotNumber != 0xFFFFFFFF)
        flags |= AddOpticalInt(field, kLotNumberItem, optical->lotNumber);
    if (optical->productClass != 255)
    {
        // An out-of-range value is flagged but still stored, here from 128 up and for the film
        // specifier from 16 up.
        if (optical->productClass & 0x80)
            flags |= ER_OUT_OF_RANGE;
        flags |= AddOpticalInt(field, kProductClassItem, optical->productClass);
    }
    if (optical->filmSpecifier != 255)
    {
        if (optical->filmSpecifier > 15)
            flags |= ER_OUT_OF_RANGE;
        flags |= AddOpticalInt(field, kFilmSpecifierItem, optical->filmSpecifier);
    }
    if (optical->fid != 0xFFFFFFFF)
        flags |= AddOpticalInt(field, kFidItem, optical->fid);
    if (optical->exposures != 255)
        flags |= AddOpticalInt(field, kExposuresItem, optical->exposures);
    if (optical->chol != 255)
    {
        auto item = OpticalItem(field, kCholItem);
        if (item)
        {
            // A code that the table lacks is still stored by its number.
            const MTRCodeEntry* entry = MTRFindCode(MTRItemTable()[kCholItem].codeTable, optical->chol);
            item->SetBitEnum(optical->chol, entry ? entry->text : "");
        }
        flags |= AddOpticalItem(item.release());
    }
    if (optical->ssu != 255)
        flags |= AddOpticalInt(field, kSsuItem, optical->ssu);
    if (flags)
        RecordFailure(flags, MTR_TRACK_OPTICAL, field, kNoField);
    return flags ? flags : ER_SUCCESS;
}

// Uses the same item numbers as the leader, so only the field number tells the trailer's values
// from the leader's.
uint32_t CMTRRecord::AddTrailerData(const TrailerDataIn* trailer)
{
    constexpr uint32_t field = MTR_FIELD_TRAILER;
    if (!trailer)
    {
        RecordFailure(ER_TRAILER_DATA_NOT_PROVIDED, MTR_TRACK_OPTICAL, field, kNoField);
        return ER_TRAILER_DATA_NOT_PROVIDED;
    }
    uint32_t flags = 0;
    if (trailer->fid != 0xFFFFFFFF)
        flags |= AddOpticalInt(field, kFidItem, trailer->fid);
    if (trailer->exposures != 255)
        flags |= AddOpticalInt(field, kExposuresItem, trailer->exposures);
    if (trailer->lotNumber != 0xFFFFFFFF)
        flags |= AddOpticalInt(field, kLotNumberItem, trailer->lotNumber);
    if (flags)
        RecordFailure(flags, MTR_TRACK_OPTICAL, field, kNoField);
    return flags ? flags : ER_SUCCESS;
}
