#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace hexwriter
{

// One run of bytes placed at an absolute address.
struct Segment
{
    std::uint32_t address = 0;
    std::vector<std::uint8_t> data;
};

enum class Addressing
{
    Linear,  // type 04 records when the upper 16 address bits change
    Segment, // type 02 records (segment base = value x 16)
};

struct Options
{
    std::size_t bytesPerRecord = 16; // 1..255
    bool crlf = true;
    Addressing addressing = Addressing::Linear;
    bool endOfFile = true; // write the type 01 record
};

// Checksum of one record: two's complement of the byte sum.
std::uint8_t record_checksum(const std::vector<std::uint8_t>& bytes);

// One complete record line without its line end, e.g. ":0300300002337A1E".
std::string record_line(std::uint8_t type, std::uint16_t address, const std::vector<std::uint8_t>& data);

// Whole file text. Throws std::invalid_argument for a record size of 0 or above 255.
std::string to_intel_hex(const std::vector<Segment>& segments, const Options& options = {});

// Writes to_intel_hex() to a file; false when the file cannot be written.
bool write_file(const std::filesystem::path& path, const std::vector<Segment>& segments,
                const Options& options = {});

// Deterministic filler bytes for fixtures: the same seed always gives the same bytes.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint32_t seed);

// Where a peripheral module image keeps its software version: the simulated modules read it there.
inline constexpr std::uint32_t kModuleVersionAddress = 0x10;

// Filler bytes of a module image (at least kModuleVersionAddress + 1 of them) carrying its version.
std::vector<std::uint8_t> module_image(std::size_t size, std::uint32_t seed, std::uint8_t version);

} // namespace hexwriter
