// The image catches, which the driver calls on its worker and treatment threads while the GUI thread
// reads the tables: each keeps its own copy. Runs under ThreadSanitizer too (make tsan).
#include "DiagBench.h"
#include "ImageReperee.h"

#include "diag/ReserveCopies.h"
#include "rasterlib/Dib.h"
#include "rasterlib/PixelMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace captures
{

// Waits, a few seconds at most, for the reserve to have n blocks ready.
bool AttendPrets(const CReserveCopies& reserve, std::size_t n)
{
    for (int i = 0; i < 10000 && reserve.Donne_NbPrets() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return reserve.Donne_NbPrets() >= n;
}

bool PagesEnPlace(unsigned char* bloc, std::size_t taille)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> etats((taille + page - 1) / page);
    return mincore(bloc, taille, etats.data()) == 0 &&
           std::all_of(etats.begin(), etats.end(), [](unsigned char e) { return (e & 1) != 0; });
}

bool MemesOctets(const CDib& a, const CDib& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.BitCount() != b.BitCount())
        return false;
    const auto utiles = static_cast<std::size_t>(a.Width()) * 3;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.PixelPtr(0, y), b.PixelPtr(0, y), utiles) != 0)
            return false;
    return true;
}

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

// Once a size is asked for, blocks of it are made ahead with their pages in place; a size nobody asks
// for any more gives its blocks back, so the reserve never holds more than its sizes' blocks.
TEST(ReserveCopiesTest, ASizeAskedForIsMadeAheadAndOneLeftBehindIsGivenBack)
{
    CReserveCopies reserve;
    const std::size_t premiere = pixel_memory::taille_bloc(10u << 20);
    EXPECT_EQ(reserve.prendre(premiere), nullptr);
    ASSERT_TRUE(AttendPrets(reserve, CReserveCopies::NB_PRETS));
    unsigned char* bloc = reserve.prendre(premiere);
    ASSERT_NE(bloc, nullptr);
    EXPECT_TRUE(PagesEnPlace(bloc, premiere));
    pixel_memory::liberer(bloc);

    for (std::size_t mo : {12u, 14u})
        EXPECT_EQ(reserve.prendre(pixel_memory::taille_bloc(mo << 20)), nullptr);
    ASSERT_TRUE(AttendPrets(reserve, CReserveCopies::NB_PRETS * CReserveCopies::NB_TAILLES));
    EXPECT_EQ(reserve.Donne_NbPrets(), CReserveCopies::NB_PRETS * CReserveCopies::NB_TAILLES);
    EXPECT_EQ(reserve.prendre(premiere), nullptr);
}

// Photos large enough for blocks made ahead: the next photo's copies go into them, and each copy holds
// its photo, turned where its table keeps it turned.
TEST_F(CapturesTest, LargePhotosAreCopiedIntoBlocksMadeAhead)
{
    CDiagnostic& test = bench.Test(35);
    CReserveCopies& reserve = bench.Manager().Donne_ReserveCopies();
    CDib image = ImageReperee(3000, 1200);
    CDib tournee(image);
    ASSERT_TRUE(tournee.Rotation_Multiple_90(e_Angle90));
    test.CatchRawScanDib(&image, 0, 0);
    test.CatchAfterAE(&image, 0, 0);
    ASSERT_TRUE(AttendPrets(reserve, CReserveCopies::NB_PRETS));
    // The first photo's second copy may already have found a block: count from here.
    const std::size_t pris = reserve.Donne_NbPris();
    test.CatchRawScanDib(&image, 0, 1);
    test.CatchAfterAE(&image, 0, 1);
    EXPECT_EQ(reserve.Donne_NbPris(), pris + 2);
    for (int index : {0, 1})
    {
        SCOPED_TRACE(index);
        ASSERT_NE(test.GetPhoto(1, index), nullptr);
        ASSERT_NE(test.GetPhoto(3, index), nullptr);
        EXPECT_TRUE(MemesOctets(*test.GetPhoto(1, index), image));
        EXPECT_TRUE(MemesOctets(*test.GetPhoto(3, index), tournee));
    }
}

} // namespace captures
