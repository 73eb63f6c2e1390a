/*
 * Checks how the analysis manager reads its table of document and media combinations, loads the
 * modules that table needs, and moves through init, start, order and release. Most tests use
 * BancManager, whose recording modules let them compare the exact calls made, while its message
 * box collects the texts shown to the user. The last test runs without the recorders, on the
 * built-in module and the shipped constants. Steps have to be taken in order: a call made at the
 * wrong step fails with the code ETAPE.
 */
#include "AnalyseFixtures.h"

#include "testsupport/Files.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>

namespace
{

using fixtures::DossierAnalyse;
using fixtures::Modules;
using namespace erreur_analyse;

using MessagesInstalles = platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box>;

// The message box is installed before the manager exists, so no message escapes the record. The
// constructor sets the factory before init can load a module; a test may still edit the constants
// between the two.
struct BancManager
{
    platform::MemoryMessageBox messages;
    MessagesInstalles installes{&messages};
    DossierAnalyse dossier;
    CAnalysisManager manager;
    CGestionnaireAnalyse& g = *manager.GetGestionnaireAnalyse();
    Modules modules;

    BancManager() { modules.installe(g); }
    bool init() { return manager.Init(dossier.constantes, dossier.parametres); }
    std::vector<std::string> textes() const
    {
        std::vector<std::string> t;
        for (const auto& m : messages.shown())
            t.push_back(m.text);
        return t;
    }
};

// Document first, then media. Of the 4 x 3 pairs, (1, 1), (3, 0) and (3, 2) are left out.
const std::vector<std::pair<int, int>> COMBINAISONS = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 2},
                                                       {2, 0}, {2, 1}, {2, 2}, {3, 1}};

TEST(AnalysisManager, NineCombinationsAreValid)
{
    // The loops go one step past both ends of each range, 30 pairs in all. A total of 9, with the
    // nine listed pairs valid, proves that no other pair is accepted.
    int nb = 0;
    for (int document = -1; document <= 4; ++document)
        for (int media = -1; media <= 3; ++media)
            nb += CAnalysisManager::EstCombinaisonValide(document, media);
    EXPECT_EQ(nb, 9);
    for (const auto& [document, media] : COMBINAISONS)
        EXPECT_TRUE(CAnalysisManager::EstCombinaisonValide(document, media));
}

TEST(AnalysisManager, AMissingCombinationFileShowsBothMessages)
{
    BancManager banc;
    std::filesystem::remove(std::filesystem::path(banc.dossier.constantes) / "AutoBalance.cst");
    EXPECT_FALSE(banc.init());
    // The reader reports the file first, then Init reports the failed load, so the order of the
    // texts matters.
    EXPECT_EQ(banc.textes(),
              (std::vector<std::string>{"Fichier Analyse.cst invalide",
                                        "Erreur lors du chargement des librairies d'analyse"}));
    // The table is read before any module is made, so a failure there leaves nothing to release.
    EXPECT_TRUE(banc.modules.parType.empty());
}

TEST(AnalysisManager, ACombinationFileWithoutKeysGivesFilmExposureEverywhere)
{
    BancManager banc;
    banc.dossier.ecrit("AutoBalance.cst", "[FilmType0]\n");
    ASSERT_TRUE(banc.init());
    for (const auto& [document, media] : COMBINAISONS)
        EXPECT_EQ(banc.manager.GetAnalysis(document, media), analyse::FILM_EXPOSURE) << document << media;
    // The default goes to valid combinations only; an invalid pair still answers none.
    EXPECT_EQ(banc.manager.GetAnalysis(1, 1), analyse::AUCUNE);
    EXPECT_TRUE(banc.messages.shown().empty());
    // Nine cells share one type, and one module serves them all.
    EXPECT_EQ(banc.modules.parType.size(), 1u);
}

TEST(AnalysisManager, EyeTechOnSlidesIsRefused)
{
    BancManager banc;
    // Type 1 is allowed for the first cell and refused for the slide cell. The reader is called
    // directly, so no module is loaded and the table can be looked at after the failure.
    banc.dossier.ecrit("AutoBalance.cst", "[FilmType0]\nMediaType0=1\n[FilmType3]\nMediaType1=1\n");
    EXPECT_FALSE(banc.manager.ReadAnalysisIniFile(banc.dossier.constantes + "/AutoBalance.cst"));
    // The cells read before the refusal stay; the others are none.
    EXPECT_EQ(banc.manager.GetAnalysis(0, 0), analyse::EYETECH);
    EXPECT_EQ(banc.manager.GetAnalysis(3, 1), analyse::AUCUNE);
}

TEST(AnalysisManager, TableChanges)
{
    CAnalysisManager manager;
    EXPECT_FALSE(manager.SetAnalysis(analyse::DOC_APS, analyse::MEDIA_POSITIF, analyse::FILM_EXPOSURE));
    EXPECT_EQ(manager.GetAnalysis(analyse::DOC_APS, analyse::MEDIA_POSITIF), analyse::AUCUNE);
    // Results are not checked here; the loop below shows that the cells were really set.
    for (const auto& [document, media] : COMBINAISONS)
        manager.SetAnalysis(document, media, analyse::ORBEL);
    // Forcing a type changes just the cells that support it: EyeTech takes (0, 0) and (1, 0), and
    // the other seven keep Orbel.
    manager.ForceAnalysisType(analyse::EYETECH);
    for (const auto& [document, media] : COMBINAISONS)
    {
        const bool eyetech = (document == 0 || document == 1) && media == 0;
        EXPECT_EQ(manager.GetAnalysis(document, media), eyetech ? analyse::EYETECH : analyse::ORBEL)
            << document << media;
    }
    EXPECT_TRUE(manager.IsAnalysisUsed(analyse::ORBEL));
    // Every cell that held Orbel is moved, so the type is no longer used anywhere.
    manager.SwitchAnalysis(analyse::ORBEL, analyse::FILM_EXPOSURE);
    EXPECT_FALSE(manager.IsAnalysisUsed(analyse::ORBEL));
    EXPECT_FALSE(manager.EstCombinaisonSupportee(0, 0, analyse::AUCUNE));
}

TEST(AnalysisManager, InitBuildsTheModulesRecordFromItsFolders)
{
    BancManager banc;
    ASSERT_TRUE(banc.init());
    // Film exposure is type 0. Init must have succeeded before this line, because the map would
    // otherwise create a null entry that is then dereferenced.
    const SParamInitLib& init = banc.modules.parType[0]->init;
    EXPECT_EQ(std::string(init.Ae), banc.dossier.constantes + "/Ae.cst");
    EXPECT_EQ(std::string(init.Boundary), banc.dossier.constantes + "/Boundary.cst");
    // The fixture doesn't copy a Bascule.cst, so the record gets its path whether or not the file
    // exists.
    EXPECT_EQ(std::string(init.Bascule), banc.dossier.constantes + "/Bascule.cst");
    // The two settings files come from the parameters folder, unlike the constants above.
    EXPECT_EQ(std::string(init.SpotIhm), banc.dossier.parametres + "/SpotIhm.ini");
    EXPECT_EQ(std::string(init.EyeTechSettings), banc.dossier.parametres + "/EyeTechSettings.ini");
    EXPECT_EQ(std::string(init.DossierConstantes), banc.dossier.constantes);
    EXPECT_EQ(init.Valeur300, 300);
    EXPECT_EQ(init.Valeur96, 96);
    EXPECT_EQ(init.Valeur128, 128);
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeInit);
}

TEST(AnalysisManager, EmptyFoldersReadTheCurrentFolder)
{
    BancManager banc;
    const auto avant = std::filesystem::current_path();
    std::filesystem::current_path(banc.dossier.constantes);
    const bool ok = banc.manager.Init("", "");
    // The current folder belongs to the whole process, so it is restored before the assertion,
    // which would leave the test at once on failure.
    std::filesystem::current_path(avant);
    ASSERT_TRUE(ok);
    const SParamInitLib& init = banc.modules.parType[0]->init;
    EXPECT_EQ(std::string(init.Ae), "./Ae.cst");
    // The file paths stay relative, but the folder itself is recorded in full; it is compared as a
    // path first, then as the exact text of the current folder.
    EXPECT_EQ(std::filesystem::path(init.DossierConstantes), std::filesystem::path(banc.dossier.constantes));
    EXPECT_EQ(std::string(init.DossierConstantes), std::string(init.DossierCourant));
}

TEST(AnalysisManager, FoldersTooLongForTheRecordAreRefused)
{
    BancManager banc;
    // One folder name of 250 characters can still be created on usual file systems, yet with what
    // precedes it the path no longer fits the record.
    const std::string profond = banc.dossier.constantes + "/" + std::string(250, 'a');
    std::filesystem::create_directories(profond);
    testsupport::write_file(std::filesystem::path(profond) / "AutoBalance.cst", "[FilmType0]\n");
    EXPECT_FALSE(banc.manager.Init(profond, banc.dossier.parametres));
    // The combination file is valid, so its own message must be absent and just the loading error
    // shown.
    EXPECT_EQ(banc.textes(),
              (std::vector<std::string>{"Erreur lors du chargement des librairies d'analyse"}));
    // The module was made but never given a record: the length check comes before its Init.
    EXPECT_FALSE(banc.modules.parType[0]->initRecu);
}

TEST(AnalysisManager, RestartOnlyAfterAnError)
{
    BancManager banc;
    ASSERT_TRUE(banc.init());
    ASSERT_TRUE(banc.g.Start());
    banc.modules.journal.clear();
    // With no error there is nothing to do, which counts as success and calls no module.
    EXPECT_TRUE(banc.manager.RestartIfError());
    EXPECT_TRUE(banc.modules.journal.empty());

    // Set on the live module, because the factory copies refusals only when it makes one.
    banc.modules.parType[0]->refus = {"OuvreFilm"};
    SParamOuvreOrdre ordre{};
    ordre.Document = 0;
    ordre.Media = 0;
    ASSERT_TRUE(banc.g.OuvreOrdre(&ordre));
    SParamOuvreFilm film{};
    EXPECT_FALSE(banc.g.OuvreFilm(&film));
    banc.modules.journal.clear();
    EXPECT_TRUE(banc.manager.RestartIfError());
    // The film was refused, so there is no FermeFilm: the order is closed, then the module is
    // stopped and started. The manager ends at the start step, with the order to be opened again.
    EXPECT_EQ(banc.modules.journal, (std::vector<std::string>{"0:FermeOrdre", "0:Stop", "0:Start"}));
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeStart);
    EXPECT_FALSE(banc.g.Donne_EstEnErreur());
}

TEST(AnalysisManager, UnInitFromStepZeroChangesNothing)
{
    BancManager banc;
    // Nothing was initialised, so the call fails with a step error and the step stays at released.
    EXPECT_FALSE(banc.manager.UnInit());
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ETAPE);
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeLibere);
}

TEST(AnalysisManager, UnInitClosesStopsAndReleases)
{
    BancManager banc;
    ASSERT_TRUE(banc.init());
    ASSERT_TRUE(banc.g.Start());
    SParamOuvreOrdre ordre{};
    ordre.Document = 0;
    ordre.Media = 0;
    ASSERT_TRUE(banc.g.OuvreOrdre(&ordre));
    banc.modules.journal.clear();
    EXPECT_TRUE(banc.manager.UnInit());
    // Release undoes the steps in reverse: close the order, stop, then uninitialise.
    EXPECT_EQ(banc.modules.journal, (std::vector<std::string>{"0:FermeOrdre", "0:Stop", "0:UnInit"}));
    EXPECT_EQ(banc.g.DonneEtapeCourante(), eEtapeLibere);
    // The manager no longer hands the module out, so the pointer left in parType must not be
    // followed from here on; the journal lives in Modules and can still be read.
    EXPECT_EQ(banc.g.GetLibrairie(analyse::FILM_EXPOSURE), nullptr);
}

TEST(AnalysisManager, ASecondInitWhileRunningFailsAndOneAfterUnInitWorks)
{
    BancManager banc;
    ASSERT_TRUE(banc.init());
    ASSERT_TRUE(banc.g.Start());
    // Kept to check that the failed Init leaves the running module in place.
    auto* module = banc.g.GetLibrairie(analyse::FILM_EXPOSURE);
    banc.dossier.ecrit("AutoBalance.cst", "[FilmType2]\nMediaType0=2\n");
    EXPECT_FALSE(banc.init());
    EXPECT_EQ(banc.textes(),
              (std::vector<std::string>{"Erreur lors du chargement des librairies d'analyse"}));
    EXPECT_EQ(banc.g.Donne_CodeErreur(), ETAPE);
    EXPECT_EQ(banc.g.GetLibrairie(analyse::FILM_EXPOSURE), module);
    // The table is read before the step is checked, so it already holds the new cell although no
    // Orbel module was loaded.
    EXPECT_EQ(banc.manager.GetAnalysis(2, 0), analyse::ORBEL);

    ASSERT_TRUE(banc.manager.UnInit());
    EXPECT_TRUE(banc.init());
    // From the released step the same file loads fully, and the cell (2, 0) now brings in an Orbel
    // module.
    EXPECT_NE(banc.g.GetLibrairie(analyse::ORBEL), nullptr);
    EXPECT_TRUE(banc.g.Start());
}

TEST(AnalysisManager, FeatureQueriesFollowTheCurrentCombination)
{
    BancManager banc;
    ASSERT_TRUE(banc.init());
    // No current combination has been chosen yet, so the feature is reported as absent even though
    // a module is loaded.
    EXPECT_FALSE(banc.manager.IsCurrentAnalysisSpotAvailable());
    banc.manager.SetCurrentDocTypeAnalysis(analyse::DOC_135);
    banc.manager.SetCurrentMediaTypeanalysis(analyse::MEDIA_NEGATIF);
    EXPECT_TRUE(banc.manager.IsCurrentAnalysisSpotAvailable());
    EXPECT_FALSE(banc.manager.IsCurrentAnalysisReAnalysisAvailable());
    // Starts as "x" so that "AE" can only come from the call.
    char nom[TAILLE_CHEMIN] = "x";
    EXPECT_TRUE(banc.manager.GetAnalysisID(analyse::FILM_EXPOSURE, nom));
    EXPECT_STREQ(nom, "AE");
    // The shipped table doesn't use EyeTech, so no module is there to name itself; none is refused
    // as well.
    EXPECT_FALSE(banc.manager.GetAnalysisID(analyse::EYETECH, nom));
    EXPECT_FALSE(banc.manager.GetAnalysisID(analyse::AUCUNE, nom));
    char courant[TAILLE_CHEMIN] = "";
    banc.manager.GetCurrentAnalysisID(courant);
    EXPECT_STREQ(courant, "AE");
}

// A caller's name buffer gets the name and its terminator, nothing past them.
TEST(AnalysisManager, AnalysisNamesWriteNothingPastTheirTerminator)
{
    BancManager banc;
    ASSERT_TRUE(banc.init());
    banc.manager.SetCurrentDocTypeAnalysis(analyse::DOC_135);
    banc.manager.SetCurrentMediaTypeanalysis(analyse::MEDIA_NEGATIF);
    for (const bool courant : {false, true})
    {
        std::array<char, TAILLE_CHEMIN> texte;
        // A known filler makes stray writes visible: "AE" and its terminator take 3 bytes, and
        // from index 3 on each byte must still be '#'. Padding the rest with zeros, as strncpy
        // does, would fail.
        texte.fill('#');
        if (courant)
            banc.manager.GetCurrentAnalysisID(texte.data());
        else
            EXPECT_TRUE(banc.manager.GetAnalysisID(analyse::FILM_EXPOSURE, texte.data()));
        EXPECT_STREQ(texte.data(), "AE");
        EXPECT_TRUE(std::all_of(texte.begin() + 3, texte.end(), [](char c) { return c == '#'; })) << courant;
    }
}

// The shipped constants let a fresh root analyse with the built-in module.
TEST(AnalysisManager, TheShippedConstantsStartFilmExposure)
{
    // No factory is installed here, so the manager makes its own module from the constants as
    // copied.
    platform::MemoryMessageBox messages;
    MessagesInstalles installes{&messages};
    DossierAnalyse dossier;
    CAnalysisManager manager;
    ASSERT_TRUE(manager.Init(dossier.constantes, dossier.parametres));
    ASSERT_TRUE(manager.GetGestionnaireAnalyse()->Start());
    EXPECT_TRUE(manager.IsAnalysisAvailable(analyse::FILM_EXPOSURE));
    EXPECT_FALSE(manager.IsAnalysisUsed(analyse::EYETECH));
    // Slides with positive media are the pair (3, 1), for which the built-in module offers a new
    // analysis, unlike the recorder queried above.
    manager.SetCurrentDocTypeAnalysis(analyse::DOC_DIAPO);
    manager.SetCurrentMediaTypeanalysis(analyse::MEDIA_POSITIF);
    EXPECT_TRUE(manager.IsCurrentAnalysisReAnalysisAvailable());
    manager.SetCurrentAnalysisAutomaticDensityLUTUsed(false);
    EXPECT_FALSE(manager.IsCurrentAnalysisAutomaticDensityLUTUsed());
    manager.SetAnalysisImagesInverted(true);
    EXPECT_TRUE(manager.GetAnalysisImagesInverted());
    EXPECT_TRUE(messages.shown().empty());
    // Release works straight from the started step, with no order ever opened.
    EXPECT_TRUE(manager.UnInit());
}

} // namespace
