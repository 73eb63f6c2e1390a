/*
 * Lays out the widgets of a property page and ties them to m_Page, the object that holds the
 * values and runs the commands. A button click goes straight to one of m_Page's methods, except
 * for the file choice, which passes through Ouvrir because the dialog needs a parent widget.
 * Values travel through Echange, which m_Page reaches by the callback given to Affecte_Echange:
 * true copies the widgets into m_Page, false copies m_Page into the widgets. The callback is set
 * once the widgets exist and withdrawn when the view is destroyed.
 */
#include "pages/PasseVuePageVue.h"
#include "pages/ChoixFichierHex.h"
#include "pages/CurseurAttente.h"

#include "shell/ControlId.h"
#include "shell/DDXTextRadix.h"
#include "shell/TexteRadix.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The edits and boxes are created without a parent. They get one, and with it an owner, when their
// layout is installed on a group box or on the page, so a widget added here must also be placed in
// a layout.
CPasseVuePageVue::CPasseVuePageVue(CScannerTq4400* scanner, std::string dossierDonnees, QWidget* parent)
    : CPropertyPageMsg(CPasseVuePage::IDD, parent), m_Page(scanner, std::move(dossierDonnees)),
      m_pVersion(new QLineEdit), m_pType(new QLineEdit), m_pSeuil(new QLineEdit), m_pFichier(new QLineEdit),
      m_pFilmPresent(new QCheckBox("Film Present")), m_pConfigDone(new QCheckBox("Config périphérique done")),
      m_pResetLow(new QCheckBox("Is Reset Low"))
{
    setWindowTitle("Passe Vue");
    SetControlId(*m_pVersion, CPasseVuePage::IDC_VERSION);
    SetControlId(*m_pType, CPasseVuePage::IDC_TYPE);
    SetControlId(*m_pSeuil, CPasseVuePage::IDC_SEUIL);
    SetControlId(*m_pFichier, CPasseVuePage::IDC_FICHIER);
    SetControlId(*m_pFilmPresent, CPasseVuePage::IDC_FILM_PRESENT);
    SetControlId(*m_pConfigDone, CPasseVuePage::IDC_CONFIG_DONE);
    SetControlId(*m_pResetLow, CPasseVuePage::IDC_RESET_LOW);
    // These three edits are outputs: Echange(true) doesn't read them back, so text typed there
    // would be lost at the next display.
    for (QLineEdit* affiche : {m_pVersion, m_pType, m_pSeuil})
        affiche->setReadOnly(true);
    // Shown only: the boxes follow the carrier.
    m_pFilmPresent->setEnabled(false);
    m_pConfigDone->setEnabled(false);

    // Creates a button, gives it its control id and wires its click. Auto default is switched off
    // so that Enter in an edit doesn't press a button that starts a command. The `commande`
    // parameter is generic, to take both the closures made by `page` and plain lambdas.
    const auto bouton = [this](const char* texte, int id, auto commande)
    {
        auto* b = new QPushButton(texte);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, commande);
        return b;
    };
    // Wraps a method of CPasseVuePage in a closure that calls it on m_Page. The method pointer is
    // captured by value, because the closure outlives this constructor.
    const auto page = [this](void (CPasseVuePage::*commande)())
    { return [this, commande] { (m_Page.*commande)(); }; };

    auto* lectures = new QGroupBox("Passe vue");
    auto* grille = new QGridLayout(lectures);
    grille->addWidget(new QLabel("Version :"), 0, 0);
    grille->addWidget(m_pVersion, 0, 1);
    grille->addWidget(bouton("Lire", CPasseVuePage::IDC_LIRE_VERSION, page(&CPasseVuePage::OnLireVersion)), 0,
                      2);
    grille->addWidget(new QLabel("Type :"), 1, 0);
    grille->addWidget(m_pType, 1, 1);
    grille->addWidget(bouton("Lire", CPasseVuePage::IDC_LIRE_TYPE, page(&CPasseVuePage::OnLireType)), 1, 2);
    // The box covers columns 0 and 1, which keeps its read button in column 2, under those of the
    // rows above.
    grille->addWidget(m_pFilmPresent, 2, 0, 1, 2);
    grille->addWidget(bouton("Lire", CPasseVuePage::IDC_LIRE_FILM, page(&CPasseVuePage::OnLireFilmPresent)),
                      2, 2);
    grille->addWidget(bouton("Eject Film", CPasseVuePage::IDC_EJECTE, page(&CPasseVuePage::OnEjecte)), 3, 0);
    // Kept from the template: the carrier has no reset of its own here.
    auto* reset = bouton("Reset Passe vue", CPasseVuePage::IDC_RESET_PASSE_VUE, [] {});
    reset->setEnabled(false);
    grille->addWidget(reset, 3, 1);
    grille->addWidget(new QLabel("Seuil :"), 4, 0);
    grille->addWidget(m_pSeuil, 4, 1);
    grille->addWidget(
        bouton("Calibrer passe vues", CPasseVuePage::IDC_CALIBRER, page(&CPasseVuePage::OnCalibrer)), 4, 2);

    auto* programmation = new QGroupBox("Périphérique");
    auto* colonne = new QVBoxLayout(programmation);
    auto* fichier = new QHBoxLayout;
    fichier->addWidget(m_pFichier);
    fichier->addWidget(bouton("Ouvrir...", CPasseVuePage::IDC_OUVRIR, [this] { Ouvrir(); }));
    colonne->addLayout(fichier);
    auto* actions = new QHBoxLayout;
    actions->addWidget(bouton("Download", CPasseVuePage::IDC_DOWNLOAD, page(&CPasseVuePage::OnDownload)));
    actions->addWidget(
        bouton("Programmer Périphérique", CPasseVuePage::IDC_PROGRAMMER, page(&CPasseVuePage::OnProgrammer)));
    colonne->addLayout(actions);
    auto* config = new QHBoxLayout;
    config->addWidget(m_pConfigDone);
    config->addWidget(bouton("Lire", CPasseVuePage::IDC_LIRE_CONFIG, page(&CPasseVuePage::OnLireConfigDone)));
    colonne->addLayout(config);

    auto* octets = new QGridLayout;
    // The ids are computed from the column, so IDC_ENVOI and IDC_LECTURE must each be followed by
    // three free ids: for i = 2 the edits get IDC_ENVOI + 2 and IDC_LECTURE + 2.
    for (int i = 0; i < 4; ++i)
    {
        m_Envoi[std::size_t(i)] = new QLineEdit;
        m_Lecture[std::size_t(i)] = new QLineEdit;
        m_Lecture[std::size_t(i)]->setReadOnly(true);
        SetControlId(*m_Envoi[std::size_t(i)], CPasseVuePage::IDC_ENVOI + i);
        SetControlId(*m_Lecture[std::size_t(i)], CPasseVuePage::IDC_LECTURE + i);
        octets->addWidget(m_Envoi[std::size_t(i)], 0, i);
        octets->addWidget(m_Lecture[std::size_t(i)], 1, i);
    }
    octets->addWidget(bouton("Demande Ecriture", CPasseVuePage::IDC_DEMANDE_ECRITURE,
                             page(&CPasseVuePage::OnDemandeEcriture)),
                      0, 4);
    octets->addWidget(bouton("Recuperation Lecture", CPasseVuePage::IDC_RECUPERATION_LECTURE,
                             page(&CPasseVuePage::OnRecuperationLecture)),
                      1, 4);
    colonne->addLayout(octets);
    auto* reset4 = new QHBoxLayout;
    reset4->addWidget(m_pResetLow);
    reset4->addWidget(
        bouton("Program Enable", CPasseVuePage::IDC_PROGRAM_ENABLE, page(&CPasseVuePage::OnProgramEnable)));
    colonne->addLayout(reset4);
    // The signal is clicked and not toggled: setChecked in Echange(false) emits toggled but not
    // clicked, so showing the page's value doesn't run the command again.
    connect(m_pResetLow, &QCheckBox::clicked, this, [this] { m_Page.OnResetLow(); });

    auto* racine = new QHBoxLayout(this);
    racine->addWidget(lectures);
    racine->addWidget(programmation);

    // Keep this after the widgets are built: Echange touches all of them, including the byte edits
    // made in the loop above.
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    m_Page.Affecte_Attente(CurseurAttente());
    Echange(false);
}

CPasseVuePageVue::~CPasseVuePageVue()
{
    // The callback captures this view, so it is withdrawn before the members and child widgets are
    // destroyed.
    m_Page.Affecte_Echange({});
}

void CPasseVuePageVue::Ouvrir()
{
    // The path typed so far says where the dialog opens.
    Echange(true);
    // When the choice gives no file, OnOuvrir is still called, with an empty path.
    m_Page.OnOuvrir(ChoixFichierHex(this, m_Page.CheminOuverture()).value_or(""));
}

void CPasseVuePageVue::Echange(bool sauve)
{
    if (sauve)
    {
        m_Page.m_strFichierHex = m_pFichier->text().toStdString();
        m_Page.m_nResetLow = m_pResetLow->isChecked() ? 1 : 0;
        for (std::size_t i = 0; i < 4; ++i)
        {
            // The exchange works on 32 bits, hence the wider local. It starts from the present
            // byte, so the byte survives if the exchange leaves the local untouched. Coming back,
            // the cast keeps the low eight bits: 0x1FF would be stored as 0xFF.
            std::uint32_t octet = m_Page.m_Envoi[i];
            DDX_TextRadix(true, m_Envoi[i], octet, RADIX_HEXA);
            m_Page.m_Envoi[i] = static_cast<std::uint8_t>(octet);
        }
        return;
    }
    m_pVersion->setText(QString::fromStdString(m_Page.m_strVersion));
    m_pType->setText(QString::fromStdString(m_Page.m_strType));
    m_pSeuil->setText(QString::fromStdString(m_Page.m_strSeuil));
    m_pFichier->setText(QString::fromStdString(m_Page.m_strFichierHex));
    m_pFilmPresent->setChecked(m_Page.m_bFilmPresent);
    m_pConfigDone->setChecked(m_Page.m_bConfigDone);
    // Any value other than 0 shows as ticked, while saving writes only 0 or 1.
    m_pResetLow->setChecked(m_Page.m_nResetLow != 0);
    for (std::size_t i = 0; i < 4; ++i)
    {
        // The bytes are widened into locals for the same 32-bit exchange. The read bytes go only
        // this way, from page to widgets.
        std::uint32_t envoi = m_Page.m_Envoi[i];
        std::uint32_t lu = m_Page.m_Lecture[i];
        DDX_TextRadix(false, m_Envoi[i], envoi, RADIX_HEXA);
        DDX_TextRadix(false, m_Lecture[i], lu, RADIX_HEXA);
    }
}
