/*
 * Exchanges text and images with Qt's clipboard, text as UTF-8 and images as packed DIBs, that is,
 * BMP files without their file header. setDib puts that header back and lets Qt's BMP reader
 * decode the result; dib() has Qt write a BMP and cuts the header off. Without an application
 * object or usable data the setters return false and the getters an empty optional.
 */
#include "shell/QtClipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <cstring>

namespace
{

constexpr std::size_t kFileHeader = 14;

std::uint32_t Lit32(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    // Copied byte by byte because the offset need not be aligned. Nothing checks the range here:
    // the caller must know that the bytes exist.
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::uint16_t Lit16(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 2);
    return value;
}

// Where the pixels start in a packed DIB: after the header, the bit masks and the palette.
std::size_t DebutPixels(const std::vector<std::uint8_t>& dib)
{
    // The reads below reach as far as byte 35, which is why setDib tests the length before
    // calling.
    const std::uint32_t header = Lit32(dib, 0);
    const std::uint16_t bits = Lit16(dib, 14);
    const std::uint32_t compression = Lit32(dib, 16);
    std::uint32_t colours = Lit32(dib, 32);
    // A count of zero means a full palette at these depths: 8 bits give 256 entries, or 1024
    // bytes, so after a 40-byte header the pixels start at 1064.
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    // The three 4-byte masks follow only the basic header; larger headers hold them inside,
    // already counted in their size.
    std::size_t masks = (header == platform::kDibHeaderSize && compression == 3) ? 12 : 0;
    return header + masks + static_cast<std::size_t>(colours) * 4;
}

QClipboard* Presse()
{
    return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

bool QtClipboard::setDib(std::vector<std::uint8_t> packedDib)
{
    QClipboard* clipboard = Presse();
    if (!clipboard || packedDib.size() < platform::kDibHeaderSize)
        return false;
    const std::size_t offset = kFileHeader + DebutPixels(packedDib);
    // The offset must fit the 32-bit field written below, and the pixels may not start beyond the
    // end of the data.
    if (offset > 0xFFFFFFFFu || offset - kFileHeader > packedDib.size())
        return false;
    // Filled with zeros, so the fields not written below stay zero. The total size goes at byte 2
    // and the start of the pixels at byte 10.
    QByteArray file(static_cast<qsizetype>(kFileHeader), '\0');
    file[0] = 'B';
    file[1] = 'M';
    const auto total = static_cast<std::uint32_t>(kFileHeader + packedDib.size());
    const auto start = static_cast<std::uint32_t>(offset);
    std::memcpy(file.data() + 2, &total, 4);
    std::memcpy(file.data() + 10, &start, 4);
    file.append(reinterpret_cast<const char*>(packedDib.data()), static_cast<qsizetype>(packedDib.size()));
    // Decoded before the clipboard is cleared: a DIB that Qt can't read leaves the old contents in
    // place.
    const QImage image = QImage::fromData(file, "BMP");
    if (image.isNull())
        return false;
    clipboard->clear();
    clipboard->setImage(image);
    return true;
}

std::optional<std::vector<std::uint8_t>> QtClipboard::dib() const
{
    QClipboard* clipboard = Presse();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasImage())
        return std::nullopt;
    // This format has no alpha channel, so any transparency is lost in the DIB.
    const QImage image = clipboard->image().convertToFormat(QImage::Format_RGB888);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "BMP") || file.size() <= static_cast<qsizetype>(kFileHeader))
        return std::nullopt;
    return std::vector<std::uint8_t>(file.begin() + static_cast<qsizetype>(kFileHeader), file.end());
}

bool QtClipboard::setText(std::string text)
{
    QClipboard* clipboard = Presse();
    if (!clipboard)
        return false;
    clipboard->clear();
    // The length is passed explicitly, so a null character inside the text doesn't cut it short.
    clipboard->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    return true;
}

std::optional<std::string> QtClipboard::text() const
{
    QClipboard* clipboard = Presse();
    const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return clipboard->text().toStdString();
}

void QtClipboard::clear()
{
    if (QClipboard* clipboard = Presse())
        clipboard->clear();
}
