/*
 * Exercises CVoirImageDial, which turns 32-bit words of packed red, green and blue samples into a
 * 24-bit picture, level tables and saved files. A viewer is built from a prescan record, a raw
 * buffer or a finished bitmap, and its constructor already takes settings from the ini file and
 * the record. Tests then change m_Reglages and call Raffraichir before reading pixels, or Sauver
 * before reading the file back. Destroying a viewer writes its settings to the ini file, so
 * viewers built one after another in a test can influence each other through it.
 */
#include "pages/VoirImageDial.h"

#include "RegistresCpu.h"

#include "image/DescripteurImage.h"
#include "toolbase/Ini.h"

#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace
{

// GoogleTest builds a new fixture for each test, so settings stored by one test's viewers do not
// reach the next through these members.
class VoirImageDialTest : public ::testing::Test
{
  protected:
    std::array<int, 3> Pixel(const CVoirImageDial& viewer, int x, int y) const
    {
        // The bitmap stores blue first, so the bytes are swapped to give red, green, blue, the
        // index order of voir and decalage.
        const unsigned char* p = viewer.Donne_Image()->PixelPtrTopLeft(x, y);
        return {p[2], p[1], p[0]};
    }
    // Replaces what the constructor loaded with neutral settings, so that a test depends on just
    // the fields it changes afterwards. It does not render: Raffraichir or Sauver must follow.
    static void Plain(CVoirImageDial& viewer, int width)
    {
        viewer.m_Reglages.largeur = width;
        viewer.m_Reglages.voir = {true, true, true};
        viewer.m_Reglages.decalage = {0, 0, 0};
        viewer.m_Reglages.autoNiveaux = false;
        viewer.m_Reglages.nega = false;
    }

    // Must stay declared before ini, whose initializer calls folder.file().
    testsupport::TempFolder folder{"viewer"};
    std::string ini = folder.file("scanbench.ini");
};

TEST_F(VoirImageDialTest, TheHighResolutionPrescanDelaysGreenAndBlueBy8And16Lines)
{
    std::vector<std::uint32_t> words(2000 * 40, Word(512, 512, 512));
    SDescripteurImage record;
    record.nLargeur = 2000;
    record.dwHauteur = 40;
    record.dwTaille = static_cast<std::uint32_t>(words.size() * 4);
    record.pPixels = words.data();
    // Delays are counted in pixels, not lines: with a width of 2000, mask 1 gives 8 * 2000 = 16000
    // for green and 16 * 2000 = 32000 for blue. Mask 2 halves these to 4 and 8 lines, and mask 8
    // leaves 1 and 2.
    for (const auto& [mask, green, blue] :
         {std::tuple{1, 16000, 32000}, std::tuple{2, 8000, 16000}, std::tuple{8, 2000, 4000}})
    {
        CVoirImageDial viewer(record, mask, ini);
        EXPECT_EQ(viewer.m_Reglages.largeur, 2000);
        EXPECT_EQ(viewer.m_Reglages.decalage, (std::array<int, 3>{0, green, blue})) << mask;
    }
}

TEST_F(VoirImageDialTest, ARedOnlyWordShowsRedAndItsNegativeCyan)
{
    std::vector<std::uint32_t> words(4, Word(1023, 0, 0));
    for (const auto& [nega, expected] :
         {std::pair{false, std::array<int, 3>{255, 0, 0}}, std::pair{true, std::array<int, 3>{0, 255, 255}}})
    {
        CVoirImageDial viewer(words.data(), words.size() * 4, ini);
        Plain(viewer, 2);
        viewer.m_Reglages.nega = nega;
        ASSERT_TRUE(viewer.Raffraichir());
        EXPECT_EQ(viewer.Donne_Image()->Width(), 2);
        EXPECT_EQ(viewer.Donne_Image()->Height(), 2);
        EXPECT_EQ(Pixel(viewer, 1, 1), expected);
    }
}

TEST_F(VoirImageDialTest, DelayedChannelsStartWithTheirFillAndOffChannelsAreBlack)
{
    // Row 0 red 4, row 1 red 8: the 8 high bits of a 10-bit sample 4 and 8 are 1 and 2.
    const std::vector<std::uint32_t> words = {Word(4, 4, 4), Word(4, 4, 4), Word(8, 8, 8), Word(8, 8, 8)};
    CVoirImageDial viewer(words.data(), words.size() * 4, ini);
    Plain(viewer, 2);
    // Green at pixel i comes from word i - 2 and blue from word i - 3. Pixel (0, 1) is word 2, so
    // its green is word 0's while its blue is still fill; pixel (1, 1) is word 3, the first with a
    // real blue.
    viewer.m_Reglages.decalage = {0, 2, 3};
    ASSERT_TRUE(viewer.Raffraichir());
    EXPECT_EQ(Pixel(viewer, 0, 0), (std::array<int, 3>{1, 0, 0}));
    EXPECT_EQ(Pixel(viewer, 0, 1), (std::array<int, 3>{2, 1, 0}));
    EXPECT_EQ(Pixel(viewer, 1, 1), (std::array<int, 3>{2, 1, 1}));
    viewer.m_Reglages.nega = true;
    // The negative inverts the fill, 0 becoming 255, and the samples, 1 becoming 254, but a
    // channel switched off stays 0 instead of turning to 255.
    viewer.m_Reglages.voir[0] = false;
    ASSERT_TRUE(viewer.Raffraichir());
    EXPECT_EQ(Pixel(viewer, 0, 0), (std::array<int, 3>{0, 255, 255}));
    EXPECT_EQ(Pixel(viewer, 1, 1), (std::array<int, 3>{0, 254, 254}));
}

TEST_F(VoirImageDialTest, APrescanRecordsLevelsAreSampledWithTheKeptWidth)
{
    const int w = 100, h = 200;
    std::vector<std::uint32_t> words(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            words[std::size_t(y * w + x)] = Word(100 + 10 * x, 300, 500);
    SDescripteurImage record;
    record.nLargeur = w;
    record.dwHauteur = h;
    record.dwTaille = static_cast<std::uint32_t>(words.size() * 4);
    record.pPixels = words.data();
    struct Case
    {
        int kept;
        // Expected red table entry for input 595: 595 itself when the table is untouched, or (595
        // - 200) * 1024 / 790 = 512 when 200..990 is stretched.
        int red595;
    };
    // A kept width of 0 samples nothing and leaves the levels as they are; the record's width would
    // have stretched red 200..990 (595 -> 512).
    for (const Case& c : {Case{0, 595}, Case{w, 512}})
    {
        // Has to be written before the viewer is built, because the levels are computed in the
        // constructor: the table is checked without any call to Raffraichir.
        CIni().Affecte(c.kept, "LARGEUR", "VOIR_IMAGE", ini.c_str());
        CVoirImageDial viewer(record, 1, ini);
        EXPECT_EQ(viewer.m_Reglages.largeur, w);
        EXPECT_EQ(viewer.Donne_Tables()[0][595], c.red595) << c.kept;
    }
}

TEST_F(VoirImageDialTest, AutomaticLevelsStretchTheClippedRangeAndAFlatOneIsLeftAsItIs)
{
    // 100 x 200: 160 sampled rows clip 1 count at each end; red runs 100..899 over the columns.
    const int w = 100, h = 200;
    std::vector<std::uint32_t> words(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            words[std::size_t(y * w + x)] = Word(100 + 10 * x, 300, 4095);
    // A received buffer's levels come with the kept width.
    CIni().Affecte(w, "LARGEUR", "VOIR_IMAGE", ini.c_str());
    CVoirImageDial viewer(words.data(), words.size() * 4, ini);
    // Sampled columns 10..89: red 200..990, each 160 times; one count off each end leaves the same range.
    const auto& red = viewer.Donne_Tables()[0];
    EXPECT_EQ(red[199], 0);
    EXPECT_EQ(red[200], 0);
    EXPECT_EQ(red[595], 512);
    // The formula gives 790 * 1024 / 790 = 1024 here, one past the last level, so the entry is
    // held at 1023.
    EXPECT_EQ(red[990], 1023);
    // The result is truncated: 500 * 1024 / 790 is about 648.1 and is stored as 648.
    EXPECT_EQ(red[700], static_cast<int>(500.0 * 1024 / 790));
    for (const int level : {0, 300, 1023})
    {
        EXPECT_EQ(viewer.Donne_Tables()[1][std::size_t(level)], level) << "one level only";
        EXPECT_EQ(viewer.Donne_Tables()[2][std::size_t(level)], level) << "blue above 1023 only";
    }
    // Plain() is not used here because it would clear autoNiveaux, and this render has to go
    // through the stretched tables.
    viewer.m_Reglages.decalage = {0, 0, 0};
    viewer.m_Reglages.voir = {true, true, true};
    viewer.m_Reglages.nega = false;
    ASSERT_TRUE(viewer.Raffraichir());
    // Column 55 holds red 100 + 10 * 55 = 650, looked up in the table before the two low bits are
    // dropped. Blue 4095 is held to 1023 and so shows as 255.
    EXPECT_EQ(Pixel(viewer, 55, 3), (std::array<int, 3>{red[650] >> 2, 300 >> 2, 1023 >> 2}));
}

TEST_F(VoirImageDialTest, NoWidthAPartialLineOrNoDataRenderAndSaveNothing)
{
    const std::vector<std::uint32_t> words(3, Word(1, 2, 3));
    const std::string raw = folder.file("nothing.raw");
    // With three words, a width of 4 does not fill one row; 0 and -1 are no usable widths at all.
    for (const int width : {0, -1, 4})
    {
        CVoirImageDial viewer(words.data(), words.size() * 4, ini);
        Plain(viewer, width);
        EXPECT_FALSE(viewer.Raffraichir()) << width;
        EXPECT_FALSE(viewer.Sauver(raw)) << width;
        EXPECT_FALSE(std::filesystem::exists(raw));
    }
    // The viewers of the loop stored their width when they closed. Without this delete, the next
    // one would read that width back instead of falling back to the timing values.
    CIni().Delete("LARGEUR", "VOIR_IMAGE", ini.c_str());
    CVoirImageDial empty(words.data(), words.size() * 4, ini);
    EXPECT_EQ(empty.m_Reglages.largeur, -1) << "HBF - HBD - 1 of an empty timing section";
}

TEST_F(VoirImageDialTest, TheRawFileHoldsTheRowsReversedShiftedAndDelayed)
{
    const std::vector<std::uint32_t> words = {Word(1, 2, 3), Word(4, 5, 6), Word(7, 8, 9),
                                              Word(1023, 1023, 1023)};
    CVoirImageDial viewer(words.data(), words.size() * 4, ini);
    Plain(viewer, 2);
    viewer.m_Reglages.decalage = {0, 1, 3};
    // Switching green and blue off affects the display but not the raw file: their samples are
    // still expected below.
    viewer.m_Reglages.voir = {true, false, false};
    const std::string raw = folder.file("buffer.RAW");
    ASSERT_TRUE(viewer.Sauver(raw));
    // Samples are interleaved red, green, blue, with the 10 bits moved to the top of 16 and the
    // last row first. For word 2, red is its own 7, green is word 1's 5 (delay 1), and blue is 0
    // because a delay of 3 reaches before the buffer.
    const std::vector<std::uint16_t> samples = {
        7 << 6, 5 << 6, 0, 1023 << 6, 8 << 6, 3 << 6, // row 1: words 2 and 3
        1 << 6, 0,      0, 4 << 6,    2 << 6, 0,      // row 0: words 0 and 1
    };
    std::string expected;
    // Low byte first, whatever the byte order of the machine running the test.
    for (const std::uint16_t s : samples)
        expected += {static_cast<char>(s & 0xFF), static_cast<char>(s >> 8)};
    EXPECT_EQ(testsupport::read_file(raw), expected);
}

TEST_F(VoirImageDialTest, AGivenBitmapIsSavedAsBmpWhateverTheExtension)
{
    CDib bitmap(3, 2, 24);
    bitmap.Fill24Bits(0x0000FF);
    CVoirImageDial viewer(&bitmap, ini);
    // A viewer built on a finished bitmap has no words to render from, so refreshing reports
    // false, yet saving still works.
    EXPECT_FALSE(viewer.Raffraichir());
    const std::string path = folder.file("sub/photo.raw");
    std::filesystem::create_directories(folder.file("sub"));
    ASSERT_TRUE(viewer.Sauver(path));
    EXPECT_EQ(testsupport::read_file(path).substr(0, 2), "BM");
    EXPECT_EQ(viewer.Donne_RepertoireInitial(), folder.file("sub"));
}

TEST_F(VoirImageDialTest, ClosingKeepsTheChannelsUnderTheirOwnKeys)
{
    const std::vector<std::uint32_t> words(8, 0);
    {
        CVoirImageDial viewer(words.data(), words.size() * 4, ini);
        EXPECT_EQ(viewer.m_Reglages.voir, (std::array<bool, 3>{true, false, false}));
        // Index 1 of voir is stored under VOIR_B, as the checks below show, whereas index 2 of
        // decalage goes under DECAL_B. Loading uses the same pairing, so the flags come back in
        // place; changing one side alone would swap channels.
        viewer.m_Reglages.voir[1] = true;
        viewer.m_Reglages.decalage[2] = 7;
        viewer.m_Reglages.largeur = 4;
    }
    const auto stored = [&](const char* key)
    {
        // Both the start value and the default are -5, so a key that was never written cannot pass
        // for a stored 0.
        int value = -5;
        CIni().Donne(&value, key, -5, "VOIR_IMAGE", ini.c_str());
        return value;
    };
    EXPECT_EQ(stored("VOIR_B"), 1);
    EXPECT_EQ(stored("VOIR_G"), 0);
    EXPECT_EQ(stored("DECAL_B"), 7);
    EXPECT_EQ(stored("LARGEUR"), 4);
    CVoirImageDial again(words.data(), words.size() * 4, ini);
    EXPECT_EQ(again.m_Reglages.voir, (std::array<bool, 3>{true, true, false}));
    EXPECT_EQ(again.m_Reglages.largeur, 4);
}

} // namespace
