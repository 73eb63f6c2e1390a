#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

// The tracer's locks are held for an append to a buffer or one short write to the file. A waiter that
// goes to sleep is woken long after such a holder is done (a wake-up costs more than the work it waited
// for), so a waiter first spins for a few microseconds and sleeps only when the holder takes longer.
// Recursive: a rotation traces its own failures while it holds the file.
class CTracerVerrou
{
  public:
    CTracerVerrou() = default;
    CTracerVerrou(const CTracerVerrou&) = delete;
    CTracerVerrou& operator=(const CTracerVerrou&) = delete;

    void lock();
    bool try_lock();
    void unlock();

  private:
    enum : int
    {
        LIBRE = 0,
        PRIS = 1,
        PRIS_AVEC_DORMEURS = 2,
    };

    bool EstAMoi() const;
    // The lock just taken becomes the calling thread's.
    bool Pris();

    std::atomic<int> m_nEtat{LIBRE};
    std::atomic<std::thread::id> m_Proprietaire{};
    int m_nProfondeur = 0; // touched by the owner alone
};
