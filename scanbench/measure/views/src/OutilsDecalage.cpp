/*
 * Holds the models of the tools that line up images or measure a distance or ratio between them.
 * Each one keeps its shifts, crosses or opacity, recomputes from them on every change and then
 * reports to an interface that may be null. The compositions and blends keep a separate copy next
 * to the source picture, so successive adjustments need not pile up on one another. Changes go
 * through one recompute method per class, Compose or Actualise, which keeps picture, value and
 * display in step.
 */
#include "measure/OutilsDecalage.h"

#include "measure/DecalageImages.h"

#include "shell/DibMark.h"

#include "rasterlib/Dib.h"

#include <cstdlib>

CDibMesureOffsetLedCcd::CDibMesureOffsetLedCcd(CDib* image, const CRect& led1, const CRect& ccd,
                                               const CRect& led2, CDibMesureOffsetLedCcdInterface* interface)
    : CDibMesure(image, false, interface), m_pOutil(interface),
      m_Source(image ? std::make_unique<CDib>(*image) : std::make_unique<CDib>()), m_Led1(led1), m_Ccd(ccd),
      m_Led2(led2)
{
}

// Generated here, where Dib.h makes CDib a complete type, as the unique_ptr needs to delete its
// copy.
CDibMesureOffsetLedCcd::~CDibMesureOffsetLedCcd() = default;

void CDibMesureOffsetLedCcd::Affecte_InterfaceOutil(CDibMesureOffsetLedCcdInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// The constructor does not call this, so the bands are first composed when a caller asks for it or
// shifts them. The offset is reported even when the picture is not usable.
void CDibMesureOffsetLedCcd::Compose()
{
    const std::string texte = "Align the Ccd image with the Led's images with the arrows";
    if (EstDibOK())
        decalage::ComposeBandes(*m_Source, *Donne_pDib(), m_Led1, m_Ccd, m_Led2, m_Decalage.x);
    if (!m_pOutil)
        return;
    m_pOutil->SetInstructions(texte);
    m_pOutil->Refresh();
    m_pOutil->SetOffset(m_Decalage.x);
}

// The steps add up: +3 then -1 leaves an offset of 2, and the bands are composed again with that
// total, not with the last step.
void CDibMesureOffsetLedCcd::Decale(int dx, int dy)
{
    m_Decalage.x += dx;
    m_Decalage.y += dy;
    Compose();
}

CDibMesureOffsetPerfo::CDibMesureOffsetPerfo(CDib* image, CDibMesureOffsetPerfoInterface* interface)
    : CDibMesure(image, false, interface), m_pOutil(interface), m_Croix1(CroixOutil(ICONE_CROIX1, image)),
      m_Croix2(CroixOutil(ICONE_CROIX2, image))
{
    // The base list gets raw pointers; the two members keep ownership and must live as long as the
    // list is used.
    m_vMarques.push_back(m_Croix1.get());
    m_vMarques.push_back(m_Croix2.get());
    Reinitialise();
}

CDibMesureOffsetPerfo::~CDibMesureOffsetPerfo() = default;

void CDibMesureOffsetPerfo::Affecte_InterfaceOutil(CDibMesureOffsetPerfoInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

void CDibMesureOffsetPerfo::Reinitialise()
{
    m_Distance = 0;
    m_Etape = 0;
    Actualise(0);
}

// Chooses the text, recomputes the distance and reports both. The distance is kept up to date even
// without an interface, since the null test comes after it.
void CDibMesureOffsetPerfo::Actualise(int etape)
{
    static const std::string textes[] = {
        "Nothing set :\n1- Set the first cross to the bottom of the frame",
        "First Cross set :\n1- Set the second cross to the top of the APS perforation",
        "Second Cross set :\n",
        "Offset perforation is computed\n",
    };
    std::string texte;
    if (etape == 0)
        texte = textes[0];
    else if (etape == 1)
        texte = m_Croix2->EstVisible() ? textes[3] : textes[1];
    else if (etape == 2)
        texte = textes[2] + textes[3];
    // Vertical distance only, whichever cross is higher: rows 410 and 385 give 25. It stays 0
    // until both crosses are visible.
    m_Distance =
        SontCroixPlacees() ? std::abs(m_Croix2->Donne_Position().y() - m_Croix1->Donne_Position().y()) : 0;
    if (!m_pOutil)
        return;
    m_pOutil->ShowFirstCross(true);
    // The second cross is offered only once the first is visible, which keeps the order given in
    // the instructions.
    m_pOutil->ShowSecondCross(m_Croix1->EstVisible());
    m_pOutil->SetInstructions(texte);
    m_pOutil->Refresh();
    m_pOutil->SetOffset(m_Distance);
}

void CDibMesureOffsetPerfo::Affecte_Croix1(int x, int y)
{
    m_Croix1->Affecte_Position(x, y);
    m_Etape = 1;
    Actualise(1);
}

void CDibMesureOffsetPerfo::Affecte_Croix2(int x, int y)
{
    m_Croix2->Affecte_Position(x, y);
    m_Etape = 2;
    Actualise(2);
}

bool CDibMesureOffsetPerfo::SontCroixPlacees() const
{
    return m_Croix1->EstVisible() && m_Croix2->EstVisible();
}

// Neither picture is owned, so both must outlive this measure. The blend starts as a copy of the
// scan, and is therefore usable even when there is no prescan to mix in.
CDibMesurePrescanScan::CDibMesurePrescanScan(CDib* scan, CDib* prescan,
                                             CDibMesurePrescanScanInterface* interface)
    : CDibMesure(scan, false, interface), m_pOutil(interface), m_pScan(scan), m_pPrescan(prescan),
      m_Melange(scan ? std::make_unique<CDib>(*scan) : std::make_unique<CDib>())
{
    Actualise();
}

CDibMesurePrescanScan::~CDibMesurePrescanScan() = default;

void CDibMesurePrescanScan::Affecte_InterfaceOutil(CDibMesurePrescanScanInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

// Blends from the two untouched pictures into the third, so each call starts afresh with the total
// shift. The measure's value is the horizontal shift alone, and it is set before the null test so
// that it holds without a dialog.
void CDibMesurePrescanScan::Actualise()
{
    if (m_pScan && m_pPrescan)
        decalage::MelangeDecale(*m_Melange, *m_pScan, *m_pPrescan, m_Opacite, m_Decalage);
    Affecte_Valeur(m_Decalage.x);
    if (!m_pOutil)
        return;
    m_pOutil->Refresh();
    m_pOutil->SetShiftX(m_Decalage.x);
    m_pOutil->SetShiftY(m_Decalage.y);
    m_pOutil->SetInstructions(INSTRUCTION);
}

void CDibMesurePrescanScan::Decale(int dx, int dy)
{
    m_Decalage.x += dx;
    m_Decalage.y += dy;
    Actualise();
}

// Drops the total shift but leaves the opacity as it is.
void CDibMesurePrescanScan::Recentre()
{
    m_Decalage = CPoint(0, 0);
    Actualise();
}

void CDibMesurePrescanScan::Affecte_Opacite(int pas)
{
    m_Opacite = pas;
    Actualise();
}

CDibMesureRatioRgbIr::CDibMesureRatioRgbIr(CDib* rgb, CDib* ir, CDibMesureRatioRgbIrInterface* interface)
    : CDibMesure(rgb, false, interface),
      m_pOutil(interface), m_Marques{CroixOutil(219, rgb), CroixOutil(218, rgb), CroixOutil(215, rgb),
                                     CroixOutil(221, rgb)},
      m_pIr(ir), m_Melange(rgb ? std::make_unique<CDib>(*rgb) : std::make_unique<CDib>())
{
    // The marks are listed in index order, which is also the order of the two pairs: 0 with 1,
    // then 2 with 3.
    for (const auto& marque : m_Marques)
        m_vMarques.push_back(marque.get());
    Actualise(0);
}

CDibMesureRatioRgbIr::~CDibMesureRatioRgbIr() = default;

void CDibMesureRatioRgbIr::Actualise(int etape)
{
    // The qualified call asks the base for the RGB picture, even if this class redefines the
    // method; the blend has to start from that picture and not from its own last result.
    CDib* rgb = CDibMesure::Donne_pDib();
    if (rgb && m_pIr)
        decalage::MelangeDecale(*m_Melange, *rgb, *m_pIr, m_Opacite, m_Decalage);
    if (m_pOutil)
        m_pOutil->Refresh();
    double rapport = 0.0;
    std::string texte = etape == 0 ? TEXTE_RIEN : "";
    // One hidden mark is enough to leave the ratio at 0, because both pairs are needed.
    bool toutes = true;
    for (const auto& marque : m_Marques)
        toutes = toutes && marque->EstVisible();
    // A first pair at one column has no distance to divide by: not computed.
    if (toutes && m_Marques[0]->Donne_Position().x() != m_Marques[1]->Donne_Position().x())
    {
        rapport = decalage::RapportDistances(
            m_Marques[0]->Donne_Position().x(), m_Marques[1]->Donne_Position().x(),
            m_Marques[2]->Donne_Position().x(), m_Marques[3]->Donne_Position().x());
        texte = TEXTE_CALCULE;
    }
    // An unchanged ratio is neither stored nor reported again. Losing the conditions counts as a
    // change too, back to 0.
    const bool change = rapport != Donne_Valeur();
    if (change)
        Affecte_Valeur(rapport);
    if (!m_pOutil)
        return;
    if (change)
        m_pOutil->Rapport(rapport);
    // The two limits overlap at step 4, where both are true; step 3 satisfies only the first and
    // step 5 only the second.
    m_pOutil->OpaciteSousCinq(m_Opacite < 5);
    m_pOutil->OpaciteSurTrois(m_Opacite > 3);
    m_pOutil->SetInstructions(texte);
}

// The index must be 0 to 3. A mark on the wrong side is brought to the middle: with a width of
// 1001 the middle is 500, so mark 0 dropped at x = 620 lands at 500, and mark 1 dropped at x = 120
// lands there as well.
void CDibMesureRatioRgbIr::Place(int i, int x, int y)
{
    const int milieu = Donne_Largeur() / 2;
    // Marks 1 and 3 (even indexes) stay left of the middle, 2 and 4 right of it.
    if (i % 2 == 0 && x >= milieu)
        x = milieu;
    else if (i % 2 == 1 && x <= milieu)
        x = milieu;
    m_Marques[static_cast<std::size_t>(i)]->Affecte_Position(x, y);
    Actualise(m_Etape);
}

void CDibMesureRatioRgbIr::Affecte_Opacite(int pas)
{
    m_Opacite = pas;
    Actualise(m_Etape);
}
