/*
 * Lets the user pick a free scanner from a list refreshed every second. A worker thread enumerates
 * the devices and posts the result to the GUI thread, which alone touches m_Liste and the widgets.
 * OK is enabled only while the current selection is a possible choice.
 */
#include "app/ScannerListDlg.h"

#include "shell/ListeScanners.h"

#include "link/DeviceRecord.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

ScannerListDlg::ScannerListDlg(CListeScanners& liste, QWidget* parent)
    : QDialog(parent), m_Liste(liste), m_pLibres(new QListWidget(this)), m_pOccupes(new QListWidget(this)),
      m_pOK(new QPushButton("OK", this)), m_pTimer(new QTimer(this))
{
    setWindowTitle("Scanners...");
    m_pOccupes->setEnabled(false);
    auto* annuler = new QPushButton("Cancel", this);
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(new QLabel("Available scanners: Please choose the scanner", this));
    colonne->addWidget(m_pLibres);
    colonne->addWidget(new QLabel("Already connected scanners:", this));
    colonne->addWidget(m_pOccupes);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch();
    boutons->addWidget(m_pOK);
    boutons->addWidget(annuler);
    colonne->addLayout(boutons);
    connect(m_pOK, &QPushButton::clicked, this, [this] { Termine(QDialog::Accepted); });
    connect(annuler, &QPushButton::clicked, this, [this] { Termine(QDialog::Rejected); });
    connect(m_pLibres, &QListWidget::currentRowChanged, this, &ScannerListDlg::OnSelection);
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &ScannerListDlg::LanceEnumeration);
    AfficheListes();
}

ScannerListDlg::~ScannerListDlg()
{
    // The thread uses this object, so destruction waits for a running enumeration to end.
    if (m_Enumeration.joinable())
        m_Enumeration.join();
}

void ScannerListDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LanceEnumeration();
    m_pTimer->start();
}

// One enumeration at a time; its list comes back to the GUI thread.
void ScannerListDlg::LanceEnumeration()
{
    // exchange() returns the former value: true means an enumeration is still under way, and this
    // tick is skipped.
    if (m_bEnumerationEnCours.exchange(true))
        return;
    // A finished thread stays joinable, and assigning over a joinable std::thread ends the
    // program.
    if (m_Enumeration.joinable())
        m_Enumeration.join();
    m_Enumeration = std::thread(
        [this]
        {
            std::vector<SDeviceRecord> devices = CListeScanners::Enumere();
            QMetaObject::invokeMethod(
                this,
                [this, devices = std::move(devices)]
                {
                    Remplit(devices);
                    // Cleared after the lists are filled, so a new enumeration cannot start before
                    // this result is shown.
                    m_bEnumerationEnCours = false;
                },
                Qt::QueuedConnection);
        });
}

void ScannerListDlg::Remplit(const std::vector<SDeviceRecord>& devices)
{
    m_Liste.Remplit(devices);
    AfficheListes();
}

void ScannerListDlg::AfficheListes()
{
    // Clearing and refilling the list emits currentRowChanged. The flag keeps those passing rows,
    // such as -1 for an empty list, from replacing the selection held by m_Liste.
    m_bMiseAJour = true;
    m_pLibres->clear();
    m_pOccupes->clear();
    for (const std::string& texte : m_Liste.Donne_TextesLibres())
        m_pLibres->addItem(QString::fromStdString(texte));
    for (const std::string& texte : m_Liste.Donne_TextesOccupes())
        m_pOccupes->addItem(QString::fromStdString(texte));
    m_pLibres->setCurrentRow(m_Liste.Donne_Selection());
    m_bMiseAJour = false;
    // Called once more by hand, because the signal may not come and the OK button must follow the
    // new list.
    OnSelection();
}

void ScannerListDlg::OnSelection()
{
    if (!m_bMiseAJour)
        m_Liste.Selectionne(m_pLibres->currentRow());
    m_pOK->setEnabled(m_Liste.EstChoixPossible());
}

void ScannerListDlg::Termine(int resultat)
{
    m_pTimer->stop();
    done(resultat);
}
