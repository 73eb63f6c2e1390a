// The host misbehaving during a scan: its window destroyed, a cancel at every step of the worker's cycle, two
// of its threads calling the driver on one handle.
#include "SweepSupport.h"

#include <algorithm>
#include <thread>

namespace
{

using namespace balayage;

constexpr std::uint64_t BUDGET_MS = 20 * 60 * 1000;
const std::vector<int32_t> PHOTOS = {0, 1, 2};

// A host that has prescanned the film and selected three photos, the scan resolution set.
class HotePret
{
  public:
    explicit HotePret(const testsupport::InstalledScanners::Wrap& enveloppe = {})
        : m_Hote(ProfilFilm135(), {}, enveloppe)
    {
        HoteZScan::Attend(1500);
        EXPECT_TRUE(RegleFilm(Handle(), m_Sortie.path()));
        EXPECT_TRUE(PrescanNormal(m_Hote.Fenetre(), Handle(), m_Gia));
        for (const int32_t i : PHOTOS)
            EXPECT_EQ(ZSCAN_set_selection_state(Handle(), i, ZSCANStateSelectedYes), ZSCAN_OK);
        EXPECT_EQ(ZSCAN_set_resolution(Handle(), ZSCANResolutionMiddleScan), ZSCAN_OK);
        HoteZScan::MessagesEnAttente(m_Hote.Fenetre());
    }

    HoteZScan& Hote() { return m_Hote; }
    ZSCAN_HANDLE Handle() const { return m_Hote.Handle(); }
    const std::filesystem::path& Sortie() const { return m_Sortie.path(); }
    const _GIAInterface& Gia() const { return m_Gia; }

    // Nothing but whole photos in the output folder.
    void VerifiePhotosEntieres()
    {
        for (const auto& [nom, octets] : Fichiers(Sortie()))
            EXPECT_TRUE(nom.ends_with(".jpg") && JpegEntier(octets)) << nom;
    }

  private:
    zscan::BuiltinAnalysis m_Analyse;
    _GIAInterface m_Gia = m_Analyse.Interface();
    HoteZScan m_Hote;
    testsupport::TempFolder m_Sortie{"hostfaults"};
};

// Whether a cycle's end waits in the window's queue (left there for the caller to read).
bool FinEnAttente(HWND fenetre)
{
    auto& fenetres = platform::WindowRegistry::instance();
    return fenetres.peek(fenetre, false, UM_SCAN_END, UM_SCAN_END) ||
           fenetres.peek(fenetre, false, UM_CYCLE_ABORTED, UM_CYCLE_ABORTED);
}

} // namespace

TEST(HostFaults, TheClientWindowDestroyedMidScanLosesTheMessagesAndTheScanStillSavesItsPhotos)
{
    HotePret pret;
    const HWND fenetre = platform::WindowRegistry::instance().create("ephemere");
    ASSERT_EQ(ZSCAN_set_msg_window(pret.Handle(), fenetre), ZSCAN_OK);
    ASSERT_EQ(ZSCAN_scan(pret.Handle()), ZSCAN_OK);
    ASSERT_FALSE(HoteZScan::MessagesJusquA(fenetre, {UM_PROGRESS}).empty());
    platform::WindowRegistry::instance().destroy(fenetre);

    // The scan goes on without a window: its photos appear one after the other.
    const std::uint64_t limite = GetTickCount64() + BUDGET_MS;
    while (Fichiers(pret.Sortie()).size() < PHOTOS.size() && GetTickCount64() < limite)
        HoteZScan::Attend(1000);
    EXPECT_EQ(Fichiers(pret.Sortie()).size(), PHOTOS.size());
    pret.VerifiePhotosEntieres();

    // Once the host sets a window again, the driver answers there.
    HoteZScan::Attend(5000);
    ASSERT_EQ(ZSCAN_set_msg_window(pret.Handle(), pret.Hote().Fenetre()), ZSCAN_OK);
    HoteZScan::MessagesEnAttente(pret.Hote().Fenetre());
    ASSERT_EQ(ZSCAN_scan(pret.Handle()), ZSCAN_OK);
    EXPECT_EQ(AttendFin(pret.Hote().Fenetre(), BUDGET_MS).fin, UM_SCAN_END);
}

// The cancel comes when the scan has made this many exchanges with the scanner: spread from the cycle's
// start to its end, it meets the worker in each of its steps. The scans follow one another on one prescan.
TEST(HostFaults, ACancelAtEveryStepOfTheScanEndsItWithTheAbortAndLeavesOnlyWholePhotos)
{
    std::shared_ptr<InjecteurPannes> injecteur;
    HotePret pret([&](testsupport::InstalledScanners::Backend b)
                  { return injecteur = std::make_shared<InjecteurPannes>(std::move(b)); });
    // The exchanges of a whole scan of the three photos.
    std::uint64_t debut = injecteur->Echanges();
    ASSERT_EQ(ZSCAN_scan(pret.Handle()), ZSCAN_OK);
    ASSERT_EQ(AttendFin(pret.Hote().Fenetre(), BUDGET_MS).fin, UM_SCAN_END);
    const std::uint64_t total = injecteur->Echanges() - debut;

    for (const double part : {0.0, 0.002, 0.01, 0.05, 0.2, 0.5, 0.8, 0.97})
    {
        const auto apres = static_cast<std::uint64_t>(part * static_cast<double>(total));
        SCOPED_TRACE("cancel after " + std::to_string(apres) + " of " + std::to_string(total) + " exchanges");
        HoteZScan::MessagesEnAttente(pret.Hote().Fenetre());
        debut = injecteur->Echanges();
        ASSERT_EQ(ZSCAN_scan(pret.Handle()), ZSCAN_OK);
        // A scan's status polls vary with how long its treatment takes: one that ends short of the count
        // gets the cancel at its end.
        const std::uint64_t limite = GetTickCount64() + BUDGET_MS;
        while (!injecteur->AttendEchanges(debut + apres, 1000) && !FinEnAttente(pret.Hote().Fenetre()) &&
               GetTickCount64() < limite)
        {
        }
        ASSERT_EQ(ZSCAN_cancel_current_cycle(pret.Handle()), ZSCAN_OK);
        const FinCycle fin = AttendFin(pret.Hote().Fenetre(), BUDGET_MS);
        EXPECT_TRUE(fin.fin == UM_CYCLE_ABORTED || fin.fin == UM_SCAN_END) << fin.fin;
        EXPECT_FALSE(fin.erreur.has_value());
        if (fin.fin == UM_SCAN_END)
        {
            // The cancel came after the last photo: an abort of its own follows.
            EXPECT_EQ(AttendFin(pret.Hote().Fenetre(), BUDGET_MS).fin, UM_CYCLE_ABORTED);
        }
        pret.VerifiePhotosEntieres();
        // The driver takes the next scan.
        HoteZScan::MessagesEnAttente(pret.Hote().Fenetre());
        ASSERT_EQ(ZSCAN_scan(pret.Handle()), ZSCAN_OK);
        EXPECT_EQ(AttendFin(pret.Hote().Fenetre(), BUDGET_MS).fin, UM_SCAN_END);
    }
}

TEST(HostFaults, TwoThreadsStartingAScanOnOneHandleGetOneCycleAndOneRefusal)
{
    HotePret pret;
    for (int essai = 0; essai < 3; ++essai)
    {
        SCOPED_TRACE(essai);
        std::atomic<int> prets{0};
        int32_t codes[2] = {-1, -1};
        auto appel = [&](int i)
        {
            ++prets;
            while (prets.load() < 2)
            {
            }
            codes[i] = ZSCAN_scan(pret.Handle());
        };
        std::thread a(appel, 0);
        std::thread b(appel, 1);
        a.join();
        b.join();
        EXPECT_EQ(std::count(std::begin(codes), std::end(codes), ZSCAN_OK), 1) << "exactly one cycle starts";
        EXPECT_EQ(std::count(std::begin(codes), std::end(codes), ZSCAN_ERR_SCAN_REFUSED), 1);
        // While it runs, the other thread reads what it likes.
        int32_t nb = 0;
        EXPECT_EQ(ZSCAN_get_document_count(pret.Handle(), &nb), ZSCAN_OK);
        EXPECT_GT(nb, 0);
        const FinCycle fin = AttendFin(pret.Hote().Fenetre(), BUDGET_MS);
        EXPECT_EQ(fin.fin, UM_SCAN_END);
        EXPECT_FALSE(AttendFin(pret.Hote().Fenetre(), 10000).fin) << "one cycle only";
        pret.VerifiePhotosEntieres();
    }
}
