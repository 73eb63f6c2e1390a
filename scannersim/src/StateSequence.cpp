/*
 * Replays a list of timed values against a clock the caller passes in; reading changes nothing, so
 * times may be asked in any order.
 */
#include "StateSequence.h"

namespace scannersim
{

void StateSequence::Start(std::vector<SimStateStep> steps, std::uint64_t nowMs)
{
    m_steps = std::move(steps);
    m_startMs = nowMs;
}

std::uint32_t StateSequence::ValueAt(std::uint64_t nowMs) const
{
    if (m_steps.empty())
        return 0;
    std::uint64_t end = m_startMs;
    // The last step's own time is never added: steps of 100 and 50 ms reach the end at start +
    // 100.
    for (std::size_t i = 0; i + 1 < m_steps.size(); ++i)
    {
        end += m_steps[i].ms;
        if (nowMs < end)
            return m_steps[i].value;
    }
    return m_steps.back().value;
}

bool StateSequence::AtEnd(std::uint64_t nowMs) const
{
    if (m_steps.empty())
        return true;
    std::uint64_t end = m_startMs;
    for (std::size_t i = 0; i + 1 < m_steps.size(); ++i)
        end += m_steps[i].ms;
    return nowMs >= end;
}

} // namespace scannersim
