/*
 * Builds inputs that wrap the text of one driver settings file between a short fixed header and a
 * trailing 16-bit number. Shipped files supply realistic content, and handwritten fragments supply
 * extreme numbers for the same kinds of sections. The first byte tells the file kinds apart.
 */
#include "seed_writer.h"

#include <filesystem>

namespace
{

Bytes seed(std::uint8_t fichier, const Bytes& contenu)
{
    Bytes bytes = {fichier, 3, 0};
    // The trailing number can only be located through this length. It has 16 bits: a text of 70000
    // bytes would be recorded as 4464.
    append_value(bytes, static_cast<std::uint16_t>(contenu.size()));
    append(bytes, contenu);
    append_value(bytes, static_cast<std::int16_t>(24));
    return bytes;
}

Bytes texte(const std::string& t)
{
    return Bytes(t.begin(), t.end());
}

// The shipped files, cut to what a seed may hold, and files a technician could leave behind.
void write_driver_seeds(SeedSink& sink)
{
    const std::filesystem::path donnees = std::filesystem::path(TQ_SOURCE_DIR) / "data" / "Tq4400";
    Bytes reglages = file_bytes(donnees / "tq4400data.ini");
    sink.add("settings", seed(0, reglages));
    Bytes constantes = file_bytes(donnees / "Constantes/tq4400data.cst");
    // The minimum only ever shortens the text, so a smaller file is not padded with zeros.
    constantes.resize(std::min<std::size_t>(constantes.size(), 60000));
    sink.add("constants", seed(1, constantes));
    Bytes codeur = file_bytes(donnees / "Cod135.ini");
    codeur.resize(std::min<std::size_t>(codeur.size(), 60000));
    sink.add("encoder_135", seed(2, codeur));
    sink.add("overflowing_offset",
             seed(0, texte("[FILM_CARRIER_135]\nCENTERING_VERTICAL_OFFSET=2147483647\n[SCAN_OFFSETS]\n"
                           "NB_FRAMES_TO_APPLY_OFFSETS=-5\nFRAME_18=1e30\n")));
    // The values sit at or past the 32-bit limits: 4294967295 is the largest unsigned value, and
    // 99999999999 fits neither signed nor unsigned.
    sink.add("absurd_constants", seed(1, texte("[TIMINGS_CCD_ScanHR_135]\nHBLANKD=-1\nHBLANKF=99999999999\n"
                                               "[PARAM_DMA_ScanHR_135]\nNB_BLOCS=0\nTAILLE=4294967295\n"
                                               "[CALIBRATION]\nNEGATIVE_SATURATION_DENSITY_R=nan\n")));
    sink.add("encoder_absurd",
             seed(3, texte("[CODEUR]\nCODEUR_000=1e300\nCODEUR_001=-inf\nCODEUR_002=nan\n")));
}

const SeedRegistration registration("driver_files", write_driver_seeds);

} // namespace
