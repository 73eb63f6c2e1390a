/*
 * Shows a preview of an image above or beside a scrolling strip of the same image, with the user's
 * frames drawn over it. Geometry, hit testing and the action in progress live in m_Modele. The
 * widget hands it mouse, wheel and timer events, then gives the returned redraw flag to Suit,
 * which brings the timer and the cursor in line with the model. Layout is tried at each paint
 * until it succeeds, and the two images resampled at that moment serve the later paints.
 */
#include "graph/CustomFramer.h"

#include "graph/DibImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

namespace
{

QColor Couleur(CustomFramerModel::Plume plume)
{
    switch (plume)
    {
    case CustomFramerModel::PlumeCadre:
        return QColor(0, 255, 0);
    case CustomFramerModel::PlumeSurvol:
        return QColor(255, 255, 0);
    case CustomFramerModel::PlumeEdition:
    default:
        return QColor(255, 0, 0);
    }
}

// A width of 0 makes a cosmetic pen in Qt, one pixel wide whatever the painter's transform.
QPen Plume1(const QColor& colour)
{
    QPen pen(colour);
    pen.setWidth(0);
    return pen;
}

QRect VersQRect(const CRect& r)
{
    // Passing sizes rather than corners matters, since QRect counts its right edge as inside: left
    // 10 and right 30 become a width of 20, whose last column is 29.
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// The image resampled to a size, as a paintable picture.
QImage Reechantillonnee(const CDib& source, int largeur, int hauteur)
{
    if (largeur <= 0 || hauteur <= 0)
        return {};
    // Resampling changes the picture in place, so it runs on a copy. Dispose needs the source
    // intact for its second call.
    CDib copie(source);
    copie.Reechantillonne(largeur, hauteur);
    return DibToQImage(copie);
}

} // namespace

CCustomFramer::CCustomFramer(std::unique_ptr<CDib> image, std::uint32_t longueurMin,
                             std::uint32_t longueurMax, QWidget* parent)
    : QWidget(parent), m_Source(std::move(image)), m_Modele(longueurMin, longueurMax),
      m_Timer(new QTimer(this))
{
    // Qt no longer erases the background with this attribute, so every paint has to cover the
    // whole widget. The fill in Compose does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves would arrive only while a button is down and hovering would show
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_Timer->setInterval(CustomFramerModel::PERIODE_DEFILEMENT_MS);
    connect(m_Timer, &QTimer::timeout, this, &CCustomFramer::PasTimer);
}

CCustomFramer::~CCustomFramer() = default;

void CCustomFramer::Donne_Cadres(std::vector<CadreBande>& list) const
{
    list = m_Modele.Donne_Cadres();
}

// Returns at once when the layout is already made or the image is unusable. A failed layout is
// simply tried again at the next paint, while a successful one keeps the size the widget had then.
void CCustomFramer::Dispose()
{
    if (m_Modele.EstDispose() || !m_Source || !m_Source->IsOK())
        return;
    if (!m_Modele.Disposition(width(), height(), m_Source->Width(), m_Source->Height()))
        return;
    // Resampled once: each paint only copies them.
    const CRect apercu = m_Modele.Donne_Apercu();
    m_Apercu = Reechantillonnee(*m_Source, apercu.Width(), apercu.Height());
    m_Bande =
        Reechantillonnee(*m_Source, m_Modele.Donne_LargeurImageBande(), m_Modele.Donne_HauteurImageBande());
}

void CCustomFramer::paintEvent(QPaintEvent*)
{
    Dispose();
    // Everything is composed off screen and copied in one go, which avoids flicker. A widget of
    // zero size gives a null image and nothing is drawn.
    QImage picture(size(), QImage::Format_RGB32);
    if (picture.isNull())
        return;
    Compose(picture);
    QPainter(this).drawImage(0, 0, picture);
}

void CCustomFramer::Compose(QImage& picture)
{
    const QPalette& colours = palette();
    picture.fill(colours.color(QPalette::Button));
    if (!m_Modele.EstDispose())
        return;
    QPainter painter(&picture);
    const CRect apercu = m_Modele.Donne_Apercu();
    const CRect bande = m_Modele.Donne_ZoneBande();
    painter.drawImage(apercu.left, apercu.top, m_Apercu);
    // Only the visible part of the strip is copied. With a scroll of 100 and a zone 600 wide,
    // columns 100 to 699 are shown.
    painter.drawImage(QPoint(bande.left, bande.top), m_Bande,
                      QRect(m_Modele.Donne_Defilement(), 0, bande.Width(), bande.Height()));

    // Each number is compared with both the hovered zone and the current action, so 3 and 4 must
    // match the model's values for the left and right arrows.
    const struct
    {
        CRect zone;
        const std::vector<CPoint>* fleche;
        int numero;
    } fleches[] = {{m_Modele.Donne_ZoneFlecheGauche(), &m_Modele.Donne_FlecheGauche(), 3},
                   {m_Modele.Donne_ZoneFlecheDroite(), &m_Modele.Donne_FlecheDroite(), 4}};
    for (const auto& f : fleches)
    {
        QColor fond = colours.color(QPalette::Button);
        QColor trait = colours.color(QPalette::Dark);
        CRect r = f.zone;
        const bool survol = m_Modele.Donne_ZoneSurvol() == f.numero;
        // The pressed look needs the pointer still over the arrow being held. Each side moves in
        // by one pixel, so a 20-pixel button is drawn 18 wide.
        if (survol && m_Modele.Donne_Action() == f.numero)
        {
            fond = Qt::white;
            trait = colours.color(QPalette::Highlight);
            r = CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
        }
        else if (survol && m_Modele.Donne_Action() == CustomFramerModel::ActionAucune)
        {
            fond = Qt::white;
        }
        painter.fillRect(VersQRect(r), fond);
        painter.setPen(Plume1(trait));
        // A one-pixel outline falls one pixel beyond the rectangle's width and height, hence the
        // adjustment that keeps it on the filled area.
        painter.drawRect(VersQRect(r).adjusted(0, 0, -1, -1));
        QPolygon contour;
        // Arrow points are relative to the full zone, not to the shrunken r, so the arrow stays
        // still when the button is pressed.
        for (const CPoint& p : *f.fleche)
            contour << QPoint(f.zone.left + p.x, f.zone.top + p.y);
        painter.drawPolyline(contour);
    }

    const CustomFramerModel::Trace trace = m_Modele.Dessin();
    for (const auto& [cadre, plume] : trace.cadres)
    {
        painter.setPen(Plume1(Couleur(plume)));
        for (const auto& ligne : m_Modele.DessineCadre(cadre))
            painter.drawLine(ligne.a.x, ligne.a.y, ligne.b.x, ligne.b.y);
    }
    if (trace.ligneSurvol)
    {
        painter.setPen(Plume1(Couleur(CustomFramerModel::PlumeSurvol)));
        // Two adjacent lines make a mark two pixels wide: an xSurvol of 50 fills columns 50 and
        // 51.
        for (int dx = 0; dx < 2; ++dx)
            painter.drawLine(trace.xSurvol + dx, bande.top, trace.xSurvol + dx, bande.bottom);
    }

    CRect fenetre = m_Modele.Donne_FenetreVisible();
    painter.setPen(Plume1(QColor(0, 0, 255)));
    painter.setBrush(Qt::NoBrush);
    // Two nested outlines form a thicker border, with two more pixels of margin above and below
    // than at the sides. For a 100 x 40 window the first one measures 102 x 46.
    for (int marge = 1; marge <= 2; ++marge)
    {
        const QRect r(fenetre.left - marge, fenetre.top - marge - 2, fenetre.Width() + 2 * marge,
                      fenetre.Height() + 2 * (marge + 2));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

// Has to follow each event given to the model, since any of them may change the timer or cursor it
// wants. The timer is started only when stopped: calling start on a running QTimer restarts its
// interval, and steady mouse moves would hold back the next tick.
void CCustomFramer::Suit(bool redessin)
{
    if (m_Modele.TimerActif() && !m_Timer->isActive())
        m_Timer->start();
    else if (!m_Modele.TimerActif() && m_Timer->isActive())
        m_Timer->stop();
    switch (m_Modele.Donne_Curseur())
    {
    case CustomFramerModel::CurseurTailleEO:
        setCursor(Qt::SizeHorCursor);
        break;
    case CustomFramerModel::CurseurMain:
        setCursor(Qt::PointingHandCursor);
        break;
    default:
        unsetCursor();
        break;
    }
    if (redessin)
        update();
}

void CCustomFramer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Read before the model handles the move, so the focus depends on whether an action was
    // already running when the move arrived.
    const bool idle = m_Modele.Donne_Action() == CustomFramerModel::ActionAucune;
    const bool redessin = m_Modele.OnMouseMove(0, p.x(), p.y());
    if (idle && m_Modele.Donne_ZoneSurvol() == CustomFramerModel::ZoneBande)
        setFocus(Qt::MouseFocusReason);
    Suit(redessin);
}

void CCustomFramer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    Suit(m_Modele.OnLButtonDown(0, p.x(), p.y()));
}

void CCustomFramer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    Suit(m_Modele.OnLButtonUp(0, p.x(), p.y()));
}

void CCustomFramer::wheelEvent(QWheelEvent* event)
{
    Suit(m_Modele.OnMouseWheel(static_cast<short>(event->angleDelta().y())));
    // Accepting the event keeps the wheel from also scrolling a parent widget.
    event->accept();
}

void CCustomFramer::leaveEvent(QEvent* event)
{
    // Outside the control the pointer is over no zone.
    if (m_Modele.Donne_Action() == CustomFramerModel::ActionAucune)
        Suit(m_Modele.OnMouseMove(0, -1, -1));
    QWidget::leaveEvent(event);
}

// Going through Suit lets a tick stop the timer as soon as the model no longer wants it.
void CCustomFramer::PasTimer()
{
    Suit(m_Modele.OnTimer(CustomFramerModel::TIMER_DEFILEMENT));
}
