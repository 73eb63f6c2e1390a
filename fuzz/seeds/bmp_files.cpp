#include "seed_writer.h"

#include "rasterlib/Dib.h"

namespace
{

// Small bitmaps of every depth as CDib writes them, odd widths for row padding.
void write_bmp_seeds(SeedSink& sink)
{
    for (int bits : {1, 4, 8, 24, 32})
    {
        CDib dib(7, 3, bits);
        for (int y = 0; y < 3; ++y)
            for (long x = 0; x < dib.Pitch(); ++x)
                dib.PixelPtr(0, y)[x] = static_cast<unsigned char>(x * 37 + y * 11);
        const auto file = sink.scratch() / ("dib" + std::to_string(bits) + ".bmp");
        dib.WriteBMP(file.c_str());
        const Bytes bmp = file_bytes(file);
        Bytes fromFile{0};
        append(fromFile, bmp);
        sink.add("file_" + std::to_string(bits) + "bit", fromFile);
        // Packed: the same bitmap without the file header, as on the clipboard.
        Bytes packed{static_cast<std::uint8_t>(bits == 8 ? 2 : 1)};
        append(packed, Bytes(bmp.begin() + 14, bmp.end()));
        sink.add("packed_" + std::to_string(bits) + "bit", packed);
    }
}

const SeedRegistration registration("bmp_files", write_bmp_seeds);

} // namespace
