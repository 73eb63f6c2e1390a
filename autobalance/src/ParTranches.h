#pragma once
// Pure per-row work split over a few threads.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace analyse
{

// Runs travail(debut, fin) over the rows [0, lignes) cut into slices of at least lignesMin rows, on up
// to four threads, the calling one included; every slice is done when it returns. A thread that
// cannot be started leaves its slice to the calling thread.
template <typename Travail>
void ParTranches(std::uint32_t lignes, std::uint32_t lignesMin, const Travail& travail)
{
    constexpr std::uint32_t THREADS_MAX = 4;
    const std::uint32_t processeurs = std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t tranches =
        std::clamp(lignes / std::max(1u, lignesMin), 1u, std::min(processeurs, THREADS_MAX));
    if (tranches <= 1)
    {
        travail(0u, lignes);
        return;
    }
    auto borne = [&](std::uint32_t i)
    { return static_cast<std::uint32_t>(std::uint64_t{lignes} * i / tranches); };
    // Joined on every way out: no slice outlives what it works on.
    struct SAides
    {
        std::vector<std::thread> threads;
        ~SAides()
        {
            for (std::thread& t : threads)
                t.join();
        }
    } aides;
    aides.threads.reserve(tranches - 1);
    std::uint32_t lancees = 1;
    for (; lancees < tranches; ++lancees)
    {
        try
        {
            aides.threads.emplace_back([&, lancees] { travail(borne(lancees), borne(lancees + 1)); });
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    travail(0u, borne(1));
    for (std::uint32_t i = lancees; i < tranches; ++i)
        travail(borne(i), borne(i + 1));
}

} // namespace analyse
