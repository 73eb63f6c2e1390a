#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "rasterlib/PixelMemory.h"

// The allocator of a scan's 16-bit planes: blocks from pixel memory, and values left as they are when
// the planes grow, since the composition writes every value it keeps. A counter, when given, counts
// the blocks allocated.
template <typename T> class AllocateurPlans
{
  public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;

    AllocateurPlans() noexcept = default;
    explicit AllocateurPlans(std::atomic<std::uint64_t>* compteur) noexcept : m_pCompteur(compteur) {}
    template <typename U>
    AllocateurPlans(const AllocateurPlans<U>& autre) noexcept : m_pCompteur(autre.Donne_Compteur())
    {
    }

    T* allocate(std::size_t n)
    {
        if (m_pCompteur)
            m_pCompteur->fetch_add(1, std::memory_order_relaxed);
        return reinterpret_cast<T*>(pixel_memory::allouer(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept
    {
        pixel_memory::liberer(reinterpret_cast<unsigned char*>(p));
    }

    template <typename U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... A> void construct(U* p, A&&... valeurs)
    {
        ::new (static_cast<void*>(p)) U(std::forward<A>(valeurs)...);
    }

    std::atomic<std::uint64_t>* Donne_Compteur() const noexcept { return m_pCompteur; }
    friend bool operator==(const AllocateurPlans& a, const AllocateurPlans& b) noexcept
    {
        return a.m_pCompteur == b.m_pCompteur;
    }

  private:
    std::atomic<std::uint64_t>* m_pCompteur = nullptr;
};
