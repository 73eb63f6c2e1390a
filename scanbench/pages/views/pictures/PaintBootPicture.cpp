// Paints the Boot page's picture: the scanner with a film strip going in.
//   paint_boot_picture OUTPUT_FOLDER   writes OUTPUT_FOLDER/bitmaps/195.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// Draws a fixed 200 by 150 picture with Qt and saves it as a PNG under the folder named by the
// single argument. The sky, scanner body, tilted film strip and caption are painted in that order,
// each over the earlier ones. The exit code is 2 for a wrong argument count, 1 when the folder
// cannot be made or the image cannot be written, and 0 on success.
int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QDir dossier(QString::fromLocal8Bit(argv[1]));
    if (!dossier.mkpath("bitmaps"))
        return 1;

    // A new QImage holds undefined pixels; the gradient fill over the whole rectangle gives each
    // one a value.
    QImage image(200, 150, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ciel(0, 0, 0, 150);
    ciel.setColorAt(0, QColor(40, 70, 120));
    ciel.setColorAt(1, QColor(170, 200, 230));
    p.fillRect(image.rect(), ciel);

    // The scanner's body and its slot.
    QPainterPath corps;
    corps.addRoundedRect(QRectF(30, 55, 140, 60), 8, 8);
    p.fillPath(corps, QColor(225, 225, 220));
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.drawPath(corps);
    p.fillRect(QRectF(45, 75, 110, 8), QColor(30, 30, 30));
    p.setBrush(QColor(60, 200, 90));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(155, 102), 4, 4);

    // A film strip with its perforations and frames, entering the slot.
    p.save();
    // Moves the origin to the strip's centre, so the tilt turns the strip about its own middle;
    // restore() undoes both.
    p.translate(100, 40);
    p.rotate(-8);
    p.fillRect(QRectF(-60, -14, 120, 28), QColor(70, 45, 25));
    p.setBrush(QColor(240, 230, 210));
    for (int x = -56; x < 60; x += 10)
    {
        p.drawRect(QRectF(x, -12, 5, 3));
        p.drawRect(QRectF(x, 9, 5, 3));
    }
    p.setBrush(QColor(250, 170, 60));
    // Three frames, at x = -54, -18 and 18, 32 wide with gaps of 4.
    for (int x = -54; x < 50; x += 36)
        p.drawRect(QRectF(x, -7, 32, 14));
    p.restore();

    p.setPen(QColor(40, 40, 60));
    QFont police = p.font();
    police.setBold(true);
    police.setPixelSize(16);
    p.setFont(police);
    p.drawText(QRectF(30, 118, 140, 24), Qt::AlignCenter, "TQ4400");
    // The painter must let go of the image before it is saved.
    p.end();
    return image.save(dossier.filePath("bitmaps/195.png")) ? 0 : 1;
}
