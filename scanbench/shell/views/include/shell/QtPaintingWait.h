#pragma once

#include "platform/message_pump.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QWidget;
class QWindow;

// The GUI thread's painter and pump for the platform while it lives (made on that thread, after the
// application object).
//
// The painter lets the windows paint and does nothing else: each pass serves the window system's
// exposures and the paint requests, the work's own progress among them; clicks and keys stay with the
// window system. What else the pass would deliver is held from its first pass on: timers (one tick
// each, however many they missed), the program's own posted events (the platform windows' messages,
// the calls posted through PostedCalls) and the window system's close requests. The work is under
// way until the loop that ran it (for a work begun outside every loop, any loop) is about to wait
// again: then what was held is posted again in its order, ahead of what came since. Boxes the work shows
// meanwhile run their own loop, which holds the same things but the box's own. What the work does itself,
// outside any loop, is never held. Qt's queued calls (QMetaObject::invokeMethod) cannot be kept for later and
// still run in a pass: the program posts its calls through PostedCalls instead.
//
// The pump is the work asking for its messages: what was held goes first, then one pass of
// everything, the operator's input too.
class QtPaintingWait : public QObject
{
    Q_OBJECT

  public:
    QtPaintingWait();
    ~QtPaintingWait() override;
    QtPaintingWait(const QtPaintingWait&) = delete;
    QtPaintingWait& operator=(const QtPaintingWait&) = delete;

    // One pass of the painter; the work is under way from here.
    void Paint();
    // One pass of the pump: true when anything was dispatched.
    bool Pump();
    // What was held is posted again, in its order, and the work is no longer under way.
    void Release();
    bool WorkUnderWay() const { return m_UnderWay; }
    // A close request of the window system that reached the program outside its event layer (the X11
    // filter): its question comes after the work when one is under way. False when no work is.
    bool HoldClose(QWindow* window);
    // Whether a tick, a posted event or a close request to that receiver would wait now: what belongs to a
    // box shown since the work began is served.
    bool Holds(QObject* receiver) const;

  protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

  private:
    struct Held
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        int timerId = 0; // a tick's timer, else 0
    };

    void Hold(QObject* receiver, std::unique_ptr<QEvent> event, int timerId = 0);
    void HoldOneClose(QObject& window);
    bool Waiting(const QObject* receiver, QEvent::Type type, int timerId = 0) const;
    void AboutToBlock();

    bool m_UnderWay = false;
    bool m_InPass = false;
    int m_LoopLevel = 0; // the thread's loop level when the work began
    QPointer<QWidget> m_ModalAtStart;
    std::vector<Held> m_Held;
    platform::ScopedThreadPump m_Pump;
    platform::ScopedThreadPainter m_Painter;
};
