#include "seed_writer.h"

#include "records/aps_call.h"

#include "filmmag/SRawDataAps.h"
#include "magtrack_fixtures/TrackBuilder.h"

namespace
{

using mtr_fixtures::FieldBlock;

// A raw track as the scanner delivers it: headerOffset bytes, the track number, then the blocks.
SRawDataAps raw_track(const FieldBlock& block, int headerOffset)
{
    Bytes bytes(static_cast<std::size_t>(headerOffset), 0x55);
    bytes.push_back(mtr_fixtures::Coded(42));
    append(bytes, block.Bytes());
    return SRawDataAps(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

Bytes aps_seed(int headerOffset, std::uint16_t language, std::uint16_t title, const SRawDataAps& first,
               const SRawDataAps& second)
{
    ApsCall call;
    call.headerOffset = static_cast<std::int8_t>(headerOffset);
    call.language = language;
    call.titleCode = title;
    Bytes seed;
    append_value(seed, call);
    append_value(seed, first);
    append_value(seed, second);
    return seed;
}

// Tracks built by the fixture builders: a camera frame block alone, behind a
// header, and with a title request.
void write_aps_seeds(SeedSink& sink)
{
    const FieldBlock camera = FieldBlock(0x0C, 0x08)
                                  .Numbers({98, 20, 15, 40, 30})
                                  .Bits({{0x60, 3}, {0x10, 1}, {0x0C, 3}, {0x03, 1}})
                                  .Number(3);
    sink.add("camera_frame", aps_seed(0, 0xFFFF, 0xFFFF, raw_track(camera, 0), SRawDataAps(nullptr, 0)));
    sink.add("behind_header", aps_seed(3, 0xFFFF, 0xFFFF, raw_track(camera, 3), raw_track(camera, 3)));
    sink.add("with_title", aps_seed(0, 1, 5, raw_track(camera, 0), SRawDataAps(nullptr, 0)));
}

const SeedRegistration registration("aps_reader", write_aps_seeds);

} // namespace
