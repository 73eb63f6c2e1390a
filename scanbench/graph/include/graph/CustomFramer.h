#pragma once

#include "graph/CustomFramerModel.h"

#include "rasterlib/Dib.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QTimer;

// The control on which the operator cuts the prescan of a film band into
// frames: overview on top, scrollable strip with arrows below. Paints its
// whole picture off-screen and copies it once.
class CCustomFramer : public QWidget
{
    Q_OBJECT
  public:
    CCustomFramer(std::unique_ptr<CDib> image, std::uint32_t longueurMin, std::uint32_t longueurMax,
                  QWidget* parent = nullptr);
    ~CCustomFramer() override;

    void Affecte_OutilSelection() { m_Modele.Affecte_OutilSelection(); }
    void Affecte_OutilRemodelage() { m_Modele.Affecte_OutilRemodelage(); }
    void Affecte_OutilEffacement() { m_Modele.Affecte_OutilEffacement(); }
    bool Affecte_Rapport(const char* text) { return m_Modele.Affecte_Rapport(text); }
    // Empties list and gives the frames in prescan columns, in list order.
    void Donne_Cadres(std::vector<CadreBande>& list) const;

    const CustomFramerModel& Modele() const { return m_Modele; }
    const QTimer& TimerDefilement() const { return *m_Timer; }
    // One tick of the 20 ms scrolling timer.
    void PasTimer();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    void Dispose();
    void Compose(QImage& picture);
    void Suit(bool redessin);

    std::unique_ptr<CDib> m_Source;
    QImage m_Apercu;
    QImage m_Bande;
    CustomFramerModel m_Modele;
    QTimer* m_Timer;
};
