#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// Pixel blocks of bitmaps. Scans run to tens of megabytes: large blocks are
// aligned on and advised for huge pages, so touching a fresh block costs a few
// dozen page faults instead of thousands; and a block of a quarter megabyte or
// more freed is kept (up to OCTETS_GARDES_MAX in all) for the next block of its
// size, whose pages are then already in place and hold what its last user left.
// Throws std::bad_alloc when memory runs out.
namespace pixel_memory
{

// What the large blocks kept after their release may hold at most.
constexpr std::size_t OCTETS_GARDES_MAX = 256 * 1024 * 1024;

unsigned char* allouer(std::size_t bytes);
void liberer(unsigned char* block);
// The bytes of the large blocks kept; rendre_gardes gives them back to the system.
std::size_t octets_gardes();
void rendre_gardes();

// The size of the block allouer makes for bytes: large blocks take whole huge pages.
std::size_t taille_bloc(std::size_t bytes);
// Writes a byte in each page of a block, so that its pages are in place before its user writes it.
void toucher(unsigned char* block, std::size_t bytes);

// Large blocks made ahead, their pages already in place: a thread that must not wait for fresh
// memory takes its blocks from one while it is installed (SourceInstallee).
class SourceBlocs
{
  public:
    virtual ~SourceBlocs() = default;
    // A block of exactly bytes (a taille_bloc size) made by allouer, or null when none is ready.
    virtual unsigned char* prendre(std::size_t bytes) = 0;
};

// For its lifetime, the large blocks the calling thread allocates come from source first.
class SourceInstallee
{
  public:
    explicit SourceInstallee(SourceBlocs& source);
    ~SourceInstallee();
    SourceInstallee(const SourceInstallee&) = delete;
    SourceInstallee& operator=(const SourceInstallee&) = delete;

  private:
    SourceBlocs* m_pPrecedente;
};

// A container's allocator of pixel memory that leaves values as they are when the container grows,
// for buffers whose user writes them whole: no clearing first.
template <typename T> class Allocateur
{
  public:
    using value_type = T;

    Allocateur() noexcept = default;
    template <typename U> Allocateur(const Allocateur<U>&) noexcept {}

    T* allocate(std::size_t n) { return reinterpret_cast<T*>(allouer(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) noexcept { liberer(reinterpret_cast<unsigned char*>(p)); }

    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A> void construct(U* p, A&&... valeurs)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(valeurs)...);
    }

    friend bool operator==(const Allocateur&, const Allocateur&) noexcept { return true; }
};

} // namespace pixel_memory
