#include "rasterlib/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace pixel_memory
{

namespace
{
constexpr std::size_t PAGE_ENORME = 2 * 1024 * 1024;
constexpr std::size_t SEUIL_PAGES_ENORMES = 4 * PAGE_ENORME;
} // namespace

unsigned char* allouer(std::size_t bytes)
{
    if (bytes < SEUIL_PAGES_ENORMES)
    {
        void* bloc = std::malloc(bytes > 0 ? bytes : 1);
        if (!bloc)
            throw std::bad_alloc();
        return static_cast<unsigned char*>(bloc);
    }
    const std::size_t arrondi = (bytes + PAGE_ENORME - 1) / PAGE_ENORME * PAGE_ENORME;
    void* bloc = std::aligned_alloc(PAGE_ENORME, arrondi);
    if (!bloc)
        throw std::bad_alloc();
    // Only advice: without huge pages the block works the same.
    madvise(bloc, arrondi, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(bloc);
}

void liberer(unsigned char* block)
{
    std::free(block);
}

} // namespace pixel_memory
