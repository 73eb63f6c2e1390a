/*
 * Converts a CDib into a QImage that holds its own copy of the pixels, and returns a null image
 * when the picture is unusable or cannot be brought to 24 bits.
 */
#include "graph/DibImage.h"

#include <cstring>

QImage DibToQImage(const CDib& dib)
{
    if (!dib.IsOK() || dib.Width() <= 0 || dib.Height() <= 0)
        return {};
    CDib copy;
    const CDib* source = &dib;
    // Palette and 32-bit pictures go through a 24-bit copy.
    if (dib.BitCount() != 24)
    {
        copy = dib;
        if (copy.BitCount() == 8 || copy.BitCount() == 4 || copy.BitCount() == 1)
            copy.Couleur8Vers24();
        if (copy.BitCount() != 24)
            return {};
        source = &copy;
    }
    QImage image(source->Width(), source->Height(), QImage::Format_BGR888);
    if (image.isNull())
        return {};
    // Rows are copied one by one because padding may differ: 5 pixels take 15 bytes, while a
    // QImage row is aligned to 16.
    const std::size_t rowBytes = static_cast<std::size_t>(source->Width()) * 3;
    for (int y = 0; y < source->Height(); ++y)
        std::memcpy(image.scanLine(y), source->PixelPtrTopLeft(0, y), rowBytes);
    return image;
}
