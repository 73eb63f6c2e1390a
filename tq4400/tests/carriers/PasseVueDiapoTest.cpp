// The slide carrier on the simulator under the virtual clock: its zero searches, carriage and focus
// moves, the autofocus before a prescan, their traffic against known-good logs and their time limits.
#include "carriers/PasseVue.h"

#include "link/GoldenTraffic.h"
#include "platform/paths.h"
#include "scanner/CheminsDonnees.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ResultatCalibration.h"
#include "scanner/ScannerObjetTestSupport.h"
#include "testsupport/Files.h"

#include <scannersim/FilmProfile.h>
#include <stillimage/DeviceBackend.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace
{

using scannersim::SimCarrier;
using scannersim::SimMechanism;

// The motor position status. Scripting its answers lets a test dictate where the carriage seems to
// stop.
constexpr std::uint8_t STATUS_TOP_MOTEUR = 0x43;

// The scanner object on a simulated slide carrier holding one mounted slide, its traffic recorded.
class DiapoSimulee
{
  public:
    // The carrier and its film go in before the scanner object is created. The wrapper, empty by
    // default, lets a test put its own device layer between the driver and the simulator.
    explicit DiapoSimulee(int meilleurFocus = 140, const testsupport::InstalledScanners::Wrap& autour = {})
        : m_Trafic("running", autour)
    {
        scannersim::FilmProfile film = scannersim::DefaultFilm(SimCarrier::MountedSlide);
        film.bestFocus = meilleurFocus;
        m_Trafic.Sim().InsertCarrier(SimCarrier::MountedSlide);
        m_Trafic.Sim().LoadFilm(film);
        m_pScanner = std::make_unique<CScannerTq4400>(nullptr, GoldenTraffic::NOM);
        CGestionDonnees& gestion = *m_pScanner->Donne_GestionDonnees();
        // A calibrated line window over the carrier's gate, as the calibration leaves it.
        ResultatCalibration resultat = *gestion.Donne_ResultatCalibration(1);
        resultat.timings[0] = gestion.Donne_TimingsCCD(1, CTypeDiapo);
        resultat.gains[0] = gestion.Donne_GainsADC(1, CTypeDiapo);
        // The calibration result is edited as a copy, so it must be handed back for the change to
        // count. The autofocus takes its line window from entry 0 of resolution 1.
        gestion.Affecte_ResultatCalibration(1, resultat);
        // The set-up traffic is dropped from both records, so logs and counts start with the
        // test's own commands.
        m_Trafic.Efface();
        m_Trafic.Sim().ClearReceived();
    }

    static constexpr int CTypeDiapo = 3;

    CScannerTq4400& Scanner() { return *m_pScanner; }
    CPasseVueDiapo& Diapo()
    {
        return *dynamic_cast<CPasseVueDiapo*>(m_pScanner->Donne_GestionDonnees()->Donne_PasseVue(CTypeDiapo));
    }
    scannersim::SimScanner& Sim() { return m_Trafic.Sim(); }
    GoldenTraffic& Trafic() { return m_Trafic; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }
    // The simulator's motor target includes the coasting after a command, so this is where the
    // carriage came to rest, not the position it was sent to.
    int PositionChariot() { return Sim().State().motorTarget; }
    // Counts the lines received since the last ClearReceived that begin with the given text. A
    // short prefix takes in a whole family: "CTL A" counts A0, A2 and A3 alike.
    int Envois(const std::string& debut)
    {
        const auto lignes = Sim().ReceivedText();
        return static_cast<int>(std::count_if(lignes.begin(), lignes.end(),
                                              [&](const std::string& l) { return l.rfind(debut, 0) == 0; }));
    }

  private:
    // Members are built in this order and destroyed in reverse. The tracer, the data root and the
    // virtual clock are therefore in place before the scanner object exists and outlast it.
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    GoldenTraffic m_Trafic;
    std::unique_ptr<CScannerTq4400> m_pScanner;
};

// A carrier module that never marks a register answer valid.
class RegistresJamaisValides final : public stillimage::DeviceBackend
{
  public:
    explicit RegistresJamaisValides(std::shared_ptr<stillimage::DeviceBackend> scanner)
        : m_Scanner(std::move(scanner))
    {
    }
    bool IsConnected() const override { return m_Scanner->IsConnected(); }
    std::string LockPath() const override { return m_Scanner->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        // The request is passed on first, so the simulator still receives and counts it. Only the
        // answer is changed afterwards, and the successful result code is kept: the exchange works
        // but its content is never valid.
        const stillimage::HRESULT resultat = m_Scanner->Escape(function, in, inSize, out, outSize, returned);
        const auto* bloc = static_cast<const std::uint8_t*>(in);
        // Only the status request whose third byte is 0x10 is altered. The size checks come before
        // the request's third byte is read and before the answer's first byte, its valid mark, is
        // cleared.
        if (function == 0x1003 && inSize >= 3 && bloc[2] == 0x10 && outSize > 0)
            static_cast<std::uint8_t*>(out)[0] = 0;
        return resultat;
    }

  private:
    std::shared_ptr<stillimage::DeviceBackend> m_Scanner;
};

// Virtual milliseconds taken by an operation.
template <typename Operation> std::uint64_t Duree(Operation operation)
{
    // The tick count follows the virtual clock that DiapoSimulee installs, so limits of 10 or 20
    // seconds are measured without waiting for them.
    const std::uint64_t debut = GetTickCount64();
    operation();
    return GetTickCount64() - debut;
}

TEST(PasseVueDiapo, InsertionCalibrationAndEjectionSendTheKnownGoodSequences)
{
    DiapoSimulee d;
    d.Scanner().Affecte_Media(1);
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    EXPECT_EQ(d.Scanner().Donne_Media(), 2);
    EXPECT_EQ(d.PositionChariot(), 0);
    EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS), 0);
    EXPECT_TRUE(d.Trafic().Conforme("slide_insertion.log"));

    // Each phase starts from the mechanical state the previous one left, but its traffic is
    // cleared so that it is compared with its own log alone.
    d.Trafic().Efface();
    ASSERT_TRUE(d.Diapo().ActionBeforeCalibration());
    // The tolerance of 149 tops is the largest error that PreciseMoveTo itself accepts.
    EXPECT_NEAR(d.PositionChariot(), d.Diapo().Donne_PositionCalibration(), 149);
    EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS),
              CPasseVueDiapo::POSITION_AUTOFOCUS_CALIBRATION);
    ASSERT_TRUE(d.Diapo().ActionAfterCalibration());
    EXPECT_NEAR(d.PositionChariot(), d.Diapo().Donne_PositionChariotAutofocus(), 149);
    EXPECT_TRUE(d.Trafic().Conforme("slide_calibration.log"));

    d.Trafic().Efface();
    ASSERT_TRUE(d.Diapo().ActionEjection());
    EXPECT_EQ(d.PositionChariot(), 0);
    EXPECT_TRUE(d.Trafic().Conforme("slide_ejection.log"));
    EXPECT_EQ(d.Scanner().GetGS_Error(), 0);
}

TEST(PasseVueDiapo, ACommandFailingAtAStepOfTheInsertionStopsItThere)
{
    constexpr std::uint32_t CONTROLE = 0x1002;
    constexpr std::uint32_t STATUT = 0x1003;
    struct Cas
    {
        std::uint32_t fonction;
        std::uint8_t commande;
        const char* trace;
    };
    // The cases follow the insertion's steps. The same command number can appear under both
    // functions: control A0 starts the carriage search and status A0 asks whether it is done.
    for (const Cas& c : {Cas{STATUT, 0xA6, "DIA_Status_ZeroChariotInstanne() a échoué"},
                         Cas{CONTROLE, 0xA4, "DIA_Control_ConsigneAutofocus() failed"},
                         Cas{CONTROLE, 0xA2, "DIA_Control_PositionAutofocus() a échoué"},
                         Cas{STATUT, 0xA5, "DIA_Status_PositionAutofocus() a échoué"},
                         Cas{CONTROLE, 0xA0, "DIA_Control_ZeroChariot() a échoué"},
                         Cas{STATUT, 0xA0, "DIA_Status_ZeroChariot() a échoué"}})
    {
        DiapoSimulee d;
        d.Scanner().Affecte_Media(1);
        // Only this pair of function and command fails, so the steps before it go through and the
        // trace shows where the insertion stopped.
        d.Sim().FailCommand(c.fonction, c.commande);
        EXPECT_FALSE(d.Diapo().ActionInsertion()) << c.trace;
        EXPECT_TRUE(ContientTrace(d.Textes(), c.trace)) << c.trace;
        EXPECT_EQ(d.Scanner().GetGS_Error(), 0xC002) << c.trace;
        EXPECT_EQ(d.Scanner().Donne_Media(), 1) << c.trace;
    }
}

TEST(PasseVueDiapo, ACarriageAlreadyAtZeroEndsASearchNotForcedButNotAnInsertion)
{
    DiapoSimulee d;
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    d.Sim().ClearReceived();
    // The first insertion left the carriage at zero. A search that is not forced sees this and
    // sends no A0, whereas an insertion sends one even then.
    EXPECT_TRUE(d.Diapo().RechercheZeros(false));
    EXPECT_EQ(d.Envois("CTL A0"), 0);
    EXPECT_TRUE(ContientTrace(d.Textes(), "Zero chariot déja présent"));
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    EXPECT_EQ(d.Envois("CTL A0"), 1);
    // The number returned is not a success flag. The time limit test also gets 1 from a search
    // that timed out, and reads the outcome from the scanner's error.
    EXPECT_EQ(d.Diapo().RechercheZeroChariot(0), 1);
    EXPECT_EQ(d.Diapo().RechercheZeroChariot(2), 2);
}

TEST(PasseVueDiapo, AZeroNeverReachedEndsInTheTimeLimitsError)
{
    struct Cas
    {
        SimMechanism mecanisme;
        const char* trace;
    };
    for (const Cas& c : {Cas{SimMechanism::CarriageZero, "Timeout dans la recherche du zero chariot"},
                         Cas{SimMechanism::FocusMove, "Timeout dans la recherche du zero codeur"}})
    {
        DiapoSimulee d;
        // The scripted delay is far longer than the 10000 ms limit, so the search can end only by
        // timing out.
        d.Sim().ScriptMechanism(c.mecanisme, {{0, 3600000}});
        // Starting from true makes sure that the false checked below came from the insertion.
        bool resultat = true;
        const std::uint64_t duree = Duree([&] { resultat = d.Diapo().ActionInsertion(); });
        EXPECT_FALSE(resultat) << c.trace;
        EXPECT_GE(duree, 10000u);
        // The upper bound leaves one second for the steps and polls around the limit. It also
        // shows that two full limits are not waited one after the other.
        EXPECT_LT(duree, 11000u);
        EXPECT_EQ(d.Scanner().GetGS_Error(), CPasseVueDiapo::GS_ERREUR_TIMEOUT_DIAPO);
        EXPECT_EQ(d.Scanner().GetGS_Action(), CPasseVueDiapo::GS_ACTION_RETIRER_PASSE_VUE);
        EXPECT_TRUE(d.Diapo().EstErreurToleree(d.Scanner().GetGS_Error()));
        EXPECT_TRUE(ContientTrace(d.Textes(), c.trace));
        EXPECT_EQ(d.Envois("CTL A3"), 1) << c.trace; // the focus stopped
    }
    // The carriage zero alone has its own limit.
    DiapoSimulee d;
    d.Sim().ScriptMechanism(SimMechanism::CarriageZero, {{0, 3600000}});
    int reponse = 0;
    const std::uint64_t duree = Duree([&] { reponse = d.Diapo().RechercheZeroChariot(1); });
    EXPECT_EQ(reponse, 1);
    EXPECT_GE(duree, 10000u);
    EXPECT_LT(duree, 11000u);
    EXPECT_EQ(d.Scanner().GetGS_Error(), CPasseVueDiapo::GS_ERREUR_TIMEOUT_DIAPO);
}

TEST(PasseVueDiapo, CarriageMovesCompensateTheInertiaOnTheSideTheyComeFrom)
{
    DiapoSimulee d;
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    struct Cas
    {
        int cible;
        int commandee; // where the simulated carriage coasts from: the command
    };
    // Moving up commands the target minus the inertia, never below 0; moving back, plus it.
    for (const Cas& c :
         {Cas{5000, 4920}, Cas{300, 380}, Cas{6000, 5920}, Cas{40, 120}, Cas{-200, -120}, Cas{40, 0}})
    {
        const int avant = d.PositionChariot();
        ASSERT_TRUE(d.Diapo().PreciseMoveTo(c.cible)) << c.cible;
        // The coasting goes on in the direction of travel, and there is none when the command
        // equals the present position.
        const int coast = c.commandee == avant ? 0 : (c.commandee > avant ? 80 : -80);
        EXPECT_EQ(d.PositionChariot(), c.commandee + coast) << c.cible;
    }
    // Every move coasted the simulated 80 tops: the learnt inertia stays there.
    EXPECT_FLOAT_EQ(d.Diapo().Donne_InertieChariot(), 80.0f);
}

TEST(PasseVueDiapo, ACarriageStopping150FromTheTargetFailsWithTheCarriersTimeOut)
{
    // 149 is the last error accepted and 150 the first refused.
    for (int ecart : {149, 150})
    {
        DiapoSimulee d;
        // Start, the wait loop's read and the final read.
        d.Sim().ScriptStatus(STATUS_TOP_MOTEUR, {0, 1000 - 100, static_cast<std::uint32_t>(1000 - ecart)});
        // With 149 the carriage stops at 851 after a command of 920. The difference counts without
        // its sign, 69, and the inertia becomes (80 + 69) / 2 = 74.5. With 150 it becomes 75. The
        // inertia is learnt from the refused move too.
        EXPECT_EQ(d.Diapo().PreciseMoveTo(1000), ecart == 149) << ecart;
        EXPECT_EQ(d.Scanner().GetGS_Error(), ecart == 149 ? 0 : CPasseVueDiapo::GS_ERREUR_TIMEOUT_DIAPO);
        // Commanded 920, stopped at 1000 - ecart: the inertia moves halfway to that overrun.
        EXPECT_FLOAT_EQ(d.Diapo().Donne_InertieChariot(), (80.0f + static_cast<float>(ecart - 80)) / 2)
            << ecart;
    }
    // A carriage that never gets there stops at the limit.
    DiapoSimulee d;
    // Every scripted answer is 0, so the carriage seems never to leave its start and only the
    // 20000 ms limit ends the wait.
    d.Sim().ScriptStatus(STATUS_TOP_MOTEUR, std::vector<std::uint32_t>(400, 0));
    bool resultat = true;
    const std::uint64_t duree = Duree([&] { resultat = d.Diapo().PreciseMoveTo(3000); });
    EXPECT_FALSE(resultat);
    EXPECT_GE(duree, 20000u);
    EXPECT_LT(duree, 21000u);
    EXPECT_TRUE(ContientTrace(d.Textes(), "Timeout dans le postionnement"));
    EXPECT_EQ(d.Scanner().GetGS_Error(), CPasseVueDiapo::GS_ERREUR_TIMEOUT_DIAPO);
}

TEST(PasseVueDiapo, AShortFocusMoveForwardOvershootsThenComesBack)
{
    DiapoSimulee d;
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    ASSERT_TRUE(d.Diapo().PositionneAutofocus(100, true));
    ASSERT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS), 100);
    // Dropping the traffic of the move to 100 leaves only the second move in the counts.
    d.Sim().ClearReceived();
    ASSERT_TRUE(d.Diapo().PositionneAutofocus(110, true));
    // 110 + 2 x 10 first, then 110 less the inertia once round.
    EXPECT_EQ(d.Envois("CTL A2 p1=130"), 1);
    // The final approach is commanded 10 short, at 100, and the focus coasts the last 10 counts to
    // 110.
    EXPECT_EQ(d.Envois("CTL A2 p1=100"), 1);
    EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS), 110);
    EXPECT_FLOAT_EQ(d.Diapo().Donne_InertieAutofocus(), 10.0f);
    // Near the top of the encoder the overshoot wraps round rather than sending 260.
    ASSERT_TRUE(d.Diapo().PositionneAutofocus(240, true));
    d.Sim().ClearReceived();
    ASSERT_TRUE(d.Diapo().PositionneAutofocus(245, true));
    // The encoder has 250 counts to a turn: 245 + 2 x 10 = 265, sent as 265 - 250 = 15.
    EXPECT_EQ(d.Envois("CTL A2 p1=15"), 1);
    EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS), 245);
}

TEST(PasseVueDiapo, ARegisterNeverAnsweredIsAskedTenTimesThenGivesMinusOne)
{
    DiapoSimulee d(
        140,
        [](testsupport::InstalledScanners::Backend device) -> testsupport::InstalledScanners::Backend
        { return std::make_shared<RegistresJamaisValides>(std::move(device)); });
    int valeur = 0;
    const std::uint64_t duree =
        Duree([&] { valeur = d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS); });
    // A register holds one byte, so -1 cannot be mistaken for a value read from it.
    EXPECT_EQ(valeur, -1);
    EXPECT_EQ(d.Envois("CTL 11"), 10);
    // Ten requests of ten polls each, 10 ms apart, make 10 x 10 x 10 = 1000 ms.
    EXPECT_GE(duree, 1000u); // ten polls 10 ms apart per request
    EXPECT_LT(duree, 2000u);
    EXPECT_TRUE(ContientTrace(d.Textes(), "Registre SPI 0000000B : on redemande la lecture (iteration 10)"));
    EXPECT_TRUE(ContientTrace(d.Textes(), "Register SPI 0000000b : problème de lecture"));
    // Without its encoder the focus is not moved.
    d.Sim().ClearReceived();
    EXPECT_FALSE(d.Diapo().PositionneAutofocus(50, true));
    EXPECT_EQ(d.Envois("CTL A2"), 0);
}

// Unlike an answer that never becomes valid, an exchange that fails is not repeated: the read
// gives up at the first request, and the focus move that depends on it fails too.
TEST(PasseVueDiapo, AFailedRegisterRequestGivesMinusOneAtOnce)
{
    DiapoSimulee d;
    d.Sim().Disconnect();
    EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS), -1);
    EXPECT_TRUE(ContientTrace(d.Textes(), "SPI_Control_LectureReg() failed"));
    EXPECT_FALSE(d.Diapo().PositionneAutofocus(50, true));
}

// Insertion, calibration and the prescan's autofocus on a slide whose best focus is given.
bool PrepareEtFocalise(DiapoSimulee& d)
{
    // The chain keeps the order of a real slide and stops at the first action that fails, so the
    // prescan never starts on a carrier that is not prepared.
    return d.Diapo().ActionInsertion() && d.Diapo().ActionBeforeCalibration() &&
           d.Diapo().ActionAfterCalibration() && d.Diapo().ActionBeforePrescan();
}

// The baseline of the sharpness curve keeps the steepest fall of sharpness after its peak: on the
// simulator's wide, stepped peak that lies up to 15 counts past the best focus, never before it.
::testing::AssertionResult PresDuMeilleur(int position, int meilleur)
{
    // The distance is counted forward round the 250-count encoder. Position 5 for a best focus of
    // 245 gives (5 - 245 + 250) % 250 = 10 and passes, while 139 for 140 gives 249 and fails,
    // which is how a position before the peak is refused.
    const int ecart = (position - meilleur + 250) % 250;
    if (ecart <= 15)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << position << " is " << ecart << " counts past " << meilleur;
}

TEST(PasseVueDiapo, TheAutofocusMovesTheFocusToTheSlidesBestFocus)
{
    // Both parts of the sweep from 220: before the encoder's zero (230) and after it.
    for (int meilleur : {15, 60, 140, 230})
    {
        DiapoSimulee d(meilleur);
        ASSERT_TRUE(PrepareEtFocalise(d)) << meilleur;
        EXPECT_TRUE(PresDuMeilleur(d.Diapo().Donne_PositionAutofocusMesuree(), meilleur));
        EXPECT_EQ(d.Diapo().Donne_PositionAutofocus(), d.Diapo().Donne_PositionAutofocusMesuree());
        // The measured position, the position in use and the encoder must agree, so the focus has
        // really moved and not just been computed.
        EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS),
                  d.Diapo().Donne_PositionAutofocusMesuree())
            << meilleur;
        EXPECT_GT(d.Diapo().Donne_NetteteAutofocus(), 0);
    }
}

TEST(PasseVueDiapo, ARequestedFocusPositionIsUsedOnceAndTheMeasureStillTaken)
{
    DiapoSimulee d(140);
    ASSERT_TRUE(d.Diapo().Affecte_PositionAutofocus(70));
    ASSERT_TRUE(d.Diapo().ActionBeforeCalibration());
    ASSERT_TRUE(d.Diapo().ActionAfterCalibration());
    ASSERT_TRUE(d.Diapo().ActionBeforePrescan());
    EXPECT_TRUE(PresDuMeilleur(d.Diapo().Donne_PositionAutofocusMesuree(), 140));
    // The measurement still finds the film's best focus near 140, but the focus goes to the
    // requested 70.
    EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS), 70);
    // The request was used up by the first prescan, so this one moves the focus to the measured
    // position.
    ASSERT_TRUE(d.Diapo().ActionBeforePrescan());
    EXPECT_TRUE(PresDuMeilleur(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS), 140));
}

TEST(PasseVueDiapo, TheAutofocusWritesItsDebugFilesToTheDebugFolderOnlyWithItsBit)
{
    for (bool debug : {false, true})
    {
        DiapoSimulee d;
        d.Scanner().Donne_GestionDonnees()->Affecte_ModeDebug(debug ? CPasseVueDiapo::MODE_DEBUG_AUTOFOCUS
                                                                    : 0);
        ASSERT_TRUE(PrepareEtFocalise(d));
        const std::filesystem::path racine = platform::data_root();
        const std::filesystem::path dossier = CheminDonneesDriver("Debug");
        // With the debug bit the files must appear in the Debug folder; with or without it, none
        // may land in the data root or the working directory.
        for (const char* nom : {"test-af-rgb.txt", "test-af-x.txt", "test-af-y.txt", "test-af-yD.txt",
                                "test-af-yI.txt", "test-af-rgb.bmp"})
        {
            EXPECT_EQ(std::filesystem::exists(dossier / nom), debug) << nom;
            EXPECT_FALSE(std::filesystem::exists(racine / nom)) << nom;
            EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / nom)) << nom;
        }
        if (debug)
        {
            const auto lignes =
                testsupport::split_lines(testsupport::read_file((dossier / "test-af-rgb.txt").string()));
            EXPECT_EQ(lignes.size(), 1200u);
        }
    }
}

TEST(PasseVueDiapo, AnAutofocusThatNeverFinishesFailsThePrescanAtItsLimitWithoutMovingTheFocus)
{
    DiapoSimulee d;
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    ASSERT_TRUE(d.Diapo().ActionBeforeCalibration());
    // Scripted after the insertion and calibration moves, so that only the prescan's autofocus is
    // held up.
    d.Sim().ScriptMechanism(SimMechanism::Autofocus, {{1, 3600000}});
    d.Sim().ClearReceived();
    bool resultat = true;
    const std::uint64_t duree = Duree([&] { resultat = d.Diapo().ActionBeforePrescan(); });
    EXPECT_FALSE(resultat);
    // The lamp and filter are set first; the polling then stops at its limit.
    EXPECT_GE(duree, 20000u);
    EXPECT_LT(duree, 24000u);
    EXPECT_TRUE(ContientTrace(d.Textes(), "Autofocus : timeout"));
    EXPECT_EQ(d.Scanner().GetGS_Error(), CPasseVueDiapo::GS_ERREUR_TIMEOUT_DIAPO);
    EXPECT_EQ(d.Scanner().GetGS_Action(), CPasseVueDiapo::GS_ACTION_RETIRER_PASSE_VUE);
    // No focus move may follow a sweep that gave no result, so the focus stays where it was.
    EXPECT_EQ(d.Envois("CTL A2"), 0);
}

TEST(PasseVueDiapo, AnAutofocusImageWithoutALineFailsThePrescanWithTheImageDataError)
{
    DiapoSimulee d;
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    ASSERT_TRUE(d.Diapo().ActionBeforeCalibration());
    ASSERT_TRUE(d.Diapo().ActionAfterCalibration());
    // No calibrated line window: the sweep reads no pixel.
    CGestionDonnees& gestion = *d.Scanner().Donne_GestionDonnees();
    ResultatCalibration resultat = *gestion.Donne_ResultatCalibration(1);
    // A window that ends where it begins is zero pixels wide. The sweep still runs but brings back
    // an empty image, which gives 0xC011 and not the time limit error.
    resultat.timings[0].dwHBlankF = resultat.timings[0].dwHBlankD;
    gestion.Affecte_ResultatCalibration(1, resultat);
    d.Sim().ClearReceived();
    EXPECT_FALSE(d.Diapo().ActionBeforePrescan());
    EXPECT_TRUE(ContientTrace(d.Textes(), "Autofocus : image vide"));
    EXPECT_EQ(d.Scanner().GetGS_Error(), 0xC011);
    EXPECT_EQ(d.Envois("CTL A2"), 0);
}

TEST(PasseVueDiapo, WhileTheScannerForbidsItTheInsertionLeavesCarriageAndFocusAlone)
{
    DiapoSimulee d;
    EXPECT_TRUE(d.Scanner().EstInitDiapoAutorisee());
    d.Scanner().Affecte_Media(1);
    d.Scanner().Affecte_InitDiapoAutorisee(false);
    EXPECT_FALSE(d.Diapo().ActionInsertion());
    // The prefix takes in carriage and focus commands together, so nothing at all may have been
    // sent to the mechanism.
    EXPECT_EQ(d.Envois("CTL A"), 0);
    EXPECT_EQ(d.Scanner().Donne_Media(), 1);
    d.Scanner().Affecte_InitDiapoAutorisee(true);
    // The refusal leaves nothing behind: the same object inserts normally once the scanner allows
    // it.
    EXPECT_TRUE(d.Diapo().ActionInsertion());
    EXPECT_EQ(d.Envois("CTL A0"), 1);
    EXPECT_EQ(d.Scanner().Donne_Media(), 2);
}

TEST(PasseVueDiapo, CalibrationSwitchesInfraredDefectRemovalOffUntilThePrescanEnds)
{
    DiapoSimulee d;
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    d.Scanner().Affecte_UtiliseSpk(true);
    ASSERT_TRUE(d.Diapo().ActionBeforeCalibration());
    EXPECT_FALSE(d.Scanner().Donne_UtiliseSpk());
    // ActionAfterPrescan alone brings the setting back, so it has to follow a calibration even
    // though no prescan is run here.
    ASSERT_TRUE(d.Diapo().ActionAfterPrescan());
    EXPECT_TRUE(d.Scanner().Donne_UtiliseSpk());
    // The service program's own calibration acquisitions leave it alone.
    d.Scanner().Affecte_ModeCalibration(2);
    // In calibration mode 2 the same action leaves the setting on, so there is nothing to restore
    // afterwards.
    ASSERT_TRUE(d.Diapo().ActionBeforeCalibration());
    EXPECT_TRUE(d.Scanner().Donne_UtiliseSpk());
}

} // namespace

namespace
{

TEST(PasseVueDiapo, AnInfraredAutofocusWaitsFurtherOnAndClearsItsFlag)
{
    DiapoSimulee d(140);
    ASSERT_TRUE(d.Diapo().ActionInsertion());
    // The flag is set before the calibration because ActionAfterCalibration reads it to choose the
    // waiting position, 1500 tops beyond the colour one.
    d.Diapo().Affecte_AutofocusIR(1);
    ASSERT_TRUE(d.Diapo().ActionBeforeCalibration());
    ASSERT_TRUE(d.Diapo().ActionAfterCalibration());
    EXPECT_NEAR(d.PositionChariot(), d.Diapo().Donne_PositionChariotAutofocus() + 1500, 149);
    d.Sim().ClearReceived();
    ASSERT_TRUE(d.Diapo().ActionBeforePrescan());
    // One sweep serves the infrared autofocus, and the focus then goes to the measured position as
    // in colour.
    EXPECT_EQ(d.Envois("CTL A1"), 1);
    EXPECT_EQ(d.Diapo().LectureRegistreSPI(CPasseVueDiapo::REGISTRE_CODEUR_AUTOFOCUS),
              d.Diapo().Donne_PositionAutofocusMesuree());
    // The next calibration waits at the colour position again.
    ASSERT_TRUE(d.Diapo().ActionAfterCalibration());
    EXPECT_NEAR(d.PositionChariot(), d.Diapo().Donne_PositionChariotAutofocus(), 149);
}

} // namespace
