#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// The top-level window a chart is moved into when it is detached from its
// page; the chart always fills it. The frame never destroys the chart.
class CFrameGraphExterne : public QWidget
{
    Q_OBJECT
  public:
    CFrameGraphExterne();
    ~CFrameGraphExterne() override;

    void SetHostedWindow(QWidget* hosted);
    QWidget* GetHostedWindow() const { return m_Hosted; }
    // Runs when the operator closes the frame, before it goes, so the hosted
    // window can be taken out of it first.
    void SetCloseHandler(std::function<void()> handler);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    QPointer<QWidget> m_Hosted;
    std::function<void()> m_OnClose;
};
