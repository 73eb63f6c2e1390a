/*
 * Formats byte segments as Intel HEX text and makes repeatable filler for fixtures. to_intel_hex
 * cuts each segment into records, puts an address record before the data whenever the upper
 * address part changes, and has record_line format each one. Segments are written in the order
 * given, without sorting or overlap checks, and empty ones leave no trace.
 */
#include "hexwriter/HexWriter.h"

#include "platform/seeded_random.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace hexwriter
{
namespace
{

constexpr std::uint8_t kData = 0x00;
constexpr std::uint8_t kEnd = 0x01;
constexpr std::uint8_t kSegmentBase = 0x02;
constexpr std::uint8_t kLinearBase = 0x04;

// High byte first, the order in which address records carry their value.
std::vector<std::uint8_t> word_be(std::uint16_t value)
{
    return {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value & 0xFF)};
}

} // namespace

// Makes a record's bytes, checksum included, add up to 0 modulo 256: 03 00 30 00 02 33 7A sums to
// 0xE2, which gives 1E.
std::uint8_t record_checksum(const std::vector<std::uint8_t>& bytes)
{
    unsigned sum = 0;
    for (auto b : bytes)
        sum += b;
    return static_cast<std::uint8_t>(-static_cast<int>(sum & 0xFF));
}

std::string record_line(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data)
{
    // The count field is a single byte.
    if (data.size() > 255)
        throw std::invalid_argument("record longer than 255 bytes");
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(data.size()),
                                    static_cast<std::uint8_t>(address >> 8),
                                    static_cast<std::uint8_t>(address & 0xFF), type};
    bytes.resize(bytes.size() + data.size());
    // Data follows the four header bytes: count, address high, address low and type.
    std::copy(data.begin(), data.end(), bytes.begin() + 4);
    // Computed before it is appended, so it covers the header and data but not itself.
    bytes.push_back(record_checksum(bytes));

    std::string line = ":";
    char digits[3];
    for (auto b : bytes)
    {
        std::snprintf(digits, sizeof digits, "%02X", b);
        line += digits;
    }
    return line;
}

std::string to_intel_hex(const std::vector<Segment>& segments, const Options& options)
{
    if (options.bytesPerRecord == 0 || options.bytesPerRecord > 255)
        throw std::invalid_argument("bytes per record must be 1..255");
    const std::string eol = options.crlf ? "\r\n" : "\n";

    std::string text;
    // The upper address part in force; none written yet.
    long long base = -1;
    for (const auto& segment : segments)
    {
        std::size_t offset = 0;
        while (offset < segment.data.size())
        {
            const std::uint32_t address = segment.address + static_cast<std::uint32_t>(offset);
            std::uint32_t upper = 0;
            std::uint32_t low = 0;
            std::size_t room = 0;
            if (options.addressing == Addressing::Linear)
            {
                upper = address >> 16;
                low = address & 0xFFFF;
                // Bytes left before the low part would wrap. Sixteen bytes at 0x1FFF8 become 8 in
                // this block, a new address record, and 8 at offset 0.
                room = 0x10000 - low;
            }
            else
            {
                // Keep the offset small so a record never runs past the 64 KiB window.
                if (address >= 0x100000)
                    throw std::invalid_argument("segment addressing reaches 1 MiB only");
                // Rounds the base down to a 64 KiB boundary: 0x12345 gives base 0x1000 and offset
                // 0x2345.
                upper = (address >> 4) & 0xF000;
                low = address - upper * 16;
                room = 0x10000 - low;
            }
            if (static_cast<long long>(upper) != base)
            {
                const auto type = options.addressing == Addressing::Linear ? kLinearBase : kSegmentBase;
                text += record_line(type, 0, word_be(static_cast<std::uint16_t>(upper))) + eol;
                base = upper;
            }
            // At least 1, since offset is below the size and room is never 0, so the loop always
            // advances.
            const std::size_t count = std::min({options.bytesPerRecord, segment.data.size() - offset, room});
            std::vector<std::uint8_t> chunk(segment.data.begin() + static_cast<std::ptrdiff_t>(offset),
                                            segment.data.begin() +
                                                static_cast<std::ptrdiff_t>(offset + count));
            text += record_line(kData, static_cast<std::uint16_t>(low), chunk) + eol;
            offset += count;
        }
    }
    if (options.endOfFile)
        text += record_line(kEnd, 0, {}) + eol;
    return text;
}

bool write_file(const std::filesystem::path& path, const std::vector<Segment>& segments,
                const Options& options)
{
    // Built before the file is opened, so an exception leaves an existing file as it was.
    const std::string text = to_intel_hex(segments, options);
    // Binary mode keeps the chosen line ends; text mode on Windows would turn each \n into \r\n.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out);
}

std::vector<std::uint8_t> pattern(std::size_t size, std::uint32_t seed)
{
    platform::XorShift32Random random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random.next() >> 24);
    return bytes;
}

std::vector<std::uint8_t> module_image(std::size_t size, std::uint32_t seed, std::uint8_t version)
{
    std::vector<std::uint8_t> image = pattern(std::max<std::size_t>(size, kModuleVersionAddress + 1), seed);
    // Set after the filler, so the other bytes match pattern() for the same seed.
    image[kModuleVersionAddress] = version;
    return image;
}

} // namespace hexwriter
