/*
 * Checks the helpers that turn scan images into files and back: packed words to 24-bit bitmaps,
 * raw 16-bit dumps in separate colour planes, and the loading of image files at reduced size.
 * Small images with computed pixel values are written to a temporary folder, then read back and
 * compared with values worked out by hand. A packed word holds red, green and a wider blue field,
 * which is why blue has its own limits in several tests.
 */
#include "acquisition/tq4400util.h"

#include "MotPixel.h"
#include "acquisition/DonneesPhoto.h"
#include "acquisition/ImIO.h"
#include "rasterlib/Dib.h"
#include "scanner/BufferOctets.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// Samples are read in the machine's own byte order, and an odd last byte would be dropped.
std::vector<std::uint16_t> Echantillons(const std::string& chemin)
{
    const std::string s = testsupport::read_file(chemin);
    std::vector<std::uint16_t> v(s.size() / 2);
    std::memcpy(v.data(), s.data(), 2 * v.size());
    return v;
}

// The descriptor points into the caller's vector, which must outlive it and keep its size.
// dwTaille is in bytes, 4 for each word.
SDescripteurImage Descripteur(std::vector<std::uint32_t>& mots, int largeur, int hauteur)
{
    SDescripteurImage d;
    d.pPixels = mots.data();
    d.nLargeur = largeur;
    d.dwHauteur = hauteur;
    d.dwTaille = static_cast<std::uint32_t>(4 * mots.size());
    return d;
}

} // namespace

TEST(Tq4400Util, PackedWordsBecomeBitmapBytesWithTheBlueFieldLimited)
{
    struct Cas
    {
        std::uint32_t mot;
        bool echelle;
        int bleuImage, bleuBuffer, vert, rouge;
    };
    // Scaling divides by 4: blue 1500 becomes 375, which the image route limits to 255 while the
    // buffer route keeps the low byte, 375 - 256 = 119. Unscaled values above 255 are limited on
    // both routes.
    const Cas cas[] = {
        {Mot(1000, 600, 1500), true, 255, 119, 150, 1000 >> 2},
        {Mot(1000, 600, 1500), false, 255, 255, 255, 255},
        {Mot(100, 40, 200), false, 200, 200, 40, 100},
        {Mot(100, 40, 200), true, 50, 50, 10, 25},
    };
    testsupport::TempFolder dossier;
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.mot);
        std::vector<std::uint32_t> mots(6, c.mot);
        std::unique_ptr<CDib> dib(CreeDibDepuisImage(Descripteur(mots, 3, 2), c.echelle));
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib->BitCount(), 24);
        // Third pixel of the second stored row, reached through Pitch() because bitmap rows are
        // padded: 3 pixels use 9 bytes but take 12. The bytes run blue, green, red.
        const unsigned char* p = dib->GetBits() + dib->Pitch() + 3 * 2;
        EXPECT_EQ(p[0], c.bleuImage);
        EXPECT_EQ(p[1], c.vert);
        EXPECT_EQ(p[2], c.rouge);

        CBufferOctets buffer(24);
        std::memcpy(buffer.Donne_Donnees(), mots.data(), 24);
        const std::string bmp = dossier.file("buffer.bmp");
        CreeDib24DepuisBuffer(&buffer, 3, 2, bmp, c.echelle);
        std::unique_ptr<CDib> lu(ChargeImage(bmp, 0, 0));
        ASSERT_TRUE(lu);
        EXPECT_EQ(lu->GetBits()[0], c.bleuBuffer);
    }
    // A buffer shorter than its stated size writes nothing.
    CBufferOctets court(8);
    // 3 x 2 pixels need 24 bytes and the buffer has 8.
    CreeDib24DepuisBuffer(&court, 3, 2, dossier.file("court.bmp"), false);
    EXPECT_FALSE(std::filesystem::exists(dossier.file("court.bmp")));
}

TEST(Tq4400Util, RawPlanesHoldTheWholeImageOrItsCentredBand)
{
    testsupport::TempFolder dossier;
    std::vector<std::uint32_t> mots;
    for (std::uint32_t ligne = 0; ligne < 6; ++ligne)
        for (std::uint32_t x = 0; x < 2; ++x)
            mots.push_back(Mot(ligne, 10 + x, 20 + ligne));
    const SDescripteurImage d = Descripteur(mots, 2, 6);

    // A zero width or height means no cropping on that side: 3 planes of 12 samples.
    EcritImageBrute16(d, dossier.file("tout.raw"), 0, 0);
    EXPECT_EQ(Echantillons(dossier.file("tout.raw")).size(), 3u * 12u);

    EcritImageBrute16(d, dossier.file("bande.raw"), 0, 2);
    const std::vector<std::uint16_t> bande = Echantillons(dossier.file("bande.raw"));
    // Lines 2 and 3 of 6; planes red, green, blue, samples x4.
    const std::vector<std::uint16_t> attendu = {8, 8, 12, 12, 40, 44, 40, 44, 88, 88, 92, 92};
    // The band starts at line (6 - 2) / 2 = 2. Red is the line number, so 2 x 4 = 8 and 3 x 4 =
    // 12; green depends on the column, 40 and 44; blue is 20 plus the line, 88 and 92.
    EXPECT_EQ(bande, attendu);

    // More lines than the image holds: the whole image, nothing read past it.
    EcritImageBrute16(d, dossier.file("trop.raw"), 0, 50);
    EXPECT_EQ(Echantillons(dossier.file("trop.raw")).size(), 3u * 12u);
}

TEST(Tq4400Util, PlanarDumpsCropAroundTheCentreAndIntegralDensityIsScaled)
{
    testsupport::TempFolder dossier;
    CImage3x16Planar image;
    image.nLargeur = 4;
    image.nHauteur = 4;
    image.valeurs.resize(3 * 16);
    for (std::size_t i = 0; i < image.valeurs.size(); ++i)
        image.valeurs[i] = static_cast<std::uint16_t>(i);

    EcritPlanarBrut(image, dossier.file("centre.raw"), 2, 2);
    const std::vector<std::uint16_t> attendu = {5, 6, 9, 10, 21, 22, 25, 26, 37, 38, 41, 42};
    EXPECT_EQ(Echantillons(dossier.file("centre.raw")), attendu);

    // Planar samples are already multiplied by 4, so 1200 is the same density as 300 in a packed
    // word.
    std::fill(image.valeurs.begin(), image.valeurs.end(), std::uint16_t(1200));
    EcritPlanarIS16(image, dossier.file("is16.raw"));
    const std::vector<std::uint16_t> is16 = Echantillons(dossier.file("is16.raw"));
    ASSERT_EQ(is16.size(), 48u);
    // 300/300 + 0 + 1.1 = 2.1 -> 2150.4 -> 2150 x 4; green 1 + 0.15 + 0.8; blue 1 + 0.3 + 0.5.
    EXPECT_EQ(is16[0], 2150 * 4);
    // 1.95 x 1024 = 1996.8 is cut to 1996 before the multiplication by 4; blue gives 1.8 x 1024 =
    // 1843.2, so 1843.
    EXPECT_EQ(is16[16], 1996 * 4);
    EXPECT_EQ(is16[32], 1843 * 4);

    std::vector<std::uint32_t> mots(4, Mot(300, 300, 4000));
    EcritImageIS16(Descripteur(mots, 2, 2), dossier.file("bc.raw"));
    const std::vector<std::uint16_t> bc = Echantillons(dossier.file("bc.raw"));
    ASSERT_EQ(bc.size(), 12u);
    EXPECT_EQ(bc[0], 2150 * 4);
    // Blue 4000 / 300 is over 13, far beyond the 4095 limit once multiplied by 1024.
    EXPECT_EQ(bc[8], 4095 * 4); // limited
}

TEST(Tq4400Util, LoadsJpegFilesReducedToTheMaximaAndChecksWholeExtensions)
{
    testsupport::TempFolder dossier;
    CDib source(400, 300, 24);
    source.Fill24Bits(0x00336699);
    ASSERT_TRUE(CImIO::SauveJpeg(dossier.file("photo.JPG"), &source, 90, IMIO_COULEUR_BGR));

    struct Cas
    {
        int largeurMax, hauteurMax;
        long largeur, hauteur;
    };
    // The file is reduced by 2, 4 or 8 as long as it still covers both maxima: for 100 x 100, 100
    // x 75 would be too low, so 200 x 150 is kept. A zero maximum turns reduction off, and 300 / 8
    // = 37.5 rounds up to 38.
    for (const Cas& c : {Cas{0, 0, 400, 300}, Cas{0, 50, 400, 300}, Cas{100, 100, 200, 150},
                         Cas{50, 30, 50, 38}, Cas{100, 60, 100, 75}})
    {
        SCOPED_TRACE(c.largeurMax);
        std::unique_ptr<CDib> dib(ChargeImage(dossier.file("photo.JPG"), c.largeurMax, c.hauteurMax));
        ASSERT_TRUE(dib);
        EXPECT_EQ(dib->Width(), c.largeur);
        // The sign of a bitmap's height only tells the row order, so the size is compared without
        // it.
        EXPECT_EQ(std::abs(dib->Height()), c.hauteur);
        // JPEG is lossy, so the colour may drift slightly.
        EXPECT_NEAR(dib->GetBits()[0], source.GetBits()[0], 3);
    }

    // These copies hold a valid JPEG, so only their extension can cause the refusal; the next two
    // have a good extension and bad content.
    std::filesystem::copy_file(dossier.file("photo.JPG"), dossier.file("photo.jp"));
    std::filesystem::copy_file(dossier.file("photo.JPG"), dossier.file("photo"));
    dossier.write("tronque.jpg", testsupport::read_file(dossier.file("photo.JPG")).substr(0, 40));
    dossier.write("faux.bmp", "BM not a bitmap");
    for (const char* nom : {"photo.jp", "photo", "tronque.jpg", "faux.bmp", "absente.jpg"})
    {
        SCOPED_TRACE(nom);
        // Every failure, a missing file included, ends in a null pointer.
        EXPECT_EQ(ChargeImage(dossier.file(nom), 0, 0), nullptr);
    }
}
