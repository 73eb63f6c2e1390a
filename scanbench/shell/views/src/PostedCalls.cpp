/*
 * Queues a function as a Qt event and runs it later in customEvent, on the thread this object
 * belongs to, once its event loop reaches it. An empty function is accepted and does nothing.
 */
#include "shell/PostedCalls.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

namespace
{

const QEvent::Type kCall = static_cast<QEvent::Type>(QEvent::registerEventType());

class CallEvent : public QEvent
{
  public:
    explicit CallEvent(std::function<void()> call) : QEvent(kCall), m_Call(std::move(call)) {}
    // What a painting wait keeps to post again after the work.
    CallEvent* clone() const override { return new CallEvent(*this); }

    void Run() const
    {
        if (m_Call)
            m_Call();
    }

  protected:
    CallEvent(const CallEvent&) = default;

  private:
    std::function<void()> m_Call;
};

} // namespace

void PostedCalls::Post(std::function<void()> call)
{
    // postEvent takes ownership of the event and deletes it after delivery.
    QCoreApplication::postEvent(this, new CallEvent(std::move(call)));
}

void PostedCalls::customEvent(QEvent* event)
{
    if (event->type() == kCall)
        static_cast<const CallEvent*>(event)->Run();
    else
        QObject::customEvent(event);
}
