/*
 * Puts a scan page on screen: it builds the buttons, value labels, size list and image strip, and
 * leaves the decisions to a CScanUserPage object that holds no widgets of its own here. State
 * crosses between the two in Echange: true copies the widgets into the page's fields, false copies
 * the fields back to the widgets. A command click stores, runs the page's method, then shows the
 * result. The page reaches the screen by the strip adapter, the dialog callbacks and the exchange
 * callback, which the constructor installs. Widgets are found by control id, and several loops
 * count on consecutive ids.
 */
#include "pages/ScanUserPageVue.h"

#include "pages/DialoguesScanVue.h"
#include "pages/EditCorrectCoulAndSharp.h"
#include "pages/MissframingDial.h"

#include "graph/CustomFramerDlg.h"
#include "graph/imagelist/StaticImageList.h"
#include "shell/ColorButton.h"
#include "shell/ControlId.h"
#include "shell/EditFolderBuilder.h"

#include "rasterlib/Dib.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>
#include <QVBoxLayout>

// The strip on screen as the page's strip.
class CScanUserPageVue::Bande : public IBandeImages
{
  public:
    // Holds a reference, so the strip widget has to outlive this adapter.
    explicit Bande(CStaticImageList& bande) : m_Bande(bande) {}
    // Ownership of the image passes on to the strip.
    void AddImage(std::unique_ptr<CDib> image) override { m_Bande.AddImage(std::move(image)); }
    void SetImageNumbers(int i, int premier, bool demi, int second, int premierIndex,
                         int secondIndex) override
    {
        m_Bande.SetImageNumbers(i, premier, demi, second, premierIndex, secondIndex);
    }
    void SetImageFormat(int i, int a, int b) override { m_Bande.SetImageFormat(i, a, b); }
    void SetImageMark(int i, bool marque) override { m_Bande.SetImageMark(i, marque); }
    void RemoveAllImages() override { m_Bande.RemoveAllImages(); }
    // Count and marks are read back from the strip's model, so the adapter keeps no second copy
    // that could drift from what is shown.
    int GetCount() const override { return m_Bande.Modele().GetCount(); }
    bool EstMarquee(int i) const override { return m_Bande.Modele().Item(i).marque; }
    void Redessine() override { m_Bande.update(); }
    void Montre(bool visible) override { m_Bande.setVisible(visible); }

  private:
    CStaticImageList& m_Bande;
};

// The adapter is built on the strip and the page on the adapter, so the members have to be
// declared in that order, whatever order this list shows.
CScanUserPageVue::CScanUserPageVue(CScannerTq4400* scanner, CAnalysisManager* analyse,
                                   const std::string& fichierIni, const std::string& dossier, QWidget* parent)
    : CPropertyPageMsg(CScanUserPage::IDD, parent), m_pBande(new CStaticImageList(this)),
      m_pAdaptateur(std::make_unique<Bande>(*m_pBande)),
      m_pPage(std::make_unique<CScanUserPage>(scanner, analyse, fichierIni, *m_pAdaptateur, dossier)),
      m_pTailles(new QComboBox(this))
{
    setWindowTitle("Scan [user]");
    SetControlId(*m_pBande, CScanUserPage::IDC_BANDE);
    SetControlId(*m_pTailles, CScanUserPage::IDC_TAILLE);
    m_pBande->setMinimumSize(360, 300);
    // "Cancel" hides the strip: its room stays, so the lines above it do not spread down the page.
    QSizePolicy place = m_pBande->sizePolicy();
    place.setRetainSizeWhenHidden(true);
    m_pBande->setSizePolicy(place);

    using P = CScanUserPage;
    auto* commandes = new QVBoxLayout;
    // These captions are the push buttons; AjouteBouton also files them by id, and the loops
    // further down need them there.
    for (auto [id, texte] : {std::pair{P::IDC_PRESCAN, "Prescan"}, std::pair{P::IDC_SCAN, "Scan"},
                             std::pair{P::IDC_CANCEL, "Cancel"}, std::pair{P::IDC_SELECT_ALL, "Select All"}})
        commandes->addWidget(AjouteBouton(id, texte));
    commandes->addSpacing(8);
    for (auto [id, texte] :
         {std::pair{P::IDC_MIDDLE_RES, "Middle Res"}, std::pair{P::IDC_HIGH_RES, "High Res"},
          std::pair{P::IDC_NEGATIVE, "Negative"}, std::pair{P::IDC_REVERSAL, "Reversal"},
          std::pair{P::IDC_BW, "BW"}, std::pair{P::IDC_CORVANE, "Corvane AE"},
          std::pair{P::IDC_EYETECH, "EyeTech"}, std::pair{P::IDC_ORBEL, "Merix ORBEL"},
          std::pair{P::IDC_ENABLE_IR, "Enable IR"}, std::pair{P::IDC_SAUVE16, "Save 16bits images"},
          std::pair{P::IDC_SAUVE10, "Save 10bits LOG"}, std::pair{P::IDC_SANS_ARRET, "Without Stopping"},
          std::pair{P::IDC_FORCE_CALIBRATION, "Force Calibration"},
          std::pair{P::IDC_SAUVE_ANALYSE, "Save Analysis Data"},
          std::pair{P::IDC_SAUVE_ASPK, "Save ASPK test data"},
          std::pair{P::IDC_COULEUR, "Adjust Scan Color / Sharp"},
          std::pair{P::IDC_DOSSIER, "Configure Folder Name"}})
        commandes->addWidget(AjouteBouton(id, texte));
    auto* libelleTaille = new QLabel("Select size :", this);
    SetControlId(*libelleTaille, P::IDC_LIBELLE_TAILLE);
    // Filed with the value labels so that Echange can show and hide it together with the size
    // list.
    m_Textes[P::IDC_LIBELLE_TAILLE] = libelleTaille;
    commandes->addWidget(libelleTaille);
    commandes->addWidget(m_pTailles);
    commandes->addStretch();

    auto* lignes = new QGridLayout;
    lignes->addWidget(new QLabel("Film Carrier", this), 0, 0);
    lignes->addWidget(new QLabel("Last Scan Save Folder Name", this), 1, 0);
    int rang = 0;
    // The order of this list sets the rows: the first two values land in rows 0 and 1, beside the
    // two titles above, and the other two go in rows 2 and 3 without a title.
    for (int id : {P::IDC_PASSE_VUE, P::IDC_DOSSIER_TEXTE, P::IDC_STATUS, P::IDC_FINDER})
    {
        auto* texte = new QLabel(this);
        SetControlId(*texte, id);
        m_Textes[id] = texte;
        lignes->addWidget(texte, rang++, 1);
    }
    auto* droite = new QVBoxLayout;
    droite->addLayout(lignes);
    // The stretch of 1 gives the strip the height that the lines above it do not need.
    droite->addWidget(m_pBande, 1);
    auto* page = new QHBoxLayout(this);
    page->addLayout(commandes);
    page->addLayout(droite, 1);

    // These seven act as tick boxes; they are the same ids that Echange ties to bool fields.
    for (int id : {P::IDC_ENABLE_IR, P::IDC_SAUVE16, P::IDC_SAUVE10, P::IDC_SANS_ARRET,
                   P::IDC_FORCE_CALIBRATION, P::IDC_SAUVE_ANALYSE, P::IDC_SAUVE_ASPK})
        m_Boutons[id]->Affecte_Type(CColorButton::TypeCase);
    // Every button of a group is given the first and last id of that group. The inner loop walks
    // the ids one by one, so a range may hold no id without a button: m_Boutons[id] would yield a
    // null pointer there.
    for (auto [premier, dernier] :
         {std::pair{P::IDC_MIDDLE_RES, P::IDC_HIGH_RES}, std::pair{P::IDC_CORVANE, P::IDC_ORBEL},
          std::pair{P::IDC_NEGATIVE, P::IDC_BW}})
        for (int id = premier; id <= dernier; ++id)
            m_Boutons[id]->Init(premier, dernier);

    struct SCommande
    {
        int id;
        void (CScanUserPage::*commande)();
    };
    // The buttons that run a page method, as a table of id and method pointer. The choice and tick
    // buttons are left out, since their state is just read at the next exchange.
    for (const SCommande& c :
         {SCommande{P::IDC_PRESCAN, &CScanUserPage::OnPrescan},
          SCommande{P::IDC_SCAN, &CScanUserPage::OnScan}, SCommande{P::IDC_CANCEL, &CScanUserPage::OnCancel},
          SCommande{P::IDC_SELECT_ALL, &CScanUserPage::OnSelectAll},
          SCommande{P::IDC_COULEUR, &CScanUserPage::OnCouleur},
          SCommande{P::IDC_DOSSIER, &CScanUserPage::OnDossier}})
        connect(m_Boutons[c.id], &QAbstractButton::clicked, this,
                [this, commande = c.commande]
                {
                    // The page must see the current choices before it acts, and its changes to
                    // texts, enabled buttons or visibility show up only after the second exchange.
                    Echange(true);
                    ((*m_pPage).*commande)();
                    Echange(false);
                });
    // Strip events go to the page as messages, without an exchange around them; the double-clicked
    // index travels in wParam.
    connect(m_pBande, &CStaticImageList::imageDoubleClicked, this,
            [this](int index)
            { m_pPage->OnMessage(CScanUserPage::MSG_DOUBLE_CLIC, static_cast<WPARAM>(index), 0); });
    connect(m_pBande, &CStaticImageList::boutonMClicked, this,
            [this] { m_pPage->OnMessage(CScanUserPage::MSG_BOUTON_M, 0, 0); });

    CScanUserPage::SDialogues dialogues;
    // Turns the dialog's result into a bool: 1, the value of IDOK, means the corrections were
    // accepted.
    dialogues.corrections = [this](CEditCorrectCoulAndSharp& d)
    { return CEditCorrectCoulAndSharpVue(d, this).DoModal() == 1; };
    dialogues.dossier = [this](CFolderNameBuilder& regle) { CEditFolderBuilder(regle, this).DoModal(); };
    dialogues.cadrage = [](const CDib& bande, int minimum, int maximum, std::vector<std::int32_t>& cadres)
    {
        // The dialog gets its own copy of the strip image, because it takes ownership while the
        // caller keeps a const reference.
        CustomFramerDlg dialogue(std::make_unique<CDib>(bande), static_cast<std::uint32_t>(minimum),
                                 static_cast<std::uint32_t>(maximum));
        // On cancel the caller's vector is left untouched.
        if (dialogue.DoModal() != IDOK)
            return false;
        std::vector<CadreBande> liste;
        dialogue.Framer().Donne_Cadres(liste);
        // Frames are flattened into start, end pairs appended to the vector: frames 0 to 10 and 12
        // to 22 add 0, 10, 12, 22. Existing content is kept, so the caller decides whether to
        // start from an empty vector.
        for (const CadreBande& c : liste)
        {
            cadres.push_back(static_cast<std::int32_t>(c.debut));
            cadres.push_back(static_cast<std::int32_t>(c.fin));
        }
        return true;
    };
    dialogues.decalage = [this](CMissframingDial& d) { return CMissframingDialVue(d, this).DoModal(); };
    m_pPage->Affecte_Dialogues(std::move(dialogues));
    m_pPage->Affecte_Fenetre(Donne_Fenetre());
    // Lets the page ask for an exchange outside a button click. Echange looks up buttons and
    // labels by id, so they have to exist before this callback can run.
    m_pPage->Affecte_Echange([this](bool sauve) { Echange(sauve); });
}

// The callback goes first so that nothing the page does while it is destroyed can call back into
// Echange. The page is then destroyed explicitly, while the strip and its adapter still exist.
CScanUserPageVue::~CScanUserPageVue()
{
    m_pPage->Affecte_Echange({});
    m_pPage.reset();
}

// Creates a button owned by this widget and records it under its id; the caller still has to place
// it in a layout.
CColorButton* CScanUserPageVue::AjouteBouton(int id, const char* texte)
{
    auto* bouton = new CColorButton(texte, this);
    SetControlId(*bouton, id);
    m_Boutons[id] = bouton;
    return bouton;
}

// Returns null for an unknown id, and uses find so that a lookup does not insert an empty entry.
CColorButton* CScanUserPageVue::Donne_Bouton(int id) const
{
    const auto bouton = m_Boutons.find(id);
    return bouton == m_Boutons.end() ? nullptr : bouton->second;
}

// Unlike Donne_Bouton this has no null answer: at throws when the id has no label.
QLabel& CScanUserPageVue::Donne_Texte(int id) const
{
    return *m_Textes.at(id);
}

// The page initialises itself before its availability flags and mode are read, and the closing
// exchange shows the resulting state.
bool CScanUserPageVue::OnInitDialog()
{
    CPropertyPageMsg::OnInitDialog();
    m_pPage->OnInitDialog();
    using P = CScanUserPage;
    // Relies on the three analysis buttons having consecutive ids from IDC_CORVANE, in the order
    // of the availability flags.
    for (int type = 0; type < 3; ++type)
        m_Boutons[P::IDC_CORVANE + type]->setVisible(
            m_pPage->m_AnalysesDisponibles[static_cast<std::size_t>(type)]);
    // Hidden buttons stay in m_Boutons, so Echange goes on reading and writing their state as
    // usual.
    if (!m_pPage->EstAvance())
        for (int id : {P::IDC_SAUVE16, P::IDC_SAUVE10, P::IDC_SANS_ARRET, P::IDC_FORCE_CALIBRATION,
                       P::IDC_SAUVE_ANALYSE, P::IDC_SAUVE_ASPK, P::IDC_DOSSIER, P::IDC_COULEUR})
            m_Boutons[id]->hide();
    Echange(false);
    return true;
}

bool CScanUserPageVue::OnSetActive()
{
    m_pPage->OnSetActive();
    return true;
}

bool CScanUserPageVue::OnKillActive()
{
    m_pPage->OnKillActive();
    return true;
}

void CScanUserPageVue::OnMessage(const MSG& message)
{
    m_pPage->OnMessage(message.message, message.wParam, message.lParam);
}

void CScanUserPageVue::OnTimer(std::uintptr_t id)
{
    m_pPage->OnTimer(id);
}

// Copies widgets to page fields when sauve is true, and page fields to widgets otherwise. Both
// directions must use the same codes, or a choice would change by being stored and shown again.
void CScanUserPageVue::Echange(bool sauve)
{
    using P = CScanUserPage;
    CScanUserPage& p = *m_pPage;
    struct SBascule
    {
        int id;
        bool* valeur;
    };
    // One table serves both directions, so a new tick box needs just one more row here besides its
    // button.
    const SBascule bascules[] = {{P::IDC_ENABLE_IR, &p.m_bInfraRouge},
                                 {P::IDC_SAUVE16, &p.m_bSauve16},
                                 {P::IDC_SAUVE10, &p.m_bSauve10},
                                 {P::IDC_SANS_ARRET, &p.m_bSansArret},
                                 {P::IDC_FORCE_CALIBRATION, &p.m_bForceCalibration},
                                 {P::IDC_SAUVE_ANALYSE, &p.m_bSauveAnalyse},
                                 {P::IDC_SAUVE_ASPK, &p.m_bSauveAspk}};
    auto presse = [this](int id) { return m_Boutons[id]->Donne_Etat() != 0; };
    if (sauve)
    {
        for (const SBascule& b : bascules)
            *b.valeur = presse(b.id);
        // Analyses are numbered from 1: choice 2 is the button IDC_CORVANE + 1. The first pressed
        // button that is not hidden wins, and with none m_nAnalyse keeps its value.
        for (int choix = 1; choix <= 3; ++choix)
        {
            CColorButton* bouton = m_Boutons[P::IDC_CORVANE + choix - 1];
            // isHidden looks at the button's own state; isVisible would also be false whenever the
            // page itself is not on screen.
            if (!bouton->isHidden() && presse(P::IDC_CORVANE + choix - 1))
            {
                p.m_nAnalyse = choix;
                break;
            }
        }
        // Middle Res gives 2, and everything else counts as 3, even when neither button is
        // pressed.
        p.m_nResolution = presse(P::IDC_MIDDLE_RES) ? 2 : 3;
        // Media codes are 0 for negative, 1 for reversal and 2 for BW; negative is also the answer
        // when no button is pressed.
        p.m_nMedia = presse(P::IDC_REVERSAL) ? 1 : presse(P::IDC_BW) ? 2 : 0;
        // A list without a current entry stores 0.
        p.m_nTaille = m_pTailles->currentIndex() >= 0 ? m_pTailles->currentData().toInt() : 0;
        return;
    }
    for (const SBascule& b : bascules)
        m_Boutons[b.id]->Affecte_Etat(*b.valeur ? 1 : 0);
    for (int choix = 1; choix <= 3; ++choix)
        m_Boutons[P::IDC_CORVANE + choix - 1]->Affecte_Etat(p.m_nAnalyse == choix ? 1 : 0);
    m_Boutons[P::IDC_MIDDLE_RES]->Affecte_Etat(p.m_nResolution == 2 ? 1 : 0);
    m_Boutons[P::IDC_HIGH_RES]->Affecte_Etat(p.m_nResolution == 2 ? 0 : 1);
    // Needs the ids in the order of the media codes: code 1 lights IDC_NEGATIVE + 1, which has to
    // be the reversal button for the store above to give 1 back.
    for (int media = 0; media < 3; ++media)
        m_Boutons[P::IDC_NEGATIVE + media]->Affecte_Etat(p.m_nMedia == media ? 1 : 0);
    m_Boutons[P::IDC_PRESCAN]->setEnabled(p.m_Boutons.prescan);
    m_Boutons[P::IDC_SCAN]->setEnabled(p.m_Boutons.scan);
    m_Boutons[P::IDC_CANCEL]->setEnabled(p.m_Boutons.cancel);
    m_pTailles->setEnabled(p.m_Boutons.taille);
    if (m_pTailles->count() != static_cast<int>(p.m_Tailles.size()))
    {
        m_pTailles->clear();
        // The size id goes along as item data, which is what the store reads and the lookup below
        // searches.
        for (const auto& [texte, id] : p.m_Tailles)
            m_pTailles->addItem(QString::fromStdString(texte), id);
    }
    // findData gives -1 when the size is not in the list; the combo then shows no entry, and the
    // next store reads 0.
    m_pTailles->setCurrentIndex(m_pTailles->findData(p.m_nTaille));
    m_pTailles->setVisible(p.m_bTailleVisible);
    m_Textes[P::IDC_LIBELLE_TAILLE]->setVisible(p.m_bTailleVisible);
    m_Boutons[P::IDC_NEGATIVE]->setVisible(p.m_bNegatifVisible);
    m_Boutons[P::IDC_BW]->setVisible(p.m_bBWVisible);
    m_Textes[P::IDC_PASSE_VUE]->setText(QString::fromStdString(p.m_strPasseVue));
    m_Textes[P::IDC_DOSSIER_TEXTE]->setText(QString::fromStdString(p.m_strDossier));
    m_Textes[P::IDC_STATUS]->setText(QString::fromStdString(p.m_strStatus));
    m_Textes[P::IDC_FINDER]->setText(QString::fromStdString(p.m_strFinder));
}
