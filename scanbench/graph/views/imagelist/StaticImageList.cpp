/*
 * Shows a scrollable list of images beside two arrow buttons and three letter buttons. Qt events
 * are handed to m_Modele, which decides on capture, hover, scrolling and which timers should run;
 * painting then reads the zones and the composed picture back from it. Mouse handlers that can
 * change scrolling call SuitTimers to bring the two QTimers into line with the model, and their
 * ticks return through PasTimer. Button releases and double clicks can end in a signal to the
 * owner.
 */
#include "graph/imagelist/StaticImageList.h"

#include "graph/DibImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace
{

const QColor SURBRILLANCE(70, 130, 180);

QColor Eclaircie(const QColor& c)
{
    // The product is truncated, then capped: 100 becomes 120, while 230 would give 276 and stays
    // at 255.
    return QColor(std::min(255, static_cast<int>(c.red() * 1.2)),
                  std::min(255, static_cast<int>(c.green() * 1.2)),
                  std::min(255, static_cast<int>(c.blue() * 1.2)));
}

QRect VersQRect(const CRect& r)
{
    // Built from width and height because QRect::right() is left + width - 1, whereas CRect's
    // right edge is exclusive.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

CStaticImageList::CStaticImageList(QWidget* parent)
    : QWidget(parent), m_TimerBas(new QTimer(this)), m_TimerHaut(new QTimer(this))
{
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is held and hovering could not
    // light anything.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_TimerBas->setInterval(StaticImageListModel::PERIODE_TIMER_MS);
    m_TimerHaut->setInterval(StaticImageListModel::PERIODE_TIMER_MS);
    connect(m_TimerBas, &QTimer::timeout, this, [this] { PasTimer(StaticImageListModel::TIMER_BAS); });
    connect(m_TimerHaut, &QTimer::timeout, this, [this] { PasTimer(StaticImageListModel::TIMER_HAUT); });
}

CStaticImageList::~CStaticImageList() = default;

void CStaticImageList::SetImageMark(int i, bool marque)
{
    m_Modele.SetImageMark(i, marque);
    update();
}

void CStaticImageList::RemoveAllImages()
{
    m_Modele.RemoveAllImages();
    update();
}

const QTimer& CStaticImageList::Timer(int id) const
{
    // Any id other than TIMER_BAS gives the upward timer.
    return id == StaticImageListModel::TIMER_BAS ? *m_TimerBas : *m_TimerHaut;
}

void CStaticImageList::resizeEvent(QResizeEvent* event)
{
    m_Modele.Dimensionne(width(), height());
    QWidget::resizeEvent(event);
}

void CStaticImageList::DessineBouton(QPainter& painter, int zone)
{
    const QRect r = VersQRect(m_Modele.Zone(zone));
    const QColor face = palette().color(QPalette::Button);
    const QColor ombre = palette().color(QPalette::Dark);
    // Pressed implies lit, so a held button is drawn raised again once the pointer slides off it.
    const bool allume = m_Modele.Capture() && m_Modele.Survole(zone);
    const bool enfonce = allume && m_Modele.Enfonce();
    QColor trait = ombre;
    int decalage = 0;
    painter.setBrush(Qt::NoBrush);
    if (enfonce)
    {
        painter.fillRect(r, face);
        painter.setPen(SURBRILLANCE);
        // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle, so -3
        // leaves the same two-pixel margin as +2 does at the top left.
        painter.drawRect(r.adjusted(2, 2, -3, -3));
        painter.fillRect(r.adjusted(3, 3, -3, -3), Qt::white);
        trait = SURBRILLANCE;
        decalage = 1;
    }
    else
    {
        painter.fillRect(r, allume ? Eclaircie(face) : face);
        painter.setPen(ombre);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.setPen(QPen(trait, 2));
    const int cx = r.center().x() + decalage;
    // When pressed, the letters shrink by one pixel on each side, whereas the arrows shift one
    // pixel right and down.
    const int gauche = r.left() + 4 + decalage;
    const int droite = r.right() - 4 - decalage;
    const int haut = r.top() + 4 + decalage;
    const int bas = r.bottom() - 4 - decalage;
    const int milieu = (haut + bas) / 2;
    QPolygon trace;
    switch (zone)
    {
    case StaticImageListModel::ZoneFlecheBas:
        // The first point is repeated at the end because drawPolyline does not close the shape.
        trace << QPoint(cx - 16, r.top() + 8 + decalage) << QPoint(cx, r.bottom() - 8 + decalage)
              << QPoint(cx + 16, r.top() + 8 + decalage) << QPoint(cx - 16, r.top() + 8 + decalage);
        break;
    case StaticImageListModel::ZoneFlecheHaut:
        trace << QPoint(cx - 16, r.bottom() - 9 + decalage) << QPoint(cx, r.top() + 7 + decalage)
              << QPoint(cx + 16, r.bottom() - 9 + decalage) << QPoint(cx - 16, r.bottom() - 9 + decalage);
        break;
    case StaticImageListModel::ZoneZ:
        trace << QPoint(gauche, haut) << QPoint(droite, haut) << QPoint(gauche, bas) << QPoint(droite, bas);
        break;
    case StaticImageListModel::ZoneR:
        trace << QPoint(gauche, bas) << QPoint(gauche, haut) << QPoint(droite, haut) << QPoint(droite, milieu)
              << QPoint(gauche, milieu) << QPoint(droite, bas);
        break;
    case StaticImageListModel::ZoneM:
        trace << QPoint(gauche, bas) << QPoint(gauche, haut) << QPoint((gauche + droite) / 2, milieu)
              << QPoint(droite, haut) << QPoint(droite, bas);
        break;
    default:
        break;
    }
    painter.drawPolyline(trace);
}

void CStaticImageList::paintEvent(QPaintEvent*)
{
    QImage image(size(), QImage::Format_RGB32);
    // A widget with zero width or height gives a null image, on which nothing can be painted.
    if (image.isNull())
        return;
    image.fill(palette().color(QPalette::Button));
    {
        // The inner scope ends this painter before the finished image is copied to the widget in
        // one draw.
        QPainter painter(&image);
        for (int zone :
             {StaticImageListModel::ZoneFlecheBas, StaticImageListModel::ZoneFlecheHaut,
              StaticImageListModel::ZoneZ, StaticImageListModel::ZoneR, StaticImageListModel::ZoneM})
            DessineBouton(painter, zone);
        if (m_Modele.PreparePourVue())
        {
            const CRect vue = m_Modele.Zone(StaticImageListModel::ZoneVue);
            const QImage composee = DibToQImage(*m_Modele.Composee());
            // With a 900-row picture, a 400-row view and first visible row 250, rows 250 to 649
            // are drawn.
            const int hauteur = std::min(vue.Height(), composee.height());
            painter.drawImage(QPoint(vue.left, vue.top), composee,
                              QRect(0, m_Modele.PremiereLigneVisible(), composee.width(), hauteur));
        }
    }
    QPainter(this).drawImage(0, 0, image);
}

void CStaticImageList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Remembered before the move so that focus is taken only when capture begins, not on every
    // move.
    const bool avaitCapture = m_Modele.Capture();
    if (m_Modele.OnMouseMove(p.x(), p.y()))
        update();
    if (!avaitCapture && m_Modele.Capture())
        setFocus(Qt::MouseFocusReason);
    SuitTimers();
}

void CStaticImageList::leaveEvent(QEvent* event)
{
    // Leaving the control releases it: nothing stays lit.
    if (m_Modele.Capture() && m_Modele.OnMouseMove(-1, -1))
        update();
    SuitTimers();
    QWidget::leaveEvent(event);
}

void CStaticImageList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    m_Modele.OnLButtonDown(p.x(), p.y());
    SuitTimers();
    update();
}

void CStaticImageList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    const bool m = m_Modele.OnLButtonUp(p.x(), p.y());
    SuitTimers();
    update();
    // Emitted last, once the model, timers and repaint request are settled, so a connected slot
    // sees a consistent widget.
    if (m)
        emit boutonMClicked();
}

void CStaticImageList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // Qt sends the second press of a double click here instead of to mousePressEvent; a negative
    // result means no image was hit.
    const int item = m_Modele.OnLButtonDblClk(p.x(), p.y());
    if (item >= 0)
        emit imageDoubleClicked(item);
}

void CStaticImageList::wheelEvent(QWheelEvent* event)
{
    bool moved = false;
    m_Modele.OnMouseWheel(event->angleDelta().y(), &moved);
    if (moved)
        update();
    // Accepted even when nothing moved, so that a parent does not scroll once the list reaches its
    // end.
    event->accept();
}

// A timer already running is left alone, because QTimer::start would restart its interval and
// frequent mouse moves could keep postponing the tick.
void CStaticImageList::SuitTimers()
{
    for (auto [id, timer] : {std::pair{StaticImageListModel::TIMER_BAS, m_TimerBas},
                             std::pair{StaticImageListModel::TIMER_HAUT, m_TimerHaut}})
    {
        if (m_Modele.TimerActif(id) && !timer->isActive())
            timer->start();
        else if (!m_Modele.TimerActif(id) && timer->isActive())
            timer->stop();
    }
}

void CStaticImageList::PasTimer(int id)
{
    // Comparing positions avoids a repaint when the tick did not scroll.
    const int avant = m_Modele.Donne_Position();
    m_Modele.OnTimer(id);
    SuitTimers();
    if (m_Modele.Donne_Position() != avant)
        update();
}
