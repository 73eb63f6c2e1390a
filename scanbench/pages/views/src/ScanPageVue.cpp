/*
 * Builds the acquisition page: configuration, film and media radios, debug boxes, an image list, a
 * log, command buttons and a rollup of parameter panels. The state lives in m_Page, and Echange
 * copies it to or from the widgets, panels included. A command button goes through Commande, which
 * saves the widgets, runs the command and shows the result; a radio calls m_Page at once. Window
 * messages are passed to m_Page and followed by a refresh. The panels are created in OnInitDialog,
 * so until then Echange has none to visit.
 */
#include "pages/ScanPageVue.h"

#include "pages/VoirImageDialVue.h"

#include "shell/ControlId.h"
#include "shell/RollupCtrl.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

// Returns the widget it was given, so that creation and numbering fit in one expression, as the
// member initialisers need.
template <class W> W* Identifie(W* widget, int id)
{
    SetControlId(*widget, id);
    return widget;
}

} // namespace

CScanPageVue::CScanPageVue(CScannerTq4400* scanner, CAnalysisManager* analyse, const std::string& fichierIni,
                           QWidget* parent)
    : CPropertyPageMsg(CScanPage::IDD, parent), m_Page(scanner, analyse, fichierIni),
      m_pPlace(new QWidget(this)), m_pImages(Identifie(new QListWidget(this), CScanPage::IDC_LISTE_IMAGES)),
      m_pLog(Identifie(new QListWidget(this), CScanPage::IDC_LOG)),
      m_pInfraRouge(Identifie(new QCheckBox("Scan Infra rouge", this), CScanPage::IDC_SCAN_IR)),
      m_pCodeur(Identifie(new QCheckBox("Calibration Codeur", this), CScanPage::IDC_CALIBRATION_CODEUR))
{
    setWindowTitle("Scan");
    SetControlId(*m_pPlace, CScanPage::IDC_PLACE_ROLLUP);
    m_pPlace->setMinimumWidth(300);
    // Several images can be selected at once, which matches the separate selectionnee flag of each
    // image in Echange.
    m_pImages->setSelectionMode(QAbstractItemView::MultiSelection);

    auto* groupeConfig = new QGroupBox("Configuration", this);
    auto* colonneConfig = new QVBoxLayout(groupeConfig);
    // The radio of slot n is entry n of m_Configurations, and Echange relies on this when it
    // checks the button at Donne_Configuration. The film types below follow the same rule.
    for (int slot = 0; slot < NB_CONFIGURATIONS_SCAN; ++slot)
    {
        const SConfigurationScan& c = CScanPage::Configurations()[static_cast<std::size_t>(slot)];
        auto* radio = Identifie(new QRadioButton(c.libelle, groupeConfig), c.idControle);
        colonneConfig->addWidget(radio);
        m_Configurations.push_back(radio);
        connect(radio, &QRadioButton::clicked, this, [this, slot] { m_Page.OnConfiguration(slot); });
    }
    auto* groupeFilm = new QGroupBox("Film", this);
    auto* colonneFilm = new QVBoxLayout(groupeFilm);
    const char* const types[] = {"135", "APS", "120"};
    for (int t = 0; t < NB_TYPES_FILM; ++t)
    {
        auto* radio = Identifie(new QRadioButton(types[t], groupeFilm),
                                CScanPage::IDS_TYPES_FILM[static_cast<std::size_t>(t)]);
        colonneFilm->addWidget(radio);
        m_Types.push_back(radio);
        connect(radio, &QRadioButton::clicked, this, [this, t] { m_Page.OnTypeFilm(t); });
    }
    auto* groupeMedia = new QGroupBox("Media", this);
    auto* colonneMedia = new QVBoxLayout(groupeMedia);
    const char* const medias[] = {"Nega", "Posi", "BW"};
    for (int m = 0; m < 3; ++m)
    {
        auto* radio = Identifie(new QRadioButton(medias[m], groupeMedia),
                                CScanPage::IDS_MEDIAS[static_cast<std::size_t>(m)]);
        colonneMedia->addWidget(radio);
        m_Medias.push_back(radio);
        // Media are numbered from 1 in m_Page: "Posi" is entry 1 here and is sent as 2. Echange
        // subtracts the 1 again.
        connect(radio, &QRadioButton::clicked, this, [this, m] { m_Page.OnMedia(m + 1); });
    }
    auto* groupeDebug = new QGroupBox("Debug", this);
    auto* grille = new QGridLayout(groupeDebug);
    int rang = 0;
    for (const SCaseDebug& c : CScanPage::CasesDebug())
    {
        auto* caseDebug = Identifie(new QCheckBox(c.libelle, groupeDebug), c.idControle);
        // The boxes fill two columns row by row: the sixth, rang 5, goes to row 2, column 1.
        grille->addWidget(caseDebug, rang / 2, rang % 2);
        // m_Cases must keep the order of CasesDebug, since Echange pairs box i with mask i.
        m_Cases.push_back(caseDebug);
        ++rang;
    }

    struct SCommande
    {
        int id;
        const char* libelle;
        void (CScanPage::*commande)();
    };
    const SCommande commandes[] = {
        {CScanPage::IDC_LANCEMENT, "Lancement de l'acquisition", &CScanPage::OnLancement},
        {CScanPage::IDC_ARRET, "Arret de l'acquisition", &CScanPage::OnArret},
        {CScanPage::IDC_VOIR_IMAGE, "Voir l'image", &CScanPage::OnVoirImage},
        {CScanPage::IDC_ALL, "All", &CScanPage::OnAll},
        {CScanPage::IDC_RETOUR_ZERO, "Retour 0 moteur", &CScanPage::OnRetourZero},
        {CScanPage::IDC_CALCOD, "CalCod", &CScanPage::OnCalCod},
    };
    auto* ligneBoutons = new QHBoxLayout;
    for (const SCommande& c : commandes)
    {
        auto* bouton = Identifie(new QPushButton(QString::fromUtf8(c.libelle), this), c.id);
        bouton->setAutoDefault(false);
        ligneBoutons->addWidget(bouton);
        m_Boutons.push_back(bouton);
        // The member pointer is copied into the lambda, because c refers to an array that ends
        // with the constructor.
        connect(bouton, &QPushButton::clicked, this, [this, commande = c.commande] { Commande(commande); });
    }
    ligneBoutons->addStretch();

    auto* reglages = new QVBoxLayout;
    auto* radios = new QHBoxLayout;
    radios->addWidget(groupeConfig);
    radios->addWidget(groupeFilm);
    radios->addWidget(groupeMedia);
    reglages->addLayout(radios);
    reglages->addWidget(m_pInfraRouge);
    reglages->addWidget(m_pCodeur);
    reglages->addWidget(groupeDebug);
    reglages->addStretch();
    auto* listes = new QVBoxLayout;
    listes->addWidget(m_pImages, 1);
    listes->addWidget(m_pLog, 2);
    auto* haut = new QHBoxLayout;
    haut->addLayout(reglages);
    haut->addLayout(listes, 1);
    haut->addWidget(m_pPlace);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut, 1);
    colonne->addLayout(ligneBoutons);

    m_Page.Affecte_Fenetre(Donne_Fenetre());
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    // "Voir l'image" opens the raw image viewer modally over the page.
    m_Page.Affecte_Visionneuse({[this, fichierIni](const SDescripteurImage& buffer, int masque)
                                { CVoirImageDialVue::Voir(buffer, masque, fichierIni, this); },
                                [this, fichierIni](CDib& photo)
                                { CVoirImageDialVue::Voir(&photo, fichierIni, this); }});
}

CScanPageVue::~CScanPageVue()
{
    // OnDestroy comes first, while the callbacks and widgets are still there for it to use; after
    // that the functions capturing this are withdrawn.
    m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
    m_Page.Affecte_Visionneuse({});
}

// Searches the command buttons only; the id of a radio or a check box gives null.
QAbstractButton* CScanPageVue::Donne_Bouton(int id) const
{
    for (QPushButton* bouton : m_Boutons)
        if (ControlId(*bouton) == id)
            return bouton;
    return nullptr;
}

bool CScanPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    // The rollup over the placeholder, its panels in the page's order.
    m_pRollup = new CRollupCtrl;
    m_pRollup->Create(m_pPlace, m_pPlace->rect(), CScanPage::ID_ROLLUP);
    // Create received the size the placeholder has now; the layout makes the rollup follow it from
    // here on.
    auto* place = new QVBoxLayout(m_pPlace);
    place->setContentsMargins(0, 0, 0, 0);
    place->addWidget(m_pRollup);
    auto insere = [this](auto& panneau)
    {
        // m_Panneaux owns the view, and the rollup is handed a bare pointer.
        m_Panneaux.push_back(CRupVue::Cree(panneau));
        m_pRollup->InsertPage(QString::fromUtf8(panneau.Donne_Titre()), m_Panneaux.back().get());
    };
    insere(m_Page.m_RupDma);
    insere(m_Page.m_RupTimings);
    insere(m_Page.m_RupTaille);
    insere(m_Page.m_RupDecoupage);
    insere(m_Page.m_RupMoteur);
    insere(m_Page.m_RupAdc);
    insere(m_Page.m_RupIntMax);
    insere(m_Page.m_RupCcdIr);
    // Called after the panels are inserted, so an exchange started by m_Page during its
    // initialisation reaches all of them.
    m_Page.OnInitDialog();
    return true;
}

bool CScanPageVue::OnSetActive()
{
    m_Page.OnSetActive();
    return true;
}

// Returns true in every case, so the view itself does not hold the user on the page.
bool CScanPageVue::OnKillActive()
{
    m_Page.OnKillActive();
    return true;
}

void CScanPageVue::OnMessage(const MSG& message)
{
    // m_Page handles the message first, so the refresh shows what it changed. Nothing is saved
    // beforehand: the widgets take the values of m_Page.
    m_Page.OnMessage(message.message, message.wParam, message.lParam);
    Echange(false);
}

// Saves before the command so that it works on what the user sees, and refreshes afterwards so
// that its effects show.
void CScanPageVue::Commande(void (CScanPage::*commande)())
{
    Echange(true);
    (m_Page.*commande)();
    Echange(false);
}

void CScanPageVue::Echange(bool sauve)
{
    auto& images = m_Page.Donne_Images();
    std::uint32_t masque = m_Page.Donne_ModeDebug();
    const auto cases = CScanPage::CasesDebug();
    if (sauve)
    {
        // Both sizes are tested, because images may have been added or removed in m_Page since the
        // list was last filled.
        for (std::size_t i = 0; i < images.size() && i < static_cast<std::size_t>(m_pImages->count()); ++i)
            images[i].selectionnee = m_pImages->item(static_cast<int>(i))->isSelected();
        m_Page.m_bScanInfraRouge = m_pInfraRouge->isChecked();
        m_Page.m_bCalibrationCodeur = m_pCodeur->isChecked();
        // The mask is rebuilt from nothing, so it holds only bits that have a box: with boxes 0x1
        // and 0x4 checked it becomes 0x5.
        masque = 0;
        for (std::size_t i = 0; i < cases.size(); ++i)
            if (m_Cases[i]->isChecked())
                masque |= cases[i].masque;
        m_Page.Affecte_ModeDebug(masque);
    }
    else
    {
        // The image list is rebuilt in full, and each item's selection is restored from its flag
        // once the item exists.
        m_pImages->clear();
        for (const auto& ligne : images)
        {
            m_pImages->addItem(QString::fromStdString(ligne.texte));
            m_pImages->item(m_pImages->count() - 1)->setSelected(ligne.selectionnee);
        }
        const auto& log = m_Page.Donne_Log();
        if (static_cast<std::size_t>(m_pLog->count()) > log.size())
            m_pLog->clear();
        for (std::size_t i = static_cast<std::size_t>(m_pLog->count()); i < log.size(); ++i)
            m_pLog->addItem(QString::fromStdString(log[i]));
        // A negative selection leaves the list's current row as it is.
        if (m_Page.Donne_SelectionLog() >= 0)
            m_pLog->setCurrentRow(m_Page.Donne_SelectionLog());
        m_pInfraRouge->setChecked(m_Page.m_bScanInfraRouge);
        m_pCodeur->setChecked(m_Page.m_bCalibrationCodeur);
        for (std::size_t i = 0; i < cases.size(); ++i)
            m_Cases[i]->setChecked((masque & cases[i].masque) != 0);
        // setChecked does not emit clicked, so showing the state does not call OnConfiguration
        // back. The value is used directly as an index and must be a valid slot.
        m_Configurations[static_cast<std::size_t>(m_Page.Donne_Configuration())]->setChecked(true);
        m_Types[static_cast<std::size_t>(m_Page.Donne_TypeFilm())]->setChecked(true);
        // A media outside 1 to 3 has no radio, and the present choice is then left alone.
        if (m_Page.Donne_Media() >= 1 && m_Page.Donne_Media() <= 3)
            m_Medias[static_cast<std::size_t>(m_Page.Donne_Media() - 1)]->setChecked(true);
    }
    // The panels are exchanged in both directions, after the page's own widgets.
    for (const auto& panneau : m_Panneaux)
        panneau->EchangeDonnees(sauve);
}
