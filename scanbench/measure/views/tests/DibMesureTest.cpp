/*
 * Checks how the measuring model turns mark and zone movements into texts on its interface, which
 * a recording double captures by name. Moving and reporting are separate steps: a Move call
 * changes the place, and OnMouseMoveImage or OnCursorInfo then publishes it. The picture encodes
 * each pixel's coordinates in its colour, so a correct colour text also proves that the right
 * pixel was read. Other tests cover a missing interface or picture, mark indices out of range and
 * switching the pair off.
 */
#include "measure/DibMesure.h"

#include "RecordingInterface.h"

#include "testcharts/TestCharts.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Returns a heap copy that the caller must hand on. The tests pass it to the model with true, and
// the picture on the stack with false. The default size exceeds 255 both ways, so that the high
// bits of x and y appear in the red byte too.
CDib* Chart(int w = 600, int h = 400)
{
    testcharts::Chart chart;
    EXPECT_TRUE(testcharts::Paint("coordinates", {{"width", w}, {"height", h}}, chart));
    return new CDib(chart.picture);
}

// The coordinate chart's bytes at (x, y), as R, G, B texts.
struct Pixel
{
    std::string r;
    std::string g;
    std::string b;
};

// Red holds bits 8 to 11 of x in its low half and those of y in its high half; green and blue hold
// the low bytes of y and x. For (300, 260) this gives R = 1 + 16 = 17, G = 4 and B = 44.
Pixel Code(int x, int y)
{
    return {std::to_string(((x >> 8) & 0x0F) | ((y >> 8) & 0x0F) << 4), std::to_string(y & 0xFF),
            std::to_string(x & 0xFF)};
}

void VerifiePixel(const RecordingInterface& rec, int x, int y)
{
    const Pixel p = Code(x, y);
    EXPECT_EQ(rec["R"], p.r) << x << "," << y;
    EXPECT_EQ(rec["G"], p.g) << x << "," << y;
    EXPECT_EQ(rec["B"], p.b) << x << "," << y;
}

TEST(DibMesure, ThePairReportsItsPixelTheFirstMarkAndTheDistance)
{
    RecordingInterface rec;
    CDibMesure mesure(Chart(), true, &rec);
    EXPECT_FALSE(mesure.MoveCurrentMark(1, 1)) << "an inactive pair moves nothing";
    // Makes the pair active; before this call MoveCurrentMark returns false.
    mesure.ResetMarks();
    ASSERT_TRUE(mesure.MoveCurrentMark(300, 260));
    mesure.OnMouseMoveImage();
    VerifiePixel(rec, 300, 260);
    EXPECT_EQ(rec["X"], "300");
    EXPECT_EQ(rec["Y"], "260");
    // A dash stands for the distance as long as only the first mark is being placed.
    EXPECT_EQ(rec["DX"], "-");
    EXPECT_EQ(rec["DY"], "-");
    EXPECT_EQ(rec["Width"], "600");
    EXPECT_EQ(rec["Height"], "400");
    EXPECT_EQ(rec["BytesPerPixel"], "3");

    mesure.EtatSuivantPaire();
    ASSERT_TRUE(mesure.MoveCurrentMark(280, 300));
    mesure.OnMouseMoveImage();
    VerifiePixel(rec, 280, 300);
    EXPECT_EQ(rec["X"], "300") << "the first mark's place while the second moves";
    EXPECT_EQ(rec["Y"], "260");
    // Distances are shown without a sign: the second mark lies 20 pixels to the left, 280 against
    // 300, and the text is still 20.
    EXPECT_EQ(rec["DX"], "20");
    EXPECT_EQ(rec["DY"], "40");
}

TEST(DibMesure, TheFixedPickZoneKeepsItsColourAndLeavesThePlaceTexts)
{
    RecordingInterface rec;
    CDibMesure mesure(Chart(), true, &rec);
    EXPECT_FALSE(mesure.MoveZone(3, 3)) << "an inactive zone moves nothing";
    mesure.ActiveZone();
    ASSERT_TRUE(mesure.MoveZone(513, 300));
    mesure.OnCursorInfo();
    VerifiePixel(rec, 513, 300);
    EXPECT_EQ(rec["X"], "513");
    EXPECT_EQ(rec["DX"], "-");
    // Red sits in the lowest byte, then green, then blue. At (513, 300) the bytes are 18, 44 and
    // 1, giving 18 + 44 * 256 + 65536 = 76818.
    const std::uint32_t attendu =
        (((513 >> 8) & 0x0F) | ((300 >> 8) & 0x0F) << 4) | (300 & 0xFF) << 8 | (513 & 0xFF) << 16;
    EXPECT_EQ(mesure.Donne_Couleur(), attendu);

    mesure.FigeZone();
    EXPECT_FALSE(mesure.EstZoneActive());
    EXPECT_TRUE(mesure.Donne_Zone().EstFixe());
    EXPECT_FALSE(mesure.Donne_Zone().Donne_Marque()->EstVisible());
    // Marker texts planted by hand: if OnCursorInfo still wrote the place of a fixed zone, 513 and
    // 300 would replace them.
    rec.last["X"] = "7";
    rec.last["Y"] = "8";
    mesure.OnCursorInfo();
    EXPECT_EQ(mesure.Donne_Couleur(), attendu);
    VerifiePixel(rec, 513, 300);
    EXPECT_EQ(rec["X"], "7");
    EXPECT_EQ(rec["Y"], "8");
}

TEST(DibMesure, NothingIsReportedWithoutAnInterfaceOrAValidPicture)
{
    // No text can be checked here; the calls only have to run through without an interface.
    CDibMesure sansInterface(Chart(), true, nullptr);
    sansInterface.ResetMarks();
    sansInterface.MoveCurrentMark(5, 5);
    sansInterface.OnMouseMoveImage();
    sansInterface.ActiveZone();
    sansInterface.OnCursorInfo();

    RecordingInterface rec;
    CDib vide;
    CDibMesure sansImage(&vide, false, &rec);
    EXPECT_FALSE(sansImage.EstDibOK());
    sansImage.ResetMarks();
    sansImage.MoveCurrentMark(5, 5);
    sansImage.OnMouseMoveImage();
    sansImage.ActiveZone();
    sansImage.MoveZone(5, 5);
    sansImage.OnCursorInfo();
    // This model shares the recorder with the one before it, so the single check at the end covers
    // both the empty picture and the null one.
    CDibMesure nulle(nullptr, true, &rec);
    nulle.OnMouseMoveImage();
    nulle.OnCursorInfo();
    EXPECT_TRUE(rec.last.empty());
}

// A tool's own marks, listed but not owned by the model.
class MesureAvecMarques : public CDibMesure
{
  public:
    // The list gets the same address n times, which is enough to test indices. croix exists before
    // this body runs, but it is destroyed before the base class, so the base must neither delete
    // nor use the listed marks in its destructor.
    explicit MesureAvecMarques(int n) : CDibMesure(Chart(), true, nullptr)
    {
        for (int i = 0; i < n; ++i)
            m_vMarques.push_back(&croix);
    }
    CDibMark croix{10, 10, 20, 20};
};

TEST(DibMesure, AMarkOutsideTheListIsNull)
{
    const MesureAvecMarques vide(0);
    EXPECT_EQ(vide.Donne_Marque(0), nullptr);
    const MesureAvecMarques deux(2);
    EXPECT_EQ(deux.Donne_Marque(1), &deux.croix);
    // Index 2 equals the list's size and is already outside; valid indices run from 0 to size - 1.
    EXPECT_EQ(deux.Donne_Marque(2), nullptr);
    EXPECT_EQ(deux.Donne_Marque(3), nullptr);
    EXPECT_EQ(deux.Donne_Marque(-1), nullptr);
}

TEST(DibMesure, DeactivatingThePairHidesItsMarksAndPlacesFromNothing)
{
    CDibMesure mesure(Chart(), true, nullptr);
    mesure.ResetMarks();
    mesure.MoveCurrentMark(5, 5);
    mesure.EtatSuivantPaire();
    mesure.MoveCurrentMark(50, 5);
    mesure.EtatSuivantPaire();
    mesure.DesactivePaire();
    EXPECT_FALSE(mesure.EstPaireActive());
    // Switching off a bare CDibMarkPair keeps its state, but deactivating through the model must
    // also leave the pair empty, even after both marks were placed.
    EXPECT_TRUE(mesure.Donne_Paire().EstVide());
    EXPECT_FALSE(mesure.Donne_Paire().Donne_Marque1().EstVisible());
    EXPECT_FALSE(mesure.Donne_Paire().Donne_Marque2().EstVisible());
}

} // namespace
