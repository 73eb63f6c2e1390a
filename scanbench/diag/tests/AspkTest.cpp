/*
 * Drives the two ASPK tests through the bench at three levels. The first case runs the whole test
 * on a simulated film and checks the views, the sheet shown to the operator and the saved files.
 * The second skips the scan: it places hand-made photos in the test and calls the registered
 * evaluation directly, which allows the picture before the removal to be missing. The third
 * scripts the operator's answers to the film question and takes the cartridge out, or leaves it
 * in, to see whether the scan starts.
 */
#include "RayureBench.h"

#include "carriers/PasseVue.h"
#include "rasterlib/Dib.h"
#include "scanner/ScannerTq4400.h"

#include <memory>

namespace aspk_route
{

constexpr int TEST_ASPK_135 = 57;
constexpr int TEST_ASPK_APS = 83;

// Keeps the order of the tools, so comparing the result checks the order of the views as well as
// their presence.
std::vector<std::string> Titres(const CDiagnostic& test)
{
    std::vector<std::string> titres;
    for (const auto& outil : test.Donne_Outils())
        titres.push_back(outil->titre);
    return titres;
}

TEST_F(RayureRoute, TheAspkEfficacyShowsItsViewsToTheOperatorAndIsAccepted)
{
    CDiagnostic& test = Lance(TEST_ASPK_135, Film("135-dust"));
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    // The views are the operator's to judge: the verdict adds no text.
    EXPECT_EQ(test.Donne_Resultat(), "");
    EXPECT_EQ(Titres(test), (std::vector<std::string>{"ASPK Efficacity", "Photo IR", "Differences",
                                                      "Mixing RGB / IR", "Mixing RGB / Differences"}));
    for (const auto& outil : test.Donne_Outils())
        EXPECT_TRUE(outil->EstDibOK()) << outil->titre;
    // Fatal, because the next lines read the first sheet.
    ASSERT_EQ(bench.op.feuilles.size(), 1u);
    EXPECT_EQ(bench.op.feuilles[0].genre, 3u);
    EXPECT_EQ(bench.op.feuilles[0].legende, "Automatic Dust and Defect Removal");
    // The differences are the after picture's size; the blends are over the picture before the removal.
    const auto outils = test.Donne_Outils();
    // Indexes follow the titles checked above: 0 is the efficacy view, 2 the differences, 3 and 4
    // the two blends. In the efficacy view, images[1] is the after picture.
    EXPECT_EQ(outils[2]->Donne_Largeur(), outils[0]->images[1]->Width());
    EXPECT_EQ(outils[2]->Donne_Hauteur(), outils[0]->images[1]->Height());
    for (const std::size_t n : {std::size_t(3), std::size_t(4)})
        EXPECT_EQ(outils[n]->Donne_Largeur(), outils[0]->Donne_Largeur()) << outils[n]->titre;
    for (const char* quand : {" Before.jpg", " After.jpg"})
        EXPECT_TRUE(std::filesystem::exists(test.GetResultFileName(test.Donne_Nom() + quand))) << quand;
}

// Photo 0 before and after the removal and its infrared, as the catches leave them.
std::unique_ptr<CDib> Photo(int bits, unsigned char niveau, const std::vector<CPoint>& taches)
{
    // Builds a uniform 200 x 100 picture and darkens one pixel per spot to 20. A row is filled
    // over 200 * bits / 8 bytes: 600 at 24 bits, 200 at 8 bits.
    auto image = std::make_unique<CDib>(200, 100, bits);
    for (int y = 0; y < 100; ++y)
        std::fill(image->PixelPtr(0, y), image->PixelPtr(0, y) + 200 * bits / 8, niveau);
    for (const CPoint& tache : taches)
        std::fill(image->PixelPtr(tache.x, tache.y), image->PixelPtr(tache.x, tache.y) + bits / 8, 20);
    return image;
}

TEST_F(RayureRoute, WithoutAPictureBeforeTheRemovalTheTwoDifferenceViewsAreLeftOut)
{
    const std::vector<CPoint> taches = {{30, 40}, {150, 70}};
    struct SCas
    {
        bool avant;
        std::vector<std::string> titres;
    };
    const SCas cas[] = {
        {true, {"ASPK Efficacity", "Photo IR", "Differences", "Mixing RGB / IR", "Mixing RGB / Differences"}},
        {false, {"ASPK Efficacity", "Photo IR", "Mixing RGB / IR"}},
    };
    for (const SCas& c : cas)
    {
        CDiagnostic& test = bench.Test(TEST_ASPK_135);
        // The second case sets no before picture, so one kept from the first would hide what is
        // being tested.
        test.ReleaseImages();
        test.SetStateRunning();
        // Slots 2, 3 and 5 hold the before picture, the after picture and the infrared. The spots
        // are in the first and the last but not in the after picture, as if the removal had
        // repaired them.
        if (c.avant)
            test.SetPhoto(2, 0, Photo(24, 180, taches).release());
        test.SetPhoto(3, 0, Photo(24, 180, {}).release());
        test.SetPhoto(5, 0, Photo(8, 200, taches).release());
        (*bench.Manager().Donne_EvaluationsScan().Donne(TEST_ASPK_135))(test, bench.fenetre);
        EXPECT_EQ(Titres(test), c.titres) << c.avant;
        EXPECT_TRUE(test.IsAccepted()) << c.avant;
        // The remaining checks index views 3 and 4, which do not exist without a before picture.
        if (!c.avant)
            continue;
        // The differences dark on white where the removal repaired, and the infrared's specks dark in
        // its binarised mask.
        const auto outils = test.Donne_Outils();
        for (const CDib* masque :
             {outils[2]->Donne_Image(), outils[3]->images[1].get(), outils[4]->images[1].get()})
        {
            ASSERT_TRUE(masque && masque->IsOK());
            // (30, 40) is a spot: 20 before against 180 after, so it is dark in the masks. (100,
            // 50) has 180 in both pictures and must stay white.
            EXPECT_EQ(masque->PixelPtr(30, 40)[0], 0);
            EXPECT_EQ(masque->PixelPtr(100, 50)[0], 255);
        }
    }
}

TEST_F(RayureRoute, AnApsAspkAsksForTheFilmAgainWhileACartridgeIsIn)
{
    bench.r.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
    // Waits up to 300 times 100 ms for the inserted carrier to become the current one with type 1.
    // The pointer is tested first because there may be no current carrier yet.
    for (int i = 0; i < 300 && !(bench.scanner->Donne_PasseVueCourante() &&
                                 bench.scanner->Donne_PasseVueCourante()->Donne_Type() == 1);
         ++i)
        Sleep(100);
    struct SCas
    {
        const char* nom;
        // One answer per expected question: true goes on, false cancels.
        std::vector<bool> reponses;
        bool acquisition;
    };
    const SCas cas[] = {
        {"cancelled with the cartridge in", {true, false}, false},
        {"taken out at the third question", {true, true, true}, true},
    };
    for (const SCas& c : cas)
    {
        // The bench serves both cases, so the cartridge is put back and the records are emptied
        // before each.
        bench.r.Sim().SetCartridge(true);
        bench.op.medias.clear();
        bench.page.log.clear();
        bench.r.box.clear();
        for (std::size_t n = 0; n < c.reponses.size(); ++n)
        {
            const bool derniere = n + 1 == c.reponses.size();
            // derniere is captured by value: the action runs later, during the test, when the loop
            // variable is gone. The cartridge leaves at the last answer, and the cancelled case
            // then drops that action to keep it in.
            bench.op.reponsesMedia.push_back({c.reponses[n], [this, derniere]
                                              {
                                                  if (derniere)
                                                      bench.r.Sim().SetCartridge(false);
                                              }});
        }
        // The cartridge is taken out only at the last question.
        if (!c.acquisition)
            bench.op.reponsesMedia.back().action = nullptr;
        CDiagnostic& test = bench.RunToTheEnd(TEST_ASPK_APS);
        // Each answer must be used by one question. The warning comes once less, since the last
        // question ends the loop: three answers give two warnings, two answers give one.
        EXPECT_EQ(bench.op.medias.size(), c.reponses.size()) << c.nom;
        const std::vector<std::string> boites = bench.r.Boxes();
        EXPECT_EQ(
            std::count(boites.begin(), boites.end(), "You must insert an Out of Cartridge Color Film APS "),
            static_cast<long>(c.reponses.size()) - 1)
            << c.nom;
        EXPECT_EQ(Logged("Scanning Photo 0") == 1, c.acquisition) << c.nom;
        if (!c.acquisition)
        {
            EXPECT_TRUE(test.IsRejected()) << c.nom;
        }
    }
}

} // namespace aspk_route
