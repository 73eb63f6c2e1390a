/*
 * Builds the tone table from a few anchor points while compiling and hands out a reference to the
 * one constant copy. Nothing is computed or locked at run time, and the reference stays valid for
 * the whole program.
 */
#include "ToneTable.h"

namespace dre
{
namespace
{

struct Anchor
{
    int index;
    int value;
};

// First index of each listed value; straight lines between them (floored) keep
// every value below its anchor's index.
constexpr Anchor kAnchors[] = {{459, 0},   {460, 1},    {514, 50},   {635, 100}, {736, 128},
                               {838, 150}, {1179, 200}, {1754, 250}, {1829, 255}};

constexpr std::array<std::int16_t, kToneEntries> buildTable()
{
    std::array<std::int16_t, kToneEntries> table{};
    for (int i = 0; i < kToneEntries; ++i)
    {
        // Entries past the last anchor match no segment and keep this 255.
        int value = 255;
        if (i <= kAnchors[0].index)
            value = 0;
        for (unsigned k = 1; k < sizeof(kAnchors) / sizeof(kAnchors[0]); ++k)
        {
            const Anchor a = kAnchors[k - 1];
            const Anchor b = kAnchors[k];
            // Integer division floors the line: index 487 lies between (460, 1) and (514, 50) and
            // gives 1 + 49 * 27 / 54 = 25.
            if (i > a.index && i <= b.index)
                value = a.value + (b.value - a.value) * (i - a.index) / (b.index - a.index);
        }
        table[static_cast<unsigned>(i)] = static_cast<std::int16_t>(value);
    }
    return table;
}

constexpr std::array<std::int16_t, kToneEntries> kTable = buildTable();

} // namespace

const std::array<std::int16_t, kToneEntries>& toneTable()
{
    return kTable;
}

} // namespace dre
