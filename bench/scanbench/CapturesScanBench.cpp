// What the diagnostic catches cost a scan: the scanner object on the simulator with a 36-exposure 135
// negative, prescan then the high-resolution scan of every frame found, with a diagnostic test
// registered as the scanner's client and its catches armed (each photo copied and turned after its
// exposure, each composed scan copied as it comes), and without any client. The catches run on the
// driver's treatment thread; the virtual clock makes the scanner's and the driver's waits cost nothing.

#include "../zscan/FilmRun.h"
#include "DiagBenchOutils.h"

#include "autobalance/AnalysisContext.h"
#include "autobalance/AnalysisManager.h"
#include "diag/DiagnosticManager.h"
#include "giainterface/GIAInterface.h"
#include "interface/ServicesScanner.h"
#include "scanner/ScannerTq4400.h"
#include "testsupport/InstalledScanners.h"

#include "platform/clock.h"
#include "platform/memory_message_box.h"
#include "platform/message_box.h"
#include "platform/scoped_install.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"

#include <scannersim/FilmProfile.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace
{

constexpr const char* FILM = "135-neg-36";
constexpr int TEST_NETTETE_135 = 35;
constexpr int RESOLUTION_HAUTE_PRESCAN = 3;
constexpr int RESOLUTION_HAUTE_SCAN = 1;
constexpr int TABLE_SCAN = 3;

// The scanner's notification that ends the wait: the one asked for, an error or the end of an abort.
std::optional<UINT> Attend(HWND fenetre, UINT attendue)
{
    for (int i = 0; i < 600000; ++i)
    {
        while (const std::optional<MSG> message = platform::WindowRegistry::instance().peek(fenetre, true))
            if (message->message == attendue || message->message == WM_APP + 6 ||
                message->message == WM_APP + 9)
                return message->message;
        platform::current_clock().sleep(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

// One prescan and scan of the film; false with the reason when the scan did not end.
bool PrescanEtScan(CScannerTq4400& scanner, CAnalysisManager& analyse, HWND fenetre, std::string& raison)
{
    _GIAInterface interfaceAnalyse{};
    analyse.GetAnalysisContext()->GetIAInterface(interfaceAnalyse);
    scanner.Affecte_Resolution(RESOLUTION_HAUTE_PRESCAN);
    if (!scanner.Prescan(&interfaceAnalyse))
    {
        raison = "prescan refused";
        return false;
    }
    if (Attend(fenetre, WM_APP + 3) != WM_APP + 3)
    {
        raison = "no prescan end";
        return false;
    }
    for (int photo = 0; photo < scanner.Donne_NbPhotosPrescan(); ++photo)
        scanner.Affecte_EtatSelection(photo, true);
    scanner.Affecte_Resolution(RESOLUTION_HAUTE_SCAN);
    if (!scanner.AttendFinCycleTravailleur() || !scanner.Scan())
    {
        raison = "scan refused";
        return false;
    }
    if (Attend(fenetre, WM_APP + 5) != WM_APP + 5)
    {
        raison = "no scan end";
        return false;
    }
    return true;
}

// Argument 1: the test's catches armed.
void BM_Scan36Catches(benchmark::State& state)
{
    const bool armees = state.range(0) != 0;
    state.SetLabel(armees ? "catches armed" : "no client");
    FilmRun run;
    platform::VirtualClock horloge;
    platform::ScopedClock installee(horloge);
    platform::MemoryMessageBox boites;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boitesInstallees(
        &boites);
    testsupport::InstalledScanners simulateurs({testsupport::sim_profile("running")});
    scannersim::FilmProfile film;
    std::string erreur;
    if (!scannersim::LoadFilmProfile(FilmRun::Film(FILM), film, erreur))
    {
        state.SkipWithError(erreur.c_str());
        return;
    }
    simulateurs.scanner(0)->LoadFilm(film);
    const HWND fenetre = platform::WindowRegistry::instance().create("catches bench");
    {
        CScannerTq4400 scanner(fenetre, simulateurs.scanner(0)->Profile().name.c_str(),
                               ServicesScannerTq4400());
        for (int i = 0; i < 300 && !scanner.Donne_PasseVueCourante(); ++i)
            platform::current_clock().sleep(std::chrono::milliseconds(100));
        CAnalysisManager analyse;
        analyse.Init((run.Root() / "Constantes" / "AnalysisParams").string(),
                     (run.Root() / "Parametres" / "AnalysisParams").string());
        analyse.GetGestionnaireAnalyse()->Start();
        SansOperateur operateur;
        auto manager = std::make_unique<CDiagnosticManager>(&scanner, operateur);
        CDiagnostic& test = *manager->Donne_Diagnostic(TEST_NETTETE_135);
        test.Affecte_CatchAfterAE(true);
        test.Affecte_CatchRawScanDib(true);
        scanner.Affecte_FormatNomImage(true, (run.Output() / "scan%04d.jpg").string().c_str());
        int photos = 0;
        double secondes = 0;
        for (auto _ : state)
        {
            scanner.Affecte_ScannerInterface(armees ? &test : nullptr);
            const auto debut = std::chrono::steady_clock::now();
            if (!PrescanEtScan(scanner, analyse, fenetre, erreur))
            {
                state.SkipWithError(erreur.c_str());
                break;
            }
            secondes += std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
            photos = scanner.Donne_NbPhotosPrescan();
            if (armees && test.GetPhoto(TABLE_SCAN, photos - 1) == nullptr)
                state.SkipWithError("the last photo never reached the catches");
        }
        state.counters["photos"] = photos;
        state.counters["s_per_photo"] = photos > 0 ? secondes / photos : 0.0;
        scanner.Affecte_ScannerInterface(nullptr);
        manager.reset();
        analyse.UnInit();
    }
    platform::WindowRegistry::instance().destroy(fenetre);
}
BENCHMARK(BM_Scan36Catches)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
