#pragma once

#include "toolbase/Purify.h"

#include <atomic>

// The process's component context for the classes that need one (shell
// shortcuts): opened once, by whichever thread comes first, and closed by
// the same. Objects carry only their guard.
class CObjetOLE : public CPurify
{
  public:
    CObjetOLE() = default;
    CObjetOLE(const CObjetOLE& other) : CPurify(other) {}

    static bool OuvreContexteOLE();
    static bool FermeContexteOLE();
    static bool Donne_bContexteOuvert();

  protected:
    static bool Ouvre(int mode);
    // True while the context is still to be opened.
    static std::atomic<bool> m_bInitAFaire;
};
