/*
 * Holds one picture as a 32-bit image and draws it into a rectangle, in place, centred or
 * stretched, optionally greyed, with one colour clear, or with an embossed disabled look. SetImage
 * converts a pixmap or icon once; each Draw has Prepare build an altered copy, then positions and
 * clips it. The stored picture is never altered by drawing, but Prepare may settle the transparent
 * colour, which then lasts until SetImage or SetTransparentColor replaces it.
 */
#include "shell/QzmImage.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

namespace
{

QRgb Gris(QRgb colour)
{
    // The weights add up to 100, so white stays 255; pure green gives 59 * 255 / 100 = 150.
    const int grey = (30 * qRed(colour) + 59 * qGreen(colour) + 11 * qBlue(colour)) / 100;
    return qRgba(grey, grey, grey, qAlpha(colour));
}

// The colour as it is compared, whatever its alpha.
QRgb Opaque(QRgb colour)
{
    return colour | 0xff000000;
}

} // namespace

bool CQzmImage::SetImage(Image image, unsigned flags)
{
    const bool given = !std::holds_alternative<std::monostate>(image);
    const unsigned kind = flags & (IMAGE_ICONE | IMAGE_BITMAP);
    // A picture needs exactly one of the two kind flags. The test comes before any member changes,
    // so a refused call keeps the old picture; an empty variant passes and clears it.
    if (given && (kind == 0 || kind == (IMAGE_ICONE | IMAGE_BITMAP)))
        return false;
    m_Source = QImage();
    m_Taille = QSize();
    // The colour belongs to the old picture, so SetTransparentColor has to be called after
    // SetImage, not before.
    m_Transparent = COULEUR_INCONNUE;
    if (const auto* pixmap = std::get_if<QPixmap>(&image))
    {
        m_Source = pixmap->toImage();
    }
    else if (const auto* icon = std::get_if<QIcon>(&image))
    {
        const QList<QSize> sizes = icon->availableSizes();
        // An icon may report no sizes; 32 x 32 is then requested.
        const QSize size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
        m_Source = icon->pixmap(size).toImage();
    }
    // Prepare reads the lines as QRgb values, which needs this four-byte format.
    m_Source = m_Source.convertToFormat(QImage::Format_ARGB32);
    m_Taille = m_Source.size();
    m_Drapeaux = flags;
    return true;
}

QRgb CQzmImage::SetTransparentColor(QRgb colour)
{
    const QRgb previous = m_Transparent;
    m_Transparent = colour;
    return previous;
}

QImage CQzmImage::Prepare(unsigned drawFlags, const QPalette& palette)
{
    // Shares the pixels until scanLine() detaches the copy, so m_Source keeps its own.
    QImage image = m_Source;
    const bool transparent = drawFlags & DESSIN_TRANSPARENT;
    // With no colour chosen, the top left pixel is taken as background. It is stored in the
    // member, so later draws reuse it.
    if ((transparent || (drawFlags & DESSIN_INACTIF)) && m_Transparent == COULEUR_INCONNUE && !image.isNull())
        m_Transparent = Opaque(image.pixel(0, 0));
    const QRgb cle = Opaque(m_Transparent);
    if (drawFlags & DESSIN_GRIS)
    {
        for (int y = 0; y < image.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            // Pixels of the transparent colour are left ungreyed, or the next pass would no longer
            // recognise them: magenta would have become grey 104.
            for (int x = 0; x < image.width(); ++x)
                if (!(transparent && Opaque(line[x]) == cle))
                    line[x] = Gris(line[x]);
        }
    }
    if (transparent)
    {
        for (int y = 0; y < image.height(); ++y)
        {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (Opaque(line[x]) == cle)
                    line[x] = 0;
        }
    }
    if (drawFlags & DESSIN_INACTIF)
    {
        // A monochrome copy: the background colour clear, everything else
        // painted in the highlight colour a pixel down and right, then in the
        // shadow colour in place.
        const QColor light = palette.color(QPalette::Light);
        const QColor shadow = palette.color(QPalette::Dark);
        QImage mask(image.size(), QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        // The mask ends up with only two values, zero and opaque black, so the loops below can
        // test a pixel for non-zero.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0 && Opaque(image.pixel(x, y)) != cle)
                    mask.setPixel(x, y, 0xff000000);
        // One pixel larger each way to hold the shifted highlight: a 16 x 16 picture gives 17 x
        // 17.
        QImage result(image.width() + 1, image.height() + 1, QImage::Format_ARGB32);
        result.fill(Qt::transparent);
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.pixel(x, y))
                    result.setPixel(x + 1, y + 1, light.rgb());
        // Drawn second, so the shadow covers the highlight wherever the two overlap.
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (mask.pixel(x, y))
                    result.setPixel(x, y, shadow.rgb());
        image = result;
    }
    return image;
}

void CQzmImage::Draw(QPainter& painter, int x, int y, int width, int height, unsigned drawFlags)
{
    // A picture that isn't null has a width and height above zero, so the divisions below are
    // sound.
    if (m_Source.isNull() || width <= 0 || height <= 0)
        return;
    m_DrapeauxDessin = drawFlags;
    const QPalette palette = QApplication::palette();
    const QImage image = Prepare(drawFlags, palette);
    const QRect cadre(x, y, width, height);
    painter.save();
    // Intersecting keeps whatever clip the caller had set; restore() brings that clip and the
    // render hint back.
    painter.setClipRect(cadre, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (drawFlags & DESSIN_ETIRE)
    {
        // The image's own pixels stretched, any disabled shadow with them.
        const double sx = double(width) / m_Taille.width();
        // The scale comes from the picture's own size, not the prepared image's. A 16-pixel
        // picture in a 32-pixel frame scales by 2, and its 17-pixel disabled form becomes 34 wide,
        // the excess being clipped.
        const double sy = double(height) / m_Taille.height();
        painter.drawImage(QRectF(x, y, image.width() * sx, image.height() * sy), image,
                          QRectF(0, 0, image.width(), image.height()));
    }
    else
    {
        QPoint origine(x, y);
        // Also uses the picture's own size, so the disabled look doesn't shift it. A picture
        // larger than the frame gets a negative offset and is cut on both sides.
        if (drawFlags & DESSIN_CENTRE)
            origine += QPoint((width - m_Taille.width()) / 2, (height - m_Taille.height()) / 2);
        painter.drawImage(origine, image);
    }
    painter.restore();
}
