/*
 * Paints and drives one button that can act as a push button, radio button, check box or colour
 * swatch, as m_Type tells. The mouse handlers keep the hover and pressed flags, and paintEvent
 * picks the drawing routine that reads them. A left release over the button changes m_Etat before
 * the base class announces the click, and a radio button then clears the other buttons of its id
 * range. Init gives that range, and the ids come from the ControlId property, so both must be set
 * before a group works.
 */
#include "shell/ColorButton.h"

#include "shell/ControlId.h"

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace
{

const QColor kAccent(70, 130, 180);

// A COLORREF holds red in its low byte, then green, then blue: 0x00FF8000 gives red 0, green 128,
// blue 255.
QColor DepuisColorref(COLORREF colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Win32 rectangles leave out their right and bottom edges.
QRect Rect(int left, int top, int right, int bottom)
{
    // QRect built from two points includes both corners, hence the 1 taken off: Rect(16, 5, 32,
    // 21) covers columns 16 to 31 and is 16 wide.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Draws a one pixel frame as four filled strips that lie inside rect and leave the painter's pen
// as it was. An empty rectangle draws nothing.
void Cadre(QPainter& painter, const QRect& rect, const QColor& colour)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

} // namespace

CColorButton::CColorButton(QWidget* parent) : QAbstractButton(parent)
{
    // With this attribute Qt repaints the widget when the mouse enters or leaves it.
    setAttribute(Qt::WA_Hover);
}

CColorButton::CColorButton(const QString& text, QWidget* parent) : CColorButton(parent)
{
    setText(text);
}

// Scales each component, drops the fraction and caps it at 255: with factor 1.2, 240 gives 288 and
// so 255; with 0.6, 101 gives 60. The alpha is not carried over, so the result is opaque.
QColor CColorButton::Multiplie(const QColor& colour, double factor)
{
    auto composante = [factor](int value) { return std::min(255, static_cast<int>(value * factor)); };
    return QColor(composante(colour.red()), composante(colour.green()), composante(colour.blue()));
}

// Both ends of the id range belong to the group, and the button becomes a radio button.
void CColorButton::Init(int firstId, int lastId)
{
    m_Type = TypeRadio;
    m_PremierId = firstId;
    m_DernierId = lastId;
}

void CColorButton::Affecte_Type(int type)
{
    m_Type = type;
    update();
}

// Changes the mark without emitting clicked, so DecocheGroupe can clear siblings without setting
// off their owners' handlers.
void CColorButton::Affecte_Etat(unsigned char state)
{
    m_Etat = state;
    update();
}

void CColorButton::Affecte_Couleur(COLORREF colour)
{
    // Giving a colour also turns the button into a swatch, whatever type it had.
    m_Type = TypeCouleur;
    m_Couleur = colour;
    update();
}

QSize CColorButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // A radio or check box draws its label right of the box, which takes a line's height.
    const int boite = m_Type == TypeRadio || m_Type == TypeCase ? metrics.height() + 6 : 0;
    // With a line height of 16 a check box adds 22 to the width, 46 in all beside the text. The
    // label starts at 40, which leaves 6 pixels on its right.
    return QSize(metrics.horizontalAdvance(text()) + 24 + boite, metrics.height() + 10);
}

void CColorButton::enterEvent(QEnterEvent* event)
{
    // The pressed flag is read afresh on entry: a drag that comes in with the left button down
    // shows pressed, and a flag left over from earlier is cleared when the button is up.
    m_Enfonce = QGuiApplication::mouseButtons() & Qt::LeftButton;
    m_Survole = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CColorButton::leaveEvent(QEvent* event)
{
    m_Survole = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CColorButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_Enfonce = true;
    QAbstractButton::mousePressEvent(event);
}

// A release outside the button leaves the state alone. A radio button that is already set stays
// set, while a check box toggles.
void CColorButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The state changes before the click is announced, as the owner reads it then.
    if (event->button() == Qt::LeftButton && hitButton(event->position().toPoint()))
    {
        if (m_Type == TypeRadio)
        {
            m_Etat = 1;
            DecocheGroupe();
        }
        else if (m_Type == TypeCase)
        {
            m_Etat = m_Etat ? 0 : 1;
        }
    }
    if (event->button() == Qt::LeftButton)
        m_Enfonce = false;
    update();
    QAbstractButton::mouseReleaseEvent(event);
}

// The group is made of the CColorButtons directly under the same parent whose id lies in the
// range. The sibling's type is not looked at, so unrelated buttons there need ids outside the
// range.
void CColorButton::DecocheGroupe()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    const auto siblings = parent->findChildren<CColorButton*>(Qt::FindDirectChildrenOnly);
    for (CColorButton* sibling : siblings)
    {
        const int id = ControlId(*sibling);
        if (sibling != this && id >= m_PremierId && id <= m_DernierId)
            sibling->Affecte_Etat(0);
    }
}

void CColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    // The type is tested before the enabled state, so DessineInactif is reached by the plain push
    // button alone.
    if (m_Type == TypeRadio || m_Type == TypeCase)
        DessineRadioOuCase(painter);
    else if (m_Type == TypeCouleur)
        DessineCouleur(painter);
    else if (!isEnabled())
        DessineInactif(painter);
    else
        DessinePoussoir(painter);
}

void CColorButton::DessineTexteCentre(QPainter& painter, const QColor& colour, QPoint offset)
{
    painter.setPen(colour);
    painter.drawText(rect().translated(offset), Qt::AlignCenter, text());
}

void CColorButton::DessinePoussoir(QPainter& painter)
{
    const QColor face = palette().color(QPalette::Button);
    const QRect r = rect();
    if (!m_Survole)
    {
        painter.fillRect(r, face);
        Cadre(painter, r, Qt::black);
    }
    else if (m_Enfonce)
    {
        // Pressed under the mouse: two rings in the face colour, then a white field framed in the
        // accent colour from the third pixel in.
        Cadre(painter, r, face);
        Cadre(painter, r.adjusted(1, 1, -1, -1), face);
        painter.fillRect(r.adjusted(2, 2, -2, -2), Qt::white);
        Cadre(painter, r.adjusted(2, 2, -2, -2), kAccent);
    }
    else
    {
        painter.fillRect(r, Multiplie(face, 1.2));
        Cadre(painter, r, Qt::black);
    }
    if (m_Enfonce)
    {
        DessineTexteCentre(painter, palette().color(QPalette::WindowText), QPoint(0, 0));
        return;
    }
    // The label is drawn twice, in the face colour and then one pixel up and left in the text
    // colour. The first copy shows as relief on the lighter hover background. A pressed label has
    // a single copy at offset 0, so it seems to move down and right.
    DessineTexteCentre(painter, face, QPoint(0, 0));
    DessineTexteCentre(painter, palette().color(QPalette::WindowText), QPoint(-1, -1));
}

void CColorButton::DessineInactif(QPainter& painter)
{
    const QColor face = palette().color(QPalette::Button);
    const QColor terne = Multiplie(face, 0.6);
    painter.fillRect(rect(), face);
    Cadre(painter, rect(), terne);
    DessineTexteCentre(painter, terne, QPoint(0, 0));
}

void CColorButton::DessineRadioOuCase(QPainter& painter)
{
    const QColor face = palette().color(QPalette::Button);
    const QRect r = rect();
    if (m_Survole)
    {
        painter.fillRect(r, Multiplie(face, 1.2));
        Cadre(painter, r, Qt::black);
    }
    else
    {
        painter.fillRect(r, face);
    }
    // The box is as high as a text line and centred vertically. With a line of 16 in a button 26
    // high, it covers columns 16 to 31 and rows 5 to 20, and the label starts at column 40.
    const int box = QFontMetrics(font()).height();
    const int top = (r.height() - box) / 2;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(box + 24, 0, std::max(0, r.width() - box - 24), r.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());

    const QRect carre = Rect(16, top, 16 + box, top + box);
    const QColor cadre = m_Survole ? kAccent : palette().color(QPalette::Dark);
    painter.fillRect(carre, m_Survole ? QColor(Qt::white) : face);
    Cadre(painter, carre, cadre);
    if (!m_Etat)
        return;
    if (m_Type == TypeCase)
    {
        // The check mark stays inside the box, clear of its frame by more than the pen's half width.
        const QRect dedans = carre.adjusted(3, 3, -3, -3);
        painter.setPen(QPen(cadre, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Left middle, bottom at a third, top right: for the box at columns 16 to 31 and rows 5 to
        // 20 the mark runs (19, 12), (22, 17), (28, 8).
        const QPoint points[] = {QPoint(dedans.left(), dedans.center().y()),
                                 QPoint(dedans.left() + dedans.width() / 3, dedans.bottom()),
                                 QPoint(dedans.right(), dedans.top())};
        painter.drawPolyline(points, 3);
    }
    else
    {
        // A set radio button shows a filled square, two pixels in from the box edge.
        painter.fillRect(carre.adjusted(2, 2, -2, -2), cadre);
    }
}

void CColorButton::DessineCouleur(QPainter& painter)
{
    // Both squares are placed from the width alone. For a width of 100 the margin is 10, the white
    // square behind covers 30 to 79 and the coloured one in front 10 to 59, on both axes.
    const int w = width();
    const int m = w / 10;
    const QColor couleur = DepuisColorref(m_Couleur);
    painter.fillRect(Rect(w - 2 * m - w / 2, w - 2 * m - w / 2, w - 2 * m, w - 2 * m), Qt::white);
    const QRect devant = Rect(m, m, m + w / 2, m + w / 2);
    if (!m_Survole)
    {
        painter.fillRect(devant, couleur);
        Cadre(painter, devant, Qt::black);
    }
    else if (!m_Enfonce)
    {
        painter.fillRect(devant, Multiplie(couleur, 1.2));
        Cadre(painter, devant, Qt::black);
    }
    else
    {
        painter.fillRect(devant, couleur);
    }
    if (m_Enfonce)
    {
        DessineTexteCentre(painter, palette().color(QPalette::WindowText), QPoint(0, 0));
        return;
    }
    DessineTexteCentre(painter, couleur, QPoint(0, 0));
    DessineTexteCentre(painter, palette().color(QPalette::WindowText), QPoint(-1, -1));
}
