/*
 * Computes how far a mark or a measured position lies from where it is expected, horizontally or
 * vertically, and provides the page for the horizontal case. On that page a click in the view
 * reaches AvisVue, which moves the model's mark; the model recomputes and answers through its
 * interface with instructions and, if it changed, the offset. The vertical model works from two
 * numbers given by its caller and needs no mark position. Both models work with a null page
 * pointer.
 */
#include "measure/OutilsOffset.h"

#include "measure/OffsetsBord.h"
#include "measure/PhotoDialZoom.h"

#include "shell/DibMark.h"
#include "shell/PropertySheetSizable.h"

#include "rasterlib/Dib.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CDibMesureHOffset::CDibMesureHOffset(CDib* image, CDibMesureHOffsetInterface* interface)
    : CDibMesure(image, false, interface), m_pOutil(interface),
      m_Repere(std::make_unique<CDibMark>(ICONE_REPERE, true, image))
{
    m_Repere->Affecte_Visible(false);
    m_Repere->Affecte_PointChaud(12, 10);
    // The frame is derived from the image's size, which the base constructor must have taken in
    // before this point.
    const CRect cadre = offsets::CadreInterieur(Donne_Largeur(), Donne_Hauteur());
    m_Cadre = std::make_unique<CDibMark>(cadre.left, cadre.top, cadre.right, cadre.bottom);
    m_Cadre->Affecte_Dib(image);
    // When no inner frame fits, the mark still exists but is hidden, so the pointer listed below
    // is not null.
    m_Cadre->Affecte_Visible(!cadre.IsRectEmpty());
    m_vMarques.push_back(m_Repere.get());
    m_vMarques.push_back(m_Cadre.get());
    Reinitialise();
}

CDibMesureHOffset::~CDibMesureHOffset() = default;

void CDibMesureHOffset::Affecte_InterfaceOutil(CDibMesureHOffsetInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// m_Offset is cleared before Actualise, which compares against it: with the mark hidden the offset
// stays 0 and nothing is sent to the page.
void CDibMesureHOffset::Reinitialise()
{
    m_Offset = 0;
    m_bPlace = false;
    Actualise(0);
}

// Steps 0 and 1 have a text and any other step blanks the line. The instructions go out at each
// call, but the offset only when it differs from the last one, so a page attached later has to ask
// for it with Donne_Offset.
void CDibMesureHOffset::Actualise(int etape)
{
    const char* texte = etape == 0   ? "Nothing set :\n1- Set the location mark on the black edge"
                        : etape == 1 ? "Cross set :\n1- The distance is computed"
                                     : "";
    if (m_pOutil)
    {
        m_pOutil->SetInstructions(texte);
        m_pOutil->Refresh();
    }
    const int offset = m_Repere->EstVisible()
                           ? offsets::DecalageHorizontal(m_Repere->Donne_Position().x(), Donne_Largeur())
                           : 0;
    if (offset == m_Offset)
        return;
    m_Offset = offset;
    if (m_pOutil)
        m_pOutil->SetOffset(offset);
}

// The step passed is always 1, so placing the mark again repeats the same instructions and sends
// the offset only if it moved.
void CDibMesureHOffset::Affecte_Repere(int x, int y)
{
    m_Repere->Affecte_Position(x, y);
    m_bPlace = true;
    Actualise(1);
}

// m_Marque is zero-sized and is not added to m_vMarques. The page, if given, receives its first
// instructions during this construction, so it must already be able to take them.
CDibMesureVOffset::CDibMesureVOffset(CDib* image, CDibMesureVOffsetInterface* interface)
    : CDibMesure(image, false, interface), m_pOutil(interface),
      m_Marque(std::make_unique<CDibMark>(0, 0, 0, 0))
{
    Actualise(0);
}

CDibMesureVOffset::~CDibMesureVOffset() = default;

void CDibMesureVOffset::Actualise(int etape)
{
    std::string texte;
    // An expected position of 0 counts as not entered: at step 1 it selects the text asking for
    // it, while any other value selects the one saying the distance is computed.
    if (etape == 0)
        texte = "1- Enter the physical middle cross position in pixel";
    else if (etape == 1)
        texte = m_Attendue != 0
                    ? "Cross set :\n1- The distance is computed"
                    : "Cross set :\n1- Enter the physical middle cross position in pixel to compute distance";
    if (m_pOutil)
    {
        m_pOutil->SetInstructions(texte);
        m_pOutil->Refresh();
    }
    // Runs at both steps, so the offset follows either position even before the other has been
    // given.
    const int offset = offsets::DecalageVertical(m_Attendue, m_Mesuree);
    if (offset == m_Offset)
        return;
    m_Offset = offset;
    if (m_pOutil)
        m_pOutil->Offset(offset);
}

// Keeps the current step: entered before the measure, the position leaves the first instructions
// in place; entered after it, the text turns to the computed distance.
void CDibMesureVOffset::Affecte_PositionAttendue(int position)
{
    m_Attendue = position;
    Actualise(m_Etape);
}

// Either position may come first, as both setters end in Actualise. This one moves the step to 1,
// and entering an expected position later does not take it back.
void CDibMesureVOffset::Affecte_PositionMesuree(int position)
{
    m_Mesuree = position;
    m_Etape = 1;
    Actualise(m_Etape);
}

// Template 204: the message line across the top, the photo frame on the left,
// the cross button and the offset on the right.
CDibMesureHOffsetDialog::CDibMesureHOffsetDialog(CDibMesureHOffset* mesure, QWidget* parent)
    : CDibMesureDialog(MODELE, mesure, parent), m_pOffset(mesure)
{
    setWindowTitle("Horizontal offset");
    auto* message = Place(new QLabel, ID_MESSAGE, 6, 2, 576, 40);
    message->setWordWrap(true);
    // The base constructor has already made these three controls; they are only moved here, to
    // leave the column from x 432 to 582 free.
    FindControl(*this, ID_CADRE_PHOTO)->setGeometry(6, 44, 420, 292);
    FindControl(*this, ID_ZOOM)->setGeometry(142, 342, 70, 28);
    FindControl(*this, ID_DEPLACEMENT)->setGeometry(220, 342, 70, 28);
    auto* croix = Place(new QPushButton("FIRST CROSS"), ID_CROIX, 432, 50, 150, 32);
    // The box is a sibling of the label and field drawn inside it, not their parent, so it is
    // lowered to stay behind them.
    Place(new QGroupBox("Horizontal offset"), ID_GROUPE, 432, 92, 150, 62)->lower();
    Place(new QLabel("First :"), ID_LABEL, 442, 118, 44, 24);
    Place(new QLineEdit, ID_OFFSET, 490, 118, 82, 24)->setReadOnly(true);
    // The button only selects the point tool; the mark moves when the click in the view comes back
    // through AvisVue.
    connect(croix, &QPushButton::clicked, this, [this] { SelectPointTool(); });
}

CDibMesureHOffsetDialog::~CDibMesureHOffsetDialog() = default;

bool CDibMesureHOffsetDialog::OnInitDialog()
{
    if (m_pOffset)
        m_pOffset->Affecte_InterfaceOutil(this);
    Affecte_ControleCourant(ID_MESSAGE);
    Affecte_MasquageAuto(false);
    CDibMesureDialog::OnInitDialog();
    // Set again once the base initialisation is over, so this page is the one attached whatever
    // that call did.
    if (m_pOffset)
        m_pOffset->Affecte_InterfaceOutil(this);
    m_vIdsADeplacer.push_back(ID_CROIX);
    m_vIdsADeplacer.push_back(ID_OFFSET);
    qobject_cast<QPushButton*>(FindControl(*this, ID_CROIX))
        ->setIcon(QIcon(CDibMark::CheminRessource(CDibMesureHOffset::ICONE_REPERE, true)));
    RefreshView(true);
    if (m_pOffset)
    {
        // Actualise sends the offset only on a change, so a model that already holds one, say 15,
        // would leave the field empty. The explicit SetOffset shows it.
        m_pOffset->Actualise(0);
        SetOffset(m_pOffset->Donne_Offset());
    }
    // Raised last: until then OnSheetSize leaves the message line alone.
    m_bInitialise = true;
    return true;
}

// The delta is read before the base call, so what that call does with the new size cannot alter
// it. The message line takes only the width: a delta of 40 by 10 passes 40 and 0.
void CDibMesureHOffsetDialog::OnSheetSize(unsigned type, int largeur, int hauteur)
{
    int dx = 0;
    int dy = 0;
    if (Donne_Feuille())
        Donne_Feuille()->GetSizeDelta(largeur, hauteur, dx, dy);
    CDibMesureDialog::OnSheetSize(type, largeur, hauteur);
    if (m_bInitialise && (dx != 0 || dy != 0))
        ResizeDlgItem(ID_MESSAGE, dx, 0);
}

void CDibMesureHOffsetDialog::AvisVue(unsigned message, quintptr, qintptr)
{
    // The order of the tests matters: the view and the model are checked for null before anything
    // is called on them. Other notices and clicks without a valid image are dropped.
    if (message != ZoomViewState::AVIS_CLIC || !Donne_Vue() || !m_pOffset || !m_pOffset->EstDibOK())
        return;
    const CPoint point = Donne_Vue()->Etat().Donne_PointChoisi();
    m_pOffset->Affecte_Repere(point.x, point.y);
}

void CDibMesureHOffsetDialog::SetOffset(int offset)
{
    Texte(ID_OFFSET, std::to_string(offset));
}
