#pragma once

#include "platform/waitable.h"

#include <memory>
#include <string>

namespace platform
{

// A Win32 event: manual reset (stays set until reset, releases every waiter)
// or auto reset (a satisfied wait resets it, releasing one waiter).
class Event : public Waitable
{
  public:
    Event(bool manualReset, bool initialState);

    // The event of that name within the process, created with the given
    // settings when no one holds it; existed tells which happened. An empty
    // name always gives a new event.
    static std::shared_ptr<Event> open(const std::string& name, bool manualReset, bool initialState,
                                       bool* existed = nullptr);

    void set();
    void reset();
    bool isSet() const;
    bool manualReset() const { return m_manual; }

    bool wait(std::chrono::milliseconds timeout) { return wait_for(*this, timeout); }

  protected:
    bool signaled() const override;
    void acquire() override;

  private:
    const bool m_manual;
    bool m_state;
};

} // namespace platform
