// Paints the measurement tools' icons and cursors as 32 x 32 PNG files:
// paint_measure_pictures FOLDER writes FOLDER/icons/<id>.png and FOLDER/cursors/<id>.png.

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>
#include <tuple>
#include <utility>

namespace
{

using Dessin = std::function<void(QPainter&)>;

void Fleches(QPainter& p)
{
    p.drawLine(16, 3, 16, 29);
    p.drawLine(3, 16, 29, 16);
    for (const auto& [a, b, c] : {std::tuple{QPoint(16, 3), QPoint(12, 8), QPoint(20, 8)},
                                  std::tuple{QPoint(16, 29), QPoint(12, 24), QPoint(20, 24)},
                                  std::tuple{QPoint(3, 16), QPoint(8, 12), QPoint(8, 20)},
                                  std::tuple{QPoint(29, 16), QPoint(24, 12), QPoint(24, 20)}})
    {
        const QPoint pointe[] = {a, b, c};
        p.drawPolygon(pointe, 3);
    }
}

void Loupe(QPainter& p, int signe)
{
    p.drawEllipse(QPoint(13, 13), 9, 9);
    p.drawLine(20, 20, 29, 29);
    p.drawLine(9, 13, 17, 13);
    if (signe > 0)
        p.drawLine(13, 9, 13, 17);
}

void Croix(QPainter& p, const QColor& trait, const QColor& bord)
{
    p.setPen(QPen(bord, 4));
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
    p.setPen(QPen(trait, 2));
    p.drawLine(16, 2, 16, 30);
    p.drawLine(2, 16, 30, 16);
}

void Viseur(QPainter& p)
{
    p.drawLine(16, 1, 16, 12);
    p.drawLine(16, 20, 16, 31);
    p.drawLine(1, 16, 12, 16);
    p.drawLine(20, 16, 31, 16);
}

bool Ecrit(const QString& dossier, int id, const Dessin& dessin)
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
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
    if (!QDir().mkpath(icones) || !QDir().mkpath(curseurs))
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
        {218, [](QPainter& p) { Croix(p, Qt::black, Qt::white); }},
        {219, [](QPainter& p) { Croix(p, Qt::white, Qt::black); }},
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
    return 0;
}
