#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>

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
    // Normal of unit spread (Box-Muller), one value a call from two draws.
    double normal()
    {
        const double u = open_unit();
        const double v = open_unit();
        return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
    }

    // The generator's finaliser alone: a well-spread value of any 64-bit key.
    static constexpr std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The draw that follows state: a value of a key with no generator to keep, the same for the key on
    // every call.
    static constexpr std::uint64_t draw_at(std::uint64_t state) { return mix(state + GOLDEN); }

  private:
    static constexpr double TWO_53 = 9007199254740992.0;

    std::uint64_t m_state;
};

// The shift-register generator of the damage painters (xorshift64, shifts 13, 7, 17): the painted
// frames of a seed are made with its sequence and stay the same only with it.
class XorShiftRandom
{
  public:
    // A state of 0 would give 0 for ever: the stream keeps the painters' seeds from it.
    XorShiftRandom(std::uint64_t seed, std::uint64_t stream) : m_state(seed * SeededRandom::GOLDEN + stream)
    {
    }

    std::uint64_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return m_state;
    }
    // In [low, high], both ends included; low when high is not above it.
    int between(int low, int high)
    {
        if (high <= low)
            return low;
        return low + int(next() % std::uint64_t(high - low + 1));
    }

  private:
    std::uint64_t m_state;
};

} // namespace platform
