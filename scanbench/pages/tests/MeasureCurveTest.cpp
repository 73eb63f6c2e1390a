/*
 * Passes a named, derived profile through the measures interface to a recording display and checks
 * what arrives.
 */
#include "measure/MeasureVector.h"
#include "shell/DiagnosticInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A display that keeps what each curve showed.
class RecordingMeasures : public CMeasuresInterface
{
  public:
    // Copies the values, so the record does not depend on the caller's vector, and returns the
    // curve's index, 0 for the first.
    int AddCurve(const CMeasureVector* values, COLORREF colour, bool) override
    {
        names.push_back(values->Donne_Nom());
        colours.push_back(colour);
        curves.emplace_back(values->Valeurs(), values->Valeurs() + values->Donne_Nombre());
        return static_cast<int>(curves.size()) - 1;
    }

    std::vector<std::string> names;
    std::vector<COLORREF> colours;
    std::vector<std::vector<double>> curves;
};

TEST(MeasureCurveTest, ADisplayReadsAToolkitProfileItReceives)
{
    CMeasureVector profile(4, 0.0);
    for (int i = 0; i < 4; ++i)
        profile.SetValue(i, 10.0 * i);
    // Source and target are the same vector: 0, 10, 20, 30 becomes 0, 10, 10, 10, the first value
    // having no predecessor to subtract.
    profile.Derive(profile);
    profile.Affecte_Nom("Derivee");
    RecordingMeasures display;
    CMeasuresInterface& measures = display;
    EXPECT_EQ(measures.AddCurve(&profile, 0x0000FF, true), 0);
    ASSERT_EQ(display.curves.size(), 1u);
    EXPECT_EQ(display.names[0], "Derivee");
    EXPECT_EQ(display.colours[0], 0x0000FFu);
    EXPECT_EQ(display.curves[0], (std::vector<double>{0, 10, 10, 10}));
}

} // namespace
