/*
 * Lets the end of a test run be set either by date and time or by a duration in hours and minutes.
 * The widgets hold no logic of their own: each user action copies all the controls into m_Etat,
 * calls the rule for what was touched, then writes the whole state back, so both descriptions of
 * the end come from m_Etat. The pickers start that cycle through signals, the duration fields when
 * they lose focus.
 */
#include "measure/EnduranceDialog.h"

#include "shell/ControlId.h"

#include <QCalendarWidget>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

CEnduranceDialog::CEnduranceDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Endurance"));
    Construit();
}

// The edits lose their focus as they go: the rules must not hear it then.
CEnduranceDialog::~CEnduranceDialog()
{
    m_Heures->removeEventFilter(this);
    m_Minutes->removeEventFilter(this);
}

void CEnduranceDialog::Construit()
{
    auto* fin = new QGroupBox(tr("End of tests"), this);
    auto* grilleFin = new QGridLayout(fin);
    m_Calendrier = new QCalendarWidget(fin);
    SetControlId(*m_Calendrier, IDC_CALENDRIER);
    m_HeureFin = new QTimeEdit(fin);
    m_HeureFin->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    SetControlId(*m_HeureFin, IDC_HEURE_FIN);
    grilleFin->addWidget(new QLabel(tr("Ending Date"), fin), 0, 0);
    grilleFin->addWidget(m_Calendrier, 1, 0, 1, 2);
    grilleFin->addWidget(new QLabel(tr("Ending Time"), fin), 2, 0);
    grilleFin->addWidget(m_HeureFin, 2, 1);

    auto* duree = new QGroupBox(tr("Test Lasting"), this);
    auto* ligneDuree = new QHBoxLayout(duree);
    m_Heures = new QLineEdit(duree);
    m_Minutes = new QLineEdit(duree);
    SetControlId(*m_Heures, IDC_HEURES);
    SetControlId(*m_Minutes, IDC_MINUTES);
    for (QLineEdit* edit : {m_Heures, m_Minutes})
    {
        edit->setValidator(new QIntValidator(edit));
        // Focus loss is watched instead of editingFinished, which a QLineEdit withholds while its
        // validator finds the text incomplete, as with an empty field.
        edit->installEventFilter(this);
    }
    ligneDuree->addWidget(new QLabel(tr("Hours"), duree));
    ligneDuree->addWidget(m_Heures);
    ligneDuree->addWidget(new QLabel(tr("Min"), duree));
    ligneDuree->addWidget(m_Minutes);

    auto* start = new QPushButton(tr("Start"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    SetControlId(*start, IDC_START);
    SetControlId(*cancel, IDC_CANCEL);
    start->setDefault(true);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(start);
    boutons->addWidget(cancel);

    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(fin);
    colonne->addWidget(duree);
    colonne->addLayout(boutons);

    // The order is fixed: read, apply the rule, write. Calling the rule first would make it work
    // on the previous choice, and skipping the write would leave the duration fields stale.
    const auto choisi = [this]
    {
        LitControles();
        m_Etat.OnJourOuHeureChoisi();
        EcritControles();
    };
    connect(m_Calendrier, &QCalendarWidget::selectionChanged, this, choisi);
    connect(m_HeureFin, &QTimeEdit::timeChanged, this, choisi);
    connect(start, &QPushButton::clicked, this, &CEnduranceDialog::OnStart);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CEnduranceDialog::OnInitDialog()
{
    // done() leaves this flag set, so reopening the same dialog without the reset would make
    // eventFilter ignore the duration fields.
    m_Termine = false;
    m_Etat.Initialise();
    EcritControles();
}

// Each opening starts again from Initialise(), not from the last entries. Any way out other than
// acceptance returns 0.
int CEnduranceDialog::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 0;
}

void CEnduranceDialog::LitControles()
{
    const QDate jour = m_Calendrier->selectedDate();
    m_Etat.Affecte_Jour({jour.year(), jour.month(), jour.day()});
    const QTime heure = m_HeureFin->time();
    m_Etat.Affecte_HeureDuJour({heure.hour(), heure.minute(), heure.second()});
    // toInt() yields 0 for text that is not a number, so an emptied field counts as zero.
    m_Etat.Affecte_Heures(m_Heures->text().toInt());
    m_Etat.Affecte_Minutes(m_Minutes->text().toInt());
}

// Set from the rules, the pickers do not announce a choice.
void CEnduranceDialog::EcritControles()
{
    // Unblocked, setSelectedDate() would re-enter the picker handler while the other controls
    // still show old values, and LitControles would copy those over m_Etat. The line edits need no
    // blocker, as only their focus is watched.
    const QSignalBlocker calendrier(m_Calendrier);
    const QSignalBlocker heureFin(m_HeureFin);
    const auto& jour = m_Etat.Donne_Jour();
    m_Calendrier->setSelectedDate(QDate(jour.annee, jour.mois, jour.jour));
    const auto& heure = m_Etat.Donne_HeureDuJour();
    m_HeureFin->setTime(QTime(heure.heure, heure.minute, heure.seconde));
    m_Heures->setText(QString::number(m_Etat.Donne_Heures()));
    m_Minutes->setText(QString::number(m_Etat.Donne_Minutes()));
}

// Whatever is not m_Heures is taken for the minutes, so callers check the field beforehand.
void CEnduranceDialog::ChampQuitte(const QObject* champ)
{
    LitControles();
    if (champ == m_Heures)
        m_Etat.OnHeuresQuittees();
    else
        m_Etat.OnMinutesQuittees();
    EcritControles();
}

bool CEnduranceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && !m_Termine && (watched == m_Heures || watched == m_Minutes))
        ChampQuitte(watched);
    return QDialog::eventFilter(watched, event);
}

// Return in a duration field starts at once: the field is left first, as a
// click on "Start" would have done.
void CEnduranceDialog::OnStart()
{
    // This must precede accept(): that call reaches done(), after which focus losses are ignored
    // and the last typed value would miss its rule.
    if (const QWidget* champ = focusWidget(); champ == m_Heures || champ == m_Minutes)
        ChampQuitte(champ);
    accept();
}

// Once ended, the fields losing their focus change nothing.
void CEnduranceDialog::done(int result)
{
    // Raised before the base call because closing hides the dialog, which can itself take the
    // focus from a field.
    m_Termine = true;
    QDialog::done(result);
}
