#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "runtime/TracerEntry.h"

// The ring of entries held back as context: at most capacity - 1 entries, but
// at least one.
class CTracerQueue
{
  public:
    static constexpr int CAPACITE_MAX = 256;

    explicit CTracerQueue(int capacity);

    // Adds the entry; when the ring was full its oldest entry comes back.
    std::unique_ptr<CTracerEntry> Ajoute(std::unique_ptr<CTracerEntry> entry);
    // The oldest entry, or null when the ring is empty.
    std::unique_ptr<CTracerEntry> Retire();

    int Donne_Capacite() const { return m_nCapacite; }
    int Donne_Nombre() const;

  private:
    mutable std::mutex m_Verrou;
    int m_nCapacite;
    std::vector<std::unique_ptr<CTracerEntry>> m_Entrees;
    int m_nNombre = 0;
    int m_nEcriture = 0;
    int m_nLecture = 0;
};
