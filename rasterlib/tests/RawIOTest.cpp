/*
 * Checks reading raw scans stored as three consecutive planes of 16-bit samples, either whole or
 * subsampled, and fitting a size to a reference aspect ratio. The raw() helper writes files whose
 * sample values encode their own plane, row and column, and echantillon() reads a sample back from
 * the returned buffer, so a misplaced sample reveals where it came from. The readers return an
 * array the caller must release, held here in a unique_ptr, or null on refusal.
 */
#include "TestImages.h"

#include "rasterlib/DibRawIO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace test_images;

namespace
{

// Three planes of w x h samples; sample (plane, row, column) = plane * 10000 + row * 100 + column.
std::string raw(int w, int h)
{
    // Three planes of two bytes make 6 bytes per pixel.
    std::string contenu(static_cast<std::size_t>(w) * h * 6, '\0');
    std::size_t k = 0;
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, k += 2)
            {
                // Values stay distinct while rows and columns are below 100; the largest used
                // here, 21929, fits in 16 bits.
                const auto v = static_cast<std::uint16_t>(p * 10000 + y * 100 + x);
                std::memcpy(contenu.data() + k, &v, 2);
            }
    return contenu;
}

// The dimensions must be those of the buffer, not of the file, since they set the row and plane
// strides. Copying with memcpy avoids any alignment requirement.
std::uint16_t echantillon(const unsigned char* buffer, int w, int h, int plane, int y, int x)
{
    std::uint16_t v = 0;
    std::memcpy(
        &v, buffer + 2 * (static_cast<std::size_t>(plane) * w * h + static_cast<std::size_t>(y) * w + x), 2);
    return v;
}

} // namespace

TEST(RawVerify, ExactSizeIsReadWholeAndOtherSizesAreRefused)
{
    DossierTemporaire dossier;
    const std::string chemin = dossier.file("scan.raw");
    testsupport::write_file(chemin, raw(6, 4));
    std::unique_ptr<unsigned char[]> lu(CDibRawIO::ReadRAWVerify(chemin.c_str(), CSize(6, 4)));
    ASSERT_TRUE(lu);
    // This is the last of the 72 samples, so the read reached the end of the file.
    EXPECT_EQ(echantillon(lu.get(), 6, 4, 2, 3, 5), 20305);
    // 6 x 5 would need 180 bytes and the file has 144.
    EXPECT_EQ(CDibRawIO::ReadRAWVerify(chemin.c_str(), CSize(6, 5)), nullptr);
    // A zero size turns off the check against the file length.
    std::unique_ptr<unsigned char[]> libre(CDibRawIO::ReadRAWVerify(chemin.c_str(), CSize(0, 0)));
    EXPECT_TRUE(libre);
    EXPECT_EQ(CDibRawIO::ReadRAWVerify(dossier.file("absent.raw").c_str(), CSize(6, 4)), nullptr);
    EXPECT_EQ(CDibRawIO::ReadRAWVerify(chemin.c_str(), CSize(-6, 4)), nullptr);
}

struct CasTailleImpossible
{
    const char* nom;
    CSize taille;
    std::size_t octets; // length of the file on disk
};

class RawTailleImpossible : public ::testing::TestWithParam<CasTailleImpossible>
{
};

TEST_P(RawTailleImpossible, SizeThatNoFileCanMatchIsRefusedByBothReaders)
{
    DossierTemporaire dossier;
    const std::string chemin = dossier.file("scan.raw");
    testsupport::write_file(chemin, std::string(GetParam().octets, '\x11'));
    EXPECT_EQ(CDibRawIO::ReadRAWVerify(chemin.c_str(), GetParam().taille), nullptr);
    CSize out(10, 10);
    EXPECT_EQ(CDibRawIO::ReadRAWSubSample(chemin.c_str(), GetParam().taille, out), nullptr);
}

// In the negative case -6 x -4 x 6 is 144, exactly the file length, so comparing byte counts alone
// would accept it.
INSTANTIATE_TEST_SUITE_P(
    Cas, RawTailleImpossible,
    ::testing::Values(
        // width x height x 6 is 2^64 + 254546: wrapped to 64 bits it names this short file.
        CasTailleImpossible{"ByteCountBeyondSixtyFourBits", CSize(1500063593, 2049551339), 254546},
        CasTailleImpossible{"BothSidesNegative", CSize(-6, -4), 144}),
    [](const ::testing::TestParamInfo<CasTailleImpossible>& info) { return info.param.nom; });

TEST(RawSubSample, OppositeOrientationIsSwappedAndEverySecondSampleTaken)
{
    DossierTemporaire dossier;
    const std::string chemin = dossier.file("scan.raw");
    testsupport::write_file(chemin, raw(30, 20));
    // Both the request and the answer: the portrait 10 x 15 is turned to 15 x 10 to match the
    // landscape file, giving a step of 30 / 15 = 2.
    CSize out(10, 15);
    std::unique_ptr<unsigned char[]> lu(CDibRawIO::ReadRAWSubSample(chemin.c_str(), CSize(30, 20), out));
    ASSERT_TRUE(lu);
    EXPECT_EQ(out, CSize(15, 10));
    for (int p = 0; p < 3; ++p)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 15; ++x)
                ASSERT_EQ(echantillon(lu.get(), 15, 10, p, y, x), p * 10000 + 2 * y * 100 + 2 * x);
}

TEST(RawSubSample, EmptyEqualOrLargerRequestGivesTheWholeFile)
{
    DossierTemporaire dossier;
    const std::string chemin = dossier.file("scan.raw");
    testsupport::write_file(chemin, raw(8, 6));
    // One zero side, the exact size, one side larger than the file, and negative sides.
    for (CSize demande : {CSize(0, 5), CSize(8, 6), CSize(9, 3), CSize(-4, -4)})
    {
        CSize out = demande;
        std::unique_ptr<unsigned char[]> lu(CDibRawIO::ReadRAWSubSample(chemin.c_str(), CSize(8, 6), out));
        ASSERT_TRUE(lu);
        EXPECT_EQ(echantillon(lu.get(), 8, 6, 1, 5, 7), 10507);
        if (demande == CSize(9, 3))
        {
            EXPECT_EQ(out, CSize(8, 6));
        }
    }
}

// Width is kept and height recomputed: 1500 * 2000 / 3000 = 1000. A portrait size against a
// landscape reference, or a zero width, is refused; a square is accepted, its 66.67 cut to 66.
TEST(RawRatio, HeightFollowsTheReferenceAspect)
{
    CSize taille(1500, 900);
    EXPECT_TRUE(CDibRawIO::ForceRatio(CSize(3000, 2000), taille));
    EXPECT_EQ(taille, CSize(1500, 1000));
    CSize oppose(900, 1500);
    EXPECT_FALSE(CDibRawIO::ForceRatio(CSize(3000, 2000), oppose));
    EXPECT_EQ(oppose, CSize(900, 1500));
    CSize carre(100, 100);
    EXPECT_TRUE(CDibRawIO::ForceRatio(CSize(3000, 2000), carre));
    EXPECT_EQ(carre.cy, 66);
    CSize vide(0, 10);
    EXPECT_FALSE(CDibRawIO::ForceRatio(CSize(3000, 2000), vide));
}
