/*
 * Sums a burst of shifts: Clic adds each one and restarts the delay, and Tick hands over the total
 * once more than m_DelaiMs has passed since the last click.
 */
#include "measure/RafaleDecalage.h"

#include "platform/clock.h"

bool CRafaleDecalage::Clic(int dx, int dy)
{
    m_EnAttente.x += dx;
    m_EnAttente.y += dy;
    m_DernierClic = platform::current_clock().nowMs();
    if (m_bArme)
        return false;
    m_bArme = true;
    return true;
}

std::optional<CPoint> CRafaleDecalage::Tick()
{
    if (!m_bArme || platform::current_clock().nowMs() - m_DernierClic <= m_DelaiMs)
        return std::nullopt;
    const CPoint decalage = m_EnAttente;
    Annule();
    return decalage;
}

void CRafaleDecalage::Annule()
{
    m_EnAttente = CPoint(0, 0);
    m_bArme = false;
}
