#pragma once
// Pure per-row work split over a few threads.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace platform
{

namespace detail
{

// Runs slice(i) for each i in [0, count): slice 0 on the calling thread, the others on the process's
// row threads, kept from call to call (starting threads for every pass costs more than many a pass).
// Returns false, having run nothing, when those threads are busy with another caller's rows, when
// more than they are asked for, or when they cannot be started.
bool run_on_row_threads(std::uint32_t count, const std::function<void(std::uint32_t)>& slice);

// The processors the machine has, asked once.
std::uint32_t processors();

} // namespace detail

// Runs work(first, end) over the rows [0, rows) cut into slices of at least minRows rows, on up
// to four threads, the calling one included; every slice is done when it returns. Without the row
// threads, a thread started for the call that cannot be started leaves its slice to the calling thread.
template <typename Work> void split_rows(std::uint32_t rows, std::uint32_t minRows, const Work& work)
{
    constexpr std::uint32_t MAX_THREADS = 4;
    const std::uint32_t slices =
        std::clamp(rows / std::max(1u, minRows), 1u, std::min(detail::processors(), MAX_THREADS));
    if (slices <= 1)
    {
        work(0u, rows);
        return;
    }
    auto bound = [&](std::uint32_t i)
    { return static_cast<std::uint32_t>(std::uint64_t{rows} * i / slices); };
    if (detail::run_on_row_threads(slices, [&](std::uint32_t i) { work(bound(i), bound(i + 1)); }))
        return;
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
