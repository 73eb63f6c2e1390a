/*
 * Blends two pictures in adjustable steps and lets the user choose the colour in which the second
 * one, a mask, is shown. Each measure owns the blended result and rebuilds it from its two sources
 * in Merge, then asks its interface to refresh. The dialogs turn the slider, colour fields,
 * palette, pipette and check box into calls on the measure. In the mask's case the colour is
 * written into the mask itself, so the measure has to remember the colour it last used in order to
 * replace it.
 */
#include "measure/OutilsMelange.h"

#include "measure/CurseurMelange.h"
#include "measure/DecalageImages.h"

#include "measure/PhotoDialZoom.h"

#include "platform/gdi_constants.h"
#include "rasterlib/Dib.h"
#include "shell/ColorButton.h"
#include "shell/DibMark.h"
#include "shell/FilterEdit.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace
{

// The step is an index into CDib's merge percentages, not a percentage, so the value must be one
// that the enumeration knows.
std::string Pourcent(int pas)
{
    return std::to_string(CDib::DonnePourcent(static_cast<CDib::e_Pourcent_Merge>(pas))) + "%";
}

} // namespace

// Both sources stay the caller's and must outlive the measure. The blend begins as a copy of the
// first, which is what remains when there is no second.
CDibMesureAspkMerge::CDibMesureAspkMerge(CDib* premiere, CDib* seconde, CDibMesureInterface* interface)
    : CDibMesure(premiere, false, interface), m_pPremiere(premiere), m_pSeconde(seconde),
      m_Melange(premiere ? std::make_unique<CDib>(*premiere) : std::make_unique<CDib>())
{
    Merge();
}

CDibMesureAspkMerge::~CDibMesureAspkMerge() = default;

// Starts from the sources each time, so moving the slider to and fro does not degrade the result.
// The refresh is sent even when a source is missing and nothing was blended.
void CDibMesureAspkMerge::Merge()
{
    if (m_pPremiere && m_pSeconde)
        decalage::MelangeDecale(*m_Melange, *m_pPremiere, *m_pSeconde, m_Pas, CPoint(0, 0));
    if (Donne_Interface())
        Donne_Interface()->Refresh();
}

void CDibMesureAspkMerge::Affecte_Pas(int pas)
{
    m_Pas = pas;
    Merge();
}

// Template 231: the photo frame on the left, the blend's group on the right.
CDibMesureAspkMergeDialog::CDibMesureAspkMergeDialog(CDibMesureAspkMerge* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_pAspk(mesure)
{
    setWindowTitle("Merge ASPK");
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 6, 420, 330);
    FindControl(*this, ID_ZOOM)->setGeometry(142, 342, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(220, 342, 70, 28);
    // The frame goes behind the controls placed over it, so they stay visible and clickable.
    Place(new QGroupBox("ASPK Efficacity"), 1539, 432, 6, 150, 96)->lower();
    Place(new QLineEdit, ID_POURCENT, 482, 28, 50, 22)->setReadOnly(true);
    m_pCurseur = Place(new QSlider(Qt::Horizontal), ID_CURSEUR, 440, 56, 134, 20);
    Place(new QLabel("Without"), 1540, 440, 78, 60, 18);
    Place(new QLabel("With"), 1541, 546, 78, 30, 18);
    // Only the mouse letting the slider go blends: a key or the wheel moves the thumb alone.
    new RelacheSouris(*m_pCurseur, [this] { OnCurseurDeplace(); });
}

CDibMesureAspkMergeDialog::~CDibMesureAspkMergeDialog() = default;

bool CDibMesureAspkMergeDialog::OnInitDialog()
{
    Affecte_MasquageAuto(false);
    CDibMesureDialog::OnInitDialog();
    for (const int id : std::initializer_list<int>{ID_POURCENT, ID_CURSEUR, 1539, 1541, 1540})
        m_vIdsADeplacer.push_back(id);
    // The range comes before the value, since QSlider holds a value within its current range.
    // Without a measure the thumb takes the middle step, 4 of 0 to 8.
    AffecteIntervalle(*m_pCurseur, 0, 8);
    m_pCurseur->setValue(m_pAspk ? m_pAspk->Donne_Pas() : 4);
    AffichePourcent();
    // Setting the slider's value does not blend, because only the mouse release does, so the first
    // blend is requested here.
    if (m_pAspk)
        m_pAspk->Merge();
    return true;
}

void CDibMesureAspkMergeDialog::AffichePourcent()
{
    // sliderPosition is where the thumb stands, whether or not the slider's value has caught up
    // with it.
    Texte(ID_POURCENT, Pourcent(m_pCurseur->sliderPosition()));
}

// The text follows the thumb even when there is no usable picture to blend.
void CDibMesureAspkMergeDialog::OnCurseurDeplace()
{
    AffichePourcent();
    if (m_pAspk && m_pAspk->EstDibOK())
        m_pAspk->Affecte_Pas(m_pCurseur->sliderPosition());
}

CDibMesureAspkMergeRGBIR::CDibMesureAspkMergeRGBIR(CDib* rgb, bool possedeRgb, CDib* masque,
                                                   bool possedeMasque, CDibMesureInterface* interface)
    : CDibMesure(rgb, possedeRgb, interface), m_pRgb(rgb), m_pMasque(masque),
      m_MasquePossede(possedeMasque ? masque : nullptr),
      m_Melange(rgb ? std::make_unique<CDib>(*rgb) : std::make_unique<CDib>())
{
    Merge();
}

CDibMesureAspkMergeRGBIR::~CDibMesureAspkMergeRGBIR() = default;

// Recolours the mask, then blends it over the RGB picture. Every picture must be usable; otherwise
// only the refresh is sent.
void CDibMesureAspkMergeRGBIR::Merge()
{
    if (m_pRgb && m_pRgb->IsOK() && m_pMasque && m_pMasque->IsOK() && m_Melange->IsOK())
    {
        // A grey mask takes its colours once it is in colour.
        if (m_pMasque->BitCount() == 8)
            m_pMasque->Couleur8Vers24();
        // Must come before the blend, which reads the mask's colours. Repeating it with the same
        // pair is harmless, as the earlier call has already replaced the old colour.
        m_pMasque->ReplaceColor(m_Precedente, m_Cible);
        decalage::MelangeDecale(*m_Melange, *m_pRgb, *m_pMasque, m_Pas, CPoint(0, 0), m_bTransparence);
    }
    if (Donne_Interface())
        Donne_Interface()->Refresh();
}

void CDibMesureAspkMergeRGBIR::Affecte_Pas(int pas)
{
    m_Pas = pas;
    Merge();
}

// The present target becomes the colour to look for, since that is what the mask's pixels now
// hold: going from red to blue replaces red by blue. Merge must follow each change, otherwise a
// second change would search for a colour that was never written into the mask.
void CDibMesureAspkMergeRGBIR::Affecte_Couleur(COLORREF couleur)
{
    m_Precedente = m_Cible;
    m_Cible = couleur;
    Merge();
}

// Template 284: the photo frame on the left, the blend's and the target's groups on the right.
CDibMesureAspkMergeRGBIRDialog::CDibMesureAspkMergeRGBIRDialog(CDibMesureAspkMergeRGBIR* mesure,
                                                               QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_pRgbIr(mesure)
{
    setWindowTitle("Merge RGB/IR");
    // The groups on the right are 20 pixels wider than the ASPK page's, the photo frame 20 narrower: the
    // slider's end labels, "100% RGB" and "100% Target", need more than its 150 pixels together.
    constexpr int COLONNE = 412;
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 6, COLONNE - 12, 330);
    FindControl(*this, ID_ZOOM)->setGeometry(132, 342, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(210, 342, 70, 28);
    Place(new QGroupBox("RGB / Target"), 1819, COLONNE, 6, 170, 96)->lower();
    Place(new QLineEdit, ID_POURCENT, COLONNE + 60, 28, 50, 22)->setReadOnly(true);
    m_pCurseur = Place(new QSlider(Qt::Horizontal), ID_CURSEUR, COLONNE + 8, 56, 154, 20);
    // Each end label as wide as its text, from its end of the slider.
    auto* gauche = Place(new QLabel("100% RGB"), 1540, COLONNE + 8, 78, 0, 18);
    // The width cannot fall below 64, but grows with the text and the font.
    gauche->resize(std::max(64, gauche->sizeHint().width()), 18);
    auto* droite = Place(new QLabel("100% Target"), 1541, 0, 78, 0, 18);
    // Placed from its right end: the slider ends at 412 + 162 = 574, so a label 80 wide starts at
    // 494.
    const int largeurDroite = std::max(72, droite->sizeHint().width());
    droite->setGeometry(COLONNE + 162 - largeurDroite, 78, largeurDroite, 18);
    droite->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pTransparence = Place(new QCheckBox("Transparency"), ID_TRANSPARENCE, COLONNE + 8, 108, 130, 20);
    Place(new QGroupBox("Target color"), 1823, COLONNE, 134, 170, 170)->lower();
    auto* pipette = Place(new QPushButton, ID_PIPETTE, COLONNE + 8, 154, 32, 32);
    auto* inverse = Place(new QPushButton, ID_INVERSE, COLONNE + 46, 154, 32, 32);
    m_pNuancier = Place(new CColorButton, ID_NUANCIER, COLONNE + 84, 154, 76, 32);
    m_pNuancier->Affecte_Type(CColorButton::TypeCouleur);
    // The order red, green, blue gives the indexes of m_pValeurs, which the colour code uses to
    // pick a byte. Keep it when adding or moving a field.
    const struct
    {
        int id, idLibelle;
        const char* libelle;
    } valeurs[] = {{ID_R, 1813, "R"}, {ID_G, 1814, "V"}, {ID_B, 1815, "B"}};
    for (int i = 0; i < 3; ++i)
    {
        const int y = 194 + 26 * i;
        Place(new QLabel(valeurs[i].libelle), valeurs[i].idLibelle, COLONNE + 8, y + 2, 14, 18);
        m_pValeurs[i] = Place(new CFilterEdit, valeurs[i].id, COLONNE + 26, y, 40, 22);
        // A typed colour is taken when its field loses the focus, not at each keystroke, so a
        // half-typed number does not recolour the mask.
        connect(m_pValeurs[i], &CFilterEdit::focusLost, this,
                &CDibMesureAspkMergeRGBIRDialog::OnCouleurTapee);
    }
    Place(new QLabel("X"), 1800, COLONNE + 8, 274, 12, 18);
    Place(new QLabel, ID_X, COLONNE + 22, 274, 50, 18);
    Place(new QLabel("Y"), 1801, COLONNE + 88, 274, 12, 18);
    Place(new QLabel, ID_Y, COLONNE + 102, 274, 50, 18);
    // Only the mouse letting the slider go blends: a key or the wheel moves the thumb alone.
    new RelacheSouris(*m_pCurseur, [this] { OnCurseurDeplace(); });
    connect(pipette, &QPushButton::clicked, this, &CDibMesureAspkMergeRGBIRDialog::OnPipette);
    connect(inverse, &QPushButton::clicked, this, &CDibMesureAspkMergeRGBIRDialog::OnInverse);
    connect(m_pNuancier, &CColorButton::clicked, this, &CDibMesureAspkMergeRGBIRDialog::OnNuancier);
    // clicked comes from the user only, not from setChecked, so the initialisation can tick the
    // box without starting a blend.
    connect(m_pTransparence, &QCheckBox::clicked, this, &CDibMesureAspkMergeRGBIRDialog::OnTransparence);
}

CDibMesureAspkMergeRGBIRDialog::~CDibMesureAspkMergeRGBIRDialog() = default;

// Sets the controls and the measure to matching states, then blends once at the end. The steps
// before that only store settings, so the final Merge is what applies the transparency and the
// starting step.
bool CDibMesureAspkMergeRGBIRDialog::OnInitDialog()
{
    Affecte_MasquageAuto(false);
    CDibMesureDialog::OnInitDialog();
    // The pick zone starts fixed, and follows the mouse only after the pipette is used.
    if (m_pRgbIr)
        m_pRgbIr->FigeZone();
    for (const int id :
         std::initializer_list<int>{ID_CURSEUR, ID_POURCENT, 1819, 1541, 1540, ID_PIPETTE,     ID_NUANCIER,
                                    ID_INVERSE, 1823,        ID_R, ID_G, ID_B, ID_X,           ID_Y,
                                    1813,       1814,        1815, 1800, 1801, ID_TRANSPARENCE})
        m_vIdsADeplacer.push_back(id);
    auto* pipette = qobject_cast<QPushButton*>(FindControl(*this, ID_PIPETTE));
    auto* inverse = qobject_cast<QPushButton*>(FindControl(*this, ID_INVERSE));
    pipette->setIcon(QIcon(CDibMark::CheminRessource(288, true)));
    inverse->setIcon(QIcon(CDibMark::CheminRessource(289, true)));
    m_Cible = 0;
    m_pNuancier->Affecte_Couleur(m_Cible);
    // The model is told directly, because ticking the box from code does not run OnTransparence.
    if (m_pRgbIr)
        m_pRgbIr->Affecte_Transparence(true);
    m_pTransparence->setChecked(true);
    // Three digits still allow 256 to 999; OnCouleurTapee reduces those to their low 8 bits.
    for (CFilterEdit* valeur : m_pValeurs)
    {
        valeur->SetMode(SFilterEditReglages::ModeChiffres, SFilterEditReglages::CasseAucune);
        valeur->SetMaxLength(3);
    }
    // The pipette and the inverse button stay disabled without a usable picture.
    const bool valide = m_pRgbIr && m_pRgbIr->EstDibOK();
    if (valide)
    {
        // The new viewer keeps the point tool, so a click takes the zone's colour.
        SetModel(m_pRgbIr);
        SelectPointTool();
    }
    pipette->setEnabled(valide);
    inverse->setEnabled(valide);
    AffecteIntervalle(*m_pCurseur, 0, 8);
    m_pCurseur->setValue(m_pRgbIr ? m_pRgbIr->Donne_Pas() : 4);
    AffichePourcent();
    if (m_pRgbIr)
        m_pRgbIr->Merge();
    return true;
}

void CDibMesureAspkMergeRGBIRDialog::AffichePourcent()
{
    Texte(ID_POURCENT, Pourcent(m_pCurseur->sliderPosition()));
}

void CDibMesureAspkMergeRGBIRDialog::OnCurseurDeplace()
{
    AffichePourcent();
    if (m_pRgbIr && m_pRgbIr->EstDibOK())
        m_pRgbIr->Affecte_Pas(m_pCurseur->sliderPosition());
}

// The pick zone follows the mouse; the mark tool B stays current.
void CDibMesureAspkMergeRGBIRDialog::OnPipette()
{
    if (m_pRgbIr)
        m_pRgbIr->ActiveZone();
    SelectPointTool();
    SelectMarkToolB();
}

// Common end of each colour change: it keeps the dialog's target, the colour button and the
// measure equal. The colour passes through SansBlanc first. The three fields are left alone, so
// OnCouleurTapee can call this without rewriting what the user has typed.
void CDibMesureAspkMergeRGBIRDialog::Applique(COLORREF couleur)
{
    m_Cible = CDibMesureAspkMergeRGBIR::SansBlanc(couleur);
    m_pNuancier->Affecte_Couleur(m_Cible);
    m_pNuancier->update();
    if (m_pRgbIr)
        m_pRgbIr->Affecte_Couleur(m_Cible);
}

// Byte i of the colour goes to field i, red being the lowest: 0x0000FF gives 255.00, 0.00 and
// 0.00.
void CDibMesureAspkMergeRGBIRDialog::AfficheValeurs(COLORREF couleur)
{
    for (int i = 0; i < 3; ++i)
    {
        char texte[16];
        std::snprintf(texte, sizeof texte, "%.2f", static_cast<double>((couleur >> (8 * i)) & 0xFF));
        m_pValeurs[i]->SetText(texte);
    }
}

// The zone is fixed first, so that it no longer follows the mouse while the colour dialog is open.
// Cancelling returns an invalid colour, and the current target is then applied again.
void CDibMesureAspkMergeRGBIRDialog::OnNuancier()
{
    if (m_pRgbIr)
        m_pRgbIr->FigeZone();
    const QColor initiale(m_Cible & 0xFF, (m_Cible >> 8) & 0xFF, (m_Cible >> 16) & 0xFF);
    const QColor choisie = QColorDialog::getColor(initiale, this, "Target color");
    AppliqueCouleurChoisie(choisie.isValid()
                               ? RGB(static_cast<BYTE>(choisie.red()), static_cast<BYTE>(choisie.green()),
                                     static_cast<BYTE>(choisie.blue()))
                               : m_Cible);
}

// SansBlanc is applied before the fields are filled, so they show the colour really used and not
// the one asked for.
void CDibMesureAspkMergeRGBIRDialog::AppliqueCouleurChoisie(COLORREF couleur)
{
    const COLORREF cible = CDibMesureAspkMergeRGBIR::SansBlanc(couleur);
    AfficheValeurs(cible);
    Applique(cible);
}

void CDibMesureAspkMergeRGBIRDialog::OnInverse()
{
    if (m_pRgbIr)
        m_pRgbIr->FigeZone();
    // The mask keeps the three colour bytes, because ~ also sets the unused high byte. Red,
    // 0x0000FF, becomes 0xFFFF00; black would become white, which is why the result goes through
    // SansBlanc.
    const COLORREF cible = CDibMesureAspkMergeRGBIR::SansBlanc(~m_Cible & 0xFFFFFF);
    AfficheValeurs(cible);
    Applique(cible);
}

// The box is the page's: the model's transparency follows it.
void CDibMesureAspkMergeRGBIRDialog::OnTransparence()
{
    const bool transparence = m_pTransparence->isChecked();
    if (!m_pRgbIr)
        return;
    m_pRgbIr->Affecte_Transparence(transparence);
    m_pRgbIr->Merge();
}

// Each value read as a decimal number, truncated, its low 8 bits kept.
void CDibMesureAspkMergeRGBIRDialog::OnCouleurTapee()
{
    if (m_pRgbIr)
        m_pRgbIr->FigeZone();
    COLORREF couleur = 0;
    for (int i = 0; i < 3; ++i)
    {
        const double valeur = std::strtod(m_pValeurs[i]->GetText().c_str(), nullptr);
        // The bounds keep the conversion to long defined, and a NaN fails both comparisons, so it
        // gives 0 as an empty field does. A typed 300 becomes 300 & 0xFF = 44.
        const long entier = valeur > -1e9 && valeur < 1e9 ? static_cast<long>(valeur) : 0;
        couleur |= static_cast<COLORREF>(entier & 0xFF) << (8 * i);
    }
    Applique(couleur);
}

// A click while picking: the zone fixed where it is gives the target.
void CDibMesureAspkMergeRGBIRDialog::AvisVue(unsigned message, quintptr, qintptr)
{
    if (message != ZoomViewState::AVIS_CLIC || !Donne_Vue() || !m_pRgbIr || !m_pRgbIr->EstDibOK())
        return;
    m_pRgbIr->FigeZone();
    m_pRgbIr->OnCursorInfo();
    const COLORREF cible = m_pRgbIr->Donne_Couleur();
    SelectPointTool();
    Applique(cible);
}
