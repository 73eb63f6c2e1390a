#pragma once

#include "measure/RectTrackerEx.h"
#include "measure/ZoomViewState.h"

#include "shell/PropertyPageSizable.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <memory>

class CDib;
class CDibMesure;
class QScrollBar;
class WindowBridge;

// A picture fitted into the view, whole, grey around. The view keeps its own
// copy of the picture for display; the picture stays the caller's.
class CPhotoDialEx : public QWidget
{
    Q_OBJECT

  public:
    CPhotoDialEx(unsigned templateId, QWidget* owner);

    // Null or an invalid picture: none. Without keeping the placement, the
    // picture is fitted into the view's client area.
    virtual void ShowImage(CDib* image, bool garderPlacement);
    CDib* Donne_Image() const { return m_pDib; }
    const CRect& Donne_PlacementEx() const { return m_Placement; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    const QImage& Copie() const { return m_Copie; }

  private:
    CDib* m_pDib = nullptr;
    QImage m_Copie;
    CRect m_Placement;
};

// A picture view the operator zooms and pans, with point-picking and mark
// tools that report to the owner. It stays over the place its owner gives it
// and draws the picture in the part the view's maths choose, grey around.
class CPhotoDialZoom : public CPhotoDialEx, public IVueZoom
{
    Q_OBJECT

  public:
    CPhotoDialZoom(unsigned templateId, unsigned outilsInitiaux, unsigned outilsPermis, QWidget* owner);
    ~CPhotoDialZoom() override;

    // Shows the picture (null: none); the view keeps its own copy for display.
    virtual void SetImage(CDib* image, bool garderVue, bool reinitialise);
    virtual bool SetZoom(double zoom);
    void SetZoomMin(double zoom) { m_Etat.SetZoomMin(zoom); }
    bool SelectToolByKeys(unsigned touches);
    void Affecte_ChangementParTouches(bool actif) { m_Etat.Affecte_ChangementParTouches(actif); }
    bool EstImage() const { return Donne_Image() != nullptr && m_Etat.EstImage(); }
    void Scroll(int dx, int dy);

    // The selection in image pixels, inside the picture when there is one.
    CRect GetSelection() const;
    // Only with the selection tool current; a kept aspect is the selection's own.
    void SetSelection(int l, int t, int r, int b, bool garderAspect);
    // Null unless the selection tool is allowed.
    CRectTrackerEx* Donne_Tracker() const { return m_Tracker.get(); }
    void Affecte_TrackerInverse(bool inverse) { m_TrackerInverse = inverse; }
    void SetSelectionMinSize(int cx, int cy);
    // Only with the selection tool current: the tracker's style bits (CRectTrackerEx::STYLE_...).
    void SetTrackerStyle(unsigned style);
    void SetSelectionMargins(int l, int t, int r, int b) { m_Etat.SetSelectionMargins(l, t, r, b); }
    // The tracker's rectangle in client pixels (empty without the selection tool).
    CRect GetTrackerRect() const { return m_Tracker ? m_Tracker->GetRect() : CRect(); }
    void SetTrackerRect(const CRect& rect);
    void Affecte_Aimantation(bool actif) { m_Etat.Affecte_Aimantation(actif); }

    ZoomViewState& Etat() { return m_Etat; }
    const ZoomViewState& Etat() const { return m_Etat; }
    QPoint ImageToClient(QPoint point) const;
    QPoint ClientToImage(QPoint point) const;
    bool EstAffichable() const { return m_Etat.ImageToClient({0, 0}).has_value(); }

    int Donne_ModeOutil() const override { return static_cast<int>(m_Etat.Donne_Outil()); }
    void Affecte_ModeOutil(int mode) override;
    void OnMouseWheel(unsigned flags, int delta, QPoint point) override;
    QWidget* Donne_Widget() override { return this; }

  signals:
    // The notices to the owner: 1324 to 1328 with their two arguments.
    void Avis(unsigned message, quintptr wParam, qintptr lParam);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // The picture in its part of the view, then grey around it.
    void PeintImage(QPainter& painter);
    void MetCurseur();
    static unsigned Touches(const QMouseEvent& event);

    ZoomViewState m_Etat;

  private:
    bool RoueParLaPage() const;
    void AjustementTracker(int poignee);
    void PlaceTracker();
    void PeintTracker(QPainter& painter) const;

    std::unique_ptr<CRectTrackerEx> m_Tracker;
    CRect m_Selection;
    bool m_TrackerInverse = false;
    int m_HitTracker = -1;
    unsigned m_VersionTracker = ~0u;
};

// The zoom view with a horizontal (1582) and a vertical (1583) scroll bar.
class CPhotoDialZoomScrollBars : public CPhotoDialZoom
{
    Q_OBJECT

  public:
    static constexpr int ID_BARRE_H = 1582;
    static constexpr int ID_BARRE_V = 1583;

    CPhotoDialZoomScrollBars(unsigned templateId, unsigned outilsInitiaux, unsigned outilsPermis,
                             QWidget* owner);

    void SetImage(CDib* image, bool garderVue, bool reinitialise) override;
    QScrollBar* Donne_BarreH() const { return m_BarreH; }
    QScrollBar* Donne_BarreV() const { return m_BarreV; }
    // Brings the bars in step with the visible part.
    void MetBarresAJour();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlaceBarres();
    void Action(bool horizontale, int action);

    QScrollBar* m_BarreH;
    QScrollBar* m_BarreV;
    unsigned m_VersionPoussee = ~0u;
};

// The image view of a measurement page: draws its model's marks, mark pair
// and pick zone over the picture, places the pair and moves the zone with the
// mouse, and scrolls by itself while the second mark rests near an edge.
class CSmartDibZoomDial : public CPhotoDialZoomScrollBars
{
    Q_OBJECT

  public:
    static constexpr int MODELE = 200;
    static constexpr std::uintptr_t TIMER_BORD = 1;
    static constexpr int DELAI_BORD_MS = 100;

    CSmartDibZoomDial(CDibMesure* mesure, unsigned templateId, unsigned outilsInitiaux, unsigned outilsPermis,
                      QWidget* owner);
    ~CSmartDibZoomDial() override;

    virtual void SetImageEx(CDib* image, bool garderVue, bool reinitialise)
    {
        SetImage(image, garderVue, reinitialise);
    }
    void DrawSelection(bool effacer);
    CDibMesure* Donne_Mesure() const { return m_pMesure; }
    // The pointer moved there (client coordinates), as the mouse does.
    void Survol(QPoint point, unsigned touches);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    bool MesureValide() const;
    void PasBord(QPoint point);
    void OnTimer(std::uintptr_t id);

    CDibMesure* m_pMesure;
    QPoint m_PointSurvol;
    std::unique_ptr<WindowBridge> m_Pont;
    bool m_TimerActif = false;
};
