// Writes a painted film edge strip as raw little-endian 32-bit pixel words.
//   edgestrip --out FILE [--film 135|aps] [--width N] [--height N] [--short] [--reverse]
//             [--side left|right] [--layer red|green] [--frame N] [--noise SIGMA] [--blur R] [--seed N]

#include "edgestrip/EdgeStrip.h"
#include "edgestrip/FilmEdge.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace
{

// Settings of one run, with the defaults used for options that are not given. Only out has no
// usable default, so parse() insists on it.
struct Options
{
    std::string out;
    std::string film = "135";
    int width = 200;
    int height = 8200;
    bool shortCodes = false;
    bool reversed = false;
    bool right = false;
    bool red = false;
    int frame = 1;
    double noise = 0.0;
    int blur = 0;
    unsigned seed = 1;
};

// Reads the arguments from left to right, a later option overriding an earlier one. It returns
// false for an unknown option, a missing value or an unusable combination; o may then be partly
// filled.
bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Steps past the value it returns. At the end of the list it gives nullptr, so the
        // matching branch fails and the chain runs down to the final return false.
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* value = nullptr;
        if (arg == "--short")
            o.shortCodes = true;
        else if (arg == "--reverse")
            o.reversed = true;
        else if (arg == "--out" && (value = next()))
            o.out = value;
        else if (arg == "--film" && (value = next()))
            o.film = value;
        else if (arg == "--width" && (value = next()))
            o.width = std::atoi(value);
        else if (arg == "--height" && (value = next()))
            o.height = std::atoi(value);
        else if (arg == "--side" && (value = next()))
            o.right = std::strcmp(value, "right") == 0;
        else if (arg == "--layer" && (value = next()))
            o.red = std::strcmp(value, "red") == 0;
        else if (arg == "--frame" && (value = next()))
            o.frame = std::atoi(value);
        else if (arg == "--noise" && (value = next()))
            o.noise = std::atof(value);
        else if (arg == "--blur" && (value = next()))
            o.blur = std::atoi(value);
        else if (arg == "--seed" && (value = next()))
            o.seed = unsigned(std::strtoul(value, nullptr, 10));
        else
            return false;
    }
    // Text that is not a number becomes 0 through atoi, so a bad width or height is caught here.
    // Frame, noise, blur and seed are not checked.
    return !o.out.empty() && o.width > 0 && o.height > 0 && (o.film == "135" || o.film == "aps");
}

} // namespace

// Returns 2 for a bad command line, 1 when the output fails and 0 otherwise.
int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
    {
        std::fprintf(stderr,
                     "usage: edgestrip --out FILE [--film 135|aps] [--width N] [--height N] [--short] "
                     "[--reverse] [--side left|right] [--layer red|green] [--frame N] [--noise SIGMA] "
                     "[--blur R] [--seed N]\n");
        return 2;
    }
    edgestrip::EdgeStrip strip(o.width, o.height);
    edgestrip::EdgeStripPainter painter(strip);
    edgestrip::TrackGeometry track;
    track.side = o.right ? edgestrip::Side::Right : edgestrip::Side::Left;
    // Places the interface 30 columns from the chosen border, at column 170 for a right edge on a
    // strip 200 wide. Equal top and bottom values mean that the tracks do not drift.
    track.interfaceTop = track.interfaceBottom = o.right ? o.width - 30 : 30;
    track.layer = o.red ? edgestrip::Layer::Red : edgestrip::Layer::Green;
    track.reversed = o.reversed;
    if (o.film == "135")
    {
        edgestrip::Film135 film;
        film.track = track;
        film.shortCodes = o.shortCodes;
        film.firstFrame = o.frame;
        edgestrip::paintFilm135(painter, o.width, o.height, film);
    }
    else
    {
        edgestrip::FilmAps film;
        film.track = track;
        film.firstFrame = o.frame;
        edgestrip::paintFilmAps(painter, o.height, film);
    }
    // Blurring comes first so that it softens the painted codes but leaves the noise grain sharp.
    painter.blur(o.blur);
    if (o.noise > 0)
        painter.addNoise(o.noise, o.seed);

    std::ofstream file(o.out, std::ios::binary);
    for (uint32_t word : strip.pixels())
    {
        // Taking the word apart by shifts fixes the byte order whatever the host uses: 0x12345678
        // is written as 78 56 34 12.
        const unsigned char bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16),
                                        uint8_t(word >> 24)};
        file.write(reinterpret_cast<const char*>(bytes), 4);
    }
    // The stream keeps its failed state, so this one test also covers a file that could not be
    // opened.
    if (!file)
    {
        std::fprintf(stderr, "edgestrip: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}
