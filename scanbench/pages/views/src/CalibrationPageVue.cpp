/*
 * Builds the calibration page and links its buttons and texts to m_Page, which does the work.
 * Clicks, timer ticks and window messages go to m_Page, which answers through callbacks that
 * refresh the texts, show the wait cursor and start or stop the timer. Data shown here flows one
 * way, from m_Page's strings to the controls. The callbacks are set at the end of construction and
 * taken away in the destructor.
 */
#include "pages/CalibrationPageVue.h"
#include "pages/CurseurAttente.h"

#include "shell/ControlId.h"

#include "platform/timer.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CCalibrationPageVue::CCalibrationPageVue(CScannerTq4400* scanner, const std::string& fichierIni,
                                         const std::string& dossier, CAnalysisManager* analyse,
                                         QWidget* parent)
    : CPropertyPageMsg(CCalibrationPage::IDD, parent), m_Page(scanner, fichierIni, dossier, analyse),
      m_pPasseVue(new QLabel), m_pSeuilLed(new QLineEdit), m_pJeu(new QLineEdit), m_pStatus(new QLabel)
{
    setWindowTitle("Calibration");
    SetControlId(*m_pPasseVue, CCalibrationPage::IDC_PASSE_VUE);
    SetControlId(*m_pSeuilLed, CCalibrationPage::IDC_SEUIL_LED);
    SetControlId(*m_pJeu, CCalibrationPage::IDC_JEU);
    SetControlId(*m_pStatus, CCalibrationPage::IDC_STATUS);
    // Both edits only display results, which is why Echange has nothing to read back from them.
    m_pSeuilLed->setReadOnly(true);
    m_pJeu->setReadOnly(true);

    // Makes a button with its control id. A null command leaves it unconnected, so a click on it
    // does nothing. The button has no parent yet; the layouts give it one.
    const auto bouton = [this](const char* texte, int id, void (CCalibrationPage::*commande)())
    {
        auto* b = new QPushButton(texte);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        if (commande)
            connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };

    auto* passeVue = new QHBoxLayout;
    passeVue->addWidget(new QLabel("Film Carrier :"));
    passeVue->addWidget(m_pPasseVue, 1);

    auto* standard = new QGroupBox("Standard Calibration");
    auto* champs = new QFormLayout(standard);
    champs->addRow("Led Threshold", m_pSeuilLed);
    champs->addRow("Transmission Play", m_pJeu);
    champs->addRow(bouton("Standard Calibration", CCalibrationPage::IDC_STANDARD,
                          &CCalibrationPage::OnCalibrationStandard));

    auto* films = new QGroupBox("Calibration film");
    auto* colonne = new QVBoxLayout(films);
    colonne->addWidget(
        bouton("Encoder Calibration", CCalibrationPage::IDC_CODEUR, &CCalibrationPage::OnCalibrationCodeur));
    colonne->addWidget(
        bouton("RGB/IR Offsets Calibration", CCalibrationPage::IDC_RGBIR, &CCalibrationPage::OnRGBIROffsets));
    colonne->addWidget(bouton("Filter Identification", CCalibrationPage::IDC_FILTRE,
                              &CCalibrationPage::OnIdentificationFiltre));
    auto* prnu = bouton("PRNU 120", CCalibrationPage::IDC_PRNU_120, nullptr);
    // Hidden explicitly, so it stays out of sight when the page is shown, while its control id
    // remains attached to the page.
    prnu->hide();
    colonne->addWidget(prnu);

    auto* bas = new QHBoxLayout;
    bas->addWidget(m_pStatus, 1);
    bas->addWidget(bouton("Cancel", CCalibrationPage::IDC_ANNULER, &CCalibrationPage::OnCancel));

    // Installing this layout on the page, and adding the others to it, makes the page the owner of
    // the widgets created above without a parent.
    auto* racine = new QVBoxLayout(this);
    racine->addLayout(passeVue);
    auto* milieu = new QHBoxLayout;
    milieu->addWidget(standard);
    milieu->addWidget(films);
    racine->addLayout(milieu);
    racine->addStretch();
    racine->addLayout(bas);

    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    m_Page.Affecte_Attente(CurseurAttente());
    // The window is looked up at each call rather than captured, and the timer id is the one
    // OnTimer tests for.
    m_Page.Affecte_Minuterie(
        [this](bool enMarche)
        {
            if (enMarche)
                SetTimer(Donne_Fenetre(), CCalibrationPage::ID_TIMER, CCalibrationPage::PERIODE_TIMER_MS,
                         nullptr);
            else
                KillTimer(Donne_Fenetre(), CCalibrationPage::ID_TIMER);
        });
}

CCalibrationPageVue::~CCalibrationPageVue()
{
    // The timer is stopped first, whatever state m_Page left it in, so no new tick is raised for a
    // page being torn down.
    KillTimer(Donne_Fenetre(), CCalibrationPage::ID_TIMER);
    // OnDestroy is skipped for a page that was built but not initialised. When it does run, the
    // callbacks are still in place; they are emptied just after because m_Page outlives this body
    // and they refer to this window.
    if (EstInitialise())
        m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
    m_Page.Affecte_Minuterie({});
    m_Page.Affecte_Attente({});
}

bool CCalibrationPageVue::OnInitDialog()
{
    // The page receives the window handle here, the same window whose messages OnMessage passes
    // back to it.
    return m_Page.OnInitDialog(Donne_Fenetre());
}

bool CCalibrationPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CCalibrationPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

void CCalibrationPageVue::OnTimer(std::uintptr_t id)
{
    // Other timers on this window belong to the base class.
    if (id == CCalibrationPage::ID_TIMER)
        m_Page.OnTimer();
    else
        CPropertyPageMsg::OnTimer(id);
}

void CCalibrationPageVue::OnMessage(const MSG& message)
{
    // The page sees each message first; the base class handles only those for which it returns
    // false.
    if (!m_Page.OnMessage(message.message, message.wParam, message.lParam))
        CPropertyPageMsg::OnMessage(message);
}

void CCalibrationPageVue::Echange(bool sauve)
{
    // A request to read the controls returns at once, leaving the page's strings as they are.
    if (sauve)
        return;
    m_pPasseVue->setText(QString::fromStdString(m_Page.m_strPasseVue));
    m_pSeuilLed->setText(QString::fromStdString(m_Page.m_strSeuilLed));
    m_pJeu->setText(QString::fromStdString(m_Page.m_strJeu));
    m_pStatus->setText(QString::fromStdString(m_Page.m_strStatus));
}
