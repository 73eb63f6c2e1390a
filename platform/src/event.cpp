/*
 * Implements the Win32 kind of event as a flag: set() and reset() write it inside change(),
 * signaled() reports it and acquire() uses it up.
 */
#include "platform/event.h"

#include "named_objects.h"

namespace platform
{

Event::Event(bool manualReset, bool initialState) : m_manual(manualReset), m_state(initialState) {}

std::shared_ptr<Event> Event::open(const std::string& name, bool manualReset, bool initialState,
                                   bool* existed)
{
    return NamedObjects::instance().open<Event>(
        name, existed, [&] { return std::make_shared<Event>(manualReset, initialState); });
}

void Event::set()
{
    change([&] { m_state = true; });
}

void Event::reset()
{
    change([&] { m_state = false; });
}

bool Event::isSet() const
{
    bool state = false;
    change([&] { state = m_state; });
    return state;
}

bool Event::signaled() const
{
    return m_state;
}

// One set() of an auto-reset event serves one acquire; a manual-reset event stays set until
// reset().
void Event::acquire()
{
    if (!m_manual)
        m_state = false;
}

} // namespace platform
