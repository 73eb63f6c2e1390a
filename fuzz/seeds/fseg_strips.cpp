/*
 * Paints a short synthetic film strip and packs it as a frame cutter input: image header, call
 * record, then one grey byte per pixel, row by row. The picture is the same in each seed; just the
 * switches and the search mode differ. The parameter set is matched to the painted geometry, so
 * changing one calls for changing the other.
 */
#include "seed_writer.h"

#include "image_input.h"
#include "records/fseg_call.h"

#include "prescanstrip/PrescanStripPainter.h"

namespace
{

using namespace prescanstrip;

// The parameters of a 135 film scaled to a short strip.
SFsegParamDecoup small_135_params()
{
    // Value initialisation zeroes the fields that are not set below.
    SFsegParamDecoup param{};
    param.dwFrontConvolution = 2;
    param.dwTailleConvolution = 4;
    param.dwNbMoyennes = 1;
    param.fMoyenneMinX = 10.0f;
    param.fMoyenneMaxX = 90.0f;
    param.dwTailleIntervue = 4;
    // Equals the painted frame length of 60 rows.
    param.dwTaillePhoto = 60;
    param.nLongueurNominale = 60;
    param.nHauteurNominale = 40;
    param.fCoefFront = 1.0f;
    param.fCoefLongueur = 0.5f;
    param.fCoefInter = 0.3f;
    return param;
}

// A short strip of four pictures painted by the prescan strip generator, as
// grey levels of its green layer.
Bytes strip_seed(std::uint8_t switches, std::uint8_t search)
{
    constexpr int kWidth = 48;
    constexpr int kHeight = 300;
    PrescanStrip strip(kWidth, kHeight);
    PrescanStripPainter painter(strip);
    painter.paintFilmBase(Density{0.3, 0.5, 0.8});
    for (int i = 0; i < 4; ++i)
    {
        Frame frame;
        // Pictures start at rows 10, 76, 142 and 208, leaving 6 rows of film base between them.
        // The last ends at 268, inside the 300 rows.
        frame.begin = 10 + 66 * i;
        frame.length = 60;
        frame.density = Density{1.0 + 0.1 * i, 1.1, 1.2};
        frame.texture = 0.2;
        frame.softness = 2;
        painter.paintFrame(frame, ImageBand{4, 40});
    }
    painter.addNoise(2.0, 3);

    ImageHeader header;
    header.flags = 0xCF;
    header.width = kWidth;
    header.height = kHeight;
    header.byteSize = kWidth * kHeight * 4;
    header.channels = 1;
    header.greyPixels = 1;
    FsegCall call;
    call.switches = switches;
    call.search = search;
    call.param = small_135_params();
    call.positionCount = 4;
    // Each pair gives the middle and the end of one painted picture: 40 and 70 for the one
    // covering rows 10 to 70, then 106 and 136.
    for (int i = 0; i < 8; ++i)
        call.positions[i] = 40 + 66 * (i / 2) + 30 * (i % 2);
    call.ratios[0] = 1.5f;
    call.ratios[1] = 1.0f;
    call.ratios[2] = 1.78f;
    Bytes seed;
    append_value(seed, header);
    append_value(seed, call);
    for (int row = 0; row < kHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
            seed.push_back(static_cast<std::uint8_t>(((strip.word(row, column) >> 12) & 0x3FF) / 4));
    // The shift and mask take a 10-bit level, and dividing by 4 brings 1023 down to 255.
    return seed;
}

// The switch bits follow the order listed in FsegCall, from bit 0: 0x06 is cropping and packer,
// 0x08 mirror, 0x01 positions.
void write_fseg_seeds(SeedSink& sink)
{
    sink.add("find", strip_seed(0x06, 0));
    sink.add("find_max_mirrored", strip_seed(0x08, 1));
    sink.add("fixed_positions", strip_seed(0x01, 2));
    sink.add("best_parameter_set", strip_seed(0x07, 3));
}

const SeedRegistration registration("fseg_strips", write_fseg_seeds);

} // namespace
