#pragma once

#include "magtrack/MTRDataItem.h"
#include "magtrack/MTRFrameError.h"
#include "magtrack/MTRInput.h"
#include "magtrack/MTRLeaderError.h"
#include "magtrack/MTRRecord.h"
#include "magtrack/MTRTypes.h"
#include "magtrack/MTR_ProcessedFrame.h"
#include "magtrack/MTR_ProcessedLeader.h"
#include "magtrack/MTR_RawFrame.h"
#include "magtrack/MTR_RawLeader.h"

#include <cstdint>
#include <memory>
#include <vector>

// The decoded magnetic records of one film: the leader (index 0), the trailer
// (index 1) and frame n (index n + 1). Output objects belong to the caller, who
// releases them with their destructor and class release.
class MTRRoll
{
  public:
    // Frame numbers above this are refused: a film has at most a few dozen frames.
    static constexpr uint32_t MAX_FRAME_NUMBER = 0xFFFF;

    MTRRoll();
    MTRRoll(bool parityCheck, bool lrcCheck);
    // Copies get their own copies of the records.
    MTRRoll(const MTRRoll& other);
    MTRRoll& operator=(const MTRRoll& other);
    virtual ~MTRRoll();

    uint32_t AddFrame(uint32_t frameNumber, Data*& data, OpticalFrameDataIn*& optical);
    uint32_t setLeaderData(LeaderDataIn*& leader, OpticalLeaderDataIn*& optical);
    uint32_t AddTrailerData(TrailerDataIn*& trailer);

    uint32_t getRawFrame(uint32_t frameNumber, CMTR_RawFrame*& out);
    uint32_t getProcessedFrame(uint32_t frameNumber, CMTR_ProcessedFrame*& out);
    uint32_t getRawLeader(CMTR_RawLeader*& out);
    uint32_t getProcessedLeader(CMTR_ProcessedLeader*& out);

    uint32_t getFrameError(uint32_t frameNumber, CMTRFrameError*& out, uint32_t mask);
    uint32_t getFrameParityError(uint32_t frameNumber, CMTRFrameError*& out);
    uint32_t getFrameLRCError(uint32_t frameNumber, CMTRFrameError*& out);
    uint32_t getLeaderError(CMTRLeaderError*& out, uint32_t mask);
    uint32_t getLeaderParityError(CMTRLeaderError*& out);
    uint32_t getLeaderLRCError(CMTRLeaderError*& out);

    // Takes the oldest message of the process-wide list into a buffer of at least 256
    // bytes; true while more messages remain.
    bool GetNextError(char* buffer);
    ErrorDefinition GetErrorDescription() const { return m_errorDescription; }
    std::vector<CMTRDataItem*>* GetDataVector(uint32_t index);

    // Tracks from a raw object; bad values may be replaced in the object. A non-null path
    // names the dump file of the produced tracks.
    uint32_t ProduceRawFrame(uint32_t frameNumber, CMTR_RawFrame* frame, Data& data, const char* path);
    uint32_t ProduceRawLeader(CMTR_RawLeader* leader, LeaderDataIn& data, const char* path);

  private:
    enum eSlot
    {
        SLOT_LEADER = 0,
        SLOT_TRAILER = 1,
    };

    void ClearFrameVector();
    static bool VerifyFrameErrorCode(uint32_t errorWord);
    static bool isDataDump();
    void CreateMTRFrameDataFile(uint32_t frameNumber, const Data* data,
                                const OpticalFrameDataIn* optical) const;
    void CreateMTRLeaderDataFile(const LeaderDataIn* leader, const OpticalLeaderDataIn* optical) const;
    void CreateMTRFrameDataFile(uint32_t frameNumber, const Data& data, const char* path) const;
    void CreateMTRLeaderDataFile(const LeaderDataIn& leader, const char* path) const;

    CMTRRecord* Usable(size_t slot) const;
    bool Store(size_t slot, std::unique_ptr<CMTRRecord> record);
    template <class Frame> uint32_t GetFrame(uint32_t frameNumber, Frame*& out, bool processed);
    template <class Leader> uint32_t GetLeader(Leader*& out, bool processed);

    bool m_lrcCheck;
    bool m_parityCheck;
    std::vector<std::unique_ptr<CMTRRecord>> m_records;
    ErrorDefinition m_errorDescription{};
};
