#pragma once

#include <cstdint>

// A millisecond stopwatch on the platform's 32-bit tick counter; differences
// are taken modulo 2^32, so a wrap of the counter does not disturb it.
class CChrono
{
  public:
    // Starts at once.
    CChrono();
    CChrono(const CChrono&) = default;
    CChrono& operator=(const CChrono&) = default;
    virtual ~CChrono() = default;

    void Demarre();
    // Stops and returns the elapsed time.
    long Arrete();
    // The time so far while running, the stored elapsed time once stopped.
    long Donne() const;

  private:
    std::int32_t m_Offset = 0;
    std::int32_t m_bEnMarche = 0;
};
