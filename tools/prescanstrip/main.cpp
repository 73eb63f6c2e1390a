// Writes a painted prescan strip as raw little-endian 32-bit pixel words and
// prints its width and height.
//   prescanstrip --out FILE [--width N] [--frames N] [--length ROWS] [--gap ROWS]
//                [--leader ROWS] [--trailer ROWS] [--open-gate ROWS] [--half]
//                [--missing I,J,...] [--faint I,J,...] [--texture D] [--soft ROWS] [--jitter ROWS]
//                [--noise SIGMA] [--seed N]

#include "prescanstrip/RollLayout.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

// Splits a comma-separated list and skips empty items: "3,,7," gives 3 and 7. atoi turns an item
// that is no number into index 0.
std::vector<int> indexList(const char* text)
{
    std::vector<int> indexes;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        if (!item.empty())
            indexes.push_back(std::atoi(item.c_str()));
    return indexes;
}

// Fills out and layout from the arguments and returns false when main has to print the usage.
// Options that are not given keep the defaults of RollLayout, and a repeated option takes its last
// value.
bool parse(int argc, char** argv, std::string& out, prescanstrip::RollLayout& layout)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Steps i past the value it returns, so the loop does not read that value as an option. At
        // the end of the arguments it returns null, which fails the matching branch and the ones
        // after it and so ends in return false.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--half")
            layout.halfFrames = true;
        else if (arg == "--out" && (value = next()))
            out = value;
        else if (arg == "--width" && (value = next()))
            layout.width = std::atoi(value);
        else if (arg == "--frames" && (value = next()))
            layout.frameCount = std::atoi(value);
        else if (arg == "--length" && (value = next()))
            layout.frameLength = std::atof(value);
        else if (arg == "--gap" && (value = next()))
            layout.gap = std::atof(value);
        else if (arg == "--leader" && (value = next()))
            layout.leader = std::atof(value);
        else if (arg == "--trailer" && (value = next()))
            layout.trailer = std::atof(value);
        else if (arg == "--open-gate" && (value = next()))
            layout.openGateRows = std::atoi(value);
        else if (arg == "--missing" && (value = next()))
            layout.missingFrames = indexList(value);
        else if (arg == "--faint" && (value = next()))
            layout.faintFrames = indexList(value);
        else if (arg == "--texture" && (value = next()))
            layout.texture = std::atof(value);
        else if (arg == "--soft" && (value = next()))
            layout.edgeSoftness = std::atof(value);
        else if (arg == "--jitter" && (value = next()))
            layout.pitchJitter = std::atof(value);
        else if (arg == "--noise" && (value = next()))
            layout.noiseSigma = std::atof(value);
        else if (arg == "--seed" && (value = next()))
            layout.seed = uint32_t(std::strtoul(value, nullptr, 10));
        else
            return false;
    }
    // A width that is no number becomes 0 through atoi and is refused here, while a frame count of
    // 0 is allowed.
    return !out.empty() && layout.width > 0 && layout.frameCount >= 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    prescanstrip::RollLayout layout;
    if (!parse(argc, argv, out, layout))
    {
        std::fprintf(stderr,
                     "usage: prescanstrip --out FILE [--width N] [--frames N] [--length ROWS] [--gap ROWS] "
                     "[--leader ROWS] [--trailer ROWS] [--open-gate ROWS] [--half] [--missing I,J] "
                     "[--faint I,J] [--texture D] [--soft ROWS] [--jitter ROWS] [--noise SIGMA] "
                     "[--seed N]\n");
        return 2;
    }
    // paint returns the strip by value, so it outlives the temporary Roll.
    const prescanstrip::PrescanStrip strip = prescanstrip::Roll(layout).paint();
    std::ofstream file(out, std::ios::binary);
    for (uint32_t word : strip.pixels())
    {
        // Taken apart by shifts, the word is written low byte first whatever the host's byte
        // order: 0x01020304 becomes 04 03 02 01.
        const unsigned char bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                                        uint8_t(word >> 24)};
        file.write(reinterpret_cast<const char*>(bytes), 4);
    }
    // Also catches a file that did not open, since the stream then stays failed through the
    // writes.
    if (!file)
    {
        std::fprintf(stderr, "prescanstrip: cannot write %s\n", out.c_str());
        return 1;
    }
    // The file has no header, so a reader needs these two numbers to find the rows: at width 240
    // each row takes 960 bytes.
    std::printf("%d %d\n", strip.width(), strip.height());
    return 0;
}
