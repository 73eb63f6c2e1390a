#include "runtime/TracerVerrou.h"

#include <chrono>

namespace
{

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
    if (!m_nEtat.compare_exchange_strong(libre, PRIS, std::memory_order_acquire))
        return false;
    m_Proprietaire.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_nProfondeur = 1;
    return true;
}

void CTracerVerrou::lock()
{
    Prend(nullptr, 0);
}

bool CTracerVerrou::lock_sauf(const std::atomic<std::uint64_t>& compte, std::uint64_t cible)
{
    return Prend(&compte, cible);
}

bool CTracerVerrou::Prend(const std::atomic<std::uint64_t>* compte, std::uint64_t cible)
{
    auto fait = [compte, cible] { return compte && compte->load(std::memory_order_acquire) >= cible; };
    if (fait())
        return false;
    if (try_lock())
        return true;
    const auto fin = std::chrono::steady_clock::now() + ATTENTE_ACTIVE;
    bool dormi = false;
    for (int tour = 1;; ++tour)
    {
        Pause();
        if (fait())
            return false;
        int libre = LIBRE;
        if (m_nEtat.load(std::memory_order_relaxed) == LIBRE &&
            m_nEtat.compare_exchange_weak(libre, PRIS, std::memory_order_acquire))
            break;
        if (tour % TOURS_ENTRE_LECTURES_HORLOGE == 0 && std::chrono::steady_clock::now() >= fin)
        {
            // Sleep until the holder lets go; whoever takes the lock from here on marks the sleepers.
            while (m_nEtat.exchange(PRIS_AVEC_DORMEURS, std::memory_order_acquire) != LIBRE)
                m_nEtat.wait(PRIS_AVEC_DORMEURS, std::memory_order_relaxed);
            dormi = true;
            break;
        }
    }
    m_Proprietaire.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_nProfondeur = 1;
    // The holder that woke us may have done the work we came for.
    if (dormi && fait())
    {
        unlock();
        return false;
    }
    return true;
}

void CTracerVerrou::unlock()
{
    if (--m_nProfondeur > 0)
        return;
    m_Proprietaire.store(std::thread::id{}, std::memory_order_relaxed);
    if (m_nEtat.exchange(LIBRE, std::memory_order_release) == PRIS_AVEC_DORMEURS)
        m_nEtat.notify_one();
}
