/*
 * Drives the built-in analysis as the driver would, through the callbacks of its _GIAInterface,
 * and checks both their answers and the pixels they write. Planar and Packed describe the input
 * images, Bitmap receives the output. Documents go in as order, film, images, close film; a
 * prescan render then names them by index, while a scan render is handed its planes directly. The
 * media of the order decides the tone: 0 inverts a rendered picture, 1 keeps it. The ALGImage
 * headers only point at pixels, so the vectors behind them must outlive each call.
 */
#include "zscan/BuiltinAnalysis.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace
{

using zscan::BuiltinAnalysis;

// A bottom-up 24-bit bitmap with 4-byte aligned rows, as the driver hands it over.
struct Bitmap
{
    // The pitch rounds a row up to a multiple of 4: width 2 needs 6 bytes and gets 8, width 1
    // needs 3 and gets 4. The 0xEE fill makes bytes that a render left untouched recognisable.
    // Since bytes is sized from pitch, pitch must stay declared before it.
    Bitmap(int width, int height)
        : pitch((width * 3 + 3) & ~3), bytes(static_cast<std::size_t>(pitch * height), 0xEE)
    {
        image.dwFlags = 0xDF;
        image.dwFormat = ALG_FORMAT_BITMAP8;
        image.nWidth = static_cast<std::uint32_t>(width);
        image.nHeight = static_cast<std::uint32_t>(height);
        // Points into this object's own vector: a copied Bitmap would still direct renders to the
        // pixels of the one it was copied from.
        image.pPixels = bytes.data();
        image.nBytesPerRow = static_cast<std::uint32_t>(pitch);
        image.nByteSize = static_cast<std::uint32_t>(bytes.size());
        image.nChannels = 3;
    }
    // Blue, green, red of the pixel x of row y counted from the top.
    std::array<int, 3> Pixel(int x, int y) const
    {
        // The top row lies last in memory: with two rows of pitch 8, y = 0 starts at byte 8 and y
        // = 1 at byte 0.
        const auto* p = bytes.data() + static_cast<std::size_t>((image.nHeight - 1 - y) * pitch + x * 3);
        return {p[0], p[1], p[2]};
    }
    int pitch;
    std::vector<unsigned char> bytes;
    ALGImage image{};
};

// The three planes follow each other in one vector, two bytes a sample: a 2 x 2 scan has 12
// samples, so 24 bytes in all and 8 a plane.
ALGImage Planar(std::vector<std::uint16_t>& planes, int width, int height)
{
    ALGImage scan{};
    scan.dwFlags = 0xEF;
    scan.dwFormat = ALG_FORMAT_PLANAR16;
    scan.nWidth = static_cast<std::uint32_t>(width);
    scan.nHeight = static_cast<std::uint32_t>(height);
    scan.pPixels = planes.data();
    scan.nByteSize = static_cast<std::uint32_t>(planes.size() * 2);
    scan.nPlaneSize = static_cast<std::uint32_t>(width * height * 2);
    scan.nChannels = 3;
    return scan;
}

// One 32-bit word carries all three colours of a pixel, so a 2 x 2 image takes 16 bytes.
ALGImage Packed(std::vector<std::uint32_t>& words, int width, int height)
{
    ALGImage image{};
    image.dwFlags = 0x4F;
    image.dwFormat = ALG_FORMAT_PACKED30;
    image.nWidth = static_cast<std::uint32_t>(width);
    image.nHeight = static_cast<std::uint32_t>(height);
    image.pPixels = words.data();
    image.nByteSize = static_cast<std::uint32_t>(words.size() * 4);
    return image;
}

class BuiltinAnalysisTest : public ::testing::Test
{
  protected:
    bool Order(int media)
    {
        GIAOpenOrderParam order{media, 0};
        return m_gia.cbOpenOrder(m_gia.pContext, &order);
    }

    bool Add(std::vector<std::uint32_t>& words, int width, int height)
    {
        ALGImage image = Packed(words, width, height);
        GIAAddImageParam param{};
        return m_gia.cbAddImage(m_gia.pContext, &image, &param);
    }

    // The film of two documents, as the driver hands it over after a prescan.
    void Film()
    {
        // A failed ASSERT_TRUE leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(Order(0));
        GIAOpenFilmParam film{};
        ASSERT_TRUE(m_gia.cbOpenFilm(m_gia.pContext, &film));
        ASSERT_TRUE(Add(m_first, 2, 1));
        ASSERT_TRUE(Add(m_second, 1, 1));
        GIACloseFilmParam close{};
        ASSERT_TRUE(m_gia.cbCloseFilm(m_gia.pContext, &close));
    }

    BuiltinAnalysis m_analysis;
    // Taken from m_analysis, which must therefore stay declared before it. Each callback gets
    // pContext as its first argument.
    _GIAInterface m_gia = m_analysis.Interface();
    // Red, green and blue on a 10-bit scale; a render drops the two lowest bits, so 1020 becomes
    // 255 and 4 becomes 1.
    std::vector<std::uint32_t> m_first{alg::packWord(1020, 512, 0), alg::packWord(0, 4, 8)};
    std::vector<std::uint32_t> m_second{alg::packWord(100, 200, 300)};
};

TEST_F(BuiltinAnalysisTest, EveryCallbackIsSetAndScansAreRenderedIntoTheDriversBitmap)
{
    // Walks the interface as a plain array of pointers, pContext included, which holds only while
    // each of its fields has the size of a pointer.
    const void* const* callbacks = reinterpret_cast<const void* const*>(&m_gia);
    for (std::size_t i = 0; i < sizeof(_GIAInterface) / sizeof(void*); ++i)
        EXPECT_NE(callbacks[i], nullptr) << "field " << i;
    GIAAnalysisInfo info;
    // Filled with a nonzero pattern, so the zeros expected below must have been written by the
    // callback.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_TRUE(m_gia.cbGetAnalysisInfo(m_gia.pContext, &info));
    EXPECT_EQ(info.nReserved0, 0);
    EXPECT_EQ(info.nAutomaticDensityLut, 0);
    EXPECT_EQ(info.nRendersScanToFile, 0);
}

TEST_F(BuiltinAnalysisTest, AnOpenedOrderKeepsTheFilmsDocumentsAndTheAnalysisMarksThemAnalysed)
{
    // Starts as the opposite of the expected answer: the return value only says the question was
    // answered, the state comes back through the pointer.
    bool opened = true;
    ASSERT_TRUE(m_gia.cbIsOrderOpened(m_gia.pContext, &opened));
    EXPECT_FALSE(opened);
    Film();
    ASSERT_TRUE(m_gia.cbIsOrderOpened(m_gia.pContext, &opened));
    EXPECT_TRUE(opened);
    EXPECT_EQ(m_analysis.Documents(), 2);

    GIAPhotoInfo info{};
    ASSERT_TRUE(m_gia.cbGetAnalysedPhotoInfo(m_gia.pContext, 1, &info));
    EXPECT_EQ(info.nNotAnalysed, 1);
    GIAProcessAnalysis process{};
    ASSERT_TRUE(m_gia.cbProcessAnalysis(m_gia.pContext, &process));
    for (int i : {0, 1})
    {
        ASSERT_TRUE(m_gia.cbGetAnalysedPhotoInfo(m_gia.pContext, i, &info));
        EXPECT_EQ(info.nNotAnalysed, 0);
        EXPECT_TRUE(m_analysis.Analysed(i));
    }
    // Two documents have the indexes 0 and 1; the first index past them and a negative one are
    // both refused.
    EXPECT_FALSE(m_gia.cbGetAnalysedPhotoInfo(m_gia.pContext, 2, &info));
    EXPECT_FALSE(m_gia.cbGetAnalysedPhotoInfo(m_gia.pContext, -1, &info));

    // A new film starts afresh.
    GIAOpenFilmParam film{};
    // The order is still open at this point, so opening a film is enough to drop the two
    // documents.
    ASSERT_TRUE(m_gia.cbOpenFilm(m_gia.pContext, &film));
    EXPECT_EQ(m_analysis.Documents(), 0);
    GIACloseOrderParam close{};
    ASSERT_TRUE(m_gia.cbCloseOrder(m_gia.pContext, &close));
    EXPECT_FALSE(m_analysis.OrderOpened());
}

TEST_F(BuiltinAnalysisTest, RefusesImagesThatAreNotWholeSetsOfPackedWords)
{
    ASSERT_TRUE(Order(1));
    std::vector<std::uint32_t> words(4);
    ALGImage image = Packed(words, 2, 2);
    GIAAddImageParam param{};
    image.dwFormat = ALG_FORMAT_PLANAR16;
    EXPECT_FALSE(m_gia.cbAddImage(m_gia.pContext, &image, &param));
    // Rebuilt before each case, so that the image departs from a well-formed one in a single
    // field.
    image = Packed(words, 2, 2);
    image.nByteSize = 12; // three words for four pixels
    EXPECT_FALSE(m_gia.cbAddImage(m_gia.pContext, &image, &param));
    image = Packed(words, 2, 2);
    image.pPixels = nullptr;
    EXPECT_FALSE(m_gia.cbAddImage(m_gia.pContext, &image, &param));
    EXPECT_EQ(m_analysis.Documents(), 0);
}

TEST_F(BuiltinAnalysisTest, ARefusedStepAnswersFalse)
{
    m_analysis.Refuse(BuiltinAnalysis::Step::OpenOrder);
    EXPECT_FALSE(Order(0));
    m_analysis.Refuse(BuiltinAnalysis::Step::ProcessAnalysis);
    // With ProcessAnalysis now the refused step, opening an order succeeds again.
    EXPECT_TRUE(Order(0));
    GIAProcessAnalysis process{};
    EXPECT_FALSE(m_gia.cbProcessAnalysis(m_gia.pContext, &process));
}

TEST_F(BuiltinAnalysisTest, ScanPlanesBecomeTopDownRowsOfBlueGreenRedBytesInvertedForNegatives)
{
    // Two pixels on each of two rows: red, green, blue planes of 12-bit samples.
    std::vector<std::uint16_t> planes{
        0x0FF0, 0x0000, 0x0100, 0x0800, // red
        0x0010, 0x0020, 0x0030, 0x0040, // green
        0x1000, 0xFFFF, 0x0000, 0x0001, // blue: samples past 12 bits stay white
    };
    ALGImage scan = Planar(planes, 2, 2);
    struct Case
    {
        int media;
        std::array<int, 3> topLeft, topRight, bottomLeft;
    };
    // Samples lose their four lowest bits and are capped at 255. Top left: red 0x0FF0 gives 255,
    // green 0x0010 gives 1, blue 0x1000 is capped to 255. Media 0 then takes each level from 255,
    // which turns 255, 1, 255 into 0, 254, 0.
    const Case cases[] = {
        {1, {255, 1, 255}, {255, 2, 0}, {0, 3, 16}},
        {0, {0, 254, 0}, {0, 253, 255}, {255, 252, 239}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.media);
        // The second case opens its order while the first is still open; the new media applies
        // from then on.
        ASSERT_TRUE(Order(c.media));
        Bitmap output(2, 2);
        GIAScanRenderParam param{};
        GIAScanRenderInfo info;
        std::memset(&info, 'x', sizeof info);
        ASSERT_TRUE(m_gia.cbRenderScan(m_gia.pContext, 0, &scan, &param, &output.image, &info));
        EXPECT_EQ(info.szOutput[0], '\0') << "rendered into the bitmap, no file of its own";
        EXPECT_EQ(output.Pixel(0, 0), c.topLeft);
        EXPECT_EQ(output.Pixel(1, 0), c.topRight);
        EXPECT_EQ(output.Pixel(0, 1), c.bottomLeft);
        // Byte 6 is the first of the two padding bytes after the 6 colour bytes of the first row
        // in memory, the bottom one.
        EXPECT_EQ(output.bytes[6], 0xEE) << "the row padding is left alone";
    }
    EXPECT_EQ(m_analysis.ScansRendered(), 2);
}

TEST_F(BuiltinAnalysisTest, AScanThatDoesNotMatchItsBitmapIsNotRendered)
{
    std::vector<std::uint16_t> planes(3 * 4);
    ALGImage scan = Planar(planes, 2, 2);
    Bitmap wider(3, 2);
    GIAScanRenderParam param{};
    GIAScanRenderInfo info{};
    EXPECT_FALSE(m_gia.cbRenderScan(m_gia.pContext, 0, &scan, &param, &wider.image, &info));
    Bitmap output(2, 2);
    // A 2 x 2 scan needs 24 bytes.
    scan.nByteSize = 20; // less than three planes
    EXPECT_FALSE(m_gia.cbRenderScan(m_gia.pContext, 0, &scan, &param, &output.image, &info));
    EXPECT_FALSE(m_gia.cbRenderScan(m_gia.pContext, 0, nullptr, &param, &output.image, &info));
    EXPECT_EQ(m_analysis.ScansRendered(), 0);
}

TEST_F(BuiltinAnalysisTest, PrescanDocumentsRenderScaledToTheirBitmapRenderedOrNot)
{
    Film();
    Bitmap output(4, 2);
    GIAPrescanRenderParam param{};
    // The first document is 2 x 1, so filling 4 x 2 doubles it both ways. Its left pixel has red
    // 1020, green 512, blue 0: in 8 bits 255, 128, 0, inverted 0, 127, 255, and stored blue first.
    ASSERT_TRUE(m_gia.cbRenderPrescan(m_gia.pContext, 0, &param, &output.image));
    // Negative: inverted 8-bit levels of the 10-bit values, each source pixel twice across, both rows.
    const std::array<int, 3> left{255, 127, 0}, right{253, 254, 255};
    for (int y : {0, 1})
    {
        EXPECT_EQ(output.Pixel(0, y), left);
        EXPECT_EQ(output.Pixel(1, y), left);
        EXPECT_EQ(output.Pixel(2, y), right);
        EXPECT_EQ(output.Pixel(3, y), right);
    }
    Bitmap raw(1, 1);
    // The unrendered form skips the inversion although the order is a negative: 100, 200, 300
    // become 25, 50, 75, read back blue first.
    ASSERT_TRUE(m_gia.cbUnrenderedPrescan(m_gia.pContext, 1, &raw.image));
    EXPECT_EQ(raw.Pixel(0, 0), (std::array<int, 3>{75, 50, 25}));
    EXPECT_FALSE(m_gia.cbRenderPrescan(m_gia.pContext, 2, &param, &output.image));
}

} // namespace
