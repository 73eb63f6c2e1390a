/*
 * Builds the widgets of a diagnostics property page and ties them both ways to the logic held in
 * m_pPage. Clicks, list changes, timer ticks and messages go from the widgets to that logic, which
 * answers by calling back the functions that fill the list, the texts, the log and the two panes.
 * Widgets are registered under a control id, so the logic names what it changes by id, and an id
 * the page does not have is ignored. Changes the logic makes to the list are muted, so that they
 * do not come back as operator actions. The logic is built before the controls and destroyed
 * before them.
 */
#include "diag/DiagnosticPageVue.h"

#include "diag/DiagnosticHelpDlg.h"

#include "diag/DiagnosticPageManager.h"
#include "graph/GraphWnd.h"
#include "shell/BarreProgression.h"
#include "shell/ControlId.h"
#include "shell/FlashDial.h"
#include "shell/LogListBox.h"
#include "shell/SaveCD.h"

#include "platform/timer.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace
{

using P = CDiagnosticPage;
using Prod = CDiagnosticPageProd;
using Tec = CDiagnosticPageTec;

constexpr int ID_GRAPHE = 11000;
constexpr int MENU_LOG = 129;

// Takes over the manager and hands it to the page logic that fits the genre. It runs in the view's
// initialiser list, so fenetre is a view whose controls do not exist yet.
std::unique_ptr<CDiagnosticPage> FabriquePage(CDiagnosticPageVue::eGenre genre,
                                              std::unique_ptr<CDiagnosticPageManager> manager,
                                              CDiagnosticPage::SContexte contexte,
                                              const std::string& dossierDriver,
                                              CDiagnosticPageFenetre& fenetre)
{
    // Only the production logic takes the driver folder; the technician one is built without it.
    if (genre == CDiagnosticPageVue::eGenre::Production)
        return std::make_unique<Prod>(std::move(manager), std::move(contexte), fenetre, dossierDriver);
    return std::make_unique<Tec>(std::move(manager), std::move(contexte), fenetre);
}

} // namespace

// The logic is made in the initialiser list because ConstruitControles casts m_pPage and binds
// buttons straight to it. The genre picks both the dialog id given to the base and the class of
// the logic, and the two must agree.
CDiagnosticPageVue::CDiagnosticPageVue(eGenre genre, std::unique_ptr<CDiagnosticPageManager> manager,
                                       CDiagnosticPage::SContexte contexte, const std::string& dossierDriver,
                                       QWidget* parent)
    : CPropertyPageMsg(genre == eGenre::Production ? Prod::IDD : Tec::IDD, parent), m_Genre(genre),
      m_pPage(FabriquePage(genre, std::move(manager), std::move(contexte), dossierDriver, *this))
{
    setWindowTitle("&Diagnostics");
    ConstruitControles();
}

// Stops the timer first: OnTimer uses m_pPage without testing it, so no tick may come once the
// logic is gone.
CDiagnosticPageVue::~CDiagnosticPageVue()
{
    ArreteTimer(P::ID_TIMER);
    // The tests lose the display before the controls go.
    m_pPage.reset();
}

CGraphWnd* CDiagnosticPageVue::Donne_Graphe() const
{
    return m_pGraphe.data();
}

CDiagnosticHelpDlg* CDiagnosticPageVue::Donne_Aide() const
{
    return m_pAide.data();
}

// Gives null for an id this page was not built with, such as the operator field on a technician
// page. The callers test for it.
QWidget* CDiagnosticPageVue::Controle(int id) const
{
    const auto trouve = m_Controles.find(id);
    return trouve == m_Controles.end() ? nullptr : trouve->second;
}

// Marks the widget with its id and records it for Controle. A second widget under the same id
// would replace the first in the map. The same pointer is given back, which is what makes the
// static casts in ConstruitControles valid.
QWidget* CDiagnosticPageVue::Garde(QWidget* controle, int id)
{
    SetControlId(*controle, id);
    m_Controles[id] = controle;
    return controle;
}

// The button is created without a parent; the layout the caller puts it in gives it one. The
// action hangs on clicked, which setChecked does not send, so a check set by the logic does not
// run it.
QPushButton* CDiagnosticPageVue::Bouton(const char* legende, int id, std::function<void()> action,
                                        bool cochable)
{
    auto* b = new QPushButton(legende);
    // Inside a dialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    b->setAutoDefault(false);
    b->setCheckable(cochable);
    connect(b, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    Garde(b, id);
    return b;
}

// Creates the widgets first, then nests their layouts into one column set on the page, which
// becomes their parent. The logic must exist already, since the list's signals and the buttons
// call it.
void CDiagnosticPageVue::ConstruitControles()
{
    const auto garde = [this](QWidget* controle, int id) { return Garde(controle, id); };
    const auto texte = [this](int id)
    {
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        return Garde(edit, id);
    };
    const auto bouton =
        [this](const char* legende, int id, std::function<void()> action, bool cochable = false)
    { return Bouton(legende, id, std::move(action), cochable); };

    m_pListe = static_cast<QListWidget*>(garde(new QListWidget, P::IDC_LISTE));
    // Both list signals lead to the logic. The Liste functions below block them while they write,
    // otherwise filling the list would look like the operator selecting and ticking lines.
    connect(m_pListe, &QListWidget::currentRowChanged, this, [this] { m_pPage->OnSelChangeListe(); });
    connect(m_pListe, &QListWidget::itemChanged, this, [this] { m_pPage->OnCheckChangeListe(); });
    m_pLog = static_cast<CLogListBox*>(garde(new CLogListBox, P::IDC_LOG));
    m_pLog->SetContextMenuId(MENU_LOG);
    // The log asks for help by a Qt signal, while the logic expects a message: the signal is
    // turned into WM_AIDE_LOG, and the result is not used.
    connect(m_pLog, &CLogListBox::helpRequested, this,
            [this]
            {
                LRESULT resultat = 0;
                m_pPage->OnMessage(P::WM_AIDE_LOG, 0, 0, resultat);
            });
    m_pProgression = new CBarreProgression;
    garde(m_pProgression, P::IDC_PROGRESSION);
    // Its room is kept while it is hidden: shown from inside a test's run, where no layout pass comes, it
    // moves nothing around it.
    QSizePolicy place = m_pProgression->sizePolicy();
    place.setRetainSizeWhenHidden(true);
    m_pProgression->setSizePolicy(place);
    m_pProgression->hide();

    auto* textes = new QGridLayout;
    const std::pair<const char*, int> champs[] = {
        {"Test", P::IDC_TITRE},      {"Version", P::IDC_VERSION},
        {"State", P::IDC_ETAT},      {"Instructions", P::IDC_INSTRUCTION},
        {"Result", P::IDC_RESULTAT}, {"Advice", P::IDC_CONSEIL}};
    int rang = 0;
    for (const auto& [legende, id] : champs)
    {
        textes->addWidget(new QLabel(legende), rang, 0);
        // The row moves on only here, after the label has been placed, so label and edit share it:
        // "Test" is on row 0, "Advice" on row 5.
        textes->addWidget(texte(id), rang++, 1);
    }

    auto* commandes = new QHBoxLayout;
    commandes->addWidget(bouton("&Run", P::IDC_RUN, [this] { m_pPage->OnRun(); }));
    commandes->addWidget(bouton("&Abort", P::IDC_ABORT, [this] { m_pPage->OnAbort(); }));
    commandes->addWidget(bouton("Accept", P::IDC_ACCEPT, [this] { m_pPage->OnAccept(); }));
    commandes->addWidget(bouton("Reject", P::IDC_REJECT, [this] { m_pPage->OnReject(); }));
    commandes->addStretch();
    // The two pane buttons are checkable but share no exclusive group: a click toggles its own
    // button only, and the other one changes when the logic calls Coche.
    commandes->addWidget(bouton(
        "Results", P::IDC_RESULTATS, [this] { m_pPage->OnPane(false); }, true));
    commandes->addWidget(bouton(
        "Help", P::IDC_AIDE, [this] { m_pPage->OnPane(true); }, true));

    auto* passeVue = new QHBoxLayout;
    passeVue->addWidget(new QLabel("Film Carrier :"));
    passeVue->addWidget(garde(new QLabel("???"), P::IDC_PASSE_VUE), 1);
    passeVue->addWidget(m_pProgression, 2);

    m_pCadreGraphe = static_cast<QFrame*>(garde(new QFrame, P::IDC_CADRE_GRAPHE));
    m_pCadreAide = static_cast<QFrame*>(garde(new QFrame, P::IDC_CADRE_AIDE));
    for (QFrame* cadre : {m_pCadreGraphe, m_pCadreAide})
    {
        cadre->setMinimumSize(420, 240);
        // ConstruitGraphe and MontreAide add their window through this layout, so both frames need
        // one before the logic shows anything. Without margins the window fills the frame.
        auto* remplit = new QVBoxLayout(cadre);
        remplit->setContentsMargins(0, 0, 0, 0);
    }
    m_pCadreAide->hide();
    // The two panes share one area, which keeps its place while neither shows.
    auto* zone = new QWidget;
    auto* panes = new QGridLayout(zone);
    panes->setContentsMargins(0, 0, 0, 0);
    // Both frames go in the same cell, so the area is as large for one as for the other.
    panes->addWidget(m_pCadreGraphe, 0, 0);
    panes->addWidget(m_pCadreAide, 0, 0);

    auto* gauche = new QVBoxLayout;
    // The choice follows m_Genre as FabriquePage does, because each function casts m_pPage to its
    // own logic class.
    gauche->addWidget(m_Genre == eGenre::Production ? ConstruitCommandesProduction()
                                                    : ConstruitCommandesTechnicien());
    gauche->addWidget(m_pListe, 1);

    auto* droite = new QVBoxLayout;
    droite->addLayout(textes);
    droite->addLayout(commandes);
    droite->addLayout(passeVue);
    droite->addWidget(zone, 1);

    auto* haut = new QHBoxLayout;
    haut->addLayout(gauche, 1);
    haut->addLayout(droite, 2);
    // Setting this layout on the page gives the page as parent to the widgets nested in it, which
    // then go with it.
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut, 3);
    colonne->addWidget(m_pLog, 1);
}

// To be called for the production genre only: the static casts of m_pPage are not checked. The box
// has no parent until the caller adds it to a layout.
QWidget* CDiagnosticPageVue::ConstruitCommandesProduction()
{
    auto* boite = new QGroupBox;
    auto* grille = new QGridLayout(boite);
    const auto ajoute =
        [&](const char* legende, int id, std::function<void()> action, int rang, int colonne, bool cochable)
    { grille->addWidget(Bouton(legende, id, std::move(action), cochable), rang, colonne); };
    const char* const categories[] = {"Pre-Set.", "Settings", "Checks", "Validations", "Debug"};
    // Categories are numbered from 1 for the logic and from 0 for the ids and columns: "Pre-Set."
    // sends 1 and "Debug" sends 5.
    for (int i = 0; i < 5; ++i)
        ajoute(
            categories[i], Prod::IDC_CATEGORIES[i],
            [this, i] { static_cast<Prod&>(*m_pPage).OnCategorie(i + 1); }, 0, i, true);
    // The actions capture a reference to the logic object itself, so they stay valid after this
    // function returns, as long as m_pPage keeps the same object.
    auto& prod = static_cast<Prod&>(*m_pPage);
    ajoute(
        "&Load", Prod::IDC_LOAD, [&prod] { prod.OnLoad(); }, 1, 0, false);
    ajoute(
        "&Save", Prod::IDC_SAVE, [&prod] { prod.OnSave(); }, 1, 1, false);
    ajoute(
        "Edit", Prod::IDC_EDIT, [&prod] { prod.OnEdit(); }, 1, 2, false);
    ajoute(
        "Reset", Prod::IDC_RESET, [&prod] { prod.OnReset(); }, 1, 3, false);
    ajoute(
        "Save &CD", Prod::IDC_SAVE_CD, [&prod] { prod.OnSaveCD(); }, 1, 4, false);
    // These two fields are created here only. On a technician page Existe answers false for them
    // and Texte does nothing.
    for (const auto& [legende, id, rang] :
         {std::tuple{"Scanner", P::IDC_TEXTE_SCANNER, 2}, std::tuple{"Operator", P::IDC_TEXTE_OPERATEUR, 3}})
    {
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        Garde(edit, id);
        grille->addWidget(new QLabel(legende), rang, 0);
        // The edit spans the four columns right of its label, under the five buttons of the rows
        // above.
        grille->addWidget(edit, rang, 1, 1, 4);
    }
    return boite;
}

// To be called for the technician genre only, for the same unchecked cast. All its buttons are
// checkable.
QWidget* CDiagnosticPageVue::ConstruitCommandesTechnicien()
{
    auto* boite = new QGroupBox;
    auto* grille = new QGridLayout(boite);
    auto& tec = static_cast<Tec&>(*m_pPage);
    const auto ajoute = [&](const char* legende, int id, std::function<void()> action, int rang, int colonne)
    { grille->addWidget(Bouton(legende, id, std::move(action), true), rang, colonne); };
    ajoute(
        "Auto tests", Tec::IDC_AUTO_TESTS, [&tec] { tec.OnAutoTests(); }, 0, 0);
    ajoute(
        "Settings", Tec::IDC_REGLAGES, [&tec] { tec.OnReglages(); }, 0, 1);
    const char* const themes[] = {"Scanner", "135", "APS", "120", "Slide", "Save"};
    // Themes are numbered from 0, unlike the production categories, and fill rows of three below
    // the first one: "Slide", number 4, lands on row 2, column 1.
    for (int i = 0; i < 6; ++i)
        ajoute(
            themes[i], Tec::IDC_THEMES[i], [&tec, i] { tec.OnTheme(i); }, 1 + i / 3, i % 3);
    return boite;
}

// The base is initialised before the logic, and only the logic's answer is returned.
bool CDiagnosticPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    return m_pPage->OnInitDialog();
}

bool CDiagnosticPageVue::OnSetActive()
{
    CPropertyPageMsg::OnSetActive();
    return m_pPage->OnSetActive();
}

// Here the logic is asked first: if it refuses to leave the page, the base is not called and the
// page stays active.
bool CDiagnosticPageVue::OnKillActive()
{
    return m_pPage->OnKillActive() && CPropertyPageMsg::OnKillActive();
}

bool CDiagnosticPageVue::EstFichierDiagnosticSauve() const
{
    return m_pPage->Donne_Manager().EstFichierDiagnosticSauve();
}

void CDiagnosticPageVue::UpdateIniFiles()
{
    m_pPage->Donne_Manager().UpdateIniFiles();
}

bool CDiagnosticPageVue::SaveFilesToFlash(CDiagnosticInterface* affichage)
{
    return m_pPage->Donne_Manager().SaveFilesToFlash(affichage);
}

// Only the logic's own timer goes to it; other ids belong to the base.
void CDiagnosticPageVue::OnTimer(std::uintptr_t id)
{
    if (id == P::ID_TIMER)
        m_pPage->OnTimer(id);
    else
        CPropertyPageMsg::OnTimer(id);
}

// The logic sees each message first, and the base gets only those it does not handle. The result
// the logic may set stays here.
void CDiagnosticPageVue::OnMessage(const MSG& message)
{
    LRESULT resultat = 0;
    if (!m_pPage->OnMessage(message.message, message.wParam, message.lParam, resultat))
        CPropertyPageMsg::OnMessage(message);
}

// ---- the window the logic draws on

void CDiagnosticPageVue::ListeVide()
{
    // Clearing the list changes the current row, which would call OnSelChangeListe in the middle
    // of a refill.
    const QSignalBlocker bloque(m_pListe);
    m_pListe->clear();
}

// Appends an unticked line and returns its row, 0 for the first one. The test's number is kept in
// the item's user data, where ListeDonneTest finds it again, so rows and test numbers need not
// match.
int CDiagnosticPageVue::ListeAjoute(const std::string& texte, int test)
{
    const QSignalBlocker bloque(m_pListe);
    auto* ligne = new QListWidgetItem(QString::fromStdString(texte), m_pListe);
    ligne->setFlags(ligne->flags() | Qt::ItemIsUserCheckable);
    ligne->setCheckState(Qt::Unchecked);
    ligne->setData(Qt::UserRole, test);
    return m_pListe->count() - 1;
}

int CDiagnosticPageVue::ListeNbLignes() const
{
    return m_pListe->count();
}

// A row outside the list has no item and gives -1, so the -1 that ListeSelection returns when
// nothing is selected can be passed straight in.
int CDiagnosticPageVue::ListeDonneTest(int ligne) const
{
    const QListWidgetItem* item = m_pListe->item(ligne);
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

int CDiagnosticPageVue::ListeSelection() const
{
    return m_pListe->currentRow();
}

void CDiagnosticPageVue::ListeSelectionne(int ligne)
{
    const QSignalBlocker bloque(m_pListe);
    // A row past the end clears the selection instead: with three lines, 2 selects the last one
    // and 3 becomes -1.
    m_pListe->setCurrentRow(ligne < m_pListe->count() ? ligne : -1);
}

void CDiagnosticPageVue::ListeCoche(int ligne, bool coche)
{
    const QSignalBlocker bloque(m_pListe);
    // A row outside the list gives no item and is ignored.
    if (QListWidgetItem* item = m_pListe->item(ligne))
        item->setCheckState(coche ? Qt::Checked : Qt::Unchecked);
}

void CDiagnosticPageVue::ListeFocus()
{
    m_pListe->setFocus();
}

bool CDiagnosticPageVue::Existe(int id) const
{
    return Controle(id) != nullptr;
}

// Writes to a line edit or a label, whichever the id leads to. A null or another kind of widget
// fails both casts and nothing is written.
void CDiagnosticPageVue::Texte(int id, const std::string& texte)
{
    QWidget* controle = Controle(id);
    if (auto* edit = qobject_cast<QLineEdit*>(controle))
        edit->setText(QString::fromStdString(texte));
    else if (auto* etiquette = qobject_cast<QLabel*>(controle))
        etiquette->setText(QString::fromStdString(texte));
}

void CDiagnosticPageVue::Active(int id, bool actif)
{
    if (QWidget* controle = Controle(id))
        controle->setEnabled(actif);
}

void CDiagnosticPageVue::Montre(int id, bool visible)
{
    QWidget* controle = Controle(id);
    if (!controle)
        return;
    controle->setVisible(visible);
    // The bar is shown from inside a test's run, which no paint event reaches before its end: it is drawn
    // now, as its moves are.
    if (visible && controle == m_pProgression)
        m_pProgression->repaint();
}

void CDiagnosticPageVue::Coche(int id, bool coche)
{
    if (auto* b = qobject_cast<QAbstractButton*>(Controle(id)))
    {
        // Mutes the toggled signal as well, so the change stays silent for whoever listens to the
        // button.
        const QSignalBlocker bloque(b);
        b->setChecked(coche);
    }
}

void CDiagnosticPageVue::LogAjoute(int couleurTexte, int couleurFond, const std::string& texte)
{
    AjouteLigneLogLimitee(*m_pLog, couleurTexte, couleurFond, texte.c_str(),
                          CDiagnosticInterface::kMaxLignesLog);
}

void CDiagnosticPageVue::LogSupprimeDerniere()
{
    m_pLog->DeleteLine(m_pLog->GetCount() - 1);
}

void CDiagnosticPageVue::LogVide()
{
    m_pLog->Clear();
    // The emptied log is drawn at once, since an ordinary update would wait for the event loop,
    // which a running test holds up.
    m_pLog->viewport()->repaint();
}

// Keeps one graph at a time: the previous one is deleted first, so pointers got earlier from here
// or from Graphe must not be used again. The frame owns the new graph, and the caller must not
// delete it.
GraphModel* CDiagnosticPageVue::ConstruitGraphe()
{
    DetruitGraphe();
    const QRect zone = m_pCadreGraphe->contentsRect();
    // A frame with no room yet still gives a rectangle of at least one pixel each way: a width of
    // 0 becomes 1. The layout sizes the graph afterwards.
    const CRect rectangle(0, 0, std::max(zone.width(), 1), std::max(zone.height(), 1));
    m_pGraphe = new CGraphWnd(P::MAX_COURBES);
    m_pGraphe->Create("Graph Window", &rectangle, m_pCadreGraphe, ID_GRAPHE, WS_CHILD | WS_VISIBLE, 1);
    m_pGraphe->setParent(m_pCadreGraphe);
    m_pCadreGraphe->layout()->addWidget(m_pGraphe);
    m_pGraphe->show();
    return m_pGraphe;
}

void CDiagnosticPageVue::DetruitGraphe()
{
    // Deleting null does nothing, so this can be called with no graph. The pointer is a guarded
    // one that falls back to null, which Graphe and CreeDibGraphe rely on.
    delete m_pGraphe.data();
}

GraphModel* CDiagnosticPageVue::Graphe()
{
    return m_pGraphe.data();
}

// Ownership of the image passes to the caller. Without a graph the answer is null.
CDib* CDiagnosticPageVue::CreeDibGraphe(int largeur, int hauteur)
{
    return m_pGraphe ? m_pGraphe->CreateDib(largeur, hauteur).release() : nullptr;
}

// Replaces any help already open. DetruitAide hides the frame, so it has to be shown again before
// the new window.
void CDiagnosticPageVue::MontreAide(const std::string& chemin)
{
    DetruitAide();
    m_pAide = new CDiagnosticHelpDlg("", m_pCadreAide);
    m_pCadreAide->layout()->addWidget(m_pAide);
    m_pCadreAide->show();
    m_pAide->show();
    m_pAide->Navigate(chemin);
}

void CDiagnosticPageVue::DetruitAide()
{
    delete m_pAide.data();
    m_pCadreAide->hide();
}

CProgressInterface* CDiagnosticPageVue::Progression()
{
    return m_pProgression;
}

void CDiagnosticPageVue::DemarreTimer(std::uintptr_t id, unsigned millisecondes)
{
    // With no callback given, the ticks arrive through the window and reach the logic by OnTimer.
    SetTimer(Donne_Fenetre(), id, millisecondes, nullptr);
}

void CDiagnosticPageVue::ArreteTimer(std::uintptr_t id)
{
    KillTimer(Donne_Fenetre(), id);
}

// The dialog stays up while the caller works and reports through the returned interface. The view
// owns it: the pointer is valid until FermeAttenteFlash or the next opening.
CDiagnosticInterface* CDiagnosticPageVue::OuvreAttenteFlash(const std::string& titre)
{
    m_pAttenteFlash = std::make_unique<CFlashDial>(this);
    m_pAttenteFlash->setWindowTitle(QString::fromStdString(titre));
    m_pAttenteFlash->Create();
    return m_pAttenteFlash.get();
}

void CDiagnosticPageVue::FermeAttenteFlash()
{
    m_pAttenteFlash.reset();
}

// Blocks until the operator closes the dialog, so the manager and the paths need to live only for
// this call.
void CDiagnosticPageVue::OuvreSaveCD(CDiagnosticPageManager& manager, int genre,
                                     const std::vector<std::string>& chemins, const std::string& label)
{
    CSaveCD dialogue(&manager, genre, chemins, label, this);
    dialogue.DoModal();
}
