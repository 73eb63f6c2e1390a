/*
 * Lets the user judge sharpness live: three parts of the image with their profile graphs on the
 * left, sliders, colour choice, gauges and commands on the right. The model does the work and
 * switches a timer on and off through a callback given by the dialog. Timer ticks and thread
 * errors arrive as window messages on the bridge m_Pont and go through OnMessage; a tick makes the
 * model draw, then refreshes the figures, gauges and picture. The drawing widgets hold references
 * into the model, so they must not paint once it is gone.
 */
#include "pages/ReglageNetteteDialVue.h"

#include "graph/DibImage.h"
#include "shell/ControlId.h"
#include "shell/WindowBridge.h"

#include "platform/timer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace
{

using D = CReglageNetteteDial;

constexpr int ECART_PROFIL = 5;
constexpr int ECART_PARTIE = 10;

// The three parts one below the other: the lines of the part, then its profile graph.
class CDessinParties : public QWidget
{
  public:
    // Only a reference is kept, so each paint shows the model's state at that moment and nothing
    // has to be copied in beforehand.
    CDessinParties(const D& modele, QWidget* parent) : QWidget(parent), m_Modele(modele) {}

  protected:
    void paintEvent(QPaintEvent*) override
    {
        // The displayed image is cut into three equal vertical strips; the integer division leaves
        // out one or two columns when the width is not a multiple of 3.
        const int largeur = D::LARGEUR / 3;
        const int hauteurPartie = D::HAUTEUR + ECART_PROFIL + D::HAUTEUR_PROFIL + ECART_PARTIE;
        // All is first drawn at its natural size off screen, so the positions below do not depend
        // on the size of the window.
        QImage tout(largeur, 3 * hauteurPartie, QImage::Format_RGB32);
        tout.fill(QColor(0xF0, 0xF0, 0xF0));
        QPainter peintre(&tout);
        const QImage affichage = DibToQImage(m_Modele.Donne_Affichage());
        for (int k = 0; k < 3; ++k)
        {
            const int y = k * hauteurPartie;
            // Strip k is taken from column k * largeur and placed at height k * hauteurPartie,
            // which turns the side-by-side strips into a stack: k = 1 is the middle strip, drawn
            // second from the top.
            peintre.drawImage(QPoint(0, y), affichage, QRect(k * largeur, 0, largeur, D::HAUTEUR));
            peintre.drawImage(QPoint(0, y + D::HAUTEUR + ECART_PROFIL),
                              DibToQImage(*m_Modele.Donne_Parties()[std::size_t(k)].profil));
        }
        // Painting on the image is ended before the image serves as the source for the window.
        peintre.end();
        QPainter fenetre(this);
        // The picture is stretched to the whole widget, without keeping its proportions.
        fenetre.drawImage(rect(), tout);
    }

  private:
    const D& m_Modele;
};

// A bar filled from its left over the part its figure has of the best.
class CJauge : public QWidget
{
  public:
    CJauge(const D::SPartie& partie, QWidget* parent) : QWidget(parent), m_Partie(partie)
    {
        setMinimumSize(200, 20);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter peintre(this);
        peintre.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
        // Barre gives a share of the width: with 200 pixels and 0.75, 150 are filled. The cast
        // drops any fraction of a pixel.
        const int rempli = static_cast<int>(width() * m_Partie.Barre());
        peintre.fillRect(QRect(0, 0, rempli, height()), QColor(0x00, 0x00, 0x80));
    }

  private:
    const D::SPartie& m_Partie;
};

// The order matters: a name's position is the index of its part in Donne_Parties, and for the
// colours below it is the number passed to OnCouleur.
constexpr std::array<const char*, 3> NOMS_PARTIES = {"Gauche", "Central", "Droite"};
constexpr std::array<const char*, 3> NOMS_COULEURS = {"Rouge", "Vert", "Bleu"};

} // namespace

CReglageNetteteDialVue::CReglageNetteteDialVue(CScannerTq4400* scanner, QWidget* parent)
    : QDialog(parent),
      m_Pont(std::make_unique<WindowBridge>([this](const MSG& message) { OnMessage(message); })),
      m_pModele(std::make_unique<D>(scanner))
{
    setWindowTitle("Visualisation de la netteté");
    const auto bouton = [this](const char* texte, int id)
    {
        auto* b = new QPushButton(texte, this);
        b->setAutoDefault(false);
        SetControlId(*b, id);
        return b;
    };
    m_pLancer = bouton("Lancer", IDC_LANCER);
    m_pStopper = bouton("Stopper", IDC_STOPPER);
    auto* fermer = bouton("Fermer", 1);
    m_pMoyenne = new QCheckBox("Travailler sur la moyenne", this);
    SetControlId(*m_pMoyenne, IDC_MOYENNE);

    auto* reglages = new QGridLayout;
    for (std::size_t i = 0; i < m_Barres.size(); ++i)
    {
        m_Barres[i] = new QSlider(Qt::Horizontal, this);
        SetControlId(*m_Barres[i], IDC_BARRES[i]);
        m_Barres[i]->setMinimumWidth(200);
        // The range is set before the signal is connected, so a value moved by the new range does
        // not reach the model during construction.
        if (i < 3)
            m_Barres[i]->setRange(D::POSITION_MIN, D::POSITION_MAX);
        reglages->addWidget(m_Barres[i], int(i), 1);
        connect(m_Barres[i], &QSlider::valueChanged, this,
                [this]
                {
                    // The three positions are sent together whichever slider moved, so the model
                    // gets a complete set each time.
                    m_pModele->OnPositions(m_Barres[0]->value(), m_Barres[1]->value(), m_Barres[2]->value());
                    MontreEtat();
                });
    }
    for (std::size_t c = 0; c < 3; ++c)
    {
        m_Couleurs[c] = new QRadioButton(NOMS_COULEURS[c], this);
        SetControlId(*m_Couleurs[c], IDC_COULEURS[c]);
        reglages->addWidget(m_Couleurs[c], int(c), 0);
        connect(m_Couleurs[c], &QRadioButton::clicked, this,
                [this, c]
                {
                    m_pModele->OnCouleur(int(c));
                    MontreEtat();
                });
    }
    reglages->addWidget(new QLabel("IR", this), 3, 0);

    QFont police;
    police.setStyleHint(QFont::SansSerif);
    police.setPixelSize(20);
    police.setBold(true);
    police.setItalic(true);
    auto* figures = new QGridLayout;
    for (std::size_t k = 0; k < 3; ++k)
    {
        m_Figures[k] = new QLabel(NOMS_PARTIES[k], this);
        m_Figures[k]->setFont(police);
        m_Figures[k]->setMinimumWidth(120);
        SetControlId(*m_Figures[k], IDC_FIGURES[k]);
        // The gauge keeps a reference to this element, so the model must leave its parts in place
        // for as long as the gauge can paint.
        m_Jauges[k] = new CJauge(m_pModele->Donne_Parties()[k], this);
        SetControlId(*m_Jauges[k], IDC_JAUGES[k]);
        figures->addWidget(m_Figures[k], int(k), 0);
        figures->addWidget(m_Jauges[k], int(k), 1);
    }

    auto* commandes = new QVBoxLayout;
    commandes->addWidget(m_pLancer);
    commandes->addWidget(m_pStopper);
    commandes->addWidget(m_pMoyenne);
    commandes->addWidget(fermer);
    commandes->addStretch();
    auto* droite = new QVBoxLayout;
    droite->addLayout(reglages);
    droite->addLayout(figures);
    droite->addLayout(commandes, 1);
    m_pDessin = new CDessinParties(*m_pModele, this);
    m_pDessin->setMinimumSize(448, 480);
    auto* plan = new QHBoxLayout(this);
    plan->addWidget(m_pDessin, 1);
    plan->addLayout(droite);

    connect(m_pLancer, &QPushButton::clicked, this,
            [this]
            {
                // The model receives the bridge's window handle, the one whose messages come back
                // to OnMessage. MontreEtat then asks the model whether it is running instead of
                // assuming that the start succeeded.
                m_pModele->OnLancer(Donne_Fenetre());
                MontreEtat();
            });
    connect(m_pStopper, &QPushButton::clicked, this,
            [this]
            {
                m_pModele->OnStopper();
                MontreEtat();
            });
    connect(fermer, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pMoyenne, &QCheckBox::toggled, this, [this](bool actif) { m_pModele->m_Moyenne = actif; });
    m_pModele->Affecte_Minuterie(
        [this](bool marche)
        {
            // With a null procedure, the timer delivers WM_TIMER messages to the bridge window,
            // which OnMessage recognises by ID_TIMER.
            if (marche)
                SetTimer(Donne_Fenetre(), D::ID_TIMER, D::PERIODE_TIMER_MS, nullptr);
            else
                KillTimer(Donne_Fenetre(), D::ID_TIMER);
        });
    // The handler is connected to clicked, which setChecked does not emit, so the model is not
    // told of this choice and must itself start on green.
    m_Couleurs[D::VERT]->setChecked(true);
    MontreEtat();
    // The maximised flag is added to the present state, so the other window flags are kept.
    setWindowState(windowState() | Qt::WindowMaximized);
}

CReglageNetteteDialVue::~CReglageNetteteDialVue()
{
    // The order counts: the timer is stopped first, then the callback is withdrawn so that the
    // model's destruction cannot start it again. The model goes last, while the bridge window it
    // was given still exists.
    KillTimer(Donne_Fenetre(), D::ID_TIMER);
    m_pModele->Affecte_Minuterie({});
    m_pModele.reset();
}

HWND CReglageNetteteDialVue::Donne_Fenetre() const
{
    return m_Pont->Handle();
}

void CReglageNetteteDialVue::OnMessage(const MSG& message)
{
    // The timer id is checked as well as the message, so the tick of another timer on this window
    // is ignored.
    if (message.message == WM_TIMER && message.wParam == D::ID_TIMER)
        Redessine();
    else if (message.message == D::WM_ERREUR_THREAD)
    {
        m_pModele->OnErreurThread();
        MontreEtat();
    }
}

void CReglageNetteteDialVue::Redessine()
{
    // The model draws first, because MontreEtat reads the texts and the gauges read the figures it
    // holds. The update of the picture only schedules a paint.
    m_pModele->Dessine();
    MontreEtat();
    m_pDessin->update();
}

void CReglageNetteteDialVue::MontreEtat()
{
    const bool enMarche = m_pModele->EstEnMarche();
    m_pLancer->setEnabled(!enMarche);
    m_pStopper->setEnabled(enMarche);
    for (std::size_t k = 0; k < 3; ++k)
    {
        m_Figures[k]->setText(QString::fromStdString(m_pModele->Donne_Parties()[k].texte));
        // The gauge's figure changes behind a reference, which Qt cannot notice, so a repaint has
        // to be asked for.
        m_Jauges[k]->update();
    }
}
