/*
 * Holds a mark to be drawn over an image: a bitmap, an icon or a rectangle, as m_Genre tells.
 * Pictures are loaded from the Qt resources by id. Affecte_Position keeps the mark inside the
 * image and picks up the three bytes of the pixel there, while Draw places the picture around the
 * point its caller passes, not around m_Position. The image is held by pointer and shared between
 * copies, so it must outlive the marks that use it.
 */
#include "shell/DibMark.h"

#include "rasterlib/Dib.h"

#include <QPainter>

#include <algorithm>

// Icon 130 gives ":/tq/icons/130.png", and bitmap 130 gives ":/tq/bitmaps/130.png".
QString CDibMark::CheminRessource(int resourceId, bool icon)
{
    return QStringLiteral(":/tq/%1/%2.png")
        .arg(icon ? QStringLiteral("icons") : QStringLiteral("bitmaps"))
        .arg(resourceId);
}

CDibMark::CDibMark(int resourceId, bool icon, CDib* image)
{
    Reinitialise();
    m_Genre = icon ? GENRE_ICONE : GENRE_BITMAP;
    Charge(resourceId, icon);
    Affecte_Dib(image);
}

CDibMark::CDibMark(int left, int top, int right, int bottom)
{
    Reinitialise();
    Affecte_Rect(left, top, right, bottom);
}

CDibMark::CDibMark(const CDibMark& other)
{
    // The assignment does not set every member, m_Couleur among them, so the reset gives those a
    // known value first.
    Reinitialise();
    *this = other;
}

CDibMark& CDibMark::operator=(const CDibMark& other)
{
    if (this == &other)
        return *this;
    m_Image = other.m_Image;
    m_Visible = other.m_Visible;
    m_Position = other.m_Position;
    m_PointChaud = other.m_PointChaud;
    m_Genre = other.m_Genre;
    // A rectangle copies its corners. A picture is loaded again from its resource id, which also
    // sets m_IdRessource.
    if (m_Genre == GENRE_RECTANGLE)
        m_Rect = other.m_Rect;
    else
        Charge(other.m_IdRessource, m_Genre == GENRE_ICONE);
    return *this;
}

void CDibMark::Reinitialise()
{
    m_Rect = CRect();
    m_Visible = false;
    m_Image = nullptr;
    m_Position = QPoint(0, 0);
    // (-1, -1) stands for no hot spot, and Draw then centres the picture on the point.
    m_PointChaud = QPoint(-1, -1);
    m_Icone = QIcon();
    m_Couleur = {};
}

bool CDibMark::Charge(int resourceId, bool icon)
{
    m_Genre = icon ? GENRE_ICONE : GENRE_BITMAP;
    m_IdRessource = resourceId;
    if (icon)
    {
        m_Icone = QIcon(CheminRessource(resourceId, true));
        return !m_Icone.isNull();
    }
    m_Bitmap = QPixmap(CheminRessource(resourceId, false));
    return !m_Bitmap.isNull();
}

void CDibMark::Affecte_Rect(int left, int top, int right, int bottom)
{
    // The corners may come in either order: (30, 5, 10, 20) is stored as (10, 5, 30, 20).
    m_Rect =
        CRect(std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom));
    m_Genre = GENRE_RECTANGLE;
}

// Without an image the position is taken as given. A false return means no colour was read, but
// the position and the visible flag have been set all the same.
bool CDibMark::Affecte_Position(int x, int y)
{
    m_Position = QPoint(x, y);
    m_Visible = true;
    if (!m_Image)
        return true;
    if (!m_Image->IsOK() || m_Image->Width() <= 0 || m_Image->Height() <= 0)
        return false;
    // In an image 100 wide, an x of 120 becomes 99 and an x of -5 becomes 0.
    m_Position.setX(std::clamp(x, 0, static_cast<int>(m_Image->Width()) - 1));
    m_Position.setY(std::clamp(y, 0, static_cast<int>(m_Image->Height()) - 1));
    // Three bytes from the pixel on: they must lie inside the pixel data.
    const long fin = m_Image->Pitch() * m_Image->Height();
    // The row is counted from the other end: y = 0 in an image of 50 rows asks for row 49.
    const long offset =
        m_Image->XOffset(m_Position.x()) + m_Image->YOffset(m_Image->Height() - m_Position.y() - 1);
    // If fin is 3000, an offset of 2997 passes and 2998 fails.
    if (offset < 0 || offset + 3 > fin)
        return false;
    const std::uint8_t* pixel = m_Image->PixelPtrTopLeft(m_Position.x(), m_Position.y());
    std::copy(pixel, pixel + 3, m_Couleur.begin());
    return true;
}

// The hot spot is the picture's pixel that lands on the point: with hot spot (4, 6) and point
// (100, 100), the corner is (96, 94). Without one, a 20 by 10 bitmap starts at (90, 95). A
// rectangle mark draws nothing here.
void CDibMark::Draw(QPainter& painter, QPoint point) const
{
    const bool chaud = m_PointChaud != QPoint(-1, -1);
    if (m_Genre == GENRE_BITMAP && !m_Bitmap.isNull())
    {
        const QPoint coin =
            chaud ? point - m_PointChaud : point - QPoint(m_Bitmap.width() / 2, m_Bitmap.height() / 2);
        painter.drawPixmap(coin, m_Bitmap);
    }
    else if (m_Genre == GENRE_ICONE && !m_Icone.isNull())
    {
        const QPoint coin = chaud ? point - m_PointChaud : point - QPoint(16, 16);
        painter.drawPixmap(coin, m_Icone.pixmap(32, 32));
    }
}

void CDibMark::DrawRect(QPainter& painter, const QRect& rect)
{
    if (rect.isEmpty())
        return;
    auto cadre = [&painter](const QRect& r, const QColor& colour)
    {
        if (r.width() < 1 || r.height() < 1)
            return;
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    };
    // The white frame lies two pixels inside the black one, with an untouched pixel between, so
    // the outline shows on dark and light ground. A rectangle less than 5 pixels wide or high gets
    // the black frame alone.
    cadre(rect, Qt::black);
    cadre(rect.adjusted(2, 2, -2, -2), Qt::white);
}
