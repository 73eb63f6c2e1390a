/*
 * Delivers the messages of a registry window to a handler on the bridge's Qt thread. A post fires
 * the hook, Wake::post queues one Qt event, and customEvent then drains the window's queue.
 */
#include "shell/WindowBridge.h"

#include <QCoreApplication>
#include <QEvent>

#include <mutex>

namespace
{

const QEvent::Type kMessagesWaiting = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

// Shared with the post hook, which may run on another thread while the bridge
// goes: the target is cleared under the lock before the bridge is destroyed.
struct WindowBridge::Wake
{
    std::mutex mutex;
    WindowBridge* target = nullptr;
    bool pending = false;

    void post()
    {
        // The lock is held through postEvent, so the bridge cannot go between the test of target
        // and the post. While pending is set, further posts add no event.
        std::lock_guard lock(mutex);
        if (!target || pending)
            return;
        pending = true;
        QCoreApplication::postEvent(target, new QEvent(kMessagesWaiting));
    }
};

WindowBridge::WindowBridge(Handler handler, const std::string& name, QObject* parent)
    : QObject(parent), m_Handle(platform::WindowRegistry::instance().create(name)),
      m_Handler(std::move(handler)), m_Wake(std::make_shared<Wake>())
{
    m_Wake->target = this;
    std::weak_ptr<Wake> wake = m_Wake;
    platform::WindowRegistry::instance().setPostHook(m_Handle,
                                                     [wake](HWND)
                                                     {
                                                         if (auto alive = wake.lock())
                                                             alive->post();
                                                     });
}

WindowBridge::~WindowBridge()
{
    {
        std::lock_guard lock(m_Wake->mutex);
        m_Wake->target = nullptr;
    }
    platform::WindowRegistry::instance().setPostHook(m_Handle, nullptr);
    platform::WindowRegistry::instance().destroy(m_Handle);
}

void WindowBridge::customEvent(QEvent* event)
{
    if (event->type() != kMessagesWaiting)
        return QObject::customEvent(event);
    {
        // Cleared before draining: a message posted after the last peek then queues a new event
        // instead of waiting unseen.
        std::lock_guard lock(m_Wake->mutex);
        m_Wake->pending = false;
    }
    Drain();
}

void WindowBridge::Drain()
{
    // The handler must not destroy the bridge, whose members are read again after each message.
    while (auto message = platform::WindowRegistry::instance().peek(m_Handle, true))
        if (m_Handler)
            m_Handler(*message);
}
