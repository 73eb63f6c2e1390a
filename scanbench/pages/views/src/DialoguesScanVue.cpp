/*
 * Two modal dialogs that hold no settings of their own: each keeps a reference to a dialog object,
 * which must outlive it, and turns clicks into calls on that object. The first reloads its texts
 * and states from the object after each change; the second schedules a repaint of its picture area
 * after each step. Buttons are kept in m_Boutons by control id for lookup from outside. DoModal
 * returns the code given to done by the closing button.
 */
#include "pages/DialoguesScanVue.h"

#include "graph/DibImage.h"
#include "shell/ControlId.h"

#include "rasterlib/Dib.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Auto-default is switched off because QDialog would otherwise let Enter press one of these
// buttons; a default has to be chosen explicitly.
QPushButton* Bouton(QWidget* parent, const QString& texte, int id)
{
    auto* bouton = new QPushButton(texte, parent);
    bouton->setAutoDefault(false);
    SetControlId(*bouton, id);
    return bouton;
}

} // namespace

CEditCorrectCoulAndSharpVue::CEditCorrectCoulAndSharpVue(CEditCorrectCoulAndSharp& dialogue, QWidget* parent)
    : QDialog(parent), m_Dialogue(dialogue), m_pCouleur(new QCheckBox("Enable Colorimetrie", this)),
      m_pNettete(new QCheckBox("Enable Sharp/Smooth", this))
{
    SetControlId(*m_pCouleur, CEditCorrectCoulAndSharp::IDC_ENABLE_COULEUR);
    SetControlId(*m_pNettete, CEditCorrectCoulAndSharp::IDC_ENABLE_NETTETE);
    auto* grille = new QGridLayout;
    int rang = 0;
    for (const auto& r : CEditCorrectCoulAndSharp::Rangs())
    {
        // The sharpness check box takes a grid row of its own between the two sets, so later rows
        // move down by one. With NB_RANGS_COULEUR at 3, entries 0 to 2 use rows 0 to 2, the box
        // row 3, and entry 3 row 4.
        if (rang == CEditCorrectCoulAndSharp::NB_RANGS_COULEUR)
            grille->addWidget(m_pNettete, rang++, 0, 1, 3);
        const QString nom = QString::fromUtf8(r.nom);
        const int ids[] = {r.idMoins, r.idMilieu, r.idPlus};
        const QString textes[] = {nom + "-", "", nom + "+"};
        for (int colonne = 0; colonne < 3; ++colonne)
        {
            QPushButton* bouton = Bouton(this, textes[colonne], ids[colonne]);
            grille->addWidget(bouton, rang, colonne);
            m_Boutons[ids[colonne]] = bouton;
            // The id is captured by value because the ids array ends with this pass of the loop.
            connect(bouton, &QPushButton::clicked, this,
                    [this, id = ids[colonne]]
                    {
                        m_Dialogue.OnBouton(id);
                        Rafraichit();
                    });
        }
        ++rang;
    }
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_pCouleur);
    colonne->addLayout(grille);
    auto* ok = Bouton(this, "OK", 1);
    auto* annule = Bouton(this, "CANCEL", 2);
    auto* ligne = new QHBoxLayout;
    ligne->addWidget(ok);
    ligne->addWidget(annule);
    colonne->addLayout(ligne);
    m_Boutons[1] = ok;
    m_Boutons[2] = annule;
    // Listens to clicked, which setChecked does not emit, so Rafraichit can set the box without
    // coming back here.
    connect(m_pCouleur, &QCheckBox::clicked, this,
            [this]
            {
                m_Dialogue.OnCaseCouleur();
                Rafraichit();
            });
    connect(m_pNettete, &QCheckBox::clicked, this,
            [this]
            {
                m_Dialogue.OnCaseNettete();
                Rafraichit();
            });
    connect(ok, &QPushButton::clicked, this,
            [this]
            {
                m_Dialogue.OnOK();
                done(1);
            });
    // Cancel closes with 2 and makes no call on the dialog object.
    connect(annule, &QPushButton::clicked, this, [this] { done(2); });
    Rafraichit();
}

int CEditCorrectCoulAndSharpVue::DoModal()
{
    return exec();
}

// Returns null for an id that has no button; the two check boxes are not in this map.
QAbstractButton* CEditCorrectCoulAndSharpVue::Donne_Bouton(int id) const
{
    const auto bouton = m_Boutons.find(id);
    return bouton == m_Boutons.end() ? nullptr : bouton->second;
}

// Relies on the constructor having registered the three ids of each row, since operator[] would
// insert a null pointer for a missing one. Here rang counts the entries of Rangs(), without the
// check box row of the grid.
void CEditCorrectCoulAndSharpVue::Rafraichit()
{
    m_pCouleur->setChecked(m_Dialogue.Donne_Couleur());
    m_pNettete->setChecked(m_Dialogue.Donne_Nettete());
    int rang = 0;
    for (const auto& r : CEditCorrectCoulAndSharp::Rangs())
    {
        m_Boutons[r.idMilieu]->setText(QString::fromStdString(m_Dialogue.Donne_Texte(rang++)));
        for (int id : {r.idMoins, r.idMilieu, r.idPlus})
            m_Boutons[id]->setEnabled(m_Dialogue.EstActif(id));
    }
}

// The picture area: the dialog's rendering of the composed picture and its outlines.
class CMissframingDialVue::Zone : public QWidget
{
  public:
    Zone(CMissframingDial& dialogue, QWidget* parent) : QWidget(parent), m_Dialogue(dialogue)
    {
        SetControlId(*this, CMissframingDial::IDC_IMAGE_RECT);
        setMinimumSize(480, 160);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        // Rendered again at the widget's current size on each paint, so a resize needs no extra
        // handling.
        const auto rendu = m_Dialogue.Rendu(width(), height());
        QPainter painter(this);
        painter.drawImage(0, 0, DibToQImage(*rendu));
    }

  private:
    CMissframingDial& m_Dialogue;
};

CMissframingDialVue::CMissframingDialVue(CMissframingDial& dialogue, QWidget* parent)
    : QDialog(parent), m_Dialogue(dialogue), m_pZone(new Zone(dialogue, this))
{
    setWindowTitle("Dialog");
    struct SPas
    {
        int id;
        const char* texte;
        int pas;
    };
    auto* ligne = new QHBoxLayout;
    for (const SPas& p :
         {SPas{CMissframingDial::IDC_MOINS_10, "<<", -10}, SPas{CMissframingDial::IDC_MOINS_2, "<", -2},
          SPas{CMissframingDial::IDC_PLUS_2, ">", 2}, SPas{CMissframingDial::IDC_PLUS_10, ">>", 10}})
    {
        QPushButton* bouton = Bouton(this, p.texte, p.id);
        ligne->addWidget(bouton);
        m_Boutons[p.id] = bouton;
        // The step is copied into the handler because the SPas table is a temporary that ends with
        // the loop. A click on "<<" passes -10, then update() queues the repaint.
        connect(bouton, &QPushButton::clicked, this,
                [this, pas = p.pas]
                {
                    m_Dialogue.OnPas(pas);
                    m_pZone->update();
                });
    }
    ligne->addStretch();
    QPushButton* ok = Bouton(this, "OK", 1);
    QPushButton* suite = Bouton(this, "Continue", CMissframingDial::IDC_CONTINUE);
    QPushButton* annule = Bouton(this, "Cancel", 2);
    // Enter therefore means Continue, not OK.
    suite->setDefault(true);
    for (QPushButton* b : {ok, suite, annule})
    {
        ligne->addWidget(b);
        // Reads back the id that Bouton set, so the map key and the control id cannot differ.
        m_Boutons[ControlId(*b)] = b;
    }
    // The value returned by the dialog object's handler becomes the result of DoModal.
    connect(ok, &QPushButton::clicked, this, [this] { done(m_Dialogue.OnOK()); });
    connect(suite, &QPushButton::clicked, this, [this] { done(m_Dialogue.OnContinue()); });
    connect(annule, &QPushButton::clicked, this, [this] { done(m_Dialogue.OnCancel()); });
    auto* colonne = new QVBoxLayout(this);
    colonne->addWidget(m_pZone, 1);
    colonne->addLayout(ligne);
}

int CMissframingDialVue::DoModal()
{
    return exec();
}

QAbstractButton* CMissframingDialVue::Donne_Bouton(int id) const
{
    const auto bouton = m_Boutons.find(id);
    return bouton == m_Boutons.end() ? nullptr : bouton->second;
}
