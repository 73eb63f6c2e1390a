#pragma once

#include "platform/geometry.h"
#include "platform/win_types.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform
{

// A device-independent bitmap as a drawing call reads it: the fields of its
// BITMAPINFOHEADER that matter, its palette (RGBQUAD entries: blue, green,
// red, 0) and its rows, each padded to four bytes.
struct DibImage
{
    int width = 0;
    int height = 0;   // above 0: bottom-up rows; below 0: top-down rows
    int bitCount = 0; // 1, 4, 8, 24 or 32 (BI_RGB layouts)
    const BYTE* palette = nullptr;
    int paletteCount = 0;
    const BYTE* bits = nullptr;
    std::size_t bitsSize = 0; // bytes readable at bits; rows beyond it are refused

    // Bytes of one row: width x bitCount bits rounded up to four bytes.
    std::size_t stride() const;
    // True when the fields describe a bitmap that bits and palette can hold.
    bool valid() const;
};

struct FontSpec
{
    int height = 16; // cell height in pixels
    int weight = 400;
    std::string face;
};

// What a bitmap needs from a device context to draw itself and be drawn on.
// Coordinates are device pixels with (0, 0) at the top left; rectangles
// exclude their right and bottom edges; colours are COLORREF (0x00BBGGRR).
class DrawingSurface
{
  public:
    virtual ~DrawingSurface() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    // StretchDIBits with COLORONCOLOR and SRCCOPY: source is in the image's
    // coordinates as Win32 takes them (for a bottom-up image its top counts
    // rows up from the bottom row). A negative width or height mirrors.
    // False when the image is not valid.
    virtual bool stretchDib(const Rect& destination, const Rect& source, const DibImage& image) = 0;

    // StretchBlt from another surface with a raster operation (SRCCOPY, SRCPAINT,
    // SRCAND, SRCINVERT, NOTSRCCOPY, BLACKNESS, WHITENESS); false for others.
    virtual bool stretchBlit(const Rect& destination, const DrawingSurface& from, const Rect& source,
                             DWORD rasterOperation) = 0;

    // GetDIBits: the surface's pixels into bits laid out as format describes
    // (its bits and bitsSize are ignored); palette formats take the nearest entry.
    virtual bool readDib(const DibImage& format, BYTE* bits, std::size_t bitsSize) const = 0;

    // CLR_INVALID outside the surface.
    virtual COLORREF getPixel(int x, int y) const = 0;
    // Returns the colour set, or CLR_INVALID outside the surface.
    virtual COLORREF setPixel(int x, int y, COLORREF colour) = 0;

    // MoveTo/LineTo: the end point is not drawn.
    virtual void line(Point from, Point to, COLORREF colour) = 0;
    virtual void polyline(std::span<const Point> points, COLORREF colour) = 0;
    virtual void fillRect(const Rect& rect, COLORREF colour) = 0;
    virtual void frameRect(const Rect& rect, COLORREF colour) = 0;
    // The ellipse inscribed in bounds; filled when fill is given.
    virtual void ellipse(const Rect& bounds, COLORREF outline, std::optional<COLORREF> fill) = 0;

    virtual void selectFont(const FontSpec& font) = 0;
    virtual Size textExtent(std::string_view text) const = 0;
    // TextOut with a transparent background: (x, y) is the top left of the text.
    virtual void textOut(int x, int y, std::string_view text, COLORREF colour) = 0;
};

} // namespace platform
