/*
 * Drives the burn thread the way the save window does, with a double in place of the engine and a
 * virtual clock. A case makes its requests, waits until the thread shows a state, answers the
 * question it finds and then counts the engine calls recorded by the double. The usual path is a
 * presence question, the lock, the image, a room question and the burn. The thread works
 * concurrently with the case, so results are awaited with Attend before they are checked, and the
 * double's list of query times is read under its lock.
 */
#include "MoteurDouble.h"

#include "discwriter/Discwriter.h"
#include "discwriter/Graveur.h"
#include "discwriter/GraveurThread.h"
#include "discwriter/ListeObjetsGravure.h"

#include "platform/virtual_clock.h"

#include "testsupport/TempFolder.h"

#include "toolbase/Repertoire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

// Owns the folder, the engine double and the burner that a running CGraveurThread works on. The
// burner comes from Discwriter_SelectCDWriter, as type 7.
class GraveurThreadTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        liste.AjouteRepertoire(new CRepertoire(dossier.folder("Scanner_01-02-0003")));
        dossier.write("Scanner_01-02-0003/Result.txt", std::string(8192, 'r'));
        graveur = Discwriter_SelectCDWriter(0, 7, false, "");
        graveur->Affecte_bMultiSession(true);
        thread = new CGraveurThread(graveur);
        // Started last, once the burner is configured. The thread then idles until a case makes a
        // request.
        ASSERT_TRUE(thread->DemarreThread(0));
    }

    void TearDown() override
    {
        // The thread works with the burner, so it is stopped before the burner is released. A case
        // that stops the thread itself sets the pointer to null, which keeps ExitThread from being
        // called twice.
        if (thread)
            thread->ExitThread();
        Discwriter_UnInit(graveur);
    }

    // What the CD save dialog does to burn.
    void Grave()
    {
        thread->Affecte_AnalyseCD(true);
        thread->Affecte_ListeRepertoires(&liste, nullptr);
        thread->Affecte_PreparationFichiers(true);
        thread->DebutGravure();
    }

    // Waits on the test clock until the condition holds (a long safety limit in virtual time).
    bool Attend(const std::function<bool()>& condition)
    {
        // The limit is 100,000 waits of 10 ms, or 1000 seconds of virtual time, so a condition
        // that is never met fails the case instead of hanging it.
        for (int i = 0; i < 100000 && !condition(); ++i)
            Sleep(10);
        // The condition is evaluated once more for the result. It should therefore describe
        // something that lasts, such as a question waiting for its answer, and not a passing
        // state.
        return condition();
    }

    bool AttendEtat(eEtatGraveurThread etat)
    {
        return Attend([&] { return thread->Donne_EtatThreadGravure() == etat; });
    }

    // The dialogue state alone does not tell which question is open, since the presence and room
    // questions share it; the status code separates them.
    bool QuestionPosee(int status) const
    {
        return thread->Donne_EtatThreadGravure() == ETAT_GRAVEUR_DIALOGUE &&
               thread->Donne_CopieInfosGravure().Donne_CodeStatus() == status;
    }

    bool AttendQuestion(int status)
    {
        return Attend([&] { return QuestionPosee(status); });
    }

    // A disc holding a session, with two blocks left: too little for any image.
    void DisquePresquePlein()
    {
        moteur.blocsLibres = 2;
        moteur.blocsTotal = 333000;
        moteur.sessions = 1;
    }

    // The room question of a disc holding a session with too little room left.
    static constexpr int kPlaceInsuffisante =
        CInfosGravure::STATUS_DONNEES + CInfosGravure::STATUS_PLACE_INSUFFISANTE;

    // These members outlive TearDown, so the clock and the engine double are still in place while
    // the thread stops. The double is uninstalled before it is destroyed.
    platform::VirtualClock clock;
    platform::ScopedClock installedClock{clock};
    MoteurDouble moteur;
    MoteurDoubleInstalle installe{moteur};
    testsupport::TempFolder dossier{"thread"};
    CListeObjetsGravure liste;
    CGraveur* graveur = nullptr;
    CGraveurThread* thread = nullptr;
};

// A missing disc does not stop the preparation. Giving up at the question leaves the tray
// unlocked, but the session is still imported and the image is still prepared.
TEST_F(GraveurThreadTest, WithoutADiscTenAttemptsThenAQuestionWhoseAnswersCheckAgainOrGoOnUnlocked)
{
    moteur.genre = 0;
    Grave();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    EXPECT_EQ(thread->Donne_CopieInfosGravure().Donne_CodeStatus(), CInfosGravure::STATUS_MEDIA_INVALIDE);
    {
        // The thread adds to this list from its own side, hence the lock. The block ends before
        // the next answer is given, so the thread is not held up when it queries the disc again.
        std::lock_guard verrou(moteur.verrou);
        ASSERT_EQ(moteur.instantsDiscIs.size(), 10u);
        EXPECT_EQ(moteur.instantsDiscIs.back() - moteur.instantsDiscIs.front(), 4500u);
    }

    thread->Affecte_ComportementGraveur(COMPORTEMENT_VERIFIE_ENCORE);
    ASSERT_TRUE(Attend(
        [&]
        {
            std::lock_guard verrou(moteur.verrou);
            // An exact count is a lasting condition: after the second series of ten the thread
            // asks again and makes no query until it is answered.
            return moteur.instantsDiscIs.size() == 20u;
        }));
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));

    thread->Affecte_ComportementGraveur(COMPORTEMENT_ABANDON);
    ASSERT_TRUE(Attend([&] { return moteur.Nombre("Prepare") == 1; })) << "the preparation goes on";
    EXPECT_EQ(moteur.Nombre("LockMedium"), 0);
    EXPECT_GE(moteur.Nombre("UnlockMedium"), 1);
    EXPECT_EQ(moteur.Nombre("ImportSession(0,\\)"), 1);
}

TEST_F(GraveurThreadTest, TooLittleRoomAsksAndAGiveUpLeavesTheBurnUnstarted)
{
    DisquePresquePlein();
    Grave();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    // The presence question gives STATUS_VIERGE although this disc holds a session; the session
    // and the missing room appear in the second question.
    EXPECT_EQ(thread->Donne_CopieInfosGravure().Donne_CodeStatus(), CInfosGravure::STATUS_VIERGE);
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    // The lock follows an accepted presence check, so the next question is the one about room.
    ASSERT_TRUE(Attend([&] { return moteur.Nombre("LockMedium") == 1; }));
    ASSERT_TRUE(AttendQuestion(kPlaceInsuffisante));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_ABANDON);
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_REPOS));
    // Leaves the idle thread time for further cycles, in which a burn that was still pending would
    // start.
    Sleep(2000);
    EXPECT_EQ(moteur.Nombre("Burn"), 0);
    EXPECT_TRUE(thread->Donne_bAutoriseGravure()) << "allowed, but waiting for the next start";
    EXPECT_FALSE(thread->EstGravureTerminee());
}

// The window polls the state to ask its questions: once answered, a question must not show again while the
// burn thread wakes up (asked twice, its second answer would answer the next question unasked).
TEST_F(GraveurThreadTest, AnAnsweredQuestionIsNoLongerAskedWhileTheThreadWakesUp)
{
    DisquePresquePlein();
    Grave();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    // The state is read straight after this call, without a wait, because the answer itself has to
    // end the dialogue state, not the thread when it wakes.
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    // The woken thread may already ask the next question (the room), never the answered one again.
    EXPECT_TRUE(thread->Donne_EtatThreadGravure() != ETAT_GRAVEUR_DIALOGUE ||
                QuestionPosee(kPlaceInsuffisante))
        << "answered, no longer asked";
    ASSERT_TRUE(AttendQuestion(kPlaceInsuffisante));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_ABANDON);
    // Giving up leaves no further question to ask, so this check can be stricter than the one
    // after the first answer.
    EXPECT_NE(thread->Donne_EtatThreadGravure(), ETAT_GRAVEUR_DIALOGUE);
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_REPOS));
    EXPECT_EQ(moteur.Nombre("Burn"), 0);
}

// The window's calls may meet the thread's cycles one by one: the disc's room is checked only once the burn
// is asked for whole, against the image built for it (checked earlier, an image not built yet always fits).
TEST_F(GraveurThreadTest, ARequestMetHalfMadeByTheCyclesChecksTheRoomAgainstTheBuiltImage)
{
    DisquePresquePlein();
    // Counts the disc queries made so far, under the double's lock because the thread may be
    // adding one.
    const auto disquesInterroges = [&]
    {
        std::lock_guard verrou(moteur.verrou);
        return moteur.instantsDiscIs.size();
    };
    // The request is made in pieces, with a second between them, so that the thread's cycles see
    // each incomplete form of it. Neither the analysis nor the folder list alone may cause a disc
    // query.
    thread->Affecte_AnalyseCD(true);
    Sleep(1000);
    thread->Affecte_ListeRepertoires(&liste, nullptr);
    Sleep(1000);
    EXPECT_EQ(disquesInterroges(), 0u) << "no disc checked before the burn is asked for";
    EXPECT_EQ(thread->Donne_EtatThreadGravure(), ETAT_GRAVEUR_REPOS);

    // Asking for the files is enough to start the preparation, with its own presence question,
    // before the burn is requested.
    thread->Affecte_PreparationFichiers(true);
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE)) << "the presence question of the preparation";
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    ASSERT_TRUE(Attend([&] { return moteur.Nombre("Prepare") == 1; }));
    Sleep(1000);
    EXPECT_EQ(thread->Donne_EtatThreadGravure(), ETAT_GRAVEUR_REPOS) << "no room question before the start";

    // Only this call brings the room question, at a time when Prepare has already run. The image's
    // real size is then known.
    thread->DebutGravure();
    ASSERT_TRUE(AttendQuestion(kPlaceInsuffisante));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_ABANDON);
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_REPOS));
    Sleep(1000);
    EXPECT_EQ(moteur.Nombre("Burn"), 0);
    // The start uses the image already prepared and does not build it a second time.
    EXPECT_EQ(moteur.Nombre("Prepare"), 1);
}

TEST_F(GraveurThreadTest, StoppingAnIdleThreadChangesNothing)
{
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_REPOS));
    // With no burn running there is nothing to abort: the engine gets no AbortBurn, and the idle
    // thread must not report a finished burn either.
    thread->FinGravure();
    EXPECT_EQ(thread->Donne_EtatThreadGravure(), ETAT_GRAVEUR_REPOS);
    EXPECT_FALSE(thread->EstGravureTerminee());
    EXPECT_EQ(moteur.Nombre("AbortBurn"), 0);
}

// Both questions are answered with a wish to go on. The room question is asked even when the disc
// has enough room, so a normal burn needs two answers.
TEST_F(GraveurThreadTest, AfterABurnTheStateIsIdleAtTheNextCycle)
{
    moteur.etats = {BURNENGINE_STATE_WRITING, BURNENGINE_STATE_WRITING};
    moteur.progression = {50, 100};
    Grave();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    // Waiting for the lock shows that the first answer was taken, so the dialogue state awaited
    // next belongs to the second question.
    ASSERT_TRUE(Attend([&] { return moteur.Nombre("LockMedium") == 1; }));
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    ASSERT_TRUE(Attend([&] { return thread->EstGravureTerminee(); }));
    EXPECT_TRUE(graveur->Donne_bSuccesGravure());
    EXPECT_EQ(moteur.Nombre("Burn"), 1);
    EXPECT_EQ(moteur.Nombre("Prepare"), 1) << "the image prepared first is the one burnt";
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_REPOS));
    // A completed burn uses up its permission, whereas giving up at the room question leaves it
    // set for the next start.
    EXPECT_FALSE(thread->Donne_bAutoriseGravure());
}

TEST_F(GraveurThreadTest, AnErrorReportHoldsTheErrorStateUntilItIsHandled)
{
    moteur.gravureDemarre = false;
    // Neither the disc analysis nor the file preparation is requested, so no question comes before
    // the launch and its failure is the first thing to wait for.
    thread->Affecte_ListeRepertoires(&liste, nullptr);
    thread->DebutGravure();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_ERREUR));
    EXPECT_EQ(thread->Donne_CopieInfosGravure().Donne_CodeStatus(), CInfosGravure::STATUS_ECHEC_LANCEMENT);
    // Cycles that pass by themselves must not clear the error; only ErreursTraitees returns the
    // thread to idle.
    Sleep(1000);
    EXPECT_EQ(thread->Donne_EtatThreadGravure(), ETAT_GRAVEUR_ERREUR);
    thread->ErreursTraitees();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_REPOS));
}

// The presence question still comes first, because the insertions are refused only afterwards,
// during the build. The failure then ends the request: the burn counts as finished, its permission
// is withdrawn and the tray is unlocked, without Prepare or Burn being called.
TEST_F(GraveurThreadTest, AnImageThatCannotBeBuiltWholeIsNeitherCheckedNorBurnt)
{
    moteur.insertionsRefusees = true;
    moteur.raison = "cannot read \"/scans/Photo 03.jpg\": Permission denied";
    Grave();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_ERREUR));
    const CInfosGravure infos = thread->Donne_CopieInfosGravure();
    EXPECT_EQ(infos.Donne_CodeStatus(), CInfosGravure::STATUS_ECHEC_LANCEMENT);
    EXPECT_EQ(infos.Donne_MessageErreur(),
              "Binary Magic error: cannot read \"/scans/Photo 03.jpg\": Permission denied");
    ASSERT_TRUE(Attend([&] { return thread->EstGravureTerminee(); }));
    // Gives the thread time to ask about the room, which would replace the error state with the
    // dialogue state.
    Sleep(2000);
    EXPECT_EQ(thread->Donne_EtatThreadGravure(), ETAT_GRAVEUR_ERREUR) << "no disc question after it";
    EXPECT_EQ(moteur.Nombre("Prepare"), 0);
    EXPECT_EQ(moteur.Nombre("Burn"), 0);
    EXPECT_FALSE(thread->Donne_bAutoriseGravure());
    EXPECT_GE(moteur.Nombre("UnlockMedium"), 1);
}

// The burn starts and fails at its end, so the status is STATUS_ECHEC_GRAVURE, not the
// STATUS_ECHEC_LANCEMENT of a burn that never began. The engine's reason reaches the operator
// behind a fixed prefix.
TEST_F(GraveurThreadTest, AFailedWriteEndsInTheErrorStateWithTheEnginesReason)
{
    moteur.etats = {BURNENGINE_STATE_WRITING};
    moteur.codeFin = BURNENGINE_ERR_WRITE;
    moteur.raison = "the recorder did not write the session: No space left on device";
    Grave();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    ASSERT_TRUE(Attend([&] { return moteur.Nombre("LockMedium") == 1; }));
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    thread->Affecte_ComportementGraveur(COMPORTEMENT_CONTINUE);
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_ERREUR));
    EXPECT_FALSE(graveur->Donne_bSuccesGravure());
    const CInfosGravure infos = thread->Donne_CopieInfosGravure();
    EXPECT_EQ(infos.Donne_CodeStatus(), CInfosGravure::STATUS_ECHEC_GRAVURE);
    EXPECT_EQ(infos.Donne_MessageErreur(),
              "Binary Magic error: the recorder did not write the session: No space left on device");
    Sleep(1000);
    EXPECT_EQ(thread->Donne_EtatThreadGravure(), ETAT_GRAVEUR_ERREUR);
}

// A thread waiting for an answer has to notice the stop by itself. If it did not, ExitThread could
// wait for an operator who never comes.
TEST_F(GraveurThreadTest, AThreadToldToStopWhileItWaitsForTheOperatorEnds)
{
    moteur.genre = 0;
    Grave();
    ASSERT_TRUE(AttendEtat(ETAT_GRAVEUR_DIALOGUE));
    const std::uint64_t debut = clock.nowMs();
    thread->ExitThread();
    // Tells TearDown that the thread has already been stopped.
    thread = nullptr;
    // The limit is one minute of virtual time, measured around ExitThread alone.
    EXPECT_LT(clock.nowMs() - debut, 60000u) << "no operator answered";
}

} // namespace
