#include "TestImages.h"

#include "rasterlib/PixelMemory.h"

#include <gtest/gtest.h>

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
