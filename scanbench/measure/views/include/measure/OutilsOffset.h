#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"
#include "measure/DibMesureInterface.h"

#include <memory>
#include <string>

class CDib;
class CDibMark;

class CDibMesureHOffsetInterface : public CDibMesureInterface
{
  public:
    virtual void SetOffset(int) {}
};

// How far a black edge lies from the picture's nearer side: one location mark
// placed on the edge; a frame drawn 1.5 % inside the picture's sides.
class CDibMesureHOffset : public CDibMesure
{
  public:
    static constexpr int ICONE_REPERE = 219;

    CDibMesureHOffset(CDib* image, CDibMesureHOffsetInterface* interface);
    ~CDibMesureHOffset() override;

    void Affecte_InterfaceOutil(CDibMesureHOffsetInterface* interface);
    void Reinitialise();
    void Actualise(int etape);
    void Affecte_Repere(int x, int y);
    int Donne_Offset() const { return m_Offset; }
    bool EstPlace() const { return m_bPlace; }
    CDibMark& Donne_Repere() { return *m_Repere; }
    CDibMark& Donne_Cadre() { return *m_Cadre; }

  private:
    CDibMesureHOffsetInterface* m_pOutil;
    std::unique_ptr<CDibMark> m_Repere;
    std::unique_ptr<CDibMark> m_Cadre;
    int m_Offset = 0;
    bool m_bPlace = false;
};

// What a caller of the vertical offset gives it: slot 13.
class CDibMesureVOffsetInterface : public CDibMesureInterface
{
  public:
    // The offset, when it changed.
    virtual void Offset(int) {}
};

// The vertical offset, in steps of 8 pixels, between the middle cross found on
// a scan and its physical position entered by the operator.
class CDibMesureVOffset : public CDibMesure
{
  public:
    CDibMesureVOffset(CDib* image, CDibMesureVOffsetInterface* interface);
    ~CDibMesureVOffset() override;

    void Actualise(int etape);
    // Each followed by Actualise; the measured position is the cross set (step 1).
    void Affecte_PositionAttendue(int position);
    void Affecte_PositionMesuree(int position);
    int Donne_PositionAttendue() const { return m_Attendue; }
    int Donne_PositionMesuree() const { return m_Mesuree; }
    int Donne_Offset() const { return m_Offset; }

  private:
    CDibMesureVOffsetInterface* m_pOutil;
    std::unique_ptr<CDibMark> m_Marque;
    int m_Attendue = 0;
    int m_Mesuree = 0;
    int m_Offset = 0;
    int m_Etape = 0;
};

// Template 204: the picture, one cross button and the offset.
class CDibMesureHOffsetDialog : public CDibMesureDialog, public CDibMesureHOffsetInterface
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 204;
    enum : int
    {
        ID_CROIX = 1584,
        ID_OFFSET = 1596,
        ID_GROUPE = 1595,
        ID_LABEL = 1587,
    };

    CDibMesureHOffsetDialog(CDibMesureHOffset* mesure, QWidget* parent = nullptr);
    ~CDibMesureHOffsetDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;

    void Refresh() override { RefreshView(false); }
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetOffset(int offset) override;

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    CDibMesureHOffset* m_pOffset;
    bool m_bInitialise = false;
};
