/*
 * Declares the painters behind the named charts, all with one signature so that a table can hold
 * them as plain function pointers. Paint fills in the defaults and checks the ranges before it
 * calls one; a direct call gets neither. They return nothing, so the caller tests the chart's
 * picture afterwards.
 */
#pragma once
// The charts' painters; each reads its options (defaults already filled in).

#include "testcharts/TestCharts.h"

namespace testcharts::scenes
{

void Coordinates(const Options& o, Chart& chart);
void GreyWedge(const Options& o, Chart& chart);
void ColourWedge(const Options& o, Chart& chart);
void StepEdge(const Options& o, Chart& chart);
void SlantedEdge(const Options& o, Chart& chart);
void BarPattern(const Options& o, Chart& chart);
void Cross(const Options& o, Chart& chart);
void BorderedFrame(const Options& o, Chart& chart);
void LedCcd(const Options& o, Chart& chart);
void PrescanScan(const Options& o, Chart& chart);
void ApsPerforation(const Options& o, Chart& chart);
void BorderCrosses(const Options& o, Chart& chart);
void SharpnessZones(const Options& o, Chart& chart);
void DxArea(const Options& o, Chart& chart);
void WhiteEdge120(const Options& o, Chart& chart);
void AspkDust(const Options& o, Chart& chart);
void FocusStep(const Options& o, Chart& chart);

} // namespace testcharts::scenes
