/*
 * Runs the disc burning dialog as a thin view: CSaveCDModele holds the volume name, speeds,
 * command states, status and progress, and the widgets mirror them. DoModal fills the widgets
 * through OnInitDialog, then enters the event loop. Burn, Stop and a speed choice call the model
 * and then Applique, which copies the model's state back to the widgets. A 100 ms timer does the
 * same between user actions and asks the model, through Tic, whether something has to be decided.
 */
#include "shell/SaveCD.h"

#include "shell/ControlId.h"

#include "platform/message_box.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CSaveCD::CSaveCD(CDiagnosticPageManager* context, int cdType, const std::vector<std::string>& folders,
                 const std::string& volume, QWidget* parent, const SelectionGraveurCD& selection,
                 const std::string& settingsFile)
    : QDialog(parent), m_Contexte(context),
      m_Modele(std::make_unique<CSaveCDModele>(cdType, folders, volume, selection, settingsFile)),
      m_Grave(new QPushButton(tr("Burn"), this)), m_Arret(new QPushButton(tr("Stop"), this)),
      m_Sortie(new QPushButton(tr("Exit"), this)), m_Statut(new QLabel(this)), m_Volume(new QLineEdit(this)),
      m_Vitesses(new QComboBox(this)), m_Progression(new QProgressBar(this)), m_Timer(new QTimer(this))
{
    setWindowTitle(tr("Save CD"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("media-optical")));
    // Applique finds the control to focus by the id the model names, so a control without its id
    // here could not receive it.
    SetControlId(*m_Grave, CSaveCDModele::IDC_GRAVE);
    SetControlId(*m_Arret, CSaveCDModele::IDC_ARRET);
    SetControlId(*m_Sortie, CSaveCDModele::IDC_SORTIE);
    SetControlId(*m_Statut, CSaveCDModele::IDC_STATUT);
    SetControlId(*m_Volume, CSaveCDModele::IDC_VOLUME);
    SetControlId(*m_Vitesses, CSaveCDModele::IDC_VITESSES);
    SetControlId(*m_Progression, CSaveCDModele::IDC_PROGRESSION);
    m_Arret->setVisible(false);
    m_Volume->setEnabled(false);
    m_Volume->setMaxLength(CSaveCDModele::LONGUEUR_VOLUME);
    m_Progression->setRange(0, 100);
    m_Progression->setValue(0);

    auto* parametres = new QGroupBox(tr("Parameters"), this);
    auto* grilleParametres = new QGridLayout(parametres);
    grilleParametres->addWidget(new QLabel(tr("Volume"), parametres), 0, 0);
    grilleParametres->addWidget(m_Volume, 0, 1);
    grilleParametres->addWidget(new QLabel(tr("Speed"), parametres), 1, 0);
    grilleParametres->addWidget(m_Vitesses, 1, 1);
    auto* commande = new QGroupBox(tr("Command"), this);
    auto* grilleCommande = new QGridLayout(commande);
    grilleCommande->addWidget(m_Grave, 0, 0);
    grilleCommande->addWidget(m_Arret, 0, 1);
    grilleCommande->addWidget(m_Sortie, 0, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(parametres);
    layout->addWidget(commande);
    layout->addWidget(m_Statut);
    layout->addWidget(m_Progression);

    // The callback captures this, so the model must not outlive the dialog, which owns it.
    m_Modele->Affecte_Rafraichissement([this] { Applique(); });
    connect(m_Grave, &QPushButton::clicked, this, &CSaveCD::OnBurn);
    connect(m_Arret, &QPushButton::clicked, this, &CSaveCD::OnStop);
    connect(m_Sortie, &QPushButton::clicked, this, &CSaveCD::OnExit);
    connect(m_Timer, &QTimer::timeout, this, &CSaveCD::OnTimer);
    // activated fires for a user's choice alone, so filling the list and setting its index in
    // OnInitDialog do not come back as a speed choice.
    connect(m_Vitesses, &QComboBox::activated, this,
            [this](int index)
            {
                m_Modele->ChoisitVitesse(index);
                Applique();
            });
}

// The model ends the burn thread before its list and writer go.
CSaveCD::~CSaveCD()
{
    m_Timer->stop();
}

void CSaveCD::OnInitDialog()
{
    // Init comes first because the volume, the speeds and the selected index are all read from the
    // model just after.
    m_Modele->Init();
    m_Volume->setText(QString::fromStdString(m_Modele->Donne_Volume()));
    // Emptied first, so that a second DoModal on the same dialog does not list the speeds twice.
    m_Vitesses->clear();
    for (const auto& [texte, vitesse] : m_Modele->Donne_Vitesses())
        m_Vitesses->addItem(QString::fromStdString(texte), vitesse);
    m_Vitesses->setCurrentIndex(m_Modele->Donne_IndexVitesse());
    m_Timer->start(100);
    Applique();
}

int CSaveCD::DoModal()
{
    // QDialog has no such initialisation step of its own, so it is called by hand before exec
    // shows the window.
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CSaveCD::Applique()
{
    const CSaveCDModele::Commandes& commandes = m_Modele->Donne_Commandes();
    m_Grave->setEnabled(commandes.grave);
    m_Arret->setEnabled(commandes.arret);
    m_Sortie->setEnabled(commandes.sortie);
    m_Vitesses->setEnabled(commandes.vitesse);
    m_Statut->setText(QString::fromStdString(m_Modele->Donne_Statut()));
    m_Progression->setValue(m_Modele->Donne_Progression());
    // Focus is looked at after the enabled states are set, because a disabled control is skipped.
    // An id that matches no control leaves the focus where it is.
    if (QWidget* focus = FindControl(*this, commandes.focus); focus && focus->isEnabled())
        focus->setFocus();
}

void CSaveCD::OnBurn()
{
    m_Modele->Grave(m_Volume->text().toStdString());
    Applique();
}

void CSaveCD::OnStop()
{
    m_Modele->Arrete();
    Applique();
}

void CSaveCD::OnExit()
{
    // Stopped before the dialog closes, so that no further tick reaches the model.
    m_Timer->stop();
    accept();
}

void CSaveCD::OnTimer()
{
    m_Progression->setRange(0, 100);
    if (m_Modele->Tic())
    {
        // The timer is held while the model decides: if Decide runs an event loop of its own, for
        // a question to the user say, no tick can enter it a second time.
        m_Timer->stop();
        m_Modele->Decide();
        m_Timer->start(100);
    }
    Applique();
}
