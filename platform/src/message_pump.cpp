#include "platform/message_pump.h"

#include <utility>

namespace platform
{
namespace
{

thread_local MessagePump pompeDuThread;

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

} // namespace platform
