#pragma once

#include "measure/DibMesureDialog.h"
#include "measure/HistoriquePositions.h"
#include "measure/OutilsNettete.h"

#include "shell/MesuresSheet.h"

class CFilterEdit;
class QLineEdit;

// Template 202: the scanned sharpness target with its zones, the three
// figures and their mean, the sharpness to reach, and the lens position
// history. Closing stores the middle figure in the series at the history index.
class CDibMesureSharpDialog : public CDibMesureDialog, public IPageMesureDiagnostic
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 202;
    enum : int
    {
        ID_HAUT = 1439,
        ID_MILIEU = 1442,
        ID_BAS = 1440,
        ID_MOYENNE = 1444,
        ID_MAX = 1445,
        ID_LIBELLE_HAUT = 1592,
        ID_LIBELLE_MILIEU = 1595,
        ID_LIBELLE_BAS = 1593,
        ID_LIBELLE_MOYENNE = 1597,
        ID_LIBELLE_MAX = 1598,
        ID_GROUPE_IMAGE = 1648,
    };
    static constexpr SIdsHistorique IDS_HISTORIQUE = {1647, 1610, 1645, 1447, 1646, 1609, 1448};

    CDibMesureSharpDialog(CDibMesureSharp* mesure, QWidget* parent = nullptr);
    ~CDibMesureSharpDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    // The buttons follow the history on the right.
    void MoveButtons(int dx, int dy) override;

    void SetSeries(CMeasureSeries* serie, bool historique);
    // True: the Top and Bottom figures, false: the Middle one.
    void Affecte_ModeHautBas(bool hautBas);
    // The sharpness to reach typed into its box.
    void OnMaxSaisi();

    void Affecte_DiagnosticSharp(CMeasureSeries* serie, int historique) override
    {
        SetSeries(serie, historique != 0);
    }
    void Affecte_OptionSharp(unsigned char option) override { Affecte_ModeHautBas(option != 0); }

    CHistoriquePositions& Donne_Historique() { return *m_pHistorique; }
    double Donne_MaxPage() const { return m_Max; }

  private:
    void MontreZones();

    CHistoriquePositions* m_pHistorique;
    QLineEdit* m_pMax;
    bool m_bHautBas = false;
    bool m_bInitialise = false;
    double m_Max;
    CDibMesureSharp* m_pSharp;
};

// Template 220: the middle zone's sharpness against the minimum to reach, the
// distance measured between the reference crosses, the expected one and their
// ratio, and the position history.
class CDibMesureCoefGSharpDialog : public CDibMesureDialog,
                                   public CDibMesureCoefGSharpInterface,
                                   public IPageMesureDiagnostic
{
    Q_OBJECT

  public:
    static constexpr unsigned MODELE = 220;
    enum : int
    {
        ID_MESUREE = 1443,
        ID_ATTENDUE = 1622,
        ID_RATIO = 1446,
        ID_HAUT = 1612,
        ID_MILIEU = 1613,
        ID_BAS = 1614,
        ID_MOYENNE = 1615,
        ID_MIN = 1616,
        ID_LIBELLE_MIN = 1621,
    };
    static constexpr SIdsHistorique IDS_HISTORIQUE = {1625, 1620, 1601, 1617, 1603, 1618, 1619};

    CDibMesureCoefGSharpDialog(CDibMesureCoefGSharp* mesure, QWidget* parent = nullptr);
    ~CDibMesureCoefGSharpDialog() override;

    bool OnInitDialog() override;
    void OnSheetSize(unsigned type, int largeur, int hauteur) override;
    // The zoom and pan buttons stay where they are.
    void MoveButtons(int, int) override {}

    void SetSeries(CMeasureSeries* serie, bool historique);
    void OnAttendueQuittee(int id);
    void OnMinSaisi();

    void Affecte_DiagnosticCoefGSharp(CMeasureSeries* serie, int historique) override
    {
        SetSeries(serie, historique != 0);
    }

    void Refresh() override { RefreshView(false); }
    void SetInstructions(const std::string& texte) override { CDibMesureDialog::SetInstructions(texte); }
    void SetCoefG(double coefficient) override;
    void SetMeasuredDistance(double distance) override;
    void SetExpectedDistance(double distance) override;

    CHistoriquePositions& Donne_Historique() { return *m_pHistorique; }
    int Donne_MinimumAtteindre() const { return m_nMinimum; }

  private:
    CHistoriquePositions* m_pHistorique;
    CFilterEdit* m_pAttendue;
    QLineEdit* m_pMin;
    bool m_bInitialise = false;
    int m_nMinimum;
    CDibMesureCoefGSharp* m_pCoefG;
};
