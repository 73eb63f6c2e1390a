/*
 * Implements mutexes that a thread can own more than once, with an abandoned mark for those whose
 * owner thread ends. Changes of state run inside change(), except in signaled(), acquire() and
 * takeAbandoned(), which touch the members directly. Taking ownership also plants a thread-local
 * guard, whose destructor walks the set of live mutexes and gives up what the thread still holds.
 */
#include "platform/mutex.h"

#include "named_objects.h"

#include <unordered_set>

namespace platform
{
namespace
{

// Every live mutex, under the sync lock, so an ending thread finds the ones it owns.
std::unordered_set<Mutex*>& live_mutexes()
{
    static std::unordered_set<Mutex*> mutexes;
    return mutexes;
}

// Built in a thread the first time it owns a mutex; its end gives them up.
struct OwnerExit
{
    // Thread-local destructors run on the ending thread itself, so get_id() still names the owner
    // to look for.
    ~OwnerExit() { Mutex::abandon_owned_by(std::this_thread::get_id()); }
};

void note_owner_thread()
{
    thread_local OwnerExit exit;
    (void)exit;
}

} // namespace

Mutex::Mutex(bool initiallyOwned)
{
    change(
        [&]
        {
            live_mutexes().insert(this);
            if (initiallyOwned)
            {
                m_owner = std::this_thread::get_id();
                m_count = 1;
                note_owner_thread();
            }
        });
}

Mutex::~Mutex()
{
    change([&] { live_mutexes().erase(this); });
}

void Mutex::abandon_owned_by(std::thread::id thread)
{
    change(
        [&]
        {
            for (Mutex* mutex : live_mutexes())
                if (mutex->m_count != 0 && mutex->m_owner == thread)
                {
                    // With the count at 0, signaled() holds for every thread; the mark stays until
                    // takeAbandoned() clears it.
                    mutex->m_owner = {};
                    mutex->m_count = 0;
                    mutex->m_abandoned = true;
                }
        });
}

std::shared_ptr<Mutex> Mutex::open(const std::string& name, bool initiallyOwned, bool* existed)
{
    bool found = false;
    // When the name is already in use, initiallyOwned has no effect, and the result is null if the
    // object is of another kind.
    auto mutex = NamedObjects::instance().open<Mutex>(
        name, &found, [&] { return std::make_shared<Mutex>(initiallyOwned); });
    if (existed)
        *existed = found;
    return mutex;
}

bool Mutex::release()
{
    bool released = false;
    change(
        [&]
        {
            if (m_count == 0 || m_owner != std::this_thread::get_id())
                return;
            // Two acquires need two releases: 2 to 1 keeps the owner, 1 to 0 clears it.
            if (--m_count == 0)
                m_owner = {};
            released = true;
        });
    return released;
}

bool Mutex::ownedByCaller() const
{
    bool owned = false;
    change([&] { owned = m_count != 0 && m_owner == std::this_thread::get_id(); });
    return owned;
}

bool Mutex::signaled() const
{
    return m_count == 0 || m_owner == std::this_thread::get_id();
}

void Mutex::acquire()
{
    m_owner = std::this_thread::get_id();
    ++m_count;
    note_owner_thread();
}

bool Mutex::takeAbandoned()
{
    bool abandoned = m_abandoned;
    m_abandoned = false;
    return abandoned;
}

} // namespace platform
