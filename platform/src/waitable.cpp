/*
 * Waits until one or all of a set of objects are signaled, and acquires them in the same step. One
 * mutex and one condition variable serve all objects, so a wait on several can test and take them
 * as a unit. A state change goes between lockSync and unlockAndNotify, which wakes the waiters to
 * test their own sets again.
 */
#include "platform/waitable.h"

#include "platform/clock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace platform
{
namespace
{

// Never destroyed: a detached thread may still signal while the process exits and runs
// its static destructors.
std::mutex& sync_mutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::condition_variable& sync_condition()
{
    static auto* condition = new std::condition_variable;
    return *condition;
}

} // namespace

void Waitable::lockSync()
{
    sync_mutex().lock();
}

void Waitable::unlockAndNotify()
{
    current_clock().noteSignal(&sync_condition());
    sync_mutex().unlock();
    // Waiters for different objects share this condition: waking just one could pick a thread
    // whose objects have not changed.
    sync_condition().notify_all();
}

std::optional<WaitResult> wait_for_result(std::span<Waitable* const> objects, bool waitAll,
                                          std::chrono::milliseconds timeout)
{
    if (objects.empty() || std::find(objects.begin(), objects.end(), nullptr) != objects.end())
        return std::nullopt;
    std::optional<WaitResult> result;
    auto take = [&](std::size_t i)
    {
        objects[i]->acquire();
        // takeAbandoned runs for each object taken, but the first abandoned one is reported: if
        // objects 1 and 2 of three are abandoned, a wait for all gives index 1.
        if (objects[i]->takeAbandoned() && !result->abandoned)
            *result = WaitResult{i, true};
    };
    auto ready = [&]
    {
        if (waitAll)
        {
            // Nothing is acquired until all are signaled, so a wait that times out holds none of
            // them.
            for (Waitable* object : objects)
                if (!object->signaled())
                    return false;
            result = WaitResult{0, false};
            for (std::size_t i = 0; i < objects.size(); ++i)
                take(i);
            return true;
        }
        for (std::size_t i = 0; i < objects.size(); ++i)
            if (objects[i]->signaled())
            {
                result = WaitResult{i, false};
                take(i);
                return true;
            }
        return false;
    };
    std::unique_lock lock(sync_mutex());
    current_clock().waitFor(lock, sync_condition(), timeout, ready);
    return result;
}

std::optional<std::size_t> wait_for(std::span<Waitable* const> objects, bool waitAll,
                                    std::chrono::milliseconds timeout)
{
    auto result = wait_for_result(objects, waitAll, timeout);
    if (!result)
        return std::nullopt;
    return result->index;
}

} // namespace platform
