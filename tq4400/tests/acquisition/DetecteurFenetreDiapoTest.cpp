/*
 * Checks the detector that finds a slide's clear window in an opaque mount and cuts it out. The
 * images are drawn in memory, so the true centre is known and can be compared with what Localise
 * returns. Extrait is tested apart from it, with centres given by hand, which keeps a search error
 * from hiding a cutting error. Pixels cut by Extrait belong to the caller and are released by a
 * small record type.
 */
#include "acquisition/DetecteurFenetreDiapo.h"
#include "MotPixel.h"

#include "platform/seeded_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace
{

// A prescan-like image of a mounted slide: an opaque card of lignes x colonnes pixels with a clear
// window of longueur rows and hauteur columns whose first row and column are given.
struct ImageDiapo
{
    ImageDiapo(int lignes, int colonnes) : mots(static_cast<std::size_t>(lignes) * colonnes, Mot(40, 50, 30))
    {
        descripteur.nLargeur = colonnes;
        descripteur.dwHauteur = lignes;
        descripteur.dwTaille = static_cast<std::uint32_t>(4 * mots.size());
        // The descriptor points into the vector of the same object, so mots must not be resized,
        // nor the image copied, while the descriptor is in use.
        descripteur.pPixels = mots.data();
    }
    // Overwrites a rectangle without checking bounds, so it has to lie inside the card. A later
    // call covers an earlier one, which lets a subject be drawn into a window.
    void Fenetre(int ligne, int colonne, int longueur, int hauteur, std::uint32_t mot)
    {
        for (int r = ligne; r < ligne + longueur; ++r)
            for (int c = colonne; c < colonne + hauteur; ++c)
                mots[static_cast<std::size_t>(r) * descripteur.nLargeur + c] = mot;
    }

    std::vector<std::uint32_t> mots;
    SDescripteurImage descripteur;
};

// Releases the pixels that Extrait leaves in d, even when a failed ASSERT ends the test early. It
// must not be copied, or both copies would release the same pixels.
struct RecordDecoupe
{
    ~RecordDecoupe() { LibereMots(d.pPixels); }
    SDescripteurImage d;
};

TEST(DetecteurFenetreDiapo, WeightsAndDensityTableFollowTheirCurves)
{
    const CDetecteurFenetreDiapo detecteur;
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(detecteur.Poids(i), 100.0f) << i;
    const struct
    {
        int i;
        float poids;
    } poids[] = {{10, 89.29f}, {11, 78.82f}, {15, 47.87f}, {20, 25.67f}, {30, 7.38f}, {50, 0.61f}};
    // From index 10 on each weight is about 0.883 times the one before: 89.29 gives 78.82 at 11,
    // and four more steps give 47.87 at 15.
    for (const auto& cas : poids)
        EXPECT_NEAR(detecteur.Poids(cas.i), cas.poids, 0.01f) << cas.i;
    // The margin of 0.01 used above would accept zero here, so the tail gets a narrower one that
    // still demands a positive weight.
    EXPECT_NEAR(detecteur.Poids(99), 0.001f, 0.0005f);
    // The curve is steep in the dark and flat in the light: levels 0 to 100 gain 447, while 512 to
    // 1023 gain only 51.
    const int densites[][2] = {{0, 0}, {1, 6}, {2, 12}, {100, 447}, {300, 840}, {512, 969}, {1023, 1020}};
    for (const auto& cas : densites)
        EXPECT_EQ(detecteur.Densite(cas[0]), cas[1]) << cas[0];
}

TEST(DetecteurFenetreDiapo, FindsTheWindowCentreOfAMountedSlide)
{
    struct Cas
    {
        const char* nom;
        int ligne, colonne, longueur, hauteur; // the window drawn
        TaillePhoto attendue;                  // the carrier's photo size
    };
    // The photo size handed to the detector stays 180 x 120 while the drawn window varies, so the
    // centre must hold when the two differ by up to 20 pixels.
    const Cas cas[] = {
        {"centred", 60, 40, 180, 120, {180, 120}},
        {"off centre", 30, 65, 180, 120, {180, 120}},
        {"window 10 larger than the photo", 50, 35, 190, 130, {180, 120}},
        {"window 20 smaller than the photo", 70, 50, 160, 100, {180, 120}},
    };
    for (const Cas& c : cas)
    {
        ImageDiapo image(300, 200);
        image.Fenetre(c.ligne, c.colonne, c.longueur, c.hauteur, Mot(700, 650, 600));
        // A darker subject inside the window must not pull the edges inwards.
        image.Fenetre(c.ligne + 40, c.colonne + 30, 50, 40, Mot(300, 280, 260));
        CDetecteurFenetreDiapo detecteur;
        const SCentreFenetreDiapo centre = detecteur.Localise(image.descripteur, c.attendue);
        // The centre lies midway between the first and last pixel, not at half the size: 40 + 119
        // / 2 = 99.5 for the centred case. The result is compared within 1 pixel, so 99 and 100
        // both pass.
        const double x = c.colonne + (c.hauteur - 1) / 2.0;
        const double y = c.ligne + (c.longueur - 1) / 2.0;
        EXPECT_NEAR(centre.nX, x, 1.0) << c.nom;
        EXPECT_NEAR(centre.nY, y, 1.0) << c.nom;
    }
}

TEST(DetecteurFenetreDiapo, FindsTheCentreOfAPictureWithItsOwnEdgesOnANoisyMount)
{
    constexpr int LIGNES = 420;
    constexpr int COLONNES = 280;
    const TaillePhoto taille{250, 165};
    // Each window has to fit the card of 420 x 280: the lowest ends at row 120 + 250 = 370 and
    // column 90 + 165 = 255.
    for (const auto& [ligne, colonne] : {std::pair{85, 57}, std::pair{120, 90}, std::pair{40, 30}})
    {
        ImageDiapo image(LIGNES, COLONNES);
        // The fixed seed, set again for each window, gives the same noise on every run.
        platform::SampleRandLcg graine(12345);
        // Gives a value from -amplitude to +amplitude, both included: for 15 the remainder is 0 to
        // 30, less 15.
        auto bruit = [&graine](int amplitude)
        {
            return static_cast<int>((graine.next() >> 16) % static_cast<std::uint32_t>(2 * amplitude + 1)) -
                   amplitude;
        };
        for (int r = 0; r < LIGNES; ++r)
            for (int c = 0; c < COLONNES; ++c)
            {
                const bool fenetre = r >= ligne && r < ligne + taille.dwLongueur && c >= colonne &&
                                     c < colonne + taille.dwHauteur;
                int niveau = 60 + r / 20 + bruit(15); // a shaded card
                if (fenetre)
                {
                    // Sky over ground, with a dark tree standing across the horizon.
                    const int rr = r - ligne;
                    const int cc = c - colonne;
                    // The horizon lies at row 75 of the window (250 x 3 / 10), a strong edge
                    // inside the picture that must not be taken for its border. The tree, rows 41
                    // to 199, crosses it and adds upright edges.
                    niveau = rr < taille.dwLongueur * 3 / 10 ? 880 : 420 + cc;
                    if (cc > 60 && cc < 80 && rr > 40 && rr < 200)
                        niveau = 180;
                    niveau += bruit(25);
                }
                // With these amplitudes the levels run from 45 to 905, so the clamp matters only
                // if they are raised; a negative level would then wrap in the unsigned cast.
                const auto v = static_cast<std::uint32_t>(std::clamp(niveau, 0, 1023));
                image.mots[static_cast<std::size_t>(r) * COLONNES + c] = Mot(v, v * 9 / 10, v * 8 / 10);
            }
        CDetecteurFenetreDiapo detecteur;
        const SCentreFenetreDiapo centre = detecteur.Localise(image.descripteur, taille);
        EXPECT_NEAR(centre.nX, colonne + (taille.dwHauteur - 1) / 2.0, 2.0) << ligne;
        EXPECT_NEAR(centre.nY, ligne + (taille.dwLongueur - 1) / 2.0, 2.0) << ligne;
    }
}

TEST(DetecteurFenetreDiapo, AnImageWithoutEdgesGivesTheOrigin)
{
    ImageDiapo image(120, 80);
    CDetecteurFenetreDiapo detecteur;
    const SCentreFenetreDiapo centre = detecteur.Localise(image.descripteur, {60, 40});
    // The origin also serves as the answer for "nothing found", so it cannot be told from a real
    // centre at (0, 0).
    EXPECT_EQ(centre.nX, 0);
    EXPECT_EQ(centre.nY, 0);
    // Images too small for a profile band or a difference.
    ImageDiapo minuscule(1, 2);
    EXPECT_EQ(detecteur.Localise(minuscule.descripteur, {60, 40}).nX, 0);
}

TEST(DetecteurFenetreDiapo, CutsTheWindowTurnedByAQuarterAndKeepsItInsideTheRows)
{
    constexpr int LIGNES = 40;
    constexpr int COLONNES = 6;
    std::vector<std::uint32_t> mots(LIGNES * COLONNES);
    // Each pixel holds its own index, so a word in the cut tells exactly which source pixel it
    // came from.
    for (std::size_t i = 0; i < mots.size(); ++i)
        mots[i] = static_cast<std::uint32_t>(i);
    SDescripteurImage image;
    image.nLargeur = COLONNES;
    image.dwHauteur = LIGNES;
    image.pPixels = mots.data();
    const TaillePhoto taille{10, COLONNES};
    struct Cas
    {
        int centreY;
        bool miroir;
        int debut;
    };
    // The first row is the centre less half the length, kept between 0 and 40 - 10 = 30: 20 gives
    // 15, 3 gives -2 and so 0, 38 gives 33 and so 30. Mirroring does not move it.
    for (const Cas& c : {Cas{20, false, 15}, Cas{3, false, 0}, Cas{38, false, 30}, Cas{20, true, 15}})
    {
        const CDetecteurFenetreDiapo detecteur;
        RecordDecoupe record;
        ASSERT_TRUE(detecteur.Extrait(image, {3, c.centreY}, taille, record.d, c.miroir));
        EXPECT_EQ(record.d.nDebut, c.debut) << c.centreY;
        EXPECT_EQ(record.d.nFin, c.debut + 10);
        EXPECT_EQ(record.d.nLargeur, 10);
        EXPECT_EQ(record.d.dwHauteur, COLONNES);
        EXPECT_EQ(record.d.dwTaille, 10u * COLONNES * 4);
        EXPECT_DOUBLE_EQ(record.d.dQualite, 100.0);
        // Source row i of the window becomes column i (the last one when mirrored).
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < COLONNES; ++j)
            {
                // For the first row 15, i = 2 and j = 3, the source word is 17 x 6 + 3 = 105. It
                // lands at 2 + 3 x 10 = 32, or at 37 when mirrored.
                const int colonne = c.miroir ? 9 - i : i;
                EXPECT_EQ(record.d.pPixels[colonne + j * 10],
                          static_cast<std::uint32_t>((c.debut + i) * COLONNES + j));
            }
    }
}

TEST(DetecteurFenetreDiapo, AnImageTooShortOrTooNarrowForTheCutGivesNoDocument)
{
    std::vector<std::uint32_t> mots(9 * 4, 1);
    SDescripteurImage image;
    image.nLargeur = 4;
    image.dwHauteur = 9;
    image.pPixels = mots.data();
    const CDetecteurFenetreDiapo detecteur;
    RecordDecoupe record;
    // A recognisable value, to show that a refused cut leaves the caller's record untouched.
    record.d.nDebut = 77;
    EXPECT_FALSE(detecteur.Extrait(image, {2, 4}, {10, 4}, record.d, false)); // fewer rows than the window
    // Runs longer than the rows would read past the last pixel.
    EXPECT_FALSE(detecteur.Extrait(image, {2, 4}, {8, 6}, record.d, false));
    EXPECT_EQ(record.d.nDebut, 77);
    EXPECT_EQ(record.d.pPixels, nullptr);
}

} // namespace
