/*
 * Checks which pages a measurement sheet builds for each kind and list of measures, how its tabs
 * are labelled and which pages receive the diagnostics handed over. The fixture registers one
 * factory per page class, and each factory returns a recording page that remembers its class,
 * measure and flag. Sheets are built from this registry, so the tests read their structure from
 * the recorded pages. A shared counter of living pages shows whether the sheets delete what they
 * created.
 */
#include "shell/MesuresSheet.h"
#include "shell/PropertyPageSizable.h"

#include <QTabBar>

#include <gtest/gtest.h>

// The measures and the series belong to the measurement tools; the sheet only hands them on.
class CDibMesure
{
  public:
    // Defined here with just what the tests need: a name for the tab labels and a class letter for
    // the page filters.
    explicit CDibMesure(std::string name) : nom(std::move(name)) {}
    std::string nom;
    char classe = 'P'; // A an ASPK merge, R an RGB/IR merge, P a plain measure
};

class CMeasureSeries
{
  public:
    explicit CMeasureSeries(std::string name) : nom(std::move(name)) {}
    std::string nom;
};

// A distinct type because the bar-code hand-over takes coloured series, while the others accept
// the base class.
class CMeasureSeriesColored : public CMeasureSeries
{
  public:
    using CMeasureSeries::CMeasureSeries;
};

namespace
{

// A page that says which class and measure built it and records the hand-overs.
class RecordingMesuresPage : public CPropertyPageSizable, public IPageMesureDiagnostic
{
  public:
    RecordingMesuresPage(ePageMesure page, CDibMesure* measure, int flag, int& alive)
        : page(page), measure(measure), flag(flag), alive(alive)
    {
        // Paired with the destructor: the count returns to zero only if each page built is also
        // deleted.
        ++alive;
    }
    ~RecordingMesuresPage() override { --alive; }
    void Affecte_DiagnosticCoefGSharp(CMeasureSeries* s, int f) override
    {
        // Each hand-over appends its name, arguments and a blank, so one string records which
        // calls arrived and in what order.
        calls += "coefg(" + s->nom + "," + std::to_string(f) + ") ";
    }
    void Affecte_DiagnosticSharp(CMeasureSeries* s, int f) override
    {
        calls += "sharp(" + s->nom + "," + std::to_string(f) + ") ";
    }
    void Affecte_DiagnosticCodeBarLens(CMeasureSeriesColored* bottom, CMeasureSeriesColored* top,
                                       unsigned char f) override
    {
        calls += "codebar(" + bottom->nom + "," + top->nom + "," + std::to_string(f) + ") ";
    }
    void Affecte_FocaleCodeBarLens(double) override { calls += "focal "; }
    void Affecte_OptionSharp(unsigned char) override { calls += "option "; }

    ePageMesure page;
    CDibMesure* measure;
    int flag;
    // Refers to the fixture's counter, so a page must not outlive the fixture.
    int& alive;
    std::string calls;
};

class MeasurementSheet : public ::testing::Test
{
  protected:
    MeasurementSheet()
    {
        // Nombre is the number of page classes, not a class itself, so the loop registers each
        // value below it.
        for (int p = 0; p < static_cast<int>(ePageMesure::Nombre); ++p)
            registry.Enregistre(
                static_cast<ePageMesure>(p),
                [this, p](CDibMesure* m, int flag, QWidget*)
                { return new RecordingMesuresPage(static_cast<ePageMesure>(p), m, flag, alive); },
                Takes(static_cast<ePageMesure>(p)));
        registry.Affecte_Legende([](const CDibMesure& m) { return m.nom; });
    }
    static CRegistrePagesMesure::Accepte Takes(ePageMesure page)
    {
        // The two merge pages accept only measures of their own class letter. For the other
        // classes the empty function returned at the end means that no filter applies.
        if (page == ePageMesure::AspkMerge)
            return [](const CDibMesure& m) { return m.classe == 'A'; };
        if (page == ePageMesure::AspkMergeRGBIR)
            return [](const CDibMesure& m) { return m.classe == 'R'; };
        return {};
    }
    // The first measures take the classes given, the others are plain.
    std::vector<CDibMesure*> Measures(int n, const std::string& classes = "")
    {
        // Every call resets the letters of all five measures, so classes from an earlier case
        // cannot leak in; with "AR" the rest become 'P'.
        for (std::size_t i = 0; i < owned.size(); ++i)
            owned[i].classe = i < classes.size() ? classes[i] : 'P';
        std::vector<CDibMesure*> list;
        // The list points into owned and stops at its five elements, whatever number is asked for.
        for (int i = 0; i < n && i < 5; ++i)
            list.push_back(&owned[static_cast<std::size_t>(i)]);
        return list;
    }
    // The pages of a sheet as (class, measure index or -1).
    std::vector<std::pair<ePageMesure, int>> Pages(const CPropertySheetSizableScanbench& sheet)
    {
        std::vector<std::pair<ePageMesure, int>> pages;
        for (CPropertyPageSizable* p : sheet.Donne_PagesCreees())
        {
            // The cast holds because the factories registered by this fixture build nothing but
            // RecordingMesuresPage.
            auto* page = static_cast<RecordingMesuresPage*>(p);
            // The index is the distance from the start of owned, so the third measure gives 2; a
            // page without a measure gives -1.
            pages.emplace_back(page->page,
                               page->measure ? static_cast<int>(page->measure - owned.data()) : -1);
        }
        return pages;
    }

    int alive = 0;
    CRegistrePagesMesure registry;
    std::array<CDibMesure, 5> owned{CDibMesure("m0"), CDibMesure("m1"), CDibMesure("m2"), CDibMesure("m3"),
                                    CDibMesure("m4")};
};

TEST_F(MeasurementSheet, EachKindBuildsItsPagesOnTheRightMeasures)
{
    using P = ePageMesure;
    using PageList = std::vector<std::pair<P, int>>;
    // One row per situation: kind, number of measures, expected pages and class letters. In kind
    // 3, "APPRR" gives the ASPK page on 0, plain pages on 1 and 2 and the RGB/IR page on 3, the
    // first 'R'; measure 4 gets no page. With "RPR" the leading 'R' is refused by the ASPK page,
    // so the sheet starts with the plain page on 1.
    const struct
    {
        unsigned kind;
        int measures;
        PageList expected;
        std::string classes = "";
    } cases[] = {
        {0, 3, {{P::Image, 0}, {P::Image, 1}, {P::Image, 2}}},
        {1, 2, {{P::DibTool, -1}}},
        {2, 3, {}},
        // The engine's lists: with and without the difference picture.
        {3, 5, {{P::AspkMerge, 0}, {P::Image, 1}, {P::Image, 2}, {P::AspkMergeRGBIR, 3}}, "APPRR"},
        {3, 3, {{P::AspkMerge, 0}, {P::Image, 1}, {P::AspkMergeRGBIR, 2}}, "APR"},
        {3, 2, {{P::AspkMerge, 0}, {P::AspkMergeRGBIR, 1}}, "AR"},
        {3, 3, {{P::AspkMerge, 0}, {P::AspkMergeRGBIR, 1}}, "ARR"},
        // Without an RGB/IR merge: plain pages on m1 .. mn-3 and no RGB/IR page.
        {3, 5, {{P::AspkMerge, 0}, {P::Image, 1}, {P::Image, 2}}, "APPPP"},
        {3, 3, {{P::AspkMerge, 0}}, "APP"},
        {3, 2, {{P::AspkMerge, 0}}, "AP"},
        {3, 1, {{P::AspkMerge, 0}}, "A"},
        // Never a model of another class on the merge pages.
        {3, 3, {{P::Image, 1}, {P::AspkMergeRGBIR, 2}}, "RPR"},
        {3, 1, {}, "P"},
        {3, 0, {}},
        {4, 2, {}},
        {5, 2, {{P::Sharp, 0}}},
        {6, 1, {{P::CoefGSharp, 0}}},
        {7, 2, {{P::HOffset, 0}, {P::HOffset, 1}}},
        {8, 1, {{P::OffsetLedCcd, 0}}},
        {9, 1, {{P::WhiteEdge, 0}}},
        {10, 1, {{P::OffsetPerfo, 0}}},
        {11, 1, {{P::CodeBarLens, 0}}},
        {12, 3, {{P::BlackEdge, 0}}},
        {13, 2, {{P::BlackEdge, 0}, {P::BlackEdge, 1}}},
        {14, 2, {{P::DibTool, 0}, {P::DibTool, 1}}},
        {15, 1, {{P::PrescanScan, 0}}},
        {16, 1, {{P::Autofocus, 0}}},
        {17, 1, {{P::CrossFinder, 0}}},
        {17, 0, {}},
        {18, 3, {}},
    };
    for (const auto& c : cases)
    {
        auto measures = Measures(c.measures, c.classes);
        // The sheet receives the address of the list, so the list is declared first and outlives
        // it.
        CPropertySheetSizableScanbench sheet(c.kind, &measures, "Sheet", nullptr, registry);
        EXPECT_EQ(Pages(sheet), c.expected) << "kind " << c.kind << " with " << c.measures << c.classes;
        EXPECT_EQ(sheet.GetPageCount(), static_cast<int>(c.expected.size()));
        // back() needs at least one element, and several kinds expect no page at all.
        if (!c.expected.empty())
        {
            // The page created last is the one shown.
            EXPECT_EQ(sheet.Donne_PageCourante(), sheet.Donne_PagesCreees().back());
        }
        // Kind 1 is the one case here whose page is built with flag 1, and also the one whose page
        // has no measure.
        const int flag = c.kind == 1 ? 1 : 0;
        for (CPropertyPageSizable* page : sheet.Donne_PagesCreees())
        {
            EXPECT_EQ(static_cast<RecordingMesuresPage*>(page)->flag, flag);
            EXPECT_EQ(page->Donne_Feuille(), &sheet);
        }
    }
    // Each sheet ended its life inside the loop, so a count above zero means that a page was left
    // behind.
    EXPECT_EQ(alive, 0) << "every page created was deleted with its sheet";
}

TEST_F(MeasurementSheet, TabsTakeTheMeasuresNamesWhereThereAreTabs)
{
    auto measures = Measures(3);
    CPropertySheetSizableScanbench images(0, &measures, "IR Image", nullptr, registry);
    // The tabs are labelled during dialog initialisation, which is called directly because the
    // sheet is never shown.
    images.OnInitDialog();
    EXPECT_EQ(images.Donne_Onglets().tabText(2), "m2");
    CPropertySheetSizableScanbench sharp(5, &measures, "Sharpness", nullptr, registry);
    sharp.OnInitDialog();
    // Three measures are passed, but this kind builds a single page, on the first one.
    ASSERT_EQ(sharp.Donne_Onglets().count(), 1);
    EXPECT_EQ(sharp.Donne_Onglets().tabText(0), "m0");
    EXPECT_FALSE(sharp.EstOngletsBoutons());
    CPropertySheetSizableScanbench edges(13, &measures, "Black Edge", nullptr, registry);
    // The tab style is already settled by the constructor for this kind, without OnInitDialog.
    EXPECT_TRUE(edges.EstOngletsBoutons());
    EXPECT_TRUE(edges.EstOngletsUneLigne());
    // The measures are the caller's.
    EXPECT_EQ(owned[0].nom, "m0");
}

TEST_F(MeasurementSheet, HandOversReachOnlyTheirKindsPage)
{
    auto measures = Measures(1);
    // Each row gives a kind and the calls its page should record. All five hand-overs are sent to
    // every sheet, so whatever does not belong to the kind must vanish: kind 5 takes the sharpness
    // series and the option, kind 9 the series alone, and kinds 0 and 12 nothing.
    const struct
    {
        unsigned kind;
        const char* calls;
    } cases[] = {{5, "sharp(lens,1) option "},
                 {6, "coefg(half-turn,0) "},
                 {9, "sharp(lens,1) "},
                 {11, "codebar(bottom,top,1) focal "},
                 {0, ""},
                 {12, ""}};
    for (const auto& c : cases)
    {
        CPropertySheetSizableScanbench sheet(c.kind, &measures, "Sheet", nullptr, registry);
        CMeasureSeries lens("lens");
        CMeasureSeries halfTurn("half-turn");
        CMeasureSeriesColored bottom("bottom");
        CMeasureSeriesColored top("top");
        // The order of these five calls fixes the order of the expected strings, such as
        // "sharp(lens,1) option ".
        sheet.Affecte_DiagnosticCoefGSharp(&halfTurn, 0);
        sheet.Affecte_DiagnosticSharp(&lens, 1);
        sheet.Affecte_DiagnosticCodeBarLens(&bottom, &top, 1);
        sheet.Affecte_FocaleCodeBarLens(0.8);
        sheet.Affecte_OptionSharp(1);
        // With one measure each of these kinds has exactly one page, so the current page is the
        // one to examine; the assertion also stops before a null page could be read.
        ASSERT_EQ(sheet.Donne_PagesCreees().size(), 1u) << c.kind;
        EXPECT_EQ(static_cast<RecordingMesuresPage*>(sheet.Donne_PageCourante())->calls, c.calls)
            << "kind " << c.kind;
    }
}

TEST_F(MeasurementSheet, AKindWithoutRegisteredPagesStaysEmpty)
{
    // An empty registry has no factory for any class, so kind 0 gets no pages even with two
    // measures.
    CRegistrePagesMesure none;
    auto measures = Measures(2);
    CPropertySheetSizableScanbench sheet(0, &measures, "Sheet", nullptr, none);
    EXPECT_EQ(sheet.GetPageCount(), 0);
    // A hand-over to a sheet without pages must simply do nothing; reaching the end of the test is
    // the check.
    sheet.Affecte_OptionSharp(1);
}

} // namespace
