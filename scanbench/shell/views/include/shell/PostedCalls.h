#pragma once

#include <QObject>

#include <functional>

// Calls handed by any thread to the event loop of this object's thread, each as an event of its own
// that a painting wait holds back like a window's message (QtPaintingWait); Qt's queued calls cannot
// be. A call still waiting when this object goes is dropped.
class PostedCalls : public QObject
{
    Q_OBJECT

  public:
    using QObject::QObject;

    void Post(std::function<void()> call);

  protected:
    void customEvent(QEvent* event) override;
};
