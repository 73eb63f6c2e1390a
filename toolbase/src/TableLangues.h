#pragma once

#include <cstdint>

struct SLangueLocale
{
    const char* langue;     // ISO 639 code
    const char* territoire; // ISO 3166 code, or null for the language's default
    std::uint16_t langId;
};

extern const SLangueLocale TABLE_LANGUES[];
extern const int NB_LANGUES;

// Territories that measure in the U.S. system.
extern const char* const TERRITOIRES_MESURE_US[];
extern const int NB_TERRITOIRES_MESURE_US;
