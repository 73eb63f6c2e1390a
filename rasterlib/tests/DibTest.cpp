/*
 * Checks how a CDib comes into being and how its memory is laid out: by size and depth, by copy,
 * around a caller's memory, and from a packed block held in a byte array or a global handle.
 * Bitmaps created by size carry a guard zone of 0xA5 bytes straight after the pixels, which
 * Check() inspects and reports in a log file. The packed() helper turns a bitmap into header,
 * palette and pixels, and the refusal tests damage such a block before handing it back to the
 * constructor.
 */
#include "TestImages.h"

#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace test_images;

TEST(DibConstruction, SmallBitmapHasPitchImageSizeAndGuardZone)
{
    DossierTemporaire dossier;
    CDib dib(3, 2, 24);
    // Three 24-bit pixels take 9 bytes, rounded up to a multiple of 4, so the pitch is 12 and two
    // rows take 24.
    EXPECT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.Pitch(), 12);
    EXPECT_EQ(dib.SizeImage(), 24u);
    EXPECT_EQ(dib.Size(), 40u);
    EXPECT_EQ(dib.Compression(), BI_RGB);
    for (int i = 24; i < 24 + CDib::TAILLE_ZONE_GARDE; ++i)
        ASSERT_EQ(dib.GetBits()[i], 0xA5) << i;
}

TEST(DibConstruction, ZeroSizeBitmapIsGuardZoneOnly)
{
    DossierTemporaire dossier;
    CDib dib(0, 0, 24);
    EXPECT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.SizeImage(), 0u);
    EXPECT_TRUE(dib.Check());
}

TEST(DibConstruction, EmptyBitmapIsNotOkAndAnswersZero)
{
    CDib dib;
    EXPECT_FALSE(dib.IsOK());
    EXPECT_EQ(dib.Width(), 0);
    EXPECT_EQ(dib.BitCount(), 0);
}

TEST(DibConstruction, NegativeSizeLeavesBitmapEmpty)
{
    DossierTemporaire dossier;
    CDib dib(-4, 3, 24);
    EXPECT_FALSE(dib.IsOK());
}

TEST(DibConstruction, UnsupportedDepthIsReportedAndKeepsNoPalette)
{
    DossierTemporaire dossier;
    // A 16-bit bitmap still gets its size, 6 bytes rounded up to a pitch of 8; the lack of support
    // shows in the log and the missing palette.
    CDib dib(3, 2, 16);
    EXPECT_EQ(dib.NbCouleurs(), 0);
    EXPECT_EQ(dib.Pitch(), 8);
    EXPECT_NE(testsupport::read_file(dossier.journalDib())
                  .find("CDib only supports 1, 8 ,24 and 32 bits per pixel"),
              std::string::npos);
}

TEST(DibConstruction, PaletteDepthsGetGreyPalettes)
{
    DossierTemporaire dossier;
    CDib huit(2, 2, 8);
    ASSERT_EQ(huit.NbCouleurs(), 256);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(huit.GetInfo()->bmiColors[i].rgbGreen, i);
    CDib quatre(2, 2, 4);
    ASSERT_EQ(quatre.NbCouleurs(), 16);
    // Sixteen greys go up in steps of 16, so the last entry is 15 * 16 = 240 and not 255.
    EXPECT_EQ(quatre.GetInfo()->bmiColors[15].rgbRed, 240);
    CDib trenteDeux(2, 2, 32);
    EXPECT_EQ(trenteDeux.NbCouleurs(), 0);
    EXPECT_EQ(trenteDeux.Compression(), BI_BITFIELDS);
}

TEST(DibConstruction, CopyOfEightBitBitmapGetsGreyPaletteBack)
{
    DossierTemporaire dossier;
    auto source = codee8(5, 3);
    source->GetInfo()->bmiColors[7] = {1, 2, 3, 0};
    CDib copie(*source);
    // The copy carries the pixel bytes but rebuilds the grey ramp, so entry 7 is blue 7 and the
    // custom value 1 is lost.
    EXPECT_EQ(copie.GetInfo()->bmiColors[7].rgbBlue, 7);
    EXPECT_EQ(std::memcmp(copie.GetBits(), source->GetBits(), source->SizeImage()), 0);
    CDib affecte;
    affecte = copie;
    EXPECT_EQ(std::memcmp(affecte.GetBits(), source->GetBits(), source->SizeImage()), 0);
}

TEST(DibConstruction, WrappingBitmapUsesCallerMemoryAndPaletteCount)
{
    // Room for the header, four palette entries and two rows of 4 bytes. The bitmap reads this
    // array directly, so the array has to outlive it.
    alignas(4) unsigned char bloc[40 + 4 * 4 + 8] = {};
    auto* info = reinterpret_cast<BITMAPINFO*>(bloc);
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = 2;
    info->bmiHeader.biHeight = 2;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biClrUsed = 4;
    // With no pixel pointer given, the pixels are taken to follow the palette: 40 + 4 * 4 = offset
    // 56.
    CDib dib(info, nullptr);
    EXPECT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.NbCouleurs(), 4);
    EXPECT_EQ(dib.GetBits(), bloc + 40 + 16);
}

TEST(DibPixels, TopLeftCountsFromTheTopRow)
{
    DossierTemporaire dossier;
    CDib dib(4, 3, 24);
    EXPECT_EQ(dib.PixelPtrTopLeft(0, 0), dib.PixelPtr(0, dib.Height() - 1));
    // Two pixels of 3 bytes plus one row of 12.
    EXPECT_EQ(dib.PixelPtr(2, 1), dib.GetBits() + 6 + 12);
    EXPECT_EQ(dib.PixelPtrBottomLeft(1, 2), dib.PixelPtr(1, 2));
    // Rows are padded to whole 32-bit words: 3 bits need one word, 33 bits need two.
    EXPECT_EQ(CDib::ScanBytes(3, 1), 4);
    EXPECT_EQ(CDib::ScanBytes(33, 1), 8);
}

TEST(DibGuard, DamagedGuardZoneIsReportedOnce)
{
    DossierTemporaire dossier;
    {
        // The inner block destroys the bitmap before the log is read, so whatever its destruction
        // might write is included in the count of lines.
        CDib dib(3, 2, 24);
        dib.GetBits()[dib.SizeImage()] = 0;
        EXPECT_FALSE(dib.Check());
        // The damaged byte is put back so that the zone is whole again when the bitmap is
        // destroyed.
        dib.GetBits()[dib.SizeImage()] = 0xA5;
    }
    const std::string journal = testsupport::read_file(dossier.journalDib());
    ASSERT_NE(journal.find("this=0x"), std::string::npos);
    ASSERT_NE(journal.find("-Donnees = 00 a5 a5"), std::string::npos);
    const std::size_t debut = journal.find("-Donnees =") + std::strlen("-Donnees =");
    const std::size_t fin = journal.find("\r\n", debut);
    // Each guard byte is logged as a space and two hex digits, three characters in all.
    EXPECT_EQ(fin - debut, 3u * CDib::TAILLE_ZONE_GARDE);
    EXPECT_EQ(journal.find("\r\n", fin + 2), std::string::npos) << "one line only";
}

TEST(DibGuard, WrappingBitmapIsNeverReported)
{
    DossierTemporaire dossier;
    // One padded row of 4 bytes leaves 12 zero bytes after the pixels. They do not hold the guard
    // pattern, but the memory is the caller's, so Check() must not judge them.
    std::vector<unsigned char> bloc(40 + 12 + 4, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(bloc.data());
    info->bmiHeader = {40, 1, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    CDib dib(info, bloc.data() + 40);
    EXPECT_TRUE(dib.Check());
    EXPECT_FALSE(std::filesystem::exists(dossier.journalDib()));
}

namespace
{

// Builds the block in one piece from two copies. The first relies on the palette following the
// 40-byte header directly in GetInfo(); the guard zone is left out, as SizeImage() stops at the
// last row.
std::vector<unsigned char> packed(const CDib& dib)
{
    const std::size_t enTete = 40 + 4u * dib.NbCouleurs();
    std::vector<unsigned char> bloc(enTete + dib.SizeImage());
    std::memcpy(bloc.data(), dib.GetInfo(), enTete);
    std::memcpy(bloc.data() + enTete, dib.GetBits(), dib.SizeImage());
    return bloc;
}

} // namespace

TEST(DibPacked, PackedBlockGivesBackHeaderPaletteAndPixels)
{
    DossierTemporaire dossier;
    auto source = codee8(7, 5);
    source->GetInfo()->bmiColors[3] = {9, 8, 7, 0};
    const auto bloc = packed(*source);
    CDib dib(bloc.data(), bloc.size());
    ASSERT_TRUE(dib.IsOK());
    EXPECT_EQ(dib.Width(), 7);
    // Unlike the copy constructor, reading a packed block keeps the palette it finds.
    EXPECT_EQ(dib.GetInfo()->bmiColors[3].rgbGreen, 8);
    EXPECT_EQ(std::memcmp(dib.GetBits(), source->GetBits(), source->SizeImage()), 0);
    EXPECT_TRUE(dib.Check());
}

TEST(DibPacked, GlobalMemoryBlockIsReadAndStaysTheCallers)
{
    DossierTemporaire dossier;
    auto source = codee24(6, 5);
    const auto bloc = packed(*source);
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bloc.size());
    ASSERT_NE(handle, nullptr);
    std::memcpy(GlobalLock(handle), bloc.data(), bloc.size());
    GlobalUnlock(handle);
    {
        CDib dib(handle);
        ASSERT_TRUE(dib.IsOK());
        EXPECT_TRUE(memesPixels(dib, *source));
    }
    EXPECT_EQ(GlobalUnlock(handle), FALSE) << "the constructor leaves no lock behind";
    // GlobalFree returns null on success, which shows that destroying the bitmap did not free the
    // caller's block.
    EXPECT_EQ(GlobalFree(handle), nullptr);
    CDib libere(handle);
    EXPECT_FALSE(libere.IsOK());
    CDib nul(static_cast<void*>(nullptr));
    EXPECT_FALSE(nul.IsOK());
}

TEST(DibPacked, ShortGlobalBlockIsRefused)
{
    DossierTemporaire dossier;
    const auto bloc = packed(*codee24(6, 5));
    // The full block is 40 + 5 rows of 20 = 140 bytes, so 136 bytes cut into the last row.
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, bloc.size() - 4);
    std::memcpy(GlobalLock(handle), bloc.data(), bloc.size() - 4);
    GlobalUnlock(handle);
    CDib dib(handle);
    EXPECT_FALSE(dib.IsOK());
    GlobalFree(handle);
}

struct CasPacked
{
    const char* nom;
    void (*abimer)(std::vector<unsigned char>&);
};

class DibPackedRefus : public ::testing::TestWithParam<CasPacked>
{
};

TEST_P(DibPackedRefus, MalformedBlockLeavesBitmapEmpty)
{
    DossierTemporaire dossier;
    auto bloc = packed(*codee24(5, 4));
    GetParam().abimer(bloc);
    CDib dib(bloc.data(), bloc.size());
    EXPECT_FALSE(dib.IsOK());
}

// Views the start of the block as a header so that a case can alter one field. The block must hold
// at least 40 bytes, and the reference dies with any resize.
BITMAPINFOHEADER& entete(std::vector<unsigned char>& bloc)
{
    return *reinterpret_cast<BITMAPINFOHEADER*>(bloc.data());
}

// Starts from a valid 104-byte block, 40 + 4 rows of 16, and spoils one thing per case. The huge
// width would overflow a 32-bit row size, so the size check must not wrap round. Sixteen bits is
// refused here although the constructor by size accepts it.
INSTANTIATE_TEST_SUITE_P(
    Cas, DibPackedRefus,
    ::testing::Values(
        CasPacked{"TooShortForPixels", [](std::vector<unsigned char>& b) { b.resize(b.size() - 1); }},
        CasPacked{"TooShortForHeader", [](std::vector<unsigned char>& b) { b.resize(20); }},
        CasPacked{"HeaderOf108Bytes", [](std::vector<unsigned char>& b) { entete(b).biSize = 108; }},
        CasPacked{"SixteenBits", [](std::vector<unsigned char>& b) { entete(b).biBitCount = 16; }},
        CasPacked{"NegativeHeight", [](std::vector<unsigned char>& b) { entete(b).biHeight = -4; }},
        CasPacked{"HugeWidth", [](std::vector<unsigned char>& b) { entete(b).biWidth = 0x7FFFFFFF; }},
        CasPacked{"Compressed", [](std::vector<unsigned char>& b) { entete(b).biCompression = BI_RLE8; }}),
    [](const ::testing::TestParamInfo<CasPacked>& info) { return info.param.nom; });
