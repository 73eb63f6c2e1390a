#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace sharpness
{

inline constexpr int NIVEAUX_ACTIVITE = 16;
// 64 stands for a gain of 1.0.
inline constexpr unsigned char GAIN_UNITE = 64;

// Tables that never change, built once for the process.
struct TablesFixes
{
    std::array<unsigned char, 1536> div3;
    std::array<unsigned char, 4608> div9;
    std::array<unsigned char, 12800> div25;
    // mul[g][v] = min(g x v / 64, 253)
    std::array<std::array<unsigned char, 256>, 256> mul;
    // Activity ratio of the half-resolution 3 x 3 mask, [deviation][mean].
    std::array<std::array<unsigned char, 256>, 256> t3;
    // Activity ratio of the full-resolution 5 x 5 mask, [deviation][mean].
    std::array<std::array<unsigned char, 256>, 256> t5;
};

const TablesFixes& tables_fixes();

struct ReglagesGain
{
    int sharpness = -1;
    int smooth = -1;
    int threshold = -1;
    int distance = -1;
    friend bool operator==(const ReglagesGain&, const ReglagesGain&) = default;
};

// G[s][p][m]: the gain at activity level s for luminance p and local mean m.
struct TableGain
{
    ReglagesGain reglages;
    std::array<unsigned char, NIVEAUX_ACTIVITE * 256 * 256> g;

    unsigned char at(int s, int p, int m) const { return g[(s << 16) | (p << 8) | m]; }
};

// Sharpening strength of each activity level: 10 (neutral) at level 0, sharpness at level 15.
int niveau(int sharpness, int s);

std::unique_ptr<TableGain> construit_table_gain(const ReglagesGain& reglages);

// The shared gain table for these settings, rebuilt under the lock when they changed.
// A pass keeps its own reference, so a later rebuild never changes a table in use.
std::shared_ptr<const TableGain> table_gain(const ReglagesGain& reglages);

} // namespace sharpness
