/*
 * Builds the PRNU page: resolution and Log/Lin choices, a grid of numeric settings, command
 * buttons, statistics and a graph, all working on m_Page. The settings come from two tables,
 * P::Edits() and MEMBRES, which drive both the creation of the edits and their exchange, so the
 * two stay in step. Edits and buttons are kept in maps by control id and looked up with at(). Each
 * button runs its command, then shows the page's values again and updates which buttons are
 * enabled. Echange carries the values both ways and reports whether the typed numbers could be
 * read.
 */
#include "pages/PrnuRGBPageVue.h"
#include "pages/CurseurAttente.h"

#include "graph/GraphWnd.h"
#include "shell/ControlId.h"
#include "shell/DDXTextRadix.h"
#include "shell/ScanBenchApp.h"
#include "shell/TexteRadix.h"

#include "platform/message_box.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace
{

using P = CPrnuRGBPage;

constexpr const char* FILTRE = "Données PRNU brutes (*.txt);;Tous les fichiers (*.*)";
// The order is that of m_Page.m_Resolution: position 2, "BR", is the radio with id IDC_HR + 2 and
// is passed to the page as 2. Inserting a label shifts all three together.
constexpr std::array<const char*, 4> RESOLUTIONS = {"HR", "MR", "BR", "Prescan"};

// The members of the acquisition edits; the block size and count go through the register exchange
// ("x" + hexadecimal shown; "x", "b" or decimal typed), the others are plain unsigned numbers.
struct SMembre
{
    int id;
    // Pointer to the member of the page that this edit shows, so one loop can serve all the rows.
    std::uint32_t P::*membre;
    const char* libelle;
    // A read-only row that isn't a radix one is shown but skipped when saving.
    bool lectureSeule;
    // Chooses DDX_TextRadix in both directions; otherwise the text is a decimal number.
    bool radix;
};
constexpr std::array<SMembre, 5> MEMBRES = {
    {{P::IDC_TAILLE_BLOC, &P::m_TailleBloc, "Taille bloc", false, true},
     {P::IDC_NB_BLOCS, &P::m_NbBlocs, "Nombre de blocs", false, true},
     {P::IDC_IGNORES, &P::m_PixelsIgnores, "Pixels ignorés", false, false},
     {P::IDC_PERIODE, &P::m_Periode, "Période", false, false},
     {P::IDC_TAILLE_LIGNE, &P::m_TailleLigne, "Taille ligne", true, false}}};

} // namespace

CPrnuRGBPageVue::CPrnuRGBPageVue(CScannerTq4400* scanner, std::string fichierIni, std::string dossierDonnees,
                                 QWidget* parent)
    : CPropertyPageMsg(P::IDD, parent), m_Page(scanner, std::move(fichierIni), std::move(dossierDonnees)),
      m_pGraphe(new CGraphWnd(32))
{
    setWindowTitle("PRNU IR / RGB");
    // Registers each edit under its id. Echange finds edits with at(), which throws for an unknown
    // id, so an id listed in the tables must be created through here.
    const auto edit = [this](int id, bool lectureSeule)
    {
        auto* e = new QLineEdit(this);
        e->setReadOnly(lectureSeule);
        e->setFixedWidth(70);
        SetControlId(*e, id);
        m_Edits[id] = e;
        return e;
    };
    const auto bouton = [this](const char* texte, int id, std::function<void()> commande)
    {
        auto* b = new QPushButton(texte, this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        m_Boutons[id] = b;
        // The display follows the command in one place, so the commands needn't refresh anything
        // themselves. Typed text that the page didn't take is replaced by the page's own value.
        connect(b, &QPushButton::clicked, this,
                [this, commande]
                {
                    commande();
                    Echange(false);
                    MetAJourBoutons();
                });
        return b;
    };

    auto* resolution = new QGroupBox("Résolution", this);
    auto* lignesResolution = new QVBoxLayout(resolution);
    for (std::size_t i = 0; i < m_Resolutions.size(); ++i)
    {
        m_Resolutions[i] = new QRadioButton(RESOLUTIONS[i], resolution);
        SetControlId(*m_Resolutions[i], P::IDC_HR + int(i));
        lignesResolution->addWidget(m_Resolutions[i]);
        // Only a user's click reaches OnResolution; setChecked in Echange doesn't emit clicked.
        connect(m_Resolutions[i], &QRadioButton::clicked, this, [this, i] { m_Page.OnResolution(int(i)); });
    }
    // Radio buttons exclude one another within the same parent, so Log and Lin need a box apart
    // from the resolutions.
    auto* domaine = new QGroupBox(this);
    auto* lignesDomaine = new QVBoxLayout(domaine);
    m_pLog = new QRadioButton("Log", domaine);
    m_pLin = new QRadioButton("Lin", domaine);
    SetControlId(*m_pLog, P::IDC_LOG);
    SetControlId(*m_pLin, P::IDC_LIN);
    lignesDomaine->addWidget(m_pLog);
    lignesDomaine->addWidget(m_pLin);

    auto* reglages = new QGridLayout;
    // The rank runs on through both tables and fills columns of eight rows, each column being a
    // label and an edit. Rank 9 lands in row 1, with the label in grid column 2 and the edit in
    // column 3.
    int rang = 0;
    for (const P::SEdit& e : P::Edits())
    {
        reglages->addWidget(new QLabel(e.libelle, this), rang % 8, (rang / 8) * 2);
        reglages->addWidget(edit(e.id, false), rang % 8, (rang / 8) * 2 + 1);
        ++rang;
    }
    for (const SMembre& m : MEMBRES)
    {
        reglages->addWidget(new QLabel(m.libelle, this), rang % 8, (rang / 8) * 2);
        reglages->addWidget(edit(m.id, m.lectureSeule), rang % 8, (rang / 8) * 2 + 1);
        ++rang;
    }

    auto* commandes = new QVBoxLayout;
    commandes->addWidget(bouton("Acquisition des données brutes", P::IDC_ACQUISITION,
                                [this]
                                {
                                    // Lives until the end of the lambda, so it covers the whole
                                    // acquisition.
                                    const CAttenteCommande curseur(CurseurAttente());
                                    m_Page.OnAcquisition();
                                }));
    commandes->addWidget(bouton("Graphiques", P::IDC_GRAPHIQUES, [this] { m_Page.OnGraphiques(); }));
    commandes->addWidget(bouton("Ecrire le PRNU en SRAM", P::IDC_ECRIRE_SRAM, [] {}));
    commandes->addWidget(bouton("Sauver", P::IDC_SAUVER,
                                [this]
                                {
                                    QString nom =
                                        QFileDialog::getSaveFileName(this, QString(), QString(), FILTRE);
                                    // Cancelling gives an empty name. The return leaves only this
                                    // command; the wrapper in `bouton` still refreshes the page.
                                    if (nom.isEmpty())
                                        return;
                                    // The extension is added only when there is none: "mesure"
                                    // becomes "mesure.txt", "mesure.dat" stays as it is.
                                    if (QFileInfo(nom).suffix().isEmpty())
                                        nom += ".txt";
                                    m_Page.OnSauver(nom.toStdString());
                                }));
    commandes->addWidget(bouton("Charger", P::IDC_CHARGER,
                                [this]
                                {
                                    const QString nom =
                                        QFileDialog::getOpenFileName(this, QString(), QString(), FILTRE);
                                    if (!nom.isEmpty())
                                        m_Page.OnCharger(nom.toStdString());
                                }));
    m_pEntete = new QLabel(this);
    SetControlId(*m_pEntete, P::IDC_ENTETE);
    commandes->addWidget(m_pEntete);
    for (std::size_t c = 0; c < 3; ++c)
    {
        m_Stats[c] = new QLabel(this);
        // A fixed-pitch font keeps the figures of the three lines aligned.
        m_Stats[c]->setFont(QFont("Courier New", 9));
        SetControlId(*m_Stats[c], P::IDC_STATS[c]);
        commandes->addWidget(m_Stats[c]);
    }
    commandes->addStretch();

    auto* haut = new QHBoxLayout;
    auto* radios = new QVBoxLayout;
    radios->addWidget(resolution);
    radios->addWidget(domaine);
    radios->addStretch();
    haut->addLayout(radios);
    haut->addLayout(reglages);
    haut->addLayout(commandes, 1);

    auto* cadre = new QGroupBox("Graphique", this);
    SetControlId(*cadre, 1148);
    cadre->setMinimumHeight(260);
    const CRect rectangle(0, 0, 400, 260);
    m_pGraphe->Create("Graph Window", &rectangle, cadre, 11000, WS_CHILD | WS_VISIBLE, 1);
    m_pGraphe->setParent(cadre);
    // From here the layout sizes the graph to its frame; the 400 by 260 rectangle served only for
    // its creation.
    auto* remplit = new QVBoxLayout(cadre);
    remplit->addWidget(m_pGraphe);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addWidget(cadre, 1);

    // These edits are saved at each keystroke, and Echange(true) then reads the whole page.
    // textEdited fires for typing and not for setText, so a refresh doesn't start a save. Both ids
    // must belong to the tables, or at() throws.
    for (const int id : {1074, 1075})
        connect(m_Edits.at(id), &QLineEdit::textEdited, this, [this] { Echange(true); });
    m_Page.Affecte_Echange([this](bool sauve) { return Echange(sauve); });
    m_Page.Affecte_Graphe(m_pGraphe);
    // Without an application object the option counts as off.
    m_Page.Affecte_Options(
        [](std::uint32_t masque)
        {
            const CScanBenchApp* app = CScanBenchApp::Donne_Instance();
            return app && app->EstOptionDonneesPhoto(masque);
        });
}

CPrnuRGBPageVue::~CPrnuRGBPageVue()
{
    // OnDestroy runs while the exchange and the graph are still attached, and only if the page was
    // initialised. Both are then detached, since they belong to the view being destroyed.
    if (EstInitialise())
        m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
    m_Page.Affecte_Graphe(nullptr);
}

bool CPrnuRGBPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    m_Page.OnInitDialog();
    MetAJourBoutons();
    return true;
}

bool CPrnuRGBPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CPrnuRGBPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

// Asks the page about these three commands only; the other buttons stay enabled.
void CPrnuRGBPageVue::MetAJourBoutons()
{
    for (const int id : {P::IDC_ECRIRE_SRAM, P::IDC_GRAPHIQUES, P::IDC_SAUVER})
        m_Boutons.at(id)->setEnabled(m_Page.EstActif(id));
}

bool CPrnuRGBPageVue::Echange(bool sauve)
{
    // Returns a reference to the number behind an edit, used both to show and to store it. A row
    // with no timing pointer must have a gain pointer.
    const auto mot = [this](const P::SEdit& e) -> std::uint32_t&
    { return e.timing ? m_Page.m_Timings.*e.timing : m_Page.m_Gains.*e.gain; };
    if (!sauve)
    {
        for (const P::SEdit& e : P::Edits())
            m_Edits.at(e.id)->setText(QString::number(mot(e)));
        for (const SMembre& m : MEMBRES)
            if (m.radix)
                DDX_TextRadix(false, m_Edits.at(m.id), m_Page.*m.membre, RADIX_HEXA);
            else
                m_Edits.at(m.id)->setText(QString::number(m_Page.*m.membre));
        // Used as an index with no check, so m_Resolution must stay between 0 and 3.
        m_Resolutions[std::size_t(m_Page.m_Resolution)]->setChecked(true);
        (m_Page.m_Log ? m_pLog : m_pLin)->setChecked(true);
        m_pEntete->setText(QString::fromStdString(m_Page.Donne_Entete()));
        for (std::size_t c = 0; c < 3; ++c)
            m_Stats[c]->setText(QString::fromStdString(m_Page.Donne_Stats()[c]));
        return true;
    }
    // Reads a decimal number and stores it only if it is valid: " 12 " gives 12, while an empty
    // text, "-1" or "x10" leaves the page's value as it was.
    const auto lit = [this](int id, std::uint32_t& valeur)
    {
        bool ok = false;
        const std::uint32_t lu = m_Edits.at(id)->text().trimmed().toUInt(&ok);
        if (ok)
            valeur = lu;
        return ok;
    };
    bool ok = true;
    // lit comes before && ok so that it runs for every edit; the other way round, the first bad
    // text would stop the following ones from being saved.
    for (const P::SEdit& e : P::Edits())
        ok = lit(e.id, mot(e)) && ok;
    // Radix edits don't take part in ok: a bad text there neither shows the message below nor
    // makes the result false.
    for (const SMembre& m : MEMBRES)
        if (m.radix)
            DDX_TextRadix(true, m_Edits.at(m.id), m_Page.*m.membre, RADIX_HEXA);
        else if (!m.lectureSeule)
            ok = lit(m.id, m_Page.*m.membre) && ok;
    for (std::size_t i = 0; i < m_Resolutions.size(); ++i)
        if (m_Resolutions[i]->isChecked())
            m_Page.m_Resolution = int(i);
    m_Page.m_Log = m_pLog->isChecked();
    // One message however many edits are wrong. The valid ones have already been stored.
    if (!ok)
        platform::message_box("Please enter an integer.", "", MB_OK);
    return ok;
}
