/*
 * Runs a scanner driver's prescan against a simulated device under a virtual clock and lets a test
 * look at what came out. A test loads a film, starts the prescan, then drains the messages posted
 * to the client window, whose end code tells how it went. On the way, traffic to the device passes
 * through a recorder, and the analysis callbacks note what the driver hands them. The fixture owns
 * the whole chain, so the order in which its members are built and torn down matters.
 */
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ClientTestSupport.h"
#include "acquisition/FabriquePhotos.h"
#include "acquisition/ManagerDonneesPhoto.h"
#include "acquisition/ScannerThread.h"
#include "calibration/ScannerTq4400Calibration.h"
#include "carriers/PasseVue.h"
#include "link/GoldenTraffic.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/virtual_clock.h"
#include "platform/window.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ParametresTestSupport.h"
#include "scanner/PhotoPrescan.h"
#include "scanner/ScannerTestSupport.h"
#include "scanner/ScannerTq4400.h"
#include "scannersim/FilmProfile.h"

// An analysis that accepts every photo and keeps the film's minimum density it was given.
struct SAnalyseAcceptante
{
    // Both fields are written through the context pointer of the callbacks, so they stay zero
    // until the driver opens a film.
    std::array<std::uint16_t, 3> dmin{};
    int nbImages = 0;

    static bool Ordre(void*, GIAOpenOrderParam*) { return true; }
    static bool OuvreFilm(void* contexte, GIAOpenFilmParam* param)
    {
        auto* analyse = static_cast<SAnalyseAcceptante*>(contexte);
        std::copy_n(param->wDMin, 3, analyse->dmin.begin());
        // Restarting the count here makes it cover the last film opened, not the sum of several
        // prescans.
        analyse->nbImages = 0;
        return true;
    }
    static bool FermeFilm(void*, GIACloseFilmParam*) { return true; }
    static bool AjouteImage(void* contexte, ALGImage*, GIAAddImageParam*)
    {
        ++static_cast<SAnalyseAcceptante*>(contexte)->nbImages;
        return true;
    }
    static bool Analyse(void*, GIAProcessAnalysis*) { return true; }
    static bool Photo(void*, int, GIAPhotoInfo* info)
    {
        *info = GIAPhotoInfo{};
        return true;
    }
    static bool Info(void*, GIAAnalysisInfo* info)
    {
        *info = GIAAnalysisInfo{};
        return true;
    }

    // The table returned carries a raw pointer to this object, which the callbacks cast back. The
    // object must therefore stay at the same address for as long as the driver may call them.
    _GIAInterface Interface()
    {
        _GIAInterface interface {
        };
        interface.pContext = this;
        interface.cbOpenOrder = &Ordre;
        interface.cbOpenFilm = &OuvreFilm;
        interface.cbCloseFilm = &FermeFilm;
        interface.cbAddImage = &AjouteImage;
        interface.cbProcessAnalysis = &Analyse;
        interface.cbGetAnalysedPhotoInfo = &Photo;
        interface.cbGetAnalysisInfo = &Info;
        return interface;
    }
};

// The simulated scanner of the prescans: its carrier window as wide as the shipped 135 picture
// (the default one is narrower), the traffic recorded in front of it.
class TraficPrescan
{
  public:
    TraficPrescan()
        : m_Scanners(
              {Profil()},
              [&](testsupport::InstalledScanners::Backend device) -> testsupport::InstalledScanners::Backend
              {
                  // The recorder takes over the device and is handed back in its place, while a
                  // shared reference stays here so that the lines can be read or cleared during
                  // the run. Were the callback run again, the member would follow the newest
                  // recorder.
                  m_Enregistreur = std::make_shared<TrafficRecorder>(std::move(device));
                  return m_Enregistreur;
              })
    {
    }

    // Static because the constructor calls it in its initializer list, before any member exists.
    static scannersim::SimProfile Profil()
    {
        scannersim::SimProfile profil = testsupport::sim_profile("running");
        profil.filmWindowFirst = 1300;
        profil.filmWindowLast = 4400;
        return profil;
    }

    scannersim::SimScanner& Sim() const { return *m_Scanners.scanner(0); }
    std::vector<std::string> Lignes() const { return m_Enregistreur->Lines(); }
    void Efface() const { m_Enregistreur->Clear(); }

  private:
    // Must stay declared before m_Scanners, whose callback assigns it. In the other order, a
    // callback run during that construction would have its pointer wiped by this member's own
    // initialization.
    std::shared_ptr<TrafficRecorder> m_Enregistreur;
    testsupport::InstalledScanners m_Scanners;
};

// The scanner object on a simulator under the virtual clock, its worker building the driver's own
// photo data, a client window and the traffic recorded.
class PrescanSimule
{
  public:
    // modeDebug: the constants file's debug word.
    explicit PrescanSimule(const char* modeDebug = "0x0")
    {
        // The constants are all written before the scanner is created further down, so it can't
        // start on values that lack them.
        platform::profile_write(m_Racine.Constantes(), "MODE_DEBUG", "DEBUG", modeDebug);
        // The nominal 135 photo of the prescans in their own units: 4032 tops and 2946 CCD pixels,
        // 8 of each a row and a column.
        for (const char* section : {"TAILLE_PHOTO_PrescanHR_135", "TAILLE_PHOTO_PrescanMR_135"})
        {
            // 4032 / 8 gives 504 rows, and 2946 / 8 = 368.25 is cut to 368 columns.
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO_LONGUEUR", "504");
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO_HAUTEUR", "368");
        }
        for (const char* section : {"TAILLE_PHOTO_PrescanHR_120", "TAILLE_PHOTO_PrescanMR_120"})
        {
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO_LONGUEUR", "784");
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO_HAUTEUR", "650");
        }
        for (const char* section : {"DECOUPAGE_PrescanHR_APS", "DECOUPAGE_PrescanMR_APS"})
        {
            // A picture and its gap make a pitch of 420 + 42 = 462 rows.
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO", "420");
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_INTERVUE", "42");
        }
        for (const char* section : {"TAILLE_PHOTO_PrescanHR_DIAPO", "TAILLE_PHOTO_PrescanMR_DIAPO"})
        {
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO_LONGUEUR", "476");
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO_HAUTEUR", "312");
        }
        for (const char* section : {"DECOUPAGE_PrescanHR_120", "DECOUPAGE_PrescanMR_120"})
        {
            // The same 784 as the 120 photo length written above; change the two together.
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_PHOTO", "784");
            platform::profile_write(m_Racine.Constantes(), section, "TAILLE_INTERVUE", "84");
        }
        SServicesScanner services;
        services.travailleur = [this](CScannerTq4400& scanner)
        {
            auto travailleur = std::make_unique<CScannerTq4400Thread>(scanner, &FabriquePhotosTq4400);
            // The raw pointer is taken before ownership moves to the scanner. It gives access to
            // the worker's manager and is valid only while the scanner lives.
            m_pTravailleur = travailleur.get();
            return std::unique_ptr<ITravailleurScanner>(std::move(travailleur));
        };
        services.calibration = [](CScannerTq4400& scanner) {
            return std::unique_ptr<ICalibrationScanner>(
                std::make_unique<CScannerTq4400Calibration>(&scanner));
        };
        m_pScanner = std::make_unique<CScannerTq4400>(m_Fenetre, GoldenTraffic::NOM, std::move(services));
        m_pScanner->CTL_LampeVoltageMedia(true);
        // The interface points into m_Acceptante. That holds because this class can be neither
        // copied nor moved, its unique_ptr member and declared destructor ruling out both.
        m_Analyse = m_Acceptante.Interface();
    }
    ~PrescanSimule()
    {
        // The scanner was given the window handle, so it goes first; left to the members' own
        // destruction, it would outlive the window.
        m_pScanner.reset();
        platform::WindowRegistry::instance().destroy(m_Fenetre);
    }

    CScannerTq4400& Scanner() const { return *m_pScanner; }
    // Usable only once the scanner has called the worker factory, since the pointer is null until
    // then.
    CManagerDonneesPhoto& Manager() const { return m_pTravailleur->Donne_Manager(); }
    scannersim::SimScanner& Sim() const { return m_Trafic.Sim(); }
    TraficPrescan& Trafic() { return m_Trafic; }
    std::vector<std::string> Textes() { return TextesTrace(m_Tracer); }
    const RacineDonnees& Racine() const { return m_Racine; }
    const SAnalyseAcceptante& Analyse() const { return m_Acceptante; }

    // Loads a shipped film profile of data/sim into the carrier, then waits for the carrier.
    bool ChargeFilm(const std::string& nom)
    {
        scannersim::FilmProfile film;
        std::string erreur;
        if (!scannersim::LoadFilmProfile(DossierDonneesLivrees().parent_path() / "sim" / (nom + ".film"),
                                         film, erreur))
            return false;
        // The carrier is changed only when the film needs another one, and before the film is
        // loaded, so that the film goes into the right carrier.
        if (film.carrier != Sim().Film().carrier)
            Sim().InsertCarrier(film.carrier);
        Sim().LoadFilm(film);
        return AttendPasseVue();
    }

    bool AttendPasseVue()
    {
        // Polls up to 80 times, 100 ms apart, which is 8 s at most, and leaves early once the
        // scanner reports the carrier type of the simulator's film.
        for (int i = 0; i < 80; ++i)
        {
            const CPasseVue* passeVue = m_pScanner->Donne_PasseVueCourante();
            if (passeVue && static_cast<int>(passeVue->Donne_Type()) == TypeAttendu())
                break;
            Sleep(100);
        }
        Sleep(50);
        return m_pScanner->Donne_PasseVueCourante() != nullptr;
    }

    // True means that the prescan was accepted, not that it succeeded: a step failing later still
    // returns true here and shows up as 0x8006 among the messages.
    bool Prescan() { return m_pScanner->Prescan(&m_Analyse); }

    // The traffic of the prescan up to its last device operation, the strip's end; the worker's
    // idle passes may come in after it.
    std::vector<std::string> TraficCycle() const
    {
        std::vector<std::string> lignes = m_Trafic.Lignes();
        // Searching from the back finds the last such line, and rfind at position 0 tests for a
        // prefix. The base() of a reverse iterator is the element after the match, so the matching
        // line is kept: with five lines and the match at index 2, indexes 3 and 4 are erased.
        // Without a match all lines stay.
        const auto fin = std::find_if(lignes.rbegin(), lignes.rend(),
                                      [](const std::string& l)
                                      { return l.rfind("STA 48 MT_Status_TopMoteurFinPrescan ", 0) == 0; });
        if (fin != lignes.rend())
            lignes.erase(fin.base(), lignes.end());
        MasqueHorloge(lignes);
        return lignes;
    }

    // The messages posted until one of the ends arrives.
    std::vector<MSG> MessagesJusquA(std::initializer_list<UINT> fins)
    {
        return MessagesClientJusquA(m_Fenetre, fins);
    }
    // 0x8003 ends a good prescan and 0x8006 a failed one; the other two codes also stop the wait.
    std::vector<MSG> MessagesPrescan() { return MessagesJusquA({0x8003, 0x8006, 0x8009, 0x800B}); }

  private:
    // Maps the simulator's carrier to the number the driver's carrier type is compared with; 135
    // film falls to the default, 0.
    int TypeAttendu() const
    {
        switch (Sim().Film().carrier)
        {
        case scannersim::SimCarrier::Aps:
            return 1;
        case scannersim::SimCarrier::Film120:
            return 2;
        case scannersim::SimCarrier::MountedSlide:
            return 3;
        default:
            return 0;
        }
    }

    CurrentTestTracer m_Tracer;
    RacineDonnees m_Racine{true};
    platform::VirtualClock m_Horloge;
    // Refers to m_Horloge, so it has to be declared after it and is destroyed before it.
    platform::ScopedClock m_Installe{m_Horloge};
    platform::ClockParticipant m_Participant;
    HWND m_Fenetre = platform::WindowRegistry::instance().create("client");
    TraficPrescan m_Trafic;
    SAnalyseAcceptante m_Acceptante;
    _GIAInterface m_Analyse{};
    CScannerTq4400Thread* m_pTravailleur = nullptr;
    std::unique_ptr<CScannerTq4400> m_pScanner;
};

// Message numbers in order without progress, a run of transfers folded into one.
inline std::vector<UINT> SuiteMessages(const std::vector<MSG>& messages)
{
    std::vector<UINT> suite;
    // Progress (0x8008) is dropped before the comparison, so it doesn't split a run of transfers:
    // 8001, 8007, 8008, 8007, 8003 gives 8001, 8007, 8003. Only 0x8007 is folded; another message
    // posted twice in a row appears twice.
    for (const MSG& m : messages)
        if (m.message != 0x8008 && (suite.empty() || suite.back() != m.message || m.message != 0x8007))
            suite.push_back(m.message);
    return suite;
}
