/*
 * Checks the bookkeeping that the stages of a scan share: the line where each record starts, the
 * amount read so far, the image strip kept between passes, and the encoder that holds each photo.
 * Every CScanProcess here is built on a null pointer, so the tests run without a scanner.
 * Positions go in as motor steps and are kept as lines, from which the RGB and infrared offsets
 * follow.
 */
#include "acquisition/ScanProcess.h"

#include "runtime/TracerTestSupport.h"
#include "scanner/ScannerTestSupport.h"
#include "scanner/VecteurDonneesCodeur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

TEST(ScanProcess, AnLbaRecordCountsLinesFromTheBlockEndThatTheMotorStartsFrom)
{
    CScanProcess sp(nullptr);
    sp.DimensionneLBA(2);
    // Block window 1000..9000, photo 3000..5000, reference 1000..7000, 100 pixels, 2 steps a line.
    sp.Calcule_LBA(0, 1000, 9000, 1000, 7000, 3000, 5000, 100, 0, 2);
    // The ninth argument selects the end that is measured: 0 above takes the reference, (9000 -
    // 7000) / 2 = 1000 lines, and 1 takes the photo, (9000 - 5000) / 2 = 2000.
    sp.Calcule_LBA(1, 1000, 9000, 1000, 7000, 3000, 5000, 100, 1, 2);
    const SLba& avant = sp.Donne_LBA(0);
    EXPECT_EQ(avant.nOffsetLigne, 1000);
    // RGB offsets count 4 per pixel and infrared offsets 1, so the two must move together with the
    // line.
    EXPECT_EQ(avant.nOffsetRGB, 1000 * 4 * 100);
    EXPECT_EQ(avant.nOffsetIR, 1000 * 100);
    // The upper limit is the length of the reference, (7000 - 1000) / 2 = 3000 lines.
    EXPECT_EQ(avant.nOffsetLigneMax, 3000);
    EXPECT_EQ(sp.Donne_LBA(1).nOffsetLigne, 2000);
}

TEST(ScanProcess, ShiftingTheLbaHoldsEachRecordWithinItsOwnRange)
{
    struct Cas
    {
        int decalage;
        int retour;
        int lignes[3];
    };
    // Records at lines 10, 50 and 95, each ranging over 0..100; the shift starts at record 1.
    for (const Cas& c : {Cas{-30, -30, {10, 20, 65}}, Cas{-70, -50, {10, 0, 25}}, Cas{20, 20, {10, 70, 100}},
                         Cas{0, 0, {10, 50, 95}}})
    {
        CScanProcess sp(nullptr);
        sp.DimensionneLBA(3);
        sp.Affecte_LBA(0, 4 * 8 * 10, 8 * 10, 10, 100);
        sp.Affecte_LBA(1, 4 * 8 * 50, 8 * 50, 50, 100);
        sp.Affecte_LBA(2, 4 * 8 * 95, 8 * 95, 95, 100);
        EXPECT_EQ(sp.DecaleLBA(1, c.decalage, 8), c.retour) << c.decalage;
        for (int i = 0; i < 3; ++i)
        {
            const SLba& lba = sp.Donne_LBA(i);
            EXPECT_EQ(lba.nOffsetLigne, c.lignes[i]) << c.decalage << " record " << i;
            EXPECT_EQ(lba.nOffsetRGB, 4 * 8 * c.lignes[i]);
            EXPECT_EQ(lba.nOffsetIR, 8 * c.lignes[i]);
            // The initial line survives the shift, so the original position can still be told from
            // the current one.
            EXPECT_EQ(lba.nOffsetLigneInitial, i == 0 ? 10 : i == 1 ? 50 : 95);
        }
    }
}

TEST(ScanProcess, ProgressRoundsToTheNearestPercentStopsAtAHundredAndIsZeroWithNothingAnnounced)
{
    CScanProcess sp(nullptr);
    sp.AjouteLu(500);
    EXPECT_EQ(sp.Donne_Pourcentage(), 0);
    // Announcing a size restarts the count: with the earlier 500 kept, the next reading would be
    // 100, not 1.
    sp.Affecte_TailleALire(200);
    sp.AjouteLu(1);
    EXPECT_EQ(sp.Donne_Pourcentage(), 1); // 0.5 rounds up
    sp.AjouteLu(132);
    EXPECT_EQ(sp.Donne_Pourcentage(), 67);
    sp.AjouteLu(1000);
    EXPECT_EQ(sp.Donne_Pourcentage(), 100);
}

TEST(ScanProcess, TheKeptStripIsFreedByTheNextPrescan)
{
    CurrentTestTracer tracer;
    CScanProcess sp(nullptr);
    SDescripteurImage image;
    image.pPixels = AlloueMots(16);
    std::fill_n(image.pPixels, 16, 0u);
    image.dwHauteur = 4;
    sp.Affecte_ImageConservee(image);
    SDescripteurImage lue;
    sp.Donne_ImageConservee(lue);
    EXPECT_EQ(lue.pPixels, image.pPixels);
    // The process owns the strip once it is handed over, so the test doesn't free it, and
    // image.pPixels must not be read after this call.
    sp.Reinitialise();
    sp.Donne_ImageConservee(lue);
    EXPECT_EQ(lue.pPixels, nullptr);
    EXPECT_TRUE(ContientTrace(TextesTrace(tracer), "Destruction du buffer pre-préscan"));
}

TEST(ScanProcess, TheTreatmentTakesTreatedPhotosOutWhileTheWorkerLooksUpTheBlockOfThePhotoItReads)
{
    // Blocks 0..7 of two photos each; the worker reads block 7's photo while the treatment empties the
    // others, deleting their records.
    constexpr int BLOCS = 8;
    CScanProcess sp(nullptr);
    for (int bloc = 0; bloc < BLOCS; ++bloc)
    {
        // The checks below use the block number as the encoder's id, which relies on ids being
        // given from 0 in order of addition.
        const int id = sp.AjouteCodeur(std::make_unique<CVecteurDonneesCodeur>(0));
        sp.AjoutePhotoCodeur(id, 2 * bloc);
        sp.AjoutePhotoCodeur(id, 2 * bloc + 1);
    }
    std::atomic<bool> fini{false};
    std::thread traitement(
        [&]
        {
            for (int photo = 0; photo < 2 * (BLOCS - 1); ++photo)
                sp.RetirePhotoCodeurs(photo);
            fini = true;
        });
    CCodeurBloc* const attendu = sp.Donne_Codeur(BLOCS - 1);
    bool trouve = true;
    // Photo 14 belongs to block 7, which the other thread leaves alone, so each lookup must find
    // the same encoder while its neighbours disappear.
    while (!fini)
        trouve = trouve && sp.Donne_CodeurDePhoto(2 * BLOCS - 2) == attendu;
    traitement.join();
    EXPECT_TRUE(trouve);
    for (int bloc = 0; bloc < BLOCS - 1; ++bloc)
        EXPECT_EQ(sp.Donne_Codeur(bloc), nullptr);
    EXPECT_EQ(sp.Donne_CodeurDePhoto(2 * BLOCS - 1), attendu);
}
