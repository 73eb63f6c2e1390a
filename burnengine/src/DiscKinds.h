#pragma once

#include <optional>
#include <string_view>

namespace burnengine
{

// One medium as the engine presents it: the recorder's media profile, the
// kind code of CALL_DiscIs, and what a pseudo-drive presenting it assumes.
struct DiscKind
{
    int profile;                 // libburn's media profile number
    const char* name;            // as the pseudo-drive setting spells it
    unsigned char code;          // CALL_DiscIs
    bool dvd;                    // written at DVD speeds, needs a DVD recorder
    bool writable;               // a recordable medium (not a pressed one)
    unsigned long defaultBlocks; // capacity of a pseudo-drive presenting it
};

// The kind of a media profile; an unlisted profile is an unknown disc.
const DiscKind& kind_of_profile(int profile);
// The kind a pseudo-drive setting names (case-insensitive), or nothing.
std::optional<DiscKind> kind_named(std::string_view name);
// The kind a pseudo-drive presents when its setting names none.
const DiscKind& default_pseudo_kind();

// 1X write rates in kB/s (1000 bytes), the unit of libburn's speeds.
constexpr double kCdRate1X = 176.4;
constexpr double kDvdRate1X = 1385.0;

} // namespace burnengine
