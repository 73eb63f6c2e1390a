#pragma once

#include <cstdint>

namespace platform
{

// The seeded generator of the simulated films and the fixture painters (SplitMix64): a seed gives the
// same sequence on every machine and compiler, so films and fixtures stay the same from run to run.
class SeededRandom
{
  public:
    static constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;

    // stream tells apart the sequences drawn from one seed.
    SeededRandom(std::uint64_t seed, std::uint64_t stream) : m_state(seed * GOLDEN + stream) {}

    std::uint64_t next()
    {
        m_state += GOLDEN;
        return mix(m_state);
    }
    // In [low, high).
    double uniform(double low, double high) { return low + (high - low) * (double(next() >> 11) / TWO_53); }
    // In (0, 1): never 0, so that its logarithm is finite.
    double open_unit() { return (double(next() >> 11) + 0.5) / TWO_53; }

    // The generator's finaliser alone: a well-spread value of any 64-bit key.
    static constexpr std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

  private:
    static constexpr double TWO_53 = 9007199254740992.0;

    std::uint64_t m_state;
};

} // namespace platform
