// Paints a damaged frame and writes it as raw files beside each other:
//   PREFIX.clean.rgb16 and PREFIX.damaged.rgb16  three planes of little-endian 16-bit samples
//   PREFIX.ir8                                   the infrared plane, bottom-up, padded rows
//   PREFIX.mask8                                 one byte per colour pixel, 1 on a defect
//   PREFIX.defects.txt                           "kind left top right bottom area" per defect
// and prints "width height infraredBytesPerRow defects".
//   defectpainter --out PREFIX [--width N] [--height N] [--dust N] [--scratches N]
//                 [--shift DX,DY] [--thickness N] [--unpadded] [--seed N]

#include "defectpainter/DamagePlan.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace
{

// Settings of one run. Those held in plan keep the defaults of DamagePlan unless an option
// replaces them, so a run with only --out asks for 12 specks and 1 scratch.
struct Options
{
    std::string out;
    int width = 360;
    int height = 240;
    int shiftX = 0;
    int shiftY = 0;
    bool padded = true;
    defectpainter::DamagePlan plan;
};

// Fills options from left to right, a repeated option overriding the earlier one. An unknown
// option, a missing value or a size that is not positive gives false.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Takes the following argument and steps past it. It is called only once the option's name
        // has matched; at the end of the line it gives null, the branch fails and control falls
        // through to the final return false.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--unpadded")
            options.padded = false;
        else if (arg == "--out" && (value = next()))
            options.out = value;
        else if (arg == "--width" && (value = next()))
            options.width = std::atoi(value);
        else if (arg == "--height" && (value = next()))
            options.height = std::atoi(value);
        else if (arg == "--dust" && (value = next()))
            options.plan.dustCount = std::atoi(value);
        else if (arg == "--scratches" && (value = next()))
            options.plan.scratchCount = std::atoi(value);
        else if (arg == "--thickness" && (value = next()))
            options.plan.scratchThickness = std::atoi(value);
        else if (arg == "--shift" && (value = next()))
        {
            // Both numbers are required: "3,-2" is accepted, while "3" converts only one and is
            // refused.
            if (std::sscanf(value, "%d,%d", &options.shiftX, &options.shiftY) != 2)
                return false;
        }
        else if (arg == "--seed" && (value = next()))
            options.plan.seed = uint32_t(std::strtoul(value, nullptr, 10));
        else
            return false;
    }
    // atoi gives 0 for text that is not a number, so "--width abc" is refused here.
    return !options.out.empty() && options.width > 0 && options.height > 0;
}

template <class T> bool writeRaw(const std::string& path, const std::vector<T>& values)
{
    std::ofstream file(path, std::ios::binary);
    // Shifting out the low byte first fixes the file's byte order whatever the machine's: 0x1234
    // is written as 34 12.
    for (T value : values)
        for (size_t byte = 0; byte < sizeof(T); ++byte)
            file.put(char((uint64_t(value) >> (8 * byte)) & 0xFF));
    return bool(file);
}

// Lists defects in the order they were painted, so scratches come before dust.
bool writeDefects(const std::string& path, const std::vector<defectpainter::PaintedDefect>& defects)
{
    std::ofstream file(path);
    for (const auto& d : defects)
        file << (d.kind == defectpainter::DefectKind::Dust ? "dust" : "scratch") << ' ' << d.left << ' '
             << d.top << ' ' << d.right << ' ' << d.bottom << ' ' << d.area << '\n';
    return bool(file);
}

} // namespace

// Exits with 2 for a bad command line, 1 when a file cannot be written and 0 on success.
int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        std::fprintf(stderr, "usage: defectpainter --out PREFIX [--width N] [--height N] [--dust N] "
                             "[--scratches N] [--shift DX,DY] [--thickness N] [--unpadded] [--seed N]\n");
        return 2;
    }
    defectpainter::FrameLook look;
    // Has to be set before the frame is built, since the constructor fixes the infrared row
    // length.
    look.padInfraredRows = options.padded;
    defectpainter::PaintedFrame frame(options.width, options.height, options.shiftX, options.shiftY, look);
    // May place fewer defects than asked when the frame is crowded; the count printed at the end
    // is of those really placed.
    defectpainter::paintDamage(frame, options.plan);
    const std::string& out = options.out;
    // Stops at the first file that fails; files already written stay on disk.
    if (!writeRaw(out + ".clean.rgb16", frame.cleanPlanes()) ||
        !writeRaw(out + ".damaged.rgb16", frame.damagedPlanes()) ||
        !writeRaw(out + ".ir8", frame.infraredRows()) || !writeRaw(out + ".mask8", frame.mask()) ||
        !writeDefects(out + ".defects.txt", frame.defects()))
    {
        std::fprintf(stderr, "defectpainter: cannot write %s.*\n", out.c_str());
        return 1;
    }
    // The row length is needed to read the infrared file: a width of 361 gives padded rows of 364
    // bytes.
    std::printf("%d %d %d %zu\n", frame.width(), frame.height(), frame.infraredBytesPerRow(),
                frame.defects().size());
    return 0;
}
