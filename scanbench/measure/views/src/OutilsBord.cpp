#include "measure/OutilsBord.h"

#include "shell/DibMark.h"

#include <algorithm>
#include <cstdlib>

namespace
{

std::unique_ptr<CDibMark> Croix(int icone, CDib* image, CPoint position)
{
    auto croix = std::make_unique<CDibMark>(icone, true, image);
    croix->Affecte_Visible(false);
    croix->Affecte_PointChaud(12, 10);
    croix->Affecte_Position(position.x, position.y);
    return croix;
}

} // namespace

CDibMesureBlackEdge::CDibMesureBlackEdge(CDib* image, bool possedeImage, CPoint haut, CPoint droite,
                                         CPoint bas, CPoint gauche, CDibMesureBlackEdgeInterface* interface)
    : CDibMesure(image, possedeImage, interface),
      m_pOutil(interface), m_Croix{Croix(219, image, haut), Croix(218, image, droite), Croix(215, image, bas),
                                   Croix(221, image, gauche)},
      m_QuartLargeur(Donne_Largeur() / 4), m_QuartHauteur(Donne_Hauteur() / 4)
{
    for (const auto& croix : m_Croix)
        m_vMarques.push_back(croix.get());
    Reset();
}

CDibMesureBlackEdge::~CDibMesureBlackEdge() = default;

void CDibMesureBlackEdge::Affecte_InterfaceBord(CDibMesureBlackEdgeInterface* interface)
{
    m_pOutil = interface;
    Affecte_Interface(interface);
}

void CDibMesureBlackEdge::Reset()
{
    m_Etat = 0;
    UpdateResults();
}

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

void CDibMesureBlackEdge::Place(int i, int x, int y)
{
    m_Croix[static_cast<std::size_t>(i)]->Affecte_Position(x, y);
    m_Etat = i + 1;
    UpdateResults();
}

void CDibMesureBlackEdge::PlaceTop(int x, int y)
{
    Place(0, x, std::max(std::min(y, m_QuartHauteur), 0));
}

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
