/*
 * Tests how a record of raw acquisition lines becomes measure images, then how a launch fills
 * those images from the simulated scanner. The first half packs records by hand, with values that
 * depend on line and column, so a wrong channel, line or shift shows up as a wrong number. The
 * second half calls LaunchAcquisition with some images left null and reads back the blocks the
 * simulator received to count the acquisitions made.
 */
#include "BancBench.h"

#include "diag/BufferAcquisition.h"

#include "measure/MeasureImage.h"
#include "stillimage/StiTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

constexpr int kPackedPixels = 3;

// Pixel x of line y: red 10 y + x, green 2 (10 y + x), blue 3 (10 y + x); infrared bytes y + x.
std::uint32_t PackedWord(int x, int y)
{
    const std::uint32_t v = static_cast<std::uint32_t>(10 * y + x);
    return v << 22 | (2 * v) << 12 | 3 * v;
}

// A record holding 50 hand-packed lines of three pixels.
CBufferAcquisition PackedRecord(bool infrared)
{
    CBufferAcquisition record(2, 2);
    *record.Donne_pPixelsParLigne() = kPackedPixels;
    TamponAcquisition& buffer = record.Donne_Buffer();
    // Colour takes four bytes a pixel, infrared one: 600 or 150 bytes for the 50 lines. The size
    // must agree with the pixel count set above, or Remplit refuses the record.
    buffer.assign(
        static_cast<std::size_t>(kPackedPixels) * CBufferAcquisition::NB_LIGNES * (infrared ? 1 : 4), 0);
    for (int y = 0; y < CBufferAcquisition::NB_LIGNES; ++y)
        for (int x = 0; x < kPackedPixels; ++x)
        {
            const std::size_t pixel = static_cast<std::size_t>(y) * kPackedPixels + x;
            if (infrared)
                buffer[pixel] = static_cast<std::uint8_t>(y + x);
            else
            {
                const std::uint32_t word = PackedWord(x, y);
                // Copied as bytes because the buffer holds bytes, and writing through a cast
                // pointer would break the aliasing rules.
                std::memcpy(&buffer[4 * pixel], &word, sizeof word);
            }
        }
    return record;
}

struct LetterCase
{
    char letter;
    // 'A' is the sum of the three colours, hence 1 + 2 + 3 = 6. Infrared cases do not use the
    // factor.
    int factor; // of 10 y + x; 0: the image stays unfilled
};

class BancRemplitTest : public ::testing::TestWithParam<LetterCase>
{
};

TEST_P(BancRemplitTest, EachLetterReadsItsChannelFromTheFirstLineOn)
{
    const LetterCase& c = GetParam();
    const bool infrared = c.letter == 'I' || c.letter == 'i';
    const CBufferAcquisition record = PackedRecord(infrared);
    CMeasureImage image;
    ASSERT_TRUE(record.Remplit(image, c.letter));
    ASSERT_EQ(image.Donne_Largeur(), kPackedPixels);
    ASSERT_EQ(image.Donne_Hauteur(), 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < kPackedPixels; ++x)
        {
            const int line = y + CBufferAcquisition::PREMIERE_LIGNE;
            const double expected = infrared ? line + x : c.factor * (10.0 * line + x);
            EXPECT_EQ(image.Donne_Valeur(x, y), expected) << c.letter << " " << x << "," << y;
        }
}

// 'V' reads the same channel as 'G', and both cases of a letter are accepted. 'X' is no channel,
// yet Remplit still succeeds and gives an image of zeros.
INSTANTIATE_TEST_SUITE_P(Letters, BancRemplitTest,
                         ::testing::Values(LetterCase{'R', 1}, LetterCase{'r', 1}, LetterCase{'G', 2},
                                           LetterCase{'g', 2}, LetterCase{'V', 2}, LetterCase{'v', 2},
                                           LetterCase{'B', 3}, LetterCase{'b', 3}, LetterCase{'A', 6},
                                           LetterCase{'a', 6}, LetterCase{'I', 1}, LetterCase{'i', 1},
                                           LetterCase{'X', 0}));

TEST(BancRemplit, TheTwelveBitBlueAndTenBitColoursKeepTheirFullRange)
{
    CBufferAcquisition record(2, 2);
    *record.Donne_pPixelsParLigne() = 1;
    record.Donne_Buffer().assign(4 * CBufferAcquisition::NB_LIGNES, 0xFF);
    CMeasureImage image;
    // With all bits set, the sum is 1023 + 1023 + 4095 = 6141, beyond what 12 bits could hold.
    for (const auto& [letter, value] : {std::pair{'R', 1023.0}, {'G', 1023.0}, {'B', 4095.0}, {'A', 6141.0}})
    {
        ASSERT_TRUE(record.Remplit(image, letter));
        EXPECT_EQ(image.Donne_Valeur(0, 19), value) << letter;
    }
}

TEST(BancRemplit, LinesThatDoNotHoldTheReportedPixelsAreRefused)
{
    struct Case
    {
        int pixels;
        std::size_t bytes;
    };
    // In turn: one byte short of the 600 that three pixels need, no pixels, a negative count, and
    // 9000 pixels with enough bytes, refused for the count itself.
    for (const Case& c : {Case{3, 3 * 50 * 4 - 1}, Case{0, 0}, Case{-5, 64}, Case{9000, 9000u * 50 * 4}})
    {
        CBufferAcquisition record(2, 2);
        *record.Donne_pPixelsParLigne() = c.pixels;
        record.Donne_Buffer().assign(c.bytes, 1);
        // Starts with a 4 x 4 content so that the check on zero values proves a refusal empties
        // the image.
        CMeasureImage image(4, 4);
        EXPECT_FALSE(record.Remplit(image, 'R')) << c.pixels;
        EXPECT_EQ(image.Donne_Nombre(), 0) << c.pixels;
    }
}

// The channel words of the fixed acquisitions the simulator was asked for, in order.
std::vector<std::uint32_t> FixedChannels(const scannersim::SimScanner& sim)
{
    std::vector<std::uint32_t> channels;
    // The block's size is tested before its third byte is read, and its data must hold the four
    // bytes copied as the channel word.
    for (const scannersim::ReceivedBlock& block : sim.Received())
        if (block.function == stillimage::kEscapeControl && block.block.size() > 2 &&
            block.block[2] == 0x7A && block.dataIn.size() >= 4)
        {
            std::uint32_t channel = 0;
            std::memcpy(&channel, block.dataIn.data(), sizeof channel);
            channels.push_back(channel);
        }
    return channels;
}

class BancLaunchTest : public ::testing::Test
{
  protected:
    // A null pointer means that this image is not wanted; the geometry and the other settings are
    // the same for all the cases.
    int Launch(CMeasureImage* r, CMeasureImage* g, CMeasureImage* bl, CMeasureImage* ir, CMeasureImage* sum)
    {
        return b.Test(12).LaunchAcquisition(2, 0, 40, 5992, 6000, 0, 0, 0, 64, 64, 64, 12450, 12200, 11600,
                                            5000, 13000, 13025, r, g, bl, ir, sum);
    }

    BancBench b;
    // The clock waits for this thread: a loaded machine never makes the scanner's waits time out.
    platform::ClockParticipant participant;
};

TEST_F(BancLaunchTest, OnlyTheInfraredImageMakesNoColourAcquisition)
{
    // Drops what was received earlier, so that just this launch's acquisitions are counted.
    b.Sim().ClearReceived();
    CMeasureImage infrared;
    ASSERT_EQ(Launch(nullptr, nullptr, nullptr, &infrared, nullptr), 0);
    EXPECT_EQ(FixedChannels(b.Sim()), std::vector<std::uint32_t>{1});
    EXPECT_EQ(infrared.Donne_Hauteur(), 20);
    // 5992 - 40 is 5952, which makes 2976 pixels at half resolution.
    EXPECT_EQ(infrared.Donne_Largeur(), (5992 - 40) / 2);
}

TEST_F(BancLaunchTest, ColourImagesShareOneAcquisitionAndTheSumIsTheirTotal)
{
    b.Sim().ClearReceived();
    CMeasureImage red, green, blue, sum, infrared;
    ASSERT_EQ(Launch(&red, &green, &blue, &infrared, &sum), 0);
    // Word 0 is the colour acquisition and 1 the infrared: four colour images cost a single
    // acquisition, made first.
    EXPECT_EQ(FixedChannels(b.Sim()), (std::vector<std::uint32_t>{0, 1}));
    for (const CMeasureImage* image : {&red, &green, &blue, &sum})
        EXPECT_EQ(image->Donne_Hauteur(), 20);
    for (int x : {0, 100, 1500})
        EXPECT_EQ(sum.Donne_Valeur(x, 7),
                  red.Donne_Valeur(x, 7) + green.Donne_Valeur(x, 7) + blue.Donne_Valeur(x, 7));
}

TEST_F(BancLaunchTest, AFailedAcquisitionIsTracedAndKeepsWhatWasFilled)
{
    // Lets one acquisition through and fails the next. Colour comes first, so red is filled before
    // the infrared fails and the launch returns -1.
    b.Sim().FailCommandAfter(stillimage::kEscapeControl, 0x7A, 1);
    CMeasureImage red, infrared;
    EXPECT_EQ(Launch(&red, nullptr, nullptr, &infrared, nullptr), -1);
    EXPECT_EQ(red.Donne_Hauteur(), 20);
    EXPECT_TRUE(b.bench.r.Traced("CAL_AcquisitionBuffer(1,2,50,", "#ERR ScanDiag"));
}

} // namespace
