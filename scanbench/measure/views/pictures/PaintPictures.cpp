// Paints the measurement tools' icons and cursors as 32 x 32 PNG files:
// paint_measure_pictures FOLDER writes FOLDER/icons/<id>.png and FOLDER/cursors/<id>.png.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>

namespace
{

using Dessin = std::function<void(QPainter&)>;

// Two shafts cross at (16, 16) with a triangle at each end. Pen and brush are the caller's; Ecrit
// hands over solid black ones, which fill the heads.
void Fleches(QPainter& p)
{
    p.drawLine(16, 3, 16, 29);
    p.drawLine(3, 16, 29, 16);
    // A tuple holds the tip, then the two corners behind it, 5 pixels back and 4 to either side:
    // the top tip (16, 3) has (12, 8) and (20, 8).
    for (const auto& [a, b, c] : {std::tuple{QPoint(16, 3), QPoint(12, 8), QPoint(20, 8)},
                                  std::tuple{QPoint(16, 29), QPoint(12, 24), QPoint(20, 24)},
                                  std::tuple{QPoint(3, 16), QPoint(8, 12), QPoint(8, 20)},
                                  std::tuple{QPoint(29, 16), QPoint(24, 12), QPoint(24, 20)}})
    {
        const QPoint pointe[] = {a, b, c};
        p.drawPolygon(pointe, 3);
    }
}

// A positive signe adds the upright stroke that turns the minus into a plus. The caller must clear
// the brush first, or the lens is filled with Ecrit's black and hides the sign.
void Loupe(QPainter& p, int signe)
{
    p.drawEllipse(QPoint(13, 13), 9, 9);
    p.drawLine(20, 20, 29, 29);
    p.drawLine(9, 13, 17, 13);
    if (signe > 0)
        p.drawLine(13, 9, 13, 17);
}

// The narrow pen goes over the wide one, so a thin rim of bord stays on both sides of the arms and
// the cross shows on light and dark pictures alike. The painter keeps the last pen set here.
void Croix(QPainter& p, const QColor& trait, const QColor& bord)
{
    p.setPen(QPen(bord, 4));
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
    p.setPen(QPen(trait, 2));
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
}

// The arms stop at 12 and start again at 20, leaving the aimed point (16, 16) uncovered. No pen is
// set here, so an icon can call it twice with different pens to get an outline.
void Viseur(QPainter& p)
{
    p.drawLine(16, 1, 16, 12);
    p.drawLine(16, 20, 16, 31);
    p.drawLine(1, 16, 12, 16);
    p.drawLine(20, 16, 31, 16);
}

// An arrow from the centre towards (dx, dy), one of the four directions.
void Fleche(QPainter& p, int dx, int dy)
{
    const QPoint pointe(16 + 13 * dx, 16 + 13 * dy);
    const QPoint base(16 - 11 * dx, 16 - 11 * dy);
    p.setPen(QPen(Qt::black, 4));
    // The shaft ends 6 pixels short of the tip, inside the 9 pixel head, so its thick pen does not
    // blunt the point.
    p.drawLine(base, pointe - QPoint(6 * dx, 6 * dy));
    // Swapping dx and dy gives a vector across the arrow only while one of them is 0. Up, (0, -1),
    // gives (-7, 0); with the tip at (16, 3) the head's corners are (9, 12) and (23, 12).
    const QPoint cote(7 * dy, 7 * dx);
    const QPoint arriere = pointe - QPoint(9 * dx, 9 * dy);
    const QPoint triangle[] = {pointe, arriere + cote, arriere - cote};
    p.setPen(QPen(Qt::black, 1));
    p.drawPolygon(triangle, 3);
}

// The LED/CCD example: three bands stacked, the line of each at one column,
// as the bands look once lined up.
void ExempleBandes(QPainter& p, int w, int h)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor fonds[] = {QColor(200, 200, 200), QColor(150, 150, 150), QColor(200, 200, 200)};
    for (int i = 0; i < 3; ++i)
    {
        // A height that divides by 3 leaves no transparent rows: 96 gives bands of 32 starting at
        // 0, 32 and 64.
        const QRect bande(0, i * h / 3, w, h / 3);
        p.fillRect(bande, fonds[i]);
        p.fillRect(QRect(w / 2 - 1, bande.top(), 3, bande.height()), Qt::black);
    }
    p.setPen(QPen(Qt::white, 1));
    p.drawLine(0, h / 3, w, h / 3);
    p.drawLine(0, 2 * h / 3, w, 2 * h / 3);
}

// The barcode lens example: a strip of DX code between its top and bottom
// edges, a cross on each edge where the operator puts it.
void ExempleCodeBarre(QPainter& p, int w, int h)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 0, w, h), QColor(200, 200, 200));
    const int haut = h / 3;
    const int bas = 2 * h / 3;
    // Even entries are dark bars, odd ones the gaps between them. The count must stay even, or
    // bars and gaps would swap roles each time the list starts again.
    const int largeurs[] = {2, 4, 2, 6, 4, 2, 2, 4, 6, 2, 4, 4};
    int x = 4;
    for (int i = 0; x < w - 4; ++i)
    {
        const int l = largeurs[i % 12];
        if (i % 2 == 0)
            p.fillRect(QRect(x, haut, std::min(l, w - 4 - x), bas - haut), QColor(40, 40, 40));
        x += l;
    }
    p.setRenderHint(QPainter::Antialiasing);
    for (const auto& [y, trait, bord] : {std::tuple{haut, QColor(Qt::white), QColor(Qt::black)},
                                         std::tuple{bas, QColor(Qt::black), QColor(Qt::white)}})
    {
        p.save();
        // At half size the centre (16, 16) of the cross falls at (8, 8), so moving back by 8 puts
        // it exactly on the edge: at (49, 26) and (49, 52) for a 98 x 78 picture.
        p.translate(w / 2 - 8, y - 8);
        p.scale(0.5, 0.5);
        Croix(p, trait, bord);
        p.restore();
    }
}

bool Ecrit(const QString& dossier, int id, const Dessin& dessin, int w = 32, int h = 32)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is saved. Each picture starts with a
        // new painter, so a drawing may leave its pen and brush changed without touching the next
        // one.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::black);
        dessin(p);
    }
    return image.save(QStringLiteral("%1/%2.png").arg(dossier).arg(id), "PNG");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: paint_measure_pictures FOLDER\n");
        return 1;
    }
    const QString racine = QString::fromLocal8Bit(argv[1]);
    const QString icones = racine + "/icons";
    const QString curseurs = racine + "/cursors";
    const QString bitmaps = racine + "/bitmaps";
    if (!QDir().mkpath(icones) || !QDir().mkpath(curseurs) || !QDir().mkpath(bitmaps))
        return 1;
    const QColor bleu(0, 64, 192);
    const std::pair<int, Dessin> tableIcones[] = {
        {205, [](QPainter& p) { Fleches(p); }},
        {206,
         [](QPainter& p)
         {
             p.setBrush(Qt::NoBrush);
             Loupe(p, 1);
         }},
        {222,
         [](QPainter& p)
         {
             // A wide white pass under the thin red one leaves a light outline, which keeps the
             // sight visible on dark pictures.
             p.setPen(QPen(Qt::white, 3));
             Viseur(p);
             p.setPen(QPen(Qt::red, 1));
             Viseur(p);
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPoint(16, 16), 4, 4);
         }},
        {224,
         [bleu](QPainter& p)
         {
             p.setPen(QPen(bleu, 2));
             p.drawLine(4, 24, 28, 8);
             p.setBrush(bleu);
             p.drawEllipse(QPoint(4, 24), 3, 3);
             p.drawEllipse(QPoint(28, 8), 3, 3);
         }},
        {255,
         [](QPainter& p)
         {
             p.setBrush(Qt::NoBrush);
             // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock:
             // the arc runs from the top round the left to the right, and the arrowhead at the top
             // points into the open quarter.
             p.drawArc(QRect(5, 5, 22, 22), 90 * 16, 270 * 16);
             p.setBrush(Qt::black);
             const QPoint pointe[] = {QPoint(16, 1), QPoint(22, 5), QPoint(16, 10)};
             p.drawPolygon(pointe, 3);
         }},
        {288,
         [](QPainter& p)
         {
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(Qt::white, 3));
             p.drawRect(9, 9, 14, 14);
             p.setPen(QPen(Qt::magenta, 1));
             p.drawRect(9, 9, 14, 14);
             p.drawPoint(16, 16);
         }},
        // The inverse colour: a disc half black, half white.
        {289,
         [](QPainter& p)
         {
             p.setPen(QPen(Qt::black, 1));
             p.setBrush(Qt::white);
             p.drawEllipse(QRect(6, 6, 20, 20));
             p.setBrush(Qt::black);
             // Starting at the top and turning counterclockwise by 180 degrees blackens the left
             // half.
             p.drawPie(QRect(6, 6, 20, 20), 90 * 16, 180 * 16);
         }},
        {218, [](QPainter& p) { Croix(p, Qt::black, Qt::white); }},
        {219, [](QPainter& p) { Croix(p, Qt::white, Qt::black); }},
        {215, [](QPainter& p) { Croix(p, Qt::red, Qt::white); }},
        {221, [](QPainter& p) { Croix(p, Qt::green, Qt::black); }},
        {201, [](QPainter& p) { Fleche(p, 0, -1); }},
        {202, [](QPainter& p) { Fleche(p, 0, 1); }},
        {203, [](QPainter& p) { Fleche(p, -1, 0); }},
        {204, [](QPainter& p) { Fleche(p, 1, 0); }},
        {220,
         [](QPainter& p)
         {
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPoint(16, 16), 10, 10);
             p.setBrush(Qt::black);
             p.drawEllipse(QPoint(16, 16), 3, 3);
         }},
    };
    const std::pair<int, Dessin> tableCurseurs[] = {
        {129, [](QPainter& p) { Fleches(p); }},
        {133,
         [](QPainter& p)
         {
             p.setBrush(Qt::NoBrush);
             Loupe(p, 1);
         }},
        {134,
         [](QPainter& p)
         {
             p.setBrush(Qt::NoBrush);
             Loupe(p, -1);
         }},
        {135,
         [](QPainter& p)
         {
             p.setPen(QPen(Qt::black, 1));
             Viseur(p);
         }},
        {290,
         [](QPainter& p)
         {
             p.setPen(QPen(Qt::black, 1));
             Viseur(p);
             p.setBrush(Qt::NoBrush);
             p.drawRect(13, 13, 6, 6);
         }},
    };
    for (const auto& [id, dessin] : tableIcones)
        if (!Ecrit(icones, id, dessin))
            return 1;
    for (const auto& [id, dessin] : tableCurseurs)
        if (!Ecrit(curseurs, id, dessin))
            return 1;
    // The size is given twice, to the drawing and to the image, and both must agree or the bands
    // are cut off or leave a transparent border.
    if (!Ecrit(
            bitmaps, 227, [](QPainter& p) { ExempleBandes(p, 140, 96); }, 140, 96))
        return 1;
    // This number is the BITMAP_EXEMPLE of CDibMesureCodeBarLensDialog, so the two must change
    // together.
    if (!Ecrit(
            bitmaps, 226, [](QPainter& p) { ExempleCodeBarre(p, 98, 78); }, 98, 78))
        return 1;
    return 0;
}
