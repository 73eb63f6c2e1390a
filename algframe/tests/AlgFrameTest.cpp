/*
 * Checks the log formatters and callback slots, then the image descriptor's layout, packed words
 * and size calculation. The log tests share a fixture whose sink appends each call to one global
 * list, which the assertions then read. Since slots and list outlive a single test, the fixture
 * resets both before and after each one.
 */
#include "algframe/ALGImage.h"
#include "algframe/AlgLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

struct LogLine
{
    std::string file;
    int line;
    int severity;
    std::string module;
    std::string text;
};

// Global because the sink signature has no context argument through which a test could pass its
// own list.
std::vector<LogLine> g_lines;

int recordingSink(const char* file, int line, int severity, const char* module, const char* text)
{
    // The strings are copied here because the text points into the formatter's stack buffer, which
    // is gone once the call returns.
    g_lines.push_back({file, line, severity, module, text});
    return 0;
}

class AlgLogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_lines.clear();
        for (int kind = 0; kind < alg::CALLBACK_KIND_COUNT; ++kind)
            alg::setCallback(kind, nullptr);
    }
    // The same reset afterwards keeps a slot from holding a pointer to a finished test's local,
    // such as the marker below.
    void TearDown() override { SetUp(); }
    static void installSink()
    {
        alg::setCallback(alg::CALLBACK_LOG_SINK, reinterpret_cast<void*>(&recordingSink));
    }
};

TEST_F(AlgLogTest, FormattersPassTheirSeverityFileLineAndModule)
{
    installSink();
    LogSeverite0("ScanCut", "a.cpp", 10, "zero %d", 0);
    LogSeverite1("", "b.cpp", 11, "one %s", "x");
    LogSeverite2("m", "c.cpp", 12, "two");
    LogSeverite3("m", "d.cpp", 13, "three %.1f", 3.0);
    ASSERT_EQ(g_lines.size(), 4u);
    EXPECT_EQ(g_lines[0].severity, 0);
    EXPECT_EQ(g_lines[0].module, "ScanCut");
    EXPECT_EQ(g_lines[0].file, "a.cpp");
    EXPECT_EQ(g_lines[0].line, 10);
    EXPECT_EQ(g_lines[0].text, "zero 0");
    EXPECT_EQ(g_lines[1].severity, 1);
    EXPECT_EQ(g_lines[1].text, "one x");
    EXPECT_EQ(g_lines[2].severity, 2);
    EXPECT_EQ(g_lines[3].severity, 3);
    EXPECT_EQ(g_lines[3].text, "three 3.0");
}

TEST_F(AlgLogTest, NothingIsFormattedWithoutSink)
{
    // A malformed format would read missing arguments if it were formatted.
    const char* malformed = "%s %s %s %n";
    LogSeverite2("", "f.cpp", 1, malformed, "only one");
    EXPECT_TRUE(g_lines.empty());
}

TEST_F(AlgLogTest, NullSinkStopsLogging)
{
    installSink();
    LogSeverite0("", "f.cpp", 1, "before");
    ASSERT_TRUE(alg::setCallback(alg::CALLBACK_LOG_SINK, nullptr));
    LogSeverite0("", "f.cpp", 2, "after");
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].text, "before");
}

TEST_F(AlgLogTest, UnknownKindLeavesSlotsUnchanged)
{
    int marker = 0;
    ASSERT_TRUE(alg::setCallback(0, &marker));
    // Valid kinds are 0 to 2, so 3 and -1 are the nearest values outside on either side.
    EXPECT_FALSE(alg::setCallback(3, nullptr));
    EXPECT_FALSE(alg::setCallback(-1, nullptr));
    EXPECT_EQ(alg::callback(0), &marker);
    EXPECT_EQ(alg::callback(1), nullptr);
    EXPECT_EQ(alg::callback(2), nullptr);
}

TEST_F(AlgLogTest, LongMessageIsCutToTheBuffer)
{
    installSink();
    const std::string longText(3000, 'x');
    // The 1024-byte buffer includes the terminator, so 1023 of the 3000 characters arrive.
    LogSeverite0("", "f.cpp", 1, "%s", longText.c_str());
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0].text.size(), size_t(alg::LOG_BUFFER_SIZE - 1));
}

TEST(AlgImageTest, KeepsFieldOrder)
{
    // Callers and libraries exchange this record as raw memory, so reordering fields would make
    // one side read the other's values wrongly.
    EXPECT_LT(offsetof(ALGImage, dwFlags), offsetof(ALGImage, dwFormat));
    EXPECT_LT(offsetof(ALGImage, nHeight), offsetof(ALGImage, pPixels));
    EXPECT_LT(offsetof(ALGImage, nBytesPerRow), offsetof(ALGImage, nByteSize));
    EXPECT_LT(offsetof(ALGImage, nByteSize), offsetof(ALGImage, nPlaneSize));
    EXPECT_LT(offsetof(ALGImage, nChannels), offsetof(ALGImage, reserved));
    EXPECT_EQ(sizeof(ALGImage::reserved), 32u);
}

TEST(AlgImageTest, PackedWordFields)
{
    // Gives 0xFA201007: 1000 shifted by 22, 513 by 12, and 7 in the low bits. 513 sets both the
    // top and bottom bit of the green field, so a shift or mask off by one would show.
    const uint32_t word = alg::packWord(1000, 513, 7);
    EXPECT_EQ(alg::packedRed(word), 1000u);
    EXPECT_EQ(alg::packedGreen(word), 513u);
    EXPECT_EQ(alg::packedBlue(word), 7u);
    // 0xC00 is 3072, which fits the 12-bit blue field but exceeds the 10-bit range, so it is
    // clamped.
    EXPECT_EQ(alg::packedBlue(0xC00u), 1023u);
}

TEST(AlgImageTest, RequiredByteSizeFollowsFormat)
{
    ALGImage image{};
    // The four basic bits plus the byte size (0x0F + 0x40), with no row size announced yet.
    image.dwFlags = 0x4F;
    image.nWidth = 10;
    image.nHeight = 20;
    image.dwFormat = ALG_FORMAT_PACKED30;
    EXPECT_EQ(alg::requiredByteSize(image), 800u);
    image.dwFormat = ALG_FORMAT_PLANAR16;
    EXPECT_EQ(alg::requiredByteSize(image), 1200u);
    image.dwFormat = ALG_FORMAT_PLANE8;
    // With the row size announced, its 12 bytes replace the width of 10: 12 x 20 = 240 instead of
    // 200.
    image.dwFlags |= ALG_HAS_BYTES_PER_ROW;
    image.nBytesPerRow = 12;
    EXPECT_EQ(alg::requiredByteSize(image), 240u);
    image.dwFormat = 0x1234;
    EXPECT_EQ(alg::requiredByteSize(image), 0u);
    image.dwFormat = ALG_FORMAT_PACKED30;
    // Bit 0x01 is now missing, so the result is 0 even though dwFormat holds a known code.
    image.dwFlags = 0x4E;
    EXPECT_EQ(alg::requiredByteSize(image), 0u);
}

} // namespace
