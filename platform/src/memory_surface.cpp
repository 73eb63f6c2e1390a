/*
 * Draws in software into a top-down array of 32-bit pixels and converts to and from DIB pictures
 * of 1, 4, 8, 24 and 32 bits. Rows are filled lazily: row() gives a row its first contents, from
 * the attached picture or the background colour, so pixels must be reached through it and not
 * through m_pixels. Drawing widens a single band of drawn rows, which readDrawnRows uses to limit
 * what it copies out. An attached picture's bits are read only as rows are needed, so they must
 * stay readable until detachDib has fetched the rest.
 */
#include "platform/memory_surface.h"

#include "platform/gdi_constants.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace platform
{
namespace
{

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The two formats hold red and blue in opposite order: the COLORREF 0x000000FF, pure red, becomes
// 0xFFFF0000. The top byte of the input is dropped and the pixel is made opaque.
std::uint32_t to_bgra(COLORREF colour)
{
    return kOpaque | (static_cast<std::uint32_t>(GetRValue(colour)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(colour)) << 8) | GetBValue(colour);
}

COLORREF to_colorref(std::uint32_t bgra)
{
    return RGB(static_cast<BYTE>(bgra >> 16), static_cast<BYTE>(bgra >> 8), static_cast<BYTE>(bgra));
}

// Entries take four bytes each, stored blue, green, red and one unused byte, so entry 3 starts at
// byte 12. The range check matters because a picture may carry fewer colours than its bit depth
// can address.
COLORREF palette_colour(const DibImage& image, unsigned index)
{
    if (index >= static_cast<unsigned>(image.paletteCount))
        return 0;
    const BYTE* entry = image.palette + 4 * index;
    return RGB(entry[2], entry[1], entry[0]);
}

// A positive height means the bottom row comes first in memory: with height 10, visual row 0 is
// memory row 9, while with height -10 it is memory row 0.
int memory_row(const DibImage& image, int visualRow)
{
    int rows = std::abs(image.height);
    return image.height > 0 ? rows - 1 - visualRow : visualRow;
}

// Each palette entry as a surface pixel; an index past the palette reads black.
std::vector<std::uint32_t> palette_pixels(const DibImage& image)
{
    // The table is filled to the full range of the bit depth, 256 entries for 8 bits, so dib_bgra
    // can index it with any pixel value unchecked. It stays empty for 24 and 32 bits.
    std::vector<std::uint32_t> pixels;
    if (image.bitCount <= 8)
        for (unsigned i = 0; i < (1u << image.bitCount); ++i)
            pixels.push_back(to_bgra(palette_colour(image, i)));
    return pixels;
}

// Column x of a picture's memory row as a surface pixel.
std::uint32_t dib_bgra(const DibImage& image, const std::vector<std::uint32_t>& palette, const BYTE* row,
                       int x)
{
    switch (image.bitCount)
    {
    case 1:
        // The leftmost pixel sits in the highest bit: x = 10 is in byte 1, shifted down by 5.
        return palette[(row[x / 8] >> (7 - x % 8)) & 1];
    case 4:
        // Even columns use the high four bits and odd ones the low four, so x = 5 is the low half
        // of byte 2.
        return palette[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
    case 8:
        return palette[row[x]];
    case 24:
        return kOpaque | (static_cast<std::uint32_t>(row[3 * x + 2]) << 16) |
               (static_cast<std::uint32_t>(row[3 * x + 1]) << 8) | row[3 * x];
    // With a valid picture only 32 bits get here. The fourth byte is ignored and the pixel is made
    // opaque.
    default:
        return kOpaque | (static_cast<std::uint32_t>(row[4 * x + 2]) << 16) |
               (static_cast<std::uint32_t>(row[4 * x + 1]) << 8) | row[4 * x];
    }
}

// Compares by the sum of squared channel differences, at most 3 * 255 * 255 = 195075. Only a
// strictly smaller distance replaces the best, so among equal entries the lowest index wins.
unsigned nearest_index(const DibImage& format, COLORREF colour)
{
    unsigned best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (int i = 0; i < format.paletteCount; ++i)
    {
        COLORREF entry = palette_colour(format, static_cast<unsigned>(i));
        long dr = GetRValue(entry) - GetRValue(colour);
        long dg = GetGValue(entry) - GetGValue(colour);
        long db = GetBValue(entry) - GetBValue(colour);
        long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = static_cast<unsigned>(i);
        }
    }
    return best;
}

// A palette index into column x of a 1-, 4- or 8-bit memory row.
void put_palette_index(const DibImage& format, BYTE* row, int x, unsigned index)
{
    switch (format.bitCount)
    {
    case 1:
    {
        // For x = 10 the mask is 0x20 in byte 1; the seven neighbouring pixels in that byte keep
        // their values.
        BYTE mask = static_cast<BYTE>(0x80 >> (x % 8));
        row[x / 8] = static_cast<BYTE>(index ? row[x / 8] | mask : row[x / 8] & ~mask);
        break;
    }
    case 4:
    {
        BYTE& byte = row[x / 2];
        // Only one half of the byte is replaced. The index must be below 16, which holds for
        // nearest_index because valid() limits the palette size to the bit depth.
        byte = x % 2 ? static_cast<BYTE>((byte & 0xF0) | index)
                     : static_cast<BYTE>((byte & 0x0F) | (index << 4));
        break;
    }
    default:
        row[x] = static_cast<BYTE>(index);
        break;
    }
}

// One axis of a stretch: destination start and extent, source start and extent
// (extents may be negative to mirror), nearest-pixel sampling.
struct Axis
{
    int destStart, destCount, sourceStart, sourceCount;
    bool flip;

    Axis(int dest, int destExtent, int source, int sourceExtent)
    {
        // A negative extent is turned into a start and a positive count: start 10 with extent -4
        // covers pixels 6 to 9.
        destStart = destExtent < 0 ? dest + destExtent : dest;
        destCount = std::abs(destExtent);
        sourceStart = sourceExtent < 0 ? source + sourceExtent : source;
        sourceCount = std::abs(sourceExtent);
        // Mirroring both source and destination cancels out.
        flip = (destExtent < 0) != (sourceExtent < 0);
    }
    int sourceOf(int i) const
    {
        // Samples at the middle of each destination pixel: shrinking 4 to 2 picks source pixels 1
        // and 3, and growing 2 to 4 picks 0, 0, 1, 1. For i from 0 to destCount - 1 the result
        // stays inside the source extent. destCount must not be 0, and long long keeps the product
        // from overflowing.
        long long s = (2LL * i + 1) * sourceCount / (2LL * destCount);
        return sourceStart + static_cast<int>(flip ? sourceCount - 1 - s : s);
    }
};

// Keep this list in step with combine: an operation added here without a case there would act as a
// plain copy.
bool known_operation(DWORD rop)
{
    switch (rop)
    {
    case SRCCOPY:
    case SRCPAINT:
    case SRCAND:
    case SRCINVERT:
    case NOTSRCCOPY:
    case BLACKNESS:
    case WHITENESS:
        return true;
    default:
        return false;
    }
}

COLORREF combine(DWORD rop, COLORREF source, COLORREF dest)
{
    switch (rop)
    {
    case SRCPAINT:
        return source | dest;
    case SRCAND:
        return source & dest;
    case SRCINVERT:
        return (source ^ dest) & 0xFFFFFF;
    case NOTSRCCOPY:
        // Inverting also sets the unused top byte, so the result is cut to the 24 colour bits:
        // black 0x000000 gives 0xFFFFFF.
        return ~source & 0xFFFFFF;
    case BLACKNESS:
        return 0;
    case WHITENESS:
        return 0xFFFFFF;
    default:
        return source;
    }
}

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), so a two-byte sequence
// such as 0xC3 0xA9 counts once.
std::size_t code_points(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

// Rows are padded to a multiple of four bytes: 10 pixels of 24 bits are 240 bits, or 30 bytes, and
// take 32.
std::size_t DibImage::stride() const
{
    if (width <= 0 || bitCount <= 0)
        return 0;
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount) + 31) / 32) * 4;
}

bool DibImage::valid() const
{
    // The height is widened before abs because the smallest int has no positive counterpart. These
    // limits also make the later int use of abs(height) well defined.
    if (width <= 0 || height == 0 || width > (1 << 24) ||
        std::abs(static_cast<long long>(height)) > (1 << 24))
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return false;
    if (bitCount <= 8 && (!palette || paletteCount <= 0 || paletteCount > (1 << bitCount)))
        return false;
    // Dividing avoids a product that could overflow, and the checks above ensure that stride() is
    // not 0. With a stride of 32, 100 bytes hold 3 whole rows, so a height of 4 is refused.
    return bits && bitsSize / stride() >= static_cast<std::size_t>(std::abs(height));
}

// Negative sizes become 0. The pixels are left uninitialised, which is sound only because m_filled
// starts false for each row and row() writes a row before handing it out.
MemorySurface::MemorySurface(int width, int height, COLORREF background)
    : m_width(std::max(0, width)), m_height(std::max(0, height)), m_background(to_bgra(background)),
      m_pixels(std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(m_width) *
                                                               static_cast<std::size_t>(m_height))),
      m_filled(static_cast<std::size_t>(m_height), false)
{
}

// y must lie within the surface; callers clip first. Although const, this may write the pixel
// store and m_filled, so even a plain read can change them on first touch.
std::uint32_t* MemorySurface::row(int y) const
{
    std::uint32_t* pixels = m_pixels.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    if (!m_filled[static_cast<std::size_t>(y)])
    {
        if (m_source)
        {
            const BYTE* from =
                m_source->bits + m_source->stride() * static_cast<std::size_t>(memory_row(*m_source, y));
            for (int x = 0; x < m_width; ++x)
                pixels[x] = dib_bgra(*m_source, m_sourcePalette, from, x);
        }
        else
            std::fill(pixels, pixels + m_width, m_background);
        m_filled[static_cast<std::size_t>(y)] = true;
    }
    return pixels;
}

// A bottom above the top means an empty band. Otherwise the band grows to cover both ranges, so
// drawing rows 3 and 40 yields 3 to 40, untouched rows between them included.
void MemorySurface::markDrawn(int top, int bottom)
{
    if (m_drawnBottom < m_drawnTop)
    {
        m_drawnTop = top;
        m_drawnBottom = bottom;
        return;
    }
    m_drawnTop = std::min(m_drawnTop, top);
    m_drawnBottom = std::max(m_drawnBottom, bottom);
}

std::uint32_t MemorySurface::bgra(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return row(y)[x];
}

void MemorySurface::plot(int x, int y, COLORREF colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    row(y)[x] = to_bgra(colour);
    markDrawn(y, y);
}

// The invalid colour for points off the surface is what lets stretchBlit leave out source pixels
// that do not exist.
COLORREF MemorySurface::getPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    return to_colorref(bgra(x, y));
}

COLORREF MemorySurface::setPixel(int x, int y, COLORREF colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return CLR_INVALID;
    plot(x, y, colour);
    return colour & 0xFFFFFF;
}

// A picture of the surface's own size is only remembered, and row() decodes it on demand. Any
// other size is scaled in at once, because row() copies pixel for pixel. An invalid picture
// changes nothing.
void MemorySurface::attachDib(const DibImage& image)
{
    if (!image.valid())
        return;
    if (image.width != m_width || std::abs(image.height) != m_height)
    {
        stretchDib({0, 0, m_width, m_height}, {0, 0, image.width, std::abs(image.height)}, image);
        // The picture is the starting state, not drawing, so the band that stretchDib just marked
        // is emptied again.
        m_drawnBottom = m_drawnTop - 1;
        return;
    }
    m_source = image;
    m_sourcePalette = palette_pixels(image);
    // Forgetting which rows were filled discards earlier contents, and each row is decoded from
    // the new picture when next used.
    m_filled.assign(static_cast<std::size_t>(m_height), false);
    m_drawnBottom = m_drawnTop - 1;
}

void MemorySurface::detachDib()
{
    if (!m_source)
        return;
    // Rows nobody has touched are decoded now; once m_source is gone, row() would fill them with
    // the background instead.
    for (int y = 0; y < m_height; ++y)
        row(y);
    m_source.reset();
    m_sourcePalette.clear();
}

bool MemorySurface::drawnRows(int& first, int& last) const
{
    // With nothing drawn, first and last are left as the caller set them, which readDrawnRows
    // relies on.
    if (m_drawnBottom < m_drawnTop)
        return false;
    first = m_drawnTop;
    last = m_drawnBottom;
    return true;
}

// Returns false only for an invalid picture; empty or fully clipped rectangles count as success.
bool MemorySurface::stretchDib(const Rect& destination, const Rect& source, const DibImage& image)
{
    if (!image.valid())
        return false;
    int rows = std::abs(image.height);
    Axis across(destination.left, destination.width(), source.left, source.width());
    Axis down(destination.top, destination.height(), source.top, source.height());
    if (image.height > 0)
    {
        // A bottom-up image's source rows count up from its bottom row.
        int lowest = std::min(source.top, source.bottom);
        // Converts to visual rows: in a 10-row picture, source rows 0 to 4 give a start of 10 - 0
        // - 4 = 6, the bottom four rows as seen.
        down.sourceStart = rows - lowest - down.sourceCount;
    }
    // Must come before any sourceOf call, which divides by the destination count.
    if (across.destCount == 0 || down.destCount == 0 || across.sourceCount == 0 || down.sourceCount == 0)
        return true;
    // Each destination column's source column, -1 off either picture.
    std::vector<int> columns(static_cast<std::size_t>(across.destCount));
    for (int i = 0; i < across.destCount; ++i)
    {
        int x = across.destStart + i;
        int u = across.sourceOf(i);
        columns[static_cast<std::size_t>(i)] = x < 0 || x >= m_width || u < 0 || u >= image.width ? -1 : u;
    }
    const std::vector<std::uint32_t> palette = palette_pixels(image);
    for (int j = 0; j < down.destCount; ++j)
    {
        int y = down.destStart + j;
        int v = down.sourceOf(j);
        if (y < 0 || y >= m_height || v < 0 || v >= rows)
            continue;
        const BYTE* from = image.bits + image.stride() * static_cast<std::size_t>(memory_row(image, v));
        std::uint32_t* to = row(y);
        for (int i = 0; i < across.destCount; ++i)
            if (const int u = columns[static_cast<std::size_t>(i)]; u >= 0)
                to[across.destStart + i] = dib_bgra(image, palette, from, u);
        markDrawn(y, y);
    }
    return true;
}

bool MemorySurface::stretchBlit(const Rect& destination, const DrawingSurface& from, const Rect& source,
                                DWORD rasterOperation)
{
    if (!known_operation(rasterOperation))
        return false;
    Axis across(destination.left, destination.width(), source.left, source.width());
    Axis down(destination.top, destination.height(), source.top, source.height());
    // An empty source has no pixel to sample, yet sourceOf would still return a coordinate. An
    // empty destination needs no test, as the loops below then do not run.
    if (across.sourceCount == 0 || down.sourceCount == 0)
        return true;
    // Read everything first so that a blit from this surface onto itself sees the old pixels.
    std::vector<std::pair<std::size_t, COLORREF>> result;
    for (int j = 0; j < down.destCount; ++j)
    {
        int y = down.destStart + j;
        if (y < 0 || y >= m_height)
            continue;
        for (int i = 0; i < across.destCount; ++i)
        {
            int x = across.destStart + i;
            if (x < 0 || x >= m_width)
                continue;
            COLORREF sourceColour = from.getPixel(across.sourceOf(i), down.sourceOf(j));
            if (sourceColour == CLR_INVALID)
                continue;
            result.emplace_back(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                                    static_cast<std::size_t>(x),
                                combine(rasterOperation, sourceColour, getPixel(x, y)));
        }
    }
    for (const auto& [index, colour] : result)
    {
        // Undoes the packing above: with a width of 100, index 250 is row 2, column 50. The width
        // cannot be 0 here, since result would then be empty.
        const int y = static_cast<int>(index / static_cast<std::size_t>(m_width));
        row(y)[index % static_cast<std::size_t>(m_width)] = to_bgra(colour);
        markDrawn(y, y);
    }
    return true;
}

bool MemorySurface::readDib(const DibImage& format, BYTE* bits, std::size_t bitsSize) const
{
    return readRows(format, bits, bitsSize, 0, m_height - 1);
}

bool MemorySurface::readDrawnRows(const DibImage& format, BYTE* bits, std::size_t bitsSize) const
{
    // These values form an empty range, so with nothing drawn the format and buffer are still
    // checked but no row is copied.
    int first = 0;
    int last = -1;
    drawnRows(first, last);
    return readRows(format, bits, bitsSize, first, last);
}

// Copies the overlap of surface and target from the top-left corner, unscaled; target pixels
// outside it and rows outside first to last are not written.
bool MemorySurface::readRows(const DibImage& format, BYTE* bits, std::size_t bitsSize, int first,
                             int last) const
{
    DibImage target = format;
    // The caller's buffer replaces the one in format before valid() runs, so the size check
    // applies to the memory that will be written.
    target.bits = bits;
    target.bitsSize = bitsSize;
    if (!target.valid())
        return false;
    int rows = std::min(std::abs(format.height), m_height);
    int columns = std::min(format.width, m_width);
    // Drawing repeats few colours: each is matched to the palette once.
    std::unordered_map<std::uint32_t, unsigned> indices;
    for (int v = std::max(first, 0); v <= std::min(last, rows - 1); ++v)
    {
        BYTE* to = bits + target.stride() * static_cast<std::size_t>(memory_row(target, v));
        const std::uint32_t* from = row(v);
        for (int x = 0; x < columns; ++x)
        {
            const std::uint32_t pixel = from[x];
            switch (target.bitCount)
            {
            case 24:
                to[3 * x] = static_cast<BYTE>(pixel);
                to[3 * x + 1] = static_cast<BYTE>(pixel >> 8);
                to[3 * x + 2] = static_cast<BYTE>(pixel >> 16);
                break;
            case 32:
                to[4 * x] = static_cast<BYTE>(pixel);
                to[4 * x + 1] = static_cast<BYTE>(pixel >> 8);
                to[4 * x + 2] = static_cast<BYTE>(pixel >> 16);
                to[4 * x + 3] = 0;
                break;
            default:
            {
                auto [entry, nouveau] = indices.try_emplace(pixel, 0u);
                if (nouveau)
                    entry->second = nearest_index(target, to_colorref(pixel));
                put_palette_index(target, to, x, entry->second);
            }
            }
        }
    }
    return true;
}

// The end point itself is not plotted: a line from (0,0) to (3,0) colours x = 0, 1 and 2, and a
// line of zero length draws nothing.
void MemorySurface::line(Point from, Point to, COLORREF colour)
{
    // The walk below visits every pixel between the end points: far-off ones
    // (a chart with a wild scale) are first cut to the ring around the surface.
    constexpr long long kNear = 1 << 16;
    auto near = [&](Point p)
    { return p.x >= -kNear && p.x <= m_width + kNear && p.y >= -kNear && p.y <= m_height + kNear; };
    if (!near(from) || !near(to))
    {
        double x0 = from.x, y0 = from.y;
        // Worked out in double because differences of far-off int coordinates could overflow.
        double dx = static_cast<double>(to.x) - x0, dy = static_cast<double>(to.y) - y0;
        double t0 = 0, t1 = 1;
        // Narrows the visible stretch t0 to t1 of the line by one border, where p * t <= q must
        // hold (Liang-Barsky clipping). Negative p enters and raises t0, positive p leaves and
        // lowers t1, and false means nothing remains. On a surface 100 wide, x from -200000 to
        // 200000 is cut to -1 to 100.
        auto keep = [&](double p, double q)
        {
            if (p == 0)
                return q >= 0;
            double r = q / p;
            if (p < 0)
                t0 = std::max(t0, r);
            else
                t1 = std::min(t1, r);
            return t0 <= t1;
        };
        if (!keep(-dx, x0 + 1) || !keep(dx, m_width - x0) || !keep(-dy, y0 + 1) || !keep(dy, m_height - y0))
            return;
        Point a{static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy))};
        Point b{static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy))};
        // Requiring both cut points to be near keeps the recursion one level deep, since the inner
        // call then goes straight to the walk.
        if (near(a) && near(b))
            line(a, b, colour);
        return;
    }
    // Bresenham's walk with dy held negative. From (0,0) to (3,1), error starts at 2 and the
    // points plotted are (0,0), (1,0) and (2,1). Both steps test the same doubled error, so one
    // turn can move diagonally.
    int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    Point at = from;
    while (at != to)
    {
        plot(at.x, at.y, colour);
        int twice = 2 * error;
        if (twice >= dy)
        {
            error += dy;
            at.x += sx;
        }
        if (twice <= dx)
        {
            error += dx;
            at.y += sy;
        }
    }
}

// As line leaves out its end point, each joint is plotted by the segment that starts there and the
// last point stays undrawn. Fewer than two points draw nothing.
void MemorySurface::polyline(std::span<const Point> points, COLORREF colour)
{
    for (std::size_t i = 1; i < points.size(); ++i)
        line(points[i - 1], points[i], colour);
}

// Right and bottom are exclusive. Clipping comes before the loops, so a huge rectangle costs no
// more than the surface, and an inverted one draws nothing.
void MemorySurface::fillRect(const Rect& rect, COLORREF colour)
{
    int left = std::max(rect.left, 0), right = std::min(rect.right, m_width);
    int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, m_height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            plot(x, y, colour);
}

// The frame lies inside the rectangle as four strips one pixel thick. Corners are plotted twice in
// the same colour, and the empty case must leave first because the strips would not be empty.
void MemorySurface::frameRect(const Rect& rect, COLORREF colour)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    fillRect({rect.left, rect.top, rect.right, rect.top + 1}, colour);
    fillRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, colour);
    fillRect({rect.left, rect.top, rect.left + 1, rect.bottom}, colour);
    fillRect({rect.right - 1, rect.top, rect.right, rect.bottom}, colour);
}

void MemorySurface::ellipse(const Rect& bounds, COLORREF outline, std::optional<COLORREF> fill)
{
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return;
    // The centre is taken between the first and last pixel, as right and bottom are exclusive:
    // bounds 0 to 5 give centre 2 and radius 2.5, so pixel 0 is at -0.8 and inside.
    double cx = (bounds.left + bounds.right - 1) / 2.0, cy = (bounds.top + bounds.bottom - 1) / 2.0;
    double rx = bounds.width() / 2.0, ry = bounds.height() / 2.0;
    auto inside = [&](int x, int y)
    {
        double nx = (x - cx) / rx, ny = (y - cy) / ry;
        return nx * nx + ny * ny <= 1.0;
    };
    // Only the pixels on the surface: the bounds may reach far beyond it.
    for (int y = std::max(bounds.top, 0); y < std::min(bounds.bottom, m_height); ++y)
        for (int x = std::max(bounds.left, 0); x < std::min(bounds.right, m_width); ++x)
        {
            if (!inside(x, y))
                continue;
            // A pixel is outline when one of its four neighbours falls outside the ellipse.
            // Neighbours are judged by the formula, not by the surface, so an ellipse cut off at
            // the border gets no false edge there.
            bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge)
                plot(x, y, outline);
            else if (fill)
                plot(x, y, *fill);
        }
}

void MemorySurface::selectFont(const FontSpec& font)
{
    m_font = font;
    // The sign is dropped and the size limited: -13 becomes 13 and 0 becomes 1, so text cells have
    // a positive height.
    m_font.height = std::clamp(std::abs(font.height), 1, 1000);
}

Size MemorySurface::textExtent(std::string_view text) const
{
    // Each character takes a cell three fifths of the font height wide: at height 20, five
    // characters measure 60 by 20.
    int cell = std::max(1, m_font.height * 3 / 5);
    return {cell * static_cast<int>(code_points(text)), m_font.height};
}

// Records the call, then draws a solid block for each visible character instead of its shape. At
// height 20 from (0,0) the cell is 12 wide, and the first block covers columns 1 to 10 and rows 4
// to 17.
void MemorySurface::textOut(int x, int y, std::string_view text, COLORREF colour)
{
    m_texts.push_back(TextCall{{x, y}, std::string(text), colour & 0xFFFFFF});
    int cell = std::max(1, m_font.height * 3 / 5);
    int top = y + m_font.height / 5, bottom = y + m_font.height - m_font.height / 10;
    int column = 0;
    for (char c : text)
    {
        // Continuation bytes take no cell, which keeps the drawn width in step with textExtent.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80)
            continue;
        if (c != ' ' && c != '\t')
        {
            int left = x + column * cell;
            fillRect(
                {left + (cell > 2 ? 1 : 0), top, left + std::max(1, cell - 1), std::max(top + 1, bottom)},
                colour);
        }
        // Spaces and tabs draw nothing but still advance by one cell.
        ++column;
    }
}

} // namespace platform
