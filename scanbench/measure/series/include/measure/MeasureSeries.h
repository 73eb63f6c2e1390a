#pragma once

#include "measure/MeasureVector.h"
#include "shell/SmartString.h"

#include "platform/win_types.h"

#include <array>
#include <string>

class CMeasuresInterface;

// The position history list a series fills: checkable lines in order.
class IListeSerie
{
  public:
    virtual void Vide() = 0;
    virtual void AjouteLigne(const std::string& texte) = 0;
    virtual void CocheLigne(int index, bool coche) = 0;
    // Selects the line and scrolls it to the top of the list.
    virtual void SelectionneEnHaut(int index) = 0;

  protected:
    ~IListeSerie() = default;
};

// The one-line text a series writes a line into.
class ITexteSerie
{
  public:
    virtual void Affecte_Texte(const std::string& texte) = 0;

  protected:
    ~ITexteSerie() = default;
};

// The measures of an adjustment repeated position by position while a screw is
// turned: the labels of the positions separated by ";", one measure each, a
// trend joining the positions measured so far (from index 0) and the last
// measure alone. The middle position is the reference.
class CMeasureSeries : public CSmartString
{
  public:
    static constexpr COLORREF COULEUR_MESURES = 0x00C000;
    static constexpr COLORREF COULEUR_TENDANCE = 0xFF0000;
    static constexpr COLORREF COULEUR_DERNIERE = 0x0000FF;

    CMeasureSeries(const char* libelles, bool autoscale);
    CMeasureSeries(const CMeasureSeries&) = delete;
    CMeasureSeries& operator=(const CMeasureSeries&) = delete;
    ~CMeasureSeries() override;

    // Labels, count, values all 0 and the current index the middle one.
    void Parse(const char* libelles);
    void SetCount(int n);
    void Reset();
    // An index outside the series stores nothing and keeps the current index.
    virtual void SetMeasure(int index, double valeur);
    // Nothing for a null display.
    virtual void Plot(CMeasuresInterface* affichage) const;
    void FillListBox(IListeSerie* liste) const;
    // Line i is checked when its measure, truncated to an integer, is not 0.
    void SetChecks(IListeSerie* liste) const;
    // "label [measure]" with two decimals; empty outside the series.
    std::string Donne_LibelleLigne(int index) const;
    void ShowLine(int index, ITexteSerie* fenetre) const;

    int Donne_IndexCourant() const { return m_IndexCourant; }
    // The position a loaded result places the series on; an index outside the series changes nothing.
    void Affecte_IndexCourant(int index);
    // The current position's offset from the reference, in screw turns of 8 steps.
    double Donne_DecalageCourant() const;
    int Donne_Nombre() const { return m_Nombre; }
    bool EstAutoscale() const { return m_bAutoscale; }
    double Donne_Mesure(int index) const { return m_Mesures.Donne_Valeur(index); }
    const CMeasureVector& Donne_Mesures() const { return m_Mesures; }
    const CMeasureVector& Donne_Tendance() const { return m_Tendance; }
    const CMeasureVector& Donne_Derniere() const { return m_Derniere; }

  protected:
    using Noms = std::array<const char*, 3>;

    // A variant names its three vectors.
    CMeasureSeries(const char* libelles, bool autoscale, const Noms& noms);
    // Keeps the measure at a valid index, makes it current and draws the trend again.
    bool StockeMesure(int index, double valeur);
    void PlotRange(CMeasuresInterface& affichage) const;
    CMeasureVector& Vecteur(int i);

  private:
    Noms m_Noms;
    CMeasureVector m_Mesures;
    CMeasureVector m_Tendance;
    CMeasureVector m_Derniere;
    int m_Nombre = 0;
    bool m_bAutoscale;
    int m_IndexCourant = 0;
};

// Two curves, measures and trend, in colours of their own.
class CMeasureSeriesColored : public CMeasureSeries
{
  public:
    static constexpr COLORREF COULEUR_MESURES_DEFAUT = 0xFF0000;
    static constexpr COLORREF COULEUR_TENDANCE_DEFAUT = 0x00FF00;

    CMeasureSeriesColored(const char* libelles, bool autoscale);

    // The measure and the trend only: no last measure.
    void SetMeasure(int index, double valeur) override;
    void Plot(CMeasuresInterface* affichage) const override;
    // Curve 0 the measures, 1 the trend; others ignored.
    void Affecte_CouleurCourbe(int courbe, COLORREF couleur);
    // Curve 0 to 2: the measures, the trend, the last measure.
    void Affecte_NomCourbe(int courbe, const std::string& nom);
    COLORREF Donne_CouleurCourbe(int courbe) const;

  private:
    COLORREF m_CouleurMesures = COULEUR_MESURES_DEFAUT;
    COLORREF m_CouleurTendance = COULEUR_TENDANCE_DEFAUT;
};

// The lens series: its measures are sharpness figures.
class CMeasureSeriesSharp : public CMeasureSeries
{
  public:
    CMeasureSeriesSharp(const char* libelles, bool autoscale);
};
