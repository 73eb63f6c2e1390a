#pragma once
// The passes of one photo cut into bands of rows (or runs of items) worked on by a few threads.
// Every band's result is the one the whole pass on one thread gives, so a threaded photo and a
// one-thread photo are the same bytes; the log and image sinks stay on the calling thread.

#include "platform/row_slices.h"

#include <cstdint>

namespace spk
{

// Threads a photo's passes may use: one keeps every pass on the calling thread.
enum class Threads
{
    One,
    Machine,
};

// Runs work(first, end) over [0, count) in bands of at least minimum items.
template <typename Work> void forBands(Threads threads, int count, int minimum, const Work& work)
{
    if (count <= 0)
        return;
    if (threads == Threads::One)
    {
        work(0, count);
        return;
    }
    platform::split_rows(static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(minimum),
                         [&](std::uint32_t first, std::uint32_t end) { work(int(first), int(end)); });
}

} // namespace spk
