#pragma once

#include "platform/waitable.h"

#include <memory>
#include <string>
#include <thread>

namespace platform
{

// A Win32 mutex: owned by one thread at a time, re-entered by its owner
// (each wait counts, each release undoes one), waitable with a time-out.
// When its owner thread ends without releasing it, the mutex is abandoned:
// the next wait takes it over and is told so (WAIT_ABANDONED).
class Mutex : public Waitable
{
  public:
    explicit Mutex(bool initiallyOwned = false);
    ~Mutex() override;

    // Gives up every mutex the thread still owns (run when a thread ends).
    static void abandon_owned_by(std::thread::id thread);

    // The mutex of that name within the process (see Event::open).
    static std::shared_ptr<Mutex> open(const std::string& name, bool initiallyOwned, bool* existed = nullptr);

    bool lock(std::chrono::milliseconds timeout) { return wait_for(*this, timeout); }
    // False when the calling thread does not own the mutex.
    bool release();
    bool ownedByCaller() const;

  protected:
    bool signaled() const override;
    void acquire() override;
    bool takeAbandoned() override;

  private:
    std::thread::id m_owner;
    unsigned m_count = 0;
    bool m_abandoned = false;
};

} // namespace platform
