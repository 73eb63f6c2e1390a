#pragma once

#include "measure/HistoriquePositions.h"
#include "measure/OutilsNettete.h"
#include "measure/PagesDecalage.h"

#include "shell/MesuresSheet.h"

class QLabel;
class QLineEdit;

// Template 229: two crosses on the top and bottom edges of the DX code give
// their offsets; the DX interface height; the history of both series. The page
// closes only once both crosses are placed and the height is not 0, storing the
// offsets at the history index.
class CDibMesureCodeBarLensDialog : public CDibMesurePageVuePropre,
                                    public CDibMesureCodeBarLensInterface,
                                    public IPageMesureDiagnostic
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 229;
    static constexpr int BITMAP_EXEMPLE = 226;
    static constexpr double HAUTEUR_DEFAUT = 0.8;
    enum : int
    {
        ID_CROIX_HAUT = 1584,
        ID_CROIX_BAS = 1585,
        ID_LIBELLE_HAUT = 1587,
        ID_LIBELLE_BAS = 1586,
        ID_OFFSET_HAUT = 1675,
        ID_OFFSET_BAS = 1419,
        ID_HAUTEUR = 1420,
        ID_EXEMPLE = 1672,
    };
    // The cross the next click places.
    enum : int
    {
        CROIX_AUCUNE = 0,
        CROIX_BAS = 1,
        CROIX_HAUT = 2,
    };
    static constexpr SIdsHistorique IDS_HISTORIQUE = {1625, 1620, 1601, 1617, 1603, 1618, 1619};

    CDibMesureCodeBarLensDialog(CDibMesureCodeBarLens* mesure, QWidget* parent = nullptr);
    ~CDibMesureCodeBarLensDialog() override;

    bool OnInitDialog() override;
    bool OnQueryCancel() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    // The zoom and pan buttons stay where they are.
    void MoveButtons(int, int) override {}

    void SetSeries(CMeasureSeriesColored* bas, CMeasureSeriesColored* haut);
    void Affecte_HauteurDX(double hauteur);
    double Donne_HauteurDX() const { return m_HauteurDX; }
    void ChoisitCroix(int croix);
    int Donne_CroixChoisie() const { return m_Croix; }
    void OnHauteurQuittee();

    void Affecte_DiagnosticCodeBarLens(CMeasureSeriesColored* bas, CMeasureSeriesColored* haut,
                                       unsigned char) override
    {
        SetSeries(bas, haut);
    }
    void Affecte_FocaleCodeBarLens(double hauteur) override { Affecte_HauteurDX(hauteur); }

    void Refresh() override { RefreshView(false); }
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetTopOffset(int offset) override;
    void SetBottomOffset(int offset) override;
    void ShowTopCross(bool visible) override;
    void ShowBottomCross(bool visible) override;

    CHistoriquePositions& Donne_Historique() { return *m_pHistorique; }

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    CDibMesureCodeBarLens* m_pCodeBar;
    CHistoriquePositions* m_pHistorique;
    QLineEdit* m_pHauteur;
    QLabel* m_pLibelleHaut = nullptr;
    QLabel* m_pLibelleBas = nullptr;
    CMeasureSeriesColored* m_pHaut = nullptr;
    CMeasureSeriesColored* m_pBas = nullptr;
    double m_HauteurDX = HAUTEUR_DEFAUT;
    int m_Croix = CROIX_AUCUNE;
    bool m_bInitialise = false;
};

// Template 227: a location mark on the start of a 120 frame's white edge gives
// its offset; beside it the three zones' sharpness figures and the position
// history. Closing stores the middle figure at the history index.
class CDibMesureWhiteEdgeDialog : public CDibMesurePageVuePropre,
                                  public CDibMesureWhiteEdgeInterface,
                                  public IPageMesureDiagnostic
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 227;
    enum : int
    {
        ID_CROIX = 1584,
        ID_LIBELLE_CROIX = 1587,
        ID_OFFSET = 1418,
        ID_HAUT = 1612,
        ID_MILIEU = 1613,
        ID_BAS = 1614,
        ID_MOYENNE = 1615,
    };
    static constexpr SIdsHistorique IDS_HISTORIQUE = {1625, 1620, 1601, 1617, 1603, 1618, 1619};

    CDibMesureWhiteEdgeDialog(CDibMesureWhiteEdge* mesure, QWidget* parent = nullptr);
    ~CDibMesureWhiteEdgeDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    // The zoom and pan buttons move with the right-hand controls and down with the sheet.
    void MoveButtons(int, int) override {}

    void SetSeries(CMeasureSeries* serie, bool historique);
    // The next click places the location mark.
    void ChoisitRepere();
    bool EstRepereChoisi() const { return m_bRepere; }
    virtual void ShowFirstCross(bool visible);
    virtual void AfficheValeurs();

    void Affecte_DiagnosticSharp(CMeasureSeries* serie, int historique) override
    {
        SetSeries(serie, historique != 0);
    }

    void Refresh() override { RefreshView(false); }
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetOffset(int offset) override;

    CHistoriquePositions& Donne_Historique() { return *m_pHistorique; }

  protected:
    void AvisVue(unsigned message, quintptr wParam, qintptr lParam) override;

  private:
    CDibMesureWhiteEdge* m_pBord;
    CHistoriquePositions* m_pHistorique;
    QLabel* m_pLibelleCroix = nullptr;
    bool m_bRepere = false;
    bool m_bInitialise = false;
};
