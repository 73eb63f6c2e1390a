/*
 * Motor page view: it builds the controls and the chart, sends clicks to m_Page, and serves the
 * page through hooks for field exchange, graph, timer and the acquisition dialog. Fields and check
 * boxes are registered by id as they are created, and Echange copies them to or from m_Champs. The
 * two combo boxes work differently: their handlers store the selection as it changes, and
 * m_bRemplit silences them while Echange refills the lists. Ticks return through OnTimer. The
 * destructor stops the timer before it lets the page go.
 */
#include "pages/MoteurPageVue.h"

#include "graph/GraphFrame.h"
#include "graph/GraphWnd.h"
#include "graph/PointViewBar.h"
#include "shell/ControlId.h"

#include "platform/timer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

using M = CMoteurPage;
using C = CMoteurPage::SChamps;

// Ties a control id and a label to one int32 member of the acquisition record, so the dialog can
// create and read its fields in a loop.
struct SEditAcquisition
{
    int id;
    const char* libelle;
    std::int32_t ParamAcqIntensite::*champ;
};
constexpr SEditAcquisition EDITS_ACQUISITION[] = {
    {1431, "NbrIgnoré", &ParamAcqIntensite::NB_IGNORE},
    {1432, "NbrEchDepart", &ParamAcqIntensite::NB_ECH_DEPART},
    {1433, "NbrGliss", &ParamAcqIntensite::NB_GLISS},
    {1434, "Overtorque Forward", &ParamAcqIntensite::OVER_TORQUE_FORWARD},
    {1435, "Overtorque Rewind", &ParamAcqIntensite::OVER_TORQUE_REWIND}};

// Ties a control id to a signed 32-bit field that Echange treats as a plain decimal number.
struct SEditEntier
{
    int id;
    std::int32_t C::*champ;
};
// Each id listed here needs an Edit() call in the constructor, because Echange looks it up with
// at(), which throws when it is missing.
constexpr SEditEntier EDITS_CONTROLE[] = {
    {M::IDC_PWM, &C::pwmInitial}, {M::IDC_DEBUT_IT, &C::debutIntegration},
    {M::IDC_KI, &C::ki},          {M::IDC_KP, &C::kp},
    {M::IDC_KD, &C::kd},          {M::IDC_POSITION, &C::position}};
// The automatic setting's columns: bounds by row, then current and best.
constexpr std::int32_t M::SGains::*GAINS[] = {&M::SGains::ki, &M::SGains::kp, &M::SGains::kd};
// The index is the bound's column, as the index in GAINS is the row. BORNES[1] with GAINS[2]
// reaches the max of kd.
constexpr M::SGains C::*BORNES[] = {&C::min, &C::max, &C::pas};

} // namespace

// Edits the caller's record through a reference, so the record must outlive the dialog. The fields
// are filled here, once.
CAcquisitionCourantDlg::CAcquisitionCourantDlg(ParamAcqIntensite& record, QWidget* parent)
    : QDialog(parent), m_Record(record)
{
    setWindowTitle("Acquisition du courant");
    auto* forme = new QFormLayout(this);
    for (const auto& e : EDITS_ACQUISITION)
    {
        auto* edit = new QLineEdit(QString::number(record.*e.champ), this);
        SetControlId(*edit, e.id);
        m_Edits[e.id] = edit;
        forme->addRow(QString::fromUtf8(e.libelle), edit);
    }
    auto* boutons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(boutons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(boutons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    forme->addRow(boutons);
}

// accept() and reject() both end in done(), so the fields are written to the record on Cancel as
// well as on OK. Text that is not an integer is stored as 0.
void CAcquisitionCourantDlg::done(int result)
{
    for (const auto& e : EDITS_ACQUISITION)
        m_Record.*e.champ = m_Edits.at(e.id)->text().trimmed().toInt();
    QDialog::done(result);
}

// m_pTrace is built on *m_pGraphe, so the chart window must be declared, and thus initialised,
// first. The chart starts without a parent and gets one further down.
CMoteurPageVue::CMoteurPageVue(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees,
                               QWidget* parent)
    : CPropertyPageMsg(CMoteurPage::IDD, parent),
      m_Page(scanner, std::move(fichierIni), std::move(dossierDonnees)),
      m_pGraphe(new CGraphWnd(CMoteurGraph::NB_COURBES)),
      m_pTrace(std::make_unique<CMoteurGraph>(*m_pGraphe)), m_pConfiguration(new QComboBox(this)),
      m_pConsignes(new QComboBox(this))
{
    setWindowTitle("Moteur");
    const auto bouton = [this](const char* texte, int id, void (CMoteurPage::*commande)())
    {
        auto* b = new QPushButton(texte, this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };
    // Also registers the box in m_Cases, where Echange finds it by id.
    const auto caseACocher = [this](const char* texte, int id)
    {
        auto* c = new QCheckBox(texte, this);
        SetControlId(*c, id);
        m_Cases[id] = c;
        return c;
    };
    SetControlId(*m_pConfiguration, M::IDC_CONFIGURATION);
    SetControlId(*m_pConsignes, M::IDC_CONSIGNES);
    // The first item added makes a combo box select row 0 and emit its change signal. The handler
    // is connected further down, so this fill does not reach the page.
    for (const auto& configuration : M::Configurations())
        m_pConfiguration->addItem(configuration.nom, configuration.code);

    auto* marche = new QGroupBox("Running", this);
    auto* grilleMarche = new QGridLayout(marche);
    grilleMarche->addWidget(bouton("Start", M::IDC_START, &M::OnStart), 0, 0);
    grilleMarche->addWidget(bouton("Stop", M::IDC_STOP, &M::OnStop), 0, 1);
    grilleMarche->addWidget(caseACocher("Direction", M::IDC_DIRECTION), 1, 0);
    grilleMarche->addWidget(caseACocher("HSYNC Simulation", M::IDC_HSYNC), 1, 1);
    grilleMarche->addWidget(caseACocher("Magnetic Read", M::IDC_MAGNETIQUE_LECTURE), 2, 0);
    grilleMarche->addWidget(new QLabel("Save film", this), 3, 0);
    grilleMarche->addWidget(Edit(M::IDC_SAUVE_FILM), 3, 1);
    grilleMarche->addWidget(new QLabel("Position", this), 4, 0);
    grilleMarche->addWidget(Edit(M::IDC_POSITION), 4, 1);
    grilleMarche->addWidget(bouton("Go to", M::IDC_ALLER, &M::OnAller), 5, 0);
    grilleMarche->addWidget(bouton("Set ZERO", M::IDC_ZERO, &M::OnZero), 5, 1);

    auto* controle = new QGroupBox("Control", this);
    auto* formeControle = new QFormLayout(controle);
    formeControle->addRow("Configuration", m_pConfiguration);
    formeControle->addRow("Setpoint", m_pConsignes);
    formeControle->addRow("New setpoint", Edit(M::IDC_CONSIGNE));
    formeControle->addRow("Initial PWM", Edit(M::IDC_PWM));
    formeControle->addRow("IT Begin", Edit(M::IDC_DEBUT_IT));
    formeControle->addRow("KI", Edit(M::IDC_KI));
    formeControle->addRow("KP", Edit(M::IDC_KP));
    formeControle->addRow("KD", Edit(M::IDC_KD));
    formeControle->addRow(caseACocher("Valid Setpoint", M::IDC_VALIDE));
    auto* lignesConsigne = new QHBoxLayout;
    lignesConsigne->addWidget(bouton("New Setpoint", M::IDC_NOUVELLE, &M::OnNouvelleConsigne));
    lignesConsigne->addWidget(bouton("Clear setpoint", M::IDC_EFFACE, &M::OnEffaceConsigne));
    formeControle->addRow(lignesConsigne);

    auto* automatique = new QGroupBox("Automatic Setting", this);
    auto* grilleAuto = new QGridLayout(automatique);
    const char* colonnes[] = {"Min", "Max", "Step", "Current", "Best"};
    const char* lignes[] = {"KI", "KP", "KD"};
    // Column 0 is left for the row names, hence c + 1.
    for (int c = 0; c < 5; ++c)
        grilleAuto->addWidget(new QLabel(colonnes[c], this), 0, c + 1);
    for (int l = 0; l < 3; ++l)
    {
        grilleAuto->addWidget(new QLabel(lignes[l], this), l + 1, 0);
        // Ids run down a column before moving to the next: the max of KP has b = 1 and l = 1, so
        // IDC_BORNES + 4. Echange uses the same formula, and the two must change together.
        for (int b = 0; b < 3; ++b)
            grilleAuto->addWidget(Edit(M::IDC_BORNES + 3 * b + l), l + 1, b + 1);
        // The current and best values use consecutive ids in the order KI, KP, KD, so KD is the
        // base id plus 2. They are read-only because the page computes them.
        grilleAuto->addWidget(Edit(M::IDC_COURANT_KI + l, true), l + 1, 4);
        grilleAuto->addWidget(Edit(M::IDC_MEILLEUR_KI + l, true), l + 1, 5);
    }
    grilleAuto->addWidget(new QLabel("Error", this), 4, 4);
    grilleAuto->addWidget(Edit(M::IDC_MEILLEURE_ERREUR, true), 4, 5);
    grilleAuto->addWidget(bouton("Start", M::IDC_AUTO_START, &M::OnAutoStart), 5, 1);
    grilleAuto->addWidget(bouton("Stop", M::IDC_AUTO_STOP, &M::OnAutoStop), 5, 2);

    auto* tables = new QGridLayout;
    tables->addWidget(bouton("PWM", M::IDC_TABLE_PWM, &M::OnTablePwm), 0, 0);
    tables->addWidget(bouton("HSYNC Delays", M::IDC_DELAIS_HSYNC, &M::OnDelaisHsync), 0, 1);
    tables->addWidget(bouton("Intensity", M::IDC_INTENSITE, &M::OnIntensite), 1, 0);
    tables->addWidget(bouton("APS Intensity", M::IDC_INTENSITE_APS, &M::OnIntensiteAps), 1, 1);
    tables->addWidget(bouton("Magnetic", M::IDC_MAGNETIQUE, &M::OnMagnetique), 2, 0);
    tables->addWidget(bouton("Intsy Acq. Info >>", M::IDC_INFO_ACQ, &M::OnInfoAcquisition), 2, 1);
    tables->addWidget(bouton("Intensity Reset", M::IDC_RESET_INTENSITE, &M::OnResetIntensite), 3, 1);

    auto* gauche = new QVBoxLayout;
    gauche->addWidget(marche);
    gauche->addWidget(controle);
    gauche->addWidget(automatique);
    gauche->addLayout(tables);
    gauche->addStretch();
    auto* graphe = new QWidget(this);
    SetControlId(*graphe, M::IDC_GRAPHIQUE);
    graphe->setMinimumSize(320, 300);
    auto* plan = new QHBoxLayout(this);
    plan->addLayout(gauche);
    plan->addWidget(graphe, 1);
    const CRect rectangle(0, 0, 400, 400);
    // The window is created before Initialise and GetFrame use it. The 400 by 400 rectangle is
    // just a starting size, since the layout added below then fills the holder widget.
    m_pGraphe->Create("Graph Window", &rectangle, graphe, 11000, WS_CHILD | WS_VISIBLE, 1);
    m_pGraphe->setParent(graphe);
    auto* remplit = new QVBoxLayout(graphe);
    remplit->setContentsMargins(0, 0, 0, 0);
    remplit->addWidget(m_pGraphe);
    m_pTrace->Initialise();
    // The points bar's curve selector is the chart's legend: it widens to show each title whole
    // ("Setpoint = 1000" of the intensity tables), and the bar with it, the plot giving up the room.
    QWidget* barre = m_pGraphe->GetFrame()->GetPointViewBar()->widget();
    CGraphComboBox* legende = m_pGraphe->GetFrame()->GetPointViewBar()->GetSelector();
    // The bar must hold the selector and its own margins: a title width of 120 with margins of 4
    // on both sides gives a bar of at least 128.
    const auto elargit = [barre, legende]
    {
        const int largeur = legende->WidthForTitles();
        const QMargins marges = barre->layout()->contentsMargins();
        legende->setMinimumWidth(largeur);
        barre->setMinimumWidth(largeur + marges.left() + marges.right());
    };
    // The selector is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted selector.
    connect(legende->model(), &QAbstractItemModel::rowsInserted, legende, elargit);
    connect(legende->model(), &QAbstractItemModel::rowsRemoved, legende, elargit);

    connect(m_pConfiguration, &QComboBox::currentIndexChanged, this,
            [this](int index)
            {
                // Ignores changes made by Echange itself and the -1 that means no selection.
                if (m_bRemplit || index < 0)
                    return;
                // Stores the row, not the code attached to the item, to match the setCurrentIndex
                // call in Echange.
                m_Page.m_Champs.configuration = index;
                m_Page.OnChangeConfiguration();
            });
    connect(m_pConsignes, &QComboBox::currentIndexChanged, this,
            [this](int index)
            {
                // Unlike the configuration, -1 is passed on here, so the page also learns that no
                // setpoint is selected.
                if (m_bRemplit)
                    return;
                m_Page.m_Champs.selection = index;
                m_Page.OnChangeConsigne();
            });
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    m_Page.Affecte_Graphe(m_pTrace.get());
    // The page decides when the timer runs and this view supplies the window for it. No callback
    // is given; ticks are handled in OnTimer under the same id.
    m_Page.Affecte_Minuterie(
        [this](bool enMarche)
        {
            if (enMarche)
                SetTimer(Donne_Fenetre(), CMoteurPage::ID_TIMER, CMoteurPage::PERIODE_TIMER_MS, nullptr);
            else
                KillTimer(Donne_Fenetre(), CMoteurPage::ID_TIMER);
        });
    // exec() blocks until the dialog closes, and done() has filled the record by then, so the page
    // can use it as soon as the hook returns.
    m_Page.Affecte_Dialogue(
        [this](ParamAcqIntensite& record)
        {
            CAcquisitionCourantDlg dialogue(record, this);
            dialogue.exec();
        });
}

CMoteurPageVue::~CMoteurPageVue()
{
    // Stopped first, so that no tick reaches the page while it is being shut down.
    KillTimer(Donne_Fenetre(), CMoteurPage::ID_TIMER);
    // OnDestroy is the counterpart of OnInitDialog and is skipped for a page that was never
    // initialised.
    if (EstInitialise())
        m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
    // The trace belongs to this view and dies with its members, so the page gives up its pointer
    // beforehand.
    m_Page.Affecte_Graphe(nullptr);
    m_Page.Affecte_Minuterie({});
}

// Creates a field and registers it in m_Edits under its id. Use an id once: a second call would
// replace the entry, and Echange would no longer see the first field.
QLineEdit* CMoteurPageVue::Edit(int id, bool lectureSeule)
{
    auto* edit = new QLineEdit(this);
    edit->setReadOnly(lectureSeule);
    edit->setMaximumWidth(80);
    SetControlId(*edit, id);
    m_Edits[id] = edit;
    return edit;
}

bool CMoteurPageVue::OnInitDialog()
{
    m_Page.OnInitDialog();
    return true;
}

bool CMoteurPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CMoteurPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

void CMoteurPageVue::OnTimer(std::uintptr_t id)
{
    // Other timer ids belong to the base class and are passed on to it.
    if (id == CMoteurPage::ID_TIMER)
        m_Page.OnTimer(id);
    else
        CPropertyPageMsg::OnTimer(id);
}

void CMoteurPageVue::Echange(bool sauve)
{
    C& champs = m_Page.m_Champs;
    // One lambda serves both directions, so a field cannot be saved and shown under different ids.
    // Text that is not an integer is saved as 0, with no message.
    const auto entier = [&](int id, std::int32_t& champ)
    {
        QLineEdit* edit = m_Edits.at(id);
        if (sauve)
            champ = edit->text().trimmed().toInt();
        else
            edit->setText(QString::number(champ));
    };
    for (const SEditEntier& e : EDITS_CONTROLE)
        entier(e.id, champs.*e.champ);
    // b selects the bound and l the gain, in the same order as the constructor's grid.
    for (int b = 0; b < 3; ++b)
        for (int l = 0; l < 3; ++l)
            entier(M::IDC_BORNES + 3 * b + l, champs.*BORNES[b].*GAINS[l]);
    // Goes through a local because entier needs an int32 reference, and the result is then held to
    // 0 to 255: an entry of 300 is stored as 255, and -5 as 0.
    std::int32_t sauveFilm = champs.sauveFilm;
    entier(M::IDC_SAUVE_FILM, sauveFilm);
    champs.sauveFilm = std::clamp(sauveFilm, 0, 255);
    const std::pair<int, bool C::*> cases[] = {{M::IDC_DIRECTION, &C::direction},
                                               {M::IDC_HSYNC, &C::hsync},
                                               {M::IDC_MAGNETIQUE_LECTURE, &C::lectureMagnetique}};
    for (const auto& [id, champ] : cases)
    {
        if (sauve)
            champs.*champ = m_Cases.at(id)->isChecked();
        else
            m_Cases.at(id)->setChecked(champs.*champ);
    }
    // Saving stops here: the current and best gains and the error go from page to screen only, and
    // the two list selections were stored by their own handlers.
    if (sauve)
    {
        champs.consigne = m_Edits.at(M::IDC_CONSIGNE)->text().toStdString();
        return;
    }
    m_Edits.at(M::IDC_CONSIGNE)->setText(QString::fromStdString(champs.consigne));
    for (int l = 0; l < 3; ++l)
    {
        // Shown as unsigned, so a stored -1 appears as 4294967295.
        m_Edits.at(M::IDC_COURANT_KI + l)
            ->setText(QString::number(static_cast<std::uint32_t>(champs.courant.*GAINS[l])));
        m_Edits.at(M::IDC_MEILLEUR_KI + l)
            ->setText(QString::number(static_cast<std::uint32_t>(champs.meilleur.*GAINS[l])));
    }
    m_Edits.at(M::IDC_MEILLEURE_ERREUR)->setText(QString::number(champs.meilleureErreur));
    // The lists follow the page without running their own change.
    m_bRemplit = true;
    m_pConfiguration->setCurrentIndex(champs.configuration);
    // clear() and the first addItem each change the current row. Without the flag, the handler
    // would overwrite champs.selection before it is used below and would call OnChangeConsigne in
    // the middle of an exchange.
    m_pConsignes->clear();
    for (const int consigne : m_Page.Donne_Consignes())
        m_pConsignes->addItem(QString::number(consigne), consigne);
    // Restored once the list is full, since a row can be selected only when it exists; -1 leaves
    // nothing selected.
    m_pConsignes->setCurrentIndex(champs.selection);
    // Lowered last, so that later choices by the user reach the page again.
    m_bRemplit = false;
}
