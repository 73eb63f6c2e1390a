#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "scanner/BufferOctets.h"
#include "scanner/MoyenneLignesCCD.h"

using Triplet = std::array<std::uint32_t, 3>;

inline std::uint32_t MotPixel(const Triplet& v)
{
    return (v[0] & 0x3FF) << 22 | (v[1] & 0x3FF) << 12 | (v[2] & 0xFFF);
}

// A mean line holding exactly the given values (one line of packed words, nothing skipped).
inline void RemplitLigne(CMoyenneLignesCCD& ligne, const std::vector<Triplet>& pixels)
{
    std::vector<std::uint32_t> mots;
    for (const Triplet& p : pixels)
        mots.push_back(MotPixel(p));
    CBufferOctets tampon(static_cast<std::uint32_t>(4 * mots.size()));
    std::memcpy(tampon.Donne_Donnees(), mots.data(), 4 * mots.size());
    ligne.CalculeMoyenne(static_cast<int>(pixels.size()), &tampon, 0);
}
