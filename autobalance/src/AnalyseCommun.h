#pragma once
// What the analysis modules share: the planes of a scan and the fixed-size path fields of their records.

#include "autobalance/AnalyseRecords.h"

#include <cstdint>
#include <cstring>

// Planes of a scan and of a rendered picture (red, green, blue).
inline constexpr std::uint32_t CANAUX = 3;

// A record's path field holds its terminating zero.
inline bool cheminValide(const char* path)
{
    return std::memchr(path, '\0', TAILLE_CHEMIN) != nullptr;
}

// A text into a record's path field, cut to fit.
inline void copieTexte(char* destination, const char* text)
{
    const std::size_t longueur = strnlen(text, TAILLE_CHEMIN - 1);
    std::memcpy(destination, text, longueur);
    destination[longueur] = '\0';
}
