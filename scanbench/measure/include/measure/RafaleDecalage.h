#pragma once

#include "platform/Point.h"

#include <cstdint>
#include <optional>

// Arrow clicks gathered into one shift: each click adds to the pending shift
// and restarts the wait; the page's timer applies the sum once the delay has
// passed without a click, so a burst costs one recomposition. Ticks come from
// the platform clock.
class CRafaleDecalage
{
  public:
    explicit CRafaleDecalage(std::uint64_t delaiMs) : m_DelaiMs(delaiMs) {}

    // True when the timer must be started (it was not running).
    bool Clic(int dx, int dy);
    // A tick of the timer: the pending shift once more than the delay has
    // passed since the last click (the timer then stops), else nothing.
    std::optional<CPoint> Tick();
    // Drops the pending clicks; the timer is to be stopped.
    void Annule();

    bool EstArme() const { return m_bArme; }
    CPoint Donne_EnAttente() const { return m_EnAttente; }
    std::uint64_t Donne_Delai() const { return m_DelaiMs; }

  private:
    std::uint64_t m_DelaiMs;
    CPoint m_EnAttente{0, 0};
    std::uint64_t m_DernierClic = 0;
    bool m_bArme = false;
};
