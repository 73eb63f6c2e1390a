#pragma once

#include "platform/window.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

// A platform window handle whose messages arrive on the GUI thread: a post
// from any thread wakes this object, which drains the handle's queue in the
// Qt event loop and hands each message to the handler. The handle lives as
// long as the bridge.
class WindowBridge : public QObject
{
    Q_OBJECT

  public:
    using Handler = std::function<void(const MSG&)>;

    explicit WindowBridge(Handler handler, const std::string& name = {}, QObject* parent = nullptr);
    ~WindowBridge() override;
    WindowBridge(const WindowBridge&) = delete;
    WindowBridge& operator=(const WindowBridge&) = delete;

    HWND Handle() const { return m_Handle; }

    // Hands over every message waiting now (the event loop calls it on each wake).
    void Drain();

  protected:
    void customEvent(QEvent* event) override;

  private:
    struct Wake;

    HWND m_Handle;
    Handler m_Handler;
    std::shared_ptr<Wake> m_Wake;
};
