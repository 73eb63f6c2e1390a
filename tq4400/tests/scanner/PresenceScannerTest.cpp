/*
 * Drives the scanner object against a simulated device to check carrier type, document type, film
 * and cartridge presence, eject, film threshold, model and standby. Tests script or break the
 * simulator's answers through Sim(), call Scanner(), then compare results, pending errors and the
 * commands received. CPasseVueDeTest replaces the carrier where film presence has to change from
 * one reading to the next.
 */
#include "ScannerObjetTestSupport.h"

#include "carriers/PasseVue.h"
#include "platform/handles.h"
#include "scanner/GestionDonnees.h"
#include "scanner/Lamp.h"

#include <gtest/gtest.h>

#include <deque>

namespace
{

// A carrier whose film presence answers follow a script (the last answer repeats).
class CPasseVueDeTest : public CPasseVue
{
  public:
    CPasseVueDeTest() : CPasseVue(nullptr, 0) {}
    int Donne_PresenceFilm(bool& present) override
    {
        present = reponses.front();
        // The last answer is never removed, so front() stays valid: true, true, false reads as
        // true, true, false, false and so on. A script put in by a test must therefore hold at
        // least one answer.
        if (reponses.size() > 1)
            reponses.pop_front();
        ++nbLectures;
        return 0;
    }
    std::deque<bool> reponses{true};
    int nbLectures = 0;
};

} // namespace

TEST(PresenceScanner, AForcedDocumentTypeNeedsNoScanner)
{
    ScannerSimule s;
    // Clears the traffic of the start-up, so the empty list at the end proves that the forced
    // types sent nothing.
    s.Sim().ClearReceived();
    s.Scanner().ForceTypeDocument(true, 3);
    EXPECT_EQ(s.Scanner().Donne_TypePasseVue(), 2);
    EXPECT_EQ(s.Scanner().Donne_TypeDocument(), 3);
    s.Scanner().ForceTypeDocument(true, 7);
    EXPECT_EQ(s.Scanner().Donne_TypePasseVue(), -1);
    EXPECT_TRUE(s.Sim().ReceivedText().empty());
}

TEST(PresenceScanner, CarrierTypeIsAskedAgainWhileTheScannerAnswersNone)
{
    ScannerSimule s;
    // Four answers of none and then type 1: the wait of 40 ms is spread over four repeats, 10 ms
    // apiece.
    s.Sim().ScriptStatus(0x32, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 1});
    const std::uint64_t debut = GetTickCount64();
    EXPECT_EQ(s.Scanner().Donne_TypePasseVue(), 1);
    EXPECT_EQ(GetTickCount64() - debut, 40u);
    int type = 9;
    // With none in all five answers the type becomes -1, yet the call returns 0: a missing carrier
    // is not an error. Starting from 9 shows that the result is written.
    s.Sim().ScriptStatus(0x32, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
    EXPECT_EQ(s.Scanner().Donne_TypePasseVueEtErreur(&type), 0);
    EXPECT_EQ(type, -1);
}

TEST(PresenceScanner, AFailedCarrierReadIsNoCarrier)
{
    ScannerSimule s;
    s.Sim().FailCommand(0x1003, 0x32, 1);
    EXPECT_EQ(s.Scanner().Donne_TypePasseVue(), -1);
    EXPECT_EQ(s.Scanner().GetGS_Error(), 0xC002);
    // The failure is armed again for the second call; there the failed read appears as document
    // type 0, not -1.
    s.Sim().FailCommand(0x1003, 0x32, 1);
    EXPECT_EQ(s.Scanner().Donne_TypeDocument(), 0);
}

TEST(PresenceScanner, FilmPresenceMustHoldOverThePeriod)
{
    ScannerSimule s;
    CPasseVueDeTest passeVue;
    s.Scanner().Affecte_PasseVueCourante(&passeVue);
    bool present = false;
    EXPECT_EQ(s.Scanner().Donne_PresenceFilmSurPeriode(&present, nullptr), 1);
    EXPECT_TRUE(present);

    // The first reading is the reference and the third differs from it, so the film did not hold:
    // the call returns 0 and present follows the change.
    passeVue.reponses = {true, true, false};
    EXPECT_EQ(s.Scanner().Donne_PresenceFilmSurPeriode(&present, nullptr), 0);
    EXPECT_FALSE(present);

    // The event is manual-reset and already signalled, so the wait ends at once. The result is 0
    // although the film was there, because the period was not completed.
    HANDLE arret = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    passeVue.reponses = {true};
    passeVue.nbLectures = 0;
    EXPECT_EQ(s.Scanner().Donne_PresenceFilmSurPeriode(&present, arret), 0);
    EXPECT_EQ(passeVue.nbLectures, 1); // only the reference
    CloseHandle(arret);
}

TEST(PresenceScanner, WithoutACarrierThePresenceIsThePendingError)
{
    ScannerSimule s;
    // Starts as true so that the check for false proves the call wrote it.
    bool present = true;
    EXPECT_EQ(s.Scanner().Donne_PresenceFilm(&present), 0);
    EXPECT_FALSE(present);
    s.Scanner().SetGS_Error(0xC00F, 0);
    EXPECT_EQ(s.Scanner().Donne_PresenceFilm(&present), 0xC00F);
}

TEST(PresenceScanner, ACartridgeIsReadFromTheStatusRecord)
{
    ScannerSimule s;
    s.Sim().InsertCarrier(scannersim::SimCarrier::Aps);
    s.Sim().SetCartridge(true);
    bool present = false;
    EXPECT_EQ(s.Scanner().Donne_PresenceCartouche(&present), 0);
    EXPECT_TRUE(present);
}

TEST(PresenceScanner, AbortAndEjectIsRefusedWhileTheScannerHoldsAnError)
{
    ScannerSimule s;
    // The error is raised before the call, and the abort count of 0 shows that the refusal comes
    // before the cycle is touched.
    s.Sim().RaiseHardwareError(0x4003, 2);
    EXPECT_FALSE(s.Scanner().AbortAndEject());
    EXPECT_EQ(s.Travailleur().nbAborts, 0);
    EXPECT_TRUE(ContientTrace(s.Textes(), "#ERR ScanTq4400 GetScannerErrorCorrected() returned 0"));
}

TEST(PresenceScanner, AbortAndEjectEjectsAndAbortsTheCycle)
{
    ScannerSimule s;
    s.Sim().ClearReceived();
    EXPECT_TRUE(s.Scanner().AbortAndEject());
    EXPECT_EQ(s.Travailleur().nbAborts, 1);
    bool ejection = false;
    // The eject command may be logged in either of two forms, so a match at the start or a
    // parameter set off by spaces is accepted.
    for (const auto& texte : s.Sim().ReceivedText())
        ejection =
            ejection || texte.rfind("CTL 01 p1=6", 0) == 0 || texte.find(" p1=6 ") != std::string::npos;
    EXPECT_TRUE(ejection) << ::testing::PrintToString(s.Sim().ReceivedText());
}

TEST(PresenceScanner, TheDetectionThresholdIsFourFifthsOfTheMeasuredLevel)
{
    ScannerSimule s;
    s.Sim().SetFilmPresent(true);
    int seuil = 0;
    ASSERT_TRUE(s.Scanner().MesureSeuilDetectionFilm(1, &seuil));
    // A reading of 200 gives 200 x 4 / 5 = 160. Argument 1 stores it as the APS threshold and must
    // leave the 135 one at 128.
    EXPECT_EQ(seuil, 160);
    EXPECT_EQ(s.Scanner().Donne_GestionDonnees()->Donne_SeuilDetectionFilmAps(), 160);
    EXPECT_EQ(s.Scanner().Donne_GestionDonnees()->Donne_SeuilDetectionFilm135(), 128);
}

TEST(PresenceScanner, ARegisterAnswerWithoutValueMeasuresNoThreshold)
{
    ScannerSimule s;
    // Without a carrier the carrier module's register answer holds no value.
    s.Sim().InsertCarrier(scannersim::SimCarrier::None);
    // An arbitrary start value: a failed measure must leave both the caller's variable and the
    // stored threshold as they were.
    int seuil = 77;
    EXPECT_FALSE(s.Scanner().MesureSeuilDetectionFilm(0, &seuil));
    EXPECT_EQ(seuil, 77);
    EXPECT_EQ(s.Scanner().Donne_GestionDonnees()->Donne_SeuilDetectionFilm135(), 128);
}

TEST(PresenceScanner, TheProModelNeedsMoreThanItsMemoryThreshold)
{
    struct Cas
    {
        const char* nom;
        std::uint32_t memoire;
        bool pro;
    };
    // The comparison is strict, so the first case sits on the limit and the second one above it.
    // The third has more memory but lacks the PRO name, so both conditions are needed.
    for (const Cas& c : {Cas{"TQ4400 PRO", 0x15900000, false}, Cas{"TQ4400 PRO", 0x15900001, true},
                         Cas{"TQ4400", 0x16000000, false}})
    {
        scannersim::SimProfile profil = testsupport::sim_profile("running");
        profil.name = c.nom;
        profil.photoMemory = c.memoire;
        ScannerSimule s(profil);
        // Starts as the opposite of the expected answer, so a call that left it unwritten would
        // fail.
        bool pro = !c.pro;
        EXPECT_TRUE(s.Scanner().EstModelePro(&pro));
        EXPECT_EQ(pro, c.pro) << c.nom << " " << std::hex << c.memoire;
    }
}

TEST(PresenceScanner, StandbySwitchesTheLampOff)
{
    ScannerSimule s;
    // The lamp is lit first; otherwise 0 millivolts afterwards would prove nothing.
    ASSERT_TRUE(s.Scanner().Lamp_Set(19000, false));
    EXPECT_TRUE(s.Scanner().ControlScanner());
    EXPECT_EQ(s.Scanner().Donne_Lampe()->Donne_Status().dwMillivolt, 0u);
}
