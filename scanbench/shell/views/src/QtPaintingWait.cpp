#include "shell/QtPaintingWait.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimerEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <typeinfo>

namespace
{

// A copy of the event to post again later; null when Qt copies only part of its class.
std::unique_ptr<QEvent> Copy(const QEvent& event)
{
    std::unique_ptr<QEvent> copy(event.clone());
    if (!copy || typeid(*copy) != typeid(event))
        return nullptr;
    return copy;
}

// The widget itself, its window, or anything that hangs from it.
bool BelongsTo(const QObject* object, const QWidget& widget)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o == &widget || o == widget.windowHandle())
            return true;
    return false;
}

} // namespace

QtPaintingWait::QtPaintingWait() : m_Pump([this] { return Pump(); }), m_Painter([this] { Paint(); })
{
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &QtPaintingWait::AboutToBlock);
}

QtPaintingWait::~QtPaintingWait() = default;

void QtPaintingWait::Paint()
{
    if (!m_UnderWay)
    {
        m_UnderWay = true;
        m_LoopLevel = QThread::currentThread()->loopLevel();
        m_ModalAtStart = QApplication::activeModalWidget();
    }
    // The operator's input stays with the window system; sockets wait as timers do.
    const QScopedValueRollback inPass(m_InPass, true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
}

bool QtPaintingWait::Pump()
{
    Release();
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
}

void QtPaintingWait::Release()
{
    m_UnderWay = false;
    m_ModalAtStart = nullptr;
    std::vector<Held> held;
    held.swap(m_Held);
    const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (Held& h : held)
    {
        if (!h.receiver)
            continue;
        // A timer killed meanwhile has no tick left to give.
        if (h.timerId != 0)
        {
            QList<QAbstractEventDispatcher::TimerInfo> timers;
            if (dispatcher)
                timers = dispatcher->registeredTimers(h.receiver);
            if (std::none_of(timers.begin(), timers.end(),
                             [&](const QAbstractEventDispatcher::TimerInfo& t)
                             { return t.timerId == h.timerId; }))
                continue;
        }
        // Ahead of what was posted since: it came first.
        QCoreApplication::postEvent(h.receiver, h.event.release(), Qt::HighEventPriority);
    }
}

bool QtPaintingWait::HoldClose(QWindow* window)
{
    if (!window || !Holds(window))
        return false;
    HoldOneClose(*window);
    return true;
}

bool QtPaintingWait::Holds(QObject* receiver) const
{
    // What the work does itself goes on: only what a loop delivers, a pass or a box's, waits.
    if (!m_UnderWay || (!m_InPass && QThread::currentThread()->loopLevel() <= m_LoopLevel))
        return false;
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == m_ModalAtStart || !BelongsTo(receiver, *modal);
}

bool QtPaintingWait::eventFilter(QObject* receiver, QEvent* event)
{
    if (!Holds(receiver))
        return false;
    switch (event->type())
    {
    case QEvent::Timer:
    {
        const int id = static_cast<const QTimerEvent*>(event)->timerId();
        // A timer that comes again while its tick waits has missed that one.
        if (!Waiting(receiver, QEvent::Timer, id))
            Hold(receiver, std::make_unique<QTimerEvent>(id), id);
        return true;
    }
    case QEvent::Close:
        // The window system's request; a window the work closes itself is closed outside any loop.
        if (!event->spontaneous() || !receiver->isWindowType())
            return false;
        HoldOneClose(*receiver);
        event->ignore();
        return true;
    default:
        break;
    }
    if (event->type() < QEvent::User)
        return false;
    std::unique_ptr<QEvent> copy = Copy(*event);
    if (!copy)
        return false;
    Hold(receiver, std::move(copy));
    return true;
}

void QtPaintingWait::Hold(QObject* receiver, std::unique_ptr<QEvent> event, int timerId)
{
    m_Held.push_back({receiver, std::move(event), timerId});
}

// A request asked again while the first waits is the same request: asked twice, the second would find
// the window already closing and close it without its question.
void QtPaintingWait::HoldOneClose(QObject& window)
{
    if (!Waiting(&window, QEvent::Close))
        Hold(&window, std::make_unique<QCloseEvent>());
}

bool QtPaintingWait::Waiting(const QObject* receiver, QEvent::Type type, int timerId) const
{
    return std::any_of(m_Held.begin(), m_Held.end(),
                       [&](const Held& h)
                       { return h.receiver == receiver && h.event->type() == type && h.timerId == timerId; });
}

void QtPaintingWait::AboutToBlock()
{
    // The loop that ran the work is about to wait again: the work has returned to it. A work begun outside
    // every loop (the start-up's) has none to return to: the first loop that waits ends it.
    if (m_UnderWay && (m_LoopLevel == 0 || QThread::currentThread()->loopLevel() <= m_LoopLevel))
        Release();
}
