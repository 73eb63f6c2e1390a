#pragma once

#include "platform/win_types.h"

#include <span>

class CMeasuresInterface;
class GraphModel;

// What a chart-backed diagnostic display does with a measure: the curve takes
// the vector's name and colour, and value i goes at x = xMin + i of the chart's
// current range, point by point; with autoScaleY the chart fits its Y axis at
// the end. The chart's curve index, -1 (and no point) when it has no free slot.
int AjouteCourbeMesure(GraphModel& chart, const char* nom, std::span<const double> valeurs, COLORREF couleur,
                       bool autoScaleY);

// Every curve slot of the chart emptied, then the display's own SetRange
// with (0, 1, 0, 1023).
void EffaceCourbesMesure(GraphModel& chart, CMeasuresInterface& affichage);
