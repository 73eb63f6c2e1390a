#include "platform/message_pump.h"

#include "platform/clock.h"

#include <algorithm>
#include <utility>

namespace platform
{
namespace
{

thread_local MessagePump pompeDuThread;
thread_local WindowPainter peintreDuThread;

} // namespace

MessagePump install_thread_pump(MessagePump pump)
{
    return std::exchange(pompeDuThread, std::move(pump));
}

bool pump_one_message()
{
    if (!pompeDuThread)
        return false;
    // A pump that throws has dispatched nothing the waiter can rely on.
    try
    {
        return pompeDuThread();
    }
    catch (...)
    {
        return false;
    }
}

WindowPainter install_thread_painter(WindowPainter painter)
{
    return std::exchange(peintreDuThread, std::move(painter));
}

void paint_windows()
{
    if (!peintreDuThread)
        return;
    // A painter that throws has only left a window unpainted: the work goes on.
    try
    {
        peintreDuThread();
    }
    catch (...)
    {
    }
}

void sleep_painting(DWORD milliseconds)
{
    if (!peintreDuThread)
    {
        Sleep(milliseconds);
        return;
    }
    // The time the painting takes counts in the wait.
    const std::uint64_t fin = GetTickCount64() + milliseconds;
    paint_windows();
    for (std::uint64_t maintenant = GetTickCount64(); maintenant < fin; maintenant = GetTickCount64())
    {
        Sleep(static_cast<DWORD>(std::min<std::uint64_t>(fin - maintenant, kPaintSliceMs)));
        paint_windows();
    }
}

} // namespace platform
