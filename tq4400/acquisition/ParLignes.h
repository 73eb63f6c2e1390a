#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/row_slices.h"

// Runs travail(premiere, fin) over the lines [0, lignes) split among a few threads, the calling one
// included: for passes where each line is worked alone.
template <typename Travail> void ParLignes(int lignes, const Travail& travail)
{
    constexpr std::uint32_t LIGNES_MIN_PAR_THREAD = 256;
    platform::split_rows(static_cast<std::uint32_t>(std::max(lignes, 0)), LIGNES_MIN_PAR_THREAD,
                         [&](std::uint32_t premiere, std::uint32_t fin)
                         { travail(static_cast<int>(premiere), static_cast<int>(fin)); });
}
