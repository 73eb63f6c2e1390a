#pragma once

#include "measure/DibMesure.h"
#include "measure/DibMesureDialog.h"

#include "platform/win_types.h"

#include <memory>

class CColorButton;
class CDib;
class CFilterEdit;
class QCheckBox;
class QSlider;

// Two scans of one test film, without and with the ASPK defect removal,
// blended by a step from 0 (without) to 8 (with).
class CDibMesureAspkMerge : public CDibMesure
{
  public:
    CDibMesureAspkMerge(CDib* premiere, CDib* seconde, CDibMesureInterface* interface);
    ~CDibMesureAspkMerge() override;

    CDib* Donne_pDib() override { return m_Melange.get(); }
    void Merge();
    void Affecte_Pas(int pas);
    int Donne_Pas() const { return m_Pas; }

  private:
    CDib* m_pPremiere;
    CDib* m_pSeconde;
    std::unique_ptr<CDib> m_Melange;
    int m_Pas = 4;
};

// Template 231: the blend with its slider, applied once each move of the thumb ends.
class CDibMesureAspkMergeDialog : public CDibMesureDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 231;
    enum : int
    {
        ID_POURCENT = 1438,
        ID_CURSEUR = 1501,
    };

    CDibMesureAspkMergeDialog(CDibMesureAspkMerge* mesure, QWidget* parent = nullptr);
    ~CDibMesureAspkMergeDialog() override;

    bool OnInitDialog() override;
    // The thumb moved (a drag let go): its step applied.
    void OnCurseurDeplace();
    QSlider* Donne_Curseur() const { return m_pCurseur; }

  private:
    void AffichePourcent();

    CDibMesureAspkMerge* m_pAspk;
    QSlider* m_pCurseur;
};

// A black and white mask coloured with a target colour and blended over an
// RGB picture, its white part transparent when asked. White is the mask's
// transparent colour, so a target is never white.
class CDibMesureAspkMergeRGBIR : public CDibMesure
{
  public:
    static constexpr COLORREF BLANC = 0xFFFFFF;
    static constexpr COLORREF PRESQUE_BLANC = 0xFEFEFE;

    CDibMesureAspkMergeRGBIR(CDib* rgb, bool possedeRgb, CDib* masque, bool possedeMasque,
                             CDibMesureInterface* interface);
    ~CDibMesureAspkMergeRGBIR() override;

    CDib* Donne_pDib() override { return m_Melange.get(); }
    void Merge();
    void Affecte_Pas(int pas);
    int Donne_Pas() const { return m_Pas; }
    void Affecte_Couleur(COLORREF couleur);
    COLORREF Donne_CouleurCible() const { return m_Cible; }
    // Does not blend again.
    void Affecte_Transparence(bool transparence) { m_bTransparence = transparence; }
    bool Donne_Transparence() const { return m_bTransparence; }
    CDib* Donne_Masque() const { return m_pMasque; }

    static COLORREF SansBlanc(COLORREF couleur) { return couleur == BLANC ? PRESQUE_BLANC : couleur; }

  private:
    CDib* m_pRgb;
    CDib* m_pMasque;
    std::unique_ptr<CDib> m_MasquePossede;
    std::unique_ptr<CDib> m_Melange;
    bool m_bTransparence = false;
    int m_Pas = 4;
    COLORREF m_Cible = 0;
    COLORREF m_Precedente = 0;
};

// Template 284: the blend's slider, the transparency box and the target colour
// taken from the picture, a colour dialog, three typed values or its inverse.
class CDibMesureAspkMergeRGBIRDialog : public CDibMesureDialog
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 284;
    enum : int
    {
        ID_POURCENT = 1821,
        ID_CURSEUR = 1820,
        ID_NUANCIER = 1824,
        ID_PIPETTE = 1825,
        ID_INVERSE = 1700,
        ID_TRANSPARENCE = 1834,
    };

    CDibMesureAspkMergeRGBIRDialog(CDibMesureAspkMergeRGBIR* mesure, QWidget* parent = nullptr);
    ~CDibMesureAspkMergeRGBIRDialog() override;

    bool OnInitDialog() override;
    void OnCurseurDeplace();
    void OnPipette();
    // Opens the colour dialog on the target and applies what it returns.
    void OnNuancier();
    // The colour the dialog returned (the target when it was cancelled).
    void AppliqueCouleurChoisie(COLORREF couleur);
    void OnInverse();
    void OnTransparence();
    void OnCouleurTapee();

    COLORREF Donne_Cible() const { return m_Cible; }
    QSlider* Donne_Curseur() const { return m_pCurseur; }
    QCheckBox* Donne_CaseTransparence() const { return m_pTransparence; }

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    void AffichePourcent();
    // The target shown in the swatch and handed to the model.
    void Applique(COLORREF couleur);
    void AfficheValeurs(COLORREF couleur);

    CDibMesureAspkMergeRGBIR* m_pRgbIr;
    QSlider* m_pCurseur;
    CFilterEdit* m_pValeurs[3];
    CColorButton* m_pNuancier;
    QCheckBox* m_pTransparence;
    COLORREF m_Cible = 0;
};
