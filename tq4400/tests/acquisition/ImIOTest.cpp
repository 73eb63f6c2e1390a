/*
 * Exercises the JPEG writer on synthetic bitmaps, with libjpeg-turbo called directly as an
 * independent decoder, so that an encoding mistake cannot be hidden by a matching reading mistake.
 * The encoding tests work on the buffer in memory and compare decoded pixels with the bitmap, both
 * walked from the top row. The saving tests then look at the folder as well, because a save must
 * leave one complete file or the previous one, with nothing beside it. The last test also reads
 * the file back through ChargeImage.
 */
#include "acquisition/ImIO.h"
#include "acquisition/tq4400util.h"

#include "platform/seeded_random.h"

#include "rasterlib/Dib.h"
#include "runtime/TracerTestSupport.h"
#include "scanner/BufferOctets.h"
#include "scanner/ScannerTestSupport.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/resource.h>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

namespace
{

// A smooth photo-like bitmap, y counted from its top.
std::unique_ptr<CDib> Degrade(int largeur, int hauteur)
{
    auto dib = std::make_unique<CDib>(largeur, hauteur, 24);
    for (int y = 0; y < hauteur; ++y)
        for (int x = 0; x < largeur; ++x)
        {
            unsigned char* p = dib->PixelPtrTopLeft(x, y);
            // Multiplying before dividing matters in integers: 160 * (x / largeur) would be 0 for
            // each x. At width 101 blue runs from 40 to 40 + 16000 / 101 = 198, so the cast never
            // wraps.
            p[0] = static_cast<unsigned char>(40 + 160 * x / largeur);                    // blue
            p[1] = static_cast<unsigned char>(30 + 180 * y / hauteur);                    // green
            p[2] = static_cast<unsigned char>(200 - 120 * (x + y) / (largeur + hauteur)); // red
        }
    return dib;
}

// The result of one decode. A header that cannot be read leaves the defaults, and a failure in the
// pixels leaves the sizes set but bgr empty, so check bgr before indexing it.
struct Decode
{
    int largeur = 0;
    int hauteur = 0;
    // TJSAMP_444 is 0, hence a start value that no real subsampling has.
    int sousEchantillonnage = -1;
    std::vector<unsigned char> bgr;
};

Decode Decompresse(const std::uint8_t* jpeg, std::size_t taille)
{
    Decode d;
    tjhandle h = tjInitDecompress();
    int couleurs = 0;
    if (tjDecompressHeader3(h, jpeg, static_cast<unsigned long>(taille), &d.largeur, &d.hauteur,
                            &d.sousEchantillonnage, &couleurs) == 0)
    {
        d.bgr.resize(static_cast<std::size_t>(3 * d.largeur * d.hauteur));
        // A pitch of 0 packs the rows without padding, so row y starts at 3 * y * largeur. Without
        // the bottom-up flag the first row written is the top of the picture.
        if (tjDecompress2(h, jpeg, static_cast<unsigned long>(taille), d.bgr.data(), d.largeur, 0, d.hauteur,
                          TJPF_BGR, 0) != 0)
            d.bgr.clear();
    }
    tjDestroy(h);
    return d;
}

// The decoded rows from the file's first, the bitmap's from its top.
double EcartMoyen(const CDib& dib, const Decode& d)
{
    // The mean absolute difference per colour byte. It needs a filled bgr and a bitmap at least as
    // large as the decoded picture. With zero sizes it gives 0 / 0, a NaN, which fails any
    // EXPECT_LT.
    double somme = 0;
    for (int y = 0; y < d.hauteur; ++y)
        for (int x = 0; x < 3 * d.largeur; ++x)
            somme += std::abs(int(dib.PixelPtrTopLeft(0, y)[x]) - int(d.bgr[3 * y * d.largeur + x]));
    return somme / (3.0 * d.largeur * d.hauteur);
}

// A picture dark but for a white band along its top, as any outside viewer should show it.
std::unique_ptr<CDib> BandeEnHaut(int largeur, int hauteur, int bande)
{
    auto dib = std::make_unique<CDib>(largeur, hauteur, 24);
    // The same level, 32, in the three channels, so the checks do not depend on the channel order.
    dib->Fill24Bits(0x00202020);
    for (int y = 0; y < bande; ++y)
        std::fill_n(dib->PixelPtrTopLeft(0, y), 3 * largeur, 255);
    return dib;
}

// The mean level of rows [debut, fin) of a decoded picture.
double MoyenneLignes(const Decode& d, int debut, int fin)
{
    // fin must be greater than debut, since the row count is a divisor.
    double somme = 0;
    for (int y = debut; y < fin; ++y)
        for (int x = 0; x < 3 * d.largeur; ++x)
            somme += d.bgr[static_cast<std::size_t>(3 * y * d.largeur + x)];
    return somme / (3.0 * d.largeur * (fin - debut));
}

std::vector<std::uint8_t> LitOctets(const std::string& chemin)
{
    const std::string s = testsupport::read_file(chemin);
    return {s.begin(), s.end()};
}

std::size_t NombreFichiers(const std::filesystem::path& dossier)
{
    // The empty braces make the end iterator. Subfolders count as entries, but their contents do
    // not.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dossier), {}));
}

} // namespace

TEST(ImIO, EncodesTheBitmapAsSubsampledJpegThatDecodesBackWithinTheQualityTolerance)
{
    CurrentTestTracer tracer;
    // An odd width checks the row padding; the top row is the first in memory.
    const auto dib = Degrade(101, 67);
    const auto fin = CImIO::BuildBufJPG(dib.get(), 95, IMIO_COULEUR_BGR);
    const auto grossier = CImIO::BuildBufJPG(dib.get(), 10, IMIO_COULEUR_BGR);
    ASSERT_TRUE(fin && grossier);

    const Decode d = Decompresse(fin->Donne_Donnees(), fin->Donne_Taille());
    ASSERT_EQ(d.largeur, 101);
    ASSERT_EQ(d.hauteur, 67);
    // The pixel checks below index bgr, so an empty one has to stop the test here.
    ASSERT_FALSE(d.bgr.empty());
    EXPECT_EQ(d.sousEchantillonnage, TJSAMP_420);
    EXPECT_LT(EcartMoyen(*dib, d), 2.0);
    // Upright: the top-left pixel stays the top-left one.
    EXPECT_NEAR(d.bgr[1], dib->PixelPtrTopLeft(0, 0)[1], 4);
    // Index 3 * 101 * 66 + 1 is the green byte of the last row's first pixel. Green is 30 at the
    // top and 30 + 11880 / 67 = 207 at the bottom, so a flipped picture misses the tolerance of 4
    // by far.
    EXPECT_NEAR(d.bgr[3 * 101 * 66 + 1], dib->PixelPtrTopLeft(0, 66)[1], 4);

    const Decode g = Decompresse(grossier->Donne_Donnees(), grossier->Donne_Taille());
    EXPECT_LT(grossier->Donne_Taille(), fin->Donne_Taille());
    EXPECT_GT(EcartMoyen(*dib, g), EcartMoyen(*dib, d));
}

TEST(ImIO, APhotoLargerThanItsPixelCountStillEncodes)
{
    // Noise compresses worse than one byte a pixel: the buffer holds the codec's worst case.
    auto dib = std::make_unique<CDib>(64, 64, 24);
    // A fixed seed gives the same noise, and so the same JPEG size, on each run.
    platform::SampleRandLcg graine(12345);
    for (int i = 0; i < 64 * static_cast<int>(dib->Pitch()); ++i)
        dib->GetBits()[i] = static_cast<unsigned char>(graine.next() >> 24);
    const auto jpeg = CImIO::BuildBufJPG(dib.get(), 100, IMIO_COULEUR_BGR);
    ASSERT_TRUE(jpeg);
    EXPECT_GT(jpeg->Donne_Taille(), 64u * 64u);
    EXPECT_EQ(Decompresse(jpeg->Donne_Donnees(), jpeg->Donne_Taille()).largeur, 64);
}

TEST(ImIO, RefusesWhatItCannotEncode)
{
    CurrentTestTracer tracer;
    const auto gris = std::make_unique<CDib>(16, 16, 8);
    const auto dib = Degrade(16, 16);
    EXPECT_EQ(CImIO::BuildBufJPG(nullptr, 75, IMIO_COULEUR_BGR), nullptr);
    EXPECT_EQ(CImIO::BuildBufJPG(gris.get(), 75, IMIO_COULEUR_BGR), nullptr);
    EXPECT_EQ(CImIO::BuildBufJPG(dib.get(), 75, 255), nullptr);
    // Looked up after the three refusals, so it does not tell which of them wrote the trace.
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer), "Error during the JPEG creation"));
}

TEST(ImIO, SavesAJpegFileAndLeavesNothingElseInTheFolder)
{
    testsupport::TempFolder dossier;
    const auto dib = Degrade(40, 30);
    const std::string chemin = dossier.file("scan0001.jpg");
    ASSERT_TRUE(CImIO::SauveJpeg(chemin, dib.get(), 75, IMIO_COULEUR_BGR));
    const std::vector<std::uint8_t> octets = LitOctets(chemin);
    const Decode d = Decompresse(octets.data(), octets.size());
    EXPECT_EQ(d.largeur, 40);
    EXPECT_EQ(d.hauteur, 30);
    EXPECT_LT(EcartMoyen(*dib, d), 4.0);
    // A count of one also shows that no temporary file stays behind.
    EXPECT_EQ(NombreFichiers(dossier.path()), 1u);
}

TEST(ImIO, AFailedWriteIsReportedAndKeepsTheEarlierFile)
{
    CurrentTestTracer tracer;
    testsupport::TempFolder dossier;
    // Far more than the 4096 bytes allowed further down, so the write is cut off partway.
    CBufferOctets buffer(100000);
    std::fill_n(buffer.Donne_Donnees(), buffer.Donne_Taille(), 0x5A);

    // A missing folder: the system tells it as a missing file.
    EXPECT_FALSE(CImIO::SauveBuffer(dossier.file("absent/scan.jpg"), &buffer));
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer), "(The file could not be located.)"));

    // A full disk, met once part of the file is written.
    const std::string chemin = dossier.write("scan.jpg", "earlier photo");
    rlimit ancienne{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &ancienne), 0);
    // By default SIGXFSZ ends the process. Once it is ignored, the write that passes the limit
    // returns an error that the code under test can report.
    const auto ancienSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = ancienne;
    // Only the soft limit is lowered: an ordinary process may raise it again up to the hard limit,
    // which the restore below relies on.
    limite.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    const bool sauve = CImIO::SauveBuffer(chemin, &buffer);
    // Restored before any check, because the limit applies to every file the process writes, a
    // test report included.
    setrlimit(RLIMIT_FSIZE, &ancienne);
    std::signal(SIGXFSZ, ancienSignal);
    EXPECT_FALSE(sauve);
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer),
                              "CFileStatus Status failed on " + chemin + " (The disk is full.)"));
    // The old content survives only if the destination is not truncated before the new data is
    // complete.
    EXPECT_EQ(testsupport::read_file(chemin), "earlier photo");
    EXPECT_EQ(NombreFichiers(dossier.path()), 1u);

    // An unwritable folder (the superuser writes anywhere).
    if (geteuid() != 0)
    {
        // Read and execute still let the folder be listed, but no entry can be created in it.
        std::filesystem::permissions(dossier.path(),
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(CImIO::SauveBuffer(dossier.file("autre.jpg"), &buffer));
        // The rights come back at once, so that the folder can be counted below and removed at the
        // end.
        std::filesystem::permissions(dossier.path(), std::filesystem::perms::owner_all);
        EXPECT_TRUE(ContientTrace(TextesTrace(tracer), "(The file could not be accessed.)"));
    }
    EXPECT_EQ(NombreFichiers(dossier.path()), 1u);
}

// Any outside decoder opens the file with the picture's top first, and the program reads it back the
// way it wrote it.
TEST(ImIO, TheFileOpensWithThePictureTopFirstAndReadsBackUpright)
{
    testsupport::TempFolder dossier;
    // Eight rows fill whole 8 x 8 luminance blocks, and the means below take six rows at each end,
    // clear of the band's edge.
    const auto dib = BandeEnHaut(48, 40, 8);
    const std::string chemin = dossier.file("croix.jpg");
    ASSERT_TRUE(CImIO::SauveJpeg(chemin, dib.get(), 95, IMIO_COULEUR_BGR));
    const std::vector<std::uint8_t> octets = LitOctets(chemin);
    const Decode d = Decompresse(octets.data(), octets.size());
    ASSERT_EQ(d.hauteur, 40);
    EXPECT_GT(MoyenneLignes(d, 0, 6), 240.0);
    EXPECT_LT(MoyenneLignes(d, 34, 40), 50.0);

    // The test takes ownership of the raw pointer that ChargeImage returns.
    std::unique_ptr<CDib> relue(ChargeImage(chemin, 0, 0));
    ASSERT_TRUE(relue);
    ASSERT_EQ(relue->Height(), 40);
    EXPECT_GT(relue->PixelPtrTopLeft(10, 2)[1], 240);
    EXPECT_LT(relue->PixelPtrTopLeft(10, 37)[1], 50);
}
