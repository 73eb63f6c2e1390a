/*
 * Holds the data items of a record and picks one value per item for output. m_items owns the
 * items; m_matrix maps item number and field to an index into it, with NO_ITEM for none and
 * CHOICE_COLUMN for the chosen one. AddItem fills the matrix, Combine writes the choice column for
 * the side it is given, and FillSlots copies the chosen values into an object, so Combine has to
 * run after the last AddItem and before FillSlots. Clone and Merge keep items and indexes in step.
 */
#include "magtrack/MTRRecord.h"

#include <algorithm>
#include <memory>
#include <new>

namespace
{

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kCameraPriorityItem = 45;
constexpr uint32_t kFinisherPriorityItem = 100;
constexpr uint32_t kReorderFramesItem = 46;
constexpr uint32_t kCombinedPrintsItem = 169;
constexpr uint16_t kPriorityEvaluation = 0x1 | 0x2 | 0x8;

bool OnCamera(MTRTrackType track)
{
    return track == MTR_TRACK_C1 || track == MTR_TRACK_C2;
}

bool OnFinisher(MTRTrackType track)
{
    return track == MTR_TRACK_P1 || track == MTR_TRACK_P2;
}

} // namespace

CMTRRecord::CMTRRecord(bool parityCheck, bool lrcCheck) : m_parityCheck(parityCheck), m_lrcCheck(lrcCheck)
{
    std::fill(&m_matrix[0][0], &m_matrix[0][0] + ITEM_ROWS * COLUMNS, NO_ITEM);
    std::fill(m_fieldErrors, m_fieldErrors + COLUMNS, FieldError{0, 0, 0, 0});
}

CMTRRecord::~CMTRRecord()
{
    for (CMTRDataItem* item : m_items)
        delete item;
}

void CMTRRecord::SetChecks(bool parityCheck, bool lrcCheck)
{
    m_parityCheck = parityCheck;
    m_lrcCheck = lrcCheck;
}

uint32_t CMTRRecord::AddItem(CMTRDataItem* item, uint32_t field)
{
    std::unique_ptr<CMTRDataItem> owned(item);
    // The item is taken over in each case, so a refused one is deleted here. Indexes have 16 bits
    // and NO_ITEM is reserved, which limits the number of items.
    if (!item || field >= COLUMNS || item->GetDataItemID() >= ITEM_ROWS || m_items.size() >= NO_ITEM)
        return ER_LOGIC_ERROR;
    try
    {
        m_items.push_back(item);
    }
    catch (const std::bad_alloc&)
    {
        return ER_INSUFFICIENT_MEMORY;
    }
    owned.release();
    const auto index = static_cast<uint16_t>(m_items.size() - 1);
    const uint32_t id = item->GetDataItemID();
    // A second item for the same number and field replaces only the index; the earlier one stays
    // in m_items until ClearItems or the destructor.
    m_matrix[id][field] = index;
    if (id < MTR_ITEM_COUNT)
    {
        const uint32_t combined = MTRItemTable()[id].combined;
        // The item is filed under its combined number as well; of those sharing it in one field,
        // the last one added wins.
        if (combined != 0 && combined < ITEM_ROWS)
            m_matrix[combined][field] = index;
    }
    return ER_SUCCESS;
}

void CMTRRecord::ClearItems()
{
    for (CMTRDataItem* item : m_items)
        delete item;
    m_items.clear();
    // The indexes must go with the items they point to; the field errors are kept.
    std::fill(&m_matrix[0][0], &m_matrix[0][0] + ITEM_ROWS * COLUMNS, NO_ITEM);
}

const CMTRDataItem* CMTRRecord::ItemAt(uint32_t itemId, size_t column) const
{
    if (itemId >= ITEM_ROWS || column >= COLUMNS)
        return nullptr;
    const uint16_t index = m_matrix[itemId][column];
    return index == NO_ITEM || index >= m_items.size() ? nullptr : m_items[index];
}

CMTRRecord* CMTRRecord::Clone() const
{
    std::unique_ptr<CMTRRecord> copy(new (std::nothrow) CMTRRecord(m_parityCheck, m_lrcCheck));
    if (!copy)
        return nullptr;
    try
    {
        // With the room reserved, push_back can't throw and lose a fresh copy. Copies already
        // stored are freed with the unfinished record.
        copy->m_items.reserve(m_items.size());
        for (const CMTRDataItem* item : m_items)
        {
            auto* itemCopy = new (std::nothrow) CMTRDataItem(*item);
            if (!itemCopy)
                return nullptr;
            copy->m_items.push_back(itemCopy);
        }
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    std::memcpy(copy->m_matrix, m_matrix, sizeof(m_matrix));
    std::memcpy(copy->m_fieldErrors, m_fieldErrors, sizeof(m_fieldErrors));
    copy->m_lastError = m_lastError;
    copy->m_errorWord = m_errorWord;
    return copy.release();
}

CMTRRecord* CMTRRecord::Merge(const CMTRRecord& first, const CMTRRecord& second)
{
    std::unique_ptr<CMTRRecord> merged(new (std::nothrow) CMTRRecord(first.m_parityCheck, first.m_lrcCheck));
    if (!merged)
        return nullptr;
    try
    {
        merged->m_items.reserve(first.m_items.size() + second.m_items.size());
        for (const CMTRRecord* source : {&first, &second})
            for (const CMTRDataItem* item : source->m_items)
            {
                auto* copy = new (std::nothrow) CMTRDataItem(*item);
                if (!copy)
                    return nullptr;
                merged->m_items.push_back(copy);
            }
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    // The second record's items follow the first's, so its indexes move up: with 10 items in
    // first, index 3 becomes 13. Where both have an entry, second's wins, the choice column
    // included.
    const auto shift = static_cast<uint16_t>(first.m_items.size());
    for (size_t id = 0; id < ITEM_ROWS; ++id)
        for (size_t column = 0; column < COLUMNS; ++column)
        {
            if (second.m_matrix[id][column] != NO_ITEM)
                merged->m_matrix[id][column] = static_cast<uint16_t>(second.m_matrix[id][column] + shift);
            else
                merged->m_matrix[id][column] = first.m_matrix[id][column];
        }
    for (size_t column = 0; column < COLUMNS; ++column)
        merged->m_fieldErrors[column] = FieldError{
            first.m_fieldErrors[column].flags | second.m_fieldErrors[column].flags, kNone, kNone, kNone};
    merged->m_errorWord = first.m_errorWord | second.m_errorWord;
    return merged.release();
}

CMTRRecord::ePriority CMTRRecord::PrioritySide() const
{
    const MTRFieldDef* fields = MTRFieldTable();
    auto lastValue = [&](uint32_t itemId, bool camera) -> int64_t
    {
        // From the highest field down, the first integer item on the wanted side counts; -1 means
        // none.
        for (int field = MTR_FIELD_COUNT - 1; field >= 0; --field)
        {
            const MTRFieldDef& def = fields[field];
            const bool onSide = camera ? (def.onC1 || def.onC2) : (def.onP1 || def.onP2);
            const CMTRDataItem* item = ItemAt(itemId, static_cast<size_t>(field));
            if (onSide && item && item->GetDataType() == MTR_DT_INT)
                return item->GetInt();
        }
        return -1;
    };
    const int64_t camera = lastValue(kCameraPriorityItem, true);
    const int64_t finisher = lastValue(kFinisherPriorityItem, false);
    // The higher value wins and a tie goes to the camera: 2 against 2 gives camera, camera 1
    // against finisher 2 gives photofinisher. A finisher value below 1 never wins.
    if (finisher < 1 || (camera >= 1 && finisher <= camera))
        return PRIORITY_CAMERA;
    return PRIORITY_PHOTOFINISHER;
}

uint32_t CMTRRecord::Combine(uint32_t frameNumber, ePriority side, bool processed)
{
    const MTRFieldDef* fields = MTRFieldTable();
    uint32_t result = 0;
    for (size_t id = 0; id < ITEM_ROWS; ++id)
    {
        m_matrix[id][CHOICE_COLUMN] = NO_ITEM;
        int chosenField = -1;
        // Walking down, each accepted item replaces the choice, so the lowest accepted field wins
        // unless a conflict clears it.
        for (int field = MTR_FIELD_COUNT - 1; field >= 0; --field)
        {
            const uint16_t index = m_matrix[id][field];
            if (index == NO_ITEM || index >= m_items.size())
                continue;
            const CMTRDataItem* s = m_items[index];
            const CMTRDataItem* c = chosenField < 0 ? nullptr : m_items[m_matrix[id][CHOICE_COLUMN]];
            bool compare = true;
            if (processed && (fields[field].evaluation & kPriorityEvaluation))
            {
                // For the photofinisher, an item from elsewhere is taken only while nothing or an
                // optical item is chosen; for the camera, finisher items are passed over.
                if (side == PRIORITY_PHOTOFINISHER)
                    compare = !c || OnFinisher(s->GetTrackType()) || c->GetTrackType() == MTR_TRACK_OPTICAL;
                else
                    compare = !OnFinisher(s->GetTrackType());
            }
            if (!compare)
                continue;
            // Differing values clash when both are on camera tracks, both on finisher tracks, or
            // the new one is optical, and their fields agree in leader. c is tested first because
            // chosenField is -1 without it.
            const bool conflict = c && !s->HasSameValue(*c) &&
                                  ((OnCamera(s->GetTrackType()) && OnCamera(c->GetTrackType())) ||
                                   (OnFinisher(s->GetTrackType()) && OnFinisher(c->GetTrackType())) ||
                                   s->GetTrackType() == MTR_TRACK_OPTICAL) &&
                                  fields[field].leader == fields[chosenField].leader;
            if (conflict)
            {
                // Both values lose: if fields 5 and 3 clash, neither is chosen and a still lower
                // field can fill the gap. The entry of field 3 is cleared in the matrix itself, so
                // a later Combine no longer sees it.
                result |= ER_VALIDATION_ERROR | ER_EVALUATION_ERROR;
                m_matrix[id][CHOICE_COLUMN] = NO_ITEM;
                m_matrix[id][field] = NO_ITEM;
                chosenField = -1;
            }
            else
            {
                m_matrix[id][CHOICE_COLUMN] = index;
                chosenField = field;
            }
        }
    }
    if (frameNumber > 0)
    {
        if (const CMTRDataItem* reorder = Chosen(kReorderFramesItem))
        {
            // Frames count from 1, six to a byte: frame 14 is byte 2, bit 1. Seven bytes reach
            // frame 42, and higher numbers count as not in the set.
            const uint32_t byte = (frameNumber - 1) / 6;
            const bool inSet =
                byte < 7 && ((reorder->GetFrameNumbers()[byte] >> ((frameNumber - 1) % 6)) & 1);
            if (!inSet)
                m_matrix[kCombinedPrintsItem][CHOICE_COLUMN] = NO_ITEM;
        }
    }
    return result ? result : ER_SUCCESS;
}

uint32_t CMTRRecord::FillSlots(uint8_t* object, size_t objectSize, const MTRSlotDef* map, size_t count) const
{
    uint32_t result = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const MTRSlotDef& slot = map[i];
        if (const CMTRDataItem* item = Chosen(slot.item))
        {
            // Written aside first so that no layout can spill past the object.
            alignas(8) uint8_t value[128] = {};
            // The value is laid out at the slot's offset modulo 4: offset 10 starts at 2, and if
            // written ends at 6, four bytes go to offsets 10 to 13.
            size_t written = slot.offset % 4;
            const size_t start = written;
            const uint32_t flags = item->FormatResultValue(value, written, slot.size);
            if (flags != ER_SUCCESS)
                result |= flags;
            else if (slot.offset - start + written <= objectSize)
                std::memcpy(object + slot.offset, value + start, written - start);
            continue;
        }
        // Numbers beyond the item table have no definition to take a default from, so the slot
        // stays as it was.
        if (slot.item >= MTR_ITEM_COUNT)
            continue;
        const MTRItemDef& def = MTRItemTable()[slot.item];
        if (def.codeTable != 0)
        {
            if (const MTRCodeEntry* end = MTRCodeTableEnd(def.codeTable))
            {
                // The table's end entry supplies the value for a missing item; through int32_t, a
                // nominal of -1 is stored as 0xFFFFFFFF.
                const auto unknown = static_cast<uint32_t>(static_cast<int32_t>(end->nominal));
                std::memcpy(object + slot.offset, &unknown, std::min<size_t>(4, slot.size));
            }
        }
        else if ((def.dataType == MTR_DT_BIT_ENUM || def.dataType == MTR_DT_PURE_INT) && def.notRead != 0)
        {
            const uint32_t notRead = def.notRead;
            std::memcpy(object + slot.offset, &notRead, std::min<size_t>(4, slot.size));
        }
    }
    return result ? result : ER_SUCCESS;
}
