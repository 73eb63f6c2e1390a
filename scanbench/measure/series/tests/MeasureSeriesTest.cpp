#include "measure/MeasureSeries.h"

#include "shell/DiagnosticInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The 33 positions of a lens adjustment, -4 to +4 turns by quarters, as the
// engine writes them (spaces kept, a ";" after each).
std::string LensPositions()
{
    std::string text;
    for (int i = -16; i <= 16; ++i)
    {
        // The two ends and the reference are written out because they carry a suffix and padding
        // of their own; the rest are built from the number, so i = 4 gives "+4/4 cw" at index 20.
        if (i == -16)
            text += "-16/4 ccw (-4T)";
        else if (i == 0)
            text += "0       (ref)";
        else if (i == 16)
            text += "+16/4 cw  (+4T)";
        else
            text += (i > 0 ? "+" : "") + std::to_string(i) + (i > 0 ? "/4 cw" : "/4 ccw");
        // The last label also ends with a separator, and the expected count of 33 shows that it
        // adds no empty position.
        text += ";";
    }
    return text;
}

// Keeps lines and checks in step, one check per line. The selection starts at -2 and becomes -1
// when the list is emptied, which tells an untouched list from an emptied one.
class RecordingHistoryList : public IListeSerie
{
  public:
    std::vector<std::string> lines;
    std::vector<bool> checks;
    int selected = -2;
    int top = -2;

    void Vide() override
    {
        lines.clear();
        checks.clear();
        selected = top = -1;
    }
    void AjouteLigne(const std::string& text) override
    {
        lines.push_back(text);
        checks.push_back(false);
    }
    void CocheLigne(int index, bool checked) override
    {
        // The bounds-checked access throws when a line is checked before it was added, so a wrong
        // order in FillListBox fails the test.
        checks.at(static_cast<std::size_t>(index)) = checked;
    }
    void SelectionneEnHaut(int index) override { selected = top = index; }
};

struct RecordedCurve
{
    std::string name;
    COLORREF colour;
    bool autoScaleY;
    std::vector<double> values;
};

// Stores the curves in the order they are added. An empty range means that SetRange was not
// called.
class RecordingChart : public CMeasuresInterface
{
  public:
    std::vector<double> range;
    std::vector<RecordedCurve> curves;

    void SetRange(double xMin, double xMax, double yMin, double yMax) override
    {
        range = {xMin, xMax, yMin, yMax};
    }
    int AddCurve(const CMeasureVector* values, COLORREF colour, bool autoScaleY) override
    {
        // The values are copied out of the vector, so a recorded curve stays as it was when the
        // series changes later.
        RecordedCurve curve{values->Donne_Nom(), colour, autoScaleY, {}};
        for (int i = 0; i < values->Donne_Nombre(); ++i)
            curve.values.push_back(values->Donne_Valeur(i));
        curves.push_back(curve);
        return static_cast<int>(curves.size()) - 1;
    }
};

class RecordingLine : public ITexteSerie
{
  public:
    // The starting text lets a test tell an empty line that was written from no write at all.
    std::string text = "<untouched>";
    void Affecte_Texte(const std::string& t) override { text = t; }
};

TEST(MeasureSeries, LabelsGiveTheCountAndTheMiddleAsCurrentIndex)
{
    // An even count takes the upper of the two middle positions: 4 / 2 = 2, the label "c".
    const struct
    {
        std::string labels;
        int count;
        int current;
    } cases[] = {
        {LensPositions(), 33, 16},
        {"", 0, 0},
        {"a;b;c;d", 4, 2},
        {"only", 1, 0},
    };
    for (const auto& c : cases)
    {
        CMeasureSeries series(c.labels.c_str(), true);
        EXPECT_EQ(series.Donne_Nombre(), c.count) << c.labels;
        EXPECT_EQ(series.Donne_IndexCourant(), c.current) << c.labels;
        EXPECT_EQ(series.Donne_Mesures().Donne_Nombre(), c.count) << c.labels;
        EXPECT_EQ(series.Donne_Tendance().Donne_Nombre(), c.count) << c.labels;
        EXPECT_EQ(series.Donne_Derniere().Donne_Nombre(), c.count) << c.labels;
    }
    CMeasureSeries lens(LensPositions().c_str(), true);
    EXPECT_EQ(lens.Donne_LibelleLigne(16), "0       (ref) [0.00]");
}

TEST(MeasureSeries, AnEmptySeriesFillsAnEmptyList)
{
    CMeasureSeries series("", false);
    RecordingHistoryList list;
    // This line is there to be removed: the list must be emptied even when the series has nothing
    // to add.
    list.AjouteLigne("stale");
    series.FillListBox(&list);
    EXPECT_TRUE(list.lines.empty());
    EXPECT_EQ(series.Donne_LibelleLigne(0), "");
}

TEST(MeasureSeries, TheTrendJoinsTheMeasuredPositionsAndTheLastStandsAlone)
{
    CMeasureSeries series(LensPositions().c_str(), true);
    series.SetMeasure(4, 10.0);
    series.SetMeasure(8, 20.0);
    EXPECT_EQ(series.Donne_IndexCourant(), 8);
    // From 10 at index 4 to 20 at index 8 the trend climbs 2.5 per position. Before index 4 it
    // climbs from 0 at index 0, so index 2 holds 10 * 2 / 4 = 5.
    const double trend[] = {12.5, 15.0, 17.5};
    for (int i = 5; i <= 7; ++i)
        EXPECT_DOUBLE_EQ(series.Donne_Tendance().Donne_Valeur(i), trend[i - 5]) << i;
    // The trend starts from index 0, measured or not.
    EXPECT_DOUBLE_EQ(series.Donne_Tendance().Donne_Valeur(2), 5.0);
    for (int i = 0; i < 33; ++i)
        EXPECT_DOUBLE_EQ(series.Donne_Derniere().Donne_Valeur(i), i == 8 ? 20.0 : 0.0) << i;
    EXPECT_DOUBLE_EQ(series.Donne_Mesure(4), 10.0);
    EXPECT_DOUBLE_EQ(series.Donne_Mesure(6), 0.0) << "the measures keep their gaps";
}

TEST(MeasureSeries, AnIndexOutsideTheSeriesStoresNothingButBecomesCurrent)
{
    // One index below the series, the first one past its end, and one far beyond.
    for (const int outside : {-1, 33, 1000})
    {
        CMeasureSeries series(LensPositions().c_str(), true);
        // A valid measure comes first, so that the last-measure vector has something to lose: the
        // refused one must clear it yet leave the 7.0 among the measures.
        series.SetMeasure(20, 7.0);
        series.SetMeasure(outside, 99.0);
        EXPECT_EQ(series.Donne_IndexCourant(), outside);
        EXPECT_DOUBLE_EQ(series.Donne_Derniere().Donne_Maximum(), 0.0) << "the last is all zeros";
        EXPECT_DOUBLE_EQ(series.Donne_Derniere().Donne_Minimum(), 0.0) << outside;
        EXPECT_DOUBLE_EQ(series.Donne_Mesures().Donne_Maximum(), 7.0) << outside;
        EXPECT_DOUBLE_EQ(series.Donne_Mesures().Donne_Somme(), 7.0) << outside;
        EXPECT_EQ(series.Donne_LibelleLigne(series.Donne_IndexCourant()), "") << outside;
    }
}

TEST(MeasureSeries, LinesKeepTheLabelsSpacesAndTwoDecimals)
{
    CMeasureSeries series(LensPositions().c_str(), true);
    // The cases cover labels with inner spaces, a value that rounds to zero, a negative one and
    // one rounded up at the second decimal.
    const struct
    {
        int index;
        double value;
        const char* line;
    } cases[] = {
        {0, 3.5, "-16/4 ccw (-4T) [3.50]"},    {16, 12.25, "0       (ref) [12.25]"},
        {32, 0.004, "+16/4 cw  (+4T) [0.00]"}, {20, -1.5, "+4/4 cw [-1.50]"},
        {1, 1234.5678, "-15/4 ccw [1234.57]"},
    };
    for (const auto& c : cases)
    {
        series.SetMeasure(c.index, c.value);
        EXPECT_EQ(series.Donne_LibelleLigne(c.index), c.line);
        RecordingLine line;
        series.ShowLine(c.index, &line);
        EXPECT_EQ(line.text, c.line);
    }
    RecordingLine line;
    series.ShowLine(33, &line);
    EXPECT_EQ(line.text, "");
    // A null window must simply be accepted; there is nothing to compare.
    series.ShowLine(0, nullptr);
}

TEST(MeasureSeries, ALineIsCheckedWhenItsWholeMeasureIsNotZero)
{
    CMeasureSeries series("a;b;c;d;e;f", true);
    const double values[] = {0.4, 1.0, 0.0, -0.9, -1.2, 250.0};
    for (int i = 0; i < 6; ++i)
        series.SetMeasure(i, values[i]);
    // Position 2 already holds 0.0, so this call changes no value and just moves the current index
    // back from 5, which makes the selection differ from the last line.
    series.SetMeasure(2, 0.0);
    RecordingHistoryList list;
    series.FillListBox(&list);
    ASSERT_EQ(list.lines.size(), 6u);
    EXPECT_EQ(list.checks, (std::vector<bool>{false, true, false, false, true, true}));
    EXPECT_EQ(list.selected, 2) << "the current index, selected and at the top";
    EXPECT_EQ(list.lines[5], "f [250.00]");
    series.Reset();
    // SetChecks alone updates the lines already in the list, without filling it again.
    series.SetChecks(&list);
    EXPECT_EQ(list.checks, std::vector<bool>(6, false));
}

TEST(MeasureSeries, TheCurrentOffsetCountsEighthsFromTheReference)
{
    // The offset is the distance from count / 2 divided by 8: index 0 of 33 gives -16 / 8 = -2,
    // and index 0 of 4 gives -2 / 8 = -0.25.
    const struct
    {
        int count;
        int index;
        double offset;
    } cases[] = {{33, 16, 0.0}, {33, 0, -2.0}, {33, 32, 2.0}, {33, 20, 0.5}, {4, 0, -0.25}};
    for (const auto& c : cases)
    {
        std::string labels;
        for (int i = 0; i < c.count; ++i)
            labels += "p;";
        CMeasureSeries series(labels.c_str(), true);
        // The value does not matter here; the call serves to move the current index.
        series.SetMeasure(c.index, 1.0);
        EXPECT_DOUBLE_EQ(series.Donne_DecalageCourant(), c.offset) << c.count << " " << c.index;
    }
}

TEST(MeasureSeries, EachVariantPlotsItsCurvesWithTheirNamesAndColours)
{
    CMeasureSeries plain("a;b;c;d;e", true);
    CMeasureSeriesSharp sharp("a;b;c;d;e", true);
    CMeasureSeriesColored coloured("a;b;c;d;e", true);
    // The calls go through base pointers, so the coloured variant's overrides of SetMeasure and
    // Plot are the ones exercised.
    for (CMeasureSeries* series : std::initializer_list<CMeasureSeries*>{&plain, &sharp, &coloured})
    {
        series->SetMeasure(1, 3.0);
        series->SetMeasure(3, 8.0);
    }
    // A COLORREF holds its bytes as 0x00BBGGRR, so 0xFF0000 is blue and 0x0000FF is red.
    const struct
    {
        const CMeasureSeries* series;
        std::vector<std::string> names;
        std::vector<COLORREF> colours;
    } cases[] = {
        {&plain, {"Measures", "Tendance", "Last"}, {0x00C000, 0xFF0000, 0x0000FF}},
        {&sharp, {"Sharp", "Tendance", "Last"}, {0x00C000, 0xFF0000, 0x0000FF}},
        {&coloured, {"Measures", "Tendance"}, {0xFF0000, 0x00FF00}},
    };
    for (const auto& c : cases)
    {
        RecordingChart chart;
        c.series->Plot(&chart);
        // Five positions give x from 0 to 4, and the largest measure, 8, gives the top of y.
        EXPECT_EQ(chart.range, (std::vector<double>{0, 4, 0, 8.0})) << c.names[0];
        ASSERT_EQ(chart.curves.size(), c.names.size()) << c.names[0];
        for (std::size_t i = 0; i < c.names.size(); ++i)
        {
            EXPECT_EQ(chart.curves[i].name, c.names[i]);
            EXPECT_EQ(chart.curves[i].colour, c.colours[i]) << c.names[i];
            EXPECT_FALSE(chart.curves[i].autoScaleY);
        }
        EXPECT_EQ(chart.curves[0].values, (std::vector<double>{0, 3, 0, 8, 0}));
        // Index 2 lies halfway between 3 and 8, hence 5.5. Index 4 comes after the last measure
        // and stays 0, as the trend is not extended.
        EXPECT_EQ(chart.curves[1].values, (std::vector<double>{0, 3, 5.5, 8, 0}));
    }
    RecordingChart plainChart;
    plain.Plot(&plainChart);
    EXPECT_EQ(plainChart.curves[2].values, (std::vector<double>{0, 0, 0, 8, 0}));
    plain.Plot(nullptr);
}

TEST(MeasureSeries, TheColouredVariantTakesItsColoursAndNamesAndKeepsNoLastMeasure)
{
    CMeasureSeriesColored series("a;b;c", false);
    series.SetMeasure(2, 4.0);
    EXPECT_EQ(series.Donne_Derniere().Donne_Somme(), 0.0);
    EXPECT_EQ(series.Donne_IndexCourant(), 2);
    series.Affecte_CouleurCourbe(0, 0x123456);
    series.Affecte_CouleurCourbe(1, 0xABCDEF);
    // Colours exist for curves 0 and 1 alone, so this call must leave both as set above. Names go
    // up to curve 2, which is why the ignored name below uses 3.
    series.Affecte_CouleurCourbe(2, 0x000001);
    series.Affecte_NomCourbe(0, "Bottom");
    series.Affecte_NomCourbe(1, "Bottom trend");
    series.Affecte_NomCourbe(3, "ignored");
    RecordingChart chart;
    series.Plot(&chart);
    EXPECT_TRUE(chart.range.empty()) << "without autoscale the chart keeps its range";
    ASSERT_EQ(chart.curves.size(), 2u);
    EXPECT_EQ(chart.curves[0].name, "Bottom");
    EXPECT_EQ(chart.curves[0].colour, 0x123456u);
    EXPECT_EQ(chart.curves[1].name, "Bottom trend");
    EXPECT_EQ(chart.curves[1].colour, 0xABCDEFu);
}

TEST(MeasureSeries, ClearingAndParsingAgainStartOver)
{
    CMeasureSeries series("a;b;c;d;e", true);
    series.SetMeasure(4, 2.0);
    series.Reset();
    EXPECT_EQ(series.Donne_Mesures().Donne_Somme(), 0.0);
    EXPECT_EQ(series.Donne_Tendance().Donne_Somme(), 0.0);
    EXPECT_EQ(series.Donne_Derniere().Donne_Somme(), 0.0);
    EXPECT_EQ(series.Donne_IndexCourant(), 4) << "a reset keeps the position";
    // Unlike Reset, Parse also moves the current index, here from 4 to the new middle, 3 / 2 = 1.
    series.Parse("x;y;z");
    EXPECT_EQ(series.Donne_Nombre(), 3);
    EXPECT_EQ(series.Donne_IndexCourant(), 1);
    EXPECT_EQ(series.Donne_LibelleLigne(2), "z [0.00]");
    EXPECT_EQ(series.Donne_Tendance().Donne_Nom(), "Tendance");
}

} // namespace
