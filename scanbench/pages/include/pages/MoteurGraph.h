#pragma once

#include "platform/win_types.h"

#include <array>
#include <cstddef>
#include <cstdint>

class GraphModel;

// The motor page's chart: each table read goes in as a new curve in the next
// colour, with a horizontal line at the setpoint, so that readings compare.
class CMoteurGraph
{
  public:
    static constexpr int NB_COURBES = 32;
    static constexpr int SANS_CONSIGNE = -1;
    static const std::array<COLORREF, NB_COURBES>& Couleurs();

    // The chart is the caller's (the window on screen, a model in tests).
    explicit CMoteurGraph(GraphModel& graphe) : m_Graphe(graphe) {}

    // Names the axes.
    void Initialise();
    // The values times scale, but the last; the setpoint line, SANS_CONSIGNE for none.
    void Trace(const std::uint32_t* valeurs, std::size_t nb, int consigne, float echelle);
    int Donne_NbTraces() const { return m_NbTraces; }

  private:
    GraphModel& m_Graphe;
    int m_NbTraces = 0;
};
