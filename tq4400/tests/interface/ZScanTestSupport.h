#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acquisition/ClientTestSupport.h"
#include "platform/profile.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"
#include "scanner/ParametresTestSupport.h"
#include "testsupport/InstalledScanners.h"
#include "tq4400/ZScan.h"

// A host of the driver interface: the shipped driver files under a root of the test's own, the virtual
// clock, one simulated scanner of the given profile, a client window, and the scanner opened through
// ZSCAN_enumerate_scanners and ZSCAN_open_scanner. enveloppe, when given, stands between the service and
// the simulator (a fault injector, say).
class HoteZScan
{
  public:
    using Preparation = std::function<void(const RacineDonnees&)>;

    // preparation, when given, changes the driver's files before the scanner is opened.
    explicit HoteZScan(scannersim::SimProfile profil = testsupport::sim_profile("running"),
                       const Preparation& preparation = {},
                       const testsupport::InstalledScanners::Wrap& enveloppe = {})
        : m_Scanners({std::move(profil)}, enveloppe)
    {
        if (preparation)
            preparation(m_Racine);
        ZSCANScannerInfo infos[4]{};
        int32_t nb = 0;
        EXPECT_EQ(ZSCAN_enumerate_scanners(4, infos, &nb), ZSCAN_OK);
        EXPECT_EQ(nb, 1);
        EXPECT_EQ(ZSCAN_open_scanner(infos[0].nId, m_Fenetre, &m_Handle), ZSCAN_OK);
    }
    ~HoteZScan()
    {
        Ferme();
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    ZSCAN_HANDLE Handle() const { return m_Handle; }
    HWND Fenetre() const { return m_Fenetre; }
    scannersim::SimScanner& Sim() const { return *m_Scanners.scanner(0); }
    const RacineDonnees& Racine() const { return m_Racine; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }
    void Ferme()
    {
        if (m_Handle)
        {
            EXPECT_EQ(ZSCAN_close_scanner(m_Handle), ZSCAN_OK);
        }
        m_Handle = nullptr;
    }

    // Lets the scanner's worker run for a while of virtual time.
    static void Attend(DWORD ms) { Sleep(ms); }

    // The messages posted to a window until one of the ends arrives.
    static std::vector<MSG> MessagesJusquA(HWND fenetre, std::initializer_list<UINT> fins)
    {
        return MessagesClientJusquA(fenetre, fins);
    }
    // The messages of one cycle, up to whichever way it ends.
    static std::vector<MSG> MessagesDuCycle(HWND fenetre)
    {
        return MessagesJusquA(fenetre,
                              {UM_PRESCAN_END, UM_SCAN_END, UM_CYCLE_ABORTED, UM_PRESCAN_END_MANUAL});
    }
    // The messages already waiting in a window's queue.
    static std::vector<MSG> MessagesEnAttente(HWND fenetre)
    {
        std::vector<MSG> messages;
        while (const auto message = platform::WindowRegistry::instance().peek(fenetre, true))
            messages.push_back(*message);
        return messages;
    }

  private:
    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    platform::ScopedClock m_Installe{m_Horloge};
    HWND m_Fenetre = platform::WindowRegistry::instance().create("client");
    testsupport::InstalledScanners m_Scanners;
    ZSCAN_HANDLE m_Handle = nullptr;
};

// The numbers of a cycle's messages in order, without the block reads and the progress.
inline std::vector<UINT> MessagesSansTransferts(const std::vector<MSG>& messages)
{
    std::vector<UINT> suite;
    for (const MSG& m : messages)
        if (m.message != UM_BLOCK_READ && m.message != UM_PROGRESS)
            suite.push_back(m.message);
    return suite;
}

inline scannersim::SimProfile ProfilSimule(const char* nom,
                                           void (*modifie)(scannersim::SimProfile&) = nullptr)
{
    scannersim::SimProfile profil = testsupport::sim_profile(nom);
    if (modifie)
        modifie(profil);
    return profil;
}

// A film of data/sim ("135-neg-24"...) in a carrier window wide enough for the shipped 135 windows.
inline scannersim::SimProfile ProfilFilm135(const std::string& film)
{
    scannersim::SimProfile profil = ProfilSimule("running",
                                                 [](scannersim::SimProfile& p)
                                                 {
                                                     p.filmWindowFirst = 1300;
                                                     p.filmWindowLast = 4400;
                                                     p.filmPresent = true;
                                                 });
    std::string erreur;
    EXPECT_TRUE(scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / (film + ".film"),
                                            profil.film, erreur))
        << erreur;
    return profil;
}

// The nominal 135 photo of the prescans in their own units, which the frame cutter looks for.
inline void PhotoPrescan135(const RacineDonnees& racine)
{
    for (const char* section : {"TAILLE_PHOTO_PrescanHR_135", "TAILLE_PHOTO_PrescanMR_135"})
    {
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO_LONGUEUR", "504");
        platform::profile_write(racine.Constantes(), section, "TAILLE_PHOTO_HAUTEUR", "368");
    }
    platform::profile_flush(racine.Constantes());
}
