// Writes an Intel HEX file from a binary file or from generated filler bytes.
//   hexwriter --out fw.hex [--in image.bin | --size N --seed S [--version V]] [--address A]
//             [--record N] [--lf] [--segment] [--no-eof]
// With --version the filler is a peripheral module image carrying that software version.
#include "hexwriter/HexWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

// Returns the exit status for bad arguments, 2, so that main can return the call directly.
// Failures while reading or writing give 1.
int usage()
{
    std::fprintf(stderr,
                 "usage: hexwriter --out FILE [--in BIN | --size N [--seed S] [--version V]] [--address A]\n"
                 "                 [--record N] [--lf] [--segment] [--no-eof]\n");
    return 2;
}

// Base 0 takes decimal, hex with 0x and octal with a leading 0, so 010 is 8. Empty text and
// trailing characters, as in 16k, are refused, but value has been overwritten by then.
bool parse_number(const char* text, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, 0);
    return end && *end == '\0' && end != text;
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    std::string in;
    unsigned long size = 0;
    unsigned long seed = 1;
    unsigned long address = 0;
    unsigned long record = 16;
    // One above the largest byte. The option accepts only values below 256, so 256 still means
    // that no version was given.
    unsigned long version = 256; // none
    hexwriter::Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // An option without its value, or with a number that doesn't parse, matches no branch and
        // falls through to usage().
        const bool hasValue = i + 1 < argc;
        if (arg == "--out" && hasValue)
            out = argv[++i];
        else if (arg == "--in" && hasValue)
            in = argv[++i];
        else if (arg == "--size" && hasValue && parse_number(argv[i + 1], size))
            ++i;
        else if (arg == "--seed" && hasValue && parse_number(argv[i + 1], seed))
            ++i;
        else if (arg == "--version" && hasValue && parse_number(argv[i + 1], version) && version < 256)
            ++i;
        else if (arg == "--address" && hasValue && parse_number(argv[i + 1], address))
            ++i;
        else if (arg == "--record" && hasValue && parse_number(argv[i + 1], record))
            ++i;
        else if (arg == "--lf")
            options.crlf = false;
        else if (arg == "--segment")
            options.addressing = hexwriter::Addressing::Segment;
        else if (arg == "--no-eof")
            options.endOfFile = false;
        else
            return usage();
    }
    // A size is needed only without an input file. The address test matters where unsigned long is
    // wider than 32 bits; there it stops the cast below from cutting the address short.
    if (out.empty() || (in.empty() && size == 0) || record == 0 || record > 255 || address > 0xFFFFFFFFul)
        return usage();

    hexwriter::Segment segment;
    segment.address = static_cast<std::uint32_t>(address);
    // An input file takes precedence: size, seed and version are then ignored.
    if (!in.empty())
    {
        std::ifstream file(in, std::ios::binary);
        if (!file)
        {
            std::fprintf(stderr, "hexwriter: cannot read %s\n", in.c_str());
            return 1;
        }
        segment.data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    else
    {
        const auto seedValue = static_cast<std::uint32_t>(seed);
        // module_image raises a small size to 17 bytes, so the output can be longer than --size
        // asked for.
        segment.data = version < 256
                           ? hexwriter::module_image(size, seedValue, static_cast<std::uint8_t>(version))
                           : hexwriter::pattern(size, seedValue);
    }
    options.bytesPerRecord = record;

    // to_intel_hex throws when segment addressing is asked to go to 1 MiB or above, for example
    // with --segment --address 0x100000.
    try
    {
        if (!hexwriter::write_file(out, {segment}, options))
        {
            std::fprintf(stderr, "hexwriter: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "hexwriter: %s\n", e.what());
        return 1;
    }
    return 0;
}
