// Two simulated scanners opened by one host, prescanning and scanning at the same time: each scanner's
// road (worker, treatment and save threads, planar image, DSNU tables) is its own.
#include "ZScanTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "testsupport/Files.h"
#include "testsupport/TempFolder.h"
#include "zscan/BuiltinAnalysis.h"

namespace
{

namespace fs = std::filesystem;

const char* const FILMS[] = {"135-neg-24", "135-neg-36"};

// The nominal 135 photo of the prescans; the DSNU tables corrected on every negative, so that each scan
// composes with its scanner's tables.
void Prepare(const RacineDonnees& racine)
{
    PhotoPrescan135(racine);
    platform::profile_write(racine.Parametres(), "DSNU", "CORRECT_ALL", "1");
    platform::profile_flush(racine.Parametres());
}

// Holds each scan rendering until every scanner of the host is rendering one, so that all their
// treatment threads have composed their planes before any renders them. A scanner left alone (the other
// one late, or done) waits no longer than half a minute of the test's clock: a wait on the clock, so that
// time passes for the other scanners' mechanics meanwhile but never beyond its end, where a wait outside
// the clock let time run on to the host's ten-minute silence while this scanner still had its scan to end.
class RendezVous
{
  public:
    explicit RendezVous(int scanners) : m_Scanners(scanners) {}

    void Attend()
    {
        std::unique_lock verrou(m_Verrou);
        const int tour = m_Tour;
        if (++m_Arrives == m_Scanners)
        {
            m_Arrives = 0;
            ++m_Tour;
            platform::current_clock().noteSignal(&m_Condition);
            m_Condition.notify_all();
            return;
        }
        if (!platform::current_clock().waitFor(verrou, m_Condition, std::chrono::seconds(30),
                                               [&] { return m_Tour != tour; }))
            --m_Arrives; // gone alone: the next arrival starts a round of its own
    }

    // The analysis' scan rendering, behind the rendezvous.
    static bool RenduScan(void* contexte, int index, ALGImage* scan, GIAScanRenderParam* param,
                          ALGImage* sortie, GIAScanRenderInfo* info)
    {
        s_Courant->Attend();
        return s_RenduAnalyse(contexte, index, scan, param, sortie, info);
    }

    static inline RendezVous* s_Courant = nullptr;
    static inline GIA_cbRenderScan s_RenduAnalyse = nullptr;

  private:
    const int m_Scanners;
    std::mutex m_Verrou;
    std::condition_variable m_Condition;
    int m_Arrives = 0;
    int m_Tour = 0;
};

// One host with a simulated scanner per film, each opened through ZSCAN_* with a window, an analysis and
// an output folder of its own.
class Hote
{
  public:
    explicit Hote(const std::vector<std::string>& films) : m_Scanners(Profils(films))
    {
        Prepare(m_Racine);
        const std::size_t nombre = films.size();
        RendezVous::s_Courant = &m_RendezVous;
        ZSCANScannerInfo infos[4]{};
        int32_t nb = 0;
        EXPECT_EQ(ZSCAN_enumerate_scanners(4, infos, &nb), ZSCAN_OK);
        EXPECT_EQ(nb, static_cast<int32_t>(nombre));
        for (std::size_t i = 0; i < nombre && i < static_cast<std::size_t>(nb); ++i)
        {
            auto poste = std::make_unique<Poste>();
            poste->fenetre = platform::WindowRegistry::instance().create("client");
            EXPECT_EQ(ZSCAN_open_scanner(infos[i].nId, poste->fenetre, &poste->handle), ZSCAN_OK);
            m_Postes.push_back(std::move(poste));
        }
    }
    ~Hote()
    {
        for (const auto& poste : m_Postes)
        {
            if (poste->handle)
            {
                EXPECT_EQ(ZSCAN_close_scanner(poste->handle), ZSCAN_OK);
            }
            platform::WindowRegistry::instance().destroy(poste->fenetre);
        }
        RendezVous::s_Courant = nullptr;
    }

    // Every scanner prescans its film, then every one scans its first two documents, each step started
    // on all scanners before any end is waited for.
    void PrescanneEtScanne()
    {
        HoteZScan::Attend(1500);
        for (const auto& poste : m_Postes)
        {
            ASSERT_EQ(ZSCAN_set_resolution(poste->handle, ZSCANResolutionMiddlePrescan), ZSCAN_OK);
            ASSERT_EQ(ZSCAN_set_document_media(poste->handle, ZSCANDocMediaNeg), ZSCAN_OK);
            poste->record = poste->analyse.Interface();
            RendezVous::s_RenduAnalyse = poste->record.cbRenderScan;
            poste->record.cbRenderScan = &RendezVous::RenduScan;
            ASSERT_EQ(ZSCAN_prescan(poste->handle, &poste->record), ZSCAN_OK);
        }
        for (const auto& poste : m_Postes)
            ASSERT_EQ(HoteZScan::MessagesDuCycle(poste->fenetre).back().message, UM_PRESCAN_END);
        for (const auto& poste : m_Postes)
        {
            int32_t nb = 0;
            ASSERT_EQ(ZSCAN_get_document_count(poste->handle, &nb), ZSCAN_OK);
            ASSERT_GE(nb, 2);
            const std::string motif = (poste->sortie.path() / "scan%04d.jpg").string();
            ASSERT_EQ(ZSCAN_set_hr_output_formatstring(poste->handle, motif.c_str()), ZSCAN_OK);
            for (int32_t document : {0, 1})
                ASSERT_EQ(ZSCAN_set_selection_state(poste->handle, document, ZSCANStateSelectedYes),
                          ZSCAN_OK);
            ASSERT_EQ(ZSCAN_set_resolution(poste->handle, ZSCANResolutionMiddleScan), ZSCAN_OK);
        }
        for (const auto& poste : m_Postes)
            ASSERT_EQ(ZSCAN_scan(poste->handle), ZSCAN_OK);
        for (const auto& poste : m_Postes)
            ASSERT_EQ(HoteZScan::MessagesDuCycle(poste->fenetre).back().message, UM_SCAN_END);
    }

    // The JPEG files a scanner wrote, by name.
    std::map<std::string, std::string> Images(std::size_t scanner) const
    {
        std::map<std::string, std::string> images;
        for (const auto& entree : fs::directory_iterator(m_Postes.at(scanner)->sortie.path()))
            images[entree.path().filename().string()] = testsupport::read_file(entree.path().string());
        return images;
    }

  private:
    // One scanner per film, each on a port of its own.
    static std::vector<scannersim::SimProfile> Profils(const std::vector<std::string>& films)
    {
        std::vector<scannersim::SimProfile> profils;
        for (std::size_t i = 0; i < films.size(); ++i)
        {
            scannersim::SimProfile profil = ProfilFilm135(films[i]);
            profil.port = "USB00" + std::to_string(i + 1);
            profil.internalName = "QYX-TQ4400-SIM\\000" + std::to_string(i);
            profils.push_back(std::move(profil));
        }
        return profils;
    }

    struct Poste
    {
        HWND fenetre = nullptr;
        ZSCAN_HANDLE handle = nullptr;
        zscan::BuiltinAnalysis analyse;
        _GIAInterface record{};
        testsupport::TempFolder sortie{"tq_two_scanners"};
    };

    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    testsupport::InstalledScanners m_Scanners;
    RendezVous m_RendezVous{static_cast<int>(m_Scanners.size())};
    std::vector<std::unique_ptr<Poste>> m_Postes;
};

TEST(TwoScanners, EachScannerScansItsFilmIntoTheSameFilesAsALoneScannerDoes)
{
    std::vector<std::map<std::string, std::string>> seul;
    for (const char* film : FILMS)
    {
        Hote hote({film});
        ASSERT_NO_FATAL_FAILURE(hote.PrescanneEtScanne());
        seul.push_back(hote.Images(0));
        ASSERT_EQ(seul.back().size(), 2u) << film;
        for (const auto& [nom, octets] : seul.back())
            ASSERT_EQ(octets.substr(0, 2), "\xFF\xD8") << film << " " << nom;
    }
    ASSERT_NE(seul[0], seul[1]) << "the two films give different pictures";

    Hote hote({std::begin(FILMS), std::end(FILMS)});
    ASSERT_NO_FATAL_FAILURE(hote.PrescanneEtScanne());
    for (std::size_t scanner = 0; scanner < std::size(FILMS); ++scanner)
    {
        SCOPED_TRACE(FILMS[scanner]);
        const std::map<std::string, std::string> images = hote.Images(scanner);
        ASSERT_EQ(images.size(), seul[scanner].size());
        for (const auto& [nom, octets] : seul[scanner])
            EXPECT_TRUE(images.at(nom) == octets) << nom << " differs from the lone scanner's";
    }
}

} // namespace
