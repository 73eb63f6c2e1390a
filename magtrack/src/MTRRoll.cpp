/*
 * Keeps decoded track records in one vector of slots and builds raw or processed results from them
 * on request. The leader and the trailer have fixed slots, and frame n sits in slot n + 1. Input
 * calls decode into a new record and store it even when it has errors; output calls pass over
 * records whose error word is not acceptable, merge the rest into a temporary record and fill an
 * object that the caller then owns. Merging waits until output, so the order of the input calls
 * does not matter. A separate path encodes raw objects into track data without touching the stored
 * records.
 */
#include "magtrack/MTRRoll.h"

#include "MTRDataDump.h"
#include "MTRMessageList.h"
#include "MTRProducer.h"

#include <algorithm>
#include <new>

namespace
{

// Frame fields in the order of CMTRFrameError, leader fields in the order of CMTRLeaderError.
constexpr uint32_t kFrameErrorFields[CMTRFrameError::FIELD_COUNT] = {0, 1,  2,  3,  4,  5,  6,  7,
                                                                     8, 13, 14, 15, 16, 17, 18, 19};
// The two tables split field numbers 0 to 26 with none shared: m_fields[9] of a frame reads field
// 13, and m_fields[4] of a leader reads field 20. A FIELD_COUNT larger than its list would still
// compile, and the extra entries would report field 0.
constexpr uint32_t kLeaderErrorFields[CMTRLeaderError::FIELD_COUNT] = {9,  10, 11, 12, 20, 21,
                                                                       22, 23, 24, 25, 26};
constexpr uint32_t kSsuFidFirst = 800000000;
constexpr uint32_t kSsuFidLast = 998999999;
constexpr uint32_t kLeftHandLoadUnknown = 2;

// Turns the success code into 0 so that the results of several calls can be joined with | and
// tested as a plain condition. AsResult turns 0 back into ER_SUCCESS on the way out.
uint32_t Problems(uint32_t flags)
{
    return flags == ER_SUCCESS ? 0 : flags;
}

uint32_t AsResult(uint32_t flags)
{
    return flags ? flags : ER_SUCCESS;
}

// A processed frame reports 0 where the record gives 2, while a raw frame keeps the 2. GetFrame is
// one template for both types, so the raw overload below has to exist although it does nothing.
void AdjustProcessed(CMTR_ProcessedFrame& frame)
{
    if (frame.m_CombinedCHOL == kLeftHandLoadUnknown)
        frame.m_CombinedCHOL = 0;
}

void AdjustProcessed(CMTR_RawFrame&) {}

} // namespace

MTRRoll::MTRRoll() : MTRRoll(true, true) {}

MTRRoll::MTRRoll(bool parityCheck, bool lrcCheck) : m_lrcCheck(lrcCheck), m_parityCheck(parityCheck) {}

// Empty slots are copied as null, because a record's position tells which frame it belongs to;
// dropping a gap would shift the frames behind it.
MTRRoll::MTRRoll(const MTRRoll& other)
    : m_lrcCheck(other.m_lrcCheck), m_parityCheck(other.m_parityCheck),
      m_errorDescription(other.m_errorDescription)
{
    m_records.reserve(other.m_records.size());
    for (const auto& record : other.m_records)
        m_records.emplace_back(record ? record->Clone() : nullptr);
}

MTRRoll& MTRRoll::operator=(const MTRRoll& other)
{
    if (this != &other)
    {
        // The copy is complete before anything here changes, so an exception while cloning leaves
        // this roll as it was. After the swap the old records are freed together with the copy.
        MTRRoll copy(other);
        m_lrcCheck = copy.m_lrcCheck;
        m_parityCheck = copy.m_parityCheck;
        m_errorDescription = copy.m_errorDescription;
        m_records.swap(copy.m_records);
    }
    return *this;
}

MTRRoll::~MTRRoll()
{
    ClearFrameVector();
}

void MTRRoll::ClearFrameVector()
{
    m_records.clear();
}

// Accepts no error, a version warning on its own, or any word with the magnetic warning bit. A
// version warning joined with another flag is refused unless the magnetic bit is there too.
bool MTRRoll::VerifyFrameErrorCode(uint32_t errorWord)
{
    return errorWord == 0 || errorWord == ER_VERSION_WARNING || (errorWord & ER_MAGNETIC_WARNING) != 0;
}

bool MTRRoll::isDataDump()
{
    return mtr_dump::Enabled();
}

// Null covers three cases alike: a slot past the end, an empty slot and a record with an
// unacceptable error word. The pointer still belongs to m_records and is valid until that slot is
// replaced or cleared.
CMTRRecord* MTRRoll::Usable(size_t slot) const
{
    if (slot >= m_records.size() || !m_records[slot])
        return nullptr;
    return VerifyFrameErrorCode(m_records[slot]->GetErrorWord()) ? m_records[slot].get() : nullptr;
}

// Takes the record over in either case; on failure it is destroyed and the slots stay as they
// were. Growing leaves null entries: frame 5 stored in an empty roll makes 7 slots, of which 0 to
// 5 are null, so readers must test for null.
bool MTRRoll::Store(size_t slot, std::unique_ptr<CMTRRecord> record)
{
    try
    {
        if (m_records.size() <= slot)
            m_records.resize(slot + 1);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_records[slot] = std::move(record);
    return true;
}

// The record is stored even when decoding or the optical data had problems, so its field errors
// can still be read through getFrameError. A number out of range returns before that and leaves
// the stored frames untouched.
uint32_t MTRRoll::AddFrame(uint32_t frameNumber, Data*& data, OpticalFrameDataIn*& optical)
{
    m_errorDescription = ErrorDefinition{};
    // Slot 1 is the trailer's: frame 0 would replace it.
    if (frameNumber == 0 || frameNumber > MAX_FRAME_NUMBER)
        return ER_OUT_OF_RANGE;
    uint32_t result = 0;
    std::unique_ptr<CMTRRecord> record(new (std::nothrow) CMTRRecord(m_parityCheck, m_lrcCheck));
    if (!record)
    {
        result = ER_INSUFFICIENT_MEMORY;
    }
    else
    {
        const uint32_t decoded = Problems(record->DecodeData(data));
        if (decoded)
        {
            result = decoded;
            m_errorDescription = record->GetLastError();
        }
        const uint32_t opticalFlags = Problems(record->AddOpticalFrameData(optical));
        // An optical problem is noted last, so its description replaces the one from decoding,
        // while the returned flags keep both.
        if (opticalFlags)
        {
            m_errorDescription = record->GetLastError();
            result |= opticalFlags;
        }
        else if (decoded)
        {
            // Decoding had problems but the optical data was accepted. This bit is what makes
            // VerifyFrameErrorCode let the frame through to output in spite of its other flags.
            record->AddToErrorWord(ER_MAGNETIC_WARNING);
        }
        if (!Store(std::max<size_t>(frameNumber + 1, 2), std::move(record)))
            result |= ER_INSUFFICIENT_MEMORY;
    }
    if (isDataDump())
        CreateMTRFrameDataFile(frameNumber, data, optical);
    return AsResult(result);
}

// The leader arrives as two copies, which are decoded separately and merged into one record. When
// the leader pointer is null, both decoders get null, since taking the address of a member through
// it would be invalid.
uint32_t MTRRoll::setLeaderData(LeaderDataIn*& leader, OpticalLeaderDataIn*& optical)
{
    uint32_t result = 0;
    std::unique_ptr<CMTRRecord> first(new (std::nothrow) CMTRRecord(m_parityCheck, m_lrcCheck));
    std::unique_ptr<CMTRRecord> second(new (std::nothrow) CMTRRecord(m_parityCheck, m_lrcCheck));
    if (!first || !second)
    {
        result = ER_INSUFFICIENT_MEMORY;
    }
    else
    {
        result |= Problems(first->DecodeData(leader ? &leader->first : nullptr));
        result |= Problems(second->DecodeData(leader ? &leader->second : nullptr));
        // Saved now because result goes on to collect memory and optical flags, while the warning
        // further down must depend on decoding alone.
        const bool decodeProblem = result != 0;
        std::unique_ptr<CMTRRecord> merged(CMTRRecord::Merge(*first, *second));
        if (merged)
        {
            // Moving the unique_ptr passes on ownership and leaves the record at its address, so
            // this pointer stays good once the record is in its slot. If Store fails the record is
            // gone, and the pointer must not be used.
            CMTRRecord* stored = merged.get();
            if (!Store(SLOT_LEADER, std::move(merged)))
            {
                result |= ER_INSUFFICIENT_MEMORY;
            }
            else
            {
                const uint32_t opticalFlags = Problems(stored->AddOpticalLeaderData(optical));
                if (opticalFlags)
                    result |= opticalFlags;
                else if (decodeProblem)
                    stored->AddToErrorWord(ER_MAGNETIC_WARNING);
            }
        }
        else
        {
            result |= ER_INSUFFICIENT_MEMORY;
        }
    }
    if (isDataDump())
        CreateMTRLeaderDataFile(leader, optical);
    return AsResult(result);
}

uint32_t MTRRoll::AddTrailerData(TrailerDataIn*& trailer)
{
    m_errorDescription = ErrorDefinition{};
    std::unique_ptr<CMTRRecord> record(new (std::nothrow) CMTRRecord(m_parityCheck, m_lrcCheck));
    if (!record)
        return ER_INSUFFICIENT_MEMORY;
    const uint32_t result = Problems(record->AddTrailerData(trailer));
    if (!Store(SLOT_TRAILER, std::move(record)))
        return ER_INSUFFICIENT_MEMORY;
    return AsResult(result);
}

// With a usable frame, the leader and trailer are merged in where usable. Without one, the leader
// alone, or else the trailer alone, still fills an object, so the caller can receive an object
// together with an error flag.
template <class Frame> uint32_t MTRRoll::GetFrame(uint32_t frameNumber, Frame*& out, bool processed)
{
    out = nullptr;
    uint32_t result = 0;
    CMTRRecord* frame =
        frameNumber >= 1 && frameNumber <= MAX_FRAME_NUMBER ? Usable(frameNumber + 1) : nullptr;
    CMTRRecord* leader = Usable(SLOT_LEADER);
    CMTRRecord* trailer = Usable(SLOT_TRAILER);

    std::unique_ptr<CMTRRecord> merged;
    CMTRRecord* source = nullptr;
    if (frame)
    {
        source = frame;
        if (leader)
        {
            merged.reset(CMTRRecord::Merge(*frame, *leader));
            source = merged.get();
        }
        if (trailer && source)
        {
            // Merge finishes before reset frees the previous record. That order matters, because
            // source may point to that very record.
            merged.reset(CMTRRecord::Merge(*source, *trailer));
            source = merged.get();
        }
    }
    else
    {
        source = leader ? leader : trailer;
    }

    if (source)
    {
        Frame* object = new Frame;
        if (!object)
        {
            result = ER_INSUFFICIENT_MEMORY;
        }
        else
        {
            out = object;
            result = Problems(source->Combine(frameNumber, source->PrioritySide(), processed));
            result |= Problems(source->Fill(*object));
            AdjustProcessed(*object);
        }
    }
    // Unusable counts as missing: a frame whose error word was refused gives the same flag as one
    // that was not added.
    if (!frame)
        result |= ER_FRAME_DATA_NOT_PROVIDED;
    if (!leader)
        result |= ER_LEADER_DATA_NOT_PROVIDED;
    return AsResult(result);
}

uint32_t MTRRoll::getRawFrame(uint32_t frameNumber, CMTR_RawFrame*& out)
{
    return GetFrame(frameNumber, out, false);
}

uint32_t MTRRoll::getProcessedFrame(uint32_t frameNumber, CMTR_ProcessedFrame*& out)
{
    return GetFrame(frameNumber, out, true);
}

template <class Leader> uint32_t MTRRoll::GetLeader(Leader*& out, bool processed)
{
    out = nullptr;
    CMTRRecord* leader = Usable(SLOT_LEADER);
    CMTRRecord* trailer = Usable(SLOT_TRAILER);
    if (!leader && !trailer)
        return ER_LEADER_DATA_NOT_PROVIDED;
    std::unique_ptr<CMTRRecord> merged;
    CMTRRecord* source = leader ? leader : trailer;
    if (leader && trailer)
    {
        merged.reset(CMTRRecord::Merge(*leader, *trailer));
        source = merged.get();
    }
    uint32_t result = 0;
    if (source)
    {
        Leader* object = new Leader;
        if (!object)
        {
            result = ER_INSUFFICIENT_MEMORY;
        }
        else
        {
            out = object;
            result = Problems(source->Combine(0, source->PrioritySide(), processed));
            result |= Problems(source->Fill(*object));
            // Both ends are included: an FID of 800000000 or 998999999 with an SSU of 0 comes out
            // with 1, while 999000000 keeps its 0. An SSU that is already set is kept.
            if (object->m_OpticalFID >= kSsuFidFirst && object->m_OpticalFID <= kSsuFidLast &&
                object->m_OpticalSSU == 0)
                object->m_OpticalSSU = 1;
        }
    }
    else
    {
        result = ER_INSUFFICIENT_MEMORY;
    }
    // A raw leader filled from the trailer alone comes back without this flag; a processed one
    // carries it beside the object.
    if (processed && !leader)
        result |= ER_LEADER_DATA_NOT_PROVIDED;
    return AsResult(result);
}

uint32_t MTRRoll::getRawLeader(CMTR_RawLeader*& out)
{
    return GetLeader(out, false);
}

uint32_t MTRRoll::getProcessedLeader(CMTR_ProcessedLeader*& out)
{
    return GetLeader(out, true);
}

// Reads the record without the Usable test, so errors can be examined for frames that output
// refuses. Frame 0 is turned away because it would select the trailer's slot. out is assigned only
// once the record has been found.
uint32_t MTRRoll::getFrameError(uint32_t frameNumber, CMTRFrameError*& out, uint32_t mask)
{
    // Widened before the addition: with a 64-bit size_t, 0xFFFFFFFF gives 4294967296 and fails the
    // range test instead of wrapping to slot 0.
    const size_t slot = static_cast<size_t>(frameNumber) + 1;
    if (frameNumber == 0 || slot >= m_records.size() || !m_records[slot])
        return ER_FRAME_DATA_NOT_PROVIDED;
    out = new CMTRFrameError;
    if (!out)
        return ER_INSUFFICIENT_MEMORY;
    for (size_t i = 0; i < CMTRFrameError::FIELD_COUNT; ++i)
        out->m_fields[i] = (m_records[slot]->GetFieldError(kFrameErrorFields[i]).flags & mask) != 0;
    return ER_SUCCESS;
}

uint32_t MTRRoll::getFrameParityError(uint32_t frameNumber, CMTRFrameError*& out)
{
    return getFrameError(frameNumber, out, ER_PARITY_ERROR);
}

uint32_t MTRRoll::getFrameLRCError(uint32_t frameNumber, CMTRFrameError*& out)
{
    return getFrameError(frameNumber, out, ER_LRC_ERROR);
}

uint32_t MTRRoll::getLeaderError(CMTRLeaderError*& out, uint32_t mask)
{
    if (m_records.empty() || !m_records[SLOT_LEADER])
        return ER_LEADER_DATA_NOT_PROVIDED;
    out = new CMTRLeaderError;
    if (!out)
        return ER_INSUFFICIENT_MEMORY;
    for (size_t i = 0; i < CMTRLeaderError::FIELD_COUNT; ++i)
        out->m_fields[i] = (m_records[SLOT_LEADER]->GetFieldError(kLeaderErrorFields[i]).flags & mask) != 0;
    return ER_SUCCESS;
}

uint32_t MTRRoll::getLeaderParityError(CMTRLeaderError*& out)
{
    return getLeaderError(out, ER_PARITY_ERROR);
}

uint32_t MTRRoll::getLeaderLRCError(CMTRLeaderError*& out)
{
    return getLeaderError(out, ER_LRC_ERROR);
}

// Messages come from a list shared between rolls, the one ProduceRawFrame and ProduceRawLeader
// append to, and not from m_errorDescription.
bool MTRRoll::GetNextError(char* buffer)
{
    return CMTRMessageList::Instance().TakeNext(buffer);
}

// The index is a slot and not a frame number: 0 is the leader, 1 the trailer, and frame 3 is found
// at 4.
std::vector<CMTRDataItem*>* MTRRoll::GetDataVector(uint32_t index)
{
    if (index >= m_records.size() || !m_records[index])
        return nullptr;
    return m_records[index]->ItemList();
}

void MTRRoll::CreateMTRFrameDataFile(uint32_t frameNumber, const Data* data,
                                     const OpticalFrameDataIn* optical) const
{
    // Both inputs are needed, so a frame without optical data writes neither file.
    if (!data || !optical)
        return;
    mtr_dump::Write(mtr_dump::Name("Frame", frameNumber, ".dat"), data, sizeof(Data));
    mtr_dump::Write(mtr_dump::Name("OpFrame", frameNumber, ".dat"), optical, sizeof(OpticalFrameDataIn));
}

void MTRRoll::CreateMTRLeaderDataFile(const LeaderDataIn* leader, const OpticalLeaderDataIn* optical) const
{
    if (!leader || !optical)
        return;
    mtr_dump::Write(mtr_dump::Name("Leader", std::nullopt, ".dat"), leader, sizeof(LeaderDataIn));
    mtr_dump::Write(mtr_dump::Name("OpLeader", std::nullopt, ".dat"), optical, sizeof(OpticalLeaderDataIn));
}

// data is encoded only if Convert reports neither missing frame nor missing leader data; its other
// flags let encoding go on. ER_SUCCESS is joined in from the start, so unlike AsResult this can
// return it together with error flags.
uint32_t MTRRoll::ProduceRawFrame(uint32_t frameNumber, CMTR_RawFrame* frame, Data& data, const char* path)
{
    if (!frame)
    {
        CMTRMessageList::Instance().Append("Frame Data is not provided");
        return ER_FRAME_DATA_NOT_PROVIDED;
    }
    CMTRProducer producer;
    uint32_t result = producer.Convert(*frame) | ER_SUCCESS;
    if ((result & (ER_FRAME_DATA_NOT_PROVIDED | ER_LEADER_DATA_NOT_PROVIDED)) == 0)
    {
        result |= producer.Encode(data, CMTRProducer::KIND_FRAME);
        if (isDataDump())
            CreateMTRFrameDataFile(frameNumber, data, path);
    }
    return result;
}

uint32_t MTRRoll::ProduceRawLeader(CMTR_RawLeader* leader, LeaderDataIn& data, const char* path)
{
    if (!leader)
    {
        CMTRMessageList::Instance().Append("Leader Data is not provided");
        return ER_LEADER_DATA_NOT_PROVIDED;
    }
    CMTRProducer producer;
    uint32_t result = producer.Convert(*leader) | ER_SUCCESS;
    if ((result & (ER_FRAME_DATA_NOT_PROVIDED | ER_LEADER_DATA_NOT_PROVIDED)) == 0)
    {
        result |= producer.Encode(data.first, CMTRProducer::KIND_LEADER);
        // Fills both copies that setLeaderData expects to decode.
        data.second = data.first;
        if (isDataDump())
            CreateMTRLeaderDataFile(data, path);
    }
    return result;
}

void MTRRoll::CreateMTRFrameDataFile(uint32_t frameNumber, const Data& data, const char* path) const
{
    // A given path wins over the generated name. The .track ending keeps encoded output apart from
    // the .dat files dumped from input.
    if (path)
        mtr_dump::WriteTo(path, &data, sizeof(Data));
    else
        mtr_dump::Write(mtr_dump::Name("Frame", frameNumber, ".track"), &data, sizeof(Data));
}

void MTRRoll::CreateMTRLeaderDataFile(const LeaderDataIn& leader, const char* path) const
{
    if (path)
        mtr_dump::WriteTo(path, &leader, sizeof(LeaderDataIn));
    else
        mtr_dump::Write(mtr_dump::Name("Leader", std::nullopt, ".track"), &leader, sizeof(LeaderDataIn));
}
