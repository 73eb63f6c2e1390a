/*
 * Saves a colour table to an INI file in the scratch folder, then turns that file into two seeds,
 * first complete and then thinned out.
 */
#include "seed_writer.h"

#include "platform/profile.h"
#include "rasterlib/LUT_Coul.h"

#include <cmath>

namespace
{

// Tables as CLUT_Coul writes them, whole and with most keys gone (read interpolated).
void write_lut_seeds(SeedSink& sink)
{
    unsigned char red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i)
    {
        red[i] = static_cast<unsigned char>(i);
        green[i] = static_cast<unsigned char>(255 - i);
        // The three curves differ, so mixed-up channels would show: entry 64 is red 64, green 191,
        // blue 137.
        blue[i] = static_cast<unsigned char>(std::lround(255.0 * std::pow(i / 255.0, 0.45)));
    }
    CLUT_Coul lut{CLUT(red), CLUT(green), CLUT(blue)};
    const auto file = (sink.scratch() / "lut.ini").string();
    lut.Sauvegarde_INI(file.c_str(), CLUT_Coul::SECTION_PAR_DEFAUT);
    Bytes whole{2};
    append(whole, file_bytes(file));
    sink.add("whole", whole);

    // A null value deletes the key, leaving RGB0, 64, 128, 192 and 255. The same file is edited,
    // so the whole seed has to be read first.
    for (int i = 0; i < 256; ++i)
        if (i % 64 != 0 && i != 255)
            WritePrivateProfileStringA(CLUT_Coul::SECTION_PAR_DEFAUT, ("RGB" + std::to_string(i)).c_str(),
                                       nullptr, file.c_str());
    Bytes sparse{1};
    append(sparse, file_bytes(file));
    sink.add("sparse", sparse);
}

const SeedRegistration registration("lut_files", write_lut_seeds);

} // namespace
