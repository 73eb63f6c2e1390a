#pragma once
// The memory of a cut image: the cut writes every pixel, so none is set first, and a large image's
// pages are put in place in one call before the cut writes them (a fault per page costs far more,
// most of all in virtual machines).

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace fseg
{

// Puts the whole pages of a fresh block in place; only advice.
void pagesEnPlace(void* block, std::size_t bytes);

template <typename T> class AllocateurCoupe
{
  public:
    using value_type = T;

    AllocateurCoupe() noexcept = default;
    template <typename U> AllocateurCoupe(const AllocateurCoupe<U>&) noexcept {}

    T* allocate(std::size_t n)
    {
        T* block = static_cast<T*>(::operator new(n * sizeof(T)));
        pagesEnPlace(block, n * sizeof(T));
        return block;
    }
    void deallocate(T* block, std::size_t) noexcept { ::operator delete(block); }

    // Growing leaves the new values as they are.
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename V> void construct(U* p, V&& value)
    {
        ::new (static_cast<void*>(p)) U(static_cast<V&&>(value));
    }

    friend bool operator==(const AllocateurCoupe&, const AllocateurCoupe&) noexcept { return true; }
};

using PixelsCoupes = std::vector<uint32_t, AllocateurCoupe<uint32_t>>;

// The photo rows begin to begin + length of a strip of width columns, turned a quarter turn into out
// (length x width values): row k of the cut image holds strip column k, along the film, backwards when
// reversed.
void coupeQuartDeTour(const uint32_t* strip, std::size_t width, std::size_t begin, std::size_t length,
                      bool reversed, uint32_t* out);

} // namespace fseg
