/*
 * Runs the model behind the disc-burning dialog against a scripted burner and a message box kept
 * in memory. A typical test builds the model, calls Init and Grave, puts a thread state in the
 * script and calls Tic, which reads that state and updates the status text, progress, result and
 * commands. When Tic returns true the burner waits for a decision, and Decide settles it, asking
 * the operator where needed. The script is shared, so it can still be read after the model is
 * destroyed.
 */
#include "shell/SaveCDModele.h"

#include "RecordingBurner.h"

#include "platform/memory_message_box.h"
#include "platform/scoped_install.h"

#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using Commandes = CSaveCDModele::Commandes;

// Each test gets its own settings folder, message box and script. The models live in the test
// bodies, so they are destroyed before the members here, which they use until their end.
class SaveCDModeleTest : public ::testing::Test
{
  protected:
    // The default settings hold the section without a key, so the model's own defaults apply. The
    // burner is the recording one whatever cdType is.
    std::unique_ptr<CSaveCDModele> make(const std::string& settings = "[PARAMETRES]\n", int cdType = 3)
    {
        const std::string file = folder.write("Parametres/SaveCD.ini", settings);
        return std::make_unique<CSaveCDModele>(
            cdType, std::vector<std::string>{folder.folder("a"), folder.folder("b")}, "TQ4400_DIAG",
            RecordingBurner::Selection(script), file);
    }

    bool called(const std::string& call) const
    {
        return std::find(script->calls.begin(), script->calls.end(), call) != script->calls.end();
    }

    static void expectCommands(const CSaveCDModele& model, bool burn, bool speed, bool stop, bool exit)
    {
        const Commandes& c = model.Donne_Commandes();
        EXPECT_EQ(c.grave, burn) << "burn";
        EXPECT_EQ(c.vitesse, speed) << "speed";
        EXPECT_EQ(c.arret, stop) << "stop";
        EXPECT_EQ(c.sortie, exit) << "exit";
    }

    platform::MemoryMessageBox box;
    // Declared after box because it takes its address: members are built in this order and
    // destroyed in reverse.
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> installed{&box};
    testsupport::TempFolder folder;
    std::shared_ptr<BurnerScript> script = std::make_shared<BurnerScript>();
};

TEST_F(SaveCDModeleTest, ConstructionSetsTheWriterUpFromTheSettings)
{
    auto model = make("[PARAMETRES]\nASPIUsed=1\nSPEED=2\n");
    EXPECT_EQ(script->aspi, 1);
    // The exact sequence is compared: the thread is started before speed, protection and
    // multi-session are set. Init has not run, so no volume name appears. BURNPROOF is absent from
    // the file, so the true comes from the writer's own answer.
    EXPECT_EQ(script->calls, (std::vector<std::string>{
                                 "EnregistrerFonctionAvancement(null)", "DemarreThread(0)",
                                 "Affecte_Speed(2)", "ForceBurnProof(true)", "Affecte_bMultiSession(true)"}));
    EXPECT_EQ(model->Donne_Liste()->Donne_NbObjets(), 2u);
}

TEST_F(SaveCDModeleTest, SpeedListFromOneToTheMaximum)
{
    auto model = make();
    model->Init();
    const std::vector<std::pair<std::string, int>> expected{
        {"1X", 1}, {"2X", 2}, {"4X", 4}, {"6X", 6}, {"8X", 8}};
    EXPECT_EQ(model->Donne_Vitesses(), expected);
    // The fastest speed is preselected: index 4 is 8X, and that speed is passed to the writer too.
    EXPECT_EQ(model->Donne_IndexVitesse(), 4);
    EXPECT_EQ(script->speed, 8);
    EXPECT_TRUE(called("Affecte_IdentifiantCD(TQ4400_DIAG)"));
    expectCommands(*model, true, true, false, true);
    // The argument is an index in the list, not a speed: entry 1 is 2X, so the writer gets 2.
    model->ChoisitVitesse(1);
    EXPECT_EQ(script->speed, 2);
}

TEST_F(SaveCDModeleTest, OnlySupportedSpeedsAreListed)
{
    script->maxSpeed = 10;
    // 12 lies above the maximum of 10 and is dropped although the writer supports it; of the three
    // left, index 2 is the fastest.
    script->supported = {1, 4, 10, 12};
    auto model = make();
    model->Init();
    const std::vector<std::pair<std::string, int>> expected{{"1X", 1}, {"4X", 4}, {"10X", 10}};
    EXPECT_EQ(model->Donne_Vitesses(), expected);
    EXPECT_EQ(model->Donne_IndexVitesse(), 2);
}

struct BurnProofCase
{
    const char* settings;
    bool writerSays;
    bool forced;
};

class SaveCDBurnProofTest : public SaveCDModeleTest, public ::testing::WithParamInterface<BurnProofCase>
{
};

TEST_P(SaveCDBurnProofTest, ProtectionFromTheSettingOrTheWriter)
{
    const BurnProofCase& c = GetParam();
    script->burnProof = c.writerSays;
    auto model = make(c.settings);
    EXPECT_EQ(script->forcedBurnProof, c.forced);
}

// 0 keeps protection off even if the writer has it, 7 forces it on even if the writer lacks it,
// and 2 or a missing key follows the writer.
INSTANTIATE_TEST_SUITE_P(Cases, SaveCDBurnProofTest,
                         ::testing::Values(BurnProofCase{"[PARAMETRES]\nBURNPROOF=0\n", true, false},
                                           BurnProofCase{"[PARAMETRES]\nBURNPROOF=2\n", false, false},
                                           BurnProofCase{"[PARAMETRES]\nBURNPROOF=2\n", true, true},
                                           BurnProofCase{"[PARAMETRES]\nBURNPROOF=7\n", false, true},
                                           BurnProofCase{"[PARAMETRES]\n", true, true},
                                           BurnProofCase{"[PARAMETRES]\n", false, false}));

struct StateCase
{
    int state;
    std::string status; // "=" unchanged
    int progress;       // -1 unchanged
};

class SaveCDStateTest : public SaveCDModeleTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(SaveCDStateTest, StatusTextAndProgressOfEachState)
{
    const StateCase& c = GetParam();
    auto model = make();
    model->Init();
    // A first tick leaves a known text and 55 on the bar, so an unchanged value can be told from
    // one that was reset to 0.
    script->state = IGraveurCD::ETAT_FINALISATION;
    script->percent = 55;
    model->Tic();
    script->state = c.state;
    script->percent = 37;
    EXPECT_EQ(model->Tic(), c.state == IGraveurCD::ETAT_DECISION);
    EXPECT_EQ(model->Donne_Statut(), c.status == "=" ? "Finalisation .. " : c.status);
    EXPECT_EQ(model->Donne_Progression(), c.progress == -1 ? 55 : c.progress);
}

// States 1 and 2 reset the bar but keep the text, 6 changes the text but keeps the bar, 7 and 9
// touch neither. State 0 reads as Idle rather than as a finished burn, since Grave was not called
// and no tick saw the writing state.
INSTANTIATE_TEST_SUITE_P(States, SaveCDStateTest,
                         ::testing::Values(StateCase{0, "Idle", 0}, StateCase{1, "=", 0},
                                           StateCase{2, "=", 0}, StateCase{3, "Analyse CD", 0},
                                           StateCase{4, "Burning ... ", 37},
                                           StateCase{5, "Finalisation .. ", 37},
                                           StateCase{6, "Stop Burning", -1}, StateCase{7, "=", -1},
                                           StateCase{8, "Burn failed", 0}, StateCase{9, "=", -1}));

struct DoneCase
{
    const char* name;
    // A tick saw the burn writing, or the burn began and ended between two ticks (a small image, a busy
    // machine): either way its end is not missed.
    bool burnSeen;
};

class SaveCDDoneTest : public SaveCDModeleTest, public ::testing::WithParamInterface<DoneCase>
{
};

TEST_P(SaveCDDoneTest, ABurnDoneShowsTheWholeBarAndOffersExitAlone)
{
    auto model = make();
    model->Init();
    // What the dialog shows when the box about the end comes up.
    std::string statusAtBox;
    int progressAtBox = -1;
    // 99 cannot be a real count here, so the check for 0 below also proves that the callback ran.
    std::size_t boxesAtRefresh = 99;
    // A refresh overwrites the captured values, so they describe the last one before the checks; a
    // refresh after the box would leave 1 in the count.
    model->Affecte_Rafraichissement(
        [&]
        {
            statusAtBox = model->Donne_Statut();
            progressAtBox = model->Donne_Progression();
            boxesAtRefresh = box.shown().size();
        });
    model->Grave("TQ4400_DIAG");
    EXPECT_TRUE(called("DebutGravure"));
    EXPECT_TRUE(called("Affecte_ListeRepertoires(list, null)"));
    expectCommands(*model, false, false, true, false);

    // The end is learnt in two ways. A burn seen writing is over at the next idle tick, with ended
    // still false. One never seen needs ended, because idle alone can also mean that the thread
    // has not begun.
    if (GetParam().burnSeen)
    {
        script->state = IGraveurCD::ETAT_GRAVURE;
        script->percent = 63;
        model->Tic();
        EXPECT_TRUE(model->EstGravureVue());
        EXPECT_EQ(model->Donne_Progression(), 63);
        script->percent = 0; // the writer's progress returns to 0 at the end of every burn
    }
    else
    {
        model->Tic();
        EXPECT_EQ(model->Donne_Resultat(), CSaveCDModele::RESULTAT_AUCUN) << "idle before the burn has ended";
        EXPECT_EQ(model->Donne_Progression(), 0);
        script->ended = true;
    }
    script->state = IGraveurCD::ETAT_REPOS;
    model->Tic();
    EXPECT_FALSE(model->EstGravureVue());
    EXPECT_EQ(model->Donne_Resultat(), CSaveCDModele::RESULTAT_GRAVE);
    EXPECT_EQ(statusAtBox, "Burn done");
    EXPECT_EQ(progressAtBox, 100);
    EXPECT_EQ(boxesAtRefresh, 0u) << "shown before the box";
    // One dialog burns once: the next idle ticks give Burn back no more, and keep the end shown.
    for (int tick = 0; tick < 2; ++tick)
    {
        // Exit, then Burn off (which enables the hidden Stop), then speed off.
        expectCommands(*model, false, false, true, true);
        EXPECT_EQ(model->Donne_Commandes().focus, CSaveCDModele::IDC_SORTIE) << "Exit is the next action";
        EXPECT_EQ(model->Donne_Statut(), CSaveCDModele::TEXTE_GRAVE);
        EXPECT_EQ(model->Donne_Progression(), 100);
        // With the tick that found the end, the model has met the idle state three times when the
        // boxes are counted.
        model->Tic();
    }
    ASSERT_EQ(box.shown().size(), 1u) << "said once";
    EXPECT_EQ(box.shown()[0].text, "Burn done");
}

INSTANTIATE_TEST_SUITE_P(Ends, SaveCDDoneTest,
                         ::testing::Values(DoneCase{"SeenWriting", true},
                                           DoneCase{"NeverSeenWriting", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The thread's states from the burn's last written block to its end, as the dialog's ticks meet them.
TEST_F(SaveCDModeleTest, ABurnSeenWritingKeepsItsBarUntilItsEndShowsItWhole)
{
    auto model = make();
    model->Init();
    model->Grave("TQ4400_DIAG");
    struct Tick
    {
        int state;
        int percent;
        int bar;
    };
    // The bar follows the percentage while writing but does not fall back: analysis, which shows 0
    // when no burn was seen, holds 97 here, and so does a percentage that drops to 0. The idle
    // state at the end completes it to 100.
    const Tick ticks[] = {
        {IGraveurCD::ETAT_GRAVURE, 40, 40},
        {IGraveurCD::ETAT_GRAVURE, 97, 97},
        // The recorder closing the session reads as the disc analysis.
        {IGraveurCD::ETAT_ANALYSE, 97, 97},
        {IGraveurCD::ETAT_FINALISATION, 97, 97},
        // The writer's progress returns to 0 at the end of every burn, before the thread is idle.
        {IGraveurCD::ETAT_GRAVURE, 0, 97},
        {IGraveurCD::ETAT_REPOS, 0, 100},
    };
    for (const Tick& tick : ticks)
    {
        script->state = tick.state;
        script->percent = tick.percent;
        model->Tic();
        EXPECT_EQ(model->Donne_Progression(), tick.bar)
            << "state " << tick.state << ", " << tick.percent << " %";
    }
    EXPECT_EQ(model->Donne_Statut(), CSaveCDModele::TEXTE_GRAVE);

    // The next burn's bar starts from its own beginning.
    script->state = IGraveurCD::ETAT_ANALYSE;
    // The end of the burn cleared what EstGravureVue reports, so analysis resets the bar to 0
    // again instead of holding it.
    model->Tic();
    EXPECT_EQ(model->Donne_Progression(), 0);
}

struct EndCase
{
    const char* name;
    // The thread's way to the end: a burn seen ending unwritten, or a failure reported.
    bool burnSeen;
    int endState;
};

class SaveCDFailureTest : public SaveCDModeleTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(SaveCDFailureTest, AFailedBurnSaysSoWithTheReasonAndOffersBurnAgain)
{
    auto model = make();
    model->Init();
    model->Grave("TQ4400_DIAG");
    script->errorMessage = "Binary Magic error: cannot read \"/scans/Photo 20.jpg\": Permission denied";
    // In the BurnEndedUnwritten case the thread simply goes idle after writing, as it does after a
    // good burn, and the writer's answers set here make it a failure.
    script->success = false;
    if (GetParam().burnSeen)
    {
        script->state = IGraveurCD::ETAT_GRAVURE;
        model->Tic();
    }
    script->state = GetParam().endState;
    EXPECT_FALSE(model->Tic());
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text,
              "Burn failed: Binary Magic error: cannot read \"/scans/Photo 20.jpg\": Permission denied");
    EXPECT_NE(box.shown()[0].type & MB_ICONERROR, 0u);
    EXPECT_EQ(model->Donne_Statut(), CSaveCDModele::TEXTE_ECHEC);
    EXPECT_EQ(model->Donne_Resultat(), CSaveCDModele::RESULTAT_ECHEC);
    EXPECT_EQ(model->Donne_RaisonEchec(), script->errorMessage);
    EXPECT_EQ(model->Donne_Progression(), 0) << "nothing was written";
    // After a reported error the model has called ErreursTraitees, which puts the script back to
    // idle, so this tick meets idle in all three cases. The failure must not be replaced by Idle
    // or announced again.
    model->Tic();
    EXPECT_EQ(box.shown().size(), 1u) << "said once";
    EXPECT_EQ(model->Donne_Statut(), CSaveCDModele::TEXTE_ECHEC);
    EXPECT_EQ(model->Donne_Progression(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, SaveCDFailureTest,
                         ::testing::Values(EndCase{"ErrorReported", false, IGraveurCD::ETAT_ERREUR},
                                           EndCase{"ErrorReportedWhileBurning", true,
                                                   IGraveurCD::ETAT_ERREUR},
                                           EndCase{"BurnEndedUnwritten", true, IGraveurCD::ETAT_REPOS}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveCDModeleTest, AFailureReportedIsHandedBackAndBurnSpeedAndExitReturn)
{
    auto model = make();
    model->Init();
    model->Grave("TQ4400_DIAG");
    script->state = IGraveurCD::ETAT_ERREUR;
    model->Tic();
    EXPECT_TRUE(called("ErreursTraitees"));
    expectCommands(*model, true, true, false, true);
}

TEST_F(SaveCDModeleTest, BurnSeenBelongsToOneDialog)
{
    {
        auto first = make();
        first->Init();
        script->state = IGraveurCD::ETAT_GRAVURE;
        // The first model sees a burn and is destroyed in the middle of it. The second shares the
        // script but not that memory, so its idle tick must report no end of burn.
        first->Tic();
    }
    script->state = IGraveurCD::ETAT_REPOS;
    auto second = make();
    second->Init();
    second->Tic();
    expectCommands(*second, true, true, false, true);
}

TEST_F(SaveCDModeleTest, EmptyVolumeNameBurnsNothing)
{
    auto model = make();
    model->Init();
    // The name is checked before the burn is started, so the commands stay as Init left them.
    model->Grave("");
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "Pas de Nom de Volume!");
    EXPECT_FALSE(called("DebutGravure"));
    expectCommands(*model, true, true, false, true);
}

TEST_F(SaveCDModeleTest, StopEndsTheBurnAndOffersExit)
{
    auto model = make();
    model->Init();
    model->Grave("V");
    model->Arrete();
    EXPECT_TRUE(called("FinGravure"));
    expectCommands(*model, false, false, false, true);
}

// The answers are queued before the model asks; asked lists the expected texts in order, and is
// empty where the status bits settle the matter without the operator.
struct DecisionCase
{
    const char* name;
    unsigned status;
    std::vector<int> answers;
    std::vector<std::string> asked;
    int choice;
};

class SaveCDDecisionTest : public SaveCDModeleTest, public ::testing::WithParamInterface<DecisionCase>
{
};

TEST_P(SaveCDDecisionTest, OperatorDecidesFromTheStatusBits)
{
    const DecisionCase& c = GetParam();
    auto model = make();
    model->Init();
    model->Grave("V");
    for (int answer : c.answers)
        box.queueAnswer(answer);
    script->state = IGraveurCD::ETAT_DECISION;
    script->status = c.status;
    ASSERT_TRUE(model->Tic());
    model->Decide();
    std::vector<std::string> asked;
    for (const auto& shown : box.shown())
        asked.push_back(shown.text);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(script->choice, c.choice);
    const bool abandon = c.choice == IGraveurCD::CHOIX_ABANDON;
    // Each command follows the abandon flag; Exit comes last and sets Stop to the opposite.
    expectCommands(*model, abandon, abandon, !abandon, abandon);
}

const char* const kInvalid = "Please insert valid media";
const char* const kNotEmpty = "Media is not empty !!";
const char* const kMulti = "Media is not empty but multi-session is possible, continue ?";
const char* const kTooMuch = "To many data for the media";

// Bit 0x10 alone lets the burn continue with choice 1, but together with 0x10000, as 0x10010, it
// brings up the size question. OK gives 2 except for the multi-session question, where it gives 1.
// Cancel gives 0, and so does a status without bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveCDDecisionTest,
    ::testing::Values(DecisionCase{"InvalidMediaOk", 0x1, {IDOK}, {kInvalid}, 2},
                      DecisionCase{"InvalidMediaCancel", 0x1, {IDCANCEL}, {kInvalid}, 0},
                      DecisionCase{"NotEmptyOk", 0x1000, {IDOK}, {kNotEmpty}, 2},
                      DecisionCase{"MultiSessionOk", 0x100, {IDOK}, {kMulti}, 1},
                      DecisionCase{"MultiSessionCancel", 0x100, {IDCANCEL}, {kMulti}, 0},
                      DecisionCase{"DataContinuesUnasked", 0x10, {}, {}, 1},
                      DecisionCase{"TooMuchDataOk", 0x10 | 0x10000, {IDOK}, {kTooMuch}, 2},
                      DecisionCase{"TooMuchDataCancel", 0x10 | 0x10000, {IDCANCEL}, {kTooMuch}, 0},
                      DecisionCase{"NoBitAbandonsUnasked", 0x0, {}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveCDModeleTest, NoWriterForTheCdTypeOffersOnlyExit)
{
    const std::string file = folder.write("Parametres/SaveCD.ini", "[PARAMETRES]\n");
    // Built directly, because make() would supply the recording burner; the program's own
    // selection yields no writer for type 2.
    CSaveCDModele model(2, {folder.path().string()}, "V", SelectionGraveurDuProgramme, file);
    model.Init();
    EXPECT_FALSE(model.ADesGraveur());
    EXPECT_EQ(model.Donne_Statut(), CSaveCDModele::TEXTE_SANS_GRAVEUR);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, CSaveCDModele::TEXTE_SANS_GRAVEUR);
    expectCommands(model, false, false, false, true);
    // Tic, Grave and Decide are called without a writer to show that they return and leave the
    // commands alone.
    EXPECT_FALSE(model.Tic());
    model.Grave("V");
    model.Decide();
    expectCommands(model, false, false, false, true);
}

TEST_F(SaveCDModeleTest, ThreadEndsBeforeItsListGoesAndTheWriterLast)
{
    auto model = make();
    model->Init();
    model->Grave("V");
    model.reset();
    // Keeps size() - 2 below from wrapping around, as size() is unsigned.
    ASSERT_GE(script->calls.size(), 2u);
    EXPECT_EQ(script->calls[script->calls.size() - 2], "ExitThread");
    EXPECT_EQ(script->calls.back(), "~");
    // ExitThread walked the list it had borrowed and found both folders, so the model had not yet
    // released it.
    EXPECT_EQ(script->listAtExit, (std::vector<std::string>{folder.file("a"), folder.file("b")}))
        << "the list is whole while the thread ends";
}

} // namespace
