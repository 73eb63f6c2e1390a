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

    // 76 bytes whose header claims 20000 x 20000 pixels of 32 bits, 1.6 GB of rows.
    CDib petite(7, 3, 32);
    const auto file = sink.scratch() / "promise.bmp";
    petite.WriteBMP(file.c_str());
    Bytes promise = file_bytes(file);
    promise.resize(76);
    for (std::size_t i = 54; i < promise.size(); ++i)
        promise[i] = static_cast<std::uint8_t>(i * 37);
    const auto put = [&](std::size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            promise[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(2, 76);
    put(14 + 4, 20000);
    put(14 + 8, 20000);
    put(14 + 20, 0);
    Bytes fromFile{0};
    append(fromFile, promise);
    sink.add("file_claims_1600mb", fromFile);
}

const SeedRegistration registration("bmp_files", write_bmp_seeds);

} // namespace
