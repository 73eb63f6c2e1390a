#include "CycleTestSupport.h"

#include "link/TrafficRecorder.h"
#include "runtime/Tracer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

namespace
{

std::vector<MSG> Messages(CycleSimule& c)
{
    return c.MessagesJusquA({0x8003, 0x8005, 0x8009, 0x800B});
}

// The carrier accepted, a prescan without DX pass whose documents are selected for the scan.
void Prescan(CycleSimule& c)
{
    ASSERT_TRUE(c.AttendPasseVue());
    c.Scanner().Affecte_Media(2); // no edge-code pass for a positive 135 film
    ASSERT_TRUE(c.Prescan());
    ASSERT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8001, 0x8007, 0x8003}));
    c.Scanner().Affecte_Resolution(2); // middle scan
}

} // namespace

TEST(CycleScannerThread, WhileIdleTheWorkerPingsEveryFiveSecondsAndAcceptsACarrierReadFiveTimes)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue());
    EXPECT_EQ(c.Scanner().Donne_PasseVueCourante()->Donne_Type(), 0);
    EXPECT_TRUE(ContientTrace(c.Textes(), "Inserting Gate 135"));
    EXPECT_EQ(c.Sim().State().acqInfo[0], 5); // the insertion sent the carrier's intensity record

    c.Sim().ClearReceived();
    CycleSimule::Attend(10050);
    EXPECT_EQ(Compte(c.Sim().ReceivedText(), "CTL 00 "), 2);

    c.Sim().InsertCarrier(scannersim::SimCarrier::Film120);
    CycleSimule::Attend(350); // removed at once, not yet accepted
    EXPECT_EQ(c.Scanner().Donne_PasseVueCourante(), nullptr);
    EXPECT_TRUE(ContientTrace(c.Textes(), "Removing Gate 135"));
    ASSERT_TRUE(c.AttendPasseVue());
    EXPECT_EQ(c.Scanner().Donne_PasseVueCourante()->Donne_Type(), 2);
}

// The host's thread reads the current carrier while the worker's watch replaces it. The reader takes no lock
// and shares nothing else with the worker, so that ThreadSanitizer (make tsan) sees the current carrier
// alone.
TEST(CycleScannerThread, TheHostReadsTheCurrentCarrierWhileTheWatchReplacesIt)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue());
    std::atomic<bool> fini{false};
    std::set<int> vus;
    std::thread lecteur(
        [&]
        {
            while (!fini.load(std::memory_order_relaxed))
            {
                if (const CPasseVue* passeVue = c.Scanner().Donne_PasseVueCourante())
                    vus.insert(passeVue->Donne_Type());
                std::this_thread::yield();
            }
        });
    const std::pair<scannersim::SimCarrier, int> passesVues[] = {{scannersim::SimCarrier::Film120, 2},
                                                                 {scannersim::SimCarrier::Aps, 1},
                                                                 {scannersim::SimCarrier::Film135, 0}};
    for (const auto& [passeVue, type] : passesVues)
    {
        c.Sim().InsertCarrier(passeVue);
        CycleSimule::Attend(350);
        ASSERT_TRUE(c.AttendPasseVue());
        EXPECT_EQ(c.Scanner().Donne_PasseVueCourante()->Donne_Type(), type);
    }
    fini.store(true, std::memory_order_relaxed);
    lecteur.join();
    // Whatever it caught between the changes was one of the carriers put in.
    for (const int type : vus)
        EXPECT_TRUE(type == 0 || type == 1 || type == 2) << type;
}

TEST(CycleScannerThread, APrescanThenAScanSendTheKnownGoodTrafficAndTheirMessagesInOrder)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue());
    c.Scanner().Affecte_Media(2);
    c.Trafic().Efface();
    ASSERT_TRUE(c.Prescan());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8001, 0x8007, 0x8003}));
    EXPECT_TRUE(testsupport::matches_golden_log(
        c.TraficCycle(), testsupport::golden_path("tq4400", "acquisition_prescan.log")));
    ASSERT_EQ(c.Scanner().Donne_NbDocuments(), 7);

    c.Scanner().Affecte_Resolution(2);
    c.Trafic().Efface();
    ASSERT_TRUE(c.Scanner().Scan());
    const std::vector<MSG> messages = Messages(c);
    EXPECT_EQ(Suite(messages), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    EXPECT_EQ(
        std::find_if(messages.rbegin(), messages.rend(), [](const MSG& m) { return m.message == 0x8008; })
            ->lParam,
        100);
    EXPECT_TRUE(testsupport::matches_golden_log(c.TraficCycle(),
                                                testsupport::golden_path("tq4400", "acquisition_scan.log")));
    // Every photo was saved before the end of the scan was posted; the motor runs outwards, last first.
    const std::vector<std::string> evenements = c.Essai().Evenements();
    std::vector<std::string> sauvees;
    for (const std::string& e : evenements)
        if (e.rfind("sauvee", 0) == 0)
            sauvees.push_back(e.substr(0, e.find(' ', 7)));
    EXPECT_EQ(sauvees, (std::vector<std::string>{"sauvee 6", "sauvee 4", "sauvee 2", "sauvee 0"}));
    EXPECT_FALSE(c.Travailleur().EstCycleEnCours());
}

namespace
{

// Writes a trace line "sent mode N" as each mode command has gone to the scanner, so the trace shows
// where every mode command falls among the traces of the worker.
class ModesTraces final : public stillimage::DeviceBackend
{
  public:
    explicit ModesTraces(std::shared_ptr<stillimage::DeviceBackend> interne) : m_Interne(std::move(interne))
    {
    }

    bool IsConnected() const override { return m_Interne->IsConnected(); }
    std::string LockPath() const override { return m_Interne->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        const stillimage::HRESULT resultat = m_Interne->Escape(function, in, inSize, out, outSize, returned);
        const std::string ligne = TrafficRecorder::Line(function, in, inSize, out, outSize, resultat);
        constexpr std::string_view MODE = "CTL 08 GEN_Control_Mode p1=";
        if (ligne.rfind(MODE, 0) == 0)
            TraceDebug(GetTracer(), "Essai", __FILE__, __LINE__, "sent mode %s",
                       ligne.substr(MODE.size(), ligne.find(' ', MODE.size()) - MODE.size()).c_str());
        return resultat;
    }

  private:
    std::shared_ptr<stillimage::DeviceBackend> m_Interne;
};

// The worker's mode traces and the mode commands sent, in the order the trace holds them.
std::vector<std::string> SuiteModes(const std::vector<std::string>& textes)
{
    std::vector<std::string> suite;
    for (const std::string& texte : textes)
    {
        const std::size_t mode = texte.find("ScanMode MODE_SCANNER_");
        const std::size_t envoi = texte.find("Essai sent mode ");
        if (mode != std::string::npos)
            suite.push_back(texte.substr(mode + 9));
        else if (envoi != std::string::npos)
            suite.push_back(texte.substr(envoi + 6));
    }
    return suite;
}

} // namespace

TEST(CycleScannerThread, TheStartModeOfACycleIsTracedBeforeItIsSentAndTheStandbyAfter)
{
    CycleSimule c("running", [](testsupport::InstalledScanners::Backend recorder)
                  { return std::make_shared<ModesTraces>(std::move(recorder)); });
    Prescan(c);
    ASSERT_TRUE(c.Scanner().Scan());
    ASSERT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    // The scanner object sets the mode of the cycle it prepares and calibrates, tracing after each
    // command; the worker's first step traces the mode before it sends it; the end of the cycle after.
    EXPECT_EQ(SuiteModes(c.Textes()),
              (std::vector<std::string>{
                  "sent mode 9", "MODE_SCANNER_DO_PRESCAN", "sent mode 7", "MODE_SCANNER_DO_CALIBRATION",
                  "MODE_SCANNER_DO_PRESCAN", "sent mode 9", "sent mode 3", "MODE_SCANNER_STANDBY",
                  "sent mode 10", "MODE_SCANNER_DO_SCAN", "sent mode 7", "MODE_SCANNER_DO_CALIBRATION",
                  "MODE_SCANNER_DO_SCAN", "sent mode 10", "sent mode 3", "MODE_SCANNER_STANDBY"}));
}

TEST(CycleScannerThread, ARecoverableOverflowStopsTheScanAndReadsTheBlockAgain)
{
    CycleSimule c;
    Prescan(c);
    c.Sim().SetPhotoMemory(1024 * 1024);
    c.Essai().surReInitialise = [&c] { c.Sim().SetPhotoMemory(0x10000000); };
    c.Trafic().Efface();
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    const std::vector<std::string> trafic = c.TraficCycle();
    EXPECT_EQ(Compte(trafic, "CTL 05 GEN_Control_ScanPhoto"), 5); // four blocks, the first twice
    EXPECT_EQ(Compte(trafic, "CTL 01 GEN_Control_StopScan"), 1);
    EXPECT_TRUE(ContientTrace(c.Textes(), "AttenteEtLectureDonnees() returned 32769"));
    int relances = 0;
    for (const std::string& e : c.Essai().Evenements())
        relances += e.rfind("relance 6 ", 0) == 0;
    EXPECT_EQ(relances, 1);
}

TEST(CycleScannerThread, PhotosHandedOverBeforeAnOverflowAreTreatedOnceAndReArmedOnlyOnceSaved)
{
    CycleSimule c;
    c.Essai().selection = {0, 1, 2};
    Prescan(c);
    c.Essai().delaiTraitementMs = 3000;
    // Once the block's first photo (the scan runs back: document 2) is handed over for treatment, the
    // scanner's memory overflows under the next one.
    c.Essai().surRemise = [&c](int index)
    {
        if (index == 2)
            c.Sim().SetPhotoMemory(0);
    };
    c.Essai().surReInitialise = [&c] { c.Sim().SetPhotoMemory(0x10000000); };
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    ASSERT_TRUE(ContientTrace(c.Textes(), "AttenteEtLectureDonnees() returned 32769"));
    std::vector<std::string> evenements2;
    for (const std::string& e : c.Essai().Evenements())
        if (e.find(" 2 @") != std::string::npos)
            evenements2.push_back(e.substr(0, e.find(' ')));
    // Read again with its block, the first photo is re-armed only once its treatment and saving are over,
    // and its data read again are dropped: it is treated and saved once.
    ASSERT_GE(evenements2.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(evenements2.begin(), evenements2.begin() + 3),
              (std::vector<std::string>{"traitee", "sauvee", "relance"}));
    EXPECT_EQ(std::count(evenements2.begin(), evenements2.end(), "traitee"), 1);
    EXPECT_EQ(std::count(evenements2.begin(), evenements2.end(), "sauvee"), 1);
}

TEST(CycleScannerThread, ABlockingReadErrorIsPostedAndEndsTheCycle)
{
    CycleSimule c;
    Prescan(c);
    c.Sim().FailReadChunk(3);
    ASSERT_TRUE(c.Scanner().Scan());
    const std::vector<MSG> messages = Messages(c);
    const std::vector<UINT> suite = Suite(messages);
    ASSERT_GE(suite.size(), 3u);
    EXPECT_EQ(suite.front(), 0x8004u);
    EXPECT_EQ((std::vector<UINT>(suite.end() - 2, suite.end())), (std::vector<UINT>{0x8006, 0x8009}));
    EXPECT_EQ(std::find(suite.begin(), suite.end(), 0x8005u), suite.end());
    const auto erreur =
        std::find_if(messages.begin(), messages.end(), [](const MSG& m) { return m.message == 0x8006; });
    EXPECT_EQ(erreur->wParam, 0xC002u);
    EXPECT_FALSE(c.Travailleur().EstCycleEnCours());
    // The next scan runs again from a clean state.
    c.Scanner().SetGS_Error(0, 0);
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
}

TEST(CycleScannerThread, FullQueuesHoldTheNextBlockUntilTheTreatmentCatchesUp)
{
    CycleSimule c;
    Prescan(c);
    c.Essai().delaiTraitementMs = 3000;
    ASSERT_TRUE(c.Scanner().Scan());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
    int preparations = 0;
    for (const std::string& t : c.Textes())
    {
        const auto p = t.find("PrepareDebutScan DonneNbPhotosASauver=");
        if (p == std::string::npos)
            continue;
        ++preparations;
        int aSauver = 0;
        int aTraiter = 0;
        std::sscanf(t.c_str() + p, "PrepareDebutScan DonneNbPhotosASauver=%d DonneNbPhotosATraiter=%d",
                    &aSauver, &aTraiter);
        EXPECT_LT(aTraiter, 2) << t;
        EXPECT_LT(aSauver, 2) << t;
    }
    EXPECT_EQ(preparations, 1 + 4);               // the prescan's block and the four of the scan
    EXPECT_EQ(c.Essai().Evenements().size(), 8u); // four treated, four saved
}

TEST(CycleScannerThread, AScannerPausedForASlowTreatmentResumesOnceTheQueuesDrainAndTheScanEnds)
{
    // Each photo ends well before its block's sweep, and the scanner stays paused for longer than the
    // worker's time-outs on the scanner's data and on a block's end.
    struct SCas
    {
        const char* nom;
        std::uint32_t octetsParPhoto;
        DWORD delaiTraitementMs;
    };
    const SCas cas[] = {
        // The scanner's memory holds less than a photo when it pauses: the next photo waits for data
        // until a treatment ends.
        {"a photo waits for data while the scanner is paused", SEssaiPhotos::LECTURE_MAX, 150'000},
        // It holds the block's last photos: the worker waits for the end of a block it paused, until all
        // but one of the block's photos are treated.
        {"the block's last photo ends while the scanner is paused", 16 * 1024, 30'000},
    };
    for (const SCas& k : cas)
    {
        SCOPED_TRACE(k.nom);
        CycleSimule c;
        c.Essai().selection = {0, 1, 2, 3, 4, 5, 6};
        Prescan(c);
        c.Scanner().Affecte_Resolution(1); // high scan: the scanner pauses once two photos wait
        c.Essai().octetsParPhoto = k.octetsParPhoto;
        c.Essai().delaiTraitementMs = k.delaiTraitementMs;
        c.Trafic().Efface();
        ASSERT_TRUE(c.Scanner().Scan());
        EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8004, 0x8007, 0x8005}));
        const std::vector<std::string> trafic = c.TraficCycle();
        const int pauses = Compte(trafic, "CTL 01 GEN_Control_PauseScan p1=1 p2=1");
        EXPECT_GE(pauses, 1);
        EXPECT_EQ(Compte(trafic, "CTL 01 GEN_Control_PauseScan p1=1 p2=0"), pauses);
        EXPECT_EQ(Compte(trafic, "CTL 01 GEN_Control_StopScan"), 0); // no block read again
        int traitees = 0;
        for (const std::string& e : c.Essai().Evenements())
            traitees += e.rfind("traitee ", 0) == 0;
        EXPECT_EQ(traitees, 7);
    }
}

TEST(CycleScannerThread, AnAbortDuringAScanEjectsTheFilmAndEndsWithoutTheEndMessage)
{
    CycleSimule c;
    Prescan(c);
    // The debug cycle winds the strip back instead of ejecting it: the simulator's motor shows that.
    c.Scanner().Donne_GestionDonnees()->Affecte_ModeDebug(MODE_DEBUG_CYCLE_PRESCAN_SCAN);
    ASSERT_TRUE(c.Scanner().Scan());
    std::vector<MSG> messages = c.MessagesJusquA({0x8007});
    ASSERT_TRUE(c.Scanner().AbortAndEject());
    const std::vector<MSG> suite = Messages(c);
    messages.insert(messages.end(), suite.begin(), suite.end());
    EXPECT_EQ(Suite(messages), (std::vector<UINT>{0x8004, 0x8007, 0x8009}));
    EXPECT_FALSE(c.Travailleur().EstCycleEnCours());
    EXPECT_LT(c.Sim().State().motorTarget, -1500);
    EXPECT_TRUE(ContientTrace(c.Textes(), "m_Manager.LampOffAndEjectFilm(bForced=true) done"));
}

TEST(CycleScannerThread, AnAbortDuringAScanWaitsForTheCarrierToRunTheFilmOut)
{
    CycleSimule c;
    Prescan(c);
    ASSERT_TRUE(c.Scanner().Scan());
    std::vector<MSG> messages = c.MessagesJusquA({0x8007});
    ASSERT_TRUE(c.Scanner().AbortAndEject());
    const std::vector<MSG> suite = Messages(c);
    messages.insert(messages.end(), suite.begin(), suite.end());
    EXPECT_EQ(Suite(messages), (std::vector<UINT>{0x8004, 0x8007, 0x8009}));
    EXPECT_FALSE(c.Travailleur().EstCycleEnCours());
    EXPECT_LT(c.Sim().State().motorTarget, -9000);
    EXPECT_FALSE(c.Sim().State().filmPresent);
    EXPECT_TRUE(ContientTrace(c.Textes(), "SIT_ETAPE_ATTENTE_ABORT"));
}

TEST(CycleScannerThread, AnAbortWhileIdleRunsTheAbortStepsWithoutAStartMessage)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue());
    c.Scanner().Donne_GestionDonnees()->Affecte_ModeDebug(MODE_DEBUG_CYCLE_PRESCAN_SCAN);
    ASSERT_TRUE(c.Scanner().AbortAndEject());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8009}));
    EXPECT_FALSE(c.Travailleur().EstCycleEnCours());
}

TEST(CycleScannerThread, ClosingTheScannerWhileIdleTakesAboutOnePoll)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue());
    const std::uint64_t debut = GetTickCount64();
    c.Ferme();
    EXPECT_LE(GetTickCount64() - debut, 2 * CScannerTq4400Thread::PERIODE_MS);
}

TEST(CycleScannerThread, ASetUpThatKeepsFailingWithoutAnErrorEndsTheCycleAfterItsRetries)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue());
    c.Scanner().Affecte_PasseVueCourante(nullptr); // the carrier watch does not run during a cycle
    ASSERT_TRUE(c.Travailleur().DemarreCycle());
    const std::vector<MSG> messages = Messages(c);
    ASSERT_GE(messages.size(), 2u);
    const auto debuts =
        std::count_if(messages.begin(), messages.end(), [](const MSG& m) { return m.message == 0x8001; });
    EXPECT_EQ(debuts, CScannerTq4400Thread::ESSAIS_INITIALISATION);
    const MSG& erreur = messages[messages.size() - 2];
    EXPECT_EQ(erreur.message, 0x8006u);
    EXPECT_EQ(erreur.wParam, 0xC00Fu);
    EXPECT_EQ(erreur.lParam, 4);
    EXPECT_EQ(messages.back().message, 0x8009u);
}

TEST(CycleScannerThread, AnEdgeCodeFilmRunsThePrePrescanTheDxPassAndThenThePrescan)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue()); // 135 negative: the edge code is read first
    ASSERT_TRUE(c.Prescan());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8001, 0x8007, 0x8002, 0x8001, 0x8007, 0x8003}));
    EXPECT_EQ(Compte(c.Trafic().Lignes(), "CTL 40 MT_Control_Position"), 1); // the film back to -1500
    EXPECT_TRUE(ContientTrace(c.Textes(), "MODE_SCANNER_DO_PRESCAN_DX"));
    EXPECT_FALSE(c.Scanner().EstCycleDxEnCours());
    EXPECT_EQ(c.Scanner().Donne_NbDocuments(), 7);
}

TEST(CycleScannerThread, TheServiceSettingsSkipTheDxPassAndKeepTheDebugMaskAcrossThePrescan)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue()); // 135 negative, whose edge code would be read first
    CGestionDonnees& donnees = *c.Scanner().Donne_GestionDonnees();
    donnees.Affecte_DetectionCodeBarrePrescan(false);
    const std::uint32_t masque = donnees.Donne_ModeDebug() | (1u << 23);
    donnees.Affecte_ModeDebug(masque);
    ASSERT_TRUE(c.Prescan());
    EXPECT_EQ(Suite(Messages(c)), (std::vector<UINT>{0x8001, 0x8007, 0x8003}));
    EXPECT_FALSE(donnees.EstCycleDx());
    EXPECT_EQ(donnees.Donne_ModeDebug(), masque);
    EXPECT_TRUE(donnees.EstModeDebug(1u << 23));
}

TEST(CycleScannerThread, ADxPassWhoseFilmMoveFailsEndsTheCycleWithAnError)
{
    CycleSimule c;
    ASSERT_TRUE(c.AttendPasseVue());
    c.Sim().FailCommand(0x1002, 0x40, CScannerTq4400Thread::ESSAIS_DX); // MT_Control_Position
    ASSERT_TRUE(c.Prescan());
    const std::vector<UINT> suite = Suite(Messages(c));
    ASSERT_GE(suite.size(), 2u);
    EXPECT_EQ((std::vector<UINT>(suite.end() - 2, suite.end())), (std::vector<UINT>{0x8006, 0x8009}));
    EXPECT_EQ(std::count(suite.begin(), suite.end(), 0x8002u), 0);
}
