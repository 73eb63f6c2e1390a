/*
 * Takes the track blocks from the input, loads them into one roll as the bits of call.parts ask,
 * then reads the roll back as raw, processed and error records. The frame is added on every run,
 * while the leader, the trailer and the optical blocks depend on their bits. The records come back
 * through pointers that are deleted here.
 */
#include "fuzz_input.h"
#include "records/roll_call.h"

#include "magtrack/MTRRoll.h"

#include <vector>

// Magnetic track blocks of an APS film (leader, frame, trailer and their
// optical data) decoded into the roll's records, which are then read in
// every form the library gives out.

namespace
{

template <class T> void release(T* object)
{
    delete object;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto call = input.take<RollCall>();
    auto leader = input.take<LeaderDataIn>();
    auto leaderOptical = input.take<OpticalLeaderDataIn>();
    auto frame = input.take<Data>();
    auto frameOptical = input.take<OpticalFrameDataIn>();
    auto trailer = input.take<TrailerDataIn>();

    MTRRoll roll((call.parts >> 4) & 1, (call.parts >> 5) & 1);
    if (call.parts & 1)
    {
        LeaderDataIn* pLeader = &leader;
        // The optical block counts only with the leader: parts of 3 passes both, 1 passes a null
        // optical pointer, and 2 alone sets no leader.
        OpticalLeaderDataIn* pOptical = (call.parts & 2) ? &leaderOptical : nullptr;
        roll.setLeaderData(pLeader, pOptical);
    }
    Data* pFrame = &frame;
    OpticalFrameDataIn* pFrameOptical = (call.parts & 4) ? &frameOptical : nullptr;
    roll.AddFrame(call.frameNumber, pFrame, pFrameOptical);
    if (call.parts & 8)
    {
        TrailerDataIn* pTrailer = &trailer;
        roll.AddTrailerData(pTrailer);
    }

    for (std::uint32_t number : {std::uint32_t{call.frameNumber}, 0u, 0xFFFFFFFFu})
    {
        // Starts null so that the release below does nothing if the call leaves it unset.
        CMTR_RawFrame* raw = nullptr;
        roll.getRawFrame(number, raw);
        release(raw);
        CMTR_ProcessedFrame* processed = nullptr;
        roll.getProcessedFrame(number, processed);
        release(processed);
        CMTRFrameError* error = nullptr;
        roll.getFrameError(number, error, 0xFFFFFFFFu);
        release(error);
        // The addition is unsigned, so 0xFFFFFFFF wraps to 0.
        roll.GetDataVector(number + 1);
    }
    CMTR_RawLeader* rawLeader = nullptr;
    roll.getRawLeader(rawLeader);
    release(rawLeader);
    CMTR_ProcessedLeader* processedLeader = nullptr;
    roll.getProcessedLeader(processedLeader);
    release(processedLeader);
    CMTRLeaderError* leaderError = nullptr;
    roll.getLeaderError(leaderError, 0xFFFFFFFFu);
    release(leaderError);

    MTRRoll copy(roll);
    char message[256];
    // The limit of 1000 ends the loop even if errors keep coming.
    for (int n = 0; n < 1000 && roll.GetNextError(message); ++n)
    {
    }
    return 0;
}
