#pragma once

#include "graph/StaticImageListModel.h"

#include <QWidget>

class QTimer;

// The strip of labelled thumbnails of the scan page: the operator marks photos
// by clicking them, opens one by a double click, scrolls with the arrow bands
// or the wheel, and uses the Z (size), R (turn) and M buttons.
class CStaticImageList : public QWidget
{
    Q_OBJECT
  public:
    // The messages the page receives, as signals.
    static constexpr unsigned WM_IMAGE_DOUBLE_CLIC = 33026;
    static constexpr unsigned WM_BOUTON_M = 33027;

    explicit CStaticImageList(QWidget* parent = nullptr);
    ~CStaticImageList() override;

    void AddImage(std::unique_ptr<CDib> image) { m_Modele.AddImage(std::move(image)); }
    void SetImageNumbers(int i, int premier, bool demi, int second, int premierIndex, int secondIndex)
    {
        m_Modele.SetImageNumbers(i, premier, demi, second, premierIndex, secondIndex);
    }
    void SetImageFormat(int i, int a, int b) { m_Modele.SetImageFormat(i, a, b); }
    void SetImageMark(int i, bool marque);
    void RemoveAllImages();

    const StaticImageListModel& Modele() const { return m_Modele; }
    // One tick of the scrolling timer of a band (1025 bottom, 1026 top).
    void PasTimer(int id);
    const QTimer& Timer(int id) const;

  signals:
    // A double click on the thumbnail of that item.
    void imageDoubleClicked(int index);
    // The M button released over it.
    void boutonMClicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void SuitTimers();
    void DessineBouton(class QPainter& painter, int zone);

    StaticImageListModel m_Modele;
    QTimer* m_TimerBas;
    QTimer* m_TimerHaut;
};
