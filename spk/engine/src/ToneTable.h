#pragma once
// Tone table of the display conversion: 1837 non-decreasing entries from 0 to
// 255, a constant built at compile time.

#include <array>
#include <cstdint>

namespace dre
{

constexpr int kToneEntries = 1837;
const std::array<std::int16_t, kToneEntries>& toneTable();

} // namespace dre
