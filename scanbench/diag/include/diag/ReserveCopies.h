#pragma once

#include "rasterlib/PixelMemory.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

// The blocks of the catches' copies, made ahead on a thread of their own. A scan's photos come one
// after the other in a few sizes: once a size has been asked for, the reserve keeps a few blocks of
// it with their pages in place, so that the catch copying a photo on the driver's thread writes into
// memory the system has already given and cleared instead of waiting for it. Blocks made for sizes
// nobody asks for any more, or kept through a quiet spell, are freed.
class CReserveCopies : public pixel_memory::SourceBlocs
{
  public:
    // Blocks kept ready per size, and sizes followed (the latest asked for).
    static constexpr std::size_t NB_PRETS = 2;
    static constexpr std::size_t NB_TAILLES = 2;
    // Ready blocks nobody took for this long go back to the system.
    static constexpr std::chrono::seconds REPOS{30};

    CReserveCopies() = default;
    ~CReserveCopies() override;
    CReserveCopies(const CReserveCopies&) = delete;
    CReserveCopies& operator=(const CReserveCopies&) = delete;

    // A ready block of bytes, or null (the caller then allocates its own); either way the size is
    // followed from now on.
    unsigned char* prendre(std::size_t bytes) override;
    // The blocks ready now (each of a size followed), and those handed out since the reserve was made.
    std::size_t Donne_NbPrets() const;
    std::size_t Donne_NbPris() const;

  private:
    struct SBloc
    {
        std::size_t taille;
        unsigned char* octets;
    };

    // The size to make a block of next, 0 when every size followed has its blocks.
    std::size_t TailleManquante() const;
    void Prepare(std::stop_token arret);

    mutable std::mutex m_Verrou;
    std::condition_variable_any m_Demande;
    // Latest first.
    std::vector<std::size_t> m_Tailles;
    std::vector<SBloc> m_Prets;
    std::size_t m_nPris = 0;
    std::jthread m_Preparateur;
};
