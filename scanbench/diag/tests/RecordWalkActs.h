#pragma once

// The acts of a walk over the diagnostic records: what the technician and the PC do, drawn from a seed or
// read from bytes, and said in words.
#include "platform/seeded_random.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace record_walk
{

enum class Kind : std::uint8_t
{
    Judge,
    Save,
    CalSave,
    Reset,
    SetUnknown,
    NamePlaceholder,
    Rename,
    PlaceholderBack,
    Load,
    Rebuild,
    QuitSaving,
    QuitNotSaving,
    Kill,
    Restart,
    Backup,
    RestoreBackup,
    CopyToOtherPc,
    OtherPcBack,
    OlderFlash,
    Clock,
    ReadFails,
    DiskFull,
    LockFails,
    SaveCd,
    Count,
};
constexpr int KINDS = static_cast<int>(Kind::Count);

// How often each kind is drawn, out of their sum.
constexpr int WEIGHTS[KINDS] = {20, 5, 5, 3, 4, 6, 3, 2, 8, 6, 2, 2, 2, 4, 3, 3, 2, 2, 3, 5, 2, 2, 2, 3};

inline const char* KindName(Kind kind)
{
    static constexpr const char* NAMES[KINDS] = {"Judge",         "Save",
                                                 "CalSave",       "Reset",
                                                 "SetUnknown",    "NamePlaceholder",
                                                 "Rename",        "PlaceholderBack",
                                                 "Load",          "Rebuild",
                                                 "QuitSaving",    "QuitNotSaving",
                                                 "Kill",          "Restart",
                                                 "Backup",        "RestoreBackup",
                                                 "CopyToOtherPc", "OtherPcBack",
                                                 "OlderFlash",    "Clock",
                                                 "ReadFails",     "DiskFull",
                                                 "LockFails",     "SaveCd"};
    return static_cast<int>(kind) < KINDS ? NAMES[static_cast<int>(kind)] : "?";
}

// Kinds by name, comma-separated ("Load,OlderFlash"): what a run leaves out.
inline std::set<Kind> KindsNamed(const std::string& names)
{
    std::set<Kind> kinds;
    std::size_t from = 0;
    while (from <= names.size())
    {
        std::size_t end = names.find(',', from);
        if (end == std::string::npos)
            end = names.size();
        const std::string name = names.substr(from, end - from);
        for (int k = 0; k < KINDS; ++k)
            if (name == KindName(static_cast<Kind>(k)))
                kinds.insert(static_cast<Kind>(k));
        from = end + 1;
    }
    return kinds;
}

// One act by one program; a and b choose among its variants.
struct Step
{
    Kind kind = Kind::Save;
    std::uint8_t program = 0;
    std::uint8_t a = 0;
    std::uint8_t b = 0;
};

// How many programs and scanners, and whether the last program sits on no scanner.
// A fault put into the program on purpose, to see the model find it.
enum class Mutation
{
    None,
    // The Reset's write does not raise the record's count.
    ResetNotCounted,
    // The page meets its flash copy without the copy's history: merged by its times though the record holds
    // it.
    FlashCopyWithoutHistory,
};

struct Setup
{
    int programs = 2;
    int scanners = 2;
    bool lastWithoutScanner = false;
    Mutation mutation = Mutation::None;
};

struct Walk
{
    Setup setup;
    std::vector<Step> steps;
};

inline Walk Draw(std::uint64_t seed, int acts, const std::set<Kind>& leftOut = {})
{
    platform::SeededRandom draw(seed, 0x3a1c);
    Walk walk;
    walk.setup.programs = 1 + static_cast<int>(draw.below(3));
    walk.setup.scanners = 1 + static_cast<int>(draw.below(3));
    walk.setup.lastWithoutScanner = draw.below(4) == 0;
    int total = 0;
    for (int k = 0; k < KINDS; ++k)
        total += leftOut.count(static_cast<Kind>(k)) ? 0 : WEIGHTS[k];
    for (int i = 0; i < acts && total > 0; ++i)
    {
        int pick = static_cast<int>(draw.below(static_cast<std::uint64_t>(total)));
        Step step;
        for (int k = 0; k < KINDS; ++k)
        {
            const int weight = leftOut.count(static_cast<Kind>(k)) ? 0 : WEIGHTS[k];
            if (pick < weight)
            {
                step.kind = static_cast<Kind>(k);
                break;
            }
            pick -= weight;
        }
        step.program = static_cast<std::uint8_t>(draw.below(static_cast<std::uint64_t>(walk.setup.programs)));
        step.a = static_cast<std::uint8_t>(draw.below(256));
        step.b = static_cast<std::uint8_t>(draw.below(256));
        walk.steps.push_back(step);
    }
    return walk;
}

// A byte of setup, then four bytes an act: its kind, program and two variants.
inline Walk FromBytes(const std::uint8_t* data, std::size_t size, std::size_t most = 64)
{
    Walk walk;
    if (size == 0)
        return walk;
    walk.setup.programs = 1 + data[0] % 3;
    walk.setup.scanners = 1 + (data[0] / 3) % 3;
    walk.setup.lastWithoutScanner = (data[0] / 9) % 2 == 1;
    for (std::size_t at = 1; at + 4 <= size && walk.steps.size() < most; at += 4)
        walk.steps.push_back({static_cast<Kind>(data[at] % KINDS),
                              static_cast<std::uint8_t>(data[at + 1] % walk.setup.programs), data[at + 2],
                              data[at + 3]});
    return walk;
}

inline std::vector<std::uint8_t> ToBytes(const Walk& walk)
{
    std::vector<std::uint8_t> bytes = {
        static_cast<std::uint8_t>((walk.setup.programs - 1) + 3 * (walk.setup.scanners - 1) +
                                  9 * (walk.setup.lastWithoutScanner ? 1 : 0))};
    for (const Step& step : walk.steps)
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(step.kind), step.program, step.a, step.b});
    return bytes;
}

} // namespace record_walk
