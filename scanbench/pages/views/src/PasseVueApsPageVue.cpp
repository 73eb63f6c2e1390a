/*
 * Lays out the controls of a film gate page, passes clicks, timer ticks and selections to m_Page,
 * and shows the values that come back. Tables link control ids to page members, so the same lists
 * serve for building the form and for Echange, which copies page to widgets on false and widgets
 * to page on true. Film levels take another path: LitNiveaux gives the page a rectangle, the page
 * runs the reading, and paintEvent draws the resulting points. The edits must exist before the
 * first Echange, which looks them up by id.
 */
#include "pages/PasseVueApsPageVue.h"
#include "pages/CurseurAttente.h"

#include "shell/ControlId.h"

#include "platform/timer.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

using P = CPasseVueApsPage;

// The status buttons and the field each shows, with the page's string behind it.
struct SStatus
{
    int bouton;
    const char* texte;
    int champ;
    std::string P::*valeur;
};
// The order here is the order of the rows, from 0 to 5. The six buttons share one command,
// OnStatus, and differ in caption, id and the field beside them.
const std::array<SStatus, 6> STATUS = {
    {{P::IDC_TYPE_PASSE_VUE, "Gate Type", P::IDC_TYPE, &P::m_strType},
     {P::IDC_VERSION_PASSE_VUE, "Gate Version", P::IDC_VERSION, &P::m_strVersion},
     {P::IDC_CARTOUCHE_DETECTEE, "Cartridge Detected", P::IDC_CARTOUCHE, &P::m_strCartouche},
     {P::IDC_FILM_DETECTE, "Film Detected", P::IDC_FILM, &P::m_strFilm},
     {P::IDC_BRAS_BOBINE, "Reel Arm", P::IDC_BRAS, &P::m_strBras},
     {P::IDC_PASSE_VUE_OUVERT, "Gate Opened", P::IDC_OUVERT, &P::m_strOuvert}}};

// The single values edited on the page.
struct SValeur
{
    int controle;
    int P::*valeur;
};
// Used for the exchange alone: these three edits sit in different groups and are placed by hand in
// the constructor.
const std::array<SValeur, 3> VALEURS = {{{P::IDC_DIRECTION_MOTEUR, &P::m_nDirectionMoteur},
                                         {P::IDC_VALEUR_REGISTRE, &P::m_nValeurRegistre},
                                         {P::IDC_RESOLUTION_CCD, &P::m_nResolutionCCD}}};

// The text as a number, or the value kept when it is none.
template <typename T> void Lit(const QLineEdit* edit, T& valeur)
{
    bool ok = false;
    // Parsed as 64 bits, so that a value above the signed 32-bit range, such as 4294967295, is
    // still read before the cast to the member's type. Empty text or a lone "-", which a validator
    // lets stand while typing, fails here and keeps the old value.
    const qlonglong lu = edit->text().toLongLong(&ok);
    if (ok)
        valeur = static_cast<T>(lu);
}

} // namespace

// The widgets are created without a parent. They get one when the layout holding them is attached
// to a group box or to the page, so a control left out of the layouts would have no owner.
CPasseVueApsPageVue::CPasseVueApsPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent)
    : CPropertyPageMsg(P::IDD, parent), m_Page(scanner, std::move(fichierIni)), m_pDegagement(new QComboBox),
      m_pConsignes(new QComboBox), m_pRegistre(new QComboBox), m_pSens(new QCheckBox("Direction")),
      m_pZoneNiveaux(new QWidget)
{
    setWindowTitle("Passe vue APS");
    // Affiche is for read-only results and needs no validator, Entier accepts a sign, and NonSigne
    // takes one to ten digits and no sign.
    enum class eSorte
    {
        Affiche,
        Entier,
        NonSigne
    };
    const auto edit = [this](int id, eSorte sorte = eSorte::Entier)
    {
        auto* e = new QLineEdit;
        e->setReadOnly(sorte == eSorte::Affiche);
        if (sorte == eSorte::Entier)
            e->setValidator(new QIntValidator(e));
        else if (sorte == eSorte::NonSigne)
            e->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{1,10}"), e));
        e->setFixedWidth(80);
        SetControlId(*e, id);
        m_Edits[id] = e;
        return e;
    };
    // The command is a template parameter, so the same helper takes both the plain lambdas and the
    // callables made by page below.
    const auto bouton = [this](const char* texte, int id, auto commande)
    {
        auto* b = new QPushButton(texte);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, commande);
        return b;
    };
    // Turns a page method into something a click can call. The method pointer is captured by
    // value, since the click comes long after the constructor has returned.
    const auto page = [this](void (P::*commande)()) { return [this, commande] { (m_Page.*commande)(); }; };
    SetControlId(*m_pDegagement, P::IDC_COMBO_DEGAGEMENT);
    SetControlId(*m_pConsignes, P::IDC_COMBO_CONSIGNES);
    SetControlId(*m_pRegistre, P::IDC_COMBO_REGISTRE);
    SetControlId(*m_pSens, P::IDC_SENS);
    SetControlId(*m_pZoneNiveaux, P::IDC_ZONE_NIVEAUX);

    auto* status = new QGroupBox("Gate status");
    auto* grilleStatus = new QGridLayout(status);
    int rang = 0;
    for (const SStatus& s : STATUS)
    {
        // The controller's status byte is polled a while: the wait cursor meanwhile.
        grilleStatus->addWidget(bouton(s.texte, s.bouton,
                                       [this]
                                       {
                                           // A named object, so that it lasts until OnStatus
                                           // returns; a temporary would be gone before the polling
                                           // began.
                                           const CAttenteCommande curseur(CurseurAttente());
                                           m_Page.OnStatus();
                                       }),
                                rang, 0);
        grilleStatus->addWidget(edit(s.champ, eSorte::Affiche), rang++, 1);
    }
    grilleStatus->addWidget(bouton("Seek Position 4", P::IDC_RECHERCHE_P4, page(&P::OnRechercheP4)), rang++,
                            0);
    grilleStatus->addWidget(bouton("P4 State", P::IDC_ETAT_P4, page(&P::OnEtatP4)), rang, 0);
    grilleStatus->addWidget(edit(P::IDC_P4, eSorte::Affiche), rang, 1);

    auto* consignes = new QGroupBox("Setpoints");
    auto* grilleConsignes = new QGridLayout(consignes);
    // Three items, matching the range 0 to 2 to which Echange clamps the selection before indexing
    // m_Consignes.
    for (int i = 0; i < 3; ++i)
        m_pConsignes->addItem(QString("Setpoints %1").arg(i));
    grilleConsignes->addWidget(m_pConsignes, 0, 0, 1, 2);
    // Row 0 is taken by the combo box, so the fields start one row lower.
    rang = 1;
    for (const P::SChampConsigne& champ : P::ChampsConsigne())
    {
        grilleConsignes->addWidget(new QLabel(champ.libelle), rang, 0);
        grilleConsignes->addWidget(edit(champ.controle), rang++, 1);
    }
    grilleConsignes->addWidget(m_pSens, rang++, 0, 1, 2);
    grilleConsignes->addWidget(bouton("Write Setpoints", P::IDC_ECRIT_CONSIGNES, page(&P::OnEcritConsignes)),
                               rang, 0, 1, 2);
    // Connected after the items are added: the first addItem moves the index from -1 to 0 and
    // would otherwise call the page before the edits and the exchange callback are ready.
    connect(m_pConsignes, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_Page.OnSelChangeConsignes(index); });

    auto* timings = new QGroupBox("CCD Timings");
    auto* grilleTimings = new QGridLayout(timings);
    rang = 0;
    for (const P::SChampTiming& champ : P::ChampsTiming())
    {
        grilleTimings->addWidget(new QLabel(champ.libelle), rang, 0);
        grilleTimings->addWidget(edit(champ.controle, eSorte::NonSigne), rang++, 1);
    }
    grilleTimings->addWidget(new QLabel("Resolution"), rang, 0);
    grilleTimings->addWidget(edit(P::IDC_RESOLUTION_CCD), rang++, 1);
    grilleTimings->addWidget(bouton("CCD Timings", P::IDC_TIMINGS_CCD, page(&P::OnTimingsCCD)), rang, 0, 1,
                             2);

    auto* moteur = new QGroupBox("APS motor");
    auto* grilleMoteur = new QGridLayout(moteur);
    grilleMoteur->addWidget(new QLabel("Direction"), 0, 0);
    grilleMoteur->addWidget(edit(P::IDC_DIRECTION_MOTEUR), 0, 1);
    grilleMoteur->addWidget(bouton("Start", P::IDC_START, page(&P::OnStart)), 1, 0);
    grilleMoteur->addWidget(bouton("Stop", P::IDC_STOP, page(&P::OnStop)), 1, 1);

    auto* registre = new QGroupBox("Register");
    auto* grilleRegistre = new QGridLayout(registre);
    // The list follows the order of P::Registres(), because Echange hands the selected position to
    // the page as m_nRegistre.
    for (std::size_t i = 0; i < P::Registres().size(); ++i)
        m_pRegistre->addItem(P::Registres()[i], static_cast<int>(i));
    grilleRegistre->addWidget(m_pRegistre, 0, 0, 1, 2);
    grilleRegistre->addWidget(edit(P::IDC_VALEUR_REGISTRE), 1, 0);
    grilleRegistre->addWidget(bouton("Write", P::IDC_ECRIT_REGISTRE, page(&P::OnEcritRegistre)), 1, 1);

    auto* film = new QGroupBox("Film");
    auto* grilleFilm = new QGridLayout(film);
    // As with the registers, the position in the list is the value the page receives, so the order
    // must stay that of P::Degagements().
    for (std::size_t i = 0; i < P::Degagements().size(); ++i)
        m_pDegagement->addItem(P::Degagements()[i], static_cast<int>(i));
    grilleFilm->addWidget(bouton("Insert", P::IDC_INSERE, page(&P::OnInsere)), 0, 0);
    grilleFilm->addWidget(m_pDegagement, 1, 0);
    grilleFilm->addWidget(bouton("Remove", P::IDC_RETIRE, page(&P::OnRetire)), 1, 1);

    auto* niveaux = new QHBoxLayout;
    niveaux->addWidget(bouton("Read Film Levels (stop scan)", P::IDC_NIVEAUX_ARRET,
                              [this] { LitNiveaux(&P::OnNiveauxArret); }));
    niveaux->addWidget(bouton("Read film levels (snapshot)", P::IDC_NIVEAUX_INSTANTANE,
                              [this] { LitNiveaux(&P::OnNiveauxInstantane); }));
    // Painted by the page under it: the area keeps no background of its own.
    m_pZoneNiveaux->setMinimumSize(400, 110);

    auto* gauche = new QVBoxLayout;
    gauche->addWidget(status);
    gauche->addWidget(moteur);
    gauche->addWidget(registre);
    gauche->addWidget(film);
    gauche->addStretch();
    auto* haut = new QHBoxLayout;
    haut->addLayout(gauche);
    haut->addWidget(consignes);
    haut->addWidget(timings, 0, Qt::AlignTop);
    auto* racine = new QVBoxLayout(this);
    racine->addLayout(haut);
    racine->addLayout(niveaux);
    // The stretch factor gives spare height to the level area rather than to the controls above
    // it.
    racine->addWidget(m_pZoneNiveaux, 1);
    racine->setContentsMargins(12, 12, 12, 12);

    // The window and the callback are set once the controls exist, then the first Echange shows
    // the page's starting values.
    m_Page.Affecte_Fenetre(Donne_Fenetre());
    m_Page.Affecte_Echange([this](bool sauve) { Echange(sauve); });
    Echange(false);
}

CPasseVueApsPageVue::~CPasseVueApsPageVue()
{
    // Both timers are stopped before the page is torn down, so that no later tick reaches it. The
    // exchange callback is dropped last, so a call to it from OnDestroy would still find the
    // edits.
    KillTimer(Donne_Fenetre(), P::ID_TIMER_INSERTION);
    KillTimer(Donne_Fenetre(), P::ID_TIMER_RETRAIT);
    if (EstInitialise())
        m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
}

void CPasseVueApsPageVue::OnTimer(std::uintptr_t id)
{
    m_Page.OnTimer(id);
}

// The page's reading method is passed in, so both buttons share the steps around it: place the
// area, read, repaint.
void CPasseVueApsPageVue::LitNiveaux(void (CPasseVueApsPage::*lecture)())
{
    // The curve is painted on the page and not on the area, hence page coordinates. With its
    // corner at (12, 300) and a size of 400 by 110, the rectangle runs from (12, 300) to (412,
    // 410). It is worked out again at each reading because the layout may have moved the area.
    const QPoint coin = m_pZoneNiveaux->mapTo(this, QPoint(0, 0));
    m_Page.Affecte_ZoneNiveaux(
        CRect(coin.x(), coin.y(), coin.x() + m_pZoneNiveaux->width(), coin.y() + m_pZoneNiveaux->height()));
    (m_Page.*lecture)();
    // Schedules paintEvent, which draws whatever points the page now holds.
    update();
}

// The base class paints first, then the white background and the curve go over it. With no points
// the area stays as the base left it. The points are used without any offset, so they must already
// be in page coordinates.
void CPasseVueApsPageVue::paintEvent(QPaintEvent* event)
{
    CPropertyPageMsg::paintEvent(event);
    if (m_Page.m_PointsNiveaux.empty())
        return;
    QPainter peintre(this);
    const CRect& fond = m_Page.m_FondNiveaux;
    peintre.fillRect(QRect(fond.left, fond.top, fond.Width(), fond.Height()), Qt::white);
    peintre.setPen(QPen(Qt::black, 1));
    QPolygon ligne;
    for (const CPoint& point : m_Page.m_PointsNiveaux)
        ligne << QPoint(point.x, point.y);
    peintre.drawPolyline(ligne);
}

// Saving must settle m_nConsigne first, because it decides which set of setpoints receives the
// fields. Status texts and the P4 field are results and are not read back.
void CPasseVueApsPageVue::Echange(bool sauve)
{
    if (sauve)
    {
        m_Page.m_nDegagement = m_pDegagement->currentIndex();
        m_Page.m_nRegistre = m_pRegistre->currentIndex();
        // With the flag set, the combo box is ignored: if it shows 2 while m_nConsigne is 0, the
        // fields are stored in set 0. Otherwise the clamp turns -1, no selection, into 0 and keeps
        // the array index in range.
        if (!m_Page.m_bSansComboConsignes)
            m_Page.m_nConsigne = std::clamp(m_pConsignes->currentIndex(), 0, 2);
        ConsignesPVAps& consigne = m_Page.m_Consignes[static_cast<std::size_t>(m_Page.m_nConsigne)];
        for (const P::SChampConsigne& champ : P::ChampsConsigne())
            Lit(m_Edits.at(champ.controle), consigne.*champ.champ);
        consigne.PV_DIRECTION = m_pSens->isChecked() ? 1 : 0;
        for (const P::SChampTiming& champ : P::ChampsTiming())
            Lit(m_Edits.at(champ.controle), m_Page.m_Timings.*champ.champ);
        for (const SValeur& valeur : VALEURS)
            Lit(m_Edits.at(valeur.controle), m_Page.*valeur.valeur);
        return;
    }
    for (const SStatus& s : STATUS)
        m_Edits.at(s.champ)->setText(QString::fromStdString(m_Page.*s.valeur));
    m_Edits.at(P::IDC_P4)->setText(QString::fromStdString(m_Page.m_strP4));
    // Without this, setting the index below could emit currentIndexChanged and call
    // OnSelChangeConsignes in the middle of the refresh. It holds until the function returns.
    const QSignalBlocker bloque(m_pConsignes);
    m_pConsignes->setCurrentIndex(m_Page.m_nConsigne);
    m_pDegagement->setCurrentIndex(m_Page.m_nDegagement);
    m_pRegistre->setCurrentIndex(m_Page.m_nRegistre);
    const ConsignesPVAps& consigne = m_Page.m_Consignes[static_cast<std::size_t>(m_Page.m_nConsigne)];
    for (const P::SChampConsigne& champ : P::ChampsConsigne())
        m_Edits.at(champ.controle)->setText(QString::number(consigne.*champ.champ));
    // Any nonzero direction shows as checked, while saving writes back exactly 1 or 0.
    m_pSens->setChecked(consigne.PV_DIRECTION != 0);
    for (const P::SChampTiming& champ : P::ChampsTiming())
        m_Edits.at(champ.controle)->setText(QString::number(m_Page.m_Timings.*champ.champ));
    for (const SValeur& valeur : VALEURS)
        m_Edits.at(valeur.controle)->setText(QString::number(m_Page.*valeur.valeur));
}
