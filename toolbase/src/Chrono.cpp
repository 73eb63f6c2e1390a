/*
 * Stopwatch on the tick counter: m_Offset holds minus the start tick while running, and the
 * elapsed time once stopped.
 */
#include "toolbase/Chrono.h"

#include "platform/clock.h"

namespace
{

std::int32_t somme(std::uint32_t tick, std::int32_t offset)
{
    // Unsigned addition wraps harmlessly: start 0xFFFFFFF0 and tick 0x10 give 32.
    return static_cast<std::int32_t>(tick + static_cast<std::uint32_t>(offset));
}

} // namespace

CChrono::CChrono()
{
    Demarre();
}

void CChrono::Demarre()
{
    m_Offset = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(GetTickCount()));
    m_bEnMarche = 1;
}

long CChrono::Arrete()
{
    m_Offset = somme(GetTickCount(), m_Offset);
    m_bEnMarche = 0;
    return m_Offset;
}

long CChrono::Donne() const
{
    return m_bEnMarche ? somme(GetTickCount(), m_Offset) : m_Offset;
}
