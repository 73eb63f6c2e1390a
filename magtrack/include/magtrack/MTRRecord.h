#pragma once

#include "magtrack/MTRDataItem.h"
#include "magtrack/MTRInput.h"
#include "magtrack/MTRTables.h"
#include "magtrack/MTRTypes.h"
#include "magtrack/MTRValueLayouts.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The decoded data items of one leader, trailer or frame, with a matrix telling
// which item each field gave for each item identifier, and the errors per field.
class CMTRRecord
{
  public:
    static constexpr uint16_t NO_ITEM = 0xFFFF;
    static constexpr size_t ITEM_ROWS = MTR_ITEM_COUNT + 1;
    static constexpr size_t COLUMNS = MTR_FIELD_COUNT + 2;
    // The column holding the item chosen by the combination, per item identifier.
    static constexpr size_t CHOICE_COLUMN = COLUMNS - 1;

    // Which side's values win when camera and photofinisher disagree.
    enum ePriority
    {
        PRIORITY_PHOTOFINISHER = 0,
        PRIORITY_CAMERA = 1,
    };

    struct FieldError
    {
        uint32_t flags;
        uint32_t track;
        uint32_t field;
        uint32_t dataItem;
    };

    explicit CMTRRecord(bool parityCheck = true, bool lrcCheck = true);
    CMTRRecord(const CMTRRecord&) = delete;
    CMTRRecord& operator=(const CMTRRecord&) = delete;
    virtual ~CMTRRecord();

    void SetChecks(bool parityCheck, bool lrcCheck);

    // Decodes C1, C2, P1 and P2; null gives ER_FRAME_DATA_NOT_PROVIDED.
    uint32_t DecodeData(const Data* data);
    uint32_t DecodeTrack(const Track& track, MTRTrackType type);
    uint32_t AddOpticalFrameData(const OpticalFrameDataIn* optical);
    uint32_t AddOpticalLeaderData(const OpticalLeaderDataIn* optical);
    uint32_t AddTrailerData(const TrailerDataIn* trailer);

    // A deep copy; null without memory.
    CMTRRecord* Clone() const;
    // A new record with the items of both (the second's wins a cell filled in both); null without memory.
    static CMTRRecord* Merge(const CMTRRecord& first, const CMTRRecord& second);

    ePriority PrioritySide() const;
    // Chooses one item per identifier for a frame (number above 0) or the leader (0).
    uint32_t Combine(uint32_t frameNumber, ePriority side, bool processed);

    // Writes every chosen item into the object's slots, or the slot's default.
    template <class Record> uint32_t Fill(Record& object) const
    {
        object = Record();
        size_t count = 0;
        const MTRSlotDef* map = Record::ValueMap(count);
        return FillSlots(reinterpret_cast<uint8_t*>(&object), sizeof(Record), map, count);
    }

    // Takes the item and lists it under its identifier (and its combined identifier) for the field.
    uint32_t AddItem(CMTRDataItem* item, uint32_t field);
    // Frees every item and empties the matrix.
    void ClearItems();

    const std::vector<CMTRDataItem*>& Items() const { return m_items; }
    std::vector<CMTRDataItem*>* ItemList() { return &m_items; }
    const CMTRDataItem* ItemAt(uint32_t itemId, size_t column) const;
    const CMTRDataItem* Chosen(uint32_t itemId) const { return ItemAt(itemId, CHOICE_COLUMN); }
    const FieldError& GetFieldError(size_t column) const { return m_fieldErrors[column]; }
    const ErrorDefinition& GetLastError() const { return m_lastError; }
    uint32_t GetErrorWord() const { return m_errorWord; }
    void AddToErrorWord(uint32_t flags) { m_errorWord |= flags; }

  private:
    uint32_t FillSlots(uint8_t* object, size_t objectSize, const MTRSlotDef* map, size_t count) const;
    uint32_t CheckBlock(const uint8_t* block, size_t length) const;
    uint32_t ReadBlockItems(const uint8_t* block, size_t length, uint32_t field, MTRTrackType type,
                            uint32_t& failedItem);
    void RecordFailure(uint32_t flags, MTRTrackType type, uint32_t field, uint32_t item);
    uint32_t AddOpticalItem(CMTRDataItem* item);
    uint32_t AddOpticalInt(uint32_t field, uint32_t itemId, uint32_t value);
    bool GoodParity(uint8_t byte) const;

    std::vector<CMTRDataItem*> m_items;
    uint16_t m_matrix[ITEM_ROWS][COLUMNS];
    FieldError m_fieldErrors[COLUMNS];
    ErrorDefinition m_lastError{};
    uint32_t m_errorWord = 0;
    bool m_parityCheck;
    bool m_lrcCheck;
};
