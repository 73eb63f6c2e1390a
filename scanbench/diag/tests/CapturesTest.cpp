// The image catches, which the driver calls on its worker and treatment threads while the GUI thread
// reads the tables: each keeps its own copy. Runs under ThreadSanitizer too (make tsan).
#include "DiagBench.h"
#include "ImageReperee.h"

#include "rasterlib/Dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace captures
{

class CapturesTest : public ::testing::Test
{
  protected:
    DiagBench bench{"tec", false};
};

// Each catch keeps its own copy, turned upright, and its log line waits for the GUI thread.
TEST_F(CapturesTest, CatchesKeepTurnedCopiesFromTheDriversThreads)
{
    CDiagnostic& test = bench.Test(35);
    const CDib source = ImageReperee(6, 4);
    {
        std::jthread traitement(
            [&]
            {
                for (int i = 0; i < 20; ++i)
                {
                    CDib image(source);
                    test.CatchAfterAE(&image, 0, i % 3);
                    test.CatchBeforeDustRemoval(&image, 0, i % 3);
                }
            });
        std::jthread travailleur(
            [&]
            {
                for (int i = 0; i < 20; ++i)
                {
                    CDib image(source);
                    test.CatchIRRaw(&image, 1, i % 3);
                    test.CatchIRBuilt(&image, 1, i % 3);
                    test.CatchRawScanDib(&image, 1, i % 3);
                }
            });
        for (int i = 0; i < 20; ++i)
            (void)test.GetPhoto(3, i % 3);
    }
    for (int table : {2, 3, 4, 5})
    {
        SCOPED_TRACE(table);
        const CDib* copie = test.GetPhoto(table, 2);
        ASSERT_NE(copie, nullptr);
        EXPECT_EQ(copie->Width(), 4);
        EXPECT_EQ(copie->Height(), 6);
    }
    // The raw scan bitmap is kept as it came.
    ASSERT_NE(test.GetPhoto(1, 1), nullptr);
    EXPECT_EQ(test.GetPhoto(1, 1)->Width(), 6);
    EXPECT_TRUE(bench.page.log.empty());
    test.VideLogsEnAttente();
    const std::vector<std::string> log = bench.page.LogTexts();
    EXPECT_EQ(log.size(), 80u);
    EXPECT_NE(std::find(log.begin(), log.end(), "Catch After AE    (pos=0 idx=2)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Catch IR RAW      (pos=1 idx=0)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "Catch Before ASPK (pos=0 idx=1)"), log.end());
}

TEST_F(CapturesTest, TestsThatKeepNoScanPixelsGetEmptyBitmapsAndNoLine)
{
    for (int id : {54, 58, 293})
    {
        SCOPED_TRACE(id);
        CDiagnostic& test = bench.Test(id);
        CDib image = ImageReperee(6, 4);
        test.CatchAfterAE(&image, 0, 5);
        ASSERT_NE(test.GetPhoto(3, 5), nullptr);
        EXPECT_EQ(test.GetPhoto(3, 5)->Width(), 0);
        EXPECT_EQ(image.Width(), 6);
    }
    bench.Test(54).VideLogsEnAttente();
    EXPECT_TRUE(bench.page.log.empty());
}

TEST_F(CapturesTest, TheFullPrescanIsCutToTheTestsBand)
{
    struct Cas
    {
        int test;
        int hauteur;
        int gardee;
        int premiereLigne; // the copy's top row in the source
    };
    for (const Cas& c : {Cas{73, 2000, 1599, 401}, Cas{238, 2000, 1599, 401}, Cas{74, 5000, 1066, 736}})
    {
        SCOPED_TRACE(c.test);
        CDiagnostic& test = bench.Test(c.test);
        CDib image = ImageReperee(3, c.hauteur);
        test.CatchFullPrescan(&image);
        const CDib* copie = test.GetPhoto(0, 0);
        ASSERT_NE(copie, nullptr);
        EXPECT_EQ(copie->Height(), c.gardee);
        EXPECT_EQ(copie->PixelPtrTopLeft(0, 0)[1], static_cast<unsigned char>(c.premiereLigne * 10));
    }
    CDib image = ImageReperee(3, 2000);
    bench.Test(35).CatchFullPrescan(&image);
    bench.Test(35).CatchFullPrePrescan(&image);
    EXPECT_EQ(bench.Test(35).GetPhoto(0, 0), nullptr);
    bench.Test(48).CatchFullPrePrescan(&image);
    EXPECT_NE(bench.Test(48).GetPhoto(0, 0), nullptr);
}

} // namespace captures
