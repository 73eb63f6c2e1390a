#pragma once

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

// Runs travail(premiere, fin) over the lines [0, lignes) split among a few threads, the calling one
// included: for passes where each line is worked alone.
template <typename Travail> void ParLignes(int lignes, const Travail& travail)
{
    constexpr int LIGNES_MIN_PAR_THREAD = 256;
    const int threads = std::clamp(std::min(static_cast<int>(std::thread::hardware_concurrency()), 4), 1,
                                   std::max(1, lignes / LIGNES_MIN_PAR_THREAD));
    if (threads <= 1)
    {
        travail(0, lignes);
        return;
    }
    auto borne = [&](int i) { return static_cast<int>(static_cast<std::int64_t>(lignes) * i / threads); };
    std::vector<std::thread> aides;
    for (int i = 1; i < threads; ++i)
        aides.emplace_back([&, i] { travail(borne(i), borne(i + 1)); });
    travail(0, borne(1));
    for (std::thread& aide : aides)
        aide.join();
}
