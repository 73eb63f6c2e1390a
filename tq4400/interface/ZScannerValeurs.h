#pragma once
// The interface's enumerations: their value names for the trace lines, their conversions to and from
// the scanner object's internal values, and the table of document sizes.

#include <cstdint>
#include <optional>

#include "tq4400/ZScan.h"

namespace zscan
{

// Value names, as the trace lines print them; a value outside its group reads "unknown".
const char* Nom(ZSCANControl v);
const char* Nom(ZSCANResolution v);
const char* Nom(ZSCANDocMedia v);
const char* Nom(ZSCANDocType v);
const char* Nom(ZSCANDocSizeType v);
const char* Nom(ZSCANUseSpk v);
const char* Nom(ZSCANSpkQuality v);
const char* Nom(ZSCANForce v);
const char* Nom(ZSCANStateSelected v);
const char* Nom(ZSCANAnalysed v);
const char* Nom(ZSCANFramingType v);
const char* Nom(ZSCANCheck v);
const char* Nom(ZSCANFrame v);
const char* Nom(ZSCANBeginH v);
const char* Nom(ZSCANBeginV v);
// The name of a document size identifier.
const char* NomTaille(std::int32_t id);

// Interface to internal: nothing for a value outside the group.
std::optional<int> ResolutionInterne(ZSCANResolution v); // 4, 3, 2, 1
std::optional<int> MediaInterne(ZSCANDocMedia v);        // 1, 2, 3

// Internal to interface: nothing for an internal value outside the table.
std::optional<ZSCANResolution> ResolutionInterface(int interne);
std::optional<ZSCANDocType> TypeDocumentInterface(int interne);
std::optional<ZSCANDocMedia> MediaInterface(int interne);

inline constexpr int NB_TAILLES = 13;
// One row of the document size table; its identifier is its row.
const ZSCANDocSize& TailleDocument(std::int32_t id);

} // namespace zscan
