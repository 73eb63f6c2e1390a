/*
 * Implements Win32-style event, mutex, wait and handle calls on top of reference-counted Waitable
 * objects. A handle is only a number that keys a process-wide table; the table holds one
 * reference, and each call looks the object up and works through its own shared_ptr. Creating or
 * opening a named object registers a fresh handle each time, so several handles can lead to one
 * object. The extern "C" functions turn exceptions into a failure return, and ordinary failures
 * leave their reason in SetLastError.
 */
#include "platform/handles.h"

#include "algframe/Guarded.h"
#include "named_objects.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/mutex.h"

#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace platform
{
namespace
{

// One mutex guards both the counter and the map, so a number is handed out and filled in as one
// step.
class HandleTable
{
  public:
    static HandleTable& instance()
    {
        static HandleTable table;
        return table;
    }

    // A null object gets a null handle and uses up no number. The counter is stepped before use,
    // so the first handle is 0x1004 and the next 0x1008. Removed numbers are not handed out again
    // while the counter climbs, so a stale handle finds nothing instead of a newer object.
    HANDLE add(std::shared_ptr<Waitable> object)
    {
        if (!object)
            return nullptr;
        std::lock_guard lock(m_mutex);
        m_next += 4;
        m_objects.emplace(m_next, std::move(object));
        return reinterpret_cast<HANDLE>(m_next);
    }

    std::shared_ptr<Waitable> find(HANDLE handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        return it == m_objects.end() ? nullptr : it->second;
    }

    bool remove(HANDLE handle)
    {
        // It must be declared before the lock: locals are destroyed in reverse order, so the mutex
        // is unlocked before the last reference can run the object's destructor.
        std::shared_ptr<Waitable> doomed; // released outside the lock
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_objects.end())
            return false;
        doomed = std::move(it->second);
        m_objects.erase(it);
        return true;
    }

    std::size_t size()
    {
        std::lock_guard lock(m_mutex);
        return m_objects.size();
    }

  private:
    std::mutex m_mutex;
    std::uintptr_t m_next = 0x1000;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Waitable>> m_objects;
};

// INFINITE has to be singled out first: converted as a plain count, 0xFFFFFFFF milliseconds would
// be a finite wait of about 49.7 days.
std::chrono::milliseconds timeout_of(DWORD milliseconds)
{
    return milliseconds == INFINITE ? Clock::kForever : std::chrono::milliseconds(milliseconds);
}

// An unknown handle and a handle to another kind of object both end as null here, because casting
// a null pointer gives null again. The error code is already set then, so callers just return
// FALSE.
template <class T> std::shared_ptr<T> typed(HANDLE handle)
{
    auto object = std::dynamic_pointer_cast<T>(HandleTable::instance().find(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Returns FALSE so that setting the error and failing fit into one expression, as in the
// conditional returns below.
BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace

NamedObjects& NamedObjects::instance()
{
    static NamedObjects objects;
    return objects;
}

HANDLE register_handle(std::shared_ptr<Waitable> object)
{
    return HandleTable::instance().add(std::move(object));
}

std::shared_ptr<Waitable> object_of(HANDLE handle)
{
    return HandleTable::instance().find(handle);
}

// This drops only the table's reference. The object lives on while another handle, a running wait
// or other code shares it.
bool close_handle(HANDLE handle)
{
    return HandleTable::instance().remove(handle);
}

std::size_t handles_live()
{
    return HandleTable::instance().size();
}

} // namespace platform

using namespace platform;

extern "C" HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    try
    {
        bool existed = false;
        auto event = Event::open(name ? name : "", manualReset != FALSE, initialState != FALSE, &existed);
        if (!event)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // The error code is set on success too, since it is the only sign that tells a caller
        // whether the event is new or was already there; the handle is usable in both cases.
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return register_handle(event);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" HANDLE OpenEventA(DWORD, BOOL, LPCSTR name)
{
    if (!name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try
    {
        // Opening never creates, not even for a moment: a creator racing with
        // this call must get the kind of event it asked for.
        auto event = NamedObjects::instance().find<Event>(name);
        if (!event)
        {
            // As Win32: a free name is "not found", a mutex's name the wrong kind of handle.
            bool taken = NamedObjects::instance().find<Waitable>(name) != nullptr;
            SetLastError(taken ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
            return nullptr;
        }
        SetLastError(ERROR_SUCCESS);
        return register_handle(event);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" BOOL SetEvent(HANDLE handle)
{
    return alg::guarded(BOOL{FALSE},
                        [&]
                        {
                            auto event = typed<Event>(handle);
                            if (!event)
                                return FALSE;
                            event->set();
                            return TRUE;
                        });
}

extern "C" BOOL ResetEvent(HANDLE handle)
{
    return alg::guarded(BOOL{FALSE},
                        [&]
                        {
                            auto event = typed<Event>(handle);
                            if (!event)
                                return FALSE;
                            event->reset();
                            return TRUE;
                        });
}

extern "C" HANDLE CreateMutexA(void*, BOOL initialOwner, LPCSTR name)
{
    try
    {
        bool existed = false;
        auto mutex = Mutex::open(name ? name : "", initialOwner != FALSE, &existed);
        if (!mutex)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // An existing mutex is not taken over by the initial-owner flag, as in Win32.
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return register_handle(mutex);
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" BOOL ReleaseMutex(HANDLE handle)
{
    return alg::guarded(BOOL{FALSE},
                        [&]
                        {
                            auto mutex = typed<Mutex>(handle);
                            if (!mutex)
                                return FALSE;
                            // A bad handle has already been reported by typed, so only a refused
                            // release needs its own code here.
                            return mutex->release() ? TRUE : fail(ERROR_NOT_OWNER);
                        });
}

extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    // The parameter serves as a one-element array, so checks, errors and result codes are those of
    // the multiple wait, and the index added to the result is 0.
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

extern "C" DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    try
    {
        // The objects are held for the whole wait, so a handle closed meanwhile cannot free them.
        std::vector<std::shared_ptr<Waitable>> held;
        std::vector<Waitable*> objects;
        for (DWORD i = 0; i < count; ++i)
        {
            // One bad handle fails the whole call before any waiting starts. The vector keeps the
            // caller's order, so a position in it is also a position in handles.
            auto object = object_of(handles[i]);
            if (!object)
            {
                SetLastError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            // The raw pointer must be taken first, because the move below leaves object empty.
            objects.push_back(object.get());
            held.push_back(std::move(object));
        }
        auto result = wait_for_result(objects, waitAll != FALSE, timeout_of(milliseconds));
        if (!result)
            return WAIT_TIMEOUT;
        // The position is folded into the return code: index 2 gives WAIT_OBJECT_0 + 2, or
        // WAIT_ABANDONED + 2 (0x82) when the result is marked abandoned.
        return (result->abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0) + static_cast<DWORD>(result->index);
    }
    catch (...)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
}

extern "C" BOOL CloseHandle(HANDLE handle)
{
    // Closing the same handle twice fails the second time with ERROR_INVALID_HANDLE, since the
    // first call erased its entry.
    return alg::guarded(BOOL{FALSE},
                        [&] { return close_handle(handle) ? TRUE : fail(ERROR_INVALID_HANDLE); });
}
