// The vector rows of the cubic resampling and of the 2 x 2 reduction give the scalar rows'
// bytes exactly, odd sizes and the columns near the edges included.
#include "Bicubic.h"
#include "Moyennage.h"
#include "TestImages.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace test_images;

namespace
{

// Noise over the whole range, so that sums overshoot both ends and get clipped.
std::unique_ptr<CDib> bruit(int largeur, int hauteur, int bits, std::uint64_t graine)
{
    auto dib = std::make_unique<CDib>(largeur, hauteur, bits);
    platform::SeededRandom alea(graine, 1);
    // Fills the whole buffer, not just the pixels; the shift by 56 keeps the top eight bits of a
    // 64-bit draw.
    for (DWORD i = 0; i < dib->SizeImage(); ++i)
        dib->GetBits()[i] = static_cast<unsigned char>(alea.next() >> 56);
    return dib;
}

// Draws from the caller's generator and advances it, so successive calls give different rows.
std::vector<unsigned char> ligneBruitee(std::size_t octets, platform::SeededRandom& alea)
{
    std::vector<unsigned char> ligne(octets);
    for (unsigned char& o : ligne)
        o = static_cast<unsigned char>(alea.next() >> 56);
    return ligne;
}

// The first differing pixel, or "" when every row's pixels are the same.
std::string premiereDifference(const CDib& a, const CDib& b)
{
    // Only pixel bytes count, not the row padding: 301 pixels at 24 bits make 903 bytes. The
    // division is exact for the depths of 8, 24 and 32 used here; under 8 bits it could drop a
    // last partial byte. Both pictures must share a's size and depth, which is not checked.
    const std::size_t octets = static_cast<std::size_t>(a.Width()) * a.BitCount() / 8;
    for (int y = 0; y < a.Height(); ++y)
        for (std::size_t k = 0; k < octets; ++k)
            if (a.PixelPtr(0, y)[k] != b.PixelPtr(0, y)[k])
                return "row " + std::to_string(y) + " byte " + std::to_string(k) + ": " +
                       std::to_string(a.PixelPtr(0, y)[k]) + " against " +
                       std::to_string(b.PixelPtr(0, y)[k]);
    return "";
}

} // namespace

struct CasLignesVectorielles
{
    // Source width and height, target width and height, then bits per pixel.
    int w, h, nW, nH, bits;
};

class BicubiqueVectoriel : public ::testing::TestWithParam<CasLignesVectorielles>
{
};

// Resamples one noise picture through both entry points into separate targets; the message of
// premiereDifference then names the first row and byte that disagree.
TEST_P(BicubiqueVectoriel, GivesTheScalarBytes)
{
    if (!bicubic::vectorielDisponible())
        GTEST_SKIP() << "processor without the vector rows";
    // Declared before the pictures, so the data root is there for their whole life: locals are
    // destroyed in reverse order.
    DossierTemporaire dossier;
    const auto cas = GetParam();
    // The seed comes from the case itself, 301201 for 301 to 201, so each case has its own noise
    // whatever the order of the tests.
    const auto source = bruit(cas.w, cas.h, cas.bits, static_cast<std::uint64_t>(cas.w * 1000 + cas.nW));
    CDib vectoriel(cas.nW, cas.nH, cas.bits);
    CDib scalaire(cas.nW, cas.nH, cas.bits);
    bicubic::reechantillonner(*source, vectoriel);
    bicubic::reechantillonnerScalaire(*source, scalaire);
    EXPECT_EQ(premiereDifference(vectoriel, scalaire), "");
}

// Reductions and enlargements are mixed at 8, 24 and 32 bits. 57x9 to 91x5 widens while it
// shortens, and 203x5 to 101x5 changes the width alone.
INSTANTIATE_TEST_SUITE_P(
    Tailles, BicubiqueVectoriel,
    ::testing::Values(CasLignesVectorielles{301, 203, 201, 135, 24},
                      CasLignesVectorielles{97, 61, 65, 41, 24}, CasLignesVectorielles{1001, 13, 667, 9, 24},
                      CasLignesVectorielles{333, 77, 555, 129, 24}, CasLignesVectorielles{129, 67, 86, 45, 8},
                      CasLignesVectorielles{131, 71, 87, 47, 32}, CasLignesVectorielles{45, 33, 31, 21, 8},
                      CasLignesVectorielles{57, 9, 91, 5, 32}, CasLignesVectorielles{7, 5, 13, 9, 24},
                      CasLignesVectorielles{11, 7, 6, 5, 24}, CasLignesVectorielles{203, 5, 101, 5, 24}),
    [](const ::testing::TestParamInfo<CasLignesVectorielles>& info)
    {
        // Gives names such as 301x203To201x135At24; GoogleTest wants them unique and free of
        // punctuation, so two cases may not share all five numbers.
        const auto& c = info.param;
        return std::to_string(c.w) + "x" + std::to_string(c.h) + "To" + std::to_string(c.nW) + "x" +
               std::to_string(c.nH) + "At" + std::to_string(c.bits);
    });

struct CasMoyennageVectoriel
{
    // Width in pixels of the two source rows; octets below is the bytes per pixel.
    int largeurSource;
    int octets;
};

class MoyennageVectoriel : public ::testing::TestWithParam<CasMoyennageVectoriel>
{
};

// The rows are exactly as long as their pixels, so that a load or a store past them is caught.
TEST_P(MoyennageVectoriel, GivesTheScalarBytes)
{
    if (!moyennage::vectorielDisponible())
        GTEST_SKIP() << "processor without the vector rows";
    const auto cas = GetParam();
    // Halving drops an odd last column: 9 gives 4, and 1 gives 0, which tests an empty result.
    const int nW = cas.largeurSource / 2;
    const auto source = static_cast<std::size_t>(cas.largeurSource) * cas.octets;
    platform::SeededRandom alea(static_cast<std::uint64_t>(cas.largeurSource), 2);
    // Both rows draw on the same generator and so differ; with equal rows, code that read one of
    // them twice would still pass.
    const auto haut = ligneBruitee(source, alea);
    const auto bas = ligneBruitee(source, alea);
    // With a source width of 1 this vector is empty and data() may be null, so the row functions
    // must not touch the target when nW is 0.
    std::vector<unsigned char> vectoriel(static_cast<std::size_t>(nW) * cas.octets);
    std::vector<unsigned char> scalaire(vectoriel.size());
    moyennage::ligne2x2(haut.data(), bas.data(), vectoriel.data(), nW, cas.octets);
    moyennage::ligne2x2Scalaire(haut.data(), bas.data(), scalaire.data(), nW, cas.octets);
    EXPECT_EQ(vectoriel, scalaire);
}

// Even and odd widths are paired, such as 1000 with 1001 and 64 with 63 and 65, and the shortest
// rows give no output pixel or a single one.
INSTANTIATE_TEST_SUITE_P(Largeurs, MoyennageVectoriel,
                         ::testing::Values(CasMoyennageVectoriel{1, 3}, CasMoyennageVectoriel{9, 3},
                                           CasMoyennageVectoriel{19, 3}, CasMoyennageVectoriel{20, 3},
                                           CasMoyennageVectoriel{33, 3}, CasMoyennageVectoriel{1001, 3},
                                           CasMoyennageVectoriel{1000, 3}, CasMoyennageVectoriel{63, 1},
                                           CasMoyennageVectoriel{64, 1}, CasMoyennageVectoriel{65, 1},
                                           CasMoyennageVectoriel{129, 1}, CasMoyennageVectoriel{3, 1}),
                         [](const ::testing::TestParamInfo<CasMoyennageVectoriel>& info) {
                             return std::to_string(info.param.largeurSource) + "At" +
                                    std::to_string(8 * info.param.octets);
                         });

// The parameterised suite is registered as Largeurs/MoyennageVectoriel, so this plain test can
// share the name.
TEST(MoyennageVectoriel, WholePictureKeepsTheScalarBytes)
{
    DossierTemporaire dossier;
    const auto source = bruit(1003, 71, 24, 7);
    // The reduction works in place, so it gets a copy and the source stays whole for the scalar
    // reference.
    CDib moyenne(*source);
    ASSERT_TRUE(moyenne.Moyennage2x2());
    // Fatal checks, because the loop below relies on these sizes: 1003 / 2 = 501 and 71 / 2 = 35,
    // the odd column and row being left out.
    ASSERT_EQ(moyenne.Width(), 501);
    ASSERT_EQ(moyenne.Height(), 35);
    for (int y = 0; y < 35; ++y)
    {
        std::vector<unsigned char> attendu(501 * 3);
        // Pairs are counted from the top: y = 34 reads rows 68 and 69, and row 70 is unused. With
        // an odd height, counting from the bottom would pair 70 with 69 and change every row.
        moyennage::ligne2x2Scalaire(source->PixelPtrTopLeft(0, 2 * y), source->PixelPtrTopLeft(0, 2 * y + 1),
                                    attendu.data(), 501, 3);
        ASSERT_EQ(std::memcmp(moyenne.PixelPtrTopLeft(0, y), attendu.data(), attendu.size()), 0)
            << "row " << y;
    }
}
