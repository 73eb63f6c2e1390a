/*
 * Ties a picture to its mark pair, its pick zone and the interface that shows the figures. Mouse
 * moves first place a mark through MoveCurrentMark or MoveZone; OnMouseMoveImage or OnCursorInfo
 * then reads that mark's colour and position and sends them out as text. Without an interface or a
 * valid picture nothing is reported.
 */
#include "measure/DibMesure.h"

#include "rasterlib/Dib.h"

#include <cstdlib>

CDibMarkZone::CDibMarkZone(int resourceId, bool icon, CDib* image)
    : m_Marque(std::make_unique<CDibMark>(resourceId, icon, image))
{
    m_Marque->Charge(ICONE_ZONE, true);
    m_Marque->Affecte_PointChaud(16, 16);
}

void CDibMarkZone::Affecte_Actif(bool actif)
{
    m_Actif = actif;
    if (!actif)
        m_Marque->Affecte_Visible(false);
}

// With possedeImage the picture is freed along with this object; otherwise the caller keeps it and
// must let it outlive the measurement.
CDibMesure::CDibMesure(CDib* image, bool possedeImage, CDibMesureInterface* interface)
    : m_ImagePossedee(possedeImage ? image : nullptr), m_Paire(0, false, nullptr), m_Zone(0, false, nullptr),
      m_pInterface(interface), m_pDib(image)
{
    Affecte_Dib(image);
}

CDibMesure::~CDibMesure() = default;

// Changes only the picture in use: one owned since construction stays owned until destruction.
void CDibMesure::Affecte_Dib(CDib* image)
{
    m_pDib = image;
    m_Paire.Affecte_Dib(image);
    m_Zone.Affecte_Dib(image);
}

bool CDibMesure::EstDibOK() const
{
    return m_pDib && m_pDib->IsOK();
}

int CDibMesure::Donne_Largeur() const
{
    return m_pDib ? static_cast<int>(m_pDib->Width()) : 0;
}

int CDibMesure::Donne_Hauteur() const
{
    return m_pDib ? static_cast<int>(m_pDib->Height()) : 0;
}

// An index outside the list gives null, so callers must test the result.
CDibMark* CDibMesure::Donne_Marque(int i) const
{
    return (i >= 0 && i < Donne_NbMarques()) ? m_vMarques[static_cast<std::size_t>(i)] : nullptr;
}

void CDibMesure::ResetMarks()
{
    m_Paire.Affecte_Actif(true);
    m_Paire.Affecte_Etat(0);
}

void CDibMesure::DesactivePaire()
{
    m_Paire.Affecte_Actif(false);
    m_Paire.Affecte_Etat(0);
}

bool CDibMesure::MoveCurrentMark(int x, int y)
{
    return m_Paire.EstActif() && m_Paire.Affecte_PositionCourante(x, y);
}

void CDibMesure::DrawMarks(QPainter& painter, QPoint p1, QPoint p2) const
{
    if (m_Paire.EstActif())
        m_Paire.Draw(painter, p1, p2);
}

// Tests neither pointer: callers must already have checked the interface and the picture. The bit
// count becomes bytes, so 24 bits are shown as 3.
void CDibMesure::ReporteTaille() const
{
    m_pInterface->SetWidth(std::to_string(m_pDib->Width()));
    m_pInterface->SetHeight(std::to_string(m_pDib->Height()));
    m_pInterface->SetBytesPerPixel(std::to_string(m_pDib->BitCount() / 8));
}

// The mark keeps the pixel's bytes in memory order: blue, green, red.
void CDibMesure::OnMouseMoveImage()
{
    if (!m_pInterface || !EstDibOK())
        return;
    const auto& octets = m_Paire.Donne_MarqueCourante().Donne_Couleur();
    m_pInterface->SetR(std::to_string(octets[2]));
    m_pInterface->SetG(std::to_string(octets[1]));
    m_pInterface->SetB(std::to_string(octets[0]));
    const QPoint p1 = m_Paire.Donne_PositionMarque1();
    m_pInterface->SetX(std::to_string(p1.x()));
    m_pInterface->SetY(std::to_string(p1.y()));
    if (m_Paire.EstVide())
    {
        m_pInterface->SetDX("-");
        m_pInterface->SetDY("-");
    }
    else
    {
        const QPoint p2 = m_Paire.Donne_PositionMarque2();
        // Distances carry no sign: marks at (100, 50) and (40, 80) give 60 and 30.
        m_pInterface->SetDX(std::to_string(std::abs(p1.x() - p2.x())));
        m_pInterface->SetDY(std::to_string(std::abs(p1.y() - p2.y())));
    }
    ReporteTaille();
}

void CDibMesure::ActiveZone()
{
    m_Zone.Affecte_Actif(true);
    m_Zone.Affecte_Etat(0);
}

void CDibMesure::FigeZone()
{
    m_Zone.Affecte_Actif(false);
    m_Zone.Affecte_Etat(1);
}

bool CDibMesure::MoveZone(int x, int y)
{
    CDibMark* marque = m_Zone.Donne_Marque();
    return m_Zone.EstActif() && marque && marque->Affecte_Position(x, y);
}

void CDibMesure::OnCursorInfo()
{
    CDibMark* marque = m_Zone.Donne_Marque();
    if (!m_pInterface || !marque || !EstDibOK())
        return;
    const auto& octets = marque->Donne_Couleur();
    // Red goes in the low byte and blue in the third, the reverse of memory order: bytes 10, 20,
    // 30 (blue, green, red) give 0x0A141E.
    m_Couleur = static_cast<std::uint32_t>(octets[2]) | static_cast<std::uint32_t>(octets[1]) << 8 |
                static_cast<std::uint32_t>(octets[0]) << 16;
    m_pInterface->SetR(std::to_string(octets[2]));
    m_pInterface->SetG(std::to_string(octets[1]));
    m_pInterface->SetB(std::to_string(octets[0]));
    // Once the zone is fixed, the position fields keep what they last showed while the colour is
    // still refreshed.
    if (!m_Zone.EstFixe())
    {
        const QPoint p = marque->Donne_Position();
        m_pInterface->SetX(std::to_string(p.x()));
        m_pInterface->SetY(std::to_string(p.y()));
        m_pInterface->SetDX("-");
        m_pInterface->SetDY("-");
    }
    ReporteTaille();
}

// The cross starts hidden, so it shows only after the caller, who owns it, makes it visible.
std::unique_ptr<CDibMark> CroixOutil(int icone, CDib* image)
{
    auto croix = std::make_unique<CDibMark>(icone, true, image);
    croix->Affecte_Visible(false);
    croix->Affecte_PointChaud(12, 10);
    return croix;
}
