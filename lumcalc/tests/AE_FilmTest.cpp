/*
 * Runs CAE_Film over painted prescans and checks the automatic bascule, the bascule file, the
 * exposure tables, the neutral centre and the reading of constants. Most tests follow the same
 * path: InitPhoto for each photo, PrepareAnalyseFilm on the whole strip, then ProcessLutPhoto or
 * ProcessLutDeltaDensite, whose result is read from the film's one output object. Colours are
 * chosen so that the expected factors and pixels can be worked out by hand. The last test runs two
 * films on two threads and compares them with runs made alone.
 */
#include "ExpositionFixtures.h"

#include "lumcalc/AE_Film.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{

using fixtures::Dossier;
using fixtures::Rgb;

// Prescans of one film strip, owned here, handed to the calculator in order.
struct Pellicule
{
    // The array holds plain pointers to these photos. Each photo is allocated on its own, so its
    // address survives the growth of the vector.
    std::vector<std::unique_ptr<CPhotoAE>> photos;
    CPhotoAEArray tableau;

    void ajoute(CAE_Film& film, CDib& prescan)
    {
        photos.push_back(std::make_unique<CPhotoAE>());
        film.InitPhoto(photos.back().get(), &prescan);
        tableau.push_back(photos.back().get());
    }
};

struct Constantes
{
    // Declared before the two paths because their initialisers write into it, and members are
    // built in declaration order.
    Dossier dossier;
    std::string ae;
    std::string boundary;

    explicit Constantes(const std::string& settings = "", const std::string& boundaries = "")
        : ae(dossier.write("Ae.cst", "[Settings]\n" + settings)),
          boundary(dossier.write("Boundary.cst", "[BOUNDARY_PHOTO0]\n" + boundaries))
    {
    }
};

// A photo whose left half holds the darkest colour and right half the brightest.
struct Photo
{
    Rgb sombre;
    Rgb clair;
    // Black columns inside the 5 % margins, outside the 10 % ones: an incomplete frame.
    bool bordNoir = false;

    std::unique_ptr<CDib> prescan() const
    {
        auto image = fixtures::uni(200, 120, sombre);
        fixtures::peint(*image, 100, 0, 200, 120, clair);
        if (bordNoir)
            fixtures::peint(*image, 10, 0, 20, 120, Rgb{0, 0, 0});
        return image;
    }
};

// Ranges of 90, 100 and 100 between the halves: red must be scaled by 100 / 90 and blue by 1 to
// match green.
const Photo ACCEPTEE{{30, 40, 50}, {120, 140, 150}};
// No range at all, so there is nothing to derive a factor from.
const Photo PLATE{{100, 100, 100}, {100, 100, 100}};
// Neutral, with a range of 180; what sets it apart from the accepted photo is the level of its
// light half.
const Photo TROP_CLAIRE{{20, 20, 20}, {200, 200, 200}};
// Red spans 30 where green and blue span 100, a far larger imbalance than in the accepted photo.
const Photo TROP_COLOREE{{30, 40, 50}, {60, 140, 150}};
// Red reaches the fog level over half of the frame, yet its colours agree.
const Photo VOILEE{{140, 10, 10}, {230, 100, 100}};
const Photo INCOMPLETE{{30, 40, 50}, {120, 140, 150}, true};

// One strip and what is expected of it. The factors aR and aB are not looked at when the strip is
// refused, so those cases leave them at 0.
struct CasBascule
{
    const char* nom;
    std::vector<Photo> photos;
    bool valide;
    std::vector<bool> photosValides;
    float aR;
    float aB;
    int ecartMin = 50;
};

class BasculeAuto : public ::testing::TestWithParam<CasBascule>
{
};

TEST_P(BasculeAuto, AcceptsOrRefusesTheStrip)
{
    const CasBascule& cas = GetParam();
    CAE_Film film;
    // Must be set before the strip is prepared, since the verdict falls inside PrepareAnalyseFilm.
    film.Donne_pAEParam()->SetBasculeAutoEcartMin(cas.ecartMin);
    Pellicule pellicule;
    std::vector<std::unique_ptr<CDib>> prescans;
    for (const Photo& photo : cas.photos)
    {
        prescans.push_back(photo.prescan());
        pellicule.ajoute(film, *prescans.back());
    }
    // Lowered first, so that finding the flag raised afterwards proves that the call itself raised
    // it.
    film.Affecte_bBasculeAuto(false);
    film.PrepareAnalyseFilm(&pellicule.tableau, "", true, true);
    EXPECT_TRUE(film.Donne_bBasculeAuto());
    // A wrong verdict stops the test here, because the factors checked below would then mean
    // nothing.
    ASSERT_EQ(film.Est_bBasculeAutoValide(), cas.valide);
    for (std::size_t i = 0; i < cas.photosValides.size(); ++i)
        EXPECT_EQ(pellicule.photos[i]->Donne_bValide(), cas.photosValides[i]) << "photo " << i;
    if (!cas.valide)
        return;
    EXPECT_FLOAT_EQ(film.Donne_aR(), cas.aR);
    EXPECT_FLOAT_EQ(film.Donne_aB(), cas.aB);
    const CLUT_Coul& avec = film.Donne_LutBasculeAutoAvecND();
    // Results are cut, not rounded: 100 x 100 / 90 gives 111. Green is the reference and stays as
    // it is.
    EXPECT_EQ(avec.m_LutRouge.m_Lut[100], static_cast<int>(100 * cas.aR));
    EXPECT_EQ(avec.m_LutVert.m_Lut[100], 100);
    // The scaled curve saturates: 255 x 100 / 90 would be 283.
    EXPECT_EQ(avec.m_LutRouge.m_Lut[255], std::min(255, static_cast<int>(255 * cas.aR)));
}

// Factors come from the mean colours of the accepted photos. In VoileeCompte the dark halves
// average (85, 25, 30) and the light ones (175, 120, 125), so red spans 90 and green and blue 95.
// In UneAccepteeSurCinq the single accepted photo decides alone. An incomplete frame is declared
// invalid at either end of the strip, but not in the middle.
INSTANTIATE_TEST_SUITE_P(
    Pellicules, BasculeAuto,
    ::testing::Values(
        CasBascule{"DeuxAcceptees", {ACCEPTEE, ACCEPTEE}, true, {true, true}, 100.0f / 90.0f, 1.0f},
        CasBascule{"Plates", {PLATE, PLATE, PLATE}, false, {true, true, true}, 0, 0},
        CasBascule{"TropClaires", {TROP_CLAIRE, TROP_CLAIRE}, false, {true, true}, 0, 0},
        CasBascule{"TropColorees", {TROP_COLOREE, TROP_COLOREE}, false, {true, true}, 0, 0},
        CasBascule{"UneAccepteeSurCinq",
                   {PLATE, TROP_CLAIRE, ACCEPTEE, TROP_COLOREE, PLATE},
                   true,
                   {true, true, true, true, true},
                   100.0f / 90.0f,
                   1.0f},
        // A fogged photo still tells the film's colours; it only leaves the neutral centre.
        CasBascule{"VoileeCompte", {VOILEE, ACCEPTEE}, true, {false, true}, 95.0f / 90.0f, 1.0f},
        // Fog is looked for on the first two photos only.
        // Means of the four: dark (57, 32, 40), light (147, 130, 137).
        CasBascule{"VoileeLoin",
                   {ACCEPTEE, ACCEPTEE, ACCEPTEE, VOILEE},
                   true,
                   {true, true, true, true},
                   98.0f / 90.0f,
                   98.0f / 97.0f},
        CasBascule{"DerniereIncomplete",
                   {ACCEPTEE, ACCEPTEE, INCOMPLETE},
                   true,
                   {true, true, false},
                   100.0f / 90.0f,
                   1.0f},
        CasBascule{"PremiereIncomplete",
                   {INCOMPLETE, ACCEPTEE, ACCEPTEE},
                   true,
                   {false, true, true},
                   100.0f / 90.0f,
                   1.0f},
        CasBascule{"MilieuIncompletCompte",
                   {ACCEPTEE, INCOMPLETE, ACCEPTEE},
                   true,
                   {true, true, true},
                   100.0f / 90.0f,
                   1.0f},
        // Flat photos let through give no range to scale: the file's curves stay.
        CasBascule{"SansEcart", {PLATE, PLATE}, false, {true, true}, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.nom); });

// The photo would be accepted on its colours, and one accepted photo is enough in a strip; the
// refusal therefore comes from SetMonoVue.
TEST(AE_Film, ASinglePhotoFilmUsesTheFileCurves)
{
    CAE_Film film;
    film.SetMonoVue(true);
    Pellicule pellicule;
    auto prescan = ACCEPTEE.prescan();
    pellicule.ajoute(film, *prescan);
    film.PrepareAnalyseFilm(&pellicule.tableau, "", true, true);
    EXPECT_FALSE(film.Est_bBasculeAutoValide());
}

// The curve with ND is the identity or its inverse, while the one without ND is a constant 1, 2,
// 3. Taking the wrong section would therefore show at once in the pixels.
std::string fichierBascule(const Dossier& dossier, const std::string& general, bool inverse)
{
    std::string texte = "[GENERAL]\n" + general + "[RGBLutAvecND]\n";
    for (int i = 0; i < 256; ++i)
    {
        const int v = inverse ? 255 - i : i;
        texte += "RGB" + std::to_string(i) + "=" + std::to_string(v) + "," + std::to_string(v) + "," +
                 std::to_string(v) + "\n";
    }
    texte += "[RGBLutSansND]\n";
    for (int i = 0; i < 256; ++i)
        texte += "RGB" + std::to_string(i) + "=1,2,3\n";
    return dossier.write("Bascule.cst", texte);
}

TEST(AE_Film, RefusedAutomaticBasculeFallsBackToTheFileCurve)
{
    Dossier dossier;
    // The inverse curve makes the file's effect visible: 100 becomes 155. An identity curve would
    // look the same as no bascule at all.
    const std::string bascule = fichierBascule(dossier, "ID=film\nDELTA_ND=1,2,3\n", true);
    CAE_Film film;
    Pellicule pellicule;
    auto plate = PLATE.prescan();
    pellicule.ajoute(film, *plate);
    pellicule.ajoute(film, *plate);
    film.PrepareAnalyseFilm(&pellicule.tableau, bascule.c_str(), true, true);
    ASSERT_FALSE(film.Est_bBasculeAutoValide());
    EXPECT_EQ(fixtures::pixel(*pellicule.photos[0]->Donne_pDibPrescanBascule(), 5, 5), (Rgb{155, 155, 155}));
    EXPECT_EQ(fixtures::pixel(*pellicule.photos[1]->Donne_pDibPrescanAnalyse(), 5, 5), (Rgb{155, 155, 155}));

    // Preparing again starts from the equalised images: the bascule is not applied twice.
    film.PrepareAnalyseFilm(&pellicule.tableau, bascule.c_str(), false, true);
    EXPECT_EQ(fixtures::pixel(*pellicule.photos[0]->Donne_pDibPrescanBascule(), 5, 5), (Rgb{155, 155, 155}));
}

TEST(AE_Film, AcceptedAutomaticBasculeScalesRedAndBlue)
{
    Dossier dossier;
    const std::string bascule = fichierBascule(dossier, "ID=film\nDELTA_ND=0,10,0\n", true);
    CAE_Film film;
    Pellicule pellicule;
    auto prescan = ACCEPTEE.prescan();
    pellicule.ajoute(film, *prescan);
    pellicule.ajoute(film, *prescan);
    film.PrepareAnalyseFilm(&pellicule.tableau, bascule.c_str(), true, true);
    ASSERT_TRUE(film.Est_bBasculeAutoValide());
    // Red 120 x 100 / 90 gives 133, with green and blue unchanged. The file's inverse curve would
    // have given 135, 115, 105, so the automatic curve clearly took precedence.
    EXPECT_EQ(fixtures::pixel(*pellicule.photos[0]->Donne_pDibPrescanBascule(), 150, 60),
              (Rgb{133, 140, 150}));
    // The 10 of DELTA_ND is added before the scaling, and red receives it too: (100 + 10) x 100 /
    // 90 gives 122, while scaling first would give 121. Green at 250 saturates.
    EXPECT_EQ(film.Donne_LutBasculeAutoSansND().m_LutVert.m_Lut[100], 110);
    EXPECT_EQ(film.Donne_LutBasculeAutoSansND().m_LutRouge.m_Lut[100], 122);
    EXPECT_EQ(film.Donne_LutBasculeAutoSansND().m_LutVert.m_Lut[250], 255);

    // With the automatic mode off, the same strip goes through the file's curve: 255 minus 120,
    // 140 and 150.
    film.Affecte_bBasculeAuto(false);
    film.PrepareAnalyseFilm(&pellicule.tableau, bascule.c_str(), false, true);
    EXPECT_EQ(fixtures::pixel(*pellicule.photos[0]->Donne_pDibPrescanBascule(), 150, 60),
              (Rgb{135, 115, 105}));
}

// A bascule file, or none, with the expected answer of the load and the first delta left in the
// film.
struct CasFichierBascule
{
    const char* nom;
    bool fichier;
    std::string general;
    bool lu;
    int deltaND0;
};

class ChargeBascule : public ::testing::TestWithParam<CasFichierBascule>
{
};

TEST_P(ChargeBascule, ReadsIdDeltasAndCurves)
{
    Dossier dossier;
    const std::string chemin =
        GetParam().fichier ? fichierBascule(dossier, GetParam().general, true) : dossier.file("Bascule.cst");
    CAE_Film film;
    EXPECT_EQ(film.ChargeLutBascule(chemin.c_str()), GetParam().lu);
    EXPECT_EQ(film.Donne_DeltaND()[0], GetParam().deltaND0);
    // The written curve is inverted, so entry 0 reads 255 once loaded; 0 shows that a refused file
    // left the curve untouched.
    EXPECT_EQ(film.Donne_LutBasculeAvecND().m_LutRouge.m_Lut[0], GetParam().lu ? 255 : 0);
}

// A refused file can still leave a trace: with one comma the load fails, yet the first delta is
// already 5. Without a comma, or without an ID, the deltas stay at 0.
INSTANTIATE_TEST_SUITE_P(
    Fichiers, ChargeBascule,
    ::testing::Values(CasFichierBascule{"Absent", false, "", false, 0},
                      CasFichierBascule{"SansId", true, "DELTA_ND=1,2,3\n", false, 0},
                      CasFichierBascule{"UneVirgule", true, "ID=x\nDELTA_ND=5,6\n", false, 5},
                      CasFichierBascule{"SansVirgule", true, "ID=x\nDELTA_ND=5\n", false, 0},
                      CasFichierBascule{"Complet", true, "ID=x\nDELTA_ND=-4,6,7\n", true, -4}),
    [](const auto& info) { return std::string(info.param.nom); });

// A photo with black, mid and bright areas for the table checks.
std::unique_ptr<CDib> photoEtagee()
{
    return fixtures::degrade(200, 120, 10, 240);
}

TEST(AE_Film, LogarithmicCodesReadTheCurveFromTheTop)
{
    CAE_Film film;
    film.AffecteTypeScanner(eTypeScannerLog);
    Pellicule pellicule;
    auto prescan = photoEtagee();
    pellicule.ajoute(film, *prescan);
    film.PrepareAnalyseFilm(&pellicule.tableau, "", true, true);
    auto rendue = film.ProcessLutPhoto(pellicule.photos[0].get(), false, -999);
    ASSERT_NE(rendue, nullptr);
    const CAEOutput& sortie = *film.Donne_pAEOutput();
    // The file curves are the identity: the composed curve is the exposure curve read at 4k.
    const CLUT10& vert = sortie.LutExposition.m_LutVert;
    // Codes 0, 1, 10 and 1023 are checked because the smoothing touches only 16 to 1007. The
    // highest code reads the start of the curve; codes 0 and 1 are both held at entry 1020, the
    // last multiple of four.
    EXPECT_EQ(sortie.TableExposition[1][1023], vert.m_Lut[0] / 4);
    EXPECT_EQ(sortie.TableExposition[1][0], vert.m_Lut[1020] / 4);
    EXPECT_EQ(sortie.TableExposition[1][1], vert.m_Lut[1020] / 4);
    // 408 x log10(1023 / 10) = 820.
    EXPECT_EQ(sortie.TableExposition[0][10], sortie.LutExposition.m_LutRouge.m_Lut[820] / 4);
}

TEST(AE_Film, LinearCodesReadTheCurveAsItIs)
{
    CAE_Film film;
    film.AffecteTypeScanner(eTypeScannerLineaire);
    Pellicule pellicule;
    auto prescan = photoEtagee();
    pellicule.ajoute(film, *prescan);
    film.PrepareAnalyseFilm(&pellicule.tableau, "", false, true);
    film.ProcessLutPhoto(pellicule.photos[0].get(), false, -999);
    const CAEOutput& sortie = *film.Donne_pAEOutput();
    // These codes lie outside the smoothed stretch, so they show the curve itself, divided by four
    // to return to 8 bits.
    for (int p : {0, 7, 15, 1008, 1023})
        EXPECT_EQ(sortie.TableExposition[2][p], sortie.LutExposition.m_LutBleu.m_Lut[p] / 4) << p;
}

TEST(AE_Film, WithoutAScannerTypeTheTableIsOnlySmoothedAgain)
{
    CAE_Film film;
    Pellicule pellicule;
    auto prescan = photoEtagee();
    pellicule.ajoute(film, *prescan);
    CAEOutput& sortie = *film.Donne_pAEOutput();
    // A step at 512 makes the running mean easy to follow, and no scanner type means that nothing
    // refills the table before the smoothing.
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 1024; ++p)
            sortie.TableExposition[c][p] = p < 512 ? 0 : 255;
    ASSERT_NE(film.ProcessLutPhoto(pellicule.photos[0].get(), false, -999), nullptr);
    // A 32-wide mean over codes 16 to 1007; the ends stay.
    struct Attendu
    {
        int code;
        int valeur;
    };
    // The window covers code - 16 to code + 15. At 497 it holds one 255, giving 255 / 32 = 7; at
    // 512 sixteen of them, giving 127; at 527 thirty-one, giving 247.
    for (const Attendu a : {Attendu{15, 0}, Attendu{495, 0}, Attendu{496, 0}, Attendu{497, 7},
                            Attendu{512, 127}, Attendu{527, 247}, Attendu{528, 255}, Attendu{1008, 255}})
        EXPECT_EQ(sortie.TableExposition[1][a.code], a.valeur) << a.code;
}

// Null photos, empty photos and a null strip must pass through these calls without a crash.
TEST(AE_Film, APhotoWithoutImageGivesNothing)
{
    CAE_Film film;
    CPhotoAE vide;
    EXPECT_EQ(film.ProcessLutPhoto(&vide, false, -999), nullptr);
    EXPECT_EQ(film.ProcessLutPhoto(nullptr, false, -999), nullptr);
    film.ProcessLutDeltaDensite(&vide);
    film.PrepareAnalyseFilm(nullptr, nullptr, true, true);
    // Rebuilding a photo that never had an image leaves it without images.
    CPhotoAEArray photos{&vide};
    film.PrepareAnalyseFilm(&photos, nullptr, true, true);
    EXPECT_EQ(vide.Donne_pDibPrescanLogEgalisee(), nullptr);
    EXPECT_EQ(vide.Donne_pDibPrescanBascule(), nullptr);
    EXPECT_EQ(vide.Donne_pDibPrescanAnalyse(), nullptr);
}

TEST(AE_Film, DensityAloneLeavesTheTable)
{
    CAE_Film film;
    Pellicule pellicule;
    auto prescan = fixtures::uni(200, 120, Rgb{90, 90, 90});
    pellicule.ajoute(film, *prescan);
    // The spot density wins over the measured 90: 50, less 10 for DeltaSpot, plus the photo's own
    // 5 gives 45.
    pellicule.photos[0]->Affecte_SpotDensite(50);
    pellicule.photos[0]->Affecte_DeltaSpotDensite(5);
    // A mark in the table: finding it again shows that the density-only path neither refilled nor
    // smoothed it.
    film.Donne_pAEOutput()->TableExposition[0][100] = 33;
    film.ProcessLutDeltaDensite(pellicule.photos[0].get());
    EXPECT_EQ(film.Donne_pAEOutput()->DensitePhoto, 45);
    EXPECT_EQ(film.Donne_pAEOutput()->TableExposition[0][100], 33);
}

// The film mask: the darkest greys carry an orange cast (+20 red, -20 blue).
struct CasMasque
{
    // The expected centre runs red, green, blue.
    const char* nom;
    bool negatif;
    int neutre[3];
};

class CentreNeutre : public ::testing::TestWithParam<CasMasque>
{
};

// The dark half has grey 40 and offsets of +20, 0 and -20. The centre keeps these signs with green
// at 0, but stays below the full cast: 17 on negatives and just 2 on positives.
TEST_P(CentreNeutre, FollowsTheMaskOnNegativesOnly)
{
    Constantes constantes;
    CAE_Film film;
    ASSERT_TRUE(film.Lecture_INI(constantes.ae.c_str(), constantes.boundary.c_str()));
    if (GetParam().negatif)
        film.SetConfigNegatif();
    else
        film.SetConfigPositif();
    const Photo masquee{{60, 40, 20}, {150, 150, 150}};
    Pellicule pellicule;
    auto prescan = masquee.prescan();
    for (int i = 0; i < 3; ++i)
    {
        pellicule.ajoute(film, *prescan);
        // Set by hand after InitPhoto, since photos not marked valid are left out of the centre,
        // as the next test shows.
        pellicule.photos.back()->Affecte_bValide(true);
    }
    film.PrepareAnalyseFilm(&pellicule.tableau, "", false, true);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(film.Donne_NeutreFilm()[c], GetParam().neutre[c]) << c;
}

INSTANTIATE_TEST_SUITE_P(Films, CentreNeutre,
                         ::testing::Values(CasMasque{"Negatif", true, {17, 0, -17}},
                                           CasMasque{"Positif", false, {2, 0, -2}}),
                         [](const auto& info) { return std::string(info.param.nom); });

// Same colours as the mask test but without marking the photo valid, so a centre of 0 comes from
// the exclusion and not from a neutral picture.
TEST(AE_Film, InvalidPhotosStayOutOfTheNeutralCentre)
{
    Constantes constantes;
    CAE_Film film;
    ASSERT_TRUE(film.Lecture_INI(constantes.ae.c_str(), constantes.boundary.c_str()));
    const Photo masquee{{60, 40, 20}, {150, 150, 150}};
    Pellicule pellicule;
    auto prescan = masquee.prescan();
    pellicule.ajoute(film, *prescan);
    film.PrepareAnalyseFilm(&pellicule.tableau, "", false, true);
    EXPECT_EQ(film.Donne_NeutreFilm()[0], 0);
    EXPECT_EQ(film.Donne_pAEParam()->GetDF()[0], 0.0f);
}

TEST(AE_Film, ReadingNeedsBothFiles)
{
    // Boundary numbers 7 and -3 are out of range on purpose: held to 0 to 2, they select section 2
    // for negatives and section 0 for positives.
    Constantes constantes("NEGATIF_BOUNDARY_PHOTO=7\nPOSITIF_BOUNDARY_PHOTO=-3\nDENSITE_CIBLE=90\n");
    constantes.dossier.write("Boundary.cst", "[BOUNDARY_PHOTO2]\nLIMIT0=20\n[BOUNDARY_PHOTO0]\nLIMIT0=30\n"
                                             "[BOUNDARY_FILM0]\nLIMIT0=50\n");
    CAE_Film film;
    // The settings file exists and asks for 90, but the boundary file is missing. The target
    // staying at 78 shows that a failed reading applies neither file.
    EXPECT_FALSE(film.Lecture_INI(constantes.ae.c_str(), constantes.dossier.file("absent.cst").c_str()));
    EXPECT_EQ(film.Donne_pBoundaryPhoto(), nullptr);
    EXPECT_EQ(film.Donne_pAEParam()->GetDensiteCible(), 78);

    ASSERT_TRUE(film.Lecture_INI(constantes.ae.c_str(), constantes.boundary.c_str()));
    EXPECT_EQ(film.Donne_pAEParam()->GetDensiteCible(), 90);
    // Each section has its own limit, so the value tells which one was read: 20 after reading, in
    // the negative configuration, then 30 once the film is set to positive.
    EXPECT_FLOAT_EQ(film.Donne_pBoundaryPhoto()->Donne(0), 20.0f);
    EXPECT_FLOAT_EQ(film.Donne_pBoundaryFilm()->Donne(0), 50.0f);
    EXPECT_TRUE(film.Donne_pAEParam()->GetbAnalyseFilm());
    film.SetConfigPositif();
    EXPECT_FLOAT_EQ(film.Donne_pBoundaryPhoto()->Donne(0), 30.0f);
    EXPECT_FALSE(film.Donne_pAEParam()->GetbAnalyseFilm());
}

TEST(AE_Film, NegativeTranspositionFromTheFile)
{
    CAE_Film film;
    // A new film starts with an inverting curve; reading a file without the LUT_POSI_NEGA section
    // replaces it with the identity.
    EXPECT_EQ(film.TranspositionSystemeNega()[0], 1023);
    EXPECT_EQ(film.TranspositionSystemeNega()[1023], 0);

    Constantes vide;
    ASSERT_TRUE(film.Lecture_INI(vide.ae.c_str(), vide.boundary.c_str()));
    EXPECT_EQ(film.TranspositionSystemeNega()[0], 0);
    EXPECT_EQ(film.TranspositionSystemeNega()[700], 700);

    Constantes courbe;
    // Two points describe the whole descent, and the entries between them are interpolated: 1022
    // gives 1. TYPE_LUT_SOURCE=1 makes the source curve come from the LUT_SOURCE points.
    courbe.dossier.write("Ae.cst", "[LUT_POSI_NEGA]\nV0=1023\nV1023=0\n[Settings]\nTYPE_LUT_SOURCE=1\n"
                                   "[LUT_SOURCE]\nV512=100\n");
    ASSERT_TRUE(film.Lecture_INI(courbe.ae.c_str(), courbe.boundary.c_str()));
    EXPECT_EQ(film.TranspositionSystemeNega()[1023], 0);
    EXPECT_EQ(film.TranspositionSystemeNega()[1022], 1);
    EXPECT_EQ(film.Donne_pAEParam()->GetLut10SourceScan().m_LutBleu.m_Lut[512], 100);
}

TEST(AE_Film, CopiesOwnTheirBoundariesAndParameters)
{
    Constantes constantes;
    constantes.dossier.write("Boundary.cst", "[BOUNDARY_PHOTO0]\nLIMIT0=20\n");
    auto original = std::make_unique<CAE_Film>();
    ASSERT_TRUE(original->Lecture_INI(constantes.ae.c_str(), constantes.boundary.c_str()));
    CAE_Film copie(*original);
    EXPECT_NE(copie.Donne_pBoundaryPhoto(), original->Donne_pBoundaryPhoto());
    EXPECT_NE(copie.Donne_pAEParam(), original->Donne_pAEParam());
    // The original goes first, so the reads below would touch freed memory if the copy still
    // leaned on it.
    original.reset();
    EXPECT_FLOAT_EQ(copie.Donne_pBoundaryPhoto()->Donne(0), 20.0f);
    EXPECT_EQ(copie.TranspositionSystemeNega()[5], 5);
}

// One film's results: every photo's table and the film's neutral centre.
struct Resultat
{
    std::vector<std::vector<unsigned char>> tables;
    std::vector<int> densites;
    std::vector<int> neutre;
    // Compares tables, densities and centre in one go; the two-thread test relies on it for both
    // equality and difference.
    bool operator==(const Resultat&) const = default;
};

// Builds and runs a whole film from local objects; nothing but the two file paths is common to two
// calls.
Resultat analyseFilm(const std::string& ae, const std::string& boundary, const Photo& modele, int nb)
{
    CAE_Film film;
    film.Lecture_INI(ae.c_str(), boundary.c_str());
    film.AffecteTypeScanner(eTypeScannerLog);
    Pellicule pellicule;
    std::vector<std::unique_ptr<CDib>> prescans;
    for (int i = 0; i < nb; ++i)
    {
        prescans.push_back(modele.prescan());
        // A light patch moves ten columns to the right with each photo, so the photos of one strip
        // are not identical.
        fixtures::peint(*prescans.back(), 20 + 10 * i, 20, 40 + 10 * i, 60, Rgb{200, 180, 170});
        pellicule.ajoute(film, *prescans.back());
    }
    film.PrepareAnalyseFilm(&pellicule.tableau, "", true, true);
    Resultat r;
    for (CPhotoAE* photo : pellicule.tableau)
    {
        film.ProcessLutPhoto(photo, false, -999);
        const CAEOutput& sortie = *film.Donne_pAEOutput();
        // The film has one output object that the next photo overwrites, hence the copy. The three
        // tables lie end to end, so one range of 3 x 1024 bytes takes them all.
        r.tables.emplace_back(&sortie.TableExposition[0][0], &sortie.TableExposition[0][0] + 3 * 1024);
        r.densites.push_back(sortie.DensitePhoto);
    }
    r.neutre.assign(film.Donne_NeutreFilm(), film.Donne_NeutreFilm() + 3);
    return r;
}

TEST(AE_Film, TwoCalculatorsOnTwoThreadsShareNothing)
{
    Constantes constantes;
    const Photo autre{{20, 30, 60}, {110, 120, 150}};
    const Resultat seulA = analyseFilm(constantes.ae, constantes.boundary, ACCEPTEE, 4);
    const Resultat seulB = analyseFilm(constantes.ae, constantes.boundary, autre, 4);
    // If the two films gave equal results, a mix-up between the threads could not be seen.
    ASSERT_NE(seulA, seulB);

    for (int essai = 0; essai < 3; ++essai)
    {
        Resultat a;
        Resultat b;
        std::thread fil([&] { a = analyseFilm(constantes.ae, constantes.boundary, ACCEPTEE, 4); });
        b = analyseFilm(constantes.ae, constantes.boundary, autre, 4);
        // The other thread writes into a, so it must have ended before a is compared.
        fil.join();
        EXPECT_EQ(a, seulA);
        EXPECT_EQ(b, seulB);
    }
}

} // namespace
