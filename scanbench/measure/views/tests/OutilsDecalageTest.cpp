/*
 * Checks four alignment measures: LED against CCD, perforation distance, prescan over scan, and
 * the ratio between two pictures. In each, a shift or a mark placement updates the result and
 * sends reports through the measure's interface, which a journal records in order. The tests
 * compare the value returned by the measure, the latest report of a slot and, where it matters,
 * the whole sequence. Charts give the true positions, so the expected figures come from what was
 * painted.
 */
#include "measure/OutilsDecalage.h"

#include "shell/DibMark.h"

#include "testcharts/TestCharts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function returning a value; after
// a failed paint the test goes on with the chart as it is.
testcharts::Chart PaintOutil(const std::string& nom, const testcharts::Options& options = {})
{
    testcharts::Chart chart;
    std::string erreur;
    EXPECT_TRUE(testcharts::Paint(nom, options, chart, &erreur)) << erreur;
    return chart;
}

// Every report in order, as "slot" or "slot=value".
struct JournalDecalage
{
    std::vector<std::string> lignes;
    void Note(const std::string& ligne) { lignes.push_back(ligne); }
    std::string Dernier(const std::string& slot) const
    {
        for (auto it = lignes.rbegin(); it != lignes.rend(); ++it)
            if (it->rfind(slot + "=", 0) == 0)
                return it->substr(slot.size() + 1);
        return "<none>";
    }
};

// Two bases: the measure calls the interface, and the log shared by the journals of this file
// stores the lines.
struct JournalLed : CDibMesureOffsetLedCcdInterface, JournalDecalage
{
    void Refresh() override { Note("Refresh"); }
    void SetInstructions(const std::string& t) override { Note("SetInstructions=" + t); }
    void SetOffset(int d) override { Note("SetOffset=" + std::to_string(d)); }
};

struct JournalPerfo : CDibMesureOffsetPerfoInterface, JournalDecalage
{
    void Refresh() override { Note("Refresh"); }
    void SetInstructions(const std::string& t) override { Note("SetInstructions=" + t); }
    void SetOffset(int d) override { Note("SetOffset=" + std::to_string(d)); }
    void ShowFirstCross(bool v) override { Note(std::string("ShowFirstCross=") + (v ? "1" : "0")); }
    void ShowSecondCross(bool v) override { Note(std::string("ShowSecondCross=") + (v ? "1" : "0")); }
};

struct JournalPrescan : CDibMesurePrescanScanInterface, JournalDecalage
{
    void Refresh() override { Note("Refresh"); }
    void SetInstructions(const std::string& t) override { Note("SetInstructions=" + t); }
    void SetShiftX(int x) override { Note("SetShiftX=" + std::to_string(x)); }
    void SetShiftY(int y) override { Note("SetShiftY=" + std::to_string(y)); }
};

// The three result slots are logged under the numbers 13, 14 and 15, and the tests look them up by
// those names.
struct JournalRatio : CDibMesureRatioRgbIrInterface, JournalDecalage
{
    void Refresh() override { Note("Refresh"); }
    void SetInstructions(const std::string& t) override { Note("SetInstructions=" + t); }
    void OpaciteSousCinq(bool v) override { Note(std::string("13=") + (v ? "1" : "0")); }
    void OpaciteSurTrois(bool v) override { Note(std::string("14=") + (v ? "1" : "0")); }
    // std::to_string writes six decimals, 0.95 as "0.950000", so the expected text must be made
    // the same way.
    void Rapport(double r) override { Note("15=" + std::to_string(r)); }
};

TEST(OffsetLedCcd, ShiftsComposeAndTheEngineReadsTheOppositeSign)
{
    testcharts::Chart chart = PaintOutil("led-ccd");
    // The measure composes its result into the picture it is given, so it gets a copy and the
    // chart keeps the original.
    CDib image(chart.picture);
    JournalLed journal;
    CDibMesureOffsetLedCcd mesure(&image, {0, 0, 600, 100}, {0, 100, 600, 200}, {0, 200, 600, 300}, &journal);
    EXPECT_FALSE(mesure.EstDecale());
    mesure.DecaleDroite(3);
    EXPECT_EQ(journal.lignes, (std::vector<std::string>{
                                  "SetInstructions=Align the Ccd image with the Led's images with the arrows",
                                  "Refresh", "SetOffset=3"}));
    // The report carries the shift as the operator made it, +3 to the right, while the value read
    // from the measure has the opposite sign.
    EXPECT_EQ(mesure.Donne_Decalage(), -3);
    EXPECT_TRUE(mesure.EstDecale());
    // The model's image is the composition: the LED line now at the CCD line's column.
    const int ccd = int(chart.truth.number("ccd_line"));
    // Row 20 lies in the first band. The dark line painted at column ccd - 3 has moved three
    // columns right, so ccd is now dark and its old place bright.
    EXPECT_LT(image.PixelPtrTopLeft(ccd, 20)[0], 60);
    EXPECT_GT(image.PixelPtrTopLeft(ccd - 3, 20)[0], 150);
    mesure.DecaleGauche(3);
    EXPECT_EQ(mesure.Donne_Decalage(), 0);
    EXPECT_FALSE(mesure.EstDecale());
    EXPECT_LT(image.PixelPtrTopLeft(ccd - 3, 20)[0], 60) << "composed from the kept copy, back in place";
}

TEST(OffsetPerfo, CrossesGiveTheirRowDistanceWithTheReportsInOrder)
{
    testcharts::Chart chart = PaintOutil("aps-perforation");
    JournalPerfo journal;
    CDibMesureOffsetPerfo mesure(&chart.picture, &journal);
    EXPECT_EQ(journal.lignes,
              (std::vector<std::string>{
                  "ShowFirstCross=1", "ShowSecondCross=0",
                  "SetInstructions=Nothing set :\n1- Set the first cross to the bottom of the frame",
                  "Refresh", "SetOffset=0"}));
    EXPECT_EQ(mesure.Donne_NbMarques(), 2);
    // Mark 0 is the first cross; it is in the list from the start but stays hidden until it is
    // placed.
    EXPECT_EQ(mesure.Donne_Marque(0), &mesure.Donne_Croix1());
    EXPECT_FALSE(mesure.Donne_Croix1().EstVisible());

    // Drops the construction reports so that the next comparison covers this placement alone.
    journal.lignes.clear();
    const int bas = int(chart.truth.number("frame_bottom"));
    const int haut = int(chart.truth.number("perforation_top"));
    mesure.Affecte_Croix1(150, bas);
    // With one cross placed the distance stays 0 and the second cross becomes available.
    EXPECT_EQ(
        journal.lignes,
        (std::vector<std::string>{
            "ShowFirstCross=1", "ShowSecondCross=1",
            "SetInstructions=First Cross set :\n1- Set the second cross to the top of the APS perforation",
            "Refresh", "SetOffset=0"}));
    EXPECT_FALSE(mesure.SontCroixPlacees());
    mesure.Affecte_Croix2(130, haut);
    EXPECT_EQ(mesure.Donne_Distance(), int(chart.truth.number("distance")));
    EXPECT_EQ(journal.Dernier("SetInstructions"), "Second Cross set :\nOffset perforation is computed\n");
    EXPECT_TRUE(mesure.SontCroixPlacees());

    struct Cas
    {
        int croix;
        int x, y;
        int distance;
        const char* texte;
    };
    // The cases build on each other. Cross 1 moves to 820 while cross 2 is still at the
    // perforation; cross 2 then moves to 640, giving 820 - 640 = 180; lastly row 5000 is limited
    // to 999, giving 359. Once both are placed, moving cross 1 reports the short text, and moving
    // cross 2 the one that starts with "Second Cross set".
    for (const Cas& cas : {Cas{1, 100, 820, 820 - haut, "Offset perforation is computed\n"},
                           Cas{2, 130, 640, 180, "Second Cross set :\nOffset perforation is computed\n"},
                           Cas{1, 100, 5000, 999 - 640, "Offset perforation is computed\n"}})
    {
        if (cas.croix == 1)
            mesure.Affecte_Croix1(cas.x, cas.y);
        else
            mesure.Affecte_Croix2(cas.x, cas.y);
        EXPECT_EQ(mesure.Donne_Distance(), cas.distance) << cas.y;
        EXPECT_EQ(journal.Dernier("SetOffset"), std::to_string(cas.distance)) << cas.y;
        EXPECT_EQ(journal.Dernier("SetInstructions"), cas.texte) << cas.y;
    }
}

TEST(PrescanScan, ShiftsBlendAndReportWhateverThePrescan)
{
    testcharts::Chart scan = PaintOutil("prescan-scan", {{"width", 120}, {"height", 90}});
    testcharts::Chart prescan = PaintOutil("prescan-scan", {{"width", 120}, {"height", 90}, {"prescan", 1}});
    JournalPrescan journal;
    CDibMesurePrescanScan mesure(&scan.picture, &prescan.picture, &journal);
    EXPECT_EQ(mesure.Donne_Opacite(), 4);
    EXPECT_NE(mesure.Donne_pDib(), &scan.picture) << "the viewer shows the blend";
    mesure.DecaleHaut(2);
    mesure.DecaleGauche(1);
    // Left counts as negative x and up as positive y, so the vertical sign is opposite to picture
    // rows. The single value of the measure equals the horizontal shift.
    EXPECT_EQ(mesure.Donne_Decalage(), CPoint(-1, 2));
    EXPECT_EQ(mesure.Donne_Valeur(), -1.0);
    EXPECT_EQ(journal.Dernier("SetShiftX"), "-1");
    EXPECT_EQ(journal.Dernier("SetShiftY"), "2");
    mesure.Recentre();
    EXPECT_EQ(mesure.Donne_Decalage(), CPoint(0, 0));

    // A prescan that is no picture: the blend stays the scan, the boxes and the instruction still follow.
    CDib vide;
    JournalPrescan sans;
    CDibMesurePrescanScan invalide(&scan.picture, &vide, &sans);
    invalide.Decale(5, -4);
    EXPECT_EQ(sans.Dernier("SetShiftX"), "5");
    EXPECT_EQ(sans.Dernier("SetShiftY"), "-4");
    EXPECT_EQ(sans.Dernier("SetInstructions"), CDibMesurePrescanScan::INSTRUCTION);
    // Compares whole rows, padding included, over the 90 rows asked of the chart: no byte of the
    // blend may differ from the scan.
    EXPECT_EQ(std::memcmp(invalide.Donne_pDib()->GetBits(), scan.picture.GetBits(),
                          std::size_t(scan.picture.Pitch()) * 90),
              0);
}

TEST(RatioRgbIr, FourMarksGiveTheRatioOfTheirDistances)
{
    testcharts::Chart rgb = PaintOutil("border-crosses");
    // The second picture has its crosses at 120 and 880, 760 columns apart. The ratio is the
    // second distance over the first, so 0.95 is 760 / 800.
    testcharts::Chart ir = PaintOutil("border-crosses", {{"left", 120}, {"right", 880}});
    JournalRatio journal;
    CDibMesureRatioRgbIr mesure(&rgb.picture, &ir.picture, &journal);
    EXPECT_EQ(mesure.Donne_NbMarques(), 4);
    EXPECT_EQ(journal.Dernier("SetInstructions"), CDibMesureRatioRgbIr::TEXTE_RIEN);
    EXPECT_EQ(journal.Dernier("13"), "1");
    EXPECT_EQ(journal.Dernier("14"), "1");
    mesure.Affecte_Marque1(int(rgb.truth.number("left")), 200);
    mesure.Affecte_Marque2(int(rgb.truth.number("right")), 200);
    mesure.Affecte_Marque3(int(ir.truth.number("left")), 200);
    // Nothing is computed until the fourth mark is placed: the value is 0, the text is unchanged
    // and slot 15 has had no report at all.
    EXPECT_EQ(mesure.Donne_Valeur(), 0.0) << "three marks";
    EXPECT_EQ(journal.Dernier("SetInstructions"), CDibMesureRatioRgbIr::TEXTE_RIEN);
    EXPECT_EQ(journal.Dernier("15"), "<none>");
    mesure.Affecte_Marque4(int(ir.truth.number("right")), 200);
    EXPECT_DOUBLE_EQ(mesure.Donne_Valeur(), 0.95);
    EXPECT_EQ(journal.Dernier("15"), std::to_string(0.95));
    EXPECT_EQ(journal.Dernier("SetInstructions"), CDibMesureRatioRgbIr::TEXTE_CALCULE);

    struct Cas
    {
        int marque;
        int x;
        int placee;
    };
    // Marks 1 and 3 are kept at or left of the middle column 500, marks 2 and 4 at or right of it.
    // So 300 becomes 500 for mark 2, 700 becomes 500 for mark 1, and 499 stays for mark 3. The
    // order matters: marks 1 and 2 must both end at 500 for the zero-distance check below.
    for (const Cas& cas :
         {Cas{2, 501, 501}, Cas{2, 300, 500}, Cas{1, 700, 500}, Cas{3, 499, 499}, Cas{4, -3, 500}})
    {
        switch (cas.marque)
        {
        case 1:
            mesure.Affecte_Marque1(cas.x, 10);
            break;
        case 2:
            mesure.Affecte_Marque2(cas.x, 10);
            break;
        case 3:
            mesure.Affecte_Marque3(cas.x, 10);
            break;
        default:
            mesure.Affecte_Marque4(cas.x, 10);
            break;
        }
        // Marks are numbered from 1 in the setters but from 0 in this accessor.
        EXPECT_EQ(mesure.Donne_MarqueRatio(cas.marque - 1).Donne_Position().x(), cas.placee) << cas.marque;
    }
    // Marks 1 and 2 both at the middle column: no first distance, not computed.
    EXPECT_EQ(mesure.Donne_Valeur(), 0.0);
    // The zero is reported too, so the page does not keep showing the earlier ratio.
    EXPECT_EQ(journal.Dernier("15"), std::to_string(0.0));
    // Opacity 6 clears slot 13, which stands for below five, and leaves 14, above three.
    mesure.Affecte_Opacite(6);
    EXPECT_EQ(journal.Dernier("13"), "0");
    EXPECT_EQ(journal.Dernier("14"), "1");
}

} // namespace
