#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureInterface.h"

#include <memory>

class CDib;
class CDibMark;

class CDibMesureBlackEdgeInterface : public CDibMesureInterface
{
  public:
    virtual void SetTop(int) {}
    virtual void SetRight(int) {}
    virtual void SetBottom(int) {}
    virtual void SetLeft(int) {}
};

// The black borders a film carrier leaves around a scan: one cross on each
// visible border, each kept in its outer quarter when placed, and the widths.
class CDibMesureBlackEdge : public CDibMesure
{
  public:
    static constexpr const char* INSTRUCTION = "Put a cross on each visible black border's image (if any).";

    CDibMesureBlackEdge(CDib* image, bool possedeImage, CPoint haut, CPoint droite, CPoint bas, CPoint gauche,
                        CDibMesureBlackEdgeInterface* interface);
    ~CDibMesureBlackEdge() override;

    void Reset();
    void UpdateResults();
    void PlaceTop(int x, int y);
    void PlaceRight(int x, int y);
    void PlaceBottom(int x, int y);
    void PlaceLeft(int x, int y);
    int Donne_BordHaut() const;
    int Donne_BordDroit() const;
    int Donne_BordBas() const;
    int Donne_BordGauche() const;
    int Donne_Etat() const { return m_Etat; }
    void Affecte_InterfaceBord(CDibMesureBlackEdgeInterface* interface);
    // The photo the borders were measured on.
    void Affecte_IndexPhoto(int index) { m_IndexPhoto = index; }
    int Donne_IndexPhoto() const { return m_IndexPhoto; }
    // 0 top, 1 right, 2 bottom, 3 left.
    CDibMark& Donne_Croix(int i) { return *m_Croix[static_cast<std::size_t>(i)]; }

  private:
    void Place(int i, int x, int y);

    CDibMesureBlackEdgeInterface* m_pOutil;
    std::unique_ptr<CDibMark> m_Croix[4];
    int m_Etat = 0;
    int m_QuartLargeur;
    int m_QuartHauteur;
    int m_IndexPhoto = 0;
};
