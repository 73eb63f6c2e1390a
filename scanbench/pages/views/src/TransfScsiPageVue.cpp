/*
 * Page for a SCSI transfer test: buffer sizes, a receive command, a dump list and the pixel values
 * of the selected dump line. Clicks and selection changes go to the page object, after which
 * Echange(false) shows its state. Input travels the other way when the page calls the exchange
 * callback with true, and that call can fail. Viewing an image also goes through a callback, which
 * opens the dialog with this widget as parent.
 */
#include "pages/TransfScsiPageVue.h"

#include "pages/VoirImageDialVue.h"
#include "shell/ControlId.h"

#include "platform/message_box.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

using P = CTransfScsiPage;

} // namespace

// m_Page reads the file name before it is moved into m_FichierIni, so m_Page has to be declared
// first.
CTransfScsiPageVue::CTransfScsiPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent)
    : CPropertyPageMsg(P::IDD, parent), m_Page(scanner, fichierIni), m_FichierIni(std::move(fichierIni))
{
    setWindowTitle("Transfert Scsi Page");
    const auto edit = [this](int id, bool lectureSeule)
    {
        auto* e = new QLineEdit(this);
        e->setReadOnly(lectureSeule);
        e->setFixedWidth(80);
        SetControlId(*e, id);
        return e;
    };
    // The click does not store the inputs first: a command that needs them asks through the
    // callback and can stop if they are refused. The exchange afterwards shows the page's results.
    const auto bouton = [this](const char* texte, int id, void (P::*commande)())
    {
        auto* b = new QPushButton(texte, this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this,
                [this, commande]
                {
                    (m_Page.*commande)();
                    Echange(false);
                });
        return b;
    };
    const auto liste = [this](int id)
    {
        auto* l = new QListWidget(this);
        QFont police("Courier New");
        // The hint makes Qt fall back on another monospaced font when this one is absent, which
        // keeps columns aligned.
        police.setStyleHint(QFont::Monospace);
        police.setPixelSize(13);
        l->setFont(police);
        SetControlId(*l, id);
        return l;
    };
    m_pNbBuffers = edit(P::IDC_NB_BUFFERS, false);
    m_pTemps = edit(P::IDC_TEMPS, true);
    m_pTailleRGB = edit(P::IDC_TAILLE_RGB, true);
    m_pTailleIR = edit(P::IDC_TAILLE_IR, true);
    m_pIR = new QCheckBox("IR", this);
    SetControlId(*m_pIR, P::IDC_IR);
    m_pDump = liste(P::IDC_DUMP);
    m_pPixels = liste(P::IDC_PIXELS);
    m_pPixels->setMaximumHeight(90);

    auto* source = new QGroupBox("Source", this);
    auto* grilleSource = new QGridLayout(source);
    grilleSource->addWidget(bouton("Taille Buf. RGB", P::IDC_BOUTON_RGB, &P::OnTailleBufRGB), 0, 0);
    grilleSource->addWidget(m_pTailleRGB, 0, 1);
    grilleSource->addWidget(new QLabel("Mo", source), 0, 2);
    grilleSource->addWidget(bouton("Taille Buf. IR", P::IDC_BOUTON_IR, &P::OnTailleBufIR), 1, 0);
    grilleSource->addWidget(m_pTailleIR, 1, 1);
    grilleSource->addWidget(new QLabel("Mo", source), 1, 2);
    grilleSource->addWidget(m_pIR, 2, 0);

    auto* commandes = new QGridLayout;
    commandes->addWidget(new QLabel("Nombre de buffers (x 64Ko)", this), 0, 0);
    commandes->addWidget(m_pNbBuffers, 0, 1);
    commandes->addWidget(bouton("Recevoir", P::IDC_RECEVOIR, &P::OnRecevoir), 0, 2);
    commandes->addWidget(bouton("Effacer", P::IDC_EFFACER, &P::OnEffacer), 0, 3);
    commandes->addWidget(new QLabel("Temps Ecoulé (ms) :", this), 1, 0);
    commandes->addWidget(m_pTemps, 1, 1);
    commandes->addWidget(bouton("Voir l'image...", P::IDC_VOIR_IMAGE, &P::OnVoirImage), 1, 2, 1, 2);
    commandes->setColumnStretch(4, 1);

    auto* haut = new QHBoxLayout;
    haut->addWidget(source);
    haut->addLayout(commandes, 1);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addWidget(m_pDump, 1);
    colonne->addWidget(new QLabel("Valeurs RGB de la ligne sélectionnées", this));
    colonne->addWidget(m_pPixels);

    // Selecting a dump line lets the page work out its pixel values, which the exchange then
    // shows. The row is -1 when nothing is selected.
    connect(m_pDump, &QListWidget::currentRowChanged, this,
            [this](int ligne)
            {
                m_Page.OnSelectionDump(ligne);
                Echange(false);
            });
    // The bool result reaches the page, so it can tell that the input was refused.
    m_Page.Affecte_Echange([this](bool sauve) { return Echange(sauve); });
    m_Page.Affecte_Visionneuse([this](const std::uint32_t* mots, std::size_t taille)
                               { CVoirImageDialVue::Voir(mots, taille, m_FichierIni, this); });
}

// Both callbacks capture this view, so they are cleared before its parts go.
CTransfScsiPageVue::~CTransfScsiPageVue()
{
    m_Page.Affecte_Echange({});
    m_Page.Affecte_Visionneuse({});
}

bool CTransfScsiPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    m_Page.OnInitDialog();
    return true;
}

bool CTransfScsiPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CTransfScsiPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

// Returns false only when storing meets an invalid buffer count; showing succeeds whatever the
// fields hold.
bool CTransfScsiPageVue::Echange(bool sauve)
{
    if (sauve)
    {
        bool ok = false;
        // Spaces around the number are accepted, so " 12 " gives 12, while an empty field or "12a"
        // is refused.
        const unsigned nb = m_pNbBuffers->text().trimmed().toUInt(&ok);
        if (!ok)
        {
            platform::message_box("Please enter an integer.", "", MB_OK);
            return false;
        }
        // Stored after the check, so a refused input leaves both fields as they were.
        m_Page.m_NbBuffers = nb;
        m_Page.m_IR = m_pIR->isChecked();
        return true;
    }
    m_pNbBuffers->setText(QString::number(m_Page.m_NbBuffers));
    m_pIR->setChecked(m_Page.m_IR);
    m_pTemps->setText(QString::number(m_Page.m_TempsEcoule));
    m_pTailleRGB->setText(QString::fromStdString(m_Page.m_TailleRGB));
    m_pTailleIR->setText(QString::fromStdString(m_Page.m_TailleIR));
    // The dump is refilled only when its version changes. Refilling at each exchange would lose
    // the selected row, and a selection itself triggers an exchange.
    if (m_VersionDump != m_Page.Donne_VersionDump())
    {
        m_VersionDump = m_Page.Donne_VersionDump();
        // Clearing and filling can change the current row; unblocked, that signal would call
        // OnSelectionDump and enter Echange again from inside this loop.
        const QSignalBlocker bloque(m_pDump);
        m_pDump->clear();
        for (const auto& ligne : m_Page.Donne_Dump())
            m_pDump->addItem(QString::fromStdString(ligne.texte));
    }
    m_pPixels->clear();
    for (const auto& ligne : m_Page.Donne_Pixels())
        m_pPixels->addItem(QString::fromStdString(ligne));
    return true;
}
