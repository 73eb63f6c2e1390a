/*
 * Asks the kernel through madvise to fill the whole pages of a large block ahead of use, and
 * returns false where that is impossible or not worthwhile.
 */
#include "acquisition/PagesEnPlace.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace
{
// Blocks below this are few pages: their faults cost little.
constexpr std::size_t SEUIL = 256 * 1024;
} // namespace

bool MetPagesEnPlace([[maybe_unused]] void* bloc, [[maybe_unused]] std::size_t octets)
{
#if defined(MADV_POPULATE_WRITE)
    if (!bloc || octets < SEUIL)
        return false;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so memory sharing an edge page is left alone: with
    // 4096-byte pages, a block at 5000 starts at 8192.
    const auto debut = (reinterpret_cast<std::uintptr_t>(bloc) + page - 1) / page * page;
    const auto fin = (reinterpret_cast<std::uintptr_t>(bloc) + octets) / page * page;
    return fin > debut && madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_POPULATE_WRITE) == 0;
#else
    return false;
#endif
}
