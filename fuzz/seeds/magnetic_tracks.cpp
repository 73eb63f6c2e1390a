#include "seed_writer.h"

#include "records/roll_call.h"

#include "magtrack/MTRInput.h"
#include "magtrack_fixtures/TrackBuilder.h"

namespace
{

using mtr_fixtures::FieldBlock;
using mtr_fixtures::TrackBuilder;

// A camera frame field block: date and time, print format bits, print count.
FieldBlock camera_frame(std::uint8_t par)
{
    return FieldBlock(0x0C, 0x08).Numbers({98, 20, 15, 40, 30}).Bits({{0x60, par}, {0x10, 0}}).Number(2);
}

void append_track(Bytes& seed, const Track& track)
{
    append_members(seed, track);
}

void append_data(Bytes& seed, const Data& data)
{
    for (const Track* track : {&data.C1, &data.C2, &data.P1, &data.P2})
        append_track(seed, *track);
}

Bytes roll_seed(std::uint8_t parts, const LeaderDataIn& leader, const Data& frame)
{
    RollCall call;
    call.parts = parts;
    call.frameNumber = 1;
    Bytes seed;
    append_value(seed, call);
    append_data(seed, leader.first);
    append_data(seed, leader.second);
    OpticalLeaderDataIn leaderOptical;
    leaderOptical.fid = 123456789;
    leaderOptical.exposures = 25;
    append_members(seed, leaderOptical);
    append_data(seed, frame);
    OpticalFrameDataIn frameOptical;
    frameOptical.frameNumber = 1;
    append_members(seed, frameOptical);
    TrailerDataIn trailer;
    trailer.fid = 123456789;
    append_members(seed, trailer);
    return seed;
}

// Tracks built by the fixture builders: a leader and a frame with a camera
// block, with and without the checks, and one with a broken parity bit.
void write_track_seeds(SeedSink& sink)
{
    LeaderDataIn leader;
    leader.first.C1 = TrackBuilder().Add(FieldBlock(0x00, 0x08).Numbers({1, 2, 3}).Number(4)).Build();
    leader.second = leader.first;
    Data frame;
    frame.C1 = TrackBuilder().Add(camera_frame(3)).Build();
    frame.C2 = TrackBuilder().Add(FieldBlock(0x0B, 0x04).Chars({'H', 'I'})).Build(43);
    sink.add("leader_frame_trailer", roll_seed(0x0F, leader, frame));
    sink.add("checked", roll_seed(0x3F, leader, frame));
    Data broken = frame;
    broken.C1.data[4] = mtr_fixtures::BreakParity(broken.C1.data[4]);
    sink.add("broken_parity", roll_seed(0x35, leader, broken));
}

const SeedRegistration registration("magnetic_tracks", write_track_seeds);

} // namespace
