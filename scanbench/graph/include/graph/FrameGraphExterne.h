#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// The top-level window a chart is moved into when it is detached from its
// page; the chart always fills it, down to nothing. The frame never destroys
// the chart: it hands it back (or out) before it goes.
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
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void FitHosted(const QSize& client);

    QPointer<QWidget> m_Hosted;
    std::function<void()> m_OnClose;
};
