/*
 * Looks disc kinds up in one constant table, by profile number for a scanned medium or by name for
 * a pseudo-drive setting. The two lookups treat a miss differently: a number falls back to a
 * shared unknown kind, while a name gives nothing, so that the caller can refuse it. The default
 * kind goes through the number lookup too.
 */
#include "DiscKinds.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace burnengine
{
namespace
{

// Blocks hold 2048 bytes: 74 minutes x 60 seconds x 75 blocks is 333000, or 681,984,000 bytes.
constexpr unsigned long kCdBlocks = 333000;     // 74 minutes, 650 MB
constexpr unsigned long kDvdBlocks = 2295104;   // single layer, 4.7 GB
constexpr unsigned long kDvdDlBlocks = 4173824; // double layer, 8.5 GB

// The profiles of the MMC standard that this suite writes on, with the kind
// each presents. Profile 0 is "no medium".
constexpr std::array kKinds{
    DiscKind{0x00, "none", 0, false, false, 0},
    DiscKind{0x08, "CD-ROM", 2, false, false, kCdBlocks},
    DiscKind{0x09, "CD-R", 2, false, true, kCdBlocks},
    DiscKind{0x0a, "CD-RW", 3, false, true, kCdBlocks},
    DiscKind{0x10, "DVD-ROM", 5, true, false, kDvdBlocks},
    DiscKind{0x11, "DVD-R", 7, true, true, kDvdBlocks},
    DiscKind{0x12, "DVD-RAM", 5, true, true, kDvdBlocks},
    DiscKind{0x13, "DVD-RW-overwrite", 9, true, true, kDvdBlocks},
    DiscKind{0x14, "DVD-RW", 9, true, true, kDvdBlocks},
    DiscKind{0x15, "DVD-R-DL", 7, true, true, kDvdDlBlocks},
    DiscKind{0x16, "DVD-R-DL-jump", 7, true, true, kDvdDlBlocks},
    DiscKind{0x1a, "DVD+RW", 11, true, true, kDvdBlocks},
    DiscKind{0x1b, "DVD+R", 10, true, true, kDvdBlocks},
    DiscKind{0x2b, "DVD+R-DL", 10, true, true, kDvdDlBlocks},
};

// Kept outside the table, so no setting can name it; neither DVD nor writable, with no capacity.
constexpr DiscKind kUnknown{-1, "unknown", 1, false, false, 0};

bool same_name(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so "dvd-r" matches DVD-R but not DVD-R-DL.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) {
                          // tolower is undefined for negative values, which a plain char may hold.
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

} // namespace

const DiscKind& kind_of_profile(int profile)
{
    const auto found = std::find_if(kKinds.begin(), kKinds.end(),
                                    [profile](const DiscKind& kind) { return kind.profile == profile; });
    // Both results are constants of static lifetime, so the reference stays valid.
    return found == kKinds.end() ? kUnknown : *found;
}

std::optional<DiscKind> kind_named(std::string_view name)
{
    const auto found = std::find_if(kKinds.begin(), kKinds.end(),
                                    [name](const DiscKind& kind) { return same_name(kind.name, name); });
    if (found == kKinds.end())
        return std::nullopt;
    return *found;
}

const DiscKind& default_pseudo_kind()
{
    return kind_of_profile(0x09);
}

} // namespace burnengine
