#include "TestImages.h"

#include "rasterlib/PixelMemory.h"

#include "platform/address_sanitizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace
{

// Hands out the one block it holds, and notes every size asked.
class SourceUnBloc : public pixel_memory::SourceBlocs
{
  public:
    unsigned char* prendre(std::size_t bytes) override
    {
        demandes.push_back(bytes);
        return std::exchange(bloc, nullptr);
    }
    unsigned char* bloc = nullptr;
    std::vector<std::size_t> demandes;
};

} // namespace

// Only the large blocks of the thread that installed a source, and only while it is installed, come
// from it; once it has none left they are allocated as before.
TEST(PixelMemorySource, GivesTheLargeBlocksOfItsThreadWhileInstalled)
{
    test_images::DossierTemporaire dossier;
    const int largeur = 2000;
    const int hauteur = 1500;
    const std::size_t taille = pixel_memory::taille_bloc(
        static_cast<std::size_t>(CDib::ScanBytes(largeur, 24)) * hauteur + CDib::TAILLE_ZONE_GARDE);
    SourceUnBloc source;
    source.bloc = pixel_memory::allouer(taille);
    unsigned char* const attendu = source.bloc;
    {
        pixel_memory::SourceInstallee installee(source);
        const CDib petite(40, 30, 24);
        std::thread([&] { const CDib ailleurs(largeur, hauteur, 24); }).join();
        EXPECT_TRUE(source.demandes.empty());
        const CDib grande(largeur, hauteur, 24);
        EXPECT_EQ(grande.GetBits(), attendu);
        const CDib seconde(largeur, hauteur, 24);
        ASSERT_NE(seconde.GetBits(), nullptr);
        EXPECT_NE(seconde.GetBits(), attendu);
        EXPECT_EQ(source.demandes, (std::vector<std::size_t>{taille, taille}));
    }
    const CDib apres(largeur, hauteur, 24);
    EXPECT_EQ(source.demandes.size(), 2u);
}

// A block of a quarter megabyte or more freed is the next block of its size or up to an eighth smaller,
// poisoned meanwhile for the address sanitizer (and past the size asked after); smaller blocks are never
// kept, and a kept block never serves a block much smaller or larger.
TEST(PixelMemoryKept, ABlockFreedIsTheNextBlockOfItsSize)
{
    for (const std::size_t grand : {std::size_t{600000}, std::size_t{20u * 1024 * 1024 + 5}})
    {
        SCOPED_TRACE(grand);
        pixel_memory::rendre_gardes();
        const std::size_t taille = pixel_memory::taille_bloc(grand);
        unsigned char* bloc = pixel_memory::allouer(grand);
        bloc[grand - 1] = 7;
        pixel_memory::liberer(bloc);
        EXPECT_EQ(pixel_memory::octets_gardes(), taille);
        if (platform::address_sanitizer_running())
        {
            EXPECT_TRUE(platform::address_poisoned(bloc));
            EXPECT_TRUE(platform::address_poisoned(bloc + grand - 1));
        }

        unsigned char* autre = pixel_memory::allouer(taille + taille / 4);
        EXPECT_NE(autre, bloc);
        unsigned char* moitie = pixel_memory::allouer(taille / 2);
        EXPECT_NE(moitie, bloc);
        unsigned char* petit = pixel_memory::allouer(1000);
        EXPECT_NE(petit, bloc);
        const std::size_t moins = taille - taille / 16;
        unsigned char* meme = pixel_memory::allouer(moins);
        EXPECT_EQ(meme, bloc);
        EXPECT_EQ(meme[grand - 1], 7) << "a kept block holds what its last user left";
        EXPECT_FALSE(platform::address_poisoned(meme));
        EXPECT_FALSE(platform::address_poisoned(meme + pixel_memory::taille_bloc(moins) - 1));
        if (platform::address_sanitizer_running())
        {
            EXPECT_EQ(platform::address_poisoned(meme + taille - 1),
                      pixel_memory::taille_bloc(moins) < taille);
        }
        EXPECT_EQ(pixel_memory::octets_gardes(), 0u);
        pixel_memory::liberer(petit);
        EXPECT_EQ(pixel_memory::octets_gardes(), 0u);
        for (unsigned char* b : {moitie, autre, meme})
            pixel_memory::liberer(b);
        EXPECT_EQ(pixel_memory::octets_gardes(), pixel_memory::taille_bloc(taille / 2) +
                                                     pixel_memory::taille_bloc(taille + taille / 4) + taille);
        pixel_memory::rendre_gardes();
        EXPECT_EQ(pixel_memory::octets_gardes(), 0u);
    }
}

// A kept block stays out of bounds for the address sanitizer until it is taken again: a read of it after its
// release is reported as one of freed memory would be. The tests' own code is built without the sanitizer's
// checks: the read goes through the C library's copy, which the runtime checks.
TEST(PixelMemoryKeptDeathTest, TheSanitizerReportsAReadOfAReleasedBlock)
{
    if (!platform::address_sanitizer_running())
        GTEST_SKIP() << "built without the address sanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    pixel_memory::rendre_gardes();
    volatile std::size_t octets = 600000;
    unsigned char* bloc = pixel_memory::allouer(octets);
    pixel_memory::liberer(bloc);
    ASSERT_EQ(pixel_memory::octets_gardes(), pixel_memory::taille_bloc(octets)) << "the block is kept";
    unsigned char lu[64] = {};
    EXPECT_DEATH(std::memcpy(lu, bloc + octets / 2, octets / 10000), "use-after-poison");
    pixel_memory::rendre_gardes();
}

// The blocks kept never hold more than their bound: the oldest go back first, and a block larger
// than the bound is never kept.
TEST(PixelMemoryKept, TheKeptBlocksStayWithinTheirBoundOldestGoingFirst)
{
    pixel_memory::rendre_gardes();
    const std::size_t moitie = pixel_memory::OCTETS_GARDES_MAX / 2;
    std::vector<unsigned char*> blocs;
    for (int i = 0; i < 3; ++i)
        blocs.push_back(pixel_memory::allouer(moitie));
    for (unsigned char* bloc : blocs)
        pixel_memory::liberer(bloc);
    EXPECT_EQ(pixel_memory::octets_gardes(), pixel_memory::OCTETS_GARDES_MAX);
    unsigned char* premier = pixel_memory::allouer(moitie);
    unsigned char* second = pixel_memory::allouer(moitie);
    EXPECT_TRUE((premier == blocs[1] && second == blocs[2]) || (premier == blocs[2] && second == blocs[1]));
    pixel_memory::liberer(premier);
    pixel_memory::liberer(second);

    unsigned char* enorme = pixel_memory::allouer(pixel_memory::OCTETS_GARDES_MAX + 1);
    pixel_memory::liberer(enorme);
    EXPECT_EQ(pixel_memory::octets_gardes(), pixel_memory::OCTETS_GARDES_MAX);
    pixel_memory::rendre_gardes();
}

// Blocks freed on one thread are taken on another.
TEST(PixelMemoryKept, BlocksFreedOnOneThreadServeAnother)
{
    pixel_memory::rendre_gardes();
    const std::size_t taille = pixel_memory::taille_bloc(9u * 1024 * 1024);
    unsigned char* bloc = pixel_memory::allouer(taille);
    std::thread([bloc] { pixel_memory::liberer(bloc); }).join();
    unsigned char* repris = nullptr;
    std::thread([&] { repris = pixel_memory::allouer(taille); }).join();
    EXPECT_EQ(repris, bloc);
    pixel_memory::liberer(repris);
    pixel_memory::rendre_gardes();
}
