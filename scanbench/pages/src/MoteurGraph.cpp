/*
 * Draws tables of motor samples, each as a new curve over the earlier ones, with an optional
 * setpoint line. Trace first fixes the axes from Hauteur, then renews the line, then adds the
 * samples. Both the height and the drawing leave out the last sample and multiply by the same
 * scale, so they must change together.
 */
#include "pages/MoteurGraph.h"

#include "graph/GraphModel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace
{

constexpr int MODE_ECHELLE_AUTO = 0x01;

// Twice the setpoint line above 0 (the setpoint taken as unsigned). Where that cannot
// hold what is drawn (no setpoint, an initial PWM of 0, a table above it) it widens to every point.
std::pair<double, double> Hauteur(const std::uint32_t* valeurs, std::size_t nb, int consigne, float echelle)
{
    // A setpoint of 1000 at scale 1 gives 2000, which puts the line at mid-height.
    const double sommet = consigne != CMoteurGraph::SANS_CONSIGNE
                              ? static_cast<double>(static_cast<long long>(
                                    static_cast<double>(static_cast<std::uint32_t>(consigne)) * echelle * 2))
                              : 0;
    double bas = std::min(0.0, sommet);
    double haut = std::max(0.0, sommet);
    const auto tient = [&](double y)
    {
        bas = std::min(bas, std::floor(y));
        haut = std::max(haut, std::ceil(y));
    };
    if (consigne != CMoteurGraph::SANS_CONSIGNE && nb > 0)
        tient(static_cast<double>(consigne) * echelle);
    // Written as j + 1 < nb because nb - 1 would wrap around for an empty table.
    for (std::size_t j = 0; j + 1 < nb; ++j)
        tient(static_cast<double>(valeurs[j]) * echelle);
    return {bas, haut};
}

} // namespace

const std::array<COLORREF, CMoteurGraph::NB_COURBES>& CMoteurGraph::Couleurs()
{
    static const std::array<COLORREF, NB_COURBES> couleurs = {
        0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0x000080, 0x008000,
        0x800000, 0x008080, 0x800080, 0x808000, 0x0000C0, 0x00C000, 0xC00000, 0x00C0C0,
        0xC0C000, 0xC000C0, 0x000040, 0x004000, 0x400000, 0x004040, 0x404000, 0x400040,
        0x0080FF, 0x8000FF, 0x00FF80, 0x80FF00, 0xFF8000, 0xFF0080, 0x80FFFF, 0xFFFF80};
    return couleurs;
}

void CMoteurGraph::Initialise()
{
    m_Graphe.SetAxisFormat("X-Axis", "", 4, 1, TRUE);
    m_Graphe.SetAxisFormat("Y-Axis", "", 4, 0, TRUE);
}

void CMoteurGraph::Trace(const std::uint32_t* valeurs, std::size_t nb, int consigne, float echelle)
{
    const auto [yMin, yMax] = Hauteur(valeurs, nb, consigne, echelle);
    // Automatic scaling must be off, or it would compete with the range set next.
    m_Graphe.SetGraphMode(m_Graphe.GetGraphMode() & ~MODE_ECHELLE_AUTO, TRUE);
    m_Graphe.SetRange(0, static_cast<double>(nb), yMin, yMax, TRUE);
    if (consigne != SANS_CONSIGNE)
    {
        // The old line goes before the new one is added. Without a setpoint, curve 0 is left
        // alone.
        if (m_Graphe.GetCurve(0))
            m_Graphe.RemoveCurve(0, TRUE);
        const std::string titre = "Setpoint = " + std::to_string(consigne);
        const int ligne = m_Graphe.AddCurve(0, titre.c_str(), TRUE, TRUE, FALSE);
        if (ligne >= 0)
            for (std::size_t i = 0; i < nb; ++i)
                m_Graphe.AddPoint(ligne, static_cast<double>(i), static_cast<double>(consigne) * echelle,
                                  TRUE, -1);
    }
    const std::string titre = "Motor graph (" + std::to_string(m_NbTraces) + ")";
    // Colours repeat after NB_COURBES traces, while the number in the title goes on counting.
    const int courbe = m_Graphe.AddCurve(Couleurs()[static_cast<std::size_t>(m_NbTraces) % NB_COURBES],
                                         titre.c_str(), TRUE, TRUE, FALSE);
    if (courbe >= 0)
        for (std::size_t j = 0; j + 1 < nb; ++j)
            m_Graphe.AddPoint(courbe, static_cast<double>(j), static_cast<double>(valeurs[j]) * echelle, TRUE,
                              -1);
    ++m_NbTraces;
}
