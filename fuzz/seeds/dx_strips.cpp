#include "seed_writer.h"

#include "image_input.h"
#include "records/dx_call.h"

#include "edgestrip/EdgeCodes.h"
#include "edgestrip/EdgeStripPainter.h"

namespace
{

using namespace edgestrip;

// A narrow strip with the tracks of one film edge and a few codes, as grey
// levels of its green layer.
Bytes strip_seed(int filmType, const std::vector<std::vector<std::uint8_t>>& codes, bool reversed)
{
    constexpr int kWidth = 40;
    constexpr int kHeight = 600;
    EdgeStrip strip(kWidth, kHeight);
    EdgeStripPainter painter(strip);
    TrackGeometry track;
    track.interfaceTop = track.interfaceBottom = 30;
    track.reversed = reversed;
    painter.paintTracks(track);
    double row = 40;
    for (const auto& bits : codes)
    {
        painter.paintCode(track, row, bits);
        row += EdgeStripPainter::codeLength(static_cast<int>(bits.size()), track.period) + 30;
    }
    painter.addNoise(3.0, 5);

    ImageHeader header;
    header.flags = 0x4F;
    header.width = kWidth;
    header.height = kHeight;
    header.byteSize = kWidth * kHeight * 4;
    header.greyPixels = 1;
    DxCall call;
    call.filmType = static_cast<std::uint8_t>(filmType);
    call.interfaceMax = 60;
    Bytes seed;
    append_value(seed, header);
    append_value(seed, call);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            seed.push_back(static_cast<std::uint8_t>(strip.value(x, y, Layer::Green) / 4));
    return seed;
}

// Strips painted by the edge strip generator: long and short DX codes, and an APS film identification.
void write_dx_seeds(SeedSink& sink)
{
    sink.add("long_dx_codes",
             strip_seed(DX_FILM_135, {longDxBits(19, 5, 12, false), longDxBits(19, 5, 12, true)}, false));
    sink.add("short_dx_reversed", strip_seed(DX_FILM_135, {shortDxBits(19, 5), shortDxBits(19, 5)}, true));
    sink.add("aps_film_id", strip_seed(DX_FILM_APS, {apsFidBits(123456789, 2)}, false));
}

const SeedRegistration registration("dx_strips", write_dx_seeds);

} // namespace
