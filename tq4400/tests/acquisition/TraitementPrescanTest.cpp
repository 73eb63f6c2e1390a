/*
 * Exercises the re-framing of photos on a strip kept from an earlier prescan: the maximum layout,
 * a recut with per-photo offsets, positions given by the host, and the analysis that follows.
 * Prescan paints a synthetic roll, cuts it into documents and hands the strip to the scanner; a
 * CTraitementPrescan then rebuilds the fixture's document list from that strip. Values to compare
 * are read before the reconstruction, since it rewrites the documents. The last two tests go
 * through CDonneesPhotoDecoupeur, which has to read the kept strip before it can frame it.
 */
#include "acquisition/TraitementPrescan.h"
#include "DocumentsPrescanSupport.h"
#include "acquisition/DonneesPhotoDecoupeur.h"

#include <gtest/gtest.h>

// Re-framing on the strip the scanner kept after a prescan of a positive 135 roll.
class TraitementPrescan : public DocumentsPrescanFixture
{
  protected:
    void SetUp() override
    {
        DocumentsPrescanFixture::SetUp();
        Scanner().Affecte_Media(3);
    }

    // A prescan of the roll: its documents and the kept strip.
    void Prescan(const prescanstrip::RollLayout& layout)
    {
        bande = prescanstrip::Roll(layout).paint();
        auto photo = Photo(bande);
        // ASSERT_TRUE needs a function returning void. On failure it leaves Prescan only, not the
        // test that called it.
        ASSERT_TRUE(photo->Decoupage());
        // With the prescan's images released, a non-null Cadre.pPixels seen later comes from the
        // re-framing.
        for (auto& document : Documents())
            document->LibereImage();
        const SDescripteurImage copie = CopieBande(bande);
        Scanner().Affecte_BufferPrescan(&copie);
    }

    // Dereferences the scanner's pointer, so Prescan must have run and the buffer must not have
    // been set to null since.
    const SDescripteurImage& Gardee() { return *Scanner().Donne_BufferPrescan(); }

    // A 1 by 1 start value that Prescan replaces. It is a member because the tests compare rows
    // and pixels with the painted strip.
    prescanstrip::PrescanStrip bande{1, 1};
};

TEST_F(TraitementPrescan, TheMaximumLayoutNumbersRegularPhotosFromOne)
{
    Prescan(Roll135(5));
    CTraitementPrescan traitement(&Scanner(), &holder);
    ASSERT_TRUE(traitement.TraitementDonnees_Reconstruction(Gardee(), true));
    // The layout may yield more documents than the five photos painted, so the loop covers however
    // many there are.
    ASSERT_GE(Documents().size(), 5u);
    for (std::size_t j = 0; j < Documents().size(); ++j)
    {
        const CPhotoPrescan& document = *Documents()[j];
        EXPECT_EQ(document.CodeBarre.nFrameNumber, static_cast<int>(j) + 1);
        // Bits 0, 1, 6 and 7 must all be set; the other flag bits are not checked.
        EXPECT_EQ(document.CodeBarre.dwFlags & 0xC3u, 0xC3u);
        EXPECT_EQ(document.CodeBarre.bBeginLeft, 1);
        EXPECT_EQ(document.nIndex, static_cast<int>(j));
        EXPECT_NE(document.Cadre.pPixels, nullptr);
        EXPECT_GT(document.Cadre.nFin, document.Cadre.nDebut);
        EXPECT_LE(document.Cadre.nFin, bande.height());
    }
}

TEST_F(TraitementPrescan, ARecutMovesEachDocumentByItsOffsetAndKeepsWhatTheHostChose)
{
    Prescan(Roll135(4));
    // Copies, not references: the reconstruction moves the frames they are compared with.
    const SDescripteurImage avant0 = Documents()[0]->Cadre;
    const SDescripteurImage avant2 = Documents()[2]->Cadre;
    Scanner().Affecte_EtatSelection(2, true);
    // 17 differs from 3, the number that counting from one would give, so a renumbering would
    // show.
    Documents()[2]->CodeBarre.nFrameNumber = 17;
    Scanner().SetImageFramingOffset(0, 30);
    Scanner().SetImageFramingOffset(2, -12);
    CTraitementPrescan traitement(&Scanner(), &holder);
    ASSERT_TRUE(traitement.TraitementDonnees_Reconstruction(Gardee(), false));
    ASSERT_EQ(Documents().size(), 4u);
    EXPECT_EQ(Documents()[0]->Cadre.nDebut, avant0.nDebut + 30);
    EXPECT_EQ(Documents()[0]->Cadre.nFin, avant0.nFin + 30);
    EXPECT_EQ(Documents()[2]->Cadre.nDebut, avant2.nDebut - 12);
    EXPECT_TRUE(Documents()[2]->bSelectionne);
    EXPECT_FALSE(Documents()[1]->bSelectionne);
    EXPECT_EQ(Documents()[2]->CodeBarre.nFrameNumber, 17);
    EXPECT_EQ(Documents()[2]->nIndex, 2);
    // The recut uses the offset up; left at 30, it would shift the photo again at the next one.
    EXPECT_EQ(Documents()[0]->nDecalageCadrage, 0);
    EXPECT_NE(Documents()[0]->Cadre.pPixels, nullptr);
}

TEST_F(TraitementPrescan, OffsetsPastEitherEndOfTheStripStopAtItsEdges)
{
    Prescan(Roll135(3));
    const int hauteur = bande.height();
    Scanner().SetImageFramingOffset(0, -100000);
    Scanner().SetImageFramingOffset(2, 100000);
    const int longueur0 = Documents()[0]->Cadre.nFin - Documents()[0]->Cadre.nDebut;
    CTraitementPrescan traitement(&Scanner(), &holder);
    ASSERT_TRUE(traitement.TraitementDonnees_Reconstruction(Gardee(), false));
    // The frame stops at row 1, not 0, and at height - 1 on the other side. It is shifted as a
    // whole, so its length survives and the end is 1 + longueur0 rather than a shortened frame.
    EXPECT_EQ(Documents()[0]->Cadre.nDebut, 1);
    EXPECT_EQ(Documents()[0]->Cadre.nFin, 1 + longueur0);
    EXPECT_EQ(Documents()[2]->Cadre.nFin, hauteur - 1);
}

TEST_F(TraitementPrescan, HostPositionsCutQuarterTurnedPhotosNumberedFromOne)
{
    Prescan(Roll135(5));
    // Unlike a recut, host positions drop the earlier selection: none of the new documents may be
    // selected.
    Scanner().Affecte_EtatSelection(3, true);
    CTraitementPrescan traitement(&Scanner(), &holder);
    ASSERT_TRUE(
        traitement.TraitementDonnees_ReconstructionCustomFraming(Gardee(), {{100, 400}, {900, 1500}}));
    ASSERT_EQ(Documents().size(), 2u);
    const CPhotoPrescan& document = *Documents()[1];
    EXPECT_EQ(document.Cadre.nDebut, 900);
    // The strip's rows become columns: 1500 - 900 = 600 gives the width, and the strip's width
    // gives the height. Lines are packed 600 words apart, so r = 17, c = 250 reads index 10450 and
    // must equal row 1150, column 17 of the strip.
    EXPECT_EQ(document.Cadre.nLargeur, 600);
    EXPECT_EQ(document.Cadre.dwHauteur, bande.width());
    for (int r : {0, 17, bande.width() - 1})
        for (int c : {0, 250, 599})
            EXPECT_EQ(document.Cadre.pPixels[r * 600 + c], bande.word(900 + c, r));
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_EQ(Documents()[j]->CodeBarre.nFrameNumber, j + 1);
        EXPECT_EQ(Documents()[j]->CodeBarre.dwFlags, 0u);
        EXPECT_FALSE(Documents()[j]->bSelectionne);
    }
}

TEST_F(TraitementPrescan, HostPositionsOffTheStripAreRefusedWithC011)
{
    Prescan(Roll135(2));
    CTraitementPrescan traitement(&Scanner(), &holder);
    // Three ways to be refused: an end past the last row, a negative start, and an empty range
    // whose start equals its end.
    EXPECT_FALSE(
        traitement.TraitementDonnees_ReconstructionCustomFraming(Gardee(), {{100, bande.height() + 1}}));
    EXPECT_EQ(Scanner().GetGS_Error(), 0xC011);
    EXPECT_FALSE(traitement.TraitementDonnees_ReconstructionCustomFraming(Gardee(), {{-5, 100}}));
    EXPECT_FALSE(traitement.TraitementDonnees_ReconstructionCustomFraming(Gardee(), {{300, 300}}));
}

TEST_F(TraitementPrescan, TheMaximumLayoutOfAnApsStripSetsThePrintFormatToZero)
{
    ChoisitPasseVue(1);
    prescanstrip::RollLayout layout = Roll135(4);
    layout.leader = 900.0; // the APS picture band starts 750 lines into the strip
    Prescan(layout);
    CTraitementPrescan traitement(&Scanner(), &holder);
    ASSERT_TRUE(traitement.TraitementDonnees_Reconstruction(Gardee(), true));
    ASSERT_FALSE(Documents().empty());
    for (std::size_t j = 0; j < Documents().size(); ++j)
    {
        EXPECT_EQ(Documents()[j]->nAspectAps, 0);
        EXPECT_EQ(Documents()[j]->CodeBarre.nFrameNumber, static_cast<int>(j) + 1);
        // Rows of the whole strip, the picture band's 750-line shift undone once.
        EXPECT_GE(Documents()[j]->Cadre.nDebut, 750);
        // The upper bound catches a shift added twice, which could carry the last photos past the
        // end of the strip.
        EXPECT_LE(Documents()[j]->Cadre.nFin, bande.height());
    }
}

TEST_F(TraitementPrescan, TheReframedAnalysisAsksForAnalysis1AndFreesTheCutPixels)
{
    Prescan(Roll135(3));
    CTraitementPrescan traitement(&Scanner(), &holder);
    ASSERT_TRUE(traitement.TraitementDonnees_Reconstruction(Gardee(), false));
    // Forgets the calls recorded so far, so that front() is the first call of the analysis itself.
    analyse.appels.clear();
    EXPECT_TRUE(traitement.TraitementDonnees_Analyse());
    EXPECT_EQ(analyse.appels.front(), "OpenFilm");
    EXPECT_EQ(analyse.traitement.nRequest1, 1);
    for (const auto& document : Documents())
    {
        EXPECT_EQ(document->Cadre.pPixels, nullptr);
        EXPECT_EQ(document->nMinimaCanaux[0], 0); // not computed by a re-framing
    }
}

TEST_F(TraitementPrescan, TheFramingPhotoReadsTheKeptStripAndFramesItAgain)
{
    Prescan(Roll135(3));
    CDonneesPhotoDecoupeur photo(&Scanner(), &manager, std::vector<std::pair<int, int>>{{50, 550}});
    photo.Affecte_InterfaceAnalyse(&holder);
    EXPECT_EQ(photo.AttenteEtLectureDonnees(), 0);
    // Equal pointers show that the photo works on the kept pixels and not on a copy of them.
    EXPECT_EQ(photo.Donne_Bande().pPixels, Gardee().pPixels);
    EXPECT_TRUE(photo.Donne_bFlagTermine());
    EXPECT_TRUE(photo.TraitementDonnees());
    ASSERT_EQ(Documents().size(), 1u);
    EXPECT_EQ(Documents()[0]->Cadre.nDebut, 50);
    // TraitementDonnees therefore runs the analysis as well as the cut, with the same request as a
    // separate TraitementDonnees_Analyse.
    EXPECT_EQ(analyse.traitement.nRequest1, 1);
}

TEST_F(TraitementPrescan, AFramingPhotoWithoutAKeptStripEndsWithC011AndFramesNothing)
{
    Prescan(Roll135(2));
    Scanner().Affecte_BufferPrescan(nullptr);
    CDonneesPhotoDecoupeur photo(&Scanner(), &manager, true);
    EXPECT_EQ(photo.AttenteEtLectureDonnees(), 0xC011);
    EXPECT_FALSE(photo.TraitementDonnees());
    // The two documents of the prescan are still there: a failed read must not empty the list.
    EXPECT_EQ(Documents().size(), 2u);
}
