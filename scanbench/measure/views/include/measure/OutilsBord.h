/*
 * Pairs a model that holds four crosses, one per image border, with the page that shows the border
 * widths as text. The page is both a tool dialog and the interface a border model reports to, so
 * one object can serve as the model's view and its listener. The operator's choice of border is
 * kept in the page, while the crosses and the placing state stay in the model.
 */
#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"
#include "measure/DibMesureInterface.h"

#include <memory>

class CDib;
class CDibMark;

// Widths travel as integers here, unlike the ready texts of the base interface; the page turns
// them into text.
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
    // The base's Affecte_Interface sets only the base's own pointer and leaves m_pOutil as it was.
    void Affecte_InterfaceBord(CDibMesureBlackEdgeInterface* interface);
    // The photo the borders were measured on.
    void Affecte_IndexPhoto(int index) { m_IndexPhoto = index; }
    int Donne_IndexPhoto() const { return m_IndexPhoto; }
    // 0 top, 1 right, 2 bottom, 3 left.
    CDibMark& Donne_Croix(int i) { return *m_Croix[static_cast<std::size_t>(i)]; }

  private:
    void Place(int i, int x, int y);

    CDibMesureBlackEdgeInterface* m_pOutil;
    // Owned here, whereas the base's m_vMarques holds plain pointers and frees nothing.
    std::unique_ptr<CDibMark> m_Croix[4];
    int m_Etat = 0;
    // Neither quarter has an initial value here, so the constructor must set both before a cross
    // is placed.
    int m_QuartLargeur;
    int m_QuartHauteur;
    int m_IndexPhoto = 0;
};

// Template 230: the image tool page with a cross button per border and the
// borders' widths.
class CDibMesureBlackEdgeDialog : public CDibMesureDibToolDialog, public CDibMesureBlackEdgeInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 230;
    enum : int
    {
        // The ids are not consecutive (1585 is followed by 1588), so a border's button cannot be
        // computed from its number.
        ID_CROIX_HAUT = 1584,
        ID_CROIX_DROITE = 1585,
        ID_CROIX_BAS = 1588,
        ID_CROIX_GAUCHE = 1589,
        ID_HAUT = 1678,
        ID_DROITE = 1419,
        ID_BAS = 1420,
        ID_GAUCHE = 1421,
    };

    CDibMesureBlackEdgeDialog(CDibMesureBlackEdge* mesure, QWidget* parent = nullptr);
    ~CDibMesureBlackEdgeDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    // Refused until the page is initialised.
    bool OnQueryCancel() override { return m_bInitialise; }
    // 1 top, 2 right, 3 bottom, 4 left: the border the next click places.
    void ChoisitBord(int bord);
    int Donne_Bord() const { return m_Bord; }

    // CDibMesureInterface is inherited twice, through the dialog and through the border interface.
    // Overriding each report here serves both copies; without it, a call through the border
    // interface would end in the empty default.
    void Refresh() override { RefreshView(false); }
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetR(const std::string& texte) override { CDibMesureDialog::SetR(texte); }
    void SetG(const std::string& texte) override { CDibMesureDialog::SetG(texte); }
    void SetB(const std::string& texte) override { CDibMesureDialog::SetB(texte); }
    void SetX(const std::string& texte) override { CDibMesureDialog::SetX(texte); }
    void SetY(const std::string& texte) override { CDibMesureDialog::SetY(texte); }
    void SetDX(const std::string& texte) override { CDibMesureDialog::SetDX(texte); }
    void SetDY(const std::string& texte) override { CDibMesureDialog::SetDY(texte); }
    void SetTop(int bord) override { Texte(ID_HAUT, std::to_string(bord)); }
    void SetRight(int bord) override { Texte(ID_DROITE, std::to_string(bord)); }
    void SetBottom(int bord) override { Texte(ID_BAS, std::to_string(bord)); }
    void SetLeft(int bord) override { Texte(ID_GAUCHE, std::to_string(bord)); }

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    CDibMesureBlackEdge* m_pBord;
    bool m_bInitialise = false;
    // 0 while no border is chosen, else one more than the cross index: right is 2 here but cross 1
    // in the model.
    int m_Bord = 0;
};
