/*
 * Lets an operator point at a cross in a picture and shows that position beside the one already
 * found. The measure holds the positions and the current state, and asks its interface, the
 * dialog, to write the texts and draw the crosses. A click in the view goes to the measure, which
 * stores the point and calls back into the dialog to redraw, and the dialog then validates the
 * measure. Pen width and arm length must be set before any drawing, so the dialog works them out
 * early in its initialisation.
 */
#include "measure/OutilsCroix.h"

#include "measure/OffsetsBord.h"
#include "measure/PhotoDialZoom.h"

#include "shell/DibMark.h"
#include "shell/PropertySheetSizable.h"

#include "rasterlib/Dib.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

namespace
{

// Colours have red in the low byte, as a COLORREF does, so red is 0x0000FF and blue 0xFF0000.
constexpr unsigned long VERT = 0x00FF00;
constexpr unsigned long ROUGE = 0x0000FF;
constexpr unsigned long BLEU = 0xFF0000;

// Gives text such as "x=120 y=45" for the position fields.
std::string Position(const CPoint& p)
{
    return "x=" + std::to_string(p.x) + " y=" + std::to_string(p.y);
}

} // namespace

// The picture is passed to the base with false, so it stays the caller's. With a null interface
// the first update does nothing, and the dialog asks for it again once it is attached.
CDibMesureCrossFinder::CDibMesureCrossFinder(CDib* image, CPoint attendue, const CRect& recherche,
                                             CPoint trouvee, CDibMesureCrossFinderInterface* interface)
    : CDibMesure(image, false, interface), m_Attendue(attendue), m_Trouvee(trouvee), m_Recherche(recherche),
      m_pOutil(interface)
{
    UpdateInstructions(0);
}

// Both pointers change together: the typed one serves the drawing calls here, the other one serves
// the base.
void CDibMesureCrossFinder::Affecte_InterfaceCroix(CDibMesureCrossFinderInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// State 0 shows the search text, 1 the operator text and any other value an empty line. The
// crosses are drawn before Refresh so that the refreshed view includes them, the found one last
// and therefore on top where they overlap.
void CDibMesureCrossFinder::UpdateInstructions(int etat)
{
    if (!m_pOutil)
        return;
    m_pOutil->SetInstructions(etat == 0 ? TEXTE_RECHERCHE : etat == 1 ? TEXTE_OPERATEUR : "");
    m_pOutil->DrawOperatorCross(&m_Operateur);
    m_pOutil->DrawFoundCross(&m_Trouvee);
    m_pOutil->Refresh();
}

// A later click replaces the earlier point, and the state stays at 1.
void CDibMesureCrossFinder::OnOperatorClick(CPoint point)
{
    m_Operateur = point;
    m_Etat = 1;
    UpdateInstructions(1);
}

// Template 291: the message line across the top, the photo frame, "+" beside
// the zoom and pan buttons, the two positions on the right.
CDibMesureCrossFinderDialog::CDibMesureCrossFinderDialog(CDibMesureCrossFinder* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_pCroix(mesure)
{
    auto* message = Place(new QLabel("Messages"), ID_MESSAGE, 6, 2, 576, 78);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 82, 420, 256);
    // The two view buttons and the "+" button share one row, 8 pixels apart: 108 + 70 + 8 = 186,
    // then 186 + 70 + 8 = 264.
    FindControl(*this, ID_ZOOM)->setGeometry(108, 344, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(186, 344, 70, 28);
    auto* plus = Place(new QPushButton, ID_PLUS, 264, 344, 40, 28);
    plus->setToolTip("FIRST CROSS");
    plus->setAccessibleName("FIRST CROSS");
    Place(new QGroupBox("Measured cross position"), 1836, 432, 76, 150, 62)->lower();
    Place(new QLineEdit, ID_MESUREE, 438, 100, 100, 24)->setReadOnly(true);
    Place(new QLabel("Pixels"), 1588, 542, 100, 38, 24);
    Place(new QGroupBox("Expected Cross Position"), 1835, 432, 146, 150, 62)->lower();
    Place(new QLineEdit, ID_ATTENDUE, 438, 170, 100, 24)->setReadOnly(true);
    Place(new QLabel("Pixels"), 1591, 542, 170, 38, 24);
    // The button places nothing itself: it selects the point tool, and the click that follows
    // arrives through AvisVue.
    connect(plus, &QPushButton::clicked, this, [this] { SelectPointTool(); });
}

CDibMesureCrossFinderDialog::~CDibMesureCrossFinderDialog() = default;

bool CDibMesureCrossFinderDialog::OnInitDialog()
{
    if (m_pCroix)
        m_pCroix->Affecte_InterfaceCroix(this);
    // The pen follows the picture's width, taken as 0 without a picture, and the arm is five pens
    // long: a pen of 3 gives 15. This precedes the base initialisation so that a drawing call made
    // during it already has its sizes.
    m_nPlume =
        croix::LargeurPlume(m_pCroix && m_pCroix->Donne_pDib() ? int(m_pCroix->Donne_pDib()->Width()) : 0);
    m_nTaille = 5 * m_nPlume;
    Affecte_ControleCourant(ID_MESSAGE);
    Affecte_MasquageAuto(false);
    m_bInitialise = false;
    CDibMesureDialog::OnInitDialog();
    // Attached again after the base initialisation, so that the UpdateInstructions call below is
    // sure to reach this dialog.
    if (m_pCroix)
        m_pCroix->Affecte_InterfaceCroix(this);
    for (const int id :
         std::initializer_list<int>{ID_PLUS, 1598, 1835, ID_ATTENDUE, 1588, 1836, ID_MESUREE, 1591})
        m_vIdsADeplacer.push_back(id);
    qobject_cast<QPushButton*>(FindControl(*this, ID_PLUS))
        ->setIcon(QIcon(CDibMark::CheminRessource(222, true)));
    m_bInitialise = true;
    RefreshView(true);
    if (m_pCroix)
        m_pCroix->UpdateInstructions(0);
    return true;
}

// The move list follows both the width and the height.
void CDibMesureCrossFinderDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    if (Donne_Feuille())
        Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    if (!m_bInitialise || (dx == 0 && dy == 0))
        return;
    for (const int id : m_vIdsADeplacer)
        MoveDlgItem(id, 0, dy);
    ResizeDlgItem(ID_MESSAGE, dx, 0);
}

// A point with x or y at 0 counts as not set and is not drawn, so the first column and row cannot
// carry a cross. The drawing goes into the measure's own picture rather than over the view.
void CDibMesureCrossFinderDialog::Croix(const CPoint* point, int demiBras, unsigned long couleur)
{
    if (!point || point->x == 0 || point->y == 0 || !m_pCroix || !m_pCroix->Donne_pDib())
        return;
    croix::DessineCroix(*m_pCroix->Donne_pDib(), point->x, point->y, demiBras, m_nPlume, couleur);
}

// The arm is 2 longer than the found cross's, so its green tips still show when both lie on the
// same point: 17 against 15 for a pen of 3. The text is written even when the point is too close
// to 0 to be drawn.
void CDibMesureCrossFinderDialog::DrawOperatorCross(const CPoint* point)
{
    if (point)
        Texte(ID_MESUREE, Position(*point));
    Croix(point, m_nTaille + 2, VERT);
}

// The longest arm, 19 for a pen of 3, so the red tips stick out beyond the green and blue crosses.
void CDibMesureCrossFinderDialog::DrawExpectedCross(const CPoint* point)
{
    if (point)
        Texte(ID_ATTENDUE, Position(*point));
    Croix(point, m_nTaille + 4, ROUGE);
}

void CDibMesureCrossFinderDialog::DrawFoundCross(const CPoint* point)
{
    Croix(point, m_nTaille, BLEU);
}

void CDibMesureCrossFinderDialog::DrawSearchRect(const CRect* rect)
{
    if (rect && m_pCroix && m_pCroix->Donne_pDib())
        croix::DessineRectangle(*m_pCroix->Donne_pDib(), *rect, ROUGE);
}

// The point is stored before Valide, so what is validated is the new position. Clicks are dropped
// without a view or a usable picture.
void CDibMesureCrossFinderDialog::AvisVue(unsigned message, quintptr, qintptr)
{
    if (message != ZoomViewState::AVIS_CLIC || !Donne_Vue() || !m_pCroix || !m_pCroix->EstDibOK())
        return;
    m_pCroix->OnOperatorClick(Donne_Vue()->Etat().Donne_PointChoisi());
    m_pCroix->Valide();
}
