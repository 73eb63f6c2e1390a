#include "seed_writer.h"

#include "hexwriter/HexWriter.h"

namespace
{

// Firmware images as the HEX writer makes them: both addressing forms, both
// line ends, the longest record a program line carries, and one cut short.
void write_hex_seeds(SeedSink& sink)
{
    const std::vector<hexwriter::Segment> image = {{0x00000100, hexwriter::pattern(40, 1)},
                                                   {0x0001FFF0, hexwriter::pattern(48, 2)}};
    hexwriter::Options linear;
    sink.add("linear_crlf", hexwriter::to_intel_hex(image, linear));
    hexwriter::Options segment;
    segment.addressing = hexwriter::Addressing::Segment;
    segment.crlf = false;
    sink.add("segment_lf", hexwriter::to_intel_hex(image, segment));
    hexwriter::Options longest;
    longest.bytesPerRecord = 247;
    sink.add("longest_records", hexwriter::to_intel_hex({{0x2000, hexwriter::pattern(300, 3)}}, longest));
    hexwriter::Options noEnd;
    noEnd.endOfFile = false;
    sink.add("no_end_record", hexwriter::to_intel_hex({{0x0, hexwriter::pattern(16, 4)}}, noEnd));
}

const SeedRegistration registration("intel_hex", write_hex_seeds);

} // namespace
