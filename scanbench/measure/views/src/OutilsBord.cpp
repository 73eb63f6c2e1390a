/*
 * Measures the width of the black border on each side of a picture from one cross per side. The
 * measure keeps the crosses, limits where each may land, and pushes the widths to an interface
 * that the dialog implements. Control runs from a side's button, which records the chosen side, to
 * a click in the view, which places that side's cross; placing it recomputes the widths and sends
 * them back to the dialog's fields. The dialog must be attached as the interface before results
 * can reach it, which its initialisation does first.
 */
#include "measure/OutilsBord.h"

#include "measure/PhotoDialZoom.h"

#include "shell/ControlId.h"
#include "shell/DibMark.h"
#include "shell/PropertySheetSizable.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>

namespace
{

// Builds one cross for the constructor's list. The crosses share one hot spot, so their positions
// are read on the same footing whichever icon they carry.
std::unique_ptr<CDibMark> Croix(int icone, CDib* image, CPoint position)
{
    auto croix = std::make_unique<CDibMark>(icone, true, image);
    croix->Affecte_Visible(false);
    croix->Affecte_PointChaud(12, 10);
    croix->Affecte_Position(position.x, position.y);
    return croix;
}

} // namespace

// The order haut, droite, bas, gauche fixes the indexes 0 to 3 that the Donne_Bord methods and
// Place rely on. The quarters use integer division: a width of 1002 gives 250.
CDibMesureBlackEdge::CDibMesureBlackEdge(CDib* image, bool possedeImage, CPoint haut, CPoint droite,
                                         CPoint bas, CPoint gauche, CDibMesureBlackEdgeInterface* interface)
    : CDibMesure(image, possedeImage, interface),
      m_pOutil(interface), m_Croix{Croix(219, image, haut), Croix(218, image, droite), Croix(215, image, bas),
                                   Croix(221, image, gauche)},
      m_QuartLargeur(Donne_Largeur() / 4), m_QuartHauteur(Donne_Hauteur() / 4)
{
    // m_vMarques holds raw pointers while m_Croix keeps ownership, so a cross must not be replaced
    // without updating this list as well.
    for (const auto& croix : m_Croix)
        m_vMarques.push_back(croix.get());
    // Runs last because UpdateResults reads the crosses. With a null interface it only sets the
    // state.
    Reset();
}

CDibMesureBlackEdge::~CDibMesureBlackEdge() = default;

// The typed pointer serves the border setters and the base keeps its own, so both change together.
// A null interface simply stops the pushes from UpdateResults.
void CDibMesureBlackEdge::Affecte_InterfaceBord(CDibMesureBlackEdgeInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// Goes back to state 0 without touching the crosses: the widths sent are those of the crosses as
// they stand.
void CDibMesureBlackEdge::Reset()
{
    m_Etat = 0;
    UpdateResults();
}

// Pushes the whole set of widths each time rather than only the side that changed, then refreshes
// once the fields are filled.
void CDibMesureBlackEdge::UpdateResults()
{
    if (!m_pOutil)
        return;
    m_pOutil->SetTop(Donne_BordHaut());
    m_pOutil->SetRight(Donne_BordDroit());
    m_pOutil->SetBottom(Donne_BordBas());
    m_pOutil->SetLeft(Donne_BordGauche());
    m_pOutil->SetInstructions(INSTRUCTION);
    m_pOutil->Refresh();
}

// The landed mark clamps into 0 … W − 1 and 0 … H − 1.
int CDibMesureBlackEdge::Donne_BordHaut() const
{
    // Rows count from the top, so the cross's row is itself the border's height: a cross at y = 37
    // gives 37. A hidden cross counts as no border.
    return m_Croix[0]->EstVisible() ? m_Croix[0]->Donne_Position().y() : 0;
}

int CDibMesureBlackEdge::Donne_BordDroit() const
{
    return m_Croix[1]->EstVisible() ? std::abs(Donne_Largeur() - m_Croix[1]->Donne_Position().x() + 1) : 0;
}

int CDibMesureBlackEdge::Donne_BordBas() const
{
    return m_Croix[2]->EstVisible() ? std::abs(Donne_Hauteur() - m_Croix[2]->Donne_Position().y() + 1) : 0;
}

int CDibMesureBlackEdge::Donne_BordGauche() const
{
    return m_Croix[3]->EstVisible() ? m_Croix[3]->Donne_Position().x() : 0;
}

// Common end of the four placements. The index must be 0 to 3, since it goes straight into
// m_Croix; the state becomes the side's number, 1 to 4, and 0 stays reserved for Reset.
void CDibMesureBlackEdge::Place(int i, int x, int y)
{
    m_Croix[static_cast<std::size_t>(i)]->Affecte_Position(x, y);
    m_Etat = i + 1;
    UpdateResults();
}

// The top border may take at most the upper quarter. With a height of 400 the quarter is 100, so a
// click at y = 250 lands at 100 and one at y = -5 lands at 0; x passes unchanged.
void CDibMesureBlackEdge::PlaceTop(int x, int y)
{
    Place(0, x, std::max(std::min(y, m_QuartHauteur), 0));
}

// Mirror of PlaceLeft: x is held between three quarters of the width and the width. With a width
// of 1002 the lower limit is 3 * 250 = 750, so a click at x = 400 moves the cross to 750.
void CDibMesureBlackEdge::PlaceRight(int x, int y)
{
    Place(1, std::min(std::max(x, 3 * m_QuartLargeur), Donne_Largeur()), y);
}

void CDibMesureBlackEdge::PlaceBottom(int x, int y)
{
    Place(2, x, std::min(std::max(y, 3 * m_QuartHauteur), Donne_Hauteur()));
}

void CDibMesureBlackEdge::PlaceLeft(int x, int y)
{
    Place(3, std::min(std::max(x, 0), m_QuartLargeur), y);
}

// Template 230: the image tool page's message line, photo frame and pixel
// information, the zoom and pan buttons under the photo, the crosses as a
// diamond and the widths on the right; no image actions.
CDibMesureBlackEdgeDialog::CDibMesureBlackEdgeDialog(CDibMesureBlackEdge* mesure, QWidget* parent)
    : CDibMesureDibToolDialog(MODELE, mesure, false, parent), m_pBord(mesure)
{
    setWindowTitle("Black Borders");
    // The result of FindControl is used directly here and below, so these ids must exist in the
    // controls made by the base page.
    FindControl(*this, ID_GROUPE_ACTIONS)->hide();
    FindControl(*this, ID_ROTATION)->hide();
    // Everything inside the sheet's page area: a narrower photo frame leaves
    // room for the crosses' diamond.
    FindControl(*this, ID_MESSAGE)->setGeometry(6, 4, 580, 24);
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 32, 380, 300);
    FindControl(*this, ID_ZOOM)->setGeometry(122, 338, 70, 26);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(200, 338, 70, 26);
    FindControl(*this, ID_GROUPE_PIXEL)->setGeometry(392, 32, 196, 144);
    const int libelles[] = {1813, 1814, 1815, 1800, 1801, 1802, 1803};
    const int valeurs[] = {ID_R, ID_G, ID_B, ID_X, ID_Y, ID_DX, ID_DY};
    // Labels and values share a row, so both arrays must stay in the same order. Rows are 15
    // pixels apart: the last starts at 46 + 90 = 136 and ends at 151, just above the ID_MESURE
    // line at 152.
    for (int i = 0; i < 7; ++i)
    {
        FindControl(*this, libelles[i])->setGeometry(402, 46 + 15 * i, 24, 15);
        FindControl(*this, valeurs[i])->setGeometry(430, 46 + 15 * i, 150, 15);
    }
    FindControl(*this, ID_MESURE)->setGeometry(402, 152, 176, 20);
    // lower() puts the frame behind its siblings, so that it neither covers the controls inside it
    // nor takes their clicks.
    Place(new QGroupBox("Cross Markers"), 1680, 392, 180, 196, 80)->lower();
    // The bord values 1 to 4 are those that AvisVue switches on. The buttons are 97 by 22, so the
    // rows at 194, 216 and 238 touch without overlapping, and the left button ends at 490 just
    // before the right one at 491.
    const struct
    {
        int id, bord;
        const char* texte;
        int x, y;
    } croix[] = {{ID_CROIX_HAUT, 1, "FIRST CROSS", 442, 194},
                 {ID_CROIX_DROITE, 2, "SECOND CROSS", 491, 216},
                 {ID_CROIX_BAS, 3, "THIRD CROSS", 442, 238},
                 {ID_CROIX_GAUCHE, 4, "Fourt Cross", 393, 216}};
    for (const auto& c : croix)
    {
        auto* bouton = Place(new QPushButton(c.texte), c.id, c.x, c.y, 97, 22);
        bouton->setToolTip(c.texte);
        bouton->setIconSize(QSize(12, 12));
        // Copied to a local so that the lambda holds the number itself: the table is gone when the
        // constructor returns, long before a click.
        const int bord = c.bord;
        connect(bouton, &QPushButton::clicked, this, [this, bord] { ChoisitBord(bord); });
    }
    Place(new QGroupBox("Black Border Size"), 1679, 392, 262, 196, 100)->lower();
    const struct
    {
        int idLibelle;
        const char* libelle;
        int id;
    } largeurs[] = {{1587, "Top :", ID_HAUT},
                    {1586, "Right :", ID_DROITE},
                    {1599, "Bottom :", ID_BAS},
                    {1598, "Left :", ID_GAUCHE}};
    // Four rows of 20 pixels from 278 end at 358, inside the frame that ends at 362.
    int y = 278;
    for (const auto& l : largeurs)
    {
        Place(new QLabel(l.libelle), l.idLibelle, 402, y + 2, 60, 18);
        // Read only, because the widths come from the crosses and are not typed.
        Place(new QLineEdit, l.id, 470, y, 100, 20)->setReadOnly(true);
        y += 20;
    }
}

CDibMesureBlackEdgeDialog::~CDibMesureBlackEdgeDialog() = default;

// The interface is attached before the base initialisation, and the results are pushed at the very
// end, when the fields, icons and view are ready to show them.
bool CDibMesureBlackEdgeDialog::OnInitDialog()
{
    if (m_pBord)
        m_pBord->Affecte_InterfaceBord(this);
    Affecte_ControleCourant(ID_MESSAGE);
    Affecte_MasquageAuto(false);
    CDibMesureDibToolDialog::OnInitDialog();
    for (const int id : std::initializer_list<int>{1680, ID_CROIX_HAUT, 1591, ID_CROIX_DROITE, 1600,
                                                   ID_CROIX_BAS, 1601, ID_CROIX_GAUCHE, 1590, 1679, ID_HAUT,
                                                   1587, ID_DROITE, 1586, ID_BAS, 1599, ID_GAUCHE, 1598})
        m_vIdsADeplacer.push_back(id);
    // The four crosses' buttons use the same icon numbers as the marks built in the measure's
    // constructor, so a button shows the cross it places. Keep the two lists in step.
    const struct
    {
        int id, icone;
    } icones[] = {{ID_CROIX_HAUT, 219},   {ID_CROIX_DROITE, 218}, {ID_CROIX_BAS, 215},
                  {ID_CROIX_GAUCHE, 221}, {ID_ZOOM, 206},         {ID_DEPLACEMENT, 205}};
    for (const auto& i : icones)
        qobject_cast<QPushButton*>(FindControl(*this, i.id))
            ->setIcon(QIcon(CDibMark::CheminRessource(i.icone, true)));
    // Opens OnSheetSize, which ignores size changes until this point.
    m_bInitialise = true;
    RefreshView(true);
    if (m_pBord)
    {
        m_pBord->ResetMarks();
        m_pBord->UpdateResults();
    }
    Affecte_RattrapageActivation(false);
    return true;
}

// Applies the change of size since the sheet's reference size, and does nothing when there is
// none. The call names CDibMesureDialog, so an override in the image tool page would not run.
void CDibMesureBlackEdgeDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    if (!m_bInitialise || !Donne_Feuille())
        return;
    int dx = 0;
    int dy = 0;
    Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
    if (dx == 0 && dy == 0)
        return;
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    // The zoom and pan buttons only go down with the height, while the message line only widens.
    MoveControl(m_pZoom, 0, dy);
    MoveControl(m_pDeplacement, 0, dy);
    ResizeDlgItem(ID_MESSAGE, dx, 0);
}

// Remembers the side for the next click. The pair is switched off first, because AvisVue hands
// each click to the image tool page before it places the cross.
void CDibMesureBlackEdgeDialog::ChoisitBord(int bord)
{
    m_Bord = bord;
    if (m_pBord)
        m_pBord->DesactivePaire();
    SelectPointTool();
}

// The image tool page's click first (the pair, while active), then the border's cross.
void CDibMesureBlackEdgeDialog::AvisVue(unsigned message, quintptr wParam, qintptr lParam)
{
    CDibMesureDibToolDialog::AvisVue(message, wParam, lParam);
    if (message != ZoomViewState::AVIS_CLIC || !Donne_Vue() || !m_pBord || !m_pBord->EstDibOK())
        return;
    const CPoint p = Donne_Vue()->Etat().Donne_PointChoisi();
    // A side outside 1 to 4 places nothing. The side stays chosen after a click, so another click
    // moves the same cross.
    switch (m_Bord)
    {
    case 1:
        m_pBord->PlaceTop(p.x, p.y);
        break;
    case 2:
        m_pBord->PlaceRight(p.x, p.y);
        break;
    case 3:
        m_pBord->PlaceBottom(p.x, p.y);
        break;
    case 4:
        m_pBord->PlaceLeft(p.x, p.y);
        break;
    default:
        break;
    }
}
