/*
 * Keeps recent trace entries in a fixed ring, taking and handing back ownership by unique_ptr.
 * Ajoute writes at one index and Retire takes from the other, both stepping forward modulo the
 * capacity, and one mutex covers the indexes and the count.
 */
#include "runtime/TracerQueue.h"

#include <algorithm>

CTracerQueue::CTracerQueue(int capacity)
    : m_nCapacite(std::clamp(capacity, 1, CAPACITE_MAX)), m_Entrees(static_cast<std::size_t>(m_nCapacite))
{
}

std::unique_ptr<CTracerEntry> CTracerQueue::Ajoute(std::unique_ptr<CTracerEntry> entry)
{
    std::lock_guard lock(m_Verrou);
    std::unique_ptr<CTracerEntry> oldest;
    // With capacity 4 the fourth entry pushes out the first; with capacity 1 the limit stays 1,
    // never 0.
    const int limit = std::max(1, m_nCapacite - 1);
    if (m_nNombre >= limit)
    {
        oldest = std::move(m_Entrees[static_cast<std::size_t>(m_nLecture)]);
        m_nLecture = (m_nLecture + 1) % m_nCapacite;
        --m_nNombre;
    }
    m_Entrees[static_cast<std::size_t>(m_nEcriture)] = std::move(entry);
    m_nEcriture = (m_nEcriture + 1) % m_nCapacite;
    ++m_nNombre;
    return oldest;
}

std::unique_ptr<CTracerEntry> CTracerQueue::Retire()
{
    std::lock_guard lock(m_Verrou);
    if (m_nNombre == 0)
        return nullptr;
    std::unique_ptr<CTracerEntry> oldest = std::move(m_Entrees[static_cast<std::size_t>(m_nLecture)]);
    m_nLecture = (m_nLecture + 1) % m_nCapacite;
    --m_nNombre;
    return oldest;
}

int CTracerQueue::Donne_Nombre() const
{
    std::lock_guard lock(m_Verrou);
    return m_nNombre;
}
