#include "rasterlib/PixelMemory.h"

#include "platform/address_sanitizer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pixel_memory
{

namespace
{
constexpr std::size_t PAGE_ENORME = 2 * 1024 * 1024;
constexpr std::size_t SEUIL_PAGES_ENORMES = 4 * PAGE_ENORME;
// Blocks from this size on are kept when freed: below it a block is a few pages, whose faults cost little.
constexpr std::size_t SEUIL_GARDE = 256 * 1024;
// Kept blocks start on a page, which tells a block that may be one from those that cannot.
constexpr std::size_t ALIGNEMENT_GARDE = 4096;

// The source installed on this thread, if any.
thread_local SourceBlocs* t_pSource = nullptr;

// Blocks freed, kept for the next block of their size: a scanner opened again, the next scan or the
// next picture finds its blocks with their pages in place, instead of the kernel mapping, clearing and
// unmapping them each time. Bounded; the oldest go back first. While kept, a block is poisoned for the
// address sanitizer, so a use after its release is still reported.
class BlocsGardes
{
  public:
    // The smallest kept block of octets bytes or up to an eighth more (the newest of equals), or null.
    // The bytes past octets stay poisoned for the address sanitizer.
    unsigned char* Prend(std::size_t octets)
    {
        unsigned char* bloc = nullptr;
        {
            std::lock_guard verrou(m_Verrou);
            auto choisi = m_Gardes.end();
            for (auto it = m_Gardes.begin(); it != m_Gardes.end(); ++it)
                if (it->second >= octets && it->second - octets <= octets / 8 &&
                    (choisi == m_Gardes.end() || it->second <= choisi->second))
                    choisi = it;
            if (choisi != m_Gardes.end())
            {
                bloc = choisi->first;
                m_nGardes -= choisi->second;
                m_Vivants.emplace(Cle(bloc), choisi->second);
                m_Gardes.erase(choisi);
            }
        }
        if (bloc)
            TQ_UNPOISON_MEMORY(bloc, octets);
        return bloc;
    }

    void Note(unsigned char* bloc, std::size_t octets)
    {
        std::lock_guard verrou(m_Verrou);
        m_Vivants.insert_or_assign(Cle(bloc), octets);
    }

    // Keeps a block made here; false for any other block, which the caller frees.
    bool Garde(unsigned char* bloc)
    {
        std::vector<unsigned char*> rendus;
        {
            std::lock_guard verrou(m_Verrou);
            const auto vivant = m_Vivants.find(Cle(bloc));
            if (vivant == m_Vivants.end())
                return false;
            const std::size_t octets = vivant->second;
            m_Vivants.erase(vivant);
            if (octets > OCTETS_GARDES_MAX)
                rendus.push_back(bloc);
            else
            {
                TQ_POISON_MEMORY(bloc, octets);
                m_Gardes.emplace_back(bloc, octets);
                m_nGardes += octets;
                while (m_nGardes > OCTETS_GARDES_MAX)
                {
                    rendus.push_back(m_Gardes.front().first);
                    m_nGardes -= m_Gardes.front().second;
                    m_Gardes.pop_front();
                }
            }
        }
        for (unsigned char* rendu : rendus)
            std::free(rendu);
        return true;
    }

    void Rend()
    {
        std::deque<std::pair<unsigned char*, std::size_t>> gardes;
        {
            std::lock_guard verrou(m_Verrou);
            gardes.swap(m_Gardes);
            m_nGardes = 0;
        }
        for (const auto& [bloc, octets] : gardes)
            std::free(bloc);
    }

    std::size_t Octets() const
    {
        std::lock_guard verrou(m_Verrou);
        return m_nGardes;
    }

  private:
    static std::uintptr_t Cle(const unsigned char* bloc) { return ~reinterpret_cast<std::uintptr_t>(bloc); }

    mutable std::mutex m_Verrou;
    // Blocks handed out, by size. Keyed by a value that is no pointer, so that the leak sanitizer
    // still reports a block its user lost.
    std::unordered_map<std::uintptr_t, std::size_t> m_Vivants;
    std::deque<std::pair<unsigned char*, std::size_t>> m_Gardes; // freed, oldest first
    std::size_t m_nGardes = 0;
};

// Never destroyed: blocks may be freed by the destructors of other static objects.
BlocsGardes& Gardes()
{
    static BlocsGardes* const gardes = new BlocsGardes;
    return *gardes;
}

bool PeutEtreGarde(const unsigned char* bloc)
{
    return reinterpret_cast<std::uintptr_t>(bloc) % ALIGNEMENT_GARDE == 0;
}

unsigned char* Aligne(std::size_t alignement, std::size_t octets)
{
    void* bloc = nullptr;
    return posix_memalign(&bloc, alignement, octets) == 0 ? static_cast<unsigned char*>(bloc) : nullptr;
}

// A new block of octets kept when freed, or null when memory runs out: kept blocks of other sizes go
// back to the system before giving up.
unsigned char* Nouveau(std::size_t alignement, std::size_t octets)
{
    unsigned char* bloc = Aligne(alignement, octets);
    if (!bloc)
    {
        Gardes().Rend();
        bloc = Aligne(alignement, octets);
    }
    if (bloc)
        Gardes().Note(bloc, octets);
    return bloc;
}

} // namespace

std::size_t taille_bloc(std::size_t bytes)
{
    if (bytes < SEUIL_PAGES_ENORMES)
        return bytes > 0 ? bytes : 1;
    return (bytes + PAGE_ENORME - 1) / PAGE_ENORME * PAGE_ENORME;
}

unsigned char* allouer(std::size_t bytes)
{
    if (bytes < SEUIL_GARDE)
    {
        void* bloc = std::malloc(taille_bloc(bytes));
        if (!bloc)
            throw std::bad_alloc();
        return static_cast<unsigned char*>(bloc);
    }
    const std::size_t taille = taille_bloc(bytes);
    if (bytes >= SEUIL_PAGES_ENORMES && t_pSource)
        if (unsigned char* pret = t_pSource->prendre(taille))
            return pret;
    if (unsigned char* garde = Gardes().Prend(taille))
        return garde;
    if (bytes < SEUIL_PAGES_ENORMES)
    {
        unsigned char* bloc = Nouveau(ALIGNEMENT_GARDE, taille);
        if (!bloc)
            throw std::bad_alloc();
        return bloc;
    }
    unsigned char* bloc = Nouveau(PAGE_ENORME, taille);
    if (!bloc)
        throw std::bad_alloc();
    // Only advice: without huge pages the block works the same.
    madvise(bloc, taille, MADV_HUGEPAGE);
    return bloc;
}

void liberer(unsigned char* block)
{
    if (block && PeutEtreGarde(block) && Gardes().Garde(block))
        return;
    std::free(block);
}

std::size_t octets_gardes()
{
    return Gardes().Octets();
}

void rendre_gardes()
{
    Gardes().Rend();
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
