#pragma once

#include "diag/DiagOperator.h"
#include "diag/DiagnosticManager.h"
#include "diag/OutilMesure.h"
#include "diag/ResultatsProcedures.h"

#include "ScanBenchRoot.h"

#include "shell/DiagnosticInterface.h"
#include "shell/LoginManager.h"
#include "shell/SerialNumber.h"

#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/window.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A message box that answers from a script, each answer able to act on the simulator first as the
// operator does between a procedure's questions; the default answer once the script is done.
class ActingMessageBox : public platform::MessageBoxService
{
  public:
    struct Answer
    {
        int answer = IDOK;
        std::function<void()> action;
    };

    explicit ActingMessageBox(int parDefaut = IDCANCEL) : m_parDefaut(parDefaut) {}

    int show(std::string_view text, std::string_view, UINT type) override
    {
        shown.emplace_back(std::string(text), type);
        if (answers.empty())
            return m_parDefaut;
        Answer next = std::move(answers.front());
        answers.pop_front();
        if (next.action)
            next.action();
        return next.answer;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& [text, type] : shown)
            texts.push_back(text);
        return texts;
    }

    std::deque<Answer> answers;
    std::vector<std::pair<std::string, UINT>> shown;

  private:
    int m_parDefaut;
};

// A page's progress bar that keeps its range and position.
class BarreEnregistree : public CProgressInterface
{
  public:
    void SetRange(int lower, int upper) override
    {
        bas = lower;
        haut = upper;
    }
    void GetRange(int& lower, int& upper) const override
    {
        lower = bas;
        upper = haut;
    }
    int SetPos(int position) override { return std::exchange(pos, position); }
    int GetPos() const override { return pos; }
    int bas = 0, haut = 100, pos = 0;
};

// A diagnostic display that keeps what it was told: texts, switches, check
// marks, test lines, log lines with their colours and the graph's range.
class RecordingDiagnosticInterface : public CDiagnosticInterface
{
  public:
    struct LigneLog
    {
        int couleur;
        std::string texte;
    };

    void ResetDisplay(bool keepLog) override
    {
        ++resets;
        if (!keepLog)
            log.clear();
    }
    void SetTestCheck(int testId, bool checked) override { checks[testId] = checked; }
    void AddTestLine(int testId, const char* text) override { testLines.emplace_back(testId, text); }
    void EnableLoad(bool enable) override { switches["load"] = enable; }
    void EnableSave(bool enable) override { switches["save"] = enable; }
    void EnableSaveCD(bool enable) override { switches["saveCD"] = enable; }
    void EnableEdit(bool enable) override { switches["edit"] = enable; }
    void EnableReset(bool enable) override { switches["reset"] = enable; }
    void EnableExtraCommand(bool enable) override { switches["extra"] = enable; }
    void EnableTestSelection(bool enable) override { switches["selection"] = enable; }
    void EnableRun(bool enable) override { switches["run"] = enable; }
    void EnableAbort(bool enable) override { switches["abort"] = enable; }
    void EnableVerdictReset(bool enable) override { switches["verdict"] = enable; }
    void EnableReject(bool enable) override { switches["reject"] = enable; }
    void EnableAccept(bool enable) override { switches["accept"] = enable; }
    void EnableHelp(bool enable) override { switches["help"] = enable; }
    void EnableResults(bool enable) override { switches["results"] = enable; }
    void SetTitleText(const char* text) override { texts["title"] = text; }
    void SetVersionText(const char* text) override { texts["version"] = text; }
    void SetStateText(const char* text) override { texts["state"] = text; }
    void SetInstructionText(const char* text) override { texts["instructions"] = text; }
    void SetResultText(const char* text) override { texts["result"] = text; }
    void SetAdviceText(const char* text) override { texts["advice"] = text; }
    void AddLogLine(const char* line) override { log.push_back({0, line}); }
    void ShowHelp(const char* topic) override { helps.emplace_back(topic); }
    void AddLogLineColour(int textColour, int, const char* line) override
    {
        log.push_back({textColour, line});
    }
    void SetRange(double xMin, double xMax, double yMin, double yMax) override
    {
        range = {xMin, xMax, yMin, yMax};
    }
    CDib* CreateGraphDib(int width, int height) override
    {
        graphSizes.emplace_back(width, height);
        return graph ? graph(width, height) : nullptr;
    }

    std::vector<std::string> LogTexts() const
    {
        std::vector<std::string> lines;
        for (const LigneLog& line : log)
            lines.push_back(line.texte);
        return lines;
    }

    std::map<std::string, bool> switches;
    std::map<std::string, std::string> texts;
    std::map<int, bool> checks;
    std::vector<std::pair<int, std::string>> testLines;
    std::vector<std::string> helps;
    std::vector<LigneLog> log;
    std::vector<double> range;
    std::vector<std::pair<int, int>> graphSizes;
    std::function<CDib*(int, int)> graph;
    int resets = 0;
};

// The operator of a script: each medium question takes the next answer (OK when none is left) and
// may act first (insert a carrier, load a film); the file and identity dialogs answer as set.
class ScriptedDiagOperator : public DiagOperator
{
  public:
    struct Reponse
    {
        bool ok = true;
        std::function<void()> action;
    };

    bool DemandeMedia(const CDiagMedia& media, HWND) override
    {
        if (verifieMedia)
            verifieMedia(media);
        medias.push_back(media.Donne_Nom());
        if (surMedia)
            surMedia(media);
        if (reponsesMedia.empty())
            return true;
        Reponse reponse = std::move(reponsesMedia.front());
        reponsesMedia.pop_front();
        if (reponse.action)
            reponse.action();
        return reponse.ok;
    }
    void AfficheMesures(CDiagnostic& test, unsigned genre, const std::string& legende, HWND) override
    {
        feuilles.push_back({genre, legende, test.Donne_ImagesMesure().size()});
        seriesFeuilles.push_back(test.Donne_SerieFeuille());
        if (reponsesMesures.empty())
            return;
        auto reponse = std::move(reponsesMesures.front());
        reponsesMesures.pop_front();
        reponse(test);
    }
    // Each sheet over tools takes the next answer (the operator closes it untouched when none is left).
    void AfficheOutils(const std::vector<SOutilMesure*>& outils, unsigned genre, const std::string& legende,
                       HWND) override
    {
        feuillesOutils.push_back({genre, legende, outils.size()});
        if (reponsesOutils.empty())
            return;
        auto reponse = std::move(reponsesOutils.front());
        reponsesOutils.pop_front();
        reponse(outils);
    }
    void AfficheReglageObjectif(CLensAdjustment& reglage, HWND) override
    {
        reglagesObjectif.push_back(&reglage);
    }
    std::optional<std::string> ChoisitFichier(const std::string& nomInitial,
                                              const std::string& filtre) override
    {
        fichiersDemandes.push_back(nomInitial + "|" + filtre);
        return fichier;
    }
    std::optional<std::time_t> DemandeFinEndurance(HWND) override
    {
        ++endurancesDemandees;
        return finEndurance;
    }
    // Each FID dialog takes the next answer (none: cancelled); without answers the operator confirms
    // the FID shown.
    bool DemandeFidAps(int& fid, HWND) override
    {
        fidsProposes.push_back(fid);
        if (reponsesFid.empty())
            return true;
        const std::optional<int> reponse = reponsesFid.front();
        reponsesFid.pop_front();
        if (reponse)
            fid = *reponse;
        return reponse.has_value();
    }
    bool EditeIdentite(CScannerIdentity& identite, std::string& operateur) override
    {
        ++identitesDemandees;
        return edition ? edition(identite, operateur) : false;
    }
    bool DemandeValeur(const std::string& titre, const std::string&, const std::string&, int& valeur) override
    {
        valeursDemandees.push_back(titre);
        if (!valeursEntrees.empty())
        {
            const std::optional<int> entree = valeursEntrees.front();
            valeursEntrees.pop_front();
            if (entree)
                valeur = *entree;
            return entree.has_value();
        }
        if (!valeurEntree)
            return false;
        valeur = *valeurEntree;
        return true;
    }
    std::optional<std::string> ChoisitDossier(const std::string& titre, HWND) override
    {
        dossiersDemandes.push_back(titre);
        return dossierChoisi;
    }
    SGravureCD GraveCD(int typeCD, const std::string& dossier, const std::string& nomDisque) override
    {
        gravures.push_back(std::to_string(typeCD) + "|" + dossier + "|" + nomDisque);
        return {};
    }
    std::optional<std::string> ChoisitModele(const std::string& proposition) override
    {
        modelesProposes.push_back(proposition);
        return modele;
    }

    struct Feuille
    {
        unsigned genre;
        std::string legende;
        std::size_t images;
    };
    std::vector<Feuille> feuilles;
    std::vector<Feuille> feuillesOutils;
    std::deque<std::function<void(const std::vector<SOutilMesure*>&)>> reponsesOutils;
    // The series each sheet over a test was handed, and what the operator does in it (nothing when
    // no answer is left); the lens adjustments shown.
    std::vector<CDiagnostic::SSerieFeuille> seriesFeuilles;
    std::deque<std::function<void(CDiagnostic&)>> reponsesMesures;
    std::vector<const CLensAdjustment*> reglagesObjectif;
    std::deque<Reponse> reponsesMedia;
    std::vector<std::string> medias;
    // What the operator does at every medium question before he answers (e.g. loads its film).
    std::function<void(const CDiagMedia&)> surMedia;
    // What the bench checks of every medium question: that the test asking it declares it.
    std::function<void(const CDiagMedia&)> verifieMedia;
    std::optional<std::string> fichier;
    std::vector<std::string> fichiersDemandes;
    // The endurance end time Start gives (none: Cancel), the FIDs shown and the operator's answers.
    std::optional<std::time_t> finEndurance;
    int endurancesDemandees = 0;
    std::vector<int> fidsProposes;
    std::deque<std::optional<int>> reponsesFid;
    std::function<bool(CScannerIdentity&, std::string&)> edition;
    int identitesDemandees = 0;
    // The number entered (none: cancelled), the folder chosen, and the CD save dialogs opened. The
    // scripted entries, when there are, answer the number dialogs first, one each (none: cancelled).
    std::optional<int> valeurEntree;
    std::deque<std::optional<int>> valeursEntrees;
    std::vector<std::string> valeursDemandees;
    std::optional<std::string> dossierChoisi;
    std::vector<std::string> dossiersDemandes;
    std::vector<std::string> gravures;
    std::vector<std::string> modelesProposes;
    std::optional<std::string> modele;
};

// The engine's test bench: a data root with the chosen login, the scanner object opened on the
// simulated scanner (or none), the virtual clock, scripted boxes and operator, a recording page, and
// the page window whose notifications the GUI thread's pump hands to the router.
class DiagBench
{
  public:
    explicit DiagBench(const char* login = "tec", bool avecScanner = true)
    {
        CLoginManager::Libere();
        CLoginManager::Donne_Instance()->SelectionneLogin(login, "", r.dialogs);
        // Before the scanner: its own tracer would log every poll of its worker.
        r.CaptureTrace();
        if (avecScanner)
        {
            scanner = r.OpenScanner();
            // The program opens its scanner long before the technician starts a test: the carrier in
            // place has been taken and greeted by the scanner object's own thread, whose first look at
            // it a loaded machine may otherwise delay past the test's own check of the carrier.
            if (r.Sim().State().carrier != scannersim::SimCarrier::None)
                r.WaitCarrierGreeting();
        }
        fenetre = platform::WindowRegistry::instance().create("diagnostic page");
        op.verifieMedia = [this](const CDiagMedia& media) { VerifieMediaDeclare(media); };
    }
    ~DiagBench()
    {
        manager.reset();
        scanner.reset();
        platform::WindowRegistry::instance().destroy(fenetre);
        CLoginManager::Libere();
    }

    CDiagnosticManager& Manager()
    {
        if (!manager)
        {
            manager = std::make_unique<CDiagnosticManager>(scanner.get(), op);
            manager->SetInterface(&page);
        }
        return *manager;
    }
    CDiagnostic& Test(int id) { return *Manager().Donne_Diagnostic(id); }

    // The default identity with the scanner's serial number: the result folder's name.
    void Serial(const std::string& serie = "07-12-0042")
    {
        Manager().Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serie);
    }

    // The GUI thread's exchanges since ScanBenchRoot::ClearTraffic against a known-good log of this
    // library, without the digests of the data read: a status record carries the scanner's clocks.
    ::testing::AssertionResult TrafficMatches(std::string_view log) const
    {
        std::vector<std::string> lines = r.recorders.at(0)->Lines();
        for (std::string& line : lines)
            line = line.substr(0, line.find(" <"));
        return testsupport::matches_golden_log(lines, testsupport::golden_path("scanbench/diag", log));
    }

    // From here on the page's notifications go to the manager's current test, as the page hands them.
    void RouteToCurrentTest()
    {
        route = [this](const MSG& message)
        {
            if (CDiagnostic* test = Manager().Donne_Diagnostic(Manager().Donne_TestCourant()))
                test->HandleNotification(message.message, message.wParam, message.lParam);
        };
    }

    // Runs the test from the page as the current test and hands it its notifications until its verdict.
    CDiagnostic& RunToTheEnd(int id)
    {
        Manager().Affecte_TestCourant(id);
        CDiagnostic& test = Test(id);
        test.Run(fenetre);
        JusquAuVerdict(test);
        return test;
    }
    // Until the scanner object has set a carrier up (or dropped it), which it does on the driver's thread,
    // for at most tries tenths of a second; whether it has.
    bool AttendPasseVue(bool present = true, int essais = 200)
    {
        for (int i = 0; i < essais && (scanner->Donne_PasseVueCourante() != nullptr) != present; ++i)
            Sleep(100);
        return (scanner->Donne_PasseVueCourante() != nullptr) == present;
    }
    // Pumps the page's notifications until the test is no longer running (or ten virtual minutes went by).
    static void JusquAuVerdict(const CDiagnostic& test)
    {
        for (int i = 0; i < 60000 && test.IsRunning(); ++i)
        {
            CDiagnostic::PumpMessages();
            platform::current_clock().sleep(std::chrono::milliseconds(10));
        }
    }

    // A medium asked by a test whose run does not declare it fails the test that runs it: the test's help
    // page would leave out the ending of its Cancel.
    void VerifieMediaDeclare(const CDiagMedia& media)
    {
        if (!manager)
            return;
        for (int id = 0; id < NB_DIAGNOSTICS; ++id)
            if (const CDiagnostic* test = manager->Donne_Diagnostic(id);
                test && &test->Donne_Media() == &media)
            {
                EXPECT_TRUE(DemandeQuestion(*test, eQuestionRun::Media))
                    << "test " << id << " (kind " << test->Donne_Genre()
                    << ") asks a medium question its procedure does not declare";
                return;
            }
    }

    // Registers for a kind a procedure that ends the test with the state and result given.
    void Procedure(int genre, int etat, const std::string& resultat = "OK")
    {
        Manager().Donne_Procedures().Enregistre(genre,
                                                [etat, resultat](CDiagnostic& test)
                                                {
                                                    test.Affecte_Resultat(resultat);
                                                    test.SetState(etat, true);
                                                });
    }

    ScanBenchRoot r;
    ScriptedDiagOperator op;
    RecordingDiagnosticInterface page;
    std::unique_ptr<CScannerTq4400> scanner;
    std::unique_ptr<CDiagnosticManager> manager;
    HWND fenetre = nullptr;
    // The page's notifications as the GUI thread's pump handed them on.
    std::vector<MSG> notifications;
    platform::ScopedThreadPump pump{[this]
                                    {
                                        const std::optional<MSG> message =
                                            platform::WindowRegistry::instance().peek(fenetre, true);
                                        if (!message)
                                            return false;
                                        notifications.push_back(*message);
                                        if (route)
                                            route(*message);
                                        return true;
                                    }};
    // Hands a notification to the current test (the acquisition road's handlers).
    std::function<void(const MSG&)> route;
};
