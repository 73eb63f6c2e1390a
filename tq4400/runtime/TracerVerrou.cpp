#include "runtime/TracerVerrou.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>

namespace
{

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

// Sleeps while the state holds attendu, woken by Reveille. The kernel's wait alone: the standard library's
// wait yields the processor a few times first, and on a loaded machine each yield hands it to other
// processes for up to milliseconds while the holder may long be done.
void Dors(std::atomic<int>& etat, int attendu)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&etat), FUTEX_WAIT_PRIVATE, attendu, nullptr, nullptr, 0);
}

void Reveille(std::atomic<int>& etat)
{
    ::syscall(SYS_futex, reinterpret_cast<int*>(&etat), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// About as long as a short write to the file takes; past it the holder has likely lost its processor.
constexpr auto ATTENTE_ACTIVE = std::chrono::microseconds(30);
constexpr int TOURS_ENTRE_LECTURES_HORLOGE = 32;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

} // namespace

bool CTracerVerrou::EstAMoi() const
{
    return m_Proprietaire.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool CTracerVerrou::try_lock()
{
    if (EstAMoi())
    {
        ++m_nProfondeur;
        return true;
    }
    int libre = LIBRE;
    return m_nEtat.compare_exchange_strong(libre, PRIS, std::memory_order_acquire) && Pris();
}

void CTracerVerrou::lock()
{
    if (try_lock())
        return;
    // A thread that slept may leave others asleep: it takes the lock marked so that its release wakes the
    // next.
    bool dormi = false;
    for (;;)
    {
        // Woken, a sleeper spins again beside the others rather than going back to sleep at once: with
        // holds of a microsecond, the threads that never slept would otherwise take the lock every time
        // before the woken one runs, and keep it waiting for milliseconds.
        const int prise = dormi ? PRIS_AVEC_DORMEURS : PRIS;
        const auto fin = std::chrono::steady_clock::now() + ATTENTE_ACTIVE;
        for (int tour = 1;; ++tour)
        {
            Pause();
            int libre = LIBRE;
            if (m_nEtat.load(std::memory_order_relaxed) == LIBRE &&
                m_nEtat.compare_exchange_weak(libre, prise, std::memory_order_acquire))
            {
                Pris();
                return;
            }
            if (tour % TOURS_ENTRE_LECTURES_HORLOGE == 0 && std::chrono::steady_clock::now() >= fin)
                break;
        }
        // Sleep until the holder lets go; whoever takes the lock from here on marks the sleepers.
        if (m_nEtat.exchange(PRIS_AVEC_DORMEURS, std::memory_order_acquire) == LIBRE)
        {
            Pris();
            return;
        }
        Dors(m_nEtat, PRIS_AVEC_DORMEURS);
        dormi = true;
    }
}

bool CTracerVerrou::Pris()
{
    m_Proprietaire.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_nProfondeur = 1;
    return true;
}

void CTracerVerrou::unlock()
{
    if (--m_nProfondeur > 0)
        return;
    m_Proprietaire.store(std::thread::id{}, std::memory_order_relaxed);
    if (m_nEtat.exchange(LIBRE, std::memory_order_release) == PRIS_AVEC_DORMEURS)
        Reveille(m_nEtat);
}
