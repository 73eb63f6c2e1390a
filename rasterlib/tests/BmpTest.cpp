/*
 * Exercises CDib's BMP writing and reading through real files in a temporary folder. Written files
 * are read back or inspected byte by byte, and many refusal cases start from one valid 5 x 4 file
 * whose bytes are altered before ReadBMP sees it. Two kinds of failure are kept apart: a path that
 * yields no file leaves the previous picture, while a file that is opened and rejected leaves the
 * bitmap empty. The last tests install a memory source around the read to learn whether large
 * blocks are requested.
 */
#include "TestImages.h"

#include "rasterlib/PixelMemory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace test_images;

class BmpAllerRetour : public ::testing::TestWithParam<int>
{
};

TEST_P(BmpAllerRetour, WrittenFileReadsBackTheSamePixels)
{
    DossierTemporaire dossier;
    const int bits = GetParam();
    // Thirteen pixels leave padding at the end of a row at each depth but 32: 13 bytes become 16
    // at 8 bits, and 39 become 40 at 24 bits.
    auto source = motif(13, 7, bits);
    const std::string chemin = dossier.file("aller.bmp");
    ASSERT_TRUE(source->WriteBMP(chemin.c_str()));

    CDib lu;
    ASSERT_TRUE(lu.ReadBMP(chemin.c_str()));
    EXPECT_EQ(lu.Width(), 13);
    EXPECT_EQ(lu.Height(), 7);
    EXPECT_EQ(lu.BitCount(), bits);
    EXPECT_EQ(lu.NbCouleurs(), source->NbCouleurs());
    // Asserted, not just expected, because the next comparison reads this many bytes from both
    // bitmaps. It covers the row padding too.
    ASSERT_EQ(lu.SizeImage(), source->SizeImage());
    EXPECT_EQ(std::memcmp(lu.GetBits(), source->GetBits(), source->SizeImage()), 0);
    EXPECT_EQ(std::memcmp(lu.GetInfo()->bmiColors, source->GetInfo()->bmiColors, 4u * source->NbCouleurs()),
              0);
    EXPECT_TRUE(lu.Check());
}

INSTANTIATE_TEST_SUITE_P(Profondeurs, BmpAllerRetour, ::testing::Values(1, 4, 8, 24, 32),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Bits"; });

TEST(BmpEcriture, EightBitFileHasPaletteOffsetAndSize)
{
    DossierTemporaire dossier;
    CDib dib(3, 2, 8);
    const std::string chemin = dossier.file("huit.bmp");
    ASSERT_TRUE(dib.WriteBMP(chemin.c_str()));
    const std::string contenu = testsupport::read_file(chemin);
    // 1078 is 14 + 40 bytes of headers plus 256 palette entries of 4 bytes; the 8 are two rows of
    // 3 pixels, each padded to 4 bytes.
    ASSERT_EQ(contenu.size(), 1078u + 8u);
    // Copies the bytes out because offsets 2 and 10 are not multiples of four, so a direct DWORD
    // read would be misaligned.
    auto dword = [&](std::size_t at)
    {
        DWORD v = 0;
        std::memcpy(&v, contenu.data() + at, 4);
        return v;
    };
    EXPECT_EQ(contenu.substr(0, 2), "BM");
    EXPECT_EQ(dword(2), 1086u);
    EXPECT_EQ(dword(10), 1078u);
}

TEST(BmpEcriture, ThirtyTwoBitFileIsMarkedPlainRgb)
{
    DossierTemporaire dossier;
    auto dib = motif(2, 2, 32);
    const std::string chemin = dossier.file("trente-deux.bmp");
    ASSERT_TRUE(dib->WriteBMP(chemin.c_str()));
    const std::string contenu = testsupport::read_file(chemin);
    DWORD compression = 99;
    // The compression field sits 16 bytes into the info header, which follows the 14-byte file
    // header.
    std::memcpy(&compression, contenu.data() + 14 + 16, 4);
    EXPECT_EQ(compression, BI_RGB);
}

TEST(BmpEcriture, UnwritablePathFailsAndEmptyBitmapFails)
{
    DossierTemporaire dossier;
    CDib dib(2, 2, 24);
    // The folder "absent" is not created here, so the file cannot be opened for writing.
    EXPECT_FALSE(dib.WriteBMP(dossier.file("absent/x.bmp").c_str()));
    CDib vide;
    // This path could be written; the failure has to come from the bitmap having no pixels.
    EXPECT_FALSE(vide.WriteBMP(dossier.file("vide.bmp").c_str()));
}

namespace
{

// A valid 24-bit 5 x 4 file, then altered by the case.
std::string fichier24()
{
    // Five 24-bit pixels take 15 bytes, padded to 16, so the file is 54 bytes of headers and 64 of
    // rows, 118 in all.
    auto dib = codee24(5, 4);
    DossierTemporaire dossier;
    const std::string chemin = dossier.file("base.bmp");
    dib->WriteBMP(chemin.c_str());
    return testsupport::read_file(chemin);
}

// Overwrites in place and never lengthens the string: at + 4 must not pass its end.
void poserDword(std::string& f, std::size_t at, DWORD v)
{
    std::memcpy(f.data() + at, &v, 4);
}

void poserWord(std::string& f, std::size_t at, WORD v)
{
    std::memcpy(f.data() + at, &v, 2);
}

// Offset of the info header. From here the width is at +4, the height at +8, the bit count at +14,
// the compression at +16, the image size at +20 and the used colour count at +32.
constexpr std::size_t INFO = 14;

} // namespace

TEST(BmpLecture, ZeroImageSizeAndWrongFileSizeAreRecomputed)
{
    DossierTemporaire dossier;
    std::string f = fichier24();
    // Zero is a legal image size for uncompressed rows, so the reader has to derive 4 rows of 16
    // bytes from the dimensions.
    poserDword(f, INFO + 20, 0);
    poserDword(f, 2, 12345);
    testsupport::write_file(dossier.file("zero.bmp"), f);
    CDib dib;
    ASSERT_TRUE(dib.ReadBMP(dossier.file("zero.bmp").c_str()));
    EXPECT_EQ(dib.SizeImage(), 4u * 16u);
    EXPECT_EQ(lire24(dib, 4, 3), attendu24(4, 3));
}

TEST(BmpLecture, UsedColourCountSetsPaletteSize)
{
    DossierTemporaire dossier;
    CDib source(4, 2, 8);
    // An 8-bit file has 256 palette entries unless this field gives fewer. It must be set before
    // the header is copied into the file below.
    source.GetInfo()->bmiHeader.biClrUsed = 16;
    // Written by hand: header, 16 entries, rows.
    std::string f(14 + 40 + 64 + 8, '\0');
    f[0] = 'B';
    f[1] = 'M';
    // The rows start at 118, right behind the 64 bytes of the 16 entries; two rows of 4 pixels
    // then need no padding and fill the last 8 bytes.
    poserDword(f, 10, 14 + 40 + 64);
    std::memcpy(f.data() + INFO, &source.GetInfo()->bmiHeader, 40);
    testsupport::write_file(dossier.file("seize.bmp"), f);
    CDib dib;
    ASSERT_TRUE(dib.ReadBMP(dossier.file("seize.bmp").c_str()));
    EXPECT_EQ(dib.NbCouleurs(), 16);
}

TEST(BmpLecture, MissingFileKeepsThePreviousPicture)
{
    DossierTemporaire dossier;
    auto dib = codee24(3, 3);
    // Nothing could be opened, so the bitmap must not have been emptied yet, unlike with the
    // malformed files of BmpRefus.
    EXPECT_FALSE(dib->ReadBMP(dossier.file("absent.bmp").c_str()));
    EXPECT_TRUE(dib->IsOK());
    EXPECT_EQ(lire24(*dib, 2, 1), attendu24(2, 1));
}

TEST(BmpLecture, FolderPathKeepsThePreviousPicture)
{
    DossierTemporaire dossier;
    auto dib = codee24(3, 3);
    // On Linux a folder can be opened for reading although reading from it fails, so a successful
    // open alone must not cost the bitmap its picture.
    EXPECT_FALSE(dib->ReadBMP(dossier.path().c_str()));
    EXPECT_TRUE(dib->IsOK());
    EXPECT_EQ(lire24(*dib, 2, 1), attendu24(2, 1));
}

namespace
{

// A 32-bit 3 x 2 file marked BI_BITFIELDS with its three colour masks behind the info header.
std::string fichier32AvecMasques(DWORD rouge, DWORD vert, DWORD bleu, const CDib& pixels)
{
    // The three masks take 12 bytes between the headers and the rows, which moves the rows from 54
    // to 66.
    const DWORD offBits = 14 + 40 + 12;
    std::string f(offBits + pixels.SizeImage(), '\0');
    f[0] = 'B';
    f[1] = 'M';
    std::memcpy(f.data() + 10, &offBits, 4);
    // A copy, so that marking the compression does not change the header of the bitmap passed in.
    BITMAPINFOHEADER h = pixels.GetInfo()->bmiHeader;
    h.biCompression = BI_BITFIELDS;
    std::memcpy(f.data() + 14, &h, 40);
    const DWORD masques[3] = {rouge, vert, bleu};
    std::memcpy(f.data() + 54, masques, 12);
    std::memcpy(f.data() + offBits, pixels.GetBits(), pixels.SizeImage());
    return f;
}

} // namespace

TEST(BmpLecture, ThirtyTwoBitMasksMustDescribeBlueGreenRedBytes)
{
    DossierTemporaire dossier;
    auto source = motif(3, 2, 32);
    // A red mask of 0xFF0000 puts red in the third byte of a little-endian pixel: the blue, green,
    // red order the rows already have.
    testsupport::write_file(dossier.file("bgr.bmp"), fichier32AvecMasques(0xFF0000, 0xFF00, 0xFF, *source));
    CDib dib;
    ASSERT_TRUE(dib.ReadBMP(dossier.file("bgr.bmp").c_str()));
    EXPECT_TRUE(memesPixels(dib, *source));

    // With the red and blue masks exchanged, reading the rows unconverted would swap the colours.
    // The file is refused, and the picture loaded just before is dropped.
    testsupport::write_file(dossier.file("rgb.bmp"), fichier32AvecMasques(0xFF, 0xFF00, 0xFF0000, *source));
    EXPECT_FALSE(dib.ReadBMP(dossier.file("rgb.bmp").c_str()));
    EXPECT_FALSE(dib.IsOK());
}

struct CasRefus
{
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits or underscores.
    const char* nom;
    // A plain function pointer, so the lambdas in the list cannot capture anything.
    void (*abimer)(std::string&);
};

class BmpRefus : public ::testing::TestWithParam<CasRefus>
{
};

TEST_P(BmpRefus, MalformedOrUnsupportedFileIsRefusedAndLeavesBitmapEmpty)
{
    DossierTemporaire dossier;
    std::string f = fichier24();
    GetParam().abimer(f);
    testsupport::write_file(dossier.file("refus.bmp"), f);
    // Starts with a picture so that the final check proves the refusal emptied the bitmap.
    auto dib = codee24(2, 2);
    EXPECT_FALSE(dib->ReadBMP(dossier.file("refus.bmp").c_str()));
    EXPECT_FALSE(dib->IsOK());
}

// Each case spoils the 118-byte file in one respect. For instance, 200 palette entries would need
// 800 bytes although the rows start right behind the headers, an offset of 40 falls inside the
// info header, and cutting one byte leaves the last row short.
INSTANTIATE_TEST_SUITE_P(
    Cas, BmpRefus,
    ::
        testing::
            Values(
                CasRefus{"EmptyFile", [](std::string& f) { f.clear(); }},
                CasRefus{"ShortFileHeader", [](std::string& f) { f.resize(10); }},
                CasRefus{"WrongSignature", [](std::string& f) { f[0] = 'X'; }},
                CasRefus{"ShortInfoHeader", [](std::string& f) { f.resize(30); }},
                CasRefus{"InfoHeaderOf108Bytes", [](std::string& f) { poserDword(f, INFO, 108); }},
                CasRefus{"Rle8", [](std::string& f) { poserDword(f, INFO + 16, BI_RLE8); }},
                CasRefus{"Rle4", [](std::string& f) { poserDword(f, INFO + 16, BI_RLE4); }},
                CasRefus{"Jpeg", [](std::string& f) { poserDword(f, INFO + 16, 4); }},
                CasRefus{"BitfieldsAt24Bits", [](std::string& f) { poserDword(f, INFO + 16, BI_BITFIELDS); }},
                CasRefus{"SixteenBits", [](std::string& f) { poserWord(f, INFO + 14, 16); }},
                CasRefus{"ZeroBits", [](std::string& f) { poserWord(f, INFO + 14, 0); }},
                CasRefus{"TopDownRows",
                         [](std::string& f) { poserDword(f, INFO + 8, static_cast<DWORD>(-4)); }},
                CasRefus{"NegativeWidth",
                         [](std::string& f) { poserDword(f, INFO + 4, static_cast<DWORD>(-5)); }},
                CasRefus{
                    "HugeDimensions",
                    [](std::string& f)
                    {
                        // At 24 bits this claims 300000 bytes a row and 30 billion in all, more
                        // than a 32-bit size can hold.
                        poserDword(f, INFO + 4, 100000);
                        poserDword(f, INFO + 8, 100000);
                    }},
                CasRefus{"PixelOffsetInsideInfoHeader", [](std::string& f) { poserDword(f, 10, 40); }},
                CasRefus{"PixelOffsetPastEnd", [](std::string& f) { poserDword(f, 10, 0x7FFFFFF0); }},
                CasRefus{"PaletteLongerThanHeaderBlock",
                         [](std::string& f) { poserDword(f, INFO + 32, 200); }},
                CasRefus{"TruncatedPixels", [](std::string& f) { f.resize(f.size() - 1); }},
                CasRefus{"NoPixels", [](std::string& f) { f.resize(54); }}),
    [](const ::testing::TestParamInfo<CasRefus>& info) { return info.param.nom; });

namespace
{

// Notes the largest block asked of it and hands out none.
class PlusGrandeDemande : public pixel_memory::SourceBlocs
{
  public:
    // Returning null sends the allocator on to its own memory, so watching does not change what
    // the read does. The allocator asks a source only for requests of 8 MiB or more, hence smaller
    // blocks go unnoticed here.
    unsigned char* prendre(std::size_t bytes) override
    {
        plusGrande = std::max(plusGrande, bytes);
        return nullptr;
    }
    std::size_t plusGrande = 0;
};

// A 76-byte file whose header claims width x height pixels of 32 bits: 54 bytes of headers, 22 of rows.
std::string fichierQuiPromet(DWORD largeur, DWORD hauteur)
{
    std::string f = fichier24();
    poserDword(f, INFO + 4, largeur);
    poserDword(f, INFO + 8, hauteur);
    poserWord(f, INFO + 14, 32);
    // With no stated image size, the claim comes from the dimensions alone.
    poserDword(f, INFO + 20, 0);
    f.resize(76);
    // Keeps the file size field truthful, so the missing rows are the only contradiction left.
    poserDword(f, 2, 76);
    return f;
}

struct CasPromesse
{
    const char* nom;
    // Width x height x 4 bytes must reach 8 MiB, or the watching source would not be asked even if
    // the rows were allocated. The smaller case, 2048 x 2048, makes 16 MiB.
    DWORD largeur;
    DWORD hauteur;
};

class BmpPromesse : public ::testing::TestWithParam<CasPromesse>
{
};

} // namespace

// The rows a header claims are allocated only once the file is known to hold them: a few bytes claiming
// a picture of gigabytes are refused without memory spent on it.
TEST_P(BmpPromesse, AFileShorterThanItsHeaderClaimsIsRefusedBeforeItsRowsAreAllocated)
{
    DossierTemporaire dossier;
    const std::string chemin = dossier.file("promesse.bmp");
    testsupport::write_file(chemin, fichierQuiPromet(GetParam().largeur, GetParam().hauteur));
    ASSERT_EQ(std::filesystem::file_size(chemin), 76u);
    PlusGrandeDemande source;
    auto dib = codee24(2, 2);
    {
        // The source is installed for this thread and this scope only; leaving the block puts the
        // previous one back.
        pixel_memory::SourceInstallee installee(source);
        EXPECT_FALSE(dib->ReadBMP(chemin.c_str()));
    }
    EXPECT_FALSE(dib->IsOK());
    EXPECT_EQ(source.plusGrande, 0u) << "a block of " << source.plusGrande << " bytes was asked";
}

INSTANTIATE_TEST_SUITE_P(Cas, BmpPromesse,
                         ::testing::Values(CasPromesse{"OnePointSixGigabytes", 20000, 20000},
                                           CasPromesse{"SixteenMegabytes", 2048, 2048}),
                         [](const ::testing::TestParamInfo<CasPromesse>& info) { return info.param.nom; });

// A pipe has no size to compare with: its rows are read as they come, and a short one is refused too,
// while a whole one reads as from a file.
TEST(BmpLecture, APipeIsReadAsItComesShortOrWhole)
{
    // A pipe's content and whether ReadBMP should accept it.
    struct Cas
    {
        std::string contenu;
        bool lu;
    };
    const Cas cas[] = {{fichierQuiPromet(20000, 20000), false}, {fichier24(), true}};
    for (const Cas& c : cas)
    {
        DossierTemporaire dossier;
        const std::string chemin = dossier.file("tube");
        ASSERT_EQ(::mkfifo(chemin.c_str(), 0600), 0);
        // Opening a pipe for writing waits for a reader, so the writer needs its own thread while
        // ReadBMP opens the other end here. It captures c and chemin by reference and must be
        // joined before the iteration ends.
        std::thread ecrivain(
            [&]
            {
                std::FILE* f = std::fopen(chemin.c_str(), "wb");
                if (!f)
                    return;
                std::fwrite(c.contenu.data(), 1, c.contenu.size(), f);
                std::fclose(f);
            });
        PlusGrandeDemande source;
        CDib dib;
        {
            pixel_memory::SourceInstallee installee(source);
            EXPECT_EQ(dib.ReadBMP(chemin.c_str()), c.lu) << c.contenu.size();
        }
        ecrivain.join();
        // The short pipe claims 1.6 GB, yet no block of 8 MiB or more may be requested before the
        // data runs out.
        EXPECT_EQ(source.plusGrande, 0u);
        if (c.lu)
        {
            EXPECT_EQ(dib.Width(), 5);
            EXPECT_EQ(lire24(dib, 4, 3), attendu24(4, 3));
        }
    }
}
