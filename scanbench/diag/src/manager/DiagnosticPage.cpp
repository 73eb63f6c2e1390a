/*
 * Drives the diagnostic page between the window, which owns the controls, and the manager, which
 * owns the tests. The page passes itself to the manager as the display, so tests write their
 * texts, log lines and curves back through it. Selecting a row makes its test current and turns to
 * the help pane; running turns to the results pane, and verdicts act on the current test. Only one
 * pane exists at a time, so graph calls have to cope with a missing graph. The production and
 * technician pages add their own buttons and list filters on top.
 */
#include "diag/DiagnosticPage.h"

#include "pages/CourbesMesure.h"

#include "diag/DiagnosticPageManager.h"
#include "diag/PagesAide.h"
#include "graph/GraphModel.h"
#include "measure/MeasureVector.h"
#include "runtime/Tracer.h"
#include "scanner/GestionDonnees.h"
#include "scanner/ScannerTq4400.h"
#include "shell/ScannerIdentity.h"
#include "toolbase/NomFichierPortable.h"

#include "platform/own_file.h"
#include "platform/paths.h"

#include <cstring>
#include <filesystem>
#include <vector>

namespace
{

constexpr const char* ORIGINE_PAGE = "DiagnosticPage";
constexpr const char* ORIGINE_DIAG = "ScanDiag";
// These bits include OPTION_GRAPHE_8, so a newly built graph starts with that option off until
// Affecte_OptionGraphe8 sets it.
constexpr int MODES_GRAPHE_EFFACES = 0x1 | 0x2 | 0x8;
constexpr int OPTION_GRAPHE_8 = 0x8;
constexpr int LANGUE_FRANCAISE = 2;

// The driver's notifications a test handles, and the log's help request.
bool EstMessageDuTest(UINT message)
{
    // WM_APP + 7 and WM_APP + 8 are left out: OnMessage reports them as not handled.
    switch (message)
    {
    case WM_APP + 1:
    case WM_APP + 2:
    case WM_APP + 3:
    case WM_APP + 4:
    case WM_APP + 5:
    case WM_APP + 6:
    case WM_APP + 9:
    case WM_APP + 10:
    case CDiagnosticPage::WM_AIDE_LOG:
        return true;
    default:
        return false;
    }
}

std::string Texte(const char* texte)
{
    // Building a std::string from a null pointer is undefined, so null texts become empty here.
    return texte ? texte : "";
}

} // namespace

CDiagnosticPage::CDiagnosticPage(unsigned idModele, std::unique_ptr<CDiagnosticPageManager> manager,
                                 SContexte contexte, CDiagnosticPageFenetre& fenetre)
    : m_IdModele(idModele), m_pManager(std::move(manager)), m_Contexte(std::move(contexte)),
      m_Fenetre(fenetre)
{
}

CDiagnosticPage::~CDiagnosticPage()
{
    // The tests keep the display until the manager goes.
    m_pManager->SetInterface(nullptr);
}

const char* CDiagnosticPage::TextePasseVue(int typeDocument)
{
    switch (typeDocument)
    {
    case 1:
        return "135";
    case 2:
        return "APS";
    case 3:
        return "120";
    case 4:
        return "Slide";
    default:
        return "???";
    }
}

void CDiagnosticPage::TraceTimer() const
{
    // Writes the trace only; the callers start the timer themselves.
    TraceDebug(GetTracer(), ORIGINE_PAGE, __FILE__, __LINE__, "SetTimer %d %dms", static_cast<int>(ID_TIMER),
               static_cast<int>(PERIODE_TIMER_MS));
}

bool CDiagnosticPage::OnInitDialog()
{
    TraceTimer();
    m_Fenetre.DemarreTimer(ID_TIMER, PERIODE_TIMER_MS);
    // The graph is built before the page is given to the tests, so that it is there when they
    // draw.
    ConstruitGraphe();
    m_pManager->SetInterface(this);
    // Called once by hand so that the carrier is shown without waiting a full period.
    OnTimer(ID_TIMER);
    m_Fenetre.Coche(IDC_RESULTATS, !m_bAideAffichee);
    m_Fenetre.Coche(IDC_AIDE, m_bAideAffichee);
    return true;
}

bool CDiagnosticPage::OnSetActive()
{
    RafraichitListe();
    OnSelChangeListe();
    // Tried at each activation until RestaureEtatFlash has dealt with a flash that was ready.
    if (!m_bFlashRestaure)
        RestaureEtatFlash();
    CScannerTq4400* scanner = m_Contexte.scanner;
    if (!scanner)
        return true;
    TraceTimer();
    // OnKillActive stops the timer, so each activation starts it again. Without a scanner both
    // methods return early and the timer from OnInitDialog simply runs on.
    m_Fenetre.DemarreTimer(ID_TIMER, PERIODE_TIMER_MS);
    // The driver's debug mode is remembered here and put back by OnKillActive, so what a test does
    // to it ends with the page's activity.
    if (const CGestionDonnees* parametres = scanner->Donne_GestionDonnees())
        m_ModeDebugSauve = parametres->Donne_ModeDebug();
    return true;
}

bool CDiagnosticPage::OnKillActive()
{
    CScannerTq4400* scanner = m_Contexte.scanner;
    if (!scanner)
        return true;
    m_pManager->RestoreAcquisitionSetting(false);
    // Comes after RestoreAcquisitionSetting, so that the mode saved at activation is the one that
    // remains.
    if (CGestionDonnees* parametres = scanner->Donne_GestionDonnees())
        parametres->Affecte_ModeDebug(m_ModeDebugSauve);
    m_Fenetre.ArreteTimer(ID_TIMER);
    return true;
}

// The restore asks for a finished write (state 1): the driver's own check also says yes while
// the flash is busy writing (state 3), and a file read then could be half written. A busy
// flash is tried again at the next activation; meanwhile the scanner's own file of this PC is
// brought back, so that the first verdict does not write it anew over what it recorded.
void CDiagnosticPage::RestaureEtatFlash()
{
    CScannerTq4400* scanner = m_Contexte.scanner;
    std::uint32_t etat = 0;
    // The order of the tests matters: the scanner has to exist before it is asked, and etat means
    // something only once the status call has succeeded.
    if (!scanner || !scanner->Flash_EtatEcritureOk() || !scanner->Flash_Fichier_EtatEcriture(&etat) ||
        etat != 1)
    {
        // With the flash not ready, this PC's file is taken up once; later activations do not read
        // it again over what has been done on the page since.
        if (!m_bFichierRepris)
            RestaureEtat("");
        return;
    }
    CDiagnosticInterface* attente = m_Fenetre.OuvreAttenteFlash(TITRE_ATTENTE_FLASH);
    // The window may give no waiting display, so the pointer is checked before each line.
    const auto log = [attente](const char* texte)
    {
        if (attente)
            attente->AddLogLine(texte);
    };
    log("Retrieving file from flash...");
    {
        // The copy has to live until RestaureEtat has read it, hence a block around both.
        const platform::OwnFile copie(platform::normalise_separators(m_Contexte.dossier), FICHIER_ETAT_NOM,
                                      FICHIER_ETAT_EXTENSION);
        if (!copie.made())
            TraceError(GetTracer(), ORIGINE_PAGE, __FILE__, __LINE__, "No file for the flash copy in %s: %s",
                       m_Contexte.dossier.c_str(), std::strerror(copie.error()));
        // Without a file to write to, the flash is not read at all.
        const bool lue = copie.made() && scanner->Flash_LitFichier(FICHIER_FLASH_ETAT, copie.path().string());
        if (lue)
            log("Updating diagnostic state...");
        // A failed read falls back to the empty path, the same call as for a flash that is not
        // ready.
        RestaureEtat(lue ? copie.path().string() : std::string());
    }
    // Set even when the read failed: only a flash that was not ready is tried again.
    m_bFlashRestaure = true;
    m_Fenetre.FermeAttenteFlash();
}

// The identity shown may change even when nothing was read: a page built again takes up the one before.
void CDiagnosticPage::RestaureEtat(const std::string& copieFlash)
{
    m_bFichierRepris = true;
    m_pManager->RestoreScannerState(m_Fenetre.Fenetre(), copieFlash);
    AfficheTextesManager();
}

void CDiagnosticPage::OnTimer(std::uintptr_t id)
{
    if (id != ID_TIMER)
        return;
    const int type = m_Contexte.scanner ? m_Contexte.scanner->Donne_TypeDocument() : 0;
    m_Fenetre.Texte(IDC_PASSE_VUE, TextePasseVue(type));
}

bool CDiagnosticPage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& resultat)
{
    resultat = 0;
    // For messages of this set the page answers true even when no test is current, so they go no
    // further.
    if (!EstMessageDuTest(message))
        return false;
    if (CDiagnosticPageTest* test = m_pManager->Donne_Test(m_pManager->Donne_TestCourant()))
        test->HandleMessage(message, wParam, lParam, resultat);
    return true;
}

void CDiagnosticPage::RafraichitListe()
{
    m_Fenetre.ListeVide();
    // AddTestLine selects each row it adds, so the first row is selected explicitly once the list
    // is full.
    m_pManager->FillTestList();
    SelectionneEtTraite(0);
}

void CDiagnosticPage::SelectionneEtTraite(int ligne)
{
    m_Fenetre.ListeSelectionne(ligne);
    // The change handler is called directly so that the current test follows the row selected by
    // code.
    OnSelChangeListe();
}

void CDiagnosticPage::RafraichitCoches()
{
    for (int ligne = 0; ligne < m_Fenetre.ListeNbLignes(); ++ligne)
    {
        const CDiagnosticPageTest* test = m_pManager->Donne_Test(m_Fenetre.ListeDonneTest(ligne));
        // A row whose id leads to no test is shown unchecked.
        m_Fenetre.ListeCoche(ligne, test && test->EstCoche());
    }
}

void CDiagnosticPage::OnSelChangeListe()
{
    const int ligne = m_Fenetre.ListeSelection();
    if (ligne >= 0)
    {
        // Choosing a test turns to the help pane, whereas LanceTestSelectionne turns to the
        // results.
        if (!m_bAideAffichee)
            BasculePane();
        m_pManager->Affecte_TestCourant(m_Fenetre.ListeDonneTest(ligne));
        if (CDiagnosticPageTest* test = m_pManager->Donne_Test(m_pManager->Donne_TestCourant()))
        {
            test->UpdateInterface(true);
            test->Select(m_Fenetre.Fenetre());
        }
    }
    // The focus goes back to the list even when no row is selected, so the keyboard can go on
    // moving through it.
    m_Fenetre.ListeFocus();
}

void CDiagnosticPage::LanceTestSelectionne()
{
    // The help pane has no graph; turning to the results first builds one for the curves the test
    // will draw.
    if (m_bAideAffichee)
        BasculePane();
    const int ligne = m_Fenetre.ListeSelection();
    // The current test is taken again from the selection, because SelectionneTest moves the row
    // without changing it. With no row selected, the previous test stays current and is the one
    // run.
    if (ligne >= 0)
        m_pManager->Affecte_TestCourant(m_Fenetre.ListeDonneTest(ligne));
    CDiagnosticPageTest* test = m_pManager->Donne_Test(m_pManager->Donne_TestCourant());
    if (!test)
        return;
    test->UpdateInterface(true);
    m_Fenetre.LogVide();
    test->Run(m_Fenetre.Fenetre());
    // All rows are refreshed, since a run may change more than the test that was started.
    RafraichitCoches();
}

void CDiagnosticPage::OnRun()
{
    LanceTestSelectionne();
}

void CDiagnosticPage::OnAbort()
{
    if (CDiagnosticPageTest* test = m_pManager->Donne_Test(m_pManager->Donne_TestCourant()))
        test->Abort(m_Fenetre.Fenetre());
    RafraichitCoches();
}

int CDiagnosticPage::LigneTestCourant() const
{
    // The current test may belong to another category or theme than the rows shown; -1 then tells
    // Verdict that there is no box to change.
    const int courant = m_pManager->Donne_TestCourant();
    for (int ligne = 0; ligne < m_Fenetre.ListeNbLignes(); ++ligne)
        if (m_Fenetre.ListeDonneTest(ligne) == courant)
            return ligne;
    return -1;
}

// The verdict is stored even when the test has no visible row. Only acceptance leaves the box
// checked; rejected and unknown look alike in the list.
void CDiagnosticPage::Verdict(bool coche, int verdict)
{
    if (const int ligne = LigneTestCourant(); ligne >= 0)
        m_Fenetre.ListeCoche(ligne, coche);
    if (CDiagnosticPageTest* test = m_pManager->Donne_Test(m_pManager->Donne_TestCourant()))
        test->SetVerdict(static_cast<CDiagnosticPageTest::eVerdict>(verdict));
}

void CDiagnosticPage::OnAccept()
{
    Verdict(true, CDiagnosticPageTest::VERDICT_ACCEPTE);
}

void CDiagnosticPage::OnReject()
{
    Verdict(false, CDiagnosticPageTest::VERDICT_REJETE);
}

void CDiagnosticPage::OnInconnu()
{
    Verdict(false, CDiagnosticPageTest::VERDICT_INCONNU);
}

void CDiagnosticPage::OnPane(bool aide)
{
    // Pressing the button of the pane already shown changes nothing, so the graph and its curves
    // are not rebuilt.
    if (aide != m_bAideAffichee)
        BasculePane();
}

void CDiagnosticPage::BasculePane()
{
    // The flag changes first because both buttons and AffichePane are derived from it.
    m_bAideAffichee = !m_bAideAffichee;
    m_Fenetre.Coche(IDC_RESULTATS, !m_bAideAffichee);
    m_Fenetre.Coche(IDC_AIDE, m_bAideAffichee);
    AffichePane();
}

void CDiagnosticPage::AffichePane()
{
    m_Fenetre.DetruitAide();
    if (!m_bAideAffichee)
    {
        AffichePaneResultats();
        return;
    }
    m_Fenetre.Montre(IDC_CADRE_GRAPHE, false);
    // The graph is destroyed, not hidden: its curves are lost, and drawing calls do nothing until
    // ConstruitGraphe runs again.
    m_Fenetre.DetruitGraphe();
    if (CDiagnosticPageTest* test = m_pManager->Donne_Test(m_pManager->Donne_TestCourant()))
        test->ShowHelp();
}

void CDiagnosticPage::AffichePaneResultats()
{
    m_Fenetre.Montre(IDC_CADRE_GRAPHE, true);
    ConstruitGraphe();
}

void CDiagnosticPage::ConstruitGraphe()
{
    GraphModel* graphe = m_Fenetre.ConstruitGraphe();
    // The window may supply no graph; the page then works without curves.
    if (!graphe)
        return;
    graphe->SetAxisFormat("X-Axis", "", 4, 1, TRUE);
    graphe->SetAxisFormat("Y-Axis", "", 4, 0, TRUE);
    graphe->ShowPointViewBar(2);
    graphe->SetGraphMode(graphe->GetGraphMode() & ~MODES_GRAPHE_EFFACES, TRUE);
}

void CDiagnosticPage::ShowHelp(const char* topic)
{
    // Any language number other than LANGUE_FRANCAISE falls back to English.
    const eLangueAide langue =
        m_Contexte.langueAide == LANGUE_FRANCAISE ? eLangueAide::Francais : eLangueAide::Anglais;
    const std::string dossierLangue = platform::join_path(
        platform::join_path(m_Contexte.dossier, "Help/Diagnostics"), DossierLangueAide(langue));
    // The topic becomes the file name after NomFichierPortable has adapted it; a null topic counts
    // as empty.
    const std::string chemin = platform::join_path(dossierLangue, NomFichierPortable(Texte(topic)) + ".htm");
    // The flag is set here instead of through BasculePane, which would ask the current test for
    // its help again.
    m_bAideAffichee = true;
    m_Fenetre.Coche(IDC_RESULTATS, false);
    m_Fenetre.Coche(IDC_AIDE, true);
    if (!m_Fenetre.Existe(IDC_CADRE_AIDE))
        return;
    // The pages show the limits of the root's constants as they stand now: pages written from other
    // constants (the build's, or before the technician changed a limit) are written again first.
    const std::string constantes = platform::join_path(m_Contexte.dossier, "Constantes/scanbench_diag.cst");
    std::string erreur;
    // Without a constants file the pages are shown as they are. A failed rewrite is only traced,
    // and the page is still opened.
    if (std::filesystem::is_regular_file(constantes) &&
        !RafraichitPagesAide(dossierLangue, constantes, langue, erreur))
        TraceWarning(GetTracer(), "SCANBenchDiag", __FILE__, __LINE__, "Help pages not written: %s",
                     erreur.c_str());
    // The page shown before is removed first, so that no two help windows share the frame.
    m_Fenetre.DetruitAide();
    m_Fenetre.MontreAide(chemin);
}

// Moves the selection only and leaves the manager's current test alone. OnSave relies on the -1 to
// skip the run when the test is not listed.
int CDiagnosticPage::SelectionneTest(int test)
{
    for (int ligne = 0; ligne < m_Fenetre.ListeNbLignes(); ++ligne)
        if (m_Fenetre.ListeDonneTest(ligne) == test)
        {
            m_Fenetre.ListeSelectionne(ligne);
            return ligne;
        }
    return -1;
}

// Empty because the base page has no field for this text; CDiagnosticPageProd writes it into its
// own control.
void CDiagnosticPage::Affecte_TexteScanner(const char*) {}

void CDiagnosticPage::Affecte_TexteOperateur(const char*) {}

void CDiagnosticPage::Affecte_OptionGraphe8(bool active)
{
    if (GraphModel* graphe = m_Fenetre.Graphe())
    {
        const int mode = graphe->GetGraphMode();
        // Only this bit is switched, so the graph's other modes stay as they are.
        graphe->SetGraphMode(active ? mode | OPTION_GRAPHE_8 : mode & ~OPTION_GRAPHE_8, TRUE);
    }
}

void CDiagnosticPage::AfficheTextesManager()
{
    Affecte_TexteScanner(m_pManager->Donne_TexteScanner().c_str());
    Affecte_TexteOperateur(m_pManager->Donne_TexteOperateur().c_str());
}

// ---- display

void CDiagnosticPage::SetRange(double xMin, double xMax, double yMin, double yMax)
{
    // While the help pane is up there is no graph; the range is then dropped, as are points and
    // curve removals.
    if (GraphModel* graphe = m_Fenetre.Graphe())
        graphe->SetRange(xMin, xMax, yMin, yMax, TRUE);
}

int CDiagnosticPage::AddCurve(const CMeasureVector* values, COLORREF colour, bool autoScaleY)
{
    GraphModel* graphe = m_Fenetre.Graphe();
    // The -1 tells the caller that no curve was made, either for want of a graph or of values.
    if (!graphe || !values)
        return -1;
    std::vector<double> valeurs(static_cast<std::size_t>(values->Donne_Nombre()));
    for (int i = 0; i < values->Donne_Nombre(); ++i)
        valeurs[static_cast<std::size_t>(i)] = values->Donne_Valeur(i);
    return AjouteCourbeMesure(*graphe, values->Donne_Nom().c_str(), valeurs, colour, autoScaleY);
}

void CDiagnosticPage::ClearCurves()
{
    if (GraphModel* graphe = m_Fenetre.Graphe())
        EffaceCourbesMesure(*graphe, *this);
}

int CDiagnosticPage::NewCurve(COLORREF colour, const char* name)
{
    GraphModel* graphe = m_Fenetre.Graphe();
    return graphe ? graphe->AddCurve(colour, name, TRUE, FALSE, FALSE) : -1;
}

void CDiagnosticPage::AddPoint(int curve, int x, double y)
{
    // The curve number has to come from the graph now in place, as changing panes destroys the one
    // before.
    if (GraphModel* graphe = m_Fenetre.Graphe())
        graphe->AddPoint(curve, static_cast<double>(x), y, TRUE, -1);
}

CDib* CDiagnosticPage::CreateGraphDib(int width, int height)
{
    return m_Fenetre.CreeDibGraphe(width, height);
}

void CDiagnosticPage::ResetDisplay(bool keepLog)
{
    // Turning to the results first makes sure there is a graph to clear. The state and advice
    // texts are not among the fields emptied here.
    if (m_bAideAffichee)
        BasculePane();
    for (const int id : {IDC_TITRE, IDC_VERSION, IDC_INSTRUCTION, IDC_RESULTAT})
        m_Fenetre.Texte(id, "");
    ClearCurves();
    if (!keepLog)
        m_Fenetre.LogVide();
}

void CDiagnosticPage::SetTestCheck(int testId, bool checked)
{
    // Stops at the first row with this id; a test that is not in the present list is ignored.
    for (int ligne = 0; ligne < m_Fenetre.ListeNbLignes(); ++ligne)
        if (m_Fenetre.ListeDonneTest(ligne) == testId)
        {
            m_Fenetre.ListeCoche(ligne, checked);
            return;
        }
}

void CDiagnosticPage::AddTestLine(int testId, const char* text)
{
    // The id is stored with the row, and ListeDonneTest reads it back to link row and test.
    m_Fenetre.ListeSelectionne(m_Fenetre.ListeAjoute(Texte(text), testId));
}

void CDiagnosticPage::EnableRun(bool enable)
{
    m_Fenetre.Active(IDC_RUN, enable);
}

void CDiagnosticPage::EnableAbort(bool enable)
{
    m_Fenetre.Active(IDC_ABORT, enable);
}

void CDiagnosticPage::EnableReject(bool enable)
{
    m_Fenetre.Active(IDC_REJECT, enable);
}

void CDiagnosticPage::EnableAccept(bool enable)
{
    m_Fenetre.Active(IDC_ACCEPT, enable);
}

void CDiagnosticPage::EnableHelp(bool enable)
{
    m_Fenetre.Active(IDC_AIDE, enable);
}

void CDiagnosticPage::EnableResults(bool enable)
{
    m_Fenetre.Active(IDC_RESULTATS, enable);
}

void CDiagnosticPage::SetTitleText(const char* text)
{
    m_Fenetre.Texte(IDC_TITRE, Texte(text));
}

void CDiagnosticPage::SetVersionText(const char* text)
{
    m_Fenetre.Texte(IDC_VERSION, Texte(text));
}

void CDiagnosticPage::SetStateText(const char* text)
{
    m_Fenetre.Texte(IDC_ETAT, Texte(text));
}

void CDiagnosticPage::SetInstructionText(const char* text)
{
    m_Fenetre.Texte(IDC_INSTRUCTION, Texte(text));
}

void CDiagnosticPage::SetResultText(const char* text)
{
    m_Fenetre.Texte(IDC_RESULTAT, Texte(text));
}

void CDiagnosticPage::SetAdviceText(const char* text)
{
    m_Fenetre.Texte(IDC_CONSEIL, Texte(text));
}

void CDiagnosticPage::SetExtraText(const char* text)
{
    // Kept in the member only; no control is changed.
    m_strTexteExtra = Texte(text);
}

void CDiagnosticPage::AddLogLine(const char* line)
{
    m_Fenetre.LogAjoute(0, 1, Texte(line));
}

void CDiagnosticPage::AddLogLineColour(int textColour, int backColour, const char* line)
{
    m_Fenetre.LogAjoute(textColour, backColour, Texte(line));
}

void CDiagnosticPage::ReplaceLastLogLine(const char* line)
{
    // The last line is removed and a new one added in AddLogLine's fixed colours, so a coloured
    // line does not keep its own.
    m_Fenetre.LogSupprimeDerniere();
    AddLogLine(line);
}

void CDiagnosticPage::RemoveCurve(int curve)
{
    if (GraphModel* graphe = m_Fenetre.Graphe())
        graphe->RemoveCurve(curve, TRUE);
}

CProgressInterface* CDiagnosticPage::Donne_ProgressCtrl()
{
    return m_Fenetre.Progression();
}

void CDiagnosticPage::ShowProgress(bool visible)
{
    m_Fenetre.Montre(IDC_PROGRESSION, visible);
}

void CDiagnosticPage::AjouteLigne(const char* line)
{
    AddLogLine(line);
}

// ---- production page

CDiagnosticPageProd::CDiagnosticPageProd(std::unique_ptr<CDiagnosticPageManager> manager, SContexte contexte,
                                         CDiagnosticPageFenetre& fenetre, std::string dossierDriver)
    : CDiagnosticPage(IDD, std::move(manager), std::move(contexte), fenetre),
      m_strDossierDriver(std::move(dossierDriver))
{
}

bool CDiagnosticPageProd::OnInitDialog()
{
    // The base sets up the timer, graph and display first; the texts and category buttons are then
    // filled from the manager.
    CDiagnosticPage::OnInitDialog();
    AfficheTextesManager();
    for (int categorie = 1; categorie <= 5; ++categorie)
        Fenetre().Montre(IDC_CATEGORIES[categorie - 1], Donne_Manager().EstCategorieDisponible(categorie));
    CocheCategorie(Donne_Manager().Donne_Categorie());
    return true;
}

void CDiagnosticPageProd::CocheCategorie(int categorie)
{
    for (int i = 1; i <= 5; ++i)
        Fenetre().Coche(IDC_CATEGORIES[i - 1], i == categorie);
}

void CDiagnosticPageProd::OnCategorie(int categorie)
{
    // The category has to be set before the list is refilled, since FillTestList takes no argument
    // and relies on the manager's state.
    Donne_Manager().Affecte_Categorie(categorie);
    CocheCategorie(categorie);
    RafraichitListe();
}

void CDiagnosticPageProd::OnReset()
{
    TraceInfo(GetTracer(), ORIGINE_DIAG, __FILE__, __LINE__, "Reset des diag demandé par user");
    Donne_Manager().ResetAndSaveResults();
    RafraichitCoches();
    // ResetDisplay turns to the results pane and empties the log; selecting the first row then
    // returns to the help pane.
    ResetDisplay(false);
    SelectionneEtTraite(0);
}

void CDiagnosticPageProd::OnLoad()
{
    Donne_Manager().LoadDiagnosticFile(Fenetre().Fenetre(), "", true);
    AfficheTextesManager();
    // Asked again after loading because the identity may have become valid; EnableSave itself
    // decides whether the button really opens.
    EnableSave(true);
    EnableSaveCD(true);
    SelectionneEtTraite(0);
}

void CDiagnosticPageProd::OnEdit()
{
    Donne_Manager().EditIdentity();
    AfficheTextesManager();
    EnableSave(true);
    EnableSaveCD(true);
}

void CDiagnosticPageProd::OnSave()
{
    const int categorie = Donne_Manager().Donne_Categorie();
    // The save test can be run only from a list that shows it, so the page moves to the settings
    // category and afterwards returns to the one it left. From category 3, for example, the user
    // ends on category 3 again, at its first row.
    OnCategorie(CDiagnosticPageManager::CATEGORIE_REGLAGES);
    Donne_Manager().SaveDiagnosticFile();
    if (SelectionneTest(TEST_SAUVEGARDE) >= 0)
        LanceTestSelectionne();
    OnCategorie(categorie);
}

void CDiagnosticPageProd::OnSaveCD()
{
    CDiagnosticPageManager& manager = Donne_Manager();
    if (!manager.PeutGraverResultats())
        return;
    // Done before the disc is prepared, so that the driver folder handed over already holds the
    // current serials and timings.
    manager.UpdateIniFiles();
    // The disc names a folder by its last part: the result folder goes without its closing separator.
    std::string resultats = manager.Donne_DossierResultats();
    // Takes off one character unconditionally: the manager has to return a non-empty path that
    // ends in a separator.
    resultats.pop_back();
    const std::vector<std::string> chemins = {m_strDossierDriver, resultats};
    Fenetre().OuvreSaveCD(manager, GENRE_CD, chemins, LABEL_CD);
}

bool CDiagnosticPageProd::IdentiteValide()
{
    // Saving to file and to disc both depend on this check, made anew at each enabling, so a
    // corrected identity takes effect at the next call.
    return Donne_Manager().Donne_Identite().EstValide();
}

void CDiagnosticPageProd::EnableLoad(bool enable)
{
    // The argument is only a request: while modeUpdateGate is set, the button stays disabled
    // whatever the caller asks.
    Fenetre().Active(IDC_LOAD, enable && !Contexte().modeUpdateGate);
}

void CDiagnosticPageProd::EnableSave(bool enable)
{
    // Opens only when three things agree: the request, no update gate and a valid identity.
    Fenetre().Active(IDC_SAVE, enable && !Contexte().modeUpdateGate && IdentiteValide());
}

void CDiagnosticPageProd::EnableSaveCD(bool enable)
{
    Fenetre().Active(IDC_SAVE_CD, enable && !Contexte().modeUpdateGate && IdentiteValide());
}

void CDiagnosticPageProd::EnableEdit(bool enable)
{
    Fenetre().Active(IDC_EDIT, enable && !Contexte().modeUpdateGate);
}

void CDiagnosticPageProd::EnableReset(bool enable)
{
    Fenetre().Active(IDC_RESET, enable && !Contexte().modeUpdateGate);
}

void CDiagnosticPageProd::EnableTestSelection(bool enable)
{
    // Categories and list are switched together, because either of them could change the current
    // test.
    for (const int id : IDC_CATEGORIES)
        Fenetre().Active(id, enable);
    Fenetre().Active(IDC_LISTE, enable);
}

void CDiagnosticPageProd::Affecte_TexteScanner(const char* texte)
{
    Fenetre().Texte(IDC_TEXTE_SCANNER, Texte(texte));
}

void CDiagnosticPageProd::Affecte_TexteOperateur(const char* texte)
{
    Fenetre().Texte(IDC_TEXTE_OPERATEUR, Texte(texte));
}

// ---- technician page

CDiagnosticPageTec::CDiagnosticPageTec(std::unique_ptr<CDiagnosticPageManager> manager, SContexte contexte,
                                       CDiagnosticPageFenetre& fenetre)
    : CDiagnosticPage(IDD, std::move(manager), std::move(contexte), fenetre)
{
}

bool CDiagnosticPageTec::OnInitDialog()
{
    // Theme and buttons are set before the base hands the page to the tests, so the first list is
    // already filled for theme 0.
    Donne_Manager().Affecte_Theme(0);
    for (int theme = 0; theme < 6; ++theme)
        Fenetre().Coche(IDC_THEMES[theme], theme == 0);
    CDiagnosticPage::OnInitDialog();
    RafraichitListe();
    OnAutoTests();
    return true;
}

void CDiagnosticPageTec::OnTheme(int theme)
{
    Donne_Manager().Affecte_Theme(theme);
    // Themes count from 0 and index the button table directly, unlike the categories of the
    // production page.
    for (int i = 0; i < 6; ++i)
        Fenetre().Coche(IDC_THEMES[i], i == theme);
    RafraichitListe();
}

void CDiagnosticPageTec::OnAutoTests()
{
    Donne_Manager().Affecte_Categorie(CDiagnosticPageManager::CATEGORIE_AUTO);
    Fenetre().Coche(IDC_AUTO_TESTS, true);
    Fenetre().Coche(IDC_REGLAGES, false);
    // The sixth theme button is offered among the settings only; OnReglages shows it again.
    Fenetre().Montre(IDC_THEMES[5], false);
    RafraichitListe();
}

void CDiagnosticPageTec::OnReglages()
{
    // Mirrors OnAutoTests: the category is set first, then the two buttons are made exclusive by
    // hand, and the list is refilled last from the new category.
    Donne_Manager().Affecte_Categorie(CDiagnosticPageManager::CATEGORIE_REGLAGES);
    Fenetre().Coche(IDC_AUTO_TESTS, false);
    Fenetre().Coche(IDC_REGLAGES, true);
    Fenetre().Montre(IDC_THEMES[5], true);
    RafraichitListe();
}
