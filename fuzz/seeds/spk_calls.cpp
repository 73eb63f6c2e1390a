#include "seed_writer.h"

namespace
{

// One descriptor as the target reads it: flags and the complete-flags choice, format choice, channels, row
// factor and padding, the byte-size choice (and size), the pixel seed bytes, the null-pixels choice.
void image(Bytes& seed, std::uint8_t drapeaux, std::uint8_t format, std::uint8_t canaux, std::uint8_t ligne,
           bool taille, std::uint16_t octets)
{
    append(seed, {drapeaux, 1, format, canaux, ligne, 0, std::uint8_t(taille ? 1 : 0)});
    if (taille)
        append_value(seed, octets);
    append(seed, Bytes(64, 0x40));
    append(seed, {1});
}

void write_spk_seeds(SeedSink& sink)
{
    for (std::uint8_t bibliotheque : {0, 1})
    {
        const std::string nom = bibliotheque == 0 ? "spk_" : "xspk_";
        // A well-formed 16 x 12 photo: three 16-bit planes, an 8-bit infrared plane with its flag.
        Bytes bon = {bibliotheque, 15, 11};
        image(bon, 0x8F, 0, 3, 0, false, 0);
        image(bon, 0x9F, 1, 1, 0, false, 0);
        append(bon, {3, 0, 1, 1, 2, 2, 6});
        sink.add(nom + "well_formed", bon);
        // The colour descriptor says its buffer is one plane long.
        Bytes court = {bibliotheque, 15, 11};
        image(court, 0x8F, 0, 3, 0, true, 16 * 12 * 2);
        image(court, 0x9F, 1, 1, 0, false, 0);
        append(court, {0});
        sink.add(nom + "short_colour_buffer", court);
    }
}

const SeedRegistration registration("spk_calls", write_spk_seeds);

} // namespace
