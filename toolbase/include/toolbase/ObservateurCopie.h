#pragma once

#include <cstdint>

// Receives the steps of a background copy, called synchronously on the copy's
// own thread: the copy waits until each call returns.
class CObservateurCopie
{
  public:
    virtual ~CObservateurCopie() = default;
    // message: one of the WM_COPIE_* values; identifier: the copy object's.
    virtual void MessageCopie(unsigned int message, std::uint64_t parametre, std::uint32_t identifier) = 0;
};
