#pragma once

#include "ScanBenchRoot.h"

#include "autobalance/AnalysisManager.h"
#include "interface/RegistreScanners.h"

#include "platform/clock.h"
#include "platform/window.h"

#include <scannersim/FilmProfile.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <vector>

// A page's scan road: the scanbench root with the scanner object on a simulated
// scanner holding a film and lent to the driver interface as the application
// lends it, the analysis manager of the root's analysis folders, and a window
// whose queue the test hands to the page.
class ScanFixture
{
  public:
    explicit ScanFixture(const char* film = "135-neg-24")
    {
        if (film)
            r.LoadFilm(film);
        Ouvre();
    }
    // A film the test made, a shipped one changed.
    explicit ScanFixture(const scannersim::FilmProfile& film)
    {
        r.Sim().LoadFilm(film);
        Ouvre();
    }
    ~ScanFixture()
    {
        analyse.UnInit();
        CRegistreScanners::Instance().Rend(Handle());
        scanner.reset();
        platform::WindowRegistry::instance().destroy(fenetre);
    }

    ZSCAN_HANDLE Handle() const { return reinterpret_cast<ZSCAN_HANDLE>(scanner.get()); }

    using Livraison = std::function<void(const MSG&)>;
    // Hands the window's messages to the page until one of the ends has been handed (true), or
    // a minute of virtual time went by without a message or ten minutes in all (false): the
    // page's own timers keep its queue busy.
    bool Jusqua(const Livraison& livre, std::initializer_list<UINT> fins)
    {
        const std::uint64_t limite = GetTickCount64() + 10 * 60 * 1000;
        while (GetTickCount64() < limite)
        {
            const auto message = platform::WindowRegistry::instance().get(fenetre, std::chrono::minutes(1));
            if (!message)
                return false;
            recus.push_back(message->message);
            livre(*message);
            for (UINT fin : fins)
                if (message->message == fin)
                    return true;
        }
        return false;
    }

  private:
    void Ouvre()
    {
        scanner = r.OpenScanner();
        CRegistreScanners::Instance().Emprunte(scanner.get());
        analyse.Init(r.File("Constantes/AnalysisParams"), r.File("Parametres/AnalysisParams"));
        analyse.GetGestionnaireAnalyse()->Start();
        // A page starts its acquisitions only once the scanner object has taken the carrier in.
        r.WaitCarrierGreeting();
    }

  public:
    ScanBenchRoot r;
    // The test thread takes part in the clock from the start: time waits while it sets up, hands the
    // page a notification or checks what came, rather than running on with the scanner's worker alone.
    platform::ClockParticipant participant;
    std::unique_ptr<CScannerTq4400> scanner;
    CAnalysisManager analyse;
    HWND fenetre = platform::WindowRegistry::instance().create("page");
    std::vector<UINT> recus;
};
