/*
 * Splits a ";"-separated label string into positions and keeps three parallel vectors for them:
 * the measures, a trend derived from the measures, and the last measure alone. A new measure goes
 * through StockeMesure, which moves the current index and rebuilds the trend. The plotting and
 * list methods then read this state without changing it. Parse sets the label count that bounds
 * the lines and sizes the vectors, so parsing again discards earlier measures.
 */
#include "measure/MeasureSeries.h"

#include "shell/DiagnosticInterface.h"

#include "toolbase/TexteNombre.h"

#include <climits>

namespace
{

constexpr const char* SEPARATEUR = ";";

} // namespace

CMeasureSeries::CMeasureSeries(const char* libelles, bool autoscale)
    : CMeasureSeries(libelles, autoscale, {"Measures", "Tendance", "Last"})
{
}

// The names are kept as bare pointers and read again at each Parse, so they must outlive the
// series; the variants here pass string literals.
CMeasureSeries::CMeasureSeries(const char* libelles, bool autoscale, const Noms& noms)
    : m_Noms(noms), m_bAutoscale(autoscale)
{
    Parse(libelles);
}

CMeasureSeries::~CMeasureSeries() = default;

void CMeasureSeries::Parse(const char* libelles)
{
    // The text comes first because CountTokens reads it. The base operator is named explicitly
    // since this class's own deleted assignment hides it.
    CSmartString::operator=(std::string(libelles ? libelles : ""));
    m_Nombre = CountTokens(SEPARATEUR);
    SetCount(m_Nombre);
    m_IndexCourant = m_Nombre / 2;
    // Names are applied again here, so a later Parse replaces those set through Affecte_NomCourbe.
    for (int i = 0; i < 3; ++i)
        Vecteur(i).Affecte_Nom(m_Noms[static_cast<std::size_t>(i)]);
}

CMeasureVector& CMeasureSeries::Vecteur(int i)
{
    return i == 0 ? m_Mesures : i == 1 ? m_Tendance : m_Derniere;
}

void CMeasureSeries::SetCount(int n)
{
    for (int i = 0; i < 3; ++i)
        Vecteur(i).SetSize(n);
    Reset();
}

void CMeasureSeries::Reset()
{
    for (int i = 0; i < 3; ++i)
        Vecteur(i).Fill(0.0);
}

bool CMeasureSeries::StockeMesure(int index, double valeur)
{
    // The index becomes the current one even outside the series, where no value is stored.
    m_IndexCourant = index;
    // The second limit matters when SetCount has made the vectors shorter than the label count.
    if (index < 0 || index >= m_Nombre || index >= m_Mesures.Donne_Nombre())
        return false;
    m_Mesures.SetValue(index, valeur);
    // The trend restarts from the raw measures, so values interpolated earlier are never taken for
    // measured ones.
    m_Tendance = m_Mesures;
    m_Tendance.InterpolateGaps();
    return true;
}

void CMeasureSeries::SetMeasure(int index, double valeur)
{
    const bool stockee = StockeMesure(index, valeur);
    // Clearing before the range result is used leaves all zeros after an index outside the series.
    m_Derniere.Fill(0.0);
    if (stockee)
        m_Derniere.SetValue(index, valeur);
}

void CMeasureSeries::PlotRange(CMeasuresInterface& affichage) const
{
    if (m_bAutoscale)
        affichage.SetRange(0, m_Nombre - 1, 0, m_Mesures.Donne_Maximum());
}

void CMeasureSeries::Plot(CMeasuresInterface* affichage) const
{
    if (!affichage)
        return;
    PlotRange(*affichage);
    affichage->AddCurve(&m_Mesures, COULEUR_MESURES, false);
    affichage->AddCurve(&m_Tendance, COULEUR_TENDANCE, false);
    affichage->AddCurve(&m_Derniere, COULEUR_DERNIERE, false);
}

void CMeasureSeries::FillListBox(IListeSerie* liste) const
{
    if (!liste)
        return;
    liste->Vide();
    for (int i = 0; i < m_Nombre; ++i)
        liste->AjouteLigne(Donne_LibelleLigne(i));
    // Checks address lines by index, so the lines must exist first.
    SetChecks(liste);
    liste->SelectionneEnHaut(m_IndexCourant);
}

void CMeasureSeries::SetChecks(IListeSerie* liste) const
{
    if (!liste)
        return;
    // Truncation goes toward zero: -0.9 leaves the line unchecked, -1.2 checks it.
    for (int i = 0; i < m_Nombre; ++i)
        liste->CocheLigne(i, texte_nombre::Tronque(Donne_Mesure(i), INT_MIN, INT_MAX) != 0);
}

std::string CMeasureSeries::Donne_LibelleLigne(int index) const
{
    if (index < 0 || index >= m_Nombre)
        return {};
    return Donne_Token(index) + " [" + texte_nombre::FormatFixe(Donne_Mesure(index), 2, 2) + "]";
}

void CMeasureSeries::ShowLine(int index, ITexteSerie* fenetre) const
{
    if (fenetre)
        fenetre->Affecte_Texte(Donne_LibelleLigne(index));
}

void CMeasureSeries::Affecte_IndexCourant(int index)
{
    if (index >= 0 && index < m_Nombre)
        m_IndexCourant = index;
}

double CMeasureSeries::Donne_DecalageCourant() const
{
    // The halving is an integer division, as in Parse: with 33 positions, index 20 gives (20 - 16)
    // / 8.0 = 0.5.
    return (m_IndexCourant - m_Nombre / 2) / 8.0;
}

CMeasureSeriesColored::CMeasureSeriesColored(const char* libelles, bool autoscale)
    : CMeasureSeries(libelles, autoscale, {"Measures", "Tendance", ""})
{
}

void CMeasureSeriesColored::SetMeasure(int index, double valeur)
{
    StockeMesure(index, valeur);
}

void CMeasureSeriesColored::Plot(CMeasuresInterface* affichage) const
{
    if (!affichage)
        return;
    PlotRange(*affichage);
    affichage->AddCurve(&Donne_Mesures(), m_CouleurMesures, false);
    affichage->AddCurve(&Donne_Tendance(), m_CouleurTendance, false);
}

void CMeasureSeriesColored::Affecte_CouleurCourbe(int courbe, COLORREF couleur)
{
    if (courbe == 0)
        m_CouleurMesures = couleur;
    else if (courbe == 1)
        m_CouleurTendance = couleur;
}

COLORREF CMeasureSeriesColored::Donne_CouleurCourbe(int courbe) const
{
    return courbe == 0 ? m_CouleurMesures : m_CouleurTendance;
}

void CMeasureSeriesColored::Affecte_NomCourbe(int courbe, const std::string& nom)
{
    // Vecteur maps any index but 0 and 1 to the last measure, so without this test index 3 would
    // rename that vector.
    if (courbe >= 0 && courbe < 3)
        Vecteur(courbe).Affecte_Nom(nom);
}

CMeasureSeriesSharp::CMeasureSeriesSharp(const char* libelles, bool autoscale)
    : CMeasureSeries(libelles, autoscale, {"Sharp", "Tendance", "Last"})
{
}
