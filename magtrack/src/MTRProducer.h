#pragma once

#include "magtrack/MTRInput.h"
#include "magtrack/MTRRecord.h"
#include "magtrack/MTR_RawFrame.h"
#include "magtrack/MTR_RawLeader.h"

#include <cstdint>
#include <string>
#include <vector>

// Turns a raw frame or raw leader object back into track characters: the values are
// checked and made items, the items of each field become one block, and each block
// is appended to the tracks of its field.
namespace mtr_producer
{
struct BlockInProgress;
}

class CMTRProducer
{
  public:
    enum eKind
    {
        KIND_FRAME,
        KIND_LEADER,
    };

    CMTRProducer() = default;
    CMTRProducer(const CMTRProducer&) = delete;
    CMTRProducer& operator=(const CMTRProducer&) = delete;
    virtual ~CMTRProducer() = default;

    // Problems are reported in the flags (always with ER_SUCCESS) and in the message list;
    // replacements of bad values are written back into the object.
    uint32_t Convert(CMTR_RawFrame& frame);
    uint32_t Convert(CMTR_RawLeader& leader);
    // Appends the blocks to the caller's (empty) tracks.
    uint32_t Encode(Data& data, eKind kind);

    const CMTRRecord& Record() const { return m_record; }

  private:
    uint32_t ConvertObject(uint8_t* object, const MTRSlotDef* map, size_t count, eKind kind);
    uint32_t ConvertRow(uint8_t* object, const MTRSlotDef* map, size_t count, const MTRRowDef& row);
    enum class eFieldOutcome
    {
        WRITTEN,
        LEFT_OUT,
        END_ENCODING,
    };
    eFieldOutcome WriteField(uint32_t field, mtr_producer::BlockInProgress& block, uint32_t& flags);
    static std::vector<uint8_t> FramedBlock(const MTRFieldDef& field,
                                            const mtr_producer::BlockInProgress& block);
    uint32_t Pack(const std::vector<uint8_t>& block, uint32_t field, Data& data);

    CMTRRecord m_record;
    uint8_t m_flags[2] = {};
};
