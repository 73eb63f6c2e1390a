#pragma once
// Pure per-row work split over a few threads.

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace platform
{

// Runs work(first, end) over the rows [0, rows) cut into slices of at least minRows rows, on up
// to four threads, the calling one included; every slice is done when it returns. A thread that
// cannot be started leaves its slice to the calling thread.
template <typename Work> void split_rows(std::uint32_t rows, std::uint32_t minRows, const Work& work)
{
    constexpr std::uint32_t MAX_THREADS = 4;
    const std::uint32_t processors = std::max(1u, std::thread::hardware_concurrency());
    const std::uint32_t slices =
        std::clamp(rows / std::max(1u, minRows), 1u, std::min(processors, MAX_THREADS));
    if (slices <= 1)
    {
        work(0u, rows);
        return;
    }
    auto bound = [&](std::uint32_t i)
    { return static_cast<std::uint32_t>(std::uint64_t{rows} * i / slices); };
    // Joined on every way out: no slice outlives what it works on.
    struct Helpers
    {
        std::vector<std::thread> threads;
        ~Helpers()
        {
            for (std::thread& t : threads)
                t.join();
        }
    } helpers;
    helpers.threads.reserve(slices - 1);
    std::uint32_t started = 1;
    for (; started < slices; ++started)
    {
        try
        {
            helpers.threads.emplace_back([&, started] { work(bound(started), bound(started + 1)); });
        }
        catch (const std::system_error&)
        {
            break;
        }
    }
    work(0u, bound(1));
    for (std::uint32_t i = started; i < slices; ++i)
        work(bound(i), bound(i + 1));
}

} // namespace platform
