#include "platform/message_pump.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <typeinfo>
#include <utility>

namespace platform
{
namespace
{

thread_local MessagePump threadPump;
thread_local WindowPainter threadPainter;

// One line on the standard error for what a pump or a painter threw: the platform sits below every
// tracer, and a fault that only ends one pass of the host's loop must still leave a word.
void trace_caught(const char* where, const char* file, int line)
{
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "%s (%s:%d): C++ %s (%.256s)\n", where, file, line, typeid(e).name(), e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "%s (%s:%d): C++ Exception (unknown)\n", where, file, line);
    }
}

} // namespace

MessagePump install_thread_pump(MessagePump pump)
{
    return std::exchange(threadPump, std::move(pump));
}

bool pump_one_message()
{
    if (!threadPump)
        return false;
    // A pump that throws has dispatched nothing the waiter can rely on.
    try
    {
        return threadPump();
    }
    catch (...)
    {
        trace_caught("pump_one_message: the thread's pump threw", __FILE__, __LINE__);
        return false;
    }
}

WindowPainter install_thread_painter(WindowPainter painter)
{
    return std::exchange(threadPainter, std::move(painter));
}

bool paint_windows()
{
    if (!threadPainter)
        return false;
    // A painter that throws has only left a window unpainted: the work goes on.
    try
    {
        threadPainter();
    }
    catch (...)
    {
        trace_caught("paint_windows: the thread's painter threw", __FILE__, __LINE__);
    }
    return true;
}

void sleep_painting(DWORD milliseconds)
{
    if (!threadPainter)
    {
        Sleep(milliseconds);
        return;
    }
    // The time the painting takes counts in the wait.
    const std::uint64_t end = GetTickCount64() + milliseconds;
    paint_windows();
    for (std::uint64_t now = GetTickCount64(); now < end; now = GetTickCount64())
    {
        Sleep(static_cast<DWORD>(std::min<std::uint64_t>(end - now, kPaintSliceMs)));
        paint_windows();
    }
}

} // namespace platform
