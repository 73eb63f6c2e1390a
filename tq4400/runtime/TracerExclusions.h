#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/TracerOrigine.h"

// Origins whose Debug entries stay out of the normal flow, kept in key order.
class CTracerExclusions
{
  public:
    static constexpr std::size_t PAS_ALLOCATION = 64;

    CTracerExclusions();
    virtual ~CTracerExclusions() = default;

    // False (and the origin dropped) when its key is already listed.
    bool Ajoute(std::unique_ptr<CTracerOrigine> origin);
    bool Contient(std::uint64_t key) const;
    std::size_t Donne_Nombre() const { return m_Origines.size(); }

  private:
    std::vector<std::unique_ptr<CTracerOrigine>> m_Origines;
};
