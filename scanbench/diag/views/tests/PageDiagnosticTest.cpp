#include "../../tests/CcdBench.h"
#include "../../tests/FocaleBench.h"
#include "../../tests/SweepBench.h"

#include "diag/DiagnosticHelpDlg.h"
#include "diag/DiagnosticPageVue.h"

#include "graph/GraphProps.h"
#include "graph/GraphWnd.h"

#include "shell/ControlId.h"
#include "shell/LogListBox.h"
#include "toolbase/NomFichierPortable.h"
#include "viewtest/GrabToPng.h"

#include "testsupport/Files.h"

#include "platform/gdi_constants.h"
#include "platform/profile.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QLineEdit>
#include <QListWidget>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace page_diagnostic
{

using Vue = CDiagnosticPageVue;
using P = CDiagnosticPage;
using Prod = CDiagnosticPageProd;
using Tec = CDiagnosticPageTec;

// The production login's topics: the pre-settings hold a 135 test its topic filter keeps out, the
// checks are empty and there is no debug section.
constexpr const char* SUJETS = "[GENERAL]\nTopicFiltering=0\n"
                               "[PRESETTINGS]\neTst_Gen_Firmware=\neTst_135_Encoder=\n"
                               "[SETTINGS]\neCal_Gen_POCAdjust=\neCal_Gen_FilterDetect=\n"
                               "[CHECK]\n"
                               "[VAL]\neVal_Gen_Firmware=\n";
constexpr int TEST_FIRMWARE = 7;
constexpr int TEST_POC = 13;
constexpr int TEST_NETTETE_135 = 46;
constexpr int BATCH_SCANNER = 0;

// A diagnostic page of the program over the real engine on the simulated scanner: the page owns its
// manager, the scripted operator answers its questions and the Qt loop is the GUI thread's pump (before
// what the thread pumped already: a sweep's operator watching the run).
class PageSurMoteur
{
  public:
    explicit PageSurMoteur(const char* login) : propre(std::make_unique<DiagBench>(login)), bench(*propre) {}
    // No carrier in, and the sensor's line shaped as the lamp lights it: the bench of the CCD tests.
    void BancCapteur()
    {
        bench.r.Sim().InsertCarrier(scannersim::SimCarrier::None);
        for (int i = 0; i < 200 && bench.scanner->Donne_PasseVueCourante() != nullptr; ++i)
            Sleep(100);
        scannersim::SimCcdLine ligne;
        ligne.shaped = true;
        bench.r.Sim().SetCcdLine(ligne);
    }
    // The page on another bench: its scanner, data root and operator.
    explicit PageSurMoteur(DiagBench& autre) : bench(autre) {}
    ~PageSurMoteur()
    {
        view.reset();
        platform::install_thread_pump(std::move(precedente));
    }
    PageSurMoteur(const PageSurMoteur&) = delete;
    PageSurMoteur& operator=(const PageSurMoteur&) = delete;

    Vue& Montre(Vue::eGenre genre)
    {
        auto manager = std::make_unique<CDiagnosticManager>(bench.scanner.get(), bench.op);
        engine = manager.get();
        view =
            std::make_unique<Vue>(genre, std::move(manager),
                                  P::SContexte{bench.scanner.get(), false, 1, bench.r.root.path().string()},
                                  bench.r.File("Tq4400"));
        view->resize(1000, 700);
        view->show();
        EXPECT_TRUE(view->InitialiseUneFois());
        EXPECT_TRUE(view->OnSetActive());
        return *view;
    }
    QAbstractButton* Button(int id) const { return qobject_cast<QAbstractButton*>(FindControl(*view, id)); }
    std::string Text(int id) const
    {
        const auto* edit = qobject_cast<QLineEdit*>(FindControl(*view, id));
        return edit ? edit->text().toStdString() : "<none>";
    }
    std::vector<int> Listed() const
    {
        std::vector<int> ids;
        for (int ligne = 0; ligne < view->Donne_Liste()->count(); ++ligne)
            ids.push_back(view->Donne_Liste()->item(ligne)->data(Qt::UserRole).toInt());
        return ids;
    }
    std::string HelpText() const
    {
        const CDiagnosticHelpDlg* aide = view->Donne_Aide();
        return aide ? aide->Donne_Navigateur()->toPlainText().toStdString() : "<no help pane>";
    }
    // The state field of a test's line in a serial's record; "none" without a line.
    std::string EtatDans(const std::string& serie, int id) const
    {
        const std::string nom = "Scanner_" + serie;
        const std::string contenu =
            testsupport::read_file(bench.r.File("Diagnostics/" + nom + "/" + nom + ".txt"));
        const std::size_t ligne = contenu.find("\n" + bench.Test(id).Donne_Nom() + ";'");
        if (ligne == std::string::npos)
            return "none";
        const std::size_t debut = contenu.find(';', contenu.find(";'", ligne) + 2) + 1;
        return contenu.substr(debut, contenu.find(';', debut) - debut);
    }
    // The identity dialog of the production page: the technician types that serial number and clicks OK.
    void Identifie(const char* serie)
    {
        bench.op.edition = [serie](CScannerIdentity& identite, std::string&)
        {
            identite.Donne_NumeroSerie(COMPOSANT_SCANNER)->Affecte_Texte(serie);
            return true;
        };
        Button(CDiagnosticPageProd::IDC_EDIT)->click();
        EXPECT_EQ(Text(CDiagnosticPage::IDC_TEXTE_SCANNER), serie);
    }
    // The state file a scanner keeps in its flash: the diagnosis of another program's run.
    std::vector<std::uint8_t> EtatFlash(const std::string& serie)
    {
        bench.Serial(serie);
        bench.Test(TEST_FIRMWARE).SetStateAccepted(false);
        const std::string contenu = bench.Manager().ContenuFichierDiagnostic();
        return {contenu.begin(), contenu.end()};
    }
    bool Logged(const std::string& debut) const
    {
        for (int ligne = 0; ligne < view->Donne_Log()->GetCount(); ++ligne)
            if (view->Donne_Log()->GetLineText(ligne).rfind(debut, 0) == 0)
                return true;
        return false;
    }
    // The test's line selected in the list of the section shown; false when it is not listed there.
    bool Selectionne(int id)
    {
        const std::vector<int> ids = Listed();
        const auto ligne = std::find(ids.begin(), ids.end(), id);
        if (ligne == ids.end())
            return false;
        view->Donne_Liste()->setCurrentRow(static_cast<int>(ligne - ids.begin()));
        return engine->Donne_TestCourant() == id;
    }

    // The test's line selected where the technician finds it: each section of his page, each topic shown.
    bool SelectionneSurPageTechnicien(int id)
    {
        for (int section : {Tec::IDC_AUTO_TESTS, Tec::IDC_REGLAGES})
        {
            Button(section)->click();
            for (int theme : Tec::IDC_THEMES)
                if (Button(theme)->isVisible())
                {
                    Button(theme)->click();
                    if (Selectionne(id))
                        return true;
                }
        }
        return false;
    }

  private:
    std::unique_ptr<DiagBench> propre;

  public:
    DiagBench& bench;
    // The engine's waits dispatch the page's events, the operator's clicks among them.
    platform::MessagePump precedente = platform::install_thread_pump(
        [this]
        {
            QAbstractEventDispatcher* boucle = QAbstractEventDispatcher::instance();
            const bool evenements = boucle && boucle->processEvents(QEventLoop::AllEvents);
            return (precedente && precedente()) || evenements;
        });
    CDiagnosticManager* engine = nullptr;
    std::unique_ptr<Vue> view;
};

TEST(PageDiagnosticTest, TheProductionPageListsShowsHelpRunsAbortsAndRestoresTheFlashStateOnce)
{
    PageSurMoteur p("prod");
    for (const char* modele : {"TQ4400", "TQ4400 Pro"})
        p.bench.r.Write(std::string("Constantes/Logins/") + modele + "-Production.cst", SUJETS);
    p.bench.r.Sim().SetFlashFile(P::FICHIER_FLASH_ETAT, p.EtatFlash("07-12-0042"));
    // A page written from other constants than the root's: written again before it shows.
    const std::string aideFirmware = NomFichierPortable(p.bench.Test(TEST_FIRMWARE).Donne_Nom()) + ".htm";
    p.bench.r.Write("Help/Diagnostics/En/" + aideFirmware,
                    "<html><body><h1>Firmware versions</h1></body></html>");

    Vue& page = p.Montre(Vue::eGenre::Production);
    // The first showing: the state from the flash, and the first section with tests.
    EXPECT_EQ(p.Text(P::IDC_TEXTE_SCANNER), "07-12-0042");
    EXPECT_TRUE(p.Button(Prod::IDC_CATEGORIES[0])->isChecked());
    EXPECT_EQ(p.Listed(), (std::vector<int>{TEST_FIRMWARE, 31})) << "the section as the topic file lists it";
    EXPECT_EQ(page.Donne_Liste()->item(0)->checkState(), Qt::Checked) << "Accepted in the flash's state";
    for (const auto& [categorie, visible] :
         {std::pair{1, true}, {2, true}, {3, false}, {4, true}, {5, false}})
        EXPECT_EQ(p.Button(Prod::IDC_CATEGORIES[categorie - 1])->isVisible(), visible) << categorie;
    EXPECT_EQ(p.HelpText().find("Firmware versions"), std::string::npos) << p.HelpText();
    EXPECT_EQ(p.HelpText().rfind(p.bench.Test(TEST_FIRMWARE).Donne_Nom(), 0), 0u) << p.HelpText();
    EXPECT_FALSE(viewtest::grab_to_png(page, "help").empty());

    p.Button(Prod::IDC_CATEGORIES[1])->click();
    EXPECT_EQ(p.Listed(), (std::vector<int>{TEST_POC, 12}));
    EXPECT_EQ(p.engine->Donne_TestCourant(), TEST_POC);
    // Every test has its page; the POC's shows the band its run logs the average against, which judges
    // nothing: the operator stops the loop.
    EXPECT_EQ(p.HelpText().rfind(p.engine->Donne_Diagnostic(TEST_POC)->Donne_Nom(), 0), 0u) << p.HelpText();
    EXPECT_NE(p.HelpText().find("Reference values"), std::string::npos) << p.HelpText();
    EXPECT_EQ(p.HelpText().find("within its limits"), std::string::npos) << p.HelpText();
    EXPECT_FALSE(viewtest::grab_to_png(page, "help-limits").empty());

    // The POC loop runs until the operator aborts it between two passes.
    p.BancCapteur();
    // The operator accepts the POC's first question, then clicks Abort while the loop runs.
    CcdBox boite;
    platform::ScopedInstall<platform::MessageBoxService, platform::install_message_box> boiteInstallee{
        &boite};
    CDiagnostic& poc = *p.engine->Donne_Diagnostic(TEST_POC);
    int abandons = 0;
    boite.surBoite = [&](const std::string& texte)
    {
        if (texte.rfind("Please adjust POC support", 0) != 0)
            return;
        QTimer::singleShot(0,
                           [&]
                           {
                               ++abandons;
                               if (p.Button(P::IDC_ABORT)->isEnabled())
                                   p.Button(P::IDC_ABORT)->click();
                               else
                               {
                                   ADD_FAILURE() << "Abort is greyed while the test runs";
                                   poc.Abort(nullptr);
                               }
                           });
    };
    p.Button(P::IDC_RUN)->click();
    EXPECT_EQ(abandons, 1);
    EXPECT_TRUE(poc.IsRejected());
    EXPECT_EQ(poc.Donne_Resultat(), "Aborted");
    EXPECT_TRUE(p.Logged("Canceled by Operator"));
    EXPECT_EQ(page.Donne_Liste()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_NE(page.Donne_Graphe(), nullptr) << "Run shows the results";
    EXPECT_FALSE(viewtest::grab_to_png(page, "aborted").empty());
    const std::string fichier = p.engine->Donne_FichierDiagnostic();
    EXPECT_NE(fichier.find("Scanner_07-12-0042"), std::string::npos) << fichier;
    std::string ligneResultat;
    for (const std::string& l : testsupport::split_lines(testsupport::read_file(fichier)))
        if (l.rfind(poc.Donne_Nom() + ";", 0) == 0)
            ligneResultat = l;
    EXPECT_NE(ligneResultat.find(";Rejected;Aborted;"), std::string::npos) << ligneResultat;

    // Later showings leave the state as it is.
    p.bench.r.Sim().SetFlashFile(P::FICHIER_FLASH_ETAT, p.EtatFlash("07-12-0043"));
    ASSERT_TRUE(page.OnKillActive());
    ASSERT_TRUE(page.OnSetActive());
    EXPECT_EQ(p.Text(P::IDC_TEXTE_SCANNER), "07-12-0042");
    EXPECT_EQ(p.engine->Donne_NumeroSerieScanner(), "07-12-0042");
}

// The technician's page shows two sections of its login's topic file, "Auto tests" and "Settings":
// the tests the file gives the login as pre-settings are there too, the sharpness test among them.
TEST(PageDiagnosticTest, TheTechniciansPageOffersThePreSettingsOfItsLoginsTopicFile)
{
    for (const char* login : {"tec", "rd"})
    {
        SCOPED_TRACE(login);
        PageSurMoteur p(login);
        Vue& page = p.Montre(Vue::eGenre::Technicien);
        std::set<int> offerts;
        for (int section : {Tec::IDC_AUTO_TESTS, Tec::IDC_REGLAGES})
        {
            p.Button(section)->click();
            for (int theme : Tec::IDC_THEMES)
                if (p.Button(theme)->isVisible())
                {
                    p.Button(theme)->click();
                    const std::vector<int> listes = p.Listed();
                    offerts.insert(listes.begin(), listes.end());
                }
        }
        const std::vector<std::string> preReglages =
            platform::profile_keys(p.engine->Donne_FichierSujets(), "PRESETTINGS");
        ASSERT_FALSE(preReglages.empty());
        for (const std::string& nom : preReglages)
            EXPECT_EQ(offerts.count(p.engine->Donne_IdDiagnostic(nom)), 1u) << nom;

        p.Button(Tec::IDC_AUTO_TESTS)->click();
        p.Button(Tec::IDC_THEMES[1])->click();
        const std::vector<int> listes = p.Listed();
        const auto ligne = std::find(listes.begin(), listes.end(), TEST_NETTETE_135);
        ASSERT_NE(ligne, listes.end());
        page.Donne_Liste()->setCurrentRow(static_cast<int>(ligne - listes.begin()));
        EXPECT_EQ(p.engine->Donne_TestCourant(), TEST_NETTETE_135);
        EXPECT_FALSE(viewtest::grab_to_png(page, std::string("sharpness-") + login).empty());
    }
}

// The production page over the sweep's data root and operator: the scanner batch runs from the Run
// button to its end on the simulated scanner, and each verdict lands in the scanner's diagnostic file.
TEST(PageDiagnosticTest, TheScannerBatchRunsFromTheRunButtonToItsEnd)
{
    sweep::SweepBench b("prod");
    PageSurMoteur p(b.bench);
    Vue& page = p.Montre(Vue::eGenre::Production);
    b.SuitLaPage(*p.engine, {[&p](CDiagnostic&) { p.Button(P::IDC_ABORT)->click(); },
                             [&p](CDiagnostic&) { p.Button(P::IDC_ACCEPT)->click(); }});
    CDiagnostic& batch = *p.engine->Donne_Diagnostic(BATCH_SCANNER);
    const CDiagBatch& definition = *batch.Donne_Batch();
    const auto lance = [&]
    {
        p.Button(Prod::IDC_CATEGORIES[0])->click();
        EXPECT_TRUE(p.Selectionne(BATCH_SCANNER)) << "the pre-settings list the scanner batch";
        return b.Lance(BATCH_SCANNER, [&p] { p.Button(P::IDC_RUN)->click(); });
    };
    const auto etats = [&]
    {
        std::string texte;
        for (int position = 0; position < definition.Donne_NbSousTests(); ++position)
        {
            const CDiagnostic& s = *p.engine->Donne_Diagnostic(definition.Donne_SousTest(position));
            texte += "\n    " + std::to_string(s.Donne_Id()) + " " + sweep::NomEtat(s.Donne_Etat()) + " \"" +
                     s.Donne_Resultat() + "\"";
        }
        return texte;
    };

    // The POC adjustment runs until the operator stops it: the batch stops there.
    sweep::SFin fin = lance();
    EXPECT_TRUE(batch.IsRejected()) << fin.resultat << etats();
    EXPECT_EQ(fin.resultat, p.engine->Donne_Diagnostic(TEST_POC)->Donne_Nom() + " Aborted");
    EXPECT_EQ(b.arretes, std::vector<int>{TEST_POC});
    EXPECT_FALSE(viewtest::grab_to_png(page, "scanner-batch-stopped").empty());

    // He accepts the adjustment he made, as its kind lets him, and runs the batch again: it goes on from
    // the next sub-test to its end.
    p.Button(Prod::IDC_CATEGORIES[1])->click();
    ASSERT_TRUE(p.Selectionne(TEST_POC));
    ASSERT_TRUE(p.Button(P::IDC_ACCEPT)->isEnabled());
    p.Button(P::IDC_ACCEPT)->click();
    fin = lance();
    EXPECT_TRUE(batch.IsAccepted()) << fin.resultat << etats();
    EXPECT_EQ(fin.resultat, "OK");
    EXPECT_EQ(b.arretes, std::vector<int>{TEST_POC}) << "nothing else hung";
    EXPECT_FALSE(viewtest::grab_to_png(page, "scanner-batch").empty());

    // The scanner's diagnostic file holds every verdict.
    const std::string fichier = p.engine->Donne_FichierDiagnostic();
    const std::vector<std::string> lignes = testsupport::split_lines(testsupport::read_file(fichier));
    const auto etatEcrit = [&](const CDiagnostic& test)
    {
        std::string etat = "<no line>";
        for (const std::string& l : lignes)
            if (l.rfind(test.Donne_Nom() + ";", 0) == 0)
                etat = l;
        return etat;
    };
    EXPECT_NE(etatEcrit(batch).find(";Accepted;OK;"), std::string::npos) << fichier;
    for (int position = 0; position < definition.Donne_NbSousTests(); ++position)
    {
        const CDiagnostic& s = *p.engine->Donne_Diagnostic(definition.Donne_SousTest(position));
        EXPECT_TRUE(s.IsAccepted()) << s.Donne_Id() << " " << s.Donne_Resultat();
        EXPECT_NE(etatEcrit(s).find(";Accepted;"), std::string::npos) << etatEcrit(s);
    }
}

// The technician runs the CCD blue test from his page: the verdict and the channel's profile with its
// band on the page's graph, on a healthy sensor without a carrier.
TEST(PageDiagnosticTest, TheTechnicianRunsTheCcdBlueTestToAVerdictWithItsCurvesOnTheGraph)
{
    constexpr int TEST_CCD_BLEU = 14;
    PageSurMoteur p("tec");
    p.BancCapteur();
    Vue& page = p.Montre(Vue::eGenre::Technicien);
    ASSERT_TRUE(p.SelectionneSurPageTechnicien(TEST_CCD_BLEU))
        << "the technician's page offers the CCD blue test";

    p.Button(P::IDC_RUN)->click();
    const CDiagnostic& test = *p.engine->Donne_Diagnostic(TEST_CCD_BLEU);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    EXPECT_EQ(test.Donne_Resultat(), "OK");
    EXPECT_TRUE(p.Logged("Pattern OK  : Above Min and Below Max"));
    const CGraphWnd* graphe = page.Donne_Graphe();
    ASSERT_NE(graphe, nullptr);
    std::set<std::string> courbes;
    int position = 0;
    for (const CGraphProps* courbe = graphe->GetFirstCurve(&position); courbe;
         courbe = graphe->GetNextCurve(&position))
        courbes.insert(courbe->GetTitle());
    for (const char* nom : {"CCD BLUE", "Ideal Min", "Ideal Max", "Noise"})
        EXPECT_EQ(courbes.count(nom), 1u) << nom;
    EXPECT_FALSE(viewtest::grab_to_png(page, "ccd-blue").empty());
}

// The technician measures the RGB/IR ratio from his page with the focus test film in the 135 carrier: the
// graph shows the band of the ratio's limits and the last ratio measured, until he stops the test.
TEST(PageDiagnosticTest, TheTechnicianSeesTheRgbIrRatioAgainstItsBand)
{
    constexpr int TEST_RATIO = 37;
    focalebench::FocusBench banc;
    banc.Lens(2000, {2000, 2000, 2000}, 0.0, 1.004);
    PageSurMoteur p(banc.Bench());
    Vue& page = p.Montre(Vue::eGenre::Technicien);
    ASSERT_TRUE(p.SelectionneSurPageTechnicien(TEST_RATIO))
        << "the technician's page offers the RGB/IR ratio";

    // He stops it once two ratios were shown.
    const auto ratios = [&]
    {
        int n = 0;
        for (int ligne = 0; ligne < page.Donne_Log()->GetCount(); ++ligne)
            n += page.Donne_Log()->GetLineText(ligne).rfind("Ratio=", 0) == 0;
        return n;
    };
    banc.operateur = [&](int)
    {
        if (ratios() >= 2 && p.Button(P::IDC_ABORT)->isEnabled())
            p.Button(P::IDC_ABORT)->click();
    };
    p.Button(P::IDC_RUN)->click();
    const CDiagnostic& test = *p.engine->Donne_Diagnostic(TEST_RATIO);
    EXPECT_TRUE(test.IsRejected()) << test.Donne_Resultat();
    EXPECT_EQ(ratios(), 2);
    const CGraphWnd* graphe = page.Donne_Graphe();
    ASSERT_NE(graphe, nullptr);
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    graphe->GetRange(&xMin, &xMax, &yMin, &yMax);
    EXPECT_EQ((std::vector<double>{xMin, xMax, yMin, yMax}), (std::vector<double>{9950, 10050, 0.5, 1.5}));
    std::map<std::string, COLORREF> courbes;
    int position = 0;
    for (const CGraphProps* courbe = graphe->GetFirstCurve(&position); courbe;
         courbe = graphe->GetNextCurve(&position))
        courbes[courbe->GetTitle()] = courbe->GetColor();
    // A ratio of about 1.004 lies beyond the band's 1.002: the band is red.
    EXPECT_EQ(courbes, (std::map<std::string, COLORREF>{{"ToleranceRatio", RGB(255, 0, 0)},
                                                        {"CurrentRatio", RGB(0, 0, 255)}}));
    EXPECT_FALSE(viewtest::grab_to_png(page, "rgb-ir-ratio").empty());
}

// The technician looks for the camera spacer from his page: he turns the lens across the CoeffG axis round
// the expected distance, and the graph shows the sharpness curves on that axis, where the current CoeffG,
// the best one and the tolerance stand.
TEST(PageDiagnosticTest, TheTechnicianSeesTheCameraSpacersCurvesOnTheCoeffGAxis)
{
    constexpr int TEST_CALE = 40;
    focalebench::FocusBench banc;
    banc.Bench().op.valeursEntrees = {2000};
    const std::array<double, 3> nets = {2003, 2003, 2003};
    banc.Lens(2000, nets, 0.0);
    PageSurMoteur p(banc.Bench());
    Vue& page = p.Montre(Vue::eGenre::Technicien);
    ASSERT_TRUE(p.SelectionneSurPageTechnicien(TEST_CALE))
        << "the technician's page offers the camera spacer";

    // Once the pattern is found, one CoeffG a pass from 1972 over the whole axis, back to 2010, and stop.
    int tours = 0;
    banc.operateur = [&](int)
    {
        if (!p.Logged("Pattern position found..."))
            return;
        ++tours;
        if (tours <= 56)
            banc.Lens(1972 + tours, nets, 0.06);
        else if (tours <= 60)
            banc.Lens(2010, nets, 0.06);
        else if (p.Button(P::IDC_ABORT)->isEnabled())
            p.Button(P::IDC_ABORT)->click();
    };
    p.Button(P::IDC_RUN)->click();
    const CDiagnostic& test = *p.engine->Donne_Diagnostic(TEST_CALE);
    EXPECT_TRUE(test.IsAccepted()) << test.Donne_Resultat();
    const CGraphWnd* graphe = page.Donne_Graphe();
    ASSERT_NE(graphe, nullptr);
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    graphe->GetRange(&xMin, &xMax, &yMin, &yMax);
    EXPECT_EQ(xMin, 1975);
    EXPECT_EQ(xMax, 2025);
    EXPECT_EQ(yMin, 105);
    EXPECT_GT(yMax, 105);
    std::map<std::string, std::pair<double, double>> courbes; // first and last x
    int position = 0;
    for (const CGraphProps* courbe = graphe->GetFirstCurve(&position); courbe;
         courbe = graphe->GetNextCurve(&position))
    {
        double x0 = 0, x1 = 0, y = 0;
        courbe->GetPoint(0, &x0, &y);
        courbe->GetPoint(courbe->GetCount() - 1, &x1, &y);
        courbes[courbe->GetTitle()] = {x0, x1};
    }
    for (const char* nom : {"CenterSharpness", "CurrentPositionCoeffG", "ToleranceCoeffG"})
    {
        ASSERT_EQ(courbes.count(nom), 1u) << nom;
        EXPECT_EQ(courbes[nom], (std::pair<double, double>{1975, 2024})) << nom;
    }
    EXPECT_FALSE(viewtest::grab_to_png(page, "camera-spacer").empty());
}

// The production login lists the scanner's firmware, power supply and lamp tests.
void ListeTestsGeneraux(PageSurMoteur& p)
{
    for (const char* modele : {"TQ4400", "TQ4400 Pro"})
        p.bench.r.Write(std::string("Constantes/Logins/") + modele + "-Production.cst",
                        "[GENERAL]\nTopicFiltering=0\n"
                        "[PRESETTINGS]\neTst_Gen_Firmware=\neTst_Gen_Supply=\neTst_Gen_Lamp=\n");
}

// Two production pages of two programs on one PC, each on a new scanner not yet identified, as the
// technician uses them: each page's verdicts go to its own scanner's record only, a page whose verdict could
// not be saved says so, and the files read between the steps hold what the pages show. The grabs show each
// page at each step.
TEST(PageDiagnosticTest, TwoProgramsOnTwoNewScannersKeepEachVerdictInItsOwnRecord)
{
    constexpr int TEST_ALIMENTATION = 8;
    constexpr int TEST_LAMPE = 11;
    PageSurMoteur a("prod");
    ListeTestsGeneraux(a);
    a.bench.r.Sim().SetFlashBlank();
    Vue& pageA = a.Montre(Vue::eGenre::Production);
    ASSERT_EQ(a.Text(P::IDC_TEXTE_SCANNER), "99-99-9999");
    const auto etat = [&](const char* serie, int id) { return a.EtatDans(serie, id); };
    a.engine->Donne_Diagnostic(TEST_ALIMENTATION)->SetStateAccepted(true);
    EXPECT_EQ(etat("99-99-9999", TEST_ALIMENTATION), "Accepted");
    EXPECT_FALSE(viewtest::grab_to_png(pageA, "A-power-supply-judged").empty());

    PageSurMoteur b(a.bench);
    a.bench.r.box.clear();
    Vue& pageB = b.Montre(Vue::eGenre::Production);
    b.engine->Donne_Diagnostic(TEST_LAMPE)->SetStateAccepted(true);
    ASSERT_TRUE(b.Selectionne(TEST_LAMPE));
    EXPECT_EQ(b.Text(P::IDC_ETAT), "Good (not saved)");
    const auto lignes = b.Listed();
    const int rangLampe =
        static_cast<int>(std::find(lignes.begin(), lignes.end(), TEST_LAMPE) - lignes.begin());
    EXPECT_EQ(pageB.Donne_Liste()->item(rangLampe)->checkState(), Qt::Unchecked);
    EXPECT_EQ(etat("99-99-9999", TEST_LAMPE), "Unknown") << "B wrote into A's record";
    int dites = 0;
    for (const std::string& boite : a.bench.r.Boxes())
        dites += boite.find("Another program on this PC is testing a scanner not yet identified") == 0;
    EXPECT_EQ(dites, 1);
    EXPECT_FALSE(viewtest::grab_to_png(pageB, "B-lamp-not-saved").empty());

    const auto identifie = [](PageSurMoteur& p, const char* serie) { p.Identifie(serie); };
    identifie(a, "07-12-0042");
    identifie(b, "07-12-0043");
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Accepted");
    EXPECT_EQ(etat("07-12-0042", TEST_LAMPE), "Unknown");
    EXPECT_EQ(etat("07-12-0043", TEST_LAMPE), "Accepted");
    EXPECT_EQ(etat("07-12-0043", TEST_ALIMENTATION), "Unknown");
    ASSERT_TRUE(b.Selectionne(TEST_LAMPE));
    EXPECT_EQ(b.Text(P::IDC_ETAT), "Good");
    EXPECT_EQ(pageB.Donne_Liste()->item(rangLampe)->checkState(), Qt::Checked);
    EXPECT_FALSE(viewtest::grab_to_png(pageA, "A-named-0042").empty());
    EXPECT_FALSE(viewtest::grab_to_png(pageB, "B-named-0043").empty());

    // The PC's clock set back ten minutes on A: its new verdict is the one recorded.
    a.bench.r.clock.shiftWallTime(-std::chrono::minutes(10));
    a.engine->Donne_Diagnostic(TEST_ALIMENTATION)->SetStateRejected(true);
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Rejected");
    ASSERT_TRUE(a.Selectionne(TEST_ALIMENTATION));
    EXPECT_EQ(a.Text(P::IDC_ETAT), "Bad ");
    EXPECT_FALSE(viewtest::grab_to_png(pageA, "A-clock-set-back").empty());

    // A Reset on A, then A's page built again with the serial typed: the Reset holds.
    a.Button(Prod::IDC_RESET)->click();
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Unknown");
    Vue& encore = a.Montre(Vue::eGenre::Production);
    identifie(a, "07-12-0042");
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Unknown");
    EXPECT_TRUE(a.engine->Donne_Diagnostic(TEST_ALIMENTATION)->IsUnknown());
    EXPECT_FALSE(viewtest::grab_to_png(encore, "A-after-reset-and-rebuild").empty());
}

// The technician's day on two new scanners and the clock of the PC, as he uses the production pages: the
// second program keeps its Lamp picture in a folder of its own and its disc is refused until its scanner is
// named; the scanner's flash copy never outranks the record it was taken from, across a rebuild and a
// restart. The files are read between the steps, and each step is grabbed.
TEST(PageDiagnosticTest, ATechniciansDayWithTwoNewScannersTheClockAndTheFlash)
{
    namespace fs = std::filesystem;
    constexpr int TEST_ALIMENTATION = 8;
    constexpr int TEST_LAMPE = 11;
    PageSurMoteur a("prod");
    ListeTestsGeneraux(a);
    Vue& pageA = a.Montre(Vue::eGenre::Production);
    const fs::path diagnostics = a.bench.r.File("Diagnostics");
    const auto dossier = [&](const std::string& serie) { return diagnostics / ("Scanner_" + serie); };
    const auto etat = [&](const std::string& serie, int id) { return a.EtatDans(serie, id); };
    const auto images = [](const fs::path& ou)
    {
        std::vector<std::string> noms;
        std::error_code erreur;
        for (fs::directory_iterator e(ou, erreur), fin; !erreur && e != fin; e.increment(erreur))
            if (e->path().extension() == ".jpg" || e->path().extension() == ".bmp")
                noms.push_back(e->path().filename().string());
        return noms;
    };
    const auto dites = [&](const std::string& texte)
    {
        int n = 0;
        for (const std::string& boite : a.bench.r.Boxes())
            n += boite.find(texte) != std::string::npos;
        return n;
    };
    a.engine->Donne_Diagnostic(TEST_ALIMENTATION)->SetStateAccepted(true);
    const std::vector<std::string> imagesA = images(dossier("99-99-9999"));

    // The second program, kept away from the first one's record, runs the Lamp test: its picture goes to
    // a folder of its own, and its disc is refused with a word.
    PageSurMoteur b(a.bench);
    Vue& pageB = b.Montre(Vue::eGenre::Production);
    ASSERT_TRUE(b.Selectionne(TEST_LAMPE));
    b.Button(P::IDC_RUN)->click();
    CDiagnostic& lampe = *b.engine->Donne_Diagnostic(TEST_LAMPE);
    DiagBench::JusquAuVerdict(lampe);
    EXPECT_TRUE(lampe.EstNonSauve());
    EXPECT_EQ(images(dossier("99-99-9999")), imagesA) << "B's picture in A's record folder";
    const fs::path dossierB = fs::path(b.engine->Donne_DossierResultats());
    EXPECT_NE(dossierB.string().find("_kept_away_"), std::string::npos) << dossierB;
    const std::vector<std::string> imagesB = images(dossierB);
    EXPECT_FALSE(viewtest::grab_to_png(pageB, "day-B-lamp-kept-away").empty());
    b.Button(Prod::IDC_SAVE_CD)->click();
    EXPECT_EQ(dites("No disc of this scanner's results yet"), 1);
    EXPECT_FALSE(viewtest::grab_to_png(pageB, "day-B-save-cd-refused").empty());

    const auto identifie = [](PageSurMoteur& p, const char* serie) { p.Identifie(serie); };
    identifie(a, "07-12-0042");
    identifie(b, "07-12-0043");
    EXPECT_EQ(etat("07-12-0043", TEST_LAMPE), lampe.IsAccepted() ? "Accepted" : "Rejected");
    EXPECT_FALSE(fs::exists(dossierB)) << "B's own folder filed under its scanner";
    EXPECT_FALSE(imagesB.empty()) << "the Lamp test keeps its picture";
    for (std::string nom : imagesB)
    {
        if (nom.starts_with("Scanner_99-99-9999"))
            nom.replace(0, 18, "Scanner_07-12-0043");
        EXPECT_TRUE(fs::exists(dossier("07-12-0043") / nom)) << nom;
    }
    EXPECT_EQ(etat("07-12-0042", TEST_LAMPE), "Unknown");
    EXPECT_FALSE(viewtest::grab_to_png(pageB, "day-B-named-0043").empty());

    // A's clock ten minutes fast for a verdict that goes to the flash, then set right for a later one: the
    // page built again and its next save keep the later one.
    a.bench.r.clock.shiftWallTime(std::chrono::minutes(10));
    a.engine->Donne_Diagnostic(TEST_ALIMENTATION)->SetStateAccepted(true);
    ASSERT_TRUE(a.engine->SaveFilesToFlash(nullptr));
    a.bench.r.clock.shiftWallTime(-std::chrono::minutes(10));
    a.bench.r.clock.sleep(std::chrono::seconds(2));
    a.engine->Donne_Diagnostic(TEST_ALIMENTATION)->SetStateRejected(true);
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Rejected");
    Vue& reconstruite = a.Montre(Vue::eGenre::Production);
    ASSERT_TRUE(a.Selectionne(TEST_ALIMENTATION));
    EXPECT_EQ(a.Text(P::IDC_ETAT), "Bad ");
    a.engine->Donne_Diagnostic(TEST_FIRMWARE)->SetStateAccepted(true);
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Rejected");
    EXPECT_FALSE(viewtest::grab_to_png(reconstruite, "day-A-rebuilt-after-the-clock-went-back").empty());

    // A Reset with the clock a day behind, then the program started again: the scanner's older flash copy
    // brings nothing back.
    ASSERT_TRUE(a.engine->SaveFilesToFlash(nullptr));
    a.bench.r.clock.shiftWallTime(-std::chrono::hours(24));
    a.Button(Prod::IDC_RESET)->click();
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Unknown");
    a.view.reset();
    b.view.reset();
    a.bench.scanner.reset();
    a.bench.scanner = a.bench.r.OpenScanner();
    a.bench.AttendPasseVue();
    Vue& redemarree = a.Montre(Vue::eGenre::Production);
    EXPECT_EQ(a.Text(P::IDC_TEXTE_SCANNER), "07-12-0042");
    ASSERT_TRUE(a.Selectionne(TEST_ALIMENTATION));
    EXPECT_TRUE(a.engine->Donne_Diagnostic(TEST_ALIMENTATION)->IsUnknown());
    EXPECT_TRUE(a.engine->Donne_Diagnostic(TEST_FIRMWARE)->IsUnknown());
    a.engine->Donne_Diagnostic(TEST_LAMPE)->SetStateAccepted(true);
    EXPECT_EQ(etat("07-12-0042", TEST_ALIMENTATION), "Unknown");
    EXPECT_EQ(etat("07-12-0042", TEST_FIRMWARE), "Unknown");
    EXPECT_FALSE(viewtest::grab_to_png(redemarree, "day-A-restarted-with-the-older-flash-copy").empty());
    (void)pageA;
}

} // namespace page_diagnostic
