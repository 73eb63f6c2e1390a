#include "rasterlib/PixelMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace pixel_memory
{

namespace
{
constexpr std::size_t PAGE_ENORME = 2 * 1024 * 1024;
constexpr std::size_t SEUIL_PAGES_ENORMES = 4 * PAGE_ENORME;

// The source installed on this thread, if any.
thread_local SourceBlocs* t_pSource = nullptr;
} // namespace

std::size_t taille_bloc(std::size_t bytes)
{
    if (bytes < SEUIL_PAGES_ENORMES)
        return bytes > 0 ? bytes : 1;
    return (bytes + PAGE_ENORME - 1) / PAGE_ENORME * PAGE_ENORME;
}

unsigned char* allouer(std::size_t bytes)
{
    if (bytes < SEUIL_PAGES_ENORMES)
    {
        void* bloc = std::malloc(taille_bloc(bytes));
        if (!bloc)
            throw std::bad_alloc();
        return static_cast<unsigned char*>(bloc);
    }
    const std::size_t arrondi = taille_bloc(bytes);
    if (t_pSource)
        if (unsigned char* pret = t_pSource->prendre(arrondi))
            return pret;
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

void toucher(unsigned char* block, std::size_t bytes)
{
    static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    volatile unsigned char* octets = block;
    for (std::size_t i = 0; i < bytes; i += page)
        octets[i] = 0;
}

SourceInstallee::SourceInstallee(SourceBlocs& source) : m_pPrecedente(t_pSource)
{
    t_pSource = &source;
}

SourceInstallee::~SourceInstallee()
{
    t_pSource = m_pPrecedente;
}

} // namespace pixel_memory
