// A host that cancels, resets or closes while the worker ends a cycle: the cancel either cancels the
// cycle or finds it ended, and the driver always takes the next one.
#include "ZScanTestSupport.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/profile.h"
#include "scannersim/ReceivedBlock.h"
#include "stillimage/DeviceBackend.h"
#include "testsupport/JpegPicture.h"
#include "testsupport/TempFolder.h"
#include "zscan/BuiltinAnalysis.h"

namespace
{

constexpr std::uint64_t BUDGET_ANNULATION_MS = 20 * 60 * 1000;
// Motor steps of the prescan: the leader and the film's first frames.
constexpr const char* FENETRE_PRESCAN = "22000";
// The worker's return to standby: the last exchange of every cycle.
constexpr const char* RETOUR_REPOS = "CTL 08 GEN_Control_Mode p1=3";

// Stands between the service and the simulator: numbers the exchanges, keeps their commands, and runs
// the host's action on a thread of its own when the k-th one comes, while that exchange goes on.
class Declencheur : public stillimage::DeviceBackend
{
  public:
    explicit Declencheur(std::shared_ptr<stillimage::DeviceBackend> interne) : m_Interne(std::move(interne))
    {
    }
    ~Declencheur() override { Attend(); }

    void Arme(std::uint64_t k, std::function<void()> action)
    {
        std::lock_guard verrou(m_Mutex);
        m_K = k;
        m_Action = std::move(action);
    }
    // Lets the worker run until the action has started, then joins its thread.
    void AttendAction()
    {
        const std::uint64_t limite = GetTickCount64() + BUDGET_ANNULATION_MS;
        while (Arme() && GetTickCount64() < limite)
            HoteZScan::Attend(50);
        Attend();
    }
    bool Arme() const
    {
        std::lock_guard verrou(m_Mutex);
        return static_cast<bool>(m_Action);
    }
    // The action's thread, joined.
    void Attend()
    {
        std::thread fil;
        {
            std::lock_guard verrou(m_Mutex);
            fil = std::move(m_Fil);
        }
        // The action may wait on virtual time (a reset waits for the cycle's end): the host lets it pass.
        platform::ClockBlocked bloque;
        if (fil.joinable())
            fil.join();
    }
    std::uint64_t Echanges() const { return m_Echanges.load(); }
    std::vector<std::string> Commandes() const
    {
        std::lock_guard verrou(m_Mutex);
        return m_Commandes;
    }

    bool IsConnected() const override { return m_Interne->IsConnected(); }
    std::string LockPath() const override { return m_Interne->LockPath(); }
    stillimage::HRESULT Escape(std::uint32_t function, const void* in, std::uint32_t inSize, void* out,
                               std::uint32_t outSize, std::uint32_t* returned) override
    {
        {
            std::lock_guard verrou(m_Mutex);
            const std::uint64_t index = m_Echanges++;
            scannersim::ReceivedBlock bloc;
            bloc.function = function;
            const auto* octets = static_cast<const std::uint8_t*>(in);
            if (octets && inSize <= 64)
                bloc.block.assign(octets, octets + inSize);
            m_Commandes.push_back(bloc.Text());
            if (m_Action && index >= m_K)
                m_Fil = std::thread(std::exchange(m_Action, {}));
        }
        return m_Interne->Escape(function, in, inSize, out, outSize, returned);
    }

  private:
    std::shared_ptr<stillimage::DeviceBackend> m_Interne;
    mutable std::mutex m_Mutex;
    std::atomic<std::uint64_t> m_Echanges{0};
    std::uint64_t m_K = 0;
    std::function<void()> m_Action;
    std::thread m_Fil;
    std::vector<std::string> m_Commandes;
};

scannersim::SimProfile Film135()
{
    return ProfilSimule("running",
                        [](scannersim::SimProfile& p)
                        {
                            p.filmWindowFirst = 1300;
                            p.filmWindowLast = 4400;
                            p.filmPresent = true;
                        });
}

// The messages up to the end of one cycle, and that end (0 when none came in the budget).
std::pair<std::vector<MSG>, UINT> FinCycle(HWND fenetre)
{
    std::vector<MSG> messages;
    const std::uint64_t limite = GetTickCount64() + BUDGET_ANNULATION_MS;
    while (GetTickCount64() < limite)
    {
        const auto message =
            platform::WindowRegistry::instance().get(fenetre, std::chrono::milliseconds(1000));
        if (!message)
            continue;
        messages.push_back(*message);
        if (message->message == UM_PRESCAN_END || message->message == UM_SCAN_END ||
            message->message == UM_CYCLE_ABORTED || message->message == UM_PRESCAN_END_MANUAL)
            return {messages, message->message};
    }
    return {messages, 0};
}

bool AvecErreur(const std::vector<MSG>& messages)
{
    return std::any_of(messages.begin(), messages.end(),
                       [](const MSG& m) { return m.message == UM_GS_ERROR; });
}

// A host with the 135 film, its short prescan window, and the exchanges numbered.
class HoteAnnulation
{
  public:
    HoteAnnulation()
        : m_Hote(
              Film135(),
              [](const RacineDonnees& racine) {
                  platform::profile_write(racine.Constantes(), "PARAM_TAILLE_PrescanMR_135", "NBLIGNES",
                                          FENETRE_PRESCAN);
              },
              [this](testsupport::InstalledScanners::Backend b)
              { return m_Declencheur = std::make_shared<Declencheur>(std::move(b)); })
    {
        HoteZScan::Attend(1500);
        EXPECT_EQ(ZSCAN_reset_and_init(Handle()), ZSCAN_OK);
        HoteZScan::Attend(1500);
        EXPECT_EQ(ZSCAN_set_resolution(Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        EXPECT_EQ(ZSCAN_set_hr_output_formatstring(Handle(), (m_Sortie.path() / "photo_%02d.jpg").c_str()),
                  ZSCAN_OK);
        EXPECT_EQ(ZSCAN_set_document_size(Handle(), ZSCANDocType135, ZSCANDocSize24X36), ZSCAN_OK);
        HoteZScan::MessagesEnAttente(Fenetre());
    }

    ZSCAN_HANDLE Handle() const { return m_Hote.Handle(); }
    HWND Fenetre() const { return m_Hote.Fenetre(); }
    Declencheur& Echanges() { return *m_Declencheur; }
    HoteZScan& Hote() { return m_Hote; }

    int32_t Prescan() { return ZSCAN_prescan(Handle(), &m_Gia); }
    // A prescan that ends normally, with documents.
    bool PrescanNormal()
    {
        if (Prescan() != ZSCAN_OK)
            return false;
        const auto [messages, fin] = FinCycle(Fenetre());
        int32_t nb = 0;
        return fin == UM_PRESCAN_END && !AvecErreur(messages) &&
               ZSCAN_get_document_count(Handle(), &nb) == ZSCAN_OK && nb > 0;
    }
    // Scans the first documents at middle resolution (the prescan resolution is set back afterwards).
    int32_t Scan(int documents = 1)
    {
        for (int32_t i = 0; i < documents; ++i)
            if (ZSCAN_set_selection_state(Handle(), i, ZSCANStateSelectedYes) != ZSCAN_OK)
                return -1;
        if (ZSCAN_set_resolution(Handle(), ZSCANResolutionMiddleScan) != ZSCAN_OK)
            return -1;
        return ZSCAN_scan(Handle());
    }
    const std::filesystem::path& Sortie() const { return m_Sortie.path(); }

    // The exchanges of one whole cycle, from its start to the worker's return to standby.
    std::uint64_t EchangesDuCycle(const std::function<int32_t()>& demarre, UINT finAttendue)
    {
        const std::uint64_t debut = m_Declencheur->Echanges();
        EXPECT_EQ(demarre(), ZSCAN_OK);
        EXPECT_EQ(FinCycle(Fenetre()).second, finAttendue);
        const auto commandes = m_Declencheur->Commandes();
        std::uint64_t fin = commandes.size();
        for (std::uint64_t i = debut; i < commandes.size(); ++i)
            if (commandes[i].rfind(RETOUR_REPOS, 0) == 0)
                fin = i + 1;
        return fin - debut;
    }

  private:
    std::shared_ptr<Declencheur> m_Declencheur;
    HoteZScan m_Hote;
    // The host's own work holds virtual time as the driver's threads do: the worker's idle passes do not
    // run ahead while the host is slow to start its cycle, so the k-th exchange is the cycle's.
    platform::ClockParticipant m_Participant;
    testsupport::TempFolder m_Sortie{"annulation"};
    zscan::BuiltinAnalysis m_Analyse;
    _GIAInterface m_Gia = m_Analyse.Interface();
};

struct BalayageAnnulation
{
    const char* nom;
    bool scan;
};

class AnnulationFinDeCycle : public ::testing::TestWithParam<BalayageAnnulation>
{
};

// The cancel comes on its own thread as the k-th exchange of the cycle goes on, for every k among the
// cycle's last ones, the return to standby that ends it included, and a few after it. Either the cycle
// ends with the abort, or it ends normally and the cancel's own abort cycle follows; a prescan follows.
TEST_P(AnnulationFinDeCycle, ACancelAsTheCycleEndsLeavesTheDriverReadyForTheNextPrescan)
{
    HoteAnnulation hote;
    ASSERT_TRUE(hote.PrescanNormal());
    const bool scan = GetParam().scan;
    const auto demarre = [&] { return scan ? hote.Scan() : hote.Prescan(); };
    const UINT finNormale = scan ? UM_SCAN_END : UM_PRESCAN_END;
    const std::uint64_t total = hote.EchangesDuCycle(demarre, finNormale);
    ASSERT_GT(total, 40u);
    if (scan)
    {
        ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
    }
    ASSERT_TRUE(hote.PrescanNormal());

    for (std::uint64_t k = total - 20; k <= total + 3; ++k)
    {
        SCOPED_TRACE("cancel at exchange " + std::to_string(k) + " of " + std::to_string(total));
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        std::atomic<int32_t> code{-1};
        hote.Echanges().Arme(hote.Echanges().Echanges() + k,
                             [&code, h = hote.Handle()] { code = ZSCAN_cancel_current_cycle(h); });
        ASSERT_EQ(demarre(), ZSCAN_OK);
        const auto [messages, fin] = FinCycle(hote.Fenetre());
        hote.Echanges().AttendAction();
        EXPECT_FALSE(AvecErreur(messages));
        ASSERT_TRUE(fin == UM_CYCLE_ABORTED || fin == finNormale) << fin;
        if (code == ZSCAN_OK && fin == finNormale)
        {
            EXPECT_EQ(FinCycle(hote.Fenetre()).second, UM_CYCLE_ABORTED) << "the cancel's own abort";
        }
        if (code != ZSCAN_OK)
        {
            EXPECT_EQ(fin, finNormale) << "a refused cancel aborts nothing";
        }
        HoteZScan::Attend(500);
        for (const MSG& reste : HoteZScan::MessagesEnAttente(hote.Fenetre()))
        {
            std::ostringstream suite;
            for (const MSG& m : messages)
                suite << std::hex << m.message << " ";
            ADD_FAILURE() << "left pending after the cycle's end: message " << std::hex << reste.message
                          << " after " << suite.str() << " cancel answered " << code;
        }
        if (scan)
        {
            ASSERT_EQ(ZSCAN_set_resolution(hote.Handle(), ZSCANResolutionMiddlePrescan), ZSCAN_OK);
        }
        ASSERT_TRUE(hote.PrescanNormal());
    }
}

INSTANTIATE_TEST_SUITE_P(Cycles, AnnulationFinDeCycle,
                         ::testing::Values(BalayageAnnulation{"Prescan", false},
                                           BalayageAnnulation{"Scan", true}),
                         [](const auto& info) { return info.param.nom; });

// A host that cancels and resets (or closes, or turns the lamp off) in quick succession, at many moments
// of the prescan: the reset waits for the end of the cancelled cycle, whose last steps still use the lamp;
// the scanner is ready for a prescan after it.
struct SuiteAnnulation
{
    const char* nom;
    int operation; // 0 reset, 1 lamp control
};

class AnnulationPuis : public ::testing::TestWithParam<SuiteAnnulation>
{
};

TEST_P(AnnulationPuis, TheNextOperationWaitsForTheCancelledCycle)
{
    HoteAnnulation hote;
    ASSERT_TRUE(hote.PrescanNormal());
    const std::uint64_t total = hote.EchangesDuCycle([&] { return hote.Prescan(); }, UM_PRESCAN_END);
    for (const double part : {0.0, 0.01, 0.1, 0.3, 0.6, 0.9, 0.99})
    {
        const auto k = static_cast<std::uint64_t>(part * static_cast<double>(total));
        SCOPED_TRACE("at exchange " + std::to_string(k) + " of " + std::to_string(total));
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        std::atomic<int32_t> code{-1};
        const int operation = GetParam().operation;
        hote.Echanges().Arme(hote.Echanges().Echanges() + k,
                             [&code, operation, h = hote.Handle()]
                             {
                                 for (int i = 0; i < 3; ++i)
                                     ZSCAN_cancel_current_cycle(h);
                                 Sleep(10);
                                 code = operation == 0 ? ZSCAN_reset_and_init(h)
                                                       : ZSCAN_control_scanner(h, ZSCANControlStandby);
                             });
        // A cancel that comes first runs its own abort cycle, which refuses the prescan.
        const int32_t prescan = hote.Prescan();
        ASSERT_TRUE(prescan == ZSCAN_OK || prescan == ZSCAN_ERR_PRESCAN_REFUSED) << prescan;
        hote.Echanges().AttendAction();
        EXPECT_EQ(code, ZSCAN_OK);
        // The host waits for the cancelled cycle's end (the reset has waited for it already).
        for (UINT fin = 0; fin != UM_CYCLE_ABORTED;)
        {
            fin = FinCycle(hote.Fenetre()).second;
            ASSERT_NE(fin, 0u) << "the cancelled cycle never ended";
        }
        HoteZScan::Attend(3000);
        HoteZScan::MessagesEnAttente(hote.Fenetre());
        ASSERT_TRUE(hote.PrescanNormal());
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, AnnulationPuis,
                         ::testing::Values(SuiteAnnulation{"Reset", 0}, SuiteAnnulation{"LampControl", 1}),
                         [](const auto& info) { return info.param.nom; });

// The host cancels and gives up at once: the scanner is closed under the cancelled cycle, at several
// moments of a prescan.
TEST(AnnulationPuisFermeture, TheCloseStopsTheCancelledCycleCleanly)
{
    std::uint64_t total = 0;
    {
        HoteAnnulation hote;
        total = hote.EchangesDuCycle([&] { return hote.Prescan(); }, UM_PRESCAN_END);
    }
    for (const double part : {0.0, 0.05, 0.5, 0.95, 1.0})
    {
        const auto k = static_cast<std::uint64_t>(part * static_cast<double>(total));
        SCOPED_TRACE("at exchange " + std::to_string(k) + " of " + std::to_string(total));
        HoteAnnulation hote;
        std::atomic<bool> annule{false};
        hote.Echanges().Arme(hote.Echanges().Echanges() + k,
                             [&annule, h = hote.Handle()]
                             {
                                 ZSCAN_cancel_current_cycle(h);
                                 annule = true;
                             });
        // A cancel that comes first runs its own abort cycle, which refuses the prescan.
        const int32_t prescan = hote.Prescan();
        ASSERT_TRUE(prescan == ZSCAN_OK || prescan == ZSCAN_ERR_PRESCAN_REFUSED) << prescan;
        hote.Echanges().AttendAction();
        EXPECT_TRUE(annule);
        hote.Hote().Ferme();
    }
}

// A host that opens the scanner it already has open gets no second handle, even while the first one's link
// is closed (the scanner was off the bus for a moment): the first handle keeps the device, and its cancel
// ends its cycle instead of waiting for a device another handle holds.
TEST(AnnulationDeuxiemeOuverture, ASecondOpenOfTheOpenScannerIsRefusedAndTheFirstStillCancels)
{
    HoteAnnulation hote;
    hote.Hote().Sim().Disconnect();
    int32_t presence = 0;
    ZSCAN_get_film_presence(hote.Handle(), &presence);
    hote.Hote().Sim().Reconnect();
    ZSCANScannerInfo infos[2]{};
    int32_t nb = 0;
    ASSERT_EQ(ZSCAN_enumerate_scanners(2, infos, &nb), ZSCAN_OK);
    ASSERT_EQ(nb, 1);
    ZSCAN_HANDLE second = nullptr;
    EXPECT_EQ(ZSCAN_open_scanner(infos[0].nId, hote.Fenetre(), &second), ZSCAN_ERR_NO_SCANNER);
    EXPECT_EQ(second, nullptr);

    HoteZScan::Attend(1500);
    HoteZScan::MessagesEnAttente(hote.Fenetre());
    ASSERT_EQ(hote.Prescan(), ZSCAN_OK);
    HoteZScan::Attend(200);
    ASSERT_EQ(ZSCAN_cancel_current_cycle(hote.Handle()), ZSCAN_OK);
    EXPECT_EQ(FinCycle(hote.Fenetre()).second, UM_CYCLE_ABORTED);
    if (second)
    {
        EXPECT_EQ(ZSCAN_close_scanner(second), ZSCAN_OK);
    }
}

// The files of the photo folder with their bytes.
std::map<std::string, std::string> Fichiers(const std::filesystem::path& dossier)
{
    std::map<std::string, std::string> fichiers;
    std::error_code ec;
    for (const auto& entree : std::filesystem::directory_iterator(dossier, ec))
        fichiers[entree.path().filename().string()] = testsupport::read_file(entree.path());
    return fichiers;
}

// The host gives up while a scan of three photos treats and saves them: the close stops the worker, lets
// the treatment and saving threads finish or drop their photos, and frees them only then. Every JPEG left
// under its own name decodes, and the photos saved before the close are still there as they were.
TEST(FermetureEnCoursDeScan, TheCloseKeepsTheSavedPhotosAndLeavesNoBrokenOne)
{
    constexpr int DOCUMENTS = 3;
    std::uint64_t total = 0;
    {
        HoteAnnulation hote;
        ASSERT_TRUE(hote.PrescanNormal());
        total = hote.EchangesDuCycle([&] { return hote.Scan(DOCUMENTS); }, UM_SCAN_END);
        ASSERT_EQ(Fichiers(hote.Sortie()).size(), std::size_t(DOCUMENTS));
    }
    for (const double part : {0.1, 0.35, 0.6, 0.85, 0.98})
    {
        const auto k = static_cast<std::uint64_t>(part * static_cast<double>(total));
        SCOPED_TRACE("close at exchange " + std::to_string(k) + " of " + std::to_string(total));
        HoteAnnulation hote;
        ASSERT_TRUE(hote.PrescanNormal());
        std::map<std::string, std::string> avant;
        hote.Echanges().Arme(hote.Echanges().Echanges() + k,
                             [&avant, &hote] { avant = Fichiers(hote.Sortie()); });
        ASSERT_EQ(hote.Scan(DOCUMENTS), ZSCAN_OK);
        hote.Echanges().AttendAction();
        hote.Hote().Ferme();
        const auto apres = Fichiers(hote.Sortie());
        for (const auto& [nom, octets] : avant)
            if (nom.ends_with(".jpg"))
            {
                const auto garde = apres.find(nom);
                ASSERT_NE(garde, apres.end()) << nom << " saved before the close is gone";
                EXPECT_EQ(garde->second, octets) << nom;
            }
        for (const auto& [nom, octets] : apres)
        {
            EXPECT_TRUE(nom.ends_with(".jpg")) << "left behind: " << nom;
            if (nom.ends_with(".jpg"))
            {
                EXPECT_TRUE(testsupport::ReadPictureLevels((hote.Sortie() / nom).string()).has_value())
                    << nom;
            }
        }
    }
}

} // namespace
