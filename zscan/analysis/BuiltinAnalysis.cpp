/*
 * Serves the _GIAInterface callbacks with a simple analysis that keeps prescans and renders them,
 * or full scans, to 8-bit bitmaps. Opening an order stores its media and empties the document
 * list; added images are copied into that list, and their position is the index used by later
 * calls. Analysis only sets a flag on each document, while rendering scales samples down to 8 bits
 * and inverts them for negatives. One mutex guards the shared state, and a step named through
 * Refuse can be made to fail.
 */
#include "zscan/BuiltinAnalysis.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace zscan
{

namespace
{

// The context is the object that filled the table in Interface(), so no other pointer may be
// passed here.
BuiltinAnalysis& Self(void* context)
{
    return *static_cast<BuiltinAnalysis*>(context);
}

// Accepts an output bitmap only if its rows hold three bytes per pixel: a width of 101 needs at
// least 303 bytes, and 304 with padding is fine. The total size is compared only when the flag
// says that it is filled in, with the product taken in 64 bits so that it cannot wrap.
bool IsBitmap(const ALGImage& image)
{
    return image.dwFormat == ALG_FORMAT_BITMAP8 && image.nChannels == 3 && image.pPixels &&
           image.nWidth > 0 && image.nHeight > 0 && image.nBytesPerRow >= image.nWidth * 3 &&
           (!(image.dwFlags & ALG_HAS_BYTE_SIZE) ||
            std::uint64_t{image.nByteSize} >= std::uint64_t{image.nBytesPerRow} * image.nHeight);
}

// Row y from the top of a bottom-up bitmap.
unsigned char* RowFromTop(const ALGImage& bitmap, std::uint32_t y)
{
    // With a height of 4, row 0 from the top is stored row 3. The row length is widened first, so
    // the offset is not computed in 32 bits. y has to be below nHeight.
    return static_cast<unsigned char*>(bitmap.pPixels) +
           std::size_t{bitmap.nBytesPerRow} * (bitmap.nHeight - 1 - y);
}

// The clamp has to come before the inversion: 300 becomes 255 and then 0 for a negative, whereas
// 255 - 300 would wrap around.
unsigned char Level(unsigned value, bool negative)
{
    const unsigned v = std::min(value, 255u);
    return static_cast<unsigned char>(negative ? 255 - v : v);
}

} // namespace

// Fills a table of lambdas without captures, which find their object through pContext. The table
// holds a bare pointer, so this object has to stay alive and in place as long as the table is
// used. Entries not set below remain zero.
_GIAInterface BuiltinAnalysis::Interface()
{
    _GIAInterface gia{};
    gia.pContext = this;
    gia.cbOpenOrder = [](void* c, GIAOpenOrderParam* order) { return order && Self(c).OpenOrder(*order); };
    gia.cbCloseOrder = [](void* c, GIACloseOrderParam*) { return Self(c).CloseOrder(); };
    gia.cbIsOrderOpened = [](void* c, bool* opened)
    {
        if (!opened)
            return false;
        *opened = Self(c).OrderOpened();
        return true;
    };
    gia.cbOpenFilm = [](void* c, GIAOpenFilmParam*) { return Self(c).OpenFilm(); };
    // Closing a film keeps its documents, so their photos can still be queried and rendered until
    // the next film or order is opened or the order is closed.
    gia.cbCloseFilm = [](void*, GIACloseFilmParam*) { return true; };
    gia.cbAddImage = [](void* c, ALGImage* image, GIAAddImageParam*)
    { return image && Self(c).AddImage(*image); };
    gia.cbProcessAnalysis = [](void* c, GIAProcessAnalysis*) { return Self(c).ProcessAnalysis(); };
    gia.cbGetAnalysedPhotoInfo = [](void* c, int index, GIAPhotoInfo* info)
    { return info && Self(c).PhotoInfo(index, *info); };
    gia.cbRenderScan = [](void* c, int, ALGImage* scan, GIAScanRenderParam*, ALGImage* output,
                          GIAScanRenderInfo* info) { return Self(c).RenderScan(scan, output, info); };
    gia.cbRenderPrescan = [](void* c, int index, GIAPrescanRenderParam*, ALGImage* output)
    { return Self(c).RenderPrescan(index, output, true); };
    // Shares RenderPrescan with the callback above; false turns off the inversion and also the
    // refusal of that step.
    gia.cbUnrenderedPrescan = [](void* c, int index, ALGImage* output)
    { return Self(c).RenderPrescan(index, output, false); };
    // Every word zero: no automatic density table, and scans are rendered into the driver's bitmap.
    gia.cbGetAnalysisInfo = [](void*, GIAAnalysisInfo* info)
    {
        if (!info)
            return false;
        *info = GIAAnalysisInfo{};
        return true;
    };
    gia.cbSetSpotParam = [](void*, int, GIASpotParam*) { return true; };
    return gia;
}

// One step is held at a time, so a second call replaces the first.
void BuiltinAnalysis::Refuse(Step step)
{
    std::lock_guard lock(m_mutex);
    m_refused = step;
}

bool BuiltinAnalysis::OrderOpened() const
{
    std::lock_guard lock(m_mutex);
    return m_orderOpened;
}

int BuiltinAnalysis::Documents() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_documents.size());
}

bool BuiltinAnalysis::Analysed(int index) const
{
    std::lock_guard lock(m_mutex);
    return index >= 0 && index < static_cast<int>(m_documents.size()) &&
           m_documents[static_cast<std::size_t>(index)].analysed;
}

int BuiltinAnalysis::ScansRendered() const
{
    std::lock_guard lock(m_mutex);
    return m_scansRendered;
}

// A refused call returns before anything is changed, so an earlier order keeps its media and
// documents.
bool BuiltinAnalysis::OpenOrder(const GIAOpenOrderParam& order)
{
    std::lock_guard lock(m_mutex);
    if (Refused(Step::OpenOrder))
        return false;
    m_orderOpened = true;
    m_media = order.nMedia;
    m_documents.clear();
    return true;
}

// Cannot be refused, and succeeds even when no order is open.
bool BuiltinAnalysis::CloseOrder()
{
    std::lock_guard lock(m_mutex);
    m_orderOpened = false;
    m_documents.clear();
    return true;
}

// Emptying the list makes the indexes of the new film start at 0 again.
bool BuiltinAnalysis::OpenFilm()
{
    std::lock_guard lock(m_mutex);
    if (Refused(Step::OpenFilm))
        return false;
    m_documents.clear();
    return true;
}

bool BuiltinAnalysis::AddImage(const ALGImage& image)
{
    const std::uint64_t count = std::uint64_t{image.nWidth} * image.nHeight;
    // A packed pixel is one 32-bit word, hence four bytes each: 256 x 256 pixels need 262144
    // bytes. An empty image is turned away here, so each stored document has at least one pixel.
    if (image.dwFormat != ALG_FORMAT_PACKED30 || !image.pPixels || count == 0 ||
        ((image.dwFlags & ALG_HAS_BYTE_SIZE) && image.nByteSize < count * 4))
        return false;
    Document document;
    document.width = static_cast<int>(image.nWidth);
    document.height = static_cast<int>(image.nHeight);
    const auto* words = static_cast<const std::uint32_t*>(image.pPixels);
    // The words are copied, so the caller may reuse its buffer after the call. This happens before
    // the lock is taken, to keep other callers from waiting on a large copy.
    document.words.assign(words, words + count);
    std::lock_guard lock(m_mutex);
    if (Refused(Step::AddImage))
        return false;
    m_documents.push_back(std::move(document));
    return true;
}

// Marks what is in the list now and measures nothing. An image added afterwards stays unanalysed
// until the next call, and an empty list succeeds.
bool BuiltinAnalysis::ProcessAnalysis()
{
    std::lock_guard lock(m_mutex);
    if (Refused(Step::ProcessAnalysis))
        return false;
    for (auto& document : m_documents)
        document.analysed = true;
    return true;
}

bool BuiltinAnalysis::PhotoInfo(int index, GIAPhotoInfo& info) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= static_cast<int>(m_documents.size()))
        return false;
    info = GIAPhotoInfo{};
    info.nNotAnalysed = m_documents[static_cast<std::size_t>(index)].analysed ? 0 : 1;
    return true;
}

// The lock is held only to read the state and later to count. The pixels are converted without it,
// since they belong to the caller and not to the document list. Only a scan that was rendered is
// counted.
bool BuiltinAnalysis::RenderScan(const ALGImage* scan, ALGImage* output, GIAScanRenderInfo* info)
{
    bool negative = false;
    {
        std::lock_guard lock(m_mutex);
        if (Refused(Step::RenderScan))
            return false;
        negative = Negative();
    }
    if (!scan || !output || !RenderPlanes(*scan, *output, negative))
        return false;
    if (info)
        *info = GIAScanRenderInfo{};
    std::lock_guard lock(m_mutex);
    ++m_scansRendered;
    return true;
}

// Holds the lock through the whole rendering, because document refers into the list and another
// thread opening a film would otherwise clear it midway.
bool BuiltinAnalysis::RenderPrescan(int index, ALGImage* output, bool rendered) const
{
    std::lock_guard lock(m_mutex);
    if (rendered && Refused(Step::RenderPrescan))
        return false;
    if (!output || index < 0 || index >= static_cast<int>(m_documents.size()))
        return false;
    const Document& document = m_documents[static_cast<std::size_t>(index)];
    return RenderPacked(document.words, document.width, document.height, *output, rendered && Negative());
}

bool BuiltinAnalysis::RenderPlanes(const ALGImage& scan, ALGImage& output, bool negative)
{
    const std::size_t plane = std::size_t{scan.nWidth} * scan.nHeight;
    // Three planes of two bytes per sample make six bytes per pixel. No scaling is done here, so
    // both sizes have to match exactly. All checks come before the first write, so a rejected call
    // leaves the output as it was.
    if (scan.dwFormat != ALG_FORMAT_PLANAR16 || scan.nChannels != 3 || !scan.pPixels || plane == 0 ||
        ((scan.dwFlags & ALG_HAS_BYTE_SIZE) && scan.nByteSize < plane * 6) || !IsBitmap(output) ||
        output.nWidth != scan.nWidth || output.nHeight != scan.nHeight)
        return false;
    const auto* red = static_cast<const std::uint16_t*>(scan.pPixels);
    const std::uint16_t* green = red + plane;
    const std::uint16_t* blue = green + plane;
    for (std::uint32_t y = 0; y < scan.nHeight; ++y)
    {
        unsigned char* pixel = RowFromTop(output, y);
        const std::size_t row = std::size_t{y} * scan.nWidth;
        for (std::uint32_t x = 0; x < scan.nWidth; ++x, pixel += 3)
        {
            // The planes come as red, green, blue, but a bitmap pixel is stored blue first.
            // Shifting by 4 maps the 12-bit range to 8 bits, 4095 to 255; larger samples are
            // clamped by Level.
            pixel[0] = Level(blue[row + x] >> 4, negative);
            pixel[1] = Level(green[row + x] >> 4, negative);
            pixel[2] = Level(red[row + x] >> 4, negative);
        }
    }
    return true;
}

// Fits the document to whatever size the output has, picking one source pixel for each output
// pixel without averaging.
bool BuiltinAnalysis::RenderPacked(const Words& words, int width, int height, ALGImage& output, bool negative)
{
    if (width <= 0 || height <= 0 || words.size() < std::size_t(width) * std::size_t(height) ||
        !IsBitmap(output))
        return false;
    for (std::uint32_t y = 0; y < output.nHeight; ++y)
    {
        unsigned char* pixel = RowFromTop(output, y);
        // The division has to come before the multiplication by width, so that the result is the
        // start of a whole row. For 100 source rows and 50 output rows, y = 3 gives 300 / 50 = row
        // 6.
        const std::size_t row = std::size_t{y} * std::size_t(height) / output.nHeight * std::size_t(width);
        for (std::uint32_t x = 0; x < output.nWidth; ++x, pixel += 3)
        {
            // x is at most nWidth - 1, so the scaled column stays below width and the index inside
            // the row.
            const std::uint32_t word = words[row + std::size_t{x} * std::size_t(width) / output.nWidth];
            // Packed samples have 10 bits, so a shift by 2 is enough: 1023 becomes 255.
            pixel[0] = Level(alg::packedBlue(word) >> 2, negative);
            pixel[1] = Level(alg::packedGreen(word) >> 2, negative);
            pixel[2] = Level(alg::packedRed(word) >> 2, negative);
        }
    }
    return true;
}

} // namespace zscan
