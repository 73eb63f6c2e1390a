/*
 * Builds the averaged RGB acquisition page and ties its Qt controls to m_Page, which holds the
 * values and carries out the commands. Clicks go straight to m_Page; in the other direction m_Page
 * uses two callbacks, one to exchange values with the controls and one to start or stop the
 * window's timer. Each tick of that timer goes to m_Page first and then repaints the strips, which
 * the drawing widget reads directly from m_Page. The callbacks capture this window, so they are
 * installed last and removed on destruction.
 */
#include "pages/AcqMoyenneRGBPageVue.h"

#include "graph/DibImage.h"
#include "shell/ControlId.h"

#include "platform/message_box.h"
#include "platform/timer.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace
{

using P = CAcqMoyenneRGBPage;

// The three strips one above the other, each over a third of the area.
class CDessinBandes : public QWidget
{
  public:
    CDessinBandes(P& page, QWidget* parent) : QWidget(parent), m_Page(page) {}

  protected:
    // The strips follow the area: each as wide as it and a third of its height.
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The page is told the new size here, so the strips it hands to paintEvent match the area.
        m_Page.DimensionneBandes(width(), height());
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter peintre(this);
        peintre.fillRect(rect(), Qt::black);
        // Strip c starts at height / 3 * c: for a height of 240, at 0, 80 and 160. The division is
        // done first, so a height of 241 leaves one black row at the bottom. A missing strip
        // leaves its third black.
        for (int c = 0; c < 3; ++c)
            if (const CDib* bande = m_Page.Donne_Bande(c))
                peintre.drawImage(QPoint(0, height() / 3 * c), DibToQImage(*bande));
    }

  private:
    P& m_Page;
};

constexpr std::array<const char*, 3> COULEURS = {"Red", "Green", "Blue"};

} // namespace

CAcqMoyenneRGBPageVue::CAcqMoyenneRGBPageVue(CScannerTq4400* scanner, std::string fichierIni, QWidget* parent)
    : CPropertyPageMsg(P::IDD, parent), m_Page(scanner, std::move(fichierIni))
{
    setWindowTitle("Acquisition de la moyenne");
    // Makes a numeric edit findable by its control id. Only editable ones get a validator, whose
    // upper bound is the largest int because QIntValidator works on int, although the values are
    // read as unsigned.
    const auto edit = [this](int id, bool lectureSeule)
    {
        auto* e = new QLineEdit(this);
        e->setReadOnly(lectureSeule);
        if (!lectureSeule)
            e->setValidator(new QIntValidator(0, 0x7FFFFFFF, e));
        e->setFixedWidth(70);
        SetControlId(*e, id);
        return e;
    };
    // Ties a button to a member function of m_Page. Auto-default is off so that Enter typed in an
    // edit does not press a button when the page sits in a dialog.
    const auto bouton = [this](const char* texte, int id, void (P::*commande)())
    {
        auto* b = new QPushButton(texte, this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        connect(b, &QPushButton::clicked, this, [this, commande] { (m_Page.*commande)(); });
        return b;
    };
    // The edits must all exist before the groups below are filled, as those look them up with
    // at(), which throws on an unknown id.
    for (const P::SEdit& e : P::Edits())
        m_Edits[e.id] = edit(e.id, false);

    auto* configurations = new QVBoxLayout;
    for (std::size_t i = 0; i < m_Configurations.size(); ++i)
    {
        m_Configurations[i] = new QRadioButton(P::Configurations()[i].nom, this);
        SetControlId(*m_Configurations[i], P::IDC_PREMIERE_CONFIGURATION + int(i));
        configurations->addWidget(m_Configurations[i]);
        // clicked is emitted for the operator's action but not by setChecked(), so Echange can
        // check a radio without selecting the configuration again.
        connect(m_Configurations[i], &QRadioButton::clicked, this,
                [this, i] { m_Page.OnConfiguration(int(i)); });
    }
    auto* timings = new QGroupBox("Timings CCD", this);
    auto* grilleTimings = new QGridLayout(timings);
    // The first six entries of Edits() are laid out two per row, each label left of its edit: k =
    // 3 gives row 1, label in column 2, edit in column 3.
    for (int k = 0; k < 6; ++k)
    {
        const P::SEdit& e = P::Edits()[std::size_t(k)];
        grilleTimings->addWidget(new QLabel(e.libelle, timings), k / 2, (k % 2) * 2);
        grilleTimings->addWidget(m_Edits.at(e.id), k / 2, (k % 2) * 2 + 1);
    }
    auto* haut = new QHBoxLayout;
    haut->addLayout(configurations);
    haut->addWidget(timings);
    for (std::size_t c = 0; c < 3; ++c)
    {
        auto* groupe = new QGroupBox(COULEURS[c], this);
        auto* grille = new QGridLayout(groupe);
        // After the six timings the table runs in log and gain pairs, one pair per colour: c = 1
        // takes entries 8 and 9. Reordering Edits() would put values under the wrong colour.
        const P::SEdit& log = P::Edits()[6 + 2 * c];
        const P::SEdit& gain = P::Edits()[7 + 2 * c];
        m_Moyennes[c] = edit(P::IDC_MOYENNES[c], true);
        grille->addWidget(new QLabel("Log", groupe), 0, 0);
        grille->addWidget(m_Edits.at(log.id), 0, 1);
        grille->addWidget(new QLabel("Gain", groupe), 1, 0);
        grille->addWidget(m_Edits.at(gain.id), 1, 1);
        grille->addWidget(new QLabel("Avg", groupe), 2, 0);
        grille->addWidget(m_Moyennes[c], 2, 1);
        haut->addWidget(groupe);
    }
    auto* commandes = new QVBoxLayout;
    commandes->addWidget(bouton("Start", P::IDC_START, &P::OnStart));
    commandes->addWidget(bouton("Stop", P::IDC_STOP, &P::OnStop));
    commandes->addWidget(bouton("Clear", P::IDC_CLEAR, &P::OnClear));
    commandes->addWidget(bouton("Save", P::IDC_SAVE, &P::OnSave));
    haut->addLayout(commandes);
    haut->addStretch();

    m_pDessin = new CDessinBandes(m_Page, this);
    SetControlId(*m_pDessin, P::IDC_DESSIN);
    m_pDessin->setMinimumHeight(240);
    auto* colonne = new QVBoxLayout(this);
    colonne->addLayout(haut);
    colonne->addWidget(m_pDessin, 1);

    m_Page.Affecte_Echange([this](bool sauve) { return Echange(sauve); });
    m_Page.Affecte_Minuterie(
        [this](bool enMarche)
        {
            if (enMarche)
                SetTimer(Donne_Fenetre(), P::ID_TIMER, P::PERIODE_TIMER_MS, nullptr);
            else
                KillTimer(Donne_Fenetre(), P::ID_TIMER);
        });
}

CAcqMoyenneRGBPageVue::~CAcqMoyenneRGBPageVue()
{
    // OnDestroy runs while the callbacks still work, so the page can use the controls and the
    // timer a last time. They are then emptied because m_Page, a member, outlives this body.
    m_Page.OnDestroy();
    m_Page.Affecte_Echange({});
    m_Page.Affecte_Minuterie({});
}

bool CAcqMoyenneRGBPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    // The drawing area's current size goes to the page, and later changes reach it through the
    // widget's resizeEvent.
    m_Page.OnInitDialog(m_pDessin->width(), m_pDessin->height());
    return true;
}

bool CAcqMoyenneRGBPageVue::OnSetActive()
{
    return m_Page.OnSetActive();
}

bool CAcqMoyenneRGBPageVue::OnKillActive()
{
    return m_Page.OnKillActive();
}

void CAcqMoyenneRGBPageVue::OnTimer(std::uintptr_t id)
{
    if (id != P::ID_TIMER)
    {
        CPropertyPageMsg::OnTimer(id);
        return;
    }
    m_Page.OnTimer(id);
    // update() only schedules the painting, so the strips are drawn after the page has handled the
    // tick.
    m_pDessin->update();
}

bool CAcqMoyenneRGBPageVue::Echange(bool sauve)
{
    const std::size_t i = static_cast<std::size_t>(m_Page.Donne_Configuration());
    if (!sauve)
    {
        // Every tick shows the values again: an edit whose text is unchanged keeps the operator's
        // selection and caret, so a value can be typed over while the acquisition runs.
        const auto montre = [](QLineEdit* edit, std::uint32_t valeur)
        {
            const QString texte = QString::number(valeur);
            if (edit->text() != texte)
                edit->setText(texte);
        };
        // Each entry points to a member of either the timings or the gains; a null timing pointer
        // selects the gain. The reading loop below uses the same choice.
        for (const P::SEdit& e : P::Edits())
            montre(m_Edits.at(e.id), e.timing ? m_Page.Timings().*e.timing : m_Page.Gains().*e.gain);
        for (std::size_t c = 0; c < 3; ++c)
            montre(m_Moyennes[c], m_Page.Donne_Moyennes()[c]);
        m_Configurations[i]->setChecked(true);
        return true;
    }
    for (const P::SEdit& e : P::Edits())
    {
        // toUInt fails on an empty text, which the validator lets through while typing, so one
        // blank edit does not stop the others from being read.
        bool ok = false;
        const std::uint32_t valeur = m_Edits.at(e.id)->text().trimmed().toUInt(&ok);
        if (!ok)
            continue; // the block keeps its value
        (e.timing ? m_Page.Timings().*e.timing : m_Page.Gains().*e.gain) = valeur;
    }
    return true;
}
