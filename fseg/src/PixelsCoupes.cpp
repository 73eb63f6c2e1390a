#include "PixelsCoupes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace fseg
{

namespace
{
// Smaller blocks are few pages: their faults cost little.
constexpr std::size_t PAGES_MIN = 64;
// The square of pixels turned at once: its source rows and destination rows stay in the cache.
constexpr std::size_t TUILE = 32;
} // namespace

void pagesEnPlace([[maybe_unused]] void* block, [[maybe_unused]] std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    if (!block || bytes < PAGES_MIN * page)
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + bytes) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
}

void coupeQuartDeTour(const uint32_t* strip, std::size_t width, std::size_t begin, std::size_t length,
                      bool reversed, uint32_t* out)
{
    const uint32_t* first = strip + begin * width;
    for (std::size_t k0 = 0; k0 < width; k0 += TUILE)
    {
        const std::size_t k1 = std::min(width, k0 + TUILE);
        for (std::size_t column = 0; column < length; ++column)
        {
            const std::size_t t = reversed ? length - 1 - column : column;
            const uint32_t* row = first + t * width;
            for (std::size_t k = k0; k < k1; ++k)
                out[k * length + column] = row[k];
        }
    }
}

} // namespace fseg
