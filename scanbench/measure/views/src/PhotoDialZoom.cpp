/*
 * Shows a scanned picture that can be zoomed, panned, selected in and marked, through a chain of
 * widgets that each add one layer. The base keeps a QImage copy for painting; the zoom view hands
 * mouse input to m_Etat, which does the coordinate maths, and repaints from it. The version number
 * of m_Etat tells the selection tracker and the scroll bars when their positions are out of date.
 * The last layer draws the marks of the measure and scrolls by timer when a mark is being placed
 * near the border.
 */
#include "measure/PhotoDialZoom.h"

#include "measure/DibMesure.h"

#include "graph/DibImage.h"
#include "shell/ControlId.h"
#include "shell/WindowBridge.h"

#include "platform/timer.h"
#include "rasterlib/Dib.h"
#include "rasterlib/RectInterieur.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstring>
#include <map>

namespace
{

const QColor GRIS(192, 192, 192);

CRect VersCRect(const QRect& r)
{
    // The right and bottom of a CRect lie one past the last pixel, whereas QRect::right() is the
    // last pixel itself. A QRect at 0,0 of 100 by 50 has right() 99 but must give {0, 0, 100, 50},
    // hence the sums with the width and height.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

QRect VersQRect(const CRect& r)
{
    return {r.left, r.top, r.Width(), r.Height()};
}

// The tools' cursors, loaded once for the process; a missing picture falls back to a system shape.
const QCursor& Curseur(int ressource, Qt::CursorShape repli)
{
    // Entries are found by resource number alone, so the fallback shape of the first call stays
    // for that number. References into a std::map survive later insertions, which lets the
    // function return one.
    static std::map<int, QCursor> curseurs;
    auto it = curseurs.find(ressource);
    if (it == curseurs.end())
    {
        const QPixmap image(QStringLiteral(":/tq/cursors/%1.png").arg(ressource));
        // The hot spot is put at 16,16, so a picture whose active point lies elsewhere would aim
        // wrongly.
        it = curseurs.emplace(ressource, image.isNull() ? QCursor(repli) : QCursor(image, 16, 16)).first;
    }
    return it->second;
}

// A 24-bit picture of the kept copy's size is copied into that copy's memory:
// refreshing the same picture then costs no new allocation.
bool CopieDansLaMeme(const CDib& dib, QImage& copie)
{
    // A first picture does not pass this test, since an empty QImage has no valid format, and the
    // caller then makes a new copy. The same happens when the size or the depth changes.
    if (dib.BitCount() != 24 || copie.format() != QImage::Format_BGR888 || copie.width() != dib.Width() ||
        copie.height() != dib.Height())
        return false;
    // Rows are copied one at a time because a QImage pads its lines to 4 bytes. A picture 101
    // pixels wide has 303 bytes of pixels in a line of 304.
    const std::size_t octets = static_cast<std::size_t>(dib.Width()) * 3;
    for (int y = 0; y < copie.height(); ++y)
        std::memcpy(copie.scanLine(y), dib.PixelPtrTopLeft(0, y), octets);
    return true;
}

} // namespace

CPhotoDialEx::CPhotoDialEx(unsigned templateId, QWidget* owner) : QWidget(owner)
{
    setProperty("tqTemplate", templateId);
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself; that
    // is why the grey surround is painted.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CPhotoDialEx::ShowImage(CDib* image, bool garderPlacement)
{
    // A picture that is null, not OK or without any pixels is treated as no picture, which clears
    // both the pointer and the copy.
    const bool valide = image && image->IsOK() && image->Width() > 0 && image->Height() > 0;
    // The widget points at the caller's picture but paints from its own copy, so changed pixels
    // appear only after ShowImage is called again.
    m_pDib = valide ? image : nullptr;
    if (!valide)
        m_Copie = QImage();
    else if (!CopieDansLaMeme(*image, m_Copie))
        m_Copie = DibToQImage(*image);
    // The rectangle is fitted to the widget's size at this moment and kept. Callers that compute
    // the placement themselves pass garderPlacement as true.
    if (valide && !garderPlacement)
        m_Placement = CRectInterieur(VersCRect(rect()), static_cast<int>(image->Width()),
                                     static_cast<int>(image->Height()), e_Place_Centre)
                          .m_Rect;
    update();
}

void CPhotoDialEx::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool image = !m_Copie.isNull() && !m_Placement.IsRectEmpty();
    if (image)
        painter.drawImage(VersQRect(m_Placement), m_Copie);
    // The picture's area is cut out of the region, so grey goes only around it and is not painted
    // over the picture.
    QRegion autour(rect());
    if (image)
        autour -= QRegion(VersQRect(m_Placement));
    for (const QRect& r : autour)
        painter.fillRect(r, GRIS);
}

CPhotoDialZoom::CPhotoDialZoom(unsigned templateId, unsigned outilsInitiaux, unsigned outilsPermis,
                               QWidget* owner)
    : CPhotoDialEx(templateId, owner), m_Etat(outilsInitiaux, outilsPermis)
{
    // Notices from the view state leave the widget as a Qt signal, with the same message and
    // parameters.
    m_Etat.Affecte_Avis([this](unsigned message, std::uintptr_t w, std::intptr_t l)
                        { emit Avis(message, static_cast<quintptr>(w), static_cast<qintptr>(l)); });
    // The tracker exists only when the rectangle tool is allowed, which is why the other methods
    // test m_Tracker before using it.
    if (outilsPermis & ZoomViewState::OUTIL_RECTANGLE)
    {
        m_Tracker = std::make_unique<CRectTrackerEx>();
        m_Tracker->Affecte_Avis(
            [this](std::uintptr_t w, std::intptr_t poignee)
            {
                // The selection is updated before the signal goes out, so a listener that calls
                // GetSelection gets the new rectangle.
                AjustementTracker(static_cast<int>(poignee));
                emit Avis(CRectTrackerEx::AVIS_AJUSTEMENT, static_cast<quintptr>(w),
                          static_cast<qintptr>(poignee));
            });
    }
    MetCurseur();
}

// The tracker moved: its rectangle becomes the selection, snapped, and follows the snapped edges.
void CPhotoDialZoom::AjustementTracker(int poignee)
{
    // If the client rectangle cannot be turned into a selection, the former selection is kept as
    // it was.
    const auto selection = m_Etat.SelectionDepuisClient(m_Tracker->GetRect(), poignee);
    if (!selection)
        return;
    // The selection is held in picture coordinates and the tracker in client coordinates. Both
    // come from the same result, so they stay in agreement.
    m_Selection = selection->image;
    m_Tracker->SetRect(selection->client);
}

void CPhotoDialZoom::PlaceTracker()
{
    // This runs at each repaint. During a drag the tracker leads and must not be put back, and
    // with an unchanged version the view has not moved, so there is nothing to do.
    if (!m_Tracker || m_Tracker->EstEnCours() || m_VersionTracker == m_Etat.Donne_Version())
        return;
    m_VersionTracker = m_Etat.Donne_Version();
    const CRect s = m_Selection;
    // An empty selection, or one that cannot be converted, leaves the tracker where it is.
    if (const auto client = m_Etat.ImageRectToClient(s); client && !s.IsRectEmpty())
        m_Tracker->SetRect(*client);
}

CRect CPhotoDialZoom::GetSelection() const
{
    CRect s = m_Selection;
    s.NormalizeRect();
    if (!EstImage())
        return s;
    CRect dedans;
    // The selection is clipped to the last pixel indexes. In a picture of 640 by 480, {-10, 20,
    // 700, 500} becomes {0, 20, 639, 479}. Without a picture the rectangle is returned unclipped.
    dedans.IntersectRect(s, {0, 0, m_Etat.Donne_Largeur() - 1, m_Etat.Donne_Hauteur() - 1});
    return dedans;
}

void CPhotoDialZoom::SetSelection(int l, int t, int r, int b, bool garderAspect)
{
    // The call has no effect unless the rectangle tool is the current one, so select the tool
    // first.
    if (!m_Tracker || m_Etat.Donne_OutilSeul() != ZoomViewState::OUTIL_RECTANGLE)
        return;
    m_Selection = {l, t, r, b};
    // The ratio held during later drags is that of the rectangle passed in.
    if (garderAspect)
        m_Tracker->FixeAspect(r - l, b - t);
    else
        m_Tracker->LibereAspect();
    // The view itself has not changed, so its version would make PlaceTracker return early. This
    // value stands for no known version and forces the tracker onto the new selection.
    m_VersionTracker = ~0u;
    PlaceTracker();
    update();
}

void CPhotoDialZoom::SetSelectionMinSize(int cx, int cy)
{
    if (m_Tracker)
        m_Tracker->Affecte_TailleMin(cx, cy);
}

void CPhotoDialZoom::SetTrackerRect(const CRect& rect)
{
    if (!m_Tracker)
        return;
    // The rectangle is in client coordinates and m_Selection does not change. At the next change
    // of view, PlaceTracker puts the tracker back on the selection if that is not empty.
    m_Tracker->SetRect(rect);
    update();
}

void CPhotoDialZoom::SetTrackerStyle(unsigned style)
{
    if (!m_Tracker || m_Etat.Donne_OutilSeul() != ZoomViewState::OUTIL_RECTANGLE)
        return;
    // What the former style drew goes as well as what the new one draws comes.
    const CRect avant = m_Tracker->Exterieur();
    m_Tracker->Affecte_Style(style);
    const CRect apres = m_Tracker->Exterieur();
    update(QRect(avant.left, avant.top, avant.Width(), avant.Height()));
    update(QRect(apres.left, apres.top, apres.Width(), apres.Height()));
}

void CPhotoDialZoom::PeintTracker(QPainter& painter) const
{
    if (!m_Tracker || m_Tracker->GetRect().IsRectEmpty())
        return;
    CRect r = m_Tracker->GetRect();
    r.NormalizeRect();
    const unsigned style = m_Tracker->Donne_Style();
    const QRect dedans(r.left, r.top, r.Width(), r.Height());
    painter.save();
    if (style & CRectTrackerEx::STYLE_HACHURE_DEDANS)
        painter.fillRect(dedans, QBrush(Qt::black, Qt::BDiagPattern));
    if (style & CRectTrackerEx::STYLE_BORD_HACHURE)
    {
        const CRect e = m_Tracker->Exterieur();
        // The hatched border is the outer rectangle minus the inner one, so the inside of the
        // selection stays visible.
        QPainterPath bord;
        bord.addRect(QRect(e.left, e.top, e.Width(), e.Height()));
        QPainterPath trou;
        trou.addRect(dedans);
        painter.fillPath(bord.subtracted(trou), QBrush(Qt::black, Qt::BDiagPattern));
    }
    if (style & (CRectTrackerEx::STYLE_TRAIT_PLEIN | CRectTrackerEx::STYLE_POINTILLE))
    {
        painter.setPen(
            QPen(Qt::black, 1, (style & CRectTrackerEx::STYLE_TRAIT_PLEIN) ? Qt::SolidLine : Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // With a pen 1 pixel wide, drawRect covers one column and one row more than its size. A
        // rectangle 100 wide is drawn with 99 so that the line stays inside it.
        painter.drawRect(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
    }
    // The loop relies on the hit values from HitTopLeft to HitLeft being consecutive. Handles with
    // an empty rectangle are skipped.
    for (int h = ZoomTracker::HitTopLeft; h <= ZoomTracker::HitLeft; ++h)
    {
        const CRect p = m_Tracker->PoigneeEx(static_cast<ZoomTracker::Hit>(h));
        if (!p.IsRectEmpty())
            painter.fillRect(QRect(p.left, p.top, p.Width(), p.Height()), Qt::black);
    }
    painter.restore();
}

CPhotoDialZoom::~CPhotoDialZoom() = default;

void CPhotoDialZoom::SetImage(CDib* image, bool garderVue, bool reinitialise)
{
    // The view's maths place the picture; the base keeps the picture and its copy.
    ShowImage(image, true);
    // Validity is read back from the base, which also refuses broken or empty pictures, not just
    // null. The width and height are read only when it accepted the picture; otherwise the state
    // is given 0 by 0.
    const bool valide = Donne_Image() != nullptr;
    m_Etat.SetImage(valide ? static_cast<int>(image->Width()) : 0,
                    valide ? static_cast<int>(image->Height()) : 0, VersCRect(rect()), garderVue,
                    reinitialise);
    update();
}

bool CPhotoDialZoom::SetZoom(double zoom)
{
    // The view is repainted whether or not the zoom was accepted; the caller learns which from the
    // result.
    const bool fait = m_Etat.SetZoom(zoom);
    update();
    return fait;
}

bool CPhotoDialZoom::SelectToolByKeys(unsigned touches)
{
    const bool fait = m_Etat.SelectToolByKeys(touches);
    MetCurseur();
    return fait;
}

void CPhotoDialZoom::Scroll(int dx, int dy)
{
    m_Etat.Scroll(dx, dy);
    update();
}

QPoint CPhotoDialZoom::ImageToClient(QPoint point) const
{
    const auto p = m_Etat.ImageToClient({point.x(), point.y()});
    // A failed conversion gives the point 0,0, which looks like a real position. Check
    // EstAffichable first, as the painting of the marks does.
    return p ? QPoint(p->x, p->y) : QPoint();
}

QPoint CPhotoDialZoom::ClientToImage(QPoint point) const
{
    const auto p = m_Etat.ClientToImage({point.x(), point.y()});
    return p ? QPoint(p->x, p->y) : QPoint();
}

void CPhotoDialZoom::Affecte_ModeOutil(int mode)
{
    m_Etat.Affecte_Outil(static_cast<unsigned>(mode));
    MetCurseur();
}

void CPhotoDialZoom::OnMouseWheel(unsigned flags, int delta, QPoint point)
{
    m_Etat.ZoomByWheel(flags, delta, {point.x(), point.y()});
    update();
}

unsigned CPhotoDialZoom::Touches(const QMouseEvent& event)
{
    unsigned touches = 0;
    // On a release event Qt no longer counts the released button in buttons(), so the state
    // receives only what is still held.
    if (event.buttons() & Qt::LeftButton)
        touches |= ZoomViewState::TOUCHE_BOUTON_GAUCHE;
    if (event.buttons() & Qt::RightButton)
        touches |= ZoomViewState::TOUCHE_BOUTON_DROIT;
    if (event.modifiers() & Qt::ShiftModifier)
        touches |= ZoomViewState::TOUCHE_MAJ;
    if (event.modifiers() & Qt::ControlModifier)
        touches |= ZoomViewState::TOUCHE_CTRL;
    return touches;
}

void CPhotoDialZoom::MetCurseur()
{
    // The switch takes the tool without its flags. The zoom tool needs a second look at the full
    // value, whose ZOOM_ARRIERE flag picks the other cursor.
    switch (m_Etat.Donne_OutilSeul())
    {
    case ZoomViewState::OUTIL_DEPLACEMENT:
        setCursor(Curseur(129, Qt::OpenHandCursor));
        break;
    case ZoomViewState::OUTIL_ZOOM:
        setCursor((m_Etat.Donne_Outil() & ZoomViewState::ZOOM_ARRIERE)
                      ? Curseur(134, Qt::PointingHandCursor)
                      : Curseur(133, Qt::PointingHandCursor));
        break;
    case ZoomViewState::OUTIL_MARQUE_A:
        setCursor(Curseur(135, Qt::CrossCursor));
        break;
    case ZoomViewState::OUTIL_MARQUE_B:
        setCursor(Curseur(290, Qt::CrossCursor));
        break;
    case ZoomViewState::OUTIL_RECTANGLE:
    case ZoomViewState::OUTIL_POINT:
        setCursor(Qt::CrossCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

void CPhotoDialZoom::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
    {
        // The view state gets the press before the tracker does, and the tool is then read again
        // because the press may have changed it.
        m_Etat.BoutonGaucheEnfonce({p.x(), p.y()}, Touches(*event));
        if (m_Tracker && m_Etat.Donne_OutilSeul() == ZoomViewState::OUTIL_RECTANGLE)
            m_HitTracker = m_Tracker->Commence({p.x(), p.y()}, m_TrackerInverse);
    }
    else if (event->button() == Qt::RightButton)
        m_Etat.BoutonDroitEnfonce({p.x(), p.y()}, Touches(*event));
    MetCurseur();
    update();
}

void CPhotoDialZoom::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    unsigned touches = Touches(*event);
    if (event->button() == Qt::LeftButton && m_Tracker && m_Tracker->EstEnCours())
    {
        // The drag is closed before the state hears of the release. The final rectangle is snapped
        // first, so whoever receives the click notice finds the selection up to date. The notice
        // carries the handle taken at the press and the size returned by Termine.
        const int taille = m_Tracker->Termine(ZoomViewState::SEUIL_CLIC);
        AjustementTracker(ZoomTracker::HitMiddle);
        emit Avis(ZoomViewState::AVIS_CLIC, static_cast<quintptr>(m_HitTracker), taille);
    }
    if (event->button() == Qt::LeftButton)
        m_Etat.BoutonGaucheRelache({p.x(), p.y()}, touches);
    else if (event->button() == Qt::RightButton)
        m_Etat.BoutonDroitRelache({p.x(), p.y()}, touches);
    MetCurseur();
    update();
}

void CPhotoDialZoom::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_Tracker && m_Tracker->EstEnCours())
    {
        // While the rectangle is being dragged the view state is not told of the move, so it does
        // not act on the same gesture.
        m_Tracker->Suit({p.x(), p.y()});
        update();
        return;
    }
    if (m_Tracker && m_Etat.Donne_OutilSeul() == ZoomViewState::OUTIL_RECTANGLE)
    {
        // The table is indexed by the hit value, so its order must follow the enumeration: four
        // corners, four sides, then the middle. HitNothing has no entry and is tested before the
        // lookup.
        static const Qt::CursorShape formes[] = {
            Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor,
            Qt::SizeBDiagCursor, Qt::SizeVerCursor,   Qt::SizeHorCursor,
            Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeAllCursor};
        const ZoomTracker::Hit hit = m_Tracker->HitTestEx({p.x(), p.y()});
        if (hit == ZoomTracker::HitNothing)
            MetCurseur();
        else
            setCursor(formes[hit]);
    }
    // Comparing versions avoids a repaint for each mouse move that leaves the view unchanged.
    const unsigned version = m_Etat.Donne_Version();
    m_Etat.Deplacement({p.x(), p.y()}, Touches(*event));
    if (m_Etat.Donne_Version() != version)
        update();
}

// In a page that zooms its views with the wheel, the page takes it.
bool CPhotoDialZoom::RoueParLaPage() const
{
    // The search climbs through all the parents, since the page may be several levels up, and
    // accepts only a page that lists this very view.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
        if (auto* page = qobject_cast<CPropertyPageSizable*>(parent))
            for (IVueZoom* vue : page->m_vVuesZoom)
                if (vue == this)
                    return true;
    return false;
}

void CPhotoDialZoom::wheelEvent(QWheelEvent* event)
{
    if (RoueParLaPage())
    {
        // An ignored wheel event is passed on by Qt to the parent widget, which is how the page
        // comes to receive it.
        event->ignore();
        return;
    }
    const int delta = event->angleDelta().y();
    // A purely sideways wheel gives 0 and is accepted without zooming. No key flags are passed on
    // this path.
    if (delta != 0)
        OnMouseWheel(0, delta, event->position().toPoint());
    event->accept();
}

void CPhotoDialZoom::PeintImage(QPainter& painter)
{
    // The visible part of the picture is stretched onto the destination rectangle, and whatever
    // that leaves uncovered in the widget is filled with grey.
    const CRect d = m_Etat.Donne_Destination();
    const CRect v = m_Etat.Donne_Visible();
    const bool image = !Copie().isNull() && EstAffichable() && !d.IsRectEmpty();
    if (image)
        painter.drawImage(VersQRect(d), Copie(), VersQRect(v));
    QRegion autour(rect());
    if (image)
        autour -= QRegion(VersQRect(d));
    for (const QRect& r : autour)
        painter.fillRect(r, GRIS);
}

// The tracker is drawn whenever the selection tool is allowed, whatever the current tool.
void CPhotoDialZoom::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PeintImage(painter);
    // The tracker is placed between the picture and its own drawing, so after a zoom or a scroll
    // it appears at its new position in the same repaint.
    PlaceTracker();
    PeintTracker(painter);
}

CPhotoDialZoomScrollBars::CPhotoDialZoomScrollBars(unsigned templateId, unsigned outilsInitiaux,
                                                   unsigned outilsPermis, QWidget* owner)
    : CPhotoDialZoom(templateId, outilsInitiaux, outilsPermis, owner),
      m_BarreH(new QScrollBar(Qt::Horizontal, this)), m_BarreV(new QScrollBar(Qt::Vertical, this))
{
    SetControlId(*m_BarreH, ID_BARRE_H);
    SetControlId(*m_BarreV, ID_BARRE_V);
    // The bars stay hidden until SetImage receives a usable picture.
    m_BarreH->hide();
    m_BarreV->hide();
    // actionTriggered answers the user's actions on the bar and not setValue, so positions pushed
    // by MetBarresAJour do not come back as scroll orders.
    connect(m_BarreH, &QScrollBar::actionTriggered, this, [this](int action) { Action(true, action); });
    connect(m_BarreV, &QScrollBar::actionTriggered, this, [this](int action) { Action(false, action); });
}

void CPhotoDialZoomScrollBars::SetImage(CDib* image, bool garderVue, bool reinitialise)
{
    CPhotoDialZoom::SetImage(image, garderVue, reinitialise);
    const bool avecImage = EstImage();
    m_BarreH->setVisible(avecImage);
    m_BarreV->setVisible(avecImage);
    // The bars' thickness is handed to the state only when the view starts afresh; a kept view
    // keeps the layout it had.
    if (avecImage && !garderVue)
    {
        m_Etat.Affecte_Barres(m_BarreV->sizeHint().width(), m_BarreH->sizeHint().height());
        PlaceBarres();
    }
    MetBarresAJour();
}

void CPhotoDialZoomScrollBars::PlaceBarres()
{
    const CRect p = m_Etat.Donne_Placement();
    const int lv = m_BarreV->sizeHint().width();
    const int hh = m_BarreH->sizeHint().height();
    if (p.IsRectEmpty())
        return;
    m_BarreH->setGeometry(p.left, p.bottom - hh, p.Width(), hh);
    // The vertical bar stops above the horizontal one so that they do not overlap in the corner.
    // With a placement 300 high and a horizontal bar of 16, it is 284 high; a very low placement
    // gives 0 instead of a negative height.
    m_BarreV->setGeometry(p.right - lv, p.top, lv, std::max(0, p.Height() - hh));
}

// Win32 bars scroll over 1 .. W with a page: the last position is W - page + 1.
void CPhotoDialZoomScrollBars::MetBarresAJour()
{
    // This is called after each paint, so it does nothing unless the view has changed since the
    // last push.
    if (m_VersionPoussee == m_Etat.Donne_Version())
        return;
    m_VersionPoussee = m_Etat.Donne_Version();
    const auto pousse = [](QScrollBar* barre, const ZoomViewState::SBarre& b)
    {
        // Signals are blocked while range and value are set, so listeners of the bar are not told
        // of intermediate positions.
        const QSignalBlocker bloque(barre);
        // With a minimum of 1, a maximum of 1000 and a page of 200, the last position is 801. A
        // page larger than the whole range would give a value below the minimum, so the range then
        // shrinks to the minimum alone.
        barre->setRange(b.minimum, std::max(b.minimum, b.maximum - b.page + 1));
        barre->setPageStep(std::max(1, b.page));
        barre->setValue(b.position);
    };
    pousse(m_BarreH, m_Etat.BarreHorizontale());
    pousse(m_BarreV, m_Etat.BarreVerticale());
    PlaceBarres();
}

void CPhotoDialZoomScrollBars::Action(bool horizontale, int action)
{
    QScrollBar* barre = horizontale ? m_BarreH : m_BarreV;
    // Actions without a case of their own, such as a jump to either end, are sent as FIN.
    ZoomViewState::eCodeBarre code = ZoomViewState::FIN;
    switch (action)
    {
    case QAbstractSlider::SliderSingleStepSub:
        code = ZoomViewState::LIGNE_AVANT;
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        code = ZoomViewState::LIGNE_APRES;
        break;
    case QAbstractSlider::SliderPageStepSub:
        code = ZoomViewState::PAGE_AVANT;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        code = ZoomViewState::PAGE_APRES;
        break;
    case QAbstractSlider::SliderMove:
        code = ZoomViewState::SUIVI;
        break;
    default:
        break;
    }
    // Qt has already moved sliderPosition when this signal arrives, though value() is still the
    // old one. A result of 0 means nothing moved; otherwise the repaint also brings the bars up to
    // date.
    if (m_Etat.DeplacementBarre(horizontale, code, barre->sliderPosition()) != 0)
        update();
}

void CPhotoDialZoomScrollBars::paintEvent(QPaintEvent* event)
{
    CPhotoDialZoom::paintEvent(event);
    MetBarresAJour();
}

void CPhotoDialZoomScrollBars::resizeEvent(QResizeEvent* event)
{
    CPhotoDialZoom::resizeEvent(event);
    PlaceBarres();
}

CSmartDibZoomDial::CSmartDibZoomDial(CDibMesure* mesure, unsigned templateId, unsigned outilsInitiaux,
                                     unsigned outilsPermis, QWidget* owner)
    : CPhotoDialZoomScrollBars(templateId, outilsInitiaux, outilsPermis, owner), m_pMesure(mesure),
      m_Pont(std::make_unique<WindowBridge>(
          [this](const MSG& message)
          {
              // The bridge supplies the handle the platform timer needs, and its messages come
              // back here.
              if (message.message == WM_TIMER)
                  OnTimer(message.wParam);
          }))
{
    // Without tracking, Qt reports moves only while a button is held, and a mark could not follow
    // the free cursor.
    setMouseTracking(true);
}

CSmartDibZoomDial::~CSmartDibZoomDial()
{
    // The timer must stop here, while the bridge and its handle still exist; members are destroyed
    // after this body.
    if (m_TimerActif)
        platform::kill_timer(m_Pont->Handle(), TIMER_BORD);
}

bool CSmartDibZoomDial::MesureValide() const
{
    return m_pMesure && m_pMesure->EstDibOK();
}

void CSmartDibZoomDial::paintEvent(QPaintEvent* event)
{
    // The picture, the tracker and the bars are handled first, so the marks are drawn over the
    // picture.
    CPhotoDialZoomScrollBars::paintEvent(event);
    if (!MesureValide() || !EstAffichable())
        return;
    QPainter painter(this);
    for (int i = 0; i < m_pMesure->Donne_NbMarques(); ++i)
    {
        const CDibMark* marque = m_pMesure->Donne_Marque(i);
        if (!marque || !marque->EstVisible())
            continue;
        if (marque->Donne_Genre() == CDibMark::GENRE_RECTANGLE)
        {
            const CRect r = marque->Donne_Rect();
            if (const auto client = m_Etat.ImageRectToClient(r))
                CDibMark::DrawRect(painter, VersQRect(*client));
            continue;
        }
        const QPoint p = marque->Donne_Position();
        const QPoint a = ImageToClient(p);
        // The mark is drawn midway between its own point and the one diagonally before it. If
        // pixel 10 falls at 80 and pixel 9 at 72, it is centred on 76.
        const QPoint b = ImageToClient(p - QPoint(1, 1));
        marque->Draw(painter, (a + b) / 2);
    }
    CDibMarkPair& paire = m_pMesure->Donne_Paire();
    if (m_pMesure->EstPaireActive())
    {
        const QPoint premier = ImageToClient(paire.Donne_PositionMarque1());
        // While the pair is empty the second position has no meaning, so the first one is used for
        // both.
        const QPoint second = paire.EstVide() ? premier : ImageToClient(paire.Donne_PositionMarque2());
        m_pMesure->DrawMarks(painter, premier, second);
    }
}

// Qt redraws from the model, so the selection is brought up to date by a repaint.
void CSmartDibZoomDial::DrawSelection(bool)
{
    update();
}

void CSmartDibZoomDial::PasBord(QPoint point)
{
    // A step of 0,0 means that no border scrolling is wanted at this point, and the timer is
    // stopped.
    const CPoint pas = m_Etat.PasBord({point.x(), point.y()});
    if (pas == CPoint(0, 0))
    {
        if (m_TimerActif)
            platform::kill_timer(m_Pont->Handle(), TIMER_BORD);
        m_TimerActif = false;
        return;
    }
    // One step is made now and the timer asks for the next, so scrolling goes on even when the
    // mouse rests near the border.
    m_Etat.Scroll(pas.x, pas.y);
    m_TimerActif =
        platform::set_timer(m_Pont->Handle(), TIMER_BORD, std::chrono::milliseconds(DELAI_BORD_MS));
    update();
}

void CSmartDibZoomDial::OnTimer(std::uintptr_t id)
{
    if (id != TIMER_BORD)
        return;
    // Scrolling serves a mark still being placed. Once the pair is complete or inactive, or the
    // picture is gone, the timer has to end or the view would keep moving.
    if (!MesureValide() || !m_pMesure->EstPaireActive() || m_pMesure->Donne_Paire().EstComplet())
    {
        platform::kill_timer(m_Pont->Handle(), TIMER_BORD);
        m_TimerActif = false;
        return;
    }
    // The last hover point is used again, because no mouse event arrives while the cursor stands
    // still.
    PasBord(m_PointSurvol);
}

void CSmartDibZoomDial::Survol(QPoint point, unsigned)
{
    if (!MesureValide())
        return;
    CDibMarkPair& paire = m_pMesure->Donne_Paire();
    if (m_pMesure->EstPaireActive() && !paire.EstComplet())
    {
        // Kept before PasBord, which may start the timer that reads it.
        m_PointSurvol = point;
        PasBord(point);
        DrawSelection(false);
        // The conversion comes after the scroll, so the mark goes to the picture point now under
        // the cursor. Outside the convertible area the mark stays where it was.
        if (!paire.EstComplet())
            if (const auto image = m_Etat.ClientToImage({point.x(), point.y()}))
                m_pMesure->MoveCurrentMark(image->x, image->y);
        m_pMesure->OnMouseMoveImage();
        update();
    }
    else if (m_pMesure->EstZoneActive())
    {
        // A fixed zone stays in place, but the cursor information is still refreshed. This branch
        // is not reached while an unfinished pair is being placed.
        if (!m_pMesure->Donne_Zone().EstFixe())
            if (const auto image = m_Etat.ClientToImage({point.x(), point.y()}))
                m_pMesure->MoveZone(image->x, image->y);
        m_pMesure->OnCursorInfo();
        update();
    }
}

void CSmartDibZoomDial::mouseMoveEvent(QMouseEvent* event)
{
    // The base goes first, so a pan made by this move is already in the state when the hover point
    // is converted.
    CPhotoDialZoomScrollBars::mouseMoveEvent(event);
    Survol(event->position().toPoint(), Touches(*event));
}

void CSmartDibZoomDial::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing the right button with the mark A tool puts the pair back to state 0. It is done
    // before the base class handles the release, which may change the tool tested here.
    if (event->button() == Qt::RightButton && MesureValide() && m_pMesure->EstPaireActive() &&
        m_Etat.Donne_OutilSeul() == ZoomViewState::OUTIL_MARQUE_A)
    {
        DrawSelection(false);
        m_pMesure->Donne_Paire().Affecte_Etat(0);
    }
    CPhotoDialZoomScrollBars::mouseReleaseEvent(event);
}

void CSmartDibZoomDial::leaveEvent(QEvent* event)
{
    // Once the cursor has left, its last position must not keep the view scrolling.
    if (m_TimerActif)
        platform::kill_timer(m_Pont->Handle(), TIMER_BORD);
    m_TimerActif = false;
    CPhotoDialZoomScrollBars::leaveEvent(event);
}
