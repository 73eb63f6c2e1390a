/*
 * Puts the film control measure on screen. A property page with two buttons starts it, and a
 * screen object owned by the page opens, fills and closes the measure dialog for the machine held
 * in m_pPage. Clicks travel from the page to m_pPage, while timer ticks and window messages come
 * back to the machine through the screen object. The screen must exist before m_pPage, which takes
 * its pointer, and receives the machine afterwards. While no dialog is open, calls that show
 * something do nothing and calls that read answers return default values.
 */
#include "sensito/SensitoFilmPageVue.h"

#include "sensito/SensitoFilmDialoguesVue.h"
#include "sensito/SensitoFilmMachine.h"

#include "shell/ControlId.h"
#include "shell/WindowBridge.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CSensitoFilmEcranVue::CSensitoFilmEcranVue(QWidget* proprietaire)
    : m_pProprietaire(proprietaire), m_pMinuterie(new QTimer(this))
{
    QObject::connect(m_pMinuterie, &QTimer::timeout, this,
                     [this]
                     {
                         if (m_pMachine)
                             m_pMachine->OnTimer();
                     });
}

// The timer and the bridge go first, so no tick or window message arrives while the dialogs are
// being deleted. The dialogs are held by QPointer: one already destroyed by its parent reads as
// null, and deleting null has no effect.
CSensitoFilmEcranVue::~CSensitoFilmEcranVue()
{
    m_pMinuterie->stop();
    m_pPont.reset();
    delete m_pDialogue.data();
    // These were closed by Ferme, but their deferred deletion may not have run yet.
    for (const QPointer<CSensitoFilmDlg>& ferme : m_Fermes)
        delete ferme.data();
}

HWND CSensitoFilmEcranVue::Ouvre()
{
    // A call while the dialog is open keeps it and returns the handle of the same bridge.
    if (!m_pDialogue)
    {
        // The number ties queued messages to one opening. If this opening takes 5, Ferme moves the
        // count to 6 and the next opening to 7, so a message still queued under 5 is dropped even
        // though a dialog is open again.
        ++m_nGeneration;
        m_pDialogue = new CSensitoFilmDlg(m_pMachine, m_strDossierFeux, m_pProprietaire);
        // Handed over from the event loop, never from inside the bridge's drain, and
        // dropped once the dialog that received it has gone.
        const unsigned generation = m_nGeneration;
        m_pPont = std::make_unique<WindowBridge>(
            [this, generation](const MSG& message)
            {
                // Only the message number is copied, because the MSG reference must not be used
                // once this callback has returned.
                const UINT numero = message.message;
                QMetaObject::invokeMethod(
                    this,
                    [this, generation, numero]
                    {
                        if (generation == m_nGeneration && m_pDialogue && m_pMachine)
                            m_pMachine->OnMessage(numero);
                    },
                    Qt::QueuedConnection);
            },
            "SensitoFilmDlg");
        m_pDialogue->show();
    }
    return m_pPont->Handle();
}

void CSensitoFilmEcranVue::Ferme()
{
    // Messages already queued stop matching from here on, before the bridge itself goes.
    ++m_nGeneration;
    m_pMinuterie->stop();
    // The window goes now: the driver's later notifications are refused.
    m_pPont.reset();
    if (m_pDialogue)
    {
        // Closed from its own buttons: it goes once their handlers are done.
        m_pDialogue->hide();
        m_pDialogue->deleteLater();
        // Kept so that the destructor can delete the dialog if the event loop never gets to the
        // deferred deletion.
        m_Fermes.push_back(m_pDialogue);
        m_pDialogue = nullptr;
    }
}

void CSensitoFilmEcranVue::Affiche(const SensitoFilmEtape& etape)
{
    if (m_pDialogue)
        m_pDialogue->Affiche(etape);
}

void CSensitoFilmEcranVue::AfficheInstruction(const std::string& instruction)
{
    if (m_pDialogue)
        m_pDialogue->AfficheInstruction(instruction);
}

// Zero only stops the timer; another value restarts it with that period in milliseconds.
void CSensitoFilmEcranVue::Minuterie(unsigned periodeMs)
{
    m_pMinuterie->stop();
    if (periodeMs)
        m_pMinuterie->start(static_cast<int>(periodeMs));
}

void CSensitoFilmEcranVue::Repeint()
{
    if (m_pDialogue && m_pMachine)
        m_pDialogue->AfficheIdentites(m_pMachine->Donne_Reference().Donne_ImageId(),
                                      m_pMachine->Donne_Controle().Donne_ImageId());
}

void CSensitoFilmEcranVue::OuvreCorrection()
{
    if (m_pDialogue)
        m_pDialogue->OuvreCorrection();
}

SensitoFilm::Densites CSensitoFilmEcranVue::LitCorrections()
{
    // The answers live in the correction dialog, so they have to be read while it exists.
    if (!m_pDialogue || !m_pDialogue->Donne_Correction())
        return {};
    return m_pDialogue->Donne_Correction()->Donne_Corrections();
}

void CSensitoFilmEcranVue::FermeCorrection()
{
    if (m_pDialogue)
        m_pDialogue->FermeCorrection();
}

void CSensitoFilmEcranVue::OuvreDonnees()
{
    if (m_pDialogue)
        m_pDialogue->OuvreDonnees();
}

SensitoFilmDonneesControle CSensitoFilmEcranVue::LitDonnees()
{
    if (!m_pDialogue || !m_pDialogue->Donne_DonneesDlg())
        return {};
    return m_pDialogue->Donne_DonneesDlg()->Donne_Donnees();
}

void CSensitoFilmEcranVue::FermeDonnees()
{
    if (m_pDialogue)
        m_pDialogue->FermeDonnees();
}

void CSensitoFilmEcranVue::OuvreVerdict()
{
    if (m_pDialogue)
        m_pDialogue->OuvreVerdict();
}

void CSensitoFilmEcranVue::AffecteFeux(int revelateur, int fixBlanchiment)
{
    if (!m_pDialogue || !m_pDialogue->Donne_Verdict())
        return;
    CSensitoFilmDiagnosticDlg* verdict = m_pDialogue->Donne_Verdict();
    verdict->AffecteFeu(CSensitoFilmDiagnosticDlg::IDC_REVELATEUR, revelateur);
    // Fixing and bleaching share one result, shown on two lights.
    verdict->AffecteFeu(CSensitoFilmDiagnosticDlg::IDC_FIX, fixBlanchiment);
    verdict->AffecteFeu(CSensitoFilmDiagnosticDlg::IDC_BLANCHIMENT, fixBlanchiment);
}

CSensitoFilmPageVue::CSensitoFilmPageVue(const std::string& dossier, CScannerTq4400* scanner,
                                         CAnalysisManager* analyse, QWidget* parent)
    : CPropertyPageMsg(CSensitoFilmPage::IDD, parent),
      m_pReference(new QPushButton("Measure Reference strip", this)),
      m_pControle(new QPushButton("Measure processed control strip", this)),
      m_pMotDePasse(new QLineEdit(this)), m_pTimer(new QTimer(this))
{
    setWindowTitle("Film Process Control");
    m_pEcran = std::make_unique<CSensitoFilmEcranVue>(this);
    m_pPage = std::make_unique<CSensitoFilmPage>(dossier, scanner, analyse, m_pEcran.get());
    m_pEcran->Affecte_Machine(&m_pPage->Machine());
    // Ouvre passes this folder to the dialog's constructor, so it has to be set before the first
    // opening.
    m_pEcran->Affecte_DossierFeux(m_pPage->Machine().Donne_DossierConstantes());

    SetControlId(*m_pReference, CSensitoFilmPage::IDC_REFERENCE);
    SetControlId(*m_pControle, CSensitoFilmPage::IDC_CONTROLE);
    SetControlId(*m_pMotDePasse, CSensitoFilmPage::IDC_MOT_DE_PASSE);
    m_pMotDePasse->setEchoMode(QLineEdit::Password);
    // Stays disabled until OnInitDialog or a timer check finds that the control measure is
    // allowed.
    m_pControle->setEnabled(false);
    // Inside a dialog, an auto-default button could be pressed by Enter typed in the password
    // field.
    for (QPushButton* bouton : {m_pReference, m_pControle})
        bouton->setAutoDefault(false);

    auto* reference = new QGroupBox("Reference (Limited to key operator)", this);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(new QLabel("Password:", reference));
    ligne->addWidget(m_pMotDePasse);
    auto* colonneReference = new QVBoxLayout(reference);
    colonneReference->addLayout(ligne);
    colonneReference->addWidget(m_pReference);
    auto* controle = new QGroupBox("Control Strip", this);
    (new QVBoxLayout(controle))->addWidget(m_pControle);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(reference);
    colonne->addWidget(controle);
    colonne->addStretch();

    connect(m_pReference, &QPushButton::clicked, this,
            [this]
            {
                std::string texte = m_pMotDePasse->text().toStdString();
                // Cleared before the call, so the password leaves the field whatever the outcome.
                m_pMotDePasse->clear();
                m_pPage->OnMesureReference(texte);
            });
    connect(m_pControle, &QPushButton::clicked, this, [this] { m_pPage->OnMesureControle(); });
    connect(m_pTimer, &QTimer::timeout, this, [this] { ActualiseControle(); });
}

// With the pointer cleared, ticks and queued messages find no machine and do nothing while the
// members are destroyed.
CSensitoFilmPageVue::~CSensitoFilmPageVue()
{
    // The dialog goes with the machine it drives.
    m_pEcran->Affecte_Machine(nullptr);
}

void CSensitoFilmPageVue::ActualiseControle()
{
    m_pControle->setEnabled(m_pPage->OnTimer());
}

bool CSensitoFilmPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    // Sets the button at once instead of waiting a full period for the first tick.
    m_pControle->setEnabled(m_pPage->OnInitDialog());
    m_pTimer->start(static_cast<int>(CSensitoFilmPage::PERIODE_TIMER_MS));
    return true;
}

bool CSensitoFilmPageVue::OnSetActive()
{
    CPropertyPageMsg::OnSetActive();
    m_pPage->OnSetActive();
    return true;
}

bool CSensitoFilmPageVue::OnKillActive()
{
    // The measure is ended before the base class handles the page change, whose answer is
    // returned.
    m_pPage->OnKillActive();
    return CPropertyPageMsg::OnKillActive();
}
