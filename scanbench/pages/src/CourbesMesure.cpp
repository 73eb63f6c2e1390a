/*
 * Adds a series of measurements to a chart as a curve, and clears the chart again. Points start at
 * the left edge of the current range and advance by 1, so with xMin 10 three values land at 10, 11
 * and 12.
 */
#include "pages/CourbesMesure.h"

#include "shell/DiagnosticInterface.h"

#include "graph/GraphModel.h"

int AjouteCourbeMesure(GraphModel& chart, const char* nom, std::span<const double> valeurs, COLORREF couleur,
                       bool autoScaleY)
{
    double xMin = 0.0, xMax = 0.0, yMin = 0.0, yMax = 0.0;
    chart.GetRange(&xMin, &xMax, &yMin, &yMax);
    const int courbe = chart.AddCurve(couleur, nom ? nom : "", TRUE, TRUE, FALSE);
    if (courbe < 0)
        return -1;
    for (std::size_t i = 0; i < valeurs.size(); ++i)
        chart.AddPoint(courbe, xMin + static_cast<double>(i), valeurs[i], TRUE, -1);
    if (autoScaleY)
        chart.AutoScaleY();
    return courbe;
}

void EffaceCourbesMesure(GraphModel& chart, CMeasuresInterface& affichage)
{
    for (int courbe = 0; courbe < chart.GetMaxCurves(); ++courbe)
        chart.RemoveCurve(courbe, TRUE);
    affichage.SetRange(0, 1, 0, 1023);
}
