#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

// Every generator the fixtures, the simulated scanner and films and the tests' patterns draw from, in one
// place and written out here: the same sequence on every machine, compiler and standard library (whose own
// distributions differ between libraries).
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

    // In [0, count); 0 when count is 0. The remainder's lean is below 2^-40 for any count under 2^24.
    std::uint64_t below(std::uint64_t count) { return count ? next() % count : 0; }
    // In [low, high], both ends included; low when high is not above it.
    int between(int low, int high)
    {
        if (high <= low)
            return low;
        return int(std::int64_t(low) + std::int64_t(below(std::uint64_t(std::int64_t(high) - low) + 1)));
    }
    // Puts [first, last) in an order drawn from the sequence (Fisher-Yates, from the back), the same
    // order on every standard library.
    template <class RandomIt> void shuffle(RandomIt first, RandomIt last)
    {
        using std::swap;
        for (auto n = last - first; n > 1; --n)
            swap(first[n - 1], first[decltype(n)(below(std::uint64_t(n)))]);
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
class XorShift64Random
{
  public:
    // A state of 0 would give 0 for ever: the stream keeps the painters' seeds from it.
    XorShift64Random(std::uint64_t seed, std::uint64_t stream) : m_state(seed * SeededRandom::GOLDEN + stream)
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

// The shift-register generator of the firmware fixtures (xorshift32, shifts 13, 17, 5): the module images
// and byte patterns of a seed are made with its sequence and stay the same only with it.
class XorShift32Random
{
  public:
    // A state of 0 would give 0 for ever: seed 0 starts from a fixed state instead.
    explicit XorShift32Random(std::uint32_t seed) : m_state(seed ? seed : 0x9E3779B9u) {}

    std::uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

  private:
    std::uint32_t m_state;
};

// A linear congruential sequence (state * multiplier + increment, modulo 2^32): the byte patterns of
// the tests that were made with one. Its low bits repeat quickly, so callers take the high ones.
template <std::uint32_t Multiplier, std::uint32_t Increment> class LinearCongruential32
{
  public:
    explicit LinearCongruential32(std::uint32_t seed) : m_state(seed) {}

    // The new state.
    std::uint32_t next() { return m_state = m_state * Multiplier + Increment; }

  private:
    std::uint32_t m_state;
};

// The step of the C standard's sample rand().
using SampleRandLcg = LinearCongruential32<1103515245u, 12345u>;
// The short generator of Numerical Recipes.
using QuickLcg = LinearCongruential32<1664525u, 1013904223u>;

// Stateless 32-bit values of a few integer keys, the same for the same keys on every call, with no
// generator to keep: the simulated scanner's tables and its sensor's patterns, the charts' blocks.
// Each is fixed for good: what was drawn from it is drawn the same again.
struct KeyedHash32
{
    // The odd multipliers that spread the keys (xxHash's 32-bit primes).
    static constexpr std::uint32_t PRIME_1 = 0x9E3779B1u;
    static constexpr std::uint32_t PRIME_2 = 0x85EBCA77u;
    static constexpr std::uint32_t PRIME_3 = 0xC2B2AE3Du;
    static constexpr std::uint32_t PRIME_4 = 0x27D4EB2Fu;
    static constexpr std::uint32_t PRIME_5 = 0x165667B1u;
    // The step of an index along a seed's values.
    static constexpr std::uint32_t INDEX_STEP = 40503u;

    // xxHash's final avalanche: every bit of x reaches every bit of the value.
    static constexpr std::uint32_t avalanche(std::uint32_t x)
    {
        x ^= x >> 15;
        x *= PRIME_2;
        x ^= x >> 13;
        x *= PRIME_3;
        return x ^ (x >> 16);
    }
    // Four keys, each weighted by its own prime, through the avalanche.
    static constexpr std::uint32_t of(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
    {
        return avalanche((a * PRIME_2) ^ (b * PRIME_3) ^ (c * PRIME_4) ^ (d * PRIME_5));
    }
    // The index-th value of a seed (a table's entry, the count of a repeated event); offset parts the
    // users of one seed.
    static constexpr std::uint32_t at_index(std::uint32_t seed, std::uint32_t index, std::uint32_t offset)
    {
        return one_multiply_finish(seed * PRIME_1 + index * INDEX_STEP + offset, 12);
    }
    // The value of the cell (x, y) of a plane.
    static constexpr std::uint32_t at_cell(std::uint32_t x, std::uint32_t y)
    {
        return one_multiply_finish((x * PRIME_1) ^ (y * PRIME_2), 13);
    }

  private:
    // A cheaper finish than the avalanche: shift, one multiplication, shift. The closing shift is an
    // argument because at_index was fixed with 12 and at_cell with 13: either changed would draw every
    // table and pattern made from it anew.
    static constexpr std::uint32_t one_multiply_finish(std::uint32_t x, unsigned closingShift)
    {
        x ^= x >> 15;
        x *= 0x2C1B3C6Du;
        return x ^ (x >> closingShift);
    }
};

} // namespace platform
