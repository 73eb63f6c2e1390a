#pragma once

#include <cstdint>

namespace scannersim
{

// How a command's data length must relate to its block.
enum class LengthRule
{
    Fixed,       // exactly `size` bytes
    CountParam1, // param1 items of `size` bytes
    CountParam2, // param2 items of `size` bytes
    Chunk24,     // (param2 >> 24) items of `size` bytes
    UpTo,        // 0 .. `size` bytes
};

struct CommandSpec
{
    std::uint8_t number;
    LengthRule rule;
    std::uint32_t size;
    const char* name;
};

// Null for a number the scanner does not know.
const CommandSpec* FindControlSpec(std::uint8_t number);
const CommandSpec* FindStatusSpec(std::uint8_t number);

// True when the data length fits the command's rule.
bool LengthMatches(const CommandSpec& entry, std::uint8_t param1, std::uint32_t param2, std::uint32_t length);

} // namespace scannersim
