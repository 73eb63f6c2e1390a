#pragma once
// A state word of the scanner's mechanics (APS engage, perforation search, positioning, disengage,
// slide carriage zero, autofocus, focus move) as a timed sequence on the simulator clock: each step
// holds its value for its time; the last holds for ever, so a sequence ending on a waiting state
// never ends.

#include <scannersim/SimMechanism.h>

#include <cstdint>
#include <vector>

namespace scannersim
{

class StateSequence
{
  public:
    StateSequence() = default;
    explicit StateSequence(std::uint32_t value) : m_steps{{value, 0}} {}

    void Start(std::vector<SimStateStep> steps, std::uint64_t nowMs);
    bool Started() const { return !m_steps.empty(); }
    std::uint32_t ValueAt(std::uint64_t nowMs) const;
    // Whether the last step has been reached.
    bool AtEnd(std::uint64_t nowMs) const;
    std::uint32_t Last() const { return m_steps.empty() ? 0 : m_steps.back().value; }

  private:
    std::vector<SimStateStep> m_steps;
    std::uint64_t m_startMs = 0;
};

} // namespace scannersim
