/*
 * Builds and runs two measurement pages, one for sharpness alone and one for sharpness with a
 * distance ratio. Each constructor lays its controls out at fixed pixel positions; OnInitDialog
 * then registers ids, fills the boxes from the measure and the history, and sets m_bInitialise so
 * that later size changes are followed. What the operator types goes straight to the measure. The
 * measure pointer may be null, so it is tested before use, and it must outlive the page because
 * the destructors read it.
 */
#include "measure/PagesNettete.h"

#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/FilterEdit.h"
#include "shell/FilterEditRules.h"

#include "toolbase/TexteNombre.h"

#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
#include <initializer_list>

namespace
{

std::string Deux(double valeur)
{
    return texte_nombre::FormatFixe(valeur, 0, 2);
}

std::string Entier(double valeur)
{
    return std::to_string(texte_nombre::Tronque(valeur, INT_MIN, INT_MAX));
}

// A box of figures the page writes.
QLineEdit* Chiffres()
{
    auto* boite = new QLineEdit;
    boite->setReadOnly(true);
    return boite;
}

// The two-digit box of the sharpness to reach.
QLineEdit* DeuxChiffres(QObject* parent)
{
    auto* boite = new QLineEdit;
    // The validator belongs to the page passed as parent, not to the box. An empty box is not
    // acceptable input for it, so editingFinished stays silent and the former limit remains in
    // force.
    boite->setValidator(new QIntValidator(0, 99, parent));
    return boite;
}

} // namespace

// Template 202: the figures across the top, the scanned image in its group on
// the left, the zoom and pan buttons over the history on the right.
CDibMesureSharpDialog::CDibMesureSharpDialog(CDibMesureSharp* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_Max(mesure ? mesure->Donne_NetteteMax() : 0.0),
      m_pSharp(mesure)
{
    setWindowTitle("Sharpness");
    struct Figure
    {
        int libelle;
        const char* texte;
        int x;
        int largeur;
        int boite;
    };
    // Each box starts 2 pixels after its label: "Top " begins at 6 and is 32 wide, so its box runs
    // from 40 to 96, just short of "Middle " at 102. A wider label needs the next x moved as well.
    for (const Figure& f : {Figure{ID_LIBELLE_HAUT, "Top ", 6, 32, ID_HAUT},
                            Figure{ID_LIBELLE_MILIEU, "Middle ", 102, 44, ID_MILIEU},
                            Figure{ID_LIBELLE_BAS, "Bottom ", 210, 44, ID_BAS},
                            Figure{ID_LIBELLE_MOYENNE, "Avg ", 318, 28, ID_MOYENNE}})
    {
        Place(new QLabel(f.texte), f.libelle, f.x, 8, f.largeur, 18);
        Place(Chiffres(), f.boite, f.x + f.largeur + 2, 6, 56, 22);
    }
    Place(new QLabel("Min to reach"), ID_LIBELLE_MAX, 412, 8, 76, 18);
    m_pMax = Place(DeuxChiffres(this), ID_MAX, 490, 6, 40, 22);
    connect(m_pMax, &QLineEdit::editingFinished, this, &CDibMesureSharpDialog::OnMaxSaisi);
    // The group is created after the photo frame, so it would lie over it; lower() sends it behind
    // its siblings.
    Place(new QGroupBox("Scanned Image"), ID_GROUPE_IMAGE, 6, 32, 336, 342)->lower();
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(12, 50, 324, 318);
    m_pZoom->setGeometry(352, 34, 74, 26);
    m_pDeplacement->setGeometry(432, 34, 74, 26);
    m_pHistorique =
        new CHistoriquePositions(*this, IDS_HISTORIQUE, "Lens Postion History", QRect(348, 64, 234, 310));
}

CDibMesureSharpDialog::~CDibMesureSharpDialog()
{
    // Storing in the destructor records the middle sharpness however the page was closed. The
    // measure and the series must therefore still exist here.
    if (m_pSharp)
        m_pHistorique->Stocke(m_pHistorique->Donne_Serie(), m_pSharp->Donne_Nettete2());
}

void CDibMesureSharpDialog::SetSeries(CMeasureSeries* serie, bool historique)
{
    m_pHistorique->Affecte_Series(serie, historique);
}

void CDibMesureSharpDialog::Affecte_ModeHautBas(bool hautBas)
{
    // The mode may be chosen before the page is filled: it is then just remembered, and
    // OnInitDialog applies it through MontreZones.
    m_bHautBas = hautBas;
    if (m_bInitialise)
        MontreZones();
}

void CDibMesureSharpDialog::MontreZones()
{
    // Top and bottom show together or the middle shows alone. The average is left as it is in both
    // modes.
    for (const int id : {ID_LIBELLE_HAUT, ID_HAUT, ID_LIBELLE_BAS, ID_BAS})
        FindControl(*this, id)->setVisible(m_bHautBas);
    for (const int id : {ID_LIBELLE_MILIEU, ID_MILIEU})
        FindControl(*this, id)->setVisible(!m_bHautBas);
}

bool CDibMesureSharpDialog::OnInitDialog()
{
    CDibMesureDialog::OnInitDialog();
    // Sizing stays off while the id lists and the figures are being set up, and comes back on as
    // the last step.
    Affecte_TailleActive(false);
    m_vIdsARedimensionner.push_back(ID_GROUPE_IMAGE);
    const SIdsHistorique& h = IDS_HISTORIQUE;
    // The history is made of seven separate controls, so each one has to be listed.
    for (const int id :
         {h.effacer, h.libellePrecedent, h.precedent, h.libelleActuel, h.liste, h.actuel, h.groupe})
        m_vIdsADeplacer.push_back(id);
    m_pHistorique->Remplit();
    RefreshView(true);
    if (m_pSharp)
    {
        Texte(ID_HAUT, Deux(m_pSharp->Donne_Nettete1()));
        Texte(ID_MILIEU, Deux(m_pSharp->Donne_Nettete2()));
        Texte(ID_BAS, Deux(m_pSharp->Donne_Nettete3()));
        Texte(ID_MOYENNE, Deux(m_pSharp->Donne_NetteteMoyenne()));
    }
    m_pHistorique->AffichePrecedente();
    m_pHistorique->Coche();
    m_pHistorique->Montre();
    // General format drops trailing zeros, so 40.0 shows as 40. Setting the text from code does
    // not raise editingFinished, so nothing is written back to the measure here.
    m_pMax->setText(QString::number(m_Max, 'g', 15));
    m_pMax->setMaxLength(2);
    // Set before MontreZones and after the figures: from here Affecte_ModeHautBas acts at once and
    // OnSheetSize starts moving the history.
    m_bInitialise = true;
    MontreZones();
    Affecte_TailleActive(true);
    return true;
}

void CDibMesureSharpDialog::OnMaxSaisi()
{
    // The value labelled "Min to reach" is the one the measure holds as NetteteMax; m_Max is the
    // page's own copy and is kept even without a measure.
    m_Max = FilterEditDecimal(m_pMax->text().toStdString());
    if (m_pSharp)
        m_pSharp->Affecte_NetteteMax(m_Max);
}

void CDibMesureSharpDialog::MoveButtons(int dx, int)
{
    // Both buttons move by twice the dx received and the vertical part is ignored. With dx = 10
    // they shift by 20 and keep the 6 pixels between them.
    MoveControl(m_pZoom, 2 * dx, 0);
    MoveControl(m_pDeplacement, 2 * dx, 0);
}

void CDibMesureSharpDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    // The change is taken before the base class reacts to the new size, and applied to the history
    // after it.
    DeltaFeuille(*this, largeur, hauteur, dx, dy);
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    // The base class has had the event by now, so leaving early skips nothing but the history,
    // which is not ready before OnInitDialog ends.
    if (!m_bInitialise || (dx == 0 && dy == 0))
        return;
    m_pHistorique->SuitHauteur(dy);
}

// Template 220: the message line across the top, the sharpness and coef G
// groups over the photo frame, the history on the right.
CDibMesureCoefGSharpDialog::CDibMesureCoefGSharpDialog(CDibMesureCoefGSharp* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent),
      m_nMinimum(int(texte_nombre::Tronque(mesure ? mesure->Donne_NetteteMax() : 0.0, INT_MIN, INT_MAX))),
      m_pCoefG(mesure)
{
    setWindowTitle("CoefG/Sharpness");
    auto* message = Place(new QLabel, ID_MESSAGE, 6, 2, 576, 48);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // This group gets id 0 because the page never looks it up again.
    Place(new QGroupBox("Image Sharpness"), 0, 6, 52, 176, 96)->lower();
    // Only the middle zone is shown; the others' boxes take their figures unseen.
    for (const auto& [libelle, texte, boite] :
         {std::tuple{1592, "Top ", int(ID_HAUT)}, std::tuple{1593, "Bottom ", int(ID_BAS)},
          std::tuple{1597, "Avg ", int(ID_MOYENNE)}})
    {
        // These pairs lie exactly where the visible middle pair goes, so showing one of them means
        // moving it or hiding the middle one first.
        Place(new QLabel(texte), libelle, 14, 70, 70, 20)->hide();
        Place(Chiffres(), boite, 88, 68, 80, 22)->hide();
    }
    Place(new QLabel("Middle "), 1595, 14, 70, 70, 20);
    Place(Chiffres(), ID_MILIEU, 88, 68, 80, 22);
    Place(new QLabel("Min to reach"), ID_LIBELLE_MIN, 14, 96, 80, 20);
    m_pMin = Place(DeuxChiffres(this), ID_MIN, 96, 94, 40, 22);
    connect(m_pMin, &QLineEdit::editingFinished, this, &CDibMesureCoefGSharpDialog::OnMinSaisi);
    Place(new QGroupBox("CoefG"), 1539, 188, 52, 170, 96)->lower();
    Place(new QLabel("Measured"), 1598, 196, 70, 64, 20);
    Place(Chiffres(), ID_MESUREE, 262, 68, 86, 22);
    Place(new QLabel("Expected"), 1599, 196, 96, 64, 20);
    // This box is a CFilterEdit, so it reports through focusLost with its id instead of
    // editingFinished. Its input rules are set later, in OnInitDialog.
    m_pAttendue = Place(new CFilterEdit, ID_ATTENDUE, 262, 94, 86, 22);
    connect(m_pAttendue, &CFilterEdit::focusLost, this,
            [this](int id, CFilterEdit*) { OnAttendueQuittee(id); });
    Place(new QLabel("Ratio"), 1600, 196, 122, 64, 20);
    Place(Chiffres(), ID_RATIO, 262, 120, 86, 22);
    m_pZoom->setGeometry(6, 152, 86, 24);
    m_pDeplacement->setGeometry(96, 152, 86, 24);
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 180, 352, 194);
    m_pHistorique =
        new CHistoriquePositions(*this, IDS_HISTORIQUE, "Postion History", QRect(364, 52, 218, 322));
}

CDibMesureCoefGSharpDialog::~CDibMesureCoefGSharpDialog()
{
    // The history keeps just the middle sharpness, the one zone this page shows.
    if (m_pCoefG)
        m_pHistorique->Stocke(m_pHistorique->Donne_Serie(), m_pCoefG->Donne_Nettete2());
}

void CDibMesureCoefGSharpDialog::SetSeries(CMeasureSeries* serie, bool historique)
{
    m_pHistorique->Affecte_Series(serie, historique);
}

bool CDibMesureCoefGSharpDialog::OnInitDialog()
{
    // The page registers first so that the calls made on the measure further down can already
    // reach its Set methods.
    if (m_pCoefG)
        m_pCoefG->Affecte_InterfaceOutil(this);
    Affecte_ControleCourant(ID_MESSAGE);
    Affecte_MasquageAuto(false);
    CDibMesureDialog::OnInitDialog();
    // Held false while the page is being filled, so a size event arriving meanwhile leaves the
    // message and the history alone.
    m_bInitialise = false;
    const SIdsHistorique& h = IDS_HISTORIQUE;
    for (const int id :
         {h.groupe, h.effacer, h.libellePrecedent, h.precedent, h.libelleActuel, h.actuel, h.liste})
        m_vIdsADeplacer.push_back(id);
    if (m_pCoefG)
        m_pCoefG->UpdateInstructions(0);
    m_pAttendue->SetMode(SFilterEditReglages::ModeChiffres, SFilterEditReglages::CasseAucune);
    m_pAttendue->SetMaxLength(4);
    m_pHistorique->Remplit();
    RefreshView(true);
    if (m_pCoefG)
    {
        Texte(ID_HAUT, Deux(m_pCoefG->Donne_Nettete1()));
        Texte(ID_MILIEU, Deux(m_pCoefG->Donne_Nettete2()));
        Texte(ID_BAS, Deux(m_pCoefG->Donne_Nettete3()));
        Texte(ID_MOYENNE, Deux(m_pCoefG->Donne_NetteteMoyenne()));
    }
    m_pHistorique->AffichePrecedente();
    m_pHistorique->Coche();
    if (m_pCoefG)
    {
        // Each distance is set to the value it already has. Nothing else in this method writes the
        // Measured, Expected and Ratio boxes, which take their text from SetMeasuredDistance,
        // SetExpectedDistance and SetCoefG.
        m_pCoefG->Affecte_DistanceAttendue(m_pCoefG->Donne_DistanceAttendue());
        m_pCoefG->Affecte_Distance(m_pCoefG->Donne_Distance());
    }
    m_pHistorique->Montre();
    m_pMin->setText(QString::number(m_nMinimum));
    m_pMin->setMaxLength(2);
    m_bInitialise = true;
    return true;
}

void CDibMesureCoefGSharpDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    DeltaFeuille(*this, largeur, hauteur, dx, dy);
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    if (!m_bInitialise || (dx == 0 && dy == 0))
        return;
    // The message takes the change in width and the history the change in height.
    ResizeDlgItem(ID_MESSAGE, dx, 0);
    m_pHistorique->SuitHauteur(dy);
}

void CDibMesureCoefGSharpDialog::OnAttendueQuittee(int id)
{
    // The signal carries the id of the box that lost the focus, and any other box is ignored.
    if (id != ID_ATTENDUE || !m_pCoefG)
        return;
    m_pCoefG->Affecte_DistanceAttendue(FilterEditDecimal(m_pAttendue->GetText()));
}

void CDibMesureCoefGSharpDialog::OnMinSaisi()
{
    // The limit is a whole number on this page, where the sharpness page reads a decimal; both end
    // up in the same NetteteMax setting.
    m_nMinimum = FilterEditEntier(m_pMin->text().toStdString());
    if (m_pCoefG)
        m_pCoefG->Affecte_NetteteMax(m_nMinimum);
}

void CDibMesureCoefGSharpDialog::SetCoefG(double coefficient)
{
    Texte(ID_RATIO, texte_nombre::FormatFixe(coefficient, 0, 4));
}

void CDibMesureCoefGSharpDialog::SetMeasuredDistance(double distance)
{
    Texte(ID_MESUREE, Entier(distance));
}

void CDibMesureCoefGSharpDialog::SetExpectedDistance(double distance)
{
    m_pAttendue->SetText(Entier(distance));
}
