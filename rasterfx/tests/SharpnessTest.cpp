/*
 * Checks the sharpening passes, their lookup tables, the settings object and the law that
 * interpolates settings from a size ratio. Kernel results must equal the slow reference forms
 * exactly, pixel for pixel. Those forms borrow the library's own tables, so a wrong table entry
 * would show on neither side; the SharpnessTables cases therefore pin entries to literal numbers.
 * Two probe classes open up the kernels and the law's points to the tests.
 */
#include "rasterfx/Sharpness.h"
#include "rasterfx/SharpnessLoi.h"

#include "FxTestSupport.h"
#include "SharpnessReference.h"
#include "SharpnessTables.h"

#include "platform/profile.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <thread>

using fxtest::Bgr;
using fxtest::ReglagesNet;

namespace
{

// Reaches both kernels directly, whatever the picture's width.
class SondeSharpness : public CSharpness
{
  public:
    // The distance is not stored here: it is an argument of each pass, so a test must hand over
    // the same value that the reference reads from r.
    explicit SondeSharpness(const ReglagesNet& r)
    {
        Affecte_Sharpness(r.sharpness);
        Affecte_Smooth(r.smooth);
        Affecte_Threshold(r.threshold);
    }
    using CSharpness::SmoothSharpenFlat3;
    using CSharpness::SmoothSharpenFlat5;
};

class SondeLoi : public CSharpnessLoi
{
  public:
    using CSharpnessLoi::CSharpnessLoi;
    using CSharpnessLoi::m_Points;
    using CSharpnessLoi::Reglages;

    // Appends in call order without sorting, so the caller decides whether the ratios ascend.
    void Ajoute(double ratio, int sharpness, int smooth, int threshold)
    {
        CSharpness s;
        s.Affecte_Sharpness(sharpness);
        s.Affecte_Smooth(smooth);
        s.Affecte_Threshold(threshold);
        m_Points.emplace_back(ratio, s);
    }
};

// A textured picture: smooth bands with noise, so the mask spans low and high activity.
CDib texture(int w, int h, std::uint32_t seed)
{
    CDib bruit = fxtest::bruit24(w, h, seed);
    return fxtest::bitmap24(w, h,
                            [&](int x, int y)
                            {
                                const Bgr n = fxtest::pixel(bruit, x, y);
                                // Blocks 5 pixels wide and 3 rows high alternate between two
                                // levels, which gives edges in both directions.
                                const int base = (x / 5 + y / 3) % 2 ? 60 : 170;
                                // The left half stays within 8 of its base. The right half can
                                // swing by 90, so 60 - 90 and 170 + 89 leave the byte range and
                                // need the clamp.
                                const int amplitude = x < w / 2 ? 8 : 90;
                                auto c = [&](int v)
                                { return std::clamp(base + (v - 128) * amplitude / 128, 0, 255); };
                                return Bgr{c(n.b), c(n.g), c(n.r)};
                            });
}

// Only sharpness departs from the defaults 10, 10 and 5; the last number is the distance.
constexpr ReglagesNet NET_20{20, 10, 5, 80};

TEST(SharpnessTables, LevelsRunFromNeutralToSetting)
{
    // Each level is 10 plus s / 15 of the way to the setting, with the offset truncated toward
    // zero. For s = 2, 20 / 15 gives 1, hence 11 and 9; for s = 1 the offset is 0 both ways, where
    // rounding down would give 9 for the falling row.
    const int monte[16] = {10, 10, 11, 12, 12, 13, 14, 14, 15, 16, 16, 17, 18, 18, 19, 20};
    const int descend[16] = {10, 10, 9, 8, 8, 7, 6, 6, 5, 4, 4, 3, 2, 2, 1, 0};
    for (int s = 0; s < 16; ++s)
    {
        EXPECT_EQ(sharpness::niveau(20, s), monte[s]) << s;
        EXPECT_EQ(sharpness::niveau(0, s), descend[s]) << s;
    }
}

// s is the mask divided by 16, p the pixel's luminance, m its local mean. The gain counts in
// 64ths.
struct CasGain
{
    const char* nom;
    int s;
    int p;
    int m;
    int gain;
};

class SharpnessGainTest : public ::testing::TestWithParam<CasGain>
{
};

TEST_P(SharpnessGainTest, EntryForSharpness20)
{
    const auto G = sharpness::construit_table_gain({20, 10, 5, 80});
    EXPECT_EQ(G->at(GetParam().s, GetParam().p, GetParam().m), GetParam().gain);
}

// Pixels move away from their mean: gain 68 takes 100 to 106 against a mean of 90, gain 57 takes
// it to 89 against 110. A difference of 100 exceeds the distance 80 and gives unity.
INSTANTIATE_TEST_SUITE_P(
    Entries, SharpnessGainTest,
    ::testing::Values(CasGain{"Sharpened", 15, 100, 90, 68}, CasGain{"NeutralLevel", 0, 100, 90, 63},
                      CasGain{"BelowMean", 15, 100, 110, 57}, CasGain{"BeyondDistance", 15, 200, 100, 64},
                      CasGain{"DarkMean", 15, 10, 0, 109}, CasGain{"ClampedToZero", 15, 0, 10, 0},
                      CasGain{"EqualIsUnity", 7, 123, 123, 64}),
    [](const ::testing::TestParamInfo<CasGain>& info) { return std::string(info.param.nom); });

TEST(SharpnessTables, DistanceFollowsTheAttenuationLaw)
{
    // Distance 0: every difference is beyond it. A negative distance gives a factor above 1.
    EXPECT_EQ(sharpness::construit_table_gain({20, 10, 5, 0})->at(15, 100, 90), 64);
    // The same entry is 68 at distance 80.
    EXPECT_EQ(sharpness::construit_table_gain({20, 10, 5, -80})->at(15, 100, 90), 70);
}

TEST(SharpnessTables, FixedTables)
{
    // Products are truncated (200 * 68 / 64 = 212.5 gives 212) and capped at 253, quotients at
    // 255: 1535 / 3 would be 511. The mask tables take the mean deviation first, then the mean
    // luminance.
    const auto& t = sharpness::tables_fixes();
    EXPECT_EQ(t.mul[68][200], 212);
    EXPECT_EQ(t.mul[255][255], 253);
    EXPECT_EQ(t.mul[64][17], 17);
    EXPECT_EQ(t.div3[1535], 255);
    EXPECT_EQ(t.div9[4607], 255);
    EXPECT_EQ(t.div9[2295], 255);
    EXPECT_EQ(t.div25[12799], 255);
    EXPECT_EQ(t.div25[50], 2);
    EXPECT_EQ(t.t3[1][128], 43);
    EXPECT_EQ(t.t3[255][0], 255);
    EXPECT_EQ(t.t5[10][128], 160);
    EXPECT_EQ(t.t5[3][0], 96);
}

TEST(SharpnessTables, RebuildLeavesHeldTableAlone)
{
    // A pass keeps its table while another caller asks for different settings, so building b must
    // not alter what a refers to. The last check compares the handles themselves, not the
    // contents.
    const auto a = sharpness::table_gain({20, 10, 5, 80});
    const auto b = sharpness::table_gain({0, 5, 5, 40});
    EXPECT_EQ(a->reglages, (sharpness::ReglagesGain{20, 10, 5, 80}));
    EXPECT_EQ(a->at(15, 100, 90), 68);
    EXPECT_EQ(b->reglages, (sharpness::ReglagesGain{0, 5, 5, 40}));
    // Unchanged settings reuse the current table.
    EXPECT_EQ(sharpness::table_gain({0, 5, 5, 40}), b);
}

TEST(Sharpness, DefaultsAreNeutral)
{
    CSharpness s;
    EXPECT_TRUE(s.IsNull());
    CDib image = texture(40, 30, 1);
    const CDib avant(image);
    s.SmoothSharpen(&image, 80);
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
}

TEST(Sharpness, NullDependsOnModeAndIgnoresThreshold)
{
    CSharpness s;
    s.Affecte_Threshold(9);
    EXPECT_TRUE(s.IsNull());
    s.Affecte_Sharpness(15);
    EXPECT_FALSE(s.IsNull());
    // Switching mode changes which sharpness IsNull looks at; the ordinary 15 set above no longer
    // counts.
    s.UtiliseSharpHauteResolution();
    EXPECT_TRUE(s.Donne_bSharpHR());
    // The high-resolution value is still neutral.
    EXPECT_TRUE(s.IsNull());
}

TEST(Sharpness, CombinesAroundNeutralValues)
{
    // Values combine as a product over the neutral value, not as a sum of offsets: 20 * 15 / 10 =
    // 30, 10 * 5 / 10 = 5 and 8 * 10 / 5 = 16. Adding offsets would give 25 for sharpness.
    CSharpness a;
    a.Affecte_Sharpness(20);
    a.Affecte_Smooth(10);
    a.Affecte_Threshold(8);
    CSharpness b;
    b.Affecte_Sharpness(15);
    b.Affecte_Smooth(5);
    b.Affecte_Threshold(10);
    a += b;
    EXPECT_EQ(a.Donne_Sharpness(), 30);
    EXPECT_EQ(a.Donne_Smooth(), 5);
    EXPECT_EQ(a.Donne_Threshold(), 16);
    EXPECT_FALSE(a == b);
    const CSharpness copie(a);
    EXPECT_TRUE(copie == a);
}

TEST(Sharpness, SettingsRoundTripThroughIni)
{
    testsupport::TempFolder d;
    const std::string f = d.file("s.ini");
    CSharpness s;
    s.Affecte_Sharpness(17);
    s.Affecte_Smooth(6);
    s.Affecte_Threshold(3);
    s.Sauvegarde_INI(f.c_str(), "SCAN");
    // No high-resolution value was set, and saving must not invent a key for it: the read below
    // depends on its absence.
    EXPECT_FALSE(platform::profile_read(f, "SCAN", "SHARPNESS_HIGHRES").has_value());
    CSharpness lu;
    lu.Lecture_INI(f.c_str(), "SCAN");
    EXPECT_EQ(lu.Donne_Sharpness(), 17);
    EXPECT_EQ(lu.Donne_Smooth(), 6);
    EXPECT_EQ(lu.Donne_Threshold(), 3);
    // Without its key the high-resolution value follows the ordinary one.
    lu.UtiliseSharpHauteResolution();
    EXPECT_FALSE(lu.IsNull());
}

TEST(Sharpness, MissingKeysGiveDefaults)
{
    testsupport::TempFolder d;
    const std::string f = d.write("s.ini", "[SCAN]\nSHARPNESS_HIGHRES=25\n");
    CSharpness lu;
    // Set before reading to show that a missing key restores the default 10 instead of keeping the
    // earlier value.
    lu.Affecte_Smooth(3);
    lu.Lecture_INI(f.c_str(), "SCAN");
    EXPECT_EQ(lu.Donne_Sharpness(), 10);
    EXPECT_EQ(lu.Donne_Smooth(), 10);
    EXPECT_EQ(lu.Donne_Threshold(), 5);
    lu.UtiliseSharpHauteResolution();
    EXPECT_FALSE(lu.IsNull());
}

struct CasNoyau
{
    const char* nom;
    int largeur;
    int hauteur;
    ReglagesNet reglages;
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within a suite.
std::string nomCas(const ::testing::TestParamInfo<CasNoyau>& info)
{
    return std::string(info.param.nom);
}

// Sizes mix odd and even widths and heights, since halving pairs rows and columns differently for
// each parity. At 10 x 10 the halved picture is 5 x 5, too small for any mask cell, so with smooth
// 10 the 3 x 3 reference changes nothing there.
const auto CAS_NOYAUX = ::testing::Values(
    CasNoyau{"Smallest_Sharpen", 10, 10, NET_20}, CasNoyau{"Odd_Sharpen", 41, 27, NET_20},
    CasNoyau{"Even_Smooth", 64, 32, {10, 4, 5, 80}}, CasNoyau{"Odd_SoftenAndSmooth", 37, 33, {0, 6, 12, 50}},
    CasNoyau{"Wide_Strong", 120, 15, {40, 10, 3, 200}}, CasNoyau{"Tall_Threshold0", 15, 61, {25, 7, 0, 30}},
    CasNoyau{"WiderThanVectors_OddTail", 263, 14, {35, 5, 7, 90}});

class Sharpness3x3Test : public ::testing::TestWithParam<CasNoyau>
{
};

TEST_P(Sharpness3x3Test, MatchesDirectSums)
{
    const CasNoyau& c = GetParam();
    CDib attendu = texture(c.largeur, c.hauteur, 7);
    // Copy before the reference runs: it rewrites attendu in place, and a later copy would be
    // sharpened twice.
    CDib image(attendu);
    fxtest::reference3x3(attendu, c.reglages);
    SondeSharpness(c.reglages).SmoothSharpenFlat3(&image, c.reglages.distance);
    EXPECT_TRUE(fxtest::memesPixels(image, attendu));
}

INSTANTIATE_TEST_SUITE_P(Pictures, Sharpness3x3Test, CAS_NOYAUX, nomCas);

class Sharpness5x5Test : public ::testing::TestWithParam<CasNoyau>
{
};

// Calls the 5 x 5 kernel by name, because SmoothSharpen chooses by width and these pictures are
// narrow.
TEST_P(Sharpness5x5Test, MatchesDirectSums)
{
    const CasNoyau& c = GetParam();
    CDib attendu = texture(c.largeur, c.hauteur, 11);
    CDib image(attendu);
    fxtest::reference5x5(attendu, c.reglages);
    SondeSharpness(c.reglages).SmoothSharpenFlat5(&image, c.reglages.distance);
    EXPECT_TRUE(fxtest::memesPixels(image, attendu));
}

INSTANTIATE_TEST_SUITE_P(Pictures, Sharpness5x5Test, CAS_NOYAUX, nomCas);

// Guards the equality tests, which would also pass if both sides left the picture alone.
TEST(Sharpness, TexturedPictureChanges)
{
    CDib image = texture(41, 27, 3);
    const CDib avant(image);
    SondeSharpness(NET_20).SmoothSharpen(&image, 80);
    EXPECT_FALSE(fxtest::memesPixels(image, avant));
}

TEST(Sharpness, WidthChoosesKernel)
{
    // The 3 x 3 kernel treats column 2, the 5 x 5 kernel leaves columns 0 to 2 alone.
    for (const int largeur : {1999, 2000})
    {
        // Twelve rows halve to six, which leaves no row inside the mask margin of 3, so the 3 x 3
        // mask is 0 throughout. Smooth 6 is needed here: with 10 the reference would skip every
        // pixel and the case would prove little.
        CDib image = texture(largeur, 12, 5);
        CDib attendu(image);
        // The expected kernel follows the constant while the widths are fixed, so a new limit
        // needs new widths for both branches to be taken.
        if (largeur < CSharpness::LARGEUR_NOYAU_5X5)
            fxtest::reference3x3(attendu, {20, 6, 5, 80});
        else
            fxtest::reference5x5(attendu, {20, 6, 5, 80});
        SondeSharpness({20, 6, 5, 80}).SmoothSharpen(&image, 80);
        EXPECT_TRUE(fxtest::memesPixels(image, attendu)) << largeur;
    }
}

TEST(Sharpness, BordersStayUnchanged)
{
    const int W = 30;
    const int H = 20;
    CDib image = texture(W, H, 9);
    const CDib avant(image);
    SondeSharpness({30, 4, 5, 120}).SmoothSharpenFlat5(&image, 120);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            // The border is not symmetric: with W = 30, columns 0 to 2 are left alone on one side
            // but only 28 and 29 on the other.
            if (y < 3 || y > H - 3 || x < 3 || x > W - 3)
            {
                EXPECT_EQ(fxtest::pixel(image, x, y), fxtest::pixel(avant, x, y)) << x << "," << y;
            }
        }
}

// Each luminance equals its mean, (30 + 140 + 220) / 3 = 130, and equal values give gain 64.
// Smooth 3 rules out the neutral-smooth skip as the reason nothing changes.
TEST(Sharpness, FlatPictureUnchangedByEitherKernel)
{
    for (const int largeur : {40, 2000})
    {
        CDib image = fxtest::uni24(largeur, 12, {30, 140, 220});
        const CDib avant(image);
        SondeSharpness({30, 3, 5, 80}).SmoothSharpen(&image, 80);
        EXPECT_TRUE(fxtest::memesPixels(image, avant)) << largeur;
    }
}

TEST(Sharpness, NeutralSmoothLeavesLowActivityAlone)
{
    // Noise of one or two levels gives a mask far below 128.
    CDib bruit = fxtest::bruit24(50, 40, 2);
    CDib image = fxtest::bitmap24(50, 40,
                                  [&](int x, int y)
                                  {
                                      const int v = 120 + fxtest::pixel(bruit, x, y).g % 3;
                                      return Bgr{v, v, v};
                                  });
    const CDib avant(image);
    // Sharpness 40 would show if the pixels were treated; smooth 10 is what exempts them. The 5 x
    // 5 reference has no such exemption, hence the direct call to the 3 x 3 kernel.
    SondeSharpness({40, 10, 5, 80}).SmoothSharpenFlat3(&image, 80);
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
}

TEST(Sharpness, NoTreatedByteExceeds253)
{
    CDib image = fxtest::bitmap24(40, 40,
                                  [](int x, int y)
                                  {
                                      const int v = (x + y) % 2 ? 250 : 40;
                                      return Bgr{v, v, v};
                                  });
    // Around a 250 pixel the 3 x 3 mean is (5 * 250 + 4 * 40) / 9 = 156, a difference of 94. At
    // distance 80 that would be beyond reach and give unity, so the distance is raised to 400.
    SondeSharpness({40, 4, 5, 400}).SmoothSharpenFlat3(&image, 400);
    for (int y = 2; y <= 38; ++y)
        for (int x = 2; x <= 38; ++x)
            EXPECT_LE(fxtest::pixel(image, x, y).g, 253);
}

TEST(Sharpness, SmallOrOtherPicturesUnchanged)
{
    // These settings are not null, so an unchanged picture comes from the size check: 9 columns or
    // 8 rows are too few, while 10 x 10 is the smallest kernel case above.
    SondeSharpness s(NET_20);
    CDib petite = texture(9, 30, 1);
    const CDib avantPetite(petite);
    s.SmoothSharpen(&petite, 80);
    EXPECT_TRUE(fxtest::memesPixels(petite, avantPetite));
    CDib basse = texture(30, 8, 1);
    const CDib avantBasse(basse);
    s.SmoothSharpenFlat5(&basse, 80);
    EXPECT_TRUE(fxtest::memesPixels(basse, avantBasse));
    // Nothing is asserted for the 8-bit, null and empty pictures; the calls only have to return.
    CDib huitBits(30, 30, 8);
    s.SmoothSharpen(&huitBits, 80);
    s.SmoothSharpen(nullptr, 80);
    CDib vide;
    s.SmoothSharpen(&vide, 80);
}

// Two threads keep requesting different gain tables, so a pass that picked up the other's table
// halfway would differ from its reference. Width 64 selects the 3 x 3 kernel, as the references
// assume.
TEST(Sharpness, PassesWithDifferentSettingsInParallelKeepTheirOwnTable)
{
    const ReglagesNet a{30, 4, 5, 80};
    const ReglagesNet b{0, 10, 9, 40};
    const CDib source = texture(64, 48, 13);
    CDib attenduA(source);
    CDib attenduB(source);
    fxtest::reference3x3(attenduA, a);
    fxtest::reference3x3(attenduB, b);
    bool okA = true;
    bool okB = true;
    // The shared source is only copied from. Each thread writes its own flag, which the main
    // thread reads after the joins, so the expectations stay outside the threads.
    auto passe = [&source](const ReglagesNet& r, const CDib& attendu, bool& ok)
    {
        for (int i = 0; i < 20 && ok; ++i)
        {
            CDib image(source);
            SondeSharpness(r).SmoothSharpen(&image, r.distance);
            ok = fxtest::memesPixels(image, attendu);
        }
    };
    std::thread ta(passe, std::cref(a), std::cref(attenduA), std::ref(okA));
    std::thread tb(passe, std::cref(b), std::cref(attenduB), std::ref(okB));
    ta.join();
    tb.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}

TEST(SharpnessLoi, InterpolatesBetweenPoints)
{
    SondeLoi loi;
    loi.Ajoute(1.0, 10, 10, 5);
    loi.Ajoute(3.0, 30, 6, 9);
    // 2.5 lies 0.75 of the way from 1 to 3: 10 + 15 = 25, 10 - 3 = 7 and 5 + 3 = 8. Ratios outside
    // the points take the nearest end's settings, without extrapolation.
    const CSharpness s = loi.Reglages(2.5);
    EXPECT_EQ(s.Donne_Sharpness(), 25);
    EXPECT_EQ(s.Donne_Smooth(), 7);
    EXPECT_EQ(s.Donne_Threshold(), 8);
    EXPECT_FALSE(s.Donne_bSharpHR());
    EXPECT_EQ(loi.Reglages(0.5).Donne_Sharpness(), 10);
    EXPECT_EQ(loi.Reglages(4.0).Donne_Sharpness(), 30);
}

TEST(SharpnessLoi, FindsInnerIntervalAmongMany)
{
    SondeLoi loi;
    for (int i = 0; i < 7; ++i)
        loi.Ajoute(1.0 + i, 10 + 10 * i, 10, 5);
    // Covers a middle, the first and the last interval. Fractions are dropped: 12.5 gives 12 and
    // 67.5 gives 67.
    EXPECT_EQ(loi.Reglages(4.5).Donne_Sharpness(), 45);
    EXPECT_EQ(loi.Reglages(1.25).Donne_Sharpness(), 12);
    EXPECT_EQ(loi.Reglages(6.75).Donne_Sharpness(), 67);
}

TEST(SharpnessLoi, UnsortedPointsDoNotLoop)
{
    SondeLoi loi;
    loi.Ajoute(1.0, 10, 10, 5);
    loi.Ajoute(5.0, 50, 10, 5);
    loi.Ajoute(2.0, 20, 10, 5);
    loi.Ajoute(3.0, 30, 10, 5);
    // The result is ignored: for points out of order the case asks only that the search ends.
    loi.Reglages(2.5);
}

// Without points there are no settings to apply, so Process reports false.
TEST(SharpnessLoi, EmptyLawRefusesAndLeavesPicture)
{
    CSharpnessLoi loi;
    CDib image = texture(40, 30, 2);
    const CDib avant(image);
    EXPECT_FALSE(loi.Process(&image, CSize(80, 60)));
    EXPECT_TRUE(fxtest::memesPixels(image, avant));
}

TEST(SharpnessLoi, ProcessUsesRatioOfWidths)
{
    SondeLoi loi;
    loi.Ajoute(1.0, 10, 10, 5);
    loi.Ajoute(3.0, 30, 10, 5);
    CDib image = texture(40, 30, 2);
    CDib attendu(image);
    fxtest::reference3x3(attendu, {25, 10, 5, 80});
    // The ratio is 100 / 40 = 2.5, hence sharpness 25. The height of 1 shows that only widths
    // count, and the match with the reference shows that Process works at distance 80.
    EXPECT_TRUE(loi.Process(&image, CSize(100, 1)));
    EXPECT_TRUE(fxtest::memesPixels(image, attendu));
    EXPECT_FALSE(loi.Process(nullptr, CSize(100, 1)));
}

TEST(SharpnessLoi, ReadsPointsFromSections)
{
    testsupport::TempFolder d;
    // The zero ratio drops the second section without ending the read, so the third still becomes
    // m_Points[1]. The section with another name adds no point.
    const std::string f = d.write("loi.ini", "[SHARP_N0]\nRATIO=1.0\nSHARPNESS=10\n"
                                             "[SHARP_N1]\nRATIO=0\nSHARPNESS=99\n"
                                             "[SHARP_N2]\nRATIO=3.0\nSHARPNESS=30\nSMOOTH=8\nTHRESHOLD=7\n"
                                             "[OTHER]\nRATIO=9\n");
    SondeLoi loi(f.c_str());
    ASSERT_EQ(loi.m_Points.size(), 2u);
    EXPECT_EQ(loi.m_Points[1].m_dRatio, 3.0);
    EXPECT_EQ(loi.m_Points[1].m_Sharpness.Donne_Smooth(), 8);
    EXPECT_EQ(loi.Reglages(2.0).Donne_Sharpness(), 20);
    const SondeLoi copie(loi);
    EXPECT_EQ(copie.m_Points.size(), 2u);
    // A missing file counts as a successful read of no points, and the earlier ones are discarded
    // rather than kept.
    EXPECT_TRUE(loi.Lecture_Ini(d.file("absent.ini").c_str()));
    EXPECT_TRUE(loi.m_Points.empty());
}

} // namespace

namespace
{

// Extreme settings can overflow int arithmetic, which is undefined in C++. No pixel value is
// expected: both passes must return and leave a valid bitmap. The second runs on the first one's
// output.
TEST(Sharpness, AbsurdSettingsStayDefined)
{
    CDib image = texture(40, 30, 4);
    SondeSharpness({INT_MAX, INT_MIN, INT_MAX, INT_MAX}).SmoothSharpen(&image, INT_MAX);
    SondeSharpness({INT_MIN, 0, INT_MIN, 0}).SmoothSharpen(&image, 0);
    EXPECT_TRUE(image.IsOK());
}

} // namespace
