/*
 * Converts interface values to trace names and to internal numbers, and back, by position: the
 * value is the index into a constant table. Interne reads a table by index and Interface searches
 * the same table the other way, so the two directions cannot disagree. Document sizes follow the
 * same rule, with one table behind both NomTaille and TailleDocument. A value out of range gives
 * "unknown" or an empty optional, except in TailleDocument, which throws.
 */
#include "interface/ZScannerValeurs.h"

#include <array>
#include <bit>
#include <cstddef>

namespace zscan
{

namespace
{

// The arrays passed in are temporaries, but the pointers lead to string literals, so the result
// stays valid after the call. Names must stand in the order of the enumeration's values.
template <std::size_t N> const char* NomDans(const std::array<const char*, N>& noms, std::int32_t v)
{
    return v >= 0 && static_cast<std::size_t>(v) < N ? noms[static_cast<std::size_t>(v)] : "unknown";
}

template <std::size_t N> std::optional<int> Interne(const std::array<int, N>& table, std::int32_t v)
{
    if (v < 0 || static_cast<std::size_t>(v) >= N)
        return std::nullopt;
    return table[static_cast<std::size_t>(v)];
}

// The interface value whose internal value is the given one.
template <class E, std::size_t N> std::optional<E> Interface(const std::array<int, N>& table, int interne)
{
    // The first match wins, so a table must not hold the same internal value twice.
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == interne)
            return static_cast<E>(i);
    return std::nullopt;
}

// Indexed by interface value: resolution 0 is 4 inside and 3 is 1.
constexpr std::array<int, 4> RESOLUTIONS{4, 3, 2, 1};
constexpr std::array<int, 4> TYPES_DOCUMENT{1, 2, 3, 4};
constexpr std::array<int, 3> MEDIAS{1, 2, 3};

// The row starts zeroed and the copy stops one byte short of the field, so the name always ends
// with a null; a longer one would be cut. The ratio's bits become a float unchanged: 0x3FC00000 is
// 1.5, or 36/24 for 24X36.
constexpr ZSCANDocSize Taille(const char* nom, std::int32_t id, std::uint32_t ratio, std::int32_t flag)
{
    ZSCANDocSize taille{};
    for (std::size_t i = 0; i + 1 < sizeof taille.name && nom[i] != '\0'; ++i)
        taille.name[i] = nom[i];
    taille.id = id;
    taille.ratio = std::bit_cast<float>(ratio);
    taille.flag = flag;
    return taille;
}

// The ratios are kept as their exact float bits.
constexpr std::array<ZSCANDocSize, NB_TAILLES> TAILLES{
    Taille("Auto", 0, 0, 1),           Taille("Manual", 1, 0, 0),          Taille("6X4,5", 2, 0x3F437DAC, 1),
    Taille("6X6", 3, 0x3F800000, 1),   Taille("6X7", 4, 0x3F9FA6A2, 1),    Taille("6X8", 5, 0x3FB0DF6B, 1),
    Taille("6X9", 6, 0x3FC37DAC, 1),   Taille("6X11", 7, 0x40000000, 1),   Taille("6X17", 8, 0x40400000, 1),
    Taille("24X36", 9, 0x3FC00000, 1), Taille("24X65", 10, 0x402D5555, 1), Taille("Aps", 11, 0x3FE7791A, 1),
    Taille("Xpan", 12, 0, 0),
};

} // namespace

const char* Nom(ZSCANControl v)
{
    return NomDans(std::array{"ZSCANControlStandby", "ZSCANControlPreheat"}, v);
}
const char* Nom(ZSCANResolution v)
{
    return NomDans(std::array{"ZSCANResolutionMiddlePrescan", "ZSCANResolutionHighPrescan",
                              "ZSCANResolutionMiddleScan", "ZSCANResolutionHighScan"},
                   v);
}
const char* Nom(ZSCANDocMedia v)
{
    return NomDans(std::array{"ZSCANDocMediaNeg", "ZSCANDocMediaPos", "ZSCANDocMediaBW"}, v);
}
const char* Nom(ZSCANDocType v)
{
    return NomDans(std::array{"ZSCANDocType135", "ZSCANDocTypeAPS", "ZSCANDocType120", "ZSCANDocTypeDia"}, v);
}
const char* Nom(ZSCANDocSizeType v)
{
    return NomDans(std::array{"ZSCANDocUserSize", "ZSCANDocRealSize"}, v);
}
const char* Nom(ZSCANUseSpk v)
{
    return NomDans(std::array{"ZSCANUseSpkNo", "ZSCANUseSpkYes"}, v);
}
const char* Nom(ZSCANSpkQuality v)
{
    return NomDans(std::array{"ZSCANSpkQualityLow", "ZSCANSpkQualityMid", "ZSCANSpkQualityHigh"}, v);
}
const char* Nom(ZSCANForce v)
{
    return NomDans(std::array{"ZSCANForceNo", "ZSCANForceYes"}, v);
}
const char* Nom(ZSCANStateSelected v)
{
    return NomDans(std::array{"ZSCANStateSelectedNo", "ZSCANStateSelectedYes"}, v);
}
const char* Nom(ZSCANAnalysed v)
{
    return NomDans(std::array{"ZSCANAnalysedNo", "ZSCANAnalysedYes"}, v);
}
const char* Nom(ZSCANFramingType v)
{
    return NomDans(std::array{"ZSCANFramingTypeAuto", "ZSCANFramingTypeManual"}, v);
}
const char* Nom(ZSCANCheck v)
{
    return NomDans(std::array{"ZSCANCheckDriver", "ZSCANCheckEmbedded"}, v);
}
const char* Nom(ZSCANFrame v)
{
    return NomDans(std::array{"ZSCANFullFrame", "ZSCANSemiFrame"}, v);
}
const char* Nom(ZSCANBeginH v)
{
    return NomDans(std::array{"ZSCANBeginLeft", "ZSCANBeginRight"}, v);
}
const char* Nom(ZSCANBeginV v)
{
    return NomDans(std::array{"ZSCANBeginTop", "ZSCANBeginBottom"}, v);
}

const char* NomTaille(std::int32_t id)
{
    // Checked first because the identifier may come straight from the host:
    // ZSCAN_set_document_size traces it before testing it.
    return id >= 0 && id < NB_TAILLES ? TAILLES[static_cast<std::size_t>(id)].name : "unknown";
}

std::optional<int> ResolutionInterne(ZSCANResolution v)
{
    return Interne(RESOLUTIONS, v);
}
std::optional<int> MediaInterne(ZSCANDocMedia v)
{
    return Interne(MEDIAS, v);
}
std::optional<ZSCANResolution> ResolutionInterface(int interne)
{
    return Interface<ZSCANResolution>(RESOLUTIONS, interne);
}
std::optional<ZSCANDocType> TypeDocumentInterface(int interne)
{
    return Interface<ZSCANDocType>(TYPES_DOCUMENT, interne);
}
std::optional<ZSCANDocMedia> MediaInterface(int interne)
{
    return Interface<ZSCANDocMedia>(MEDIAS, interne);
}

const ZSCANDocSize& TailleDocument(std::int32_t id)
{
    // at() throws std::out_of_range for a bad row; a negative id becomes a huge index and throws
    // too.
    return TAILLES.at(static_cast<std::size_t>(id));
}

} // namespace zscan
