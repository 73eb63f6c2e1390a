/*
 * Checks what a CPhotoAE keeps: the images made from a prescan, the density inputs, the printable
 * flag and the exposure table. Affecte_pDibOriginaleAE brings the images into being and FreeAE
 * drops them together. Image pointers are compared for identity, not content, to show that two
 * objects do not share an image. The tests on inputs, flags and the table need no image at all.
 */
#include "ExpositionFixtures.h"

#include "lumcalc/PhotoAE.h"

#include "rasterlib/LUT.h"

#include <gtest/gtest.h>

namespace
{

using fixtures::Rgb;

// The size of the prescan, then the size expected for the analysis image.
struct CasAnalyse
{
    int largeur;
    int hauteur;
    int largeurAnalyse;
    int hauteurAnalyse;
};

class ImageAnalyse : public ::testing::TestWithParam<CasAnalyse>
{
};

TEST_P(ImageAnalyse, FitsTheBoxTurnedToThePrescan)
{
    const CasAnalyse& cas = GetParam();
    auto prescan = fixtures::uni(cas.largeur, cas.hauteur, Rgb{10, 20, 30});
    CPhotoAE photo;
    photo.Affecte_pDibOriginaleAE(prescan.get());
    ASSERT_NE(photo.Donne_pDibPrescanAnalyse(), nullptr);
    EXPECT_EQ(photo.Donne_pDibPrescanAnalyse()->Width(), cas.largeurAnalyse);
    EXPECT_EQ(photo.Donne_pDibPrescanAnalyse()->Height(), cas.hauteurAnalyse);
    EXPECT_EQ(photo.Donne_pDibPrescanBascule()->Width(), cas.largeur);
    EXPECT_EQ(fixtures::pixel(*photo.Donne_pDibPrescanAnalyse(), 1, 1), (Rgb{10, 20, 30}));
    // The photo keeps copies: the caller's image may go.
    EXPECT_NE(photo.Donne_pDibPrescan(), prescan.get());
}

// The box is 96 x 64, or 64 x 96 for an upright prescan, and proportions are kept. 256 x 128 is
// limited by its width: 96 / 256 = 0.375, so the height becomes 48. 128 x 128 is limited by the
// height of the box and becomes 64 x 64.
INSTANTIATE_TEST_SUITE_P(Formats, ImageAnalyse,
                         ::testing::Values(CasAnalyse{256, 128, 96, 48}, CasAnalyse{128, 256, 48, 96},
                                           CasAnalyse{128, 128, 64, 64}, CasAnalyse{600, 400, 96, 64}));

TEST(PhotoAE, AbsentOrEmptyImagesChangeNothing)
{
    CPhotoAE photo;
    photo.Affecte_pDibOriginaleAE(nullptr);
    CDib vide;
    photo.Affecte_pDibOriginaleAE(&vide);
    EXPECT_EQ(photo.Donne_pDibPrescan(), nullptr);

    auto prescan = fixtures::uni(40, 30, Rgb{1, 2, 3});
    photo.Affecte_pDibOriginaleAE(prescan.get());
    CDib* avant = photo.Donne_pDibPrescan();
    // An empty image after a valid one must not clear it: the earlier prescan stays, at the same
    // address.
    photo.Affecte_pDibOriginaleAE(&vide);
    EXPECT_EQ(photo.Donne_pDibPrescan(), avant);
}

TEST(PhotoAE, FreeReleasesEveryImage)
{
    auto prescan = fixtures::uni(40, 30, Rgb{100, 100, 100});
    CPhotoAE photo;
    photo.Affecte_pDibOriginaleAE(prescan.get());
    // Shows that an image existed beforehand, so that the null checks after FreeAE prove a
    // release.
    ASSERT_NE(photo.Donne_pDibPrescanLogEgalisee(), nullptr);
    photo.FreeAE();
    EXPECT_EQ(photo.Donne_pDibPrescan(), nullptr);
    EXPECT_EQ(photo.Donne_pDibPrescanLogEgalisee(), nullptr);
    EXPECT_EQ(photo.Donne_pDibPrescanBascule(), nullptr);
    EXPECT_EQ(photo.Donne_pDibPrescanAnalyse(), nullptr);
    EXPECT_EQ(photo.Donne_pLutEgalisation(), nullptr);
}

TEST(PhotoAE, CopiesNeverShareImages)
{
    auto prescan = fixtures::uni(40, 30, Rgb{100, 100, 100});
    CPhotoAE photo;
    photo.Affecte_pDibOriginaleAE(prescan.get());
    photo.Affecte_SpotDensite(60);
    photo.Affecte_Indice(7);

    // Copy construction duplicates the prescan and the analysis image, and takes over the index.
    CPhotoAE copie(photo);
    EXPECT_NE(copie.Donne_pDibPrescan(), photo.Donne_pDibPrescan());
    EXPECT_NE(copie.Donne_pDibPrescanAnalyse(), photo.Donne_pDibPrescanAnalyse());
    EXPECT_EQ(copie.Donne_Indice(), 7);
    EXPECT_EQ(copie.Donne_SpotDensite(), 60);

    CPhotoAE affectee;
    affectee.Affecte_Indice(3);
    // Assignment carries over less than the copy constructor. The prescan is duplicated and the
    // spot density copied, but the Bascule and analysis images are null afterwards, and the index
    // becomes 0, neither its former 3 nor the source's 7.
    affectee = photo;
    EXPECT_NE(affectee.Donne_pDibPrescan(), photo.Donne_pDibPrescan());
    ASSERT_NE(affectee.Donne_pDibPrescan(), nullptr);
    EXPECT_EQ(affectee.Donne_pDibPrescanBascule(), nullptr);
    EXPECT_EQ(affectee.Donne_pDibPrescanAnalyse(), nullptr);
    EXPECT_EQ(affectee.Donne_Indice(), 0);
    EXPECT_EQ(affectee.Donne_SpotDensite(), 60);
}

TEST(PhotoAE, InputsAndFlags)
{
    CPhotoAE photo;
    EXPECT_FALSE(photo.Est_NonNul_DSpotC());
    photo.Affecte_DSpotC(4, 1);
    // The value comes first and the channel second. Channels run from 0 to 2, so 3 names none of
    // them, and the 4 in channel 1 must survive.
    photo.Affecte_DSpotC(9, 3);
    EXPECT_TRUE(photo.Est_NonNul_DSpotC());
    photo.Affecte_DeltaSpotDensite(-2);
    photo.Affecte_PourCent(50);
    const CAEInput input = photo.Donne_AEInput();
    // -999 is the value of a spot density that was never set.
    EXPECT_EQ(input.SpotDensite, -999);
    EXPECT_EQ(input.DeltaSpotDensite, -2);
    EXPECT_EQ(input.DSpotC[1], 4);
    EXPECT_EQ(input.PourCent, 50);

    EXPECT_TRUE(photo.Donne_bImprimable());
    // Given with 1 as its second argument, this delta also clears the printable flag, which can
    // then be set again by hand.
    photo.Affecte_DeltaDensiteMerix(12, 1);
    EXPECT_FALSE(photo.Donne_bImprimable());
    EXPECT_EQ(photo.Donne_DeltaDensiteMerix(), 12);
    photo.Affecte_bImprimable(true);
    EXPECT_TRUE(photo.Donne_bImprimable());
}

// Each row holds the starting values, the arguments of the update and the expected results. The
// test itself starts the delta at 1 in every case.
struct CasSpot
{
    const char* nom;
    long spotInitial;
    int pourCentInitial;
    long spot;
    long delta;
    bool densite;
    bool couleur;
    long spotAttendu;
    long deltaAttendu;
    int pourCentAttendu;
    int rougeAttendu;
};

class MiseAJourSpots : public ::testing::TestWithParam<CasSpot>
{
};

TEST_P(MiseAJourSpots, FollowsTheFlags)
{
    const CasSpot& cas = GetParam();
    CPhotoAE photo;
    photo.Affecte_SpotDensite(cas.spotInitial);
    photo.Affecte_DeltaSpotDensite(1);
    photo.Affecte_PourCent(cas.pourCentInitial);
    const int couleurs[3] = {7, 8, 9};
    photo.MAJ_InfosSpot(cas.spot, cas.delta, couleurs, cas.densite, cas.couleur);
    EXPECT_EQ(photo.Donne_SpotDensite(), cas.spotAttendu);
    EXPECT_EQ(photo.Donne_DeltaSpotDensite(), cas.deltaAttendu);
    EXPECT_EQ(photo.Donne_PourCent(), cas.pourCentAttendu);
    EXPECT_EQ(photo.Donne_DSpotC(0), cas.rougeAttendu);
}

// With both flags and no delta, the colours are taken and the percentage becomes 100, but spot
// density and delta stay. The density flag alone replaces both: the delta becomes 4, not 1 + 4.
// With neither flag the delta is added, 1 - 3 = -2, unless the spot density is still -999; then it
// stays 1.
INSTANTIATE_TEST_SUITE_P(
    Drapeaux, MiseAJourSpots,
    ::testing::Values(
        CasSpot{"DeuxDrapeaux", 40, 30, 55, 0, true, true, 40, 1, 100, 7},
        CasSpot{"DensiteSeule", 40, 30, 55, 0, true, false, 55, 0, 30, 0},
        CasSpot{"DensiteEtDelta", 40, 30, 55, 4, true, false, 55, 4, 30, 0},
        // Only the colour flag with a delta: the spots stay, the percentage is only held to 0..100.
        CasSpot{"CouleurEtDelta", 40, 130, 55, 4, false, true, 40, 1, 100, 0},
        CasSpot{"DeltaSansSpot", -999, 30, 55, 4, false, false, -999, 1, 30, 0},
        CasSpot{"DeltaAvecSpot", 40, 30, 55, -3, false, false, 40, -2, 30, 0}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(PhotoAE, ExposureTableIsSavedOnlyWithAFileName)
{
    fixtures::Dossier dossier;
    CPhotoAE photo;
    EXPECT_FALSE(photo.Sauvegarde_LutAE(nullptr));
    EXPECT_FALSE(photo.Sauvegarde_LutAE(""));
    photo.Donne_pLutAE()->m_LutRouge.m_Lut[3] = 200;
    const std::string fichier = dossier.file("lutae.ini");
    EXPECT_TRUE(photo.Sauvegarde_LutAE(fichier.c_str()));
    EXPECT_NE(testsupport::read_file(fichier).find("RGB3=200,3,3"), std::string::npos);
}

} // namespace
