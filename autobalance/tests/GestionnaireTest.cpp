/*
 * Checks how the analysis manager orders its steps and shares work among the modules. A request is
 * first judged against the current step, then sent to the module that the document and media table
 * names; failures leave an error code that the tests read back. BancGestionnaire fills the table
 * and installs recording modules, whose common journal shows who was called and in which order.
 * Loading, Init and Start must come before an order, and a film needs its images before it can be
 * closed and analysed.
 */
#include "AnalyseFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace
{

using fixtures::Modules;
using namespace erreur_analyse;

// Which current steps let each requested step follow, as the step rules give them.
std::set<int> plage(int bas, int haut)
{
    // Both ends are included: plage(14, 19) holds six steps and plage(0, 0) just one.
    std::set<int> etapes;
    for (int e = bas; e <= haut; ++e)
        etapes.insert(e);
    return etapes;
}

TEST(Gestionnaire, EveryRequestedStepAgainstEveryCurrentStep)
{
    // The row is the requested step and the set holds the current steps it may follow. Plain
    // braces list separate steps, unlike plage: {9, 12} allows 9 and 12 but not 10 or 11. Step 14,
    // for instance, can follow step 13 alone. A new step needs its own row and larger loop bounds.
    const std::set<int> permis[23] = {
        {1, 22},       plage(0, 0),   plage(1, 22), plage(1, 22),  plage(14, 19), plage(1, 22),
        plage(1, 22),  {1, 22},       {7, 21},      {8, 20},       plage(9, 19),  plage(9, 19),
        {11, 12},      {9, 12},       {13},         plage(14, 19), plage(14, 19), plage(14, 19),
        plage(14, 19), plage(14, 19), plage(9, 19), {8, 20},       {21}};
    for (int demande = 0; demande < 23; ++demande)
    {
        for (int courante = 0; courante < 23; ++courante)
        {
            EXPECT_EQ(CGestionnaireAnalyse::EtapeAutorisee(static_cast<eEtape>(demande),
                                                           static_cast<eEtape>(courante)),
                      permis[demande].count(courante) == 1)
                << "step " << demande << " after " << courante;
        }
        // 23 is one past the last known step and must be refused whatever the current step; the
        // outer counter serves here as that current step.
        EXPECT_FALSE(
            CGestionnaireAnalyse::EtapeAutorisee(static_cast<eEtape>(23), static_cast<eEtape>(demande)));
    }
}

// An analysis manager whose table gives film exposure to 135 and EyeTech to APS
// colour negative, Orbel to 120, with recording modules.
struct BancGestionnaire
{
    CAnalysisManager manager;
    // Bound from the manager declared just above, so that member has to stay first.
    CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
    Modules modules;
    SParamInitLib init{};

    BancGestionnaire()
    {
        for (int media = 0; media < 3; ++media)
        {
            manager.SetAnalysis(analyse::DOC_135, media, analyse::FILM_EXPOSURE);
            manager.SetAnalysis(analyse::DOC_120, media, analyse::ORBEL);
        }
        // APS with the other media is left without an analysis on purpose of the table:
        // ACombinationWithoutAnalysis relies on that gap. The recorders must be installed before
        // loading asks for modules.
        manager.SetAnalysis(analyse::DOC_APS, analyse::MEDIA_NEGATIF, analyse::EYETECH);
        modules.installe(g);
    }
    // The chain stops at the first failure. Tests that need to fail one stage, or look between
    // two, make these calls themselves.
    bool demarre() { return g.ChargeLibrairiesDisponibles() && g.Init(&init) && g.Start(); }
    bool ouvreOrdre(int document, int media)
    {
        SParamOuvreOrdre ordre{};
        ordre.Document = document;
        ordre.Media = media;
        return g.OuvreOrdre(&ordre);
    }
    bool ouvreFilm()
    {
        SParamOuvreFilm film{};
        return g.OuvreFilm(&film);
    }
    bool ajouteImage()
    {
        // An empty descriptor is accepted at this level; the check of flags and format belongs to
        // the driver's context, above the manager.
        ALGImage image{};
        SParamAjoutephoto ajout{};
        return g.AjouteImage(&image, &ajout);
    }
    bool fermeFilm()
    {
        SParamFermeFilm film{};
        return g.FermeFilm(&film);
    }
    bool analyse()
    {
        SParamLanceAnalyse lance{true, true};
        return g.LanceAnalyse(&lance);
    }
    // Leaves the manager just after a successful analysis, the state that photo queries,
    // renderings and a new analysis start from.
    bool filmAnalyse()
    {
        return ouvreOrdre(analyse::DOC_135, 0) && ouvreFilm() && ajouteImage() && fermeFilm() && analyse();
    }
};

TEST(Gestionnaire, AnOrderWaitsForInitAndStart)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.g.ChargeLibrairiesDisponibles());
    EXPECT_FALSE(banc.ouvreOrdre(analyse::DOC_135, 0));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ETAPE);
    // A step refusal does not move the current step, so Init can still follow. The next successful
    // calls also clear the error code back to AUCUNE.
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeCharge);
    ASSERT_TRUE(banc.g.Init(&banc.init));
    ASSERT_TRUE(banc.g.Start());
    EXPECT_EQ(banc.g.Donne_CodeErreur(), AUCUNE);
    EXPECT_TRUE(banc.ouvreOrdre(analyse::DOC_135, 0));
    EXPECT_EQ(banc.modules.journal.back(), "0:OuvreOrdre");
}

TEST(Gestionnaire, OrdersGoToTheModuleOfTheirCombination)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    ASSERT_TRUE(banc.ouvreOrdre(analyse::DOC_APS, analyse::MEDIA_NEGATIF));
    EXPECT_EQ(banc.modules.journal.back(), "1:OuvreOrdre");
    EXPECT_EQ(banc.g.Donne_NomProcesseur(), analyse::EYETECH);
    // Sizes reach every module, EyeTech first.
    banc.modules.journal.clear();
    banc.g.Affecte_TaillePrescan(40, 60);
    EXPECT_EQ(banc.modules.journal,
              (std::vector<std::string>{"1:Affecte_TaillePrescan", "0:Affecte_TaillePrescan",
                                        "2:Affecte_TaillePrescan"}));
    // Orbel is not the module of this order, yet it has received the size too: such settings are
    // broadcast, whereas FermeOrdre goes to the order's own module.
    EXPECT_EQ(banc.modules.parType[2]->Donne_PrescanPremier(), 40);
    ASSERT_TRUE(banc.g.FermeOrdre());
    EXPECT_EQ(banc.modules.journal.back(), "1:FermeOrdre");
}

TEST(Gestionnaire, AFilmNeedsAnImageBeforeItCloses)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    ASSERT_TRUE(banc.ouvreOrdre(analyse::DOC_135, 0));
    ASSERT_TRUE(banc.ouvreFilm());
    // The refusal leaves the film open, so adding one image is enough for the same call to
    // succeed.
    EXPECT_FALSE(banc.fermeFilm());
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ETAPE);
    ASSERT_TRUE(banc.ajouteImage());
    EXPECT_TRUE(banc.fermeFilm());
    EXPECT_EQ(banc.g.Donne_NombreImagesAjoutees(), 1);
}

TEST(Gestionnaire, AnalysisRunsOnceThenAgainOnlyAsAReAnalysis)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    ASSERT_TRUE(banc.filmAnalyse());
    // LanceAnalyse does not accept being repeated on the same film; RelanceAnalyse is a separate
    // step allowed from there, and it reaches the module under its own name.
    EXPECT_FALSE(banc.analyse());
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ETAPE);
    SParamLanceAnalyse lance{true, true};
    EXPECT_TRUE(banc.g.RelanceAnalyse(&lance));
    EXPECT_EQ(banc.modules.journal.back(), "0:RelanceAnalyse");
}

TEST(Gestionnaire, ACombinationWithoutAnalysisOpensNoOrder)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    EXPECT_FALSE(banc.ouvreOrdre(analyse::DOC_APS, analyse::MEDIA_NOIR_BLANC));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), PAS_DE_MODULE);
    // Unlike a step refusal, a missing module is found after the step has been accepted, so the
    // current step advances even though the call fails. FermeOrdre behaves the same way.
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeOuvreOrdre);
    EXPECT_FALSE(banc.g.FermeOrdre());
    EXPECT_EQ(banc.g.Donne_CodeErreur(), PAS_DE_MODULE);
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeFermeOrdre);
}

TEST(Gestionnaire, StartWithOneFailingModule)
{
    BancGestionnaire banc;
    // One failing Start makes the whole call return false, but just the failing module becomes
    // unavailable; the other two remain usable.
    banc.modules.refus[analyse::EYETECH] = {"Start"};
    ASSERT_TRUE(banc.g.ChargeLibrairiesDisponibles());
    ASSERT_TRUE(banc.g.Init(&banc.init));
    EXPECT_FALSE(banc.g.Start());
    EXPECT_EQ(banc.g.Donne_CodeErreur(), START);
    EXPECT_FALSE(banc.g.EstDisponible(analyse::EYETECH));
    EXPECT_TRUE(banc.g.EstDisponible(analyse::FILM_EXPOSURE));
    EXPECT_TRUE(banc.g.EstDisponible(analyse::ORBEL));
    // This is the analysis type meaning no module. The unqualified AUCUNE used elsewhere is the
    // error code from erreur_analyse.
    EXPECT_FALSE(banc.g.EstDisponible(analyse::AUCUNE));
}

TEST(Gestionnaire, StatusOfAMissingModuleIsTrueAndUntouched)
{
    BancGestionnaire banc;
    // Done before loading, so no combination asks for Orbel any more and its module is not
    // created.
    banc.manager.SwitchAnalysis(analyse::ORBEL, analyse::FILM_EXPOSURE);
    ASSERT_TRUE(banc.demarre());
    SInfosStatusAnalyse status{};
    // A marker value: finding 42 afterwards shows that the record was not written. A true result
    // alone therefore does not mean that the status was filled.
    status.Defaut3 = 42;
    EXPECT_TRUE(banc.g.Donne_Status(analyse::ORBEL, &status));
    EXPECT_EQ(status.Defaut3, 42);
    EXPECT_FALSE(banc.g.Donne_Status(analyse::AUCUNE, &status));
    EXPECT_TRUE(banc.g.Donne_Status(analyse::EYETECH, &status));
    EXPECT_STREQ(status.Nom, "EyeTech");
    EXPECT_FALSE(banc.g.Donne_Status(analyse::EYETECH, nullptr));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ARGUMENT);
}

TEST(Gestionnaire, AScanRenderedNowhereFails)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    ASSERT_TRUE(banc.filmAnalyse());
    ALGImage scan{};
    SParamRenderScan rendu{};
    SParamSortieRenderScan sortie{};
    // With neither an output image nor a file name from the module, the result would go nowhere,
    // which is reported as RENDER_SCAN. A file name alone is enough to succeed; a null scan is
    // instead an ARGUMENT error.
    EXPECT_FALSE(banc.g.LanceRenderScan(0, &scan, &rendu, nullptr, &sortie));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), RENDER_SCAN);

    banc.modules.parType[0]->sortieScan = "scan.jpg";
    EXPECT_TRUE(banc.g.LanceRenderScan(0, &scan, &rendu, nullptr, &sortie));
    EXPECT_STREQ(sortie.Sortie, "scan.jpg");
    EXPECT_FALSE(banc.g.LanceRenderScan(0, nullptr, &rendu, nullptr, &sortie));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ARGUMENT);
}

TEST(Gestionnaire, AFailingFilmExposureInitStopsTheOthers)
{
    BancGestionnaire banc;
    // Film exposure is the fallback for the other engines, so its failure ends Init at once and
    // neither of the others receives its call.
    banc.modules.refus[analyse::FILM_EXPOSURE] = {"Init"};
    ASSERT_TRUE(banc.g.ChargeLibrairiesDisponibles());
    EXPECT_FALSE(banc.g.Init(&banc.init));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), INIT_FILM_EXPOSURE);
    EXPECT_FALSE(banc.modules.parType[analyse::EYETECH]->initRecu);
    EXPECT_FALSE(banc.modules.parType[analyse::ORBEL]->initRecu);
}

TEST(Gestionnaire, AFailingEngineHandsItsCombinationsToFilmExposure)
{
    for (int type : {analyse::EYETECH, analyse::ORBEL})
    {
        BancGestionnaire banc;
        banc.modules.refus[type] = {"Init"};
        ASSERT_TRUE(banc.g.ChargeLibrairiesDisponibles());
        // Init still succeeds, because the failing engine's combinations move to film exposure.
        // With EyeTech failing, APS negative changes to film exposure while 120 stays with Orbel;
        // with Orbel failing, the reverse holds.
        EXPECT_TRUE(banc.g.Init(&banc.init));
        EXPECT_FALSE(banc.g.EstDisponible(type));
        EXPECT_FALSE(banc.manager.IsAnalysisUsed(type));
        EXPECT_EQ(banc.manager.GetAnalysis(analyse::DOC_APS, analyse::MEDIA_NEGATIF),
                  type == analyse::EYETECH ? analyse::FILM_EXPOSURE : analyse::EYETECH);
        EXPECT_EQ(banc.manager.GetAnalysis(analyse::DOC_120, analyse::MEDIA_POSITIF),
                  type == analyse::ORBEL ? analyse::FILM_EXPOSURE : analyse::ORBEL);
    }
}

TEST(Gestionnaire, AModuleThatCannotBeMadeFailsTheLoading)
{
    CAnalysisManager manager;
    manager.SetAnalysis(analyse::DOC_APS, analyse::MEDIA_NEGATIF, analyse::EYETECH);
    CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
    // The factory returns an empty pointer, which must fail the loading with CREATION and leave no
    // entry behind.
    g.AffecteFabrique([](eAnalysisType) { return std::unique_ptr<CAutoBalanceInterface>(); });
    EXPECT_FALSE(g.ChargeLibrairiesDisponibles());
    EXPECT_EQ(g.Donne_CodeErreur(), CREATION);
    EXPECT_EQ(g.GetLibrairie(analyse::EYETECH), nullptr);
}

TEST(Gestionnaire, PhotoQueriesNeedAnAnalysedFilm)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    SInfosStatusPhoto status{};
    // Asking too early is reported as ARGUMENT, not as a step error, and so is a refusal by the
    // module below; the code does not tell the two apart.
    EXPECT_FALSE(banc.g.DonneStatusPhoto(0, &status));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ARGUMENT);
    ASSERT_TRUE(banc.filmAnalyse());
    banc.modules.parType[0]->statusPhoto.Valeur = 5;
    EXPECT_TRUE(banc.g.DonneStatusPhoto(0, &status));
    EXPECT_EQ(status.Valeur, 5);
    // The query leaves the current step alone, so it can be repeated without affecting what may
    // follow.
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeLanceAnalyse);
    banc.modules.parType[0]->refus = {"DonneStatusPhoto"};
    EXPECT_FALSE(banc.g.DonneStatusPhoto(0, &status));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ARGUMENT);
}

TEST(Gestionnaire, LoadingAgainAfterReleaseMakesNewModules)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    // Teardown runs in the reverse order of demarre: Stop, UnInit, then release. The modules are
    // gone after that, and the full start sequence has to run again to create them.
    ASSERT_TRUE(banc.g.Stop());
    ASSERT_TRUE(banc.g.UnInit());
    ASSERT_TRUE(banc.g.LibereLibrairiesDisponibles());
    EXPECT_EQ(banc.g.GetLibrairie(analyse::FILM_EXPOSURE), nullptr);
    EXPECT_TRUE(banc.demarre());
    EXPECT_NE(banc.g.GetLibrairie(analyse::FILM_EXPOSURE), nullptr);
}

TEST(Gestionnaire, SettingsPanelsOfKindTwoAreRefused)
{
    BancGestionnaire banc;
    ASSERT_TRUE(banc.demarre());
    // Kind 0 returns null here as well, so the pointer does not reveal the refusal; the ARGUMENT
    // code does.
    EXPECT_EQ(banc.g.Donne_UISettings(analyse::FILM_EXPOSURE, nullptr, eTypeUISettingsInvalide), nullptr);
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ARGUMENT);
    EXPECT_EQ(banc.g.Donne_UISettings(analyse::FILM_EXPOSURE, nullptr, eTypeUISettings0), nullptr);
}

} // namespace
