/*
 * Keeps memory blocks ready in the sizes asked for lately, so that a caller can take one without
 * waiting for its allocation. prendre records the size, hands over a ready block or null, and
 * wakes a background thread that fills the gaps. The lists of sizes and blocks are shared under
 * m_Verrou, while allocating and freeing are done outside it. After a quiet spell the thread gives
 * the memory back.
 */
#include "diag/ReserveCopies.h"

#include <algorithm>
#include <new>

namespace
{

void Libere(const std::vector<unsigned char*>& blocs)
{
    for (unsigned char* bloc : blocs)
        pixel_memory::liberer(bloc);
}

} // namespace

CReserveCopies::~CReserveCopies()
{
    // The thread must have ended before the blocks are freed, since it can still add one; after
    // the join no lock is needed.
    if (m_Preparateur.joinable())
    {
        m_Preparateur.request_stop();
        m_Preparateur.join();
    }
    for (const SBloc& bloc : m_Prets)
        pixel_memory::liberer(bloc.octets);
}

// Null means that nothing was ready and the caller must allocate for itself. A block handed over
// leaves the list, so the reserve no longer frees it.
unsigned char* CReserveCopies::prendre(std::size_t bytes)
{
    unsigned char* pret = nullptr;
    std::vector<unsigned char*> abandonnes;
    {
        std::lock_guard verrou(m_Verrou);
        // Removed and put back in front, the sizes stay unique with the latest first: asking for B
        // when the list is A, B gives B, A. The oldest falls off the end.
        std::erase(m_Tailles, bytes);
        m_Tailles.insert(m_Tailles.begin(), bytes);
        if (m_Tailles.size() > NB_TAILLES)
            m_Tailles.resize(NB_TAILLES);
        for (auto bloc = m_Prets.begin(); bloc != m_Prets.end();)
        {
            // One block at most is taken. Others of the same size stay ready, and those whose size
            // has dropped off the list are set aside for freeing.
            if (!pret && bloc->taille == bytes)
            {
                pret = bloc->octets;
                ++m_nPris;
            }
            else if (std::find(m_Tailles.begin(), m_Tailles.end(), bloc->taille) == m_Tailles.end())
                abandonnes.push_back(bloc->octets);
            else
            {
                ++bloc;
                continue;
            }
            bloc = m_Prets.erase(bloc);
        }
        // Started at the first request, under the lock, so that two callers cannot start two
        // threads.
        if (!m_Preparateur.joinable())
            m_Preparateur = std::jthread([this](std::stop_token arret) { Prepare(arret); });
    }
    m_Demande.notify_one();
    Libere(abandonnes);
    return pret;
}

std::size_t CReserveCopies::Donne_NbPrets() const
{
    std::lock_guard verrou(m_Verrou);
    return m_Prets.size();
}

std::size_t CReserveCopies::Donne_NbPris() const
{
    std::lock_guard verrou(m_Verrou);
    return m_nPris;
}

// The caller must hold m_Verrou. The latest size is served first, and 0 means that nothing is
// missing.
std::size_t CReserveCopies::TailleManquante() const
{
    for (std::size_t taille : m_Tailles)
        if (std::count_if(m_Prets.begin(), m_Prets.end(),
                          [&](const SBloc& b)
                          { return b.taille == taille; }) < static_cast<std::ptrdiff_t>(NB_PRETS))
            return taille;
    return 0;
}

void CReserveCopies::Prepare(std::stop_token arret)
{
    std::unique_lock verrou(m_Verrou);
    while (!arret.stop_requested())
    {
        const std::size_t taille = TailleManquante();
        if (taille == 0)
        {
            // The wait ends when a size is missing, when a stop is asked or after REPOS. It is
            // false in the last two cases, hence the second test.
            if (!m_Demande.wait_for(verrou, arret, REPOS, [&] { return TailleManquante() != 0; }) &&
                !arret.stop_requested())
            {
                // A quiet spell: the memory goes back until the next scan asks again.
                std::vector<unsigned char*> blocs;
                for (const SBloc& bloc : m_Prets)
                    blocs.push_back(bloc.octets);
                m_Prets.clear();
                m_Tailles.clear();
                verrou.unlock();
                Libere(blocs);
                verrou.lock();
            }
            continue;
        }
        // Released during the allocation, so that prendre does not wait behind it.
        verrou.unlock();
        unsigned char* bloc = nullptr;
        try
        {
            bloc = pixel_memory::allouer(taille);
            pixel_memory::toucher(bloc, taille);
        }
        catch (const std::bad_alloc&)
        {
            // No memory to spare: the catches allocate their own, and the reserve waits for the next demand.
            verrou.lock();
            // With no sizes left nothing is missing, so the loop goes to its wait instead of
            // failing again at once.
            m_Tailles.clear();
            continue;
        }
        verrou.lock();
        // The lock was free meanwhile, and other requests may have pushed this size off the list;
        // the block is then freed rather than kept.
        if (std::find(m_Tailles.begin(), m_Tailles.end(), taille) != m_Tailles.end())
            m_Prets.push_back({taille, bloc});
        else
        {
            verrou.unlock();
            pixel_memory::liberer(bloc);
            verrou.lock();
        }
    }
}
