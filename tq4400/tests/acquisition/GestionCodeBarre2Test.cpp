#include "acquisition/GestionCodeBarre2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A 135 film whose edge pass read one mark: number n ("A" when demi), numbered from the left or the
// right, the mark's rows chosen so that the reference row (begin - 40 from the left, end + 40 from
// the right) is ref.
DxCode MarqueDx(int n, bool demi, bool gauche, int ref)
{
    DxCode code;
    code.dwFlags = DxCode::FLAG_FRAME_NUMBER | DxCode::FLAG_SEMI_FRAME | DxCode::FLAG_DX_POSITION |
                   DxCode::FLAG_BEGIN_LEFT;
    code.nFrameNumber = n;
    code.bSemiFrame = demi ? 1 : 0;
    code.bBeginLeft = gauche ? 1 : 0;
    code.DxPosition = gauche ? DxCode::Position{ref + 40, ref + 100} : DxCode::Position{ref - 100, ref - 40};
    code.nProductClass = 7;
    return code;
}

// Photos of 480 rows whose centres lie at the given rows.
std::vector<SCadreVue> CadresVus(const std::vector<int>& centres)
{
    std::vector<SCadreVue> cadres;
    for (int c : centres)
        cadres.push_back({c - 240, c + 240});
    return cadres;
}

std::string NumeroDx(const DxCode& code)
{
    return std::to_string(code.nFrameNumber) + (code.bSemiFrame ? "A" : "");
}

struct SCas
{
    const char* nom;
    int n;
    bool demi;
    bool gauche;
    int ref; // row of the mark's reference
    std::vector<int> centres;
    std::vector<std::string> attendus;
};

class Numerotation135 : public ::testing::TestWithParam<SCas>
{
};

} // namespace

TEST_P(Numerotation135, NumbersEveryPhotoFromTheOneMark)
{
    const SCas& cas = GetParam();
    const SNumerotationVues r =
        NumeroteVues(MarqueDx(cas.n, cas.demi, cas.gauche, cas.ref), 0, 1, CadresVus(cas.centres));
    ASSERT_EQ(r.codes.size(), cas.attendus.size());
    for (std::size_t i = 0; i < r.codes.size(); ++i)
        EXPECT_EQ(NumeroDx(r.codes[i]), cas.attendus[i]) << "photo " << i;
    EXPECT_TRUE(r.bValide);
    ASSERT_TRUE(r.bBarCodeInfo);
    EXPECT_EQ(r.barCodeInfo.nEntete, 0);
    EXPECT_EQ(NumeroDx(r.barCodeInfo.code), cas.attendus.front());
}

// The first photo is aimed 200 rows before its end from the left and 150 after its begin from the
// right; 264 rows are one half frame.
INSTANTIATE_TEST_SUITE_P(
    Cas, Numerotation135,
    ::testing::Values(
        SCas{"FullFramesFromTheLeft", 12, false, true, 380, {340, 868, 1396}, {"12", "13", "14"}},
        SCas{"FullFramesFromTheRight", 12, false, false, 250, {340, 868, 1396}, {"12", "11", "10"}},
        SCas{"HalfFrameMarkFromTheLeft", 12, true, true, 380, {340, 868, 1132}, {"12A", "13A", "14"}},
        SCas{"HalfFrameMarkFromTheRight", 12, true, false, 250, {340, 868, 1132}, {"12A", "11A", "11"}},
        SCas{"HalfFramePhotosFromTheLeft", 12, false, true, 380, {340, 604, 868}, {"12", "12A", "13"}},
        SCas{"HalfFramePhotosFromTheRight", 12, false, false, 250, {340, 604, 868}, {"12", "11A", "11"}},
        // A mark read two half frames after the first photo is brought back to it.
        SCas{"MarkOnALaterPhotoFromTheLeft", 14, false, true, 908, {340, 868}, {"13", "14"}},
        SCas{"MarkOnALaterPhotoFromTheRight", 10, false, false, 790, {340, 868}, {"11", "10"}},
        // Steps of 1.5 half frames advance one each; rounding the distance instead would give 13.
        SCas{
            "StepsOfOneAndAHalfRoundTowardZero", 12, false, true, 380, {340, 736, 1132}, {"12", "12A", "13"}},
        SCas{"StepsBeyondOneAndAHalfRoundUp", 12, false, true, 380, {340, 763}, {"12", "13"}},
        SCas{"OnePhoto", 5, true, true, 380, {340}, {"5A"}}),
    [](const ::testing::TestParamInfo<SCas>& info) { return std::string(info.param.nom); });

TEST(Numerotation135Confiance, ConfidenceIsHowDeepTheMarkFallsInsideThePhotoAndTheNeighbourIsScoredToo)
{
    const SNumerotationVues r = NumeroteVues(MarqueDx(12, false, true, 380), 0, 1, {{100, 580}, {628, 1108}});
    ASSERT_EQ(r.codes.size(), 2u);
    // Mark row 380: its number at 420 lies deep inside; the previous mark (224 before) 56 rows in.
    EXPECT_EQ(r.codes[0].nFrameConfidence, 100);
    EXPECT_EQ(r.codes[0].nSecondFrameNumber, 11);
    EXPECT_EQ(r.codes[0].nSecondFrameConfidence, 56);
    EXPECT_EQ(r.codes[1].nFrameNumber, 13);
    EXPECT_EQ(r.codes[1].nFrameConfidence, 100);
    EXPECT_EQ(r.codes[1].nSecondFrameNumber, 12);
    EXPECT_EQ(r.codes[1].nSecondFrameConfidence, 56);
    // A half-frame number's neighbour after it is the next full number.
    const SNumerotationVues demi = NumeroteVues(MarqueDx(12, true, true, 380), 0, 1, {{300, 780}});
    EXPECT_EQ(demi.codes[0].nFrameConfidence, 100);
    EXPECT_EQ(demi.codes[0].nSecondFrameNumber, 13);
    EXPECT_EQ(demi.codes[0].nSecondFrameConfidence, 96);
}

TEST(Numerotation135Essais, NumbersRunningPast50FlipTheSideAndTheFinalRangeDecides)
{
    // From the left the numbers would run 45..56: the side flips once and the right gives 45..34,
    // which is plausible but goes past 40.
    std::vector<int> centres;
    for (int i = 0; i < 12; ++i)
        centres.push_back(340 + 528 * i);
    const SNumerotationVues r = NumeroteVues(MarqueDx(45, false, true, 380), 0, 1, CadresVus(centres));
    ASSERT_EQ(r.codes.size(), 12u);
    EXPECT_EQ(r.codes.front().nFrameNumber, 45);
    EXPECT_EQ(r.codes.back().nFrameNumber, 34);
    EXPECT_EQ(r.codes.back().bBeginLeft, 0);
    EXPECT_FALSE(r.bValide);
    // Neither side set nor top: the film record reads from the left, on the bottom edge.
    EXPECT_EQ(r.barCodeInfo.code.bBeginLeft, 1);
    EXPECT_EQ(r.barCodeInfo.code.bBeginTop, 0);
}

TEST(Numerotation135Essais, AThirdImplausibleAttemptKeepsItsNumbers)
{
    // 25 on forty photos runs to 64 from the left and to -14 from the right.
    std::vector<int> centres;
    for (int i = 0; i < 40; ++i)
        centres.push_back(340 + 528 * i);
    const SNumerotationVues r = NumeroteVues(MarqueDx(25, false, true, 380), 0, 2, CadresVus(centres));
    ASSERT_EQ(r.codes.size(), 40u);
    EXPECT_EQ(r.codes.back().nFrameNumber, 64);
    EXPECT_EQ(r.codes.back().bBeginLeft, 1);
    EXPECT_FALSE(r.bValide);
}

TEST(Numerotation135Essais, NumbersFrom35To40AreValidAndOnePast40IsNot)
{
    std::vector<int> centres;
    for (int i = 0; i < 6; ++i)
        centres.push_back(340 + 528 * i);
    EXPECT_TRUE(NumeroteVues(MarqueDx(35, false, true, 380), 0, 1, CadresVus(centres)).bValide);
    centres.push_back(340 + 528 * 6);
    const SNumerotationVues r = NumeroteVues(MarqueDx(35, false, true, 380), 0, 1, CadresVus(centres));
    EXPECT_EQ(r.codes.back().nFrameNumber, 41);
    EXPECT_FALSE(r.bValide);
}

TEST(Numerotation135, AFilmWithoutPhotosKeepsItsEdgeDataAndIsNotValid)
{
    const SNumerotationVues r = NumeroteVues(MarqueDx(12, false, true, 380), 0, 1, {});
    EXPECT_TRUE(r.codes.empty());
    EXPECT_FALSE(r.bValide);
    ASSERT_TRUE(r.bBarCodeInfo);
    EXPECT_EQ(r.barCodeInfo.code.nFrameNumber, 12);
}

TEST(Numerotation135, AMarkFarFromTheStripStillEnds)
{
    DxCode code = MarqueDx(12, false, true, 380);
    code.DxPosition = {2000000000, 2000000100};
    const SNumerotationVues r = NumeroteVues(code, 0, 1, CadresVus({340}));
    ASSERT_EQ(r.codes.size(), 1u);
    EXPECT_LT(r.codes[0].nFrameNumber, -1000000);
}

namespace
{
struct SCasSansMarque
{
    const char* nom;
    int type;
    int media;
    bool marque;
    bool valide;
};

class NumerotationDansLOrdre : public ::testing::TestWithParam<SCasSansMarque>
{
};
} // namespace

TEST_P(NumerotationDansLOrdre, PhotosAreNumberedOneTwoThree)
{
    const SCasSansMarque& cas = GetParam();
    DxCode film;
    film.dwFlags = DxCode::FLAG_FILM_SPECIFIER | DxCode::FLAG_APS_FILM_ID |
                   (cas.marque ? std::uint32_t{DxCode::FLAG_DX_POSITION} : 0u);
    film.nFrameNumber = 17;
    film.bSemiFrame = 1;
    film.nProductClass = 9; // its flag is clear
    film.nFilmSpecifier = 4;
    film.nApsFilmID[1] = 123;
    const SNumerotationVues r = NumeroteVues(film, cas.type, cas.media, CadresVus({340, 868, 1396}));
    ASSERT_EQ(r.codes.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(r.codes[i].nFrameNumber, i + 1);
        EXPECT_EQ(r.codes[i].bSemiFrame, 0);
        EXPECT_EQ(r.codes[i].bBeginLeft, 1);
        EXPECT_EQ(r.codes[i].nFrameConfidence, 0);
        EXPECT_EQ(r.codes[i].nSecondFrameNumber, 255);
        EXPECT_EQ(r.codes[i].nSecondFrameConfidence, 0);
        EXPECT_EQ(r.codes[i].nApsFilmID[1], 123);
    }
    EXPECT_EQ(r.bValide, cas.valide);
    ASSERT_TRUE(r.bBarCodeInfo);
    if (cas.type == 1 && cas.marque)
    {
        // The film record of an APS film keeps, and leads with, the number its code carried.
        EXPECT_EQ(r.barCodeInfo.nEntete, 17);
        EXPECT_EQ(r.barCodeInfo.code.nFrameNumber, 17);
        EXPECT_EQ(r.codes[0].nProductClass, 9);
    }
    else
    {
        EXPECT_EQ(r.barCodeInfo.nEntete, 0);
        EXPECT_EQ(r.barCodeInfo.code.nFrameNumber, 1);
        EXPECT_EQ(r.codes[0].dwFlags & 0xC3u, 0xC3u);
        EXPECT_EQ(r.codes[0].bBeginTop, 0);
        EXPECT_EQ(r.codes[0].nProductClass, 0);
        EXPECT_EQ(r.codes[0].nFilmSpecifier, 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Cas, NumerotationDansLOrdre,
                         ::testing::Values(SCasSansMarque{"NegativeWithoutMark", 0, 1, false, false},
                                           SCasSansMarque{"PositiveWithoutMark", 0, 2, false, true},
                                           SCasSansMarque{"BlackAndWhiteWithoutMark", 0, 3, false, true},
                                           SCasSansMarque{"ApsWithoutMark", 1, 1, false, false},
                                           SCasSansMarque{"ApsWithMark", 1, 1, true, true},
                                           SCasSansMarque{"MediumFormat", 2, 1, false, true},
                                           SCasSansMarque{"MediumFormatWithMark", 2, 1, true, true},
                                           SCasSansMarque{"Slide", 3, 2, false, true}),
                         [](const ::testing::TestParamInfo<SCasSansMarque>& info)
                         { return std::string(info.param.nom); });

TEST(NumerotationAutres, ASlideOrUnknownCarrierWithAMarkWritesNothing)
{
    for (int type : {3, -1})
    {
        const SNumerotationVues r = NumeroteVues(MarqueDx(12, false, true, 380), type, 2, CadresVus({340}));
        EXPECT_TRUE(r.codes.empty());
        EXPECT_FALSE(r.bBarCodeInfo);
        EXPECT_FALSE(r.bValide);
    }
}
