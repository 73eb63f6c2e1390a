#pragma once

#include "platform/Rect.h"

#include <QIcon>
#include <QPixmap>
#include <QPoint>

#include <array>
#include <cstdint>

class CDib;
class QPainter;

// A mark placed on a measured image: a bitmap or a 32 x 32 icon from the
// resources, or a rectangle. It keeps the three bytes of the pixel under it.
class CDibMark
{
  public:
    enum eGenre
    {
        GENRE_BITMAP = 0,
        GENRE_ICONE = 1,
        GENRE_RECTANGLE = 2,
    };

    // Where the marks' pictures live among the program's resources.
    static QString CheminRessource(int resourceId, bool icon);

    CDibMark(int resourceId, bool icon, CDib* image);
    CDibMark(int left, int top, int right, int bottom);
    CDibMark(const CDibMark& other);
    CDibMark& operator=(const CDibMark& other);

    void Reinitialise();
    bool Charge(int resourceId, bool icon);
    void Affecte_Rect(int left, int top, int right, int bottom);
    void Affecte_Dib(CDib* image) { m_Image = image; }
    // Makes the mark visible there; with an image, clamps into it and reads
    // the pixel. False when the image is not valid or the pixel cannot be read.
    bool Affecte_Position(int x, int y);
    // (-1, -1): none; the mark's picture is then centred on its position.
    void Affecte_PointChaud(int x, int y) { m_PointChaud = QPoint(x, y); }
    QPoint Donne_Position() const { return m_Position; }
    bool EstVisible() const { return m_Visible; }
    void Affecte_Visible(bool visible) { m_Visible = visible; }
    int Donne_Genre() const { return m_Genre; }
    const CRect& Donne_Rect() const { return m_Rect; }
    // The pixel's bytes in the image's memory order (blue, green, red).
    const std::array<std::uint8_t, 3>& Donne_Couleur() const { return m_Couleur; }

    void Draw(QPainter& painter, QPoint point) const;
    static void DrawRect(QPainter& painter, const QRect& rect);

  private:
    std::array<std::uint8_t, 3> m_Couleur{};
    CDib* m_Image = nullptr;
    bool m_Visible = false;
    QPoint m_Position;
    QPoint m_PointChaud{-1, -1};
    int m_Genre = GENRE_BITMAP;
    int m_IdRessource = 0;
    QPixmap m_Bitmap;
    QIcon m_Icone;
    CRect m_Rect;
};
