#pragma once

#include "AnalyseBench.h"

#include "carriers/PasseVue.h"
#include "diag/DiagMedia.h"
#include "diag/OutilMesure.h"
#include "diag/TablesDiagnostic.h"
#include "scanner/ScannerTq4400.h"
#include "toolbase/Ini.h"

#include <scannersim/FilmProfile.h>
#include <scannersim/SimCcd.h>

#include "platform/clock.h"
#include "platform/memory_message_box.h"
#include "platform/message_pump.h"
#include "platform/seeded_random.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sweep
{

// The film of data/sim/ that stands for each test medium, by medium id: what the operator inserts when
// a test asks for it. "No" and "Any" need none.
inline const char* FilmDuMedia(int media)
{
    static const char* const FILMS[] = {
        nullptr,
        nullptr,
        "sharp-135",
        "135-focus",
        "135-bw-long",
        "135-bw-cal-36",
        "135-bw-cal",
        "135-bw-cal",
        "135-neg-24",
        "135-neg-24",
        "135-neg-24",
        "135-neg-36",
        "135-target-36",
        "135-scratch-test",
        "dx-135-bottom",
        "dx-135-top",
        "135-lin-sat-4",
        "135-surex-4",
        "sharp-aps",
        "aps-bw-long",
        "aps-bw-cal",
        "aps-15",
        "aps-15",
        "aps-25",
        "aps-40",
        "aps-25",
        "aps-scratch-test",
        "aps-chp-15-magnetic",
        "sharp-120",
        "120-bw-long",
        "120-bw-cal",
        "120-neg-12",
        "120-neg-12",
        "120-scratch-test",
        "slide-1",
        "slide-bw-cal",
        "slide-1",
    };
    return media >= 0 && media < static_cast<int>(std::size(FILMS)) ? FILMS[media] : nullptr;
}

// The carrier each start condition asks for (none for the conditions without carrier).
inline scannersim::SimCarrier PorteurDeCondition(int condition)
{
    switch (condition)
    {
    case CDiagnostic::CONDITION_PASSE_VUE_QUELCONQUE:
    case CDiagnostic::CONDITION_PASSE_VUE_135:
        return scannersim::SimCarrier::Film135;
    case CDiagnostic::CONDITION_PASSE_VUE_APS:
        return scannersim::SimCarrier::Aps;
    case CDiagnostic::CONDITION_PASSE_VUE_120:
        return scannersim::SimCarrier::Film120;
    case CDiagnostic::CONDITION_PASSE_VUE_DIAPO:
        return scannersim::SimCarrier::MountedSlide;
    default:
        return scannersim::SimCarrier::None;
    }
}

// The settings a technician writes for his test films, which the simulated films meet: the program's
// settings file (the films' target values and the reference cartridges' numbers). The diagnostic constants
// are the shipped file's, with no position learned yet in the diagnostic settings.
constexpr const char* REGLAGES_PROGRAMME =
    "[MEAN_FILM_ZONE]\nLEFT_X=60\nTOP_Y=50\nRIGHT_X=110\nBOTTOM_Y=100\n"
    "MAX_ITERATION=2\nFRAME_TO_ANALYSE=0\nRESOLUTION=1\n"
    "[135_TARGET_EXPECTED_VALUES]\nEXPECTED_SHARPMAX=100\nEXPECTED_DISTANCE=1000\n"
    "[APS_TARGET_EXPECTED_VALUES]\nEXPECTED_SHARPMAX=100\nEXPECTED_DISTANCE=1000\n"
    "[120_TARGET_EXPECTED_VALUES]\nEXPECTED_SHARPMAX=100\nEXPECTED_DISTANCE=1000\n"
    "[CHECK_APS_CHP]\nCARTRIDGE_1_FID1=45\nCARTRIDGE_1_FID2=678\n"
    "CARTRIDGE_2_FID1=123\nCARTRIDGE_2_FID2=456\n";
// The cartridge each of the shipped reference cartridges names in the medium asked: the two APS films of
// data/sim that carry print formats, one magnetic and one optical.
inline const char* FilmDeCartoucheChp(const std::string& media)
{
    if (media == "Reference 15 frames Magnetic")
        return "aps-chp-15-magnetic";
    if (media == "Reference 25 frames Optical")
        return "aps-chp-25-optical";
    return nullptr;
}
// The linearity target of the quantification, as the linearity film draws it: the origin and scale
// crosses 420 by 280 prescan pixels apart, the patches' rectangles (inside the film's, which are 8 pixels
// wider on each side) in prescan pixels from the origin cross, across growing downwards. Its one
// analysed frame carries code 3. The shipped constants hold the same.
constexpr const char* MIRE_LINEARITE =
    "MIRE_ORIGINE_X=0\nMIRE_ORIGINE_Y=0\nMIRE_ECHELLE_X=420\nMIRE_ECHELLE_Y=-280\n"
    "PRESCAN_ORIGINE_X=40\nPRESCAN_ORIGINE_Y=40\nPRESCAN_ECHELLE_X=460\nPRESCAN_ECHELLE_Y=320\n"
    "SEARCH_RECT_SIZE_X=40\nSEARCH_RECT_SIZE_Y=40\n"
    "MIRE_RED_LEFT_X=50\nMIRE_RED_TOP_Y=50\nMIRE_RED_RIGHT_X=114\nMIRE_RED_BOTTOM_Y=114\n"
    "MIRE_GREEN_LEFT_X=160\nMIRE_GREEN_TOP_Y=50\nMIRE_GREEN_RIGHT_X=224\nMIRE_GREEN_BOTTOM_Y=114\n"
    "MIRE_BLUE_LEFT_X=270\nMIRE_BLUE_TOP_Y=50\nMIRE_BLUE_RIGHT_X=334\nMIRE_BLUE_BOTTOM_Y=114\n"
    "MIRE_GREY_LEFT_X=160\nMIRE_GREY_TOP_Y=170\nMIRE_GREY_RIGHT_X=224\nMIRE_GREY_BOTTOM_Y=234\n"
    "FRAMES_TO_ANALYSE=1\nCODE_VUE_00=3\nMAX_ITERATION=2\nRESOLUTION=1\nASPK=0\n";

// A page whose log lines call back: the sweep watches the run as it logs.
class SweepPage : public RecordingDiagnosticInterface
{
  public:
    void AddLogLine(const char* line) override
    {
        RecordingDiagnosticInterface::AddLogLine(line);
        if (surLigne)
            surLigne();
    }
    void AddLogLineColour(int textColour, int background, const char* line) override
    {
        RecordingDiagnosticInterface::AddLogLineColour(textColour, background, line);
        if (surLigne)
            surLigne();
    }
    std::function<void()> surLigne;
    // Each run begins by resetting the display: a batch's sub-tests too.
    void ResetDisplay(bool keepLog) override
    {
        RecordingDiagnosticInterface::ResetDisplay(keepLog);
        if (surDebut)
            surDebut();
    }
    std::function<void()> surDebut;
};

// A message box whose answer the operator's script gives from the text and the buttons shown.
class SweepBox : public platform::MemoryMessageBox
{
  public:
    int show(std::string_view text, std::string_view caption, UINT type) override
    {
        const int premier = MemoryMessageBox::show(text, caption, type);
        return reponse ? reponse(std::string(text), type) : premier;
    }
    std::function<int(const std::string&, UINT)> reponse;
};

// The procedures that run until the operator stops them: the POC adjustment, the focus and camera spacer
// procedures (the operator turns the lens meanwhile), the RGB/IR ratio, the scan that never stops, the
// filter disk and the motor intensity cycling.
inline bool EstSansFin(int id)
{
    static constexpr int SANS_FIN[] = {13, 37, 40, 41, 42, 43, 289, 302, 303};
    return std::find(std::begin(SANS_FIN), std::end(SANS_FIN), id) != std::end(SANS_FIN);
}
// Virtual time a test may run before the operator counts it as hung and stops it; the endless ones are
// stopped after a few passes.
inline std::chrono::minutes Budget(int id)
{
    return EstSansFin(id) ? std::chrono::minutes(3) : std::chrono::minutes(20);
}

// How a run of one test ended.
struct SFin
{
    int etat = CDiagnostic::ETAT_INCONNU;
    std::string resultat;
    // The operator (the sweep) stopped it: it had run longer than its budget.
    bool arrete = false;
    std::vector<std::string> log;
    std::uint64_t dureeMs = 0;

    // The last lines of the page's log, for a failing row.
    std::string DernieresLignes(std::size_t n = 8) const
    {
        std::string texte;
        for (std::size_t i = log.size() > n ? log.size() - n : 0; i < log.size(); ++i)
            texte += "\n    | " + log[i];
        return texte;
    }
};

inline const char* NomEtat(int etat)
{
    static const char* const NOMS[] = {"Unknown", "Running", "Qualify", "Accepted", "Rejected", "Useless"};
    return etat >= 0 && etat < static_cast<int>(std::size(NOMS)) ? NOMS[etat] : "?";
}

// What the operator's hands do on the running test: stop it, accept it. On the engine by default;
// on a page of the program, its buttons.
struct SMains
{
    std::function<void(CDiagnostic&)> abandonne;
    std::function<void(CDiagnostic&)> accepte;
};

// The scanner object opened on the bench's simulator, once it has greeted the carrier the simulator
// holds: a test that checks its carrier at once finds it set up, as the operator finds the program
// ready before he runs a test. On a loaded machine the worker could otherwise still be reading the
// carrier's type while the test asked for it, and the test ended as if the scanner were lost.
struct ScannerPret
{
    explicit ScannerPret(DiagBench& bench)
    {
        bench.scanner = bench.r.OpenScanner();
        if (bench.r.Sim().State().carrier != scannersim::SimCarrier::None)
            bench.r.WaitCarrierGreeting();
    }
};

// One fresh simulated scanner with the sweep's data root, the program's analysis and the operator
// of the sweep: he inserts the carrier each question asks for and the film of the medium asked,
// answers OK, Yes or Retry, and presses Abort once a test has run longer than its budget.
class SweepBench
{
  public:
    explicit SweepBench(const char* login = "tec")
        : bench(login, false), precedent(CIni::Donne_NomFicIniApplication())
    {
        bench.Manager().SetInterface(&page);
        bench.Serial();
        CIni::Affecte_NomFicIniApplication(bench.r.File("Parametres/scanbench.ini"));
        bench.r.Write("Parametres/scanbench.ini", REGLAGES_PROGRAMME);
        // The identity the technician entered, and the film sensor at the level of its stored threshold.
        Identite(bench.Manager());
        bench.r.Sim().SetFilmSensorLevel(160);
        bench.RouteToCurrentTest();
        bench.op.surMedia = [this](const CDiagMedia& media) { ChargeFilm(media); };
        // The expected distance written on the targets (the value the quantification asks gets it too).
        bench.op.valeurEntree = 1000;
        box.reponse = [this](const std::string& texte, UINT boutons) { return Repond(texte, boutons); };
        page.surLigne = [this] { Surveille(); };
        page.surDebut = [this] { PrepareTestCourant(); };
        pompePrecedente = platform::install_thread_pump(
            [this]
            {
                Surveille();
                return pompePrecedente && pompePrecedente();
            });
    }
    ~SweepBench()
    {
        platform::install_thread_pump(std::move(pompePrecedente));
        bench.manager.reset();
        CIni::Affecte_NomFicIniApplication(precedent);
    }
    SweepBench(const SweepBench&) = delete;
    SweepBench& operator=(const SweepBench&) = delete;

    // From now on the operator works on a page of the program over this engine, with the bench's
    // identity: he sets the scanner up for the test the page shows as soon as he sees it there, and
    // his hands are the page's buttons.
    void SuitLaPage(CDiagnosticManager& moteur, SMains boutons)
    {
        moteur.Donne_NumeroSerie(COMPOSANT_SCANNER)
            ->Affecte_Texte(bench.Manager().Donne_NumeroSerieScanner());
        Identite(moteur);
        moteurPage = &moteur;
        mains = std::move(boutons);
    }
    CDiagnosticManager& Moteur() { return moteurPage ? *moteurPage : bench.Manager(); }

    // What the technician measured on the scanner and entered in its identity: the electric rigidity
    // test passed, the APS gear motor's current on his meter.
    static void Identite(CDiagnosticManager& moteur)
    {
        moteur.m_RigiditeElectrique = true;
        moteur.m_CourantMoteurAps = 55;
    }

    // The scanner as the current test (a batch's sub-tests included) needs it, then the fault of the run.
    void PrepareTestCourant()
    {
        if (const SLigneCatalogue* ligne = LigneCatalogue(Moteur().Donne_TestCourant()))
        {
            LigneCcd(ligne->nGenre);
            if (ligne->nGenre == GENRE_CODBAR_LENS)
                MarqueInterfacesDx();
            if (ligne->nGenre >= GENRE_PREMIER_FOCUS && ligne->nGenre <= GENRE_DERNIER_FOCUS)
                ValeursFilmFocus(ligne->nGenre);
        }
        if (panne)
            panne(bench.r.Sim());
    }

    // The test run from the page until its verdict. The operator stops a test once it has run longer
    // than its budget (virtual time); in a batch he accepts a sub-test that waits for his verdict.
    SFin Lance(int id)
    {
        return Lance(id,
                     [this, id]
                     {
                         Moteur().Affecte_TestCourant(id);
                         Moteur().Donne_Diagnostic(id)->Run(bench.fenetre);
                     });
    }
    // The test run with the operator loading the given film when the test asks for its medium: a shipped
    // film by name, or one a test made.
    SFin LanceSur(int id, const std::string& film)
    {
        bench.op.surMedia = [this, film](const CDiagMedia&) { bench.r.LoadFilm(film); };
        return Lance(id);
    }
    SFin LanceSur(int id, const scannersim::FilmProfile& film)
    {
        bench.op.surMedia = [this, film](const CDiagMedia&) { bench.r.Sim().LoadFilm(film); };
        return Lance(id);
    }
    // The same when the operator starts it himself (the page's Run button on its line).
    SFin Lance(int id, const std::function<void()>& demarre)
    {
        CDiagnostic& test = *Moteur().Donne_Diagnostic(id);
        bench.op.finEndurance = std::chrono::system_clock::to_time_t(platform::current_clock().wallTime() +
                                                                     std::chrono::minutes(3));
        const std::uint64_t debut = platform::current_clock().nowMs();
        arrete = false;
        surveille = true;
        courant = -1;
        demarre();
        // Acquisitions end on the page's notifications.
        while (test.IsRunning())
        {
            CDiagnostic::PumpMessages();
            platform::current_clock().sleep(std::chrono::milliseconds(10));
            Surveille();
        }
        surveille = false;
        SFin fin;
        fin.etat = test.Donne_Etat();
        fin.resultat = test.Donne_Resultat();
        fin.arrete = arrete;
        fin.log = page.LogTexts();
        fin.dureeMs = platform::current_clock().nowMs() - debut;
        return fin;
    }

    // The CCD line the tests of the line itself see on the bench, as the lamp lights it through the
    // anti-flare gate; the film tests see it through the film.
    void LigneCcd(int genre)
    {
        const bool ligne = (genre >= 12 && genre <= 21) || (genre >= 80 && genre <= 91) || genre == 46;
        scannersim::SimCcdLine ccd;
        ccd.shaped = ligne;
        if (genre == 46)
        {
            ccd.gateFirst = 40 + 2 * 700;
            ccd.gateLast = 40 + 2 * 2180;
        }
        bench.r.Sim().SetCcdLine(ccd);
    }

    // On the barcode lens sheet the operator puts the two marks on the DX interfaces where the targets
    // show them through a well-placed lens: 37 pixels under the picture's top and above its bottom.
    static constexpr int GENRE_CODBAR_LENS = 45;
    void MarqueInterfacesDx()
    {
        bench.op.reponsesMesures.push_back(
            [](CDiagnostic& test)
            {
                if (test.Donne_Outils().empty())
                    return;
                constexpr int INTERFACE_DX = 37;
                SOutilMesure& outil = *test.Donne_Outils().front();
                outil.decalageHautDx = INTERFACE_DX;
                outil.decalageBasDx = INTERFACE_DX;
            });
    }

    // The focus procedures ask what is written on the focus film: its crosses' distance (they lie 2000
    // line pixels apart) and, for the adjustment and its check, its sharpness.
    static constexpr int GENRE_PREMIER_FOCUS = 38;
    static constexpr int GENRE_DERNIER_FOCUS = 42;
    void ValeursFilmFocus(int genre)
    {
        constexpr int DISTANCE_FILM_FOCUS = 2000;
        constexpr int NETTETE_FILM_FOCUS = 50;
        bench.op.valeursEntrees.clear();
        bench.op.valeursEntrees.push_back(DISTANCE_FILM_FOCUS);
        if (genre == GENRE_PREMIER_FOCUS || genre == GENRE_PREMIER_FOCUS + 1)
            bench.op.valeursEntrees.push_back(NETTETE_FILM_FOCUS);
    }

    // The carrier in the simulator, once the scanner object has it (or has seen it go).
    void Porteur(scannersim::SimCarrier porteur)
    {
        bench.r.Sim().InsertCarrier(porteur);
        const auto pret = [&]
        {
            const CPasseVue* passeVue = bench.scanner->Donne_PasseVueCourante();
            if (porteur == scannersim::SimCarrier::None)
                return passeVue == nullptr;
            return passeVue && passeVue->Donne_Type() == static_cast<int>(porteur);
        };
        // The scanner object's worker sees the carrier on its own thread: it is given the processor too.
        for (int i = 0; i < 300 && !pret(); ++i)
        {
            platform::current_clock().sleep(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The medium's film in the carrier (the reference cartridge the print-format check names); the APS
    // media named after a cartridge come in their cartridge.
    void ChargeFilm(const CDiagMedia& media)
    {
        const char* film = FilmDeCartoucheChp(media.Donne_Nom());
        if (film || (film = FilmDuMedia(media.Donne_Id())))
            bench.r.LoadFilm(film);
        constexpr int PREMIERE_CARTOUCHE = 22;
        constexpr int DERNIERE_CARTOUCHE = 27;
        bench.r.Sim().SetCartridge(media.Donne_Id() >= PREMIERE_CARTOUCHE &&
                                   media.Donne_Id() <= DERNIERE_CARTOUCHE);
    }

    // The operator's answer to a box: the carrier it asks for goes in (or out), then Retry; otherwise
    // the affirmative button.
    int Repond(const std::string& texte, UINT boutons)
    {
        static const std::pair<const char*, scannersim::SimCarrier> PORTEURS[] = {
            {"Please Remove any Film Carrier!", scannersim::SimCarrier::None},
            {"Please Insert any Film Carrier!", scannersim::SimCarrier::Film135},
            {"Please Insert Film Carrier 135!", scannersim::SimCarrier::Film135},
            {"Please Insert Film Carrier APS!", scannersim::SimCarrier::Aps},
            {"Please Insert Film Carrier 120!", scannersim::SimCarrier::Film120},
            {"Please Insert Film Carrier Slide!", scannersim::SimCarrier::MountedSlide},
        };
        for (const auto& [question, porteur] : PORTEURS)
            if (texte == question)
            {
                Porteur(porteur);
                return IDRETRY;
            }
        // The operator holds the jam sensor open, then lets it go.
        if (texte == "Please manually hold jam sensor (open)" || texte == "Please release jam sensor (close)")
        {
            bench.r.Sim().SetJamSensorOpen(texte.find("hold") != std::string::npos);
            return IDOK;
        }
        if (texte == "Please remove any cartridge" ||
            texte.rfind("You must insert an Out of Cartridge", 0) == 0)
        {
            bench.r.Sim().SetCartridge(false);
            return IDOK;
        }
        constexpr const char* COMMUTATEUR = "Please rotate SCSI switch to position ";
        if (texte.rfind(COMMUTATEUR, 0) == 0)
        {
            bench.r.Sim().SetScsiSwitch(
                static_cast<std::uint8_t>(std::stoi(texte.substr(std::strlen(COMMUTATEUR)))));
            return IDRETRY;
        }
        switch (boutons & 0x0F)
        {
        case MB_OKCANCEL:
            return IDOK;
        case MB_ABORTRETRYIGNORE:
            return IDIGNORE;
        case MB_YESNOCANCEL:
        case MB_YESNO:
            return IDYES;
        case MB_RETRYCANCEL:
            return IDRETRY;
        default:
            return IDOK;
        }
    }

    // The operator presses Abort on the page's current test once it has run longer than its budget;
    // he accepts a sub-test of a batch that waits for his verdict.
    void Surveille()
    {
        if (!surveille || dansSurveille)
            return;
        dansSurveille = true;
        const int id = Moteur().Donne_TestCourant();
        const std::uint64_t maintenant = platform::current_clock().nowMs();
        if (id != courant)
        {
            courant = id;
            debutCourant = maintenant;
            // The page's display is not the sweep's: he sees the new test there.
            if (moteurPage)
                PrepareTestCourant();
        }
        CDiagnostic* test = Moteur().Donne_Diagnostic(id);
        if (test && test->IsQualify() && test->IsInBatch())
            mains.accepte(*test);
        else if (test && test->IsRunning() && !test->IsBatch() &&
                 maintenant - debutCourant >= static_cast<std::uint64_t>(Budget(id).count()) * 60 * 1000)
        {
            arrete = true;
            arretes.push_back(id);
            mains.abandonne(*test);
        }
        dansSurveille = false;
    }

    // A fault of the scanner, set again before each test once the test's own set-up is done.
    std::function<void(scannersim::SimScanner&)> panne;
    // The tests the operator stopped.
    std::vector<int> arretes;

    DiagBench bench;
    // The clock waits for this thread from before the scanner opens: a loaded machine never makes the
    // scanner's waits time out, and time never runs on with the scanner's worker alone while the bench
    // is set up.
    platform::ClockParticipant participant;
    ScannerPret scannerPret{bench};
    BenchAnalysis analyse{bench};
    SweepPage page;
    SweepBox box;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boxInstalled{&box};

  private:
    std::string precedent;
    CDiagnosticManager* moteurPage = nullptr;
    SMains mains{[this](CDiagnostic& test) { test.Abort(bench.fenetre); },
                 [](CDiagnostic& test) { test.SetVerdict(CDiagnosticPageTest::VERDICT_ACCEPTE); }};
    platform::MessagePump pompePrecedente;
    bool surveille = false;
    bool dansSurveille = false;
    bool arrete = false;
    int courant = -1;
    std::uint64_t debutCourant = 0;
};

// This run's share of a sweep, from TQ_SWEEP_SHARD=i/n: {i, n}, {0, 1} when the sweep is not shared.
inline std::pair<unsigned, unsigned> Partage()
{
    unsigned i = 0, n = 1;
    if (const char* part = std::getenv("TQ_SWEEP_SHARD");
        part && std::sscanf(part, "%u/%u", &i, &n) == 2 && n > 0 && i < n)
        return {i, n};
    return {0, 1};
}

// The tests a sweep runs among the candidates (the batches or the others): all with TQ_SWEEP=all, else
// a seeded sample of the size given (TQ_SWEEP_SAMPLE scales it: a sixth of its value) and the candidates
// always run; TQ_SWEEP_ONLY=id,id... replays some; TQ_SWEEP_SHARD=i/n takes the i-th of n shares.
inline std::vector<int> Choix(bool batches, std::size_t echantillon, const std::vector<int>& toujours = {})
{
    std::vector<int> ids;
    for (int id = 0; id < NB_DIAGNOSTICS; ++id)
        if ((BatchDuTest(id) != nullptr) == batches)
            ids.push_back(id);
    if (const char* seuls = std::getenv("TQ_SWEEP_ONLY"))
    {
        std::vector<int> choisis;
        for (const char* p = seuls; *p;)
        {
            char* fin = nullptr;
            const int id = static_cast<int>(std::strtol(p, &fin, 10));
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                choisis.push_back(id);
            p = *fin ? fin + 1 : fin;
        }
        return choisis;
    }
    const char* mode = std::getenv("TQ_SWEEP");
    if (!mode || std::string(mode) != "all")
    {
        if (const char* taille = std::getenv("TQ_SWEEP_SAMPLE"))
            echantillon = std::max<std::size_t>(1, std::strtoul(taille, nullptr, 10) * echantillon / 306);
        platform::SeededRandom hasard(4400, 0);
        hasard.shuffle(ids.begin(), ids.end());
        std::vector<int> tires(ids.begin(), ids.begin() + std::min(ids.size(), echantillon));
        for (int id : toujours)
            if (std::find(ids.begin(), ids.end(), id) != ids.end() &&
                std::find(tires.begin(), tires.end(), id) == tires.end())
                tires.push_back(id);
        ids = std::move(tires);
        std::sort(ids.begin(), ids.end());
    }
    const auto [i, n] = Partage();
    std::vector<int> mienne;
    for (std::size_t j = i; j < ids.size(); j += n)
        mienne.push_back(ids[j]);
    return mienne;
}

} // namespace sweep
