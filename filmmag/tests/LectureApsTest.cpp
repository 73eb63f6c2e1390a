/*
 * Drives CLectureAps through its public calls with synthetic tracks. CameraFrame builds a block,
 * RawTrack puts a track number before it, and the tests pass the result to AjouterDatasTrack, then
 * LireDatasTrack, and compare the getters. Other groups check who deletes the frames, which codes
 * an empty processed frame holds, and how titles are looked up in files written under a temporary
 * root.
 */
#include "filmmag/LectureAps.h"

#include "magtrack_fixtures/TrackBuilder.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <vector>

using mtr_fixtures::Coded;
using mtr_fixtures::FieldBlock;

namespace
{

constexpr uint8_t kCameraFrame1 = 0x0C;

// A raw track as the scanner delivers it with header offset 0: the track number, then the blocks.
SRawDataAps RawTrack(const FieldBlock& block, int format = 42)
{
    // The number comes first because preparation at offset 0 takes byte 0 as the track number and
    // shifts the rest down by one.
    std::vector<uint8_t> bytes{Coded(format)};
    const auto blockBytes = block.Bytes();
    bytes.insert(bytes.end(), blockBytes.begin(), blockBytes.end());
    return SRawDataAps(bytes.data(), static_cast<int32_t>(bytes.size()));
}

FieldBlock CameraFrame(int year, uint8_t par, uint8_t chol)
{
    FieldBlock block(kCameraFrame1, 0x08);
    // The second and fourth numbers are not a plain month and hour: TracksBecomeFrameValues
    // expects 20 to read back as month 4 and 40 as hour 4, while 15 and 30 come back unchanged.
    block.Numbers({year, 20, 15, 40, 30}).Bits({{0x60, par}, {0x10, chol}, {0x0C, 3}, {0x03, 1}}).Number(3);
    return block;
}

TEST(SRawDataApsTest, ConstructorsBoundTheArea)
{
    const SRawDataAps empty;
    // A default track counts its whole area although it holds nothing but zeros.
    EXPECT_EQ(260, empty.m_NbOctets);
    EXPECT_EQ(0, empty.m_NumeroPiste);
    std::vector<uint8_t> big(400, 0x55);
    const SRawDataAps bounded(big.data(), 400);
    EXPECT_EQ(260, bounded.m_NbOctets);
    // A negative count is raised to 0, so nothing is copied.
    const SRawDataAps negative(big.data(), -4);
    EXPECT_EQ(0, negative.m_NbOctets);
}

TEST(LectureApsTest, ResetValues)
{
    CLectureAps reader;
    EXPECT_EQ(0, reader.Donne_Cadrage());
    EXPECT_EQ(1, reader.Donne_PrintQuantity());
    EXPECT_EQ(1, reader.Donne_Chol());
    CDateHeure date;
    // Relies on a default CDateHeure being invalid, which is how the reader marks that no date was
    // read.
    EXPECT_FALSE(reader.Donne_Date(date));
    EXPECT_TRUE(reader.AutoriserGestionLangues());
}

TEST(LectureApsTest, NoTracksReadNothing)
{
    CLectureAps reader;
    SRawDataAps empty(nullptr, 0);
    // Preparation succeeds even on empty tracks; the lack of data shows up in LireDatasTrack.
    EXPECT_TRUE(reader.AjouterDatasTrack(empty, empty, 0));
    EXPECT_FALSE(reader.LireDatasTrack());
    EXPECT_EQ(0, reader.Donne_Cadrage());
    EXPECT_EQ(1, reader.Donne_PrintQuantity());
    EXPECT_EQ(nullptr, reader.Donne_pRawFrame());
    EXPECT_EQ(nullptr, reader.Donne_pProcessedFrame());
}

TEST(LectureApsTest, PreparationTakesTheTrackNumberAndTheFirstBlockLength)
{
    CLectureAps reader;
    const SRawDataAps track = RawTrack(CameraFrame(98, 3, 1));
    reader.AjouterDatasTrack(track, SRawDataAps(nullptr, 0), 0);
    const SRawDataAps& prepared = reader.Donne_Piste(0);
    EXPECT_EQ(42, prepared.m_NumeroPiste);
    // The length character counts the whole block, its own header included, so it must equal the
    // size the builder produced.
    EXPECT_EQ(CameraFrame(98, 3, 1).Bytes().size(), static_cast<size_t>(prepared.m_NbOctets));
    EXPECT_EQ(track.m_Octets[1], prepared.m_Octets[0]);
}

TEST(LectureApsTest, LengthCharacterBelow28GivesNoCount)
{
    // The fourth byte, 0x05, is the length character: 5 - 28 = -23, which preparation turns into
    // 0.
    std::vector<uint8_t> bytes{Coded(42), 0x0C, 0x40, 0x05, 0x00};
    CLectureAps reader;
    reader.AjouterDatasTrack(SRawDataAps(bytes.data(), 5), SRawDataAps(nullptr, 0), 0);
    EXPECT_EQ(0, reader.Donne_Piste(0).m_NbOctets);
}

TEST(LectureApsTest, TracksBecomeFrameValues)
{
    CLectureAps reader;
    reader.AjouterDatasTrack(RawTrack(CameraFrame(98, 3, 1)), SRawDataAps(nullptr, 0), 0);
    ASSERT_TRUE(reader.LireDatasTrack());
    EXPECT_EQ(3, reader.Donne_Cadrage());
    // A chol bit of 1 comes out as 0 here, the opposite of the bit on the track.
    EXPECT_EQ(0, reader.Donne_Chol());
    EXPECT_EQ(3, reader.Donne_PrintQuantity());
    CDateHeure date;
    ASSERT_TRUE(reader.Donne_Date(date));
    EXPECT_EQ(1998, date.Donne_Annee());
    EXPECT_EQ(4, date.Donne_Mois());
    EXPECT_EQ(15, date.Donne_Jour());
    EXPECT_EQ(4, date.Donne_Heure());
    EXPECT_EQ(30, date.Donne_Minute());
    EXPECT_EQ(0, date.Donne_Seconde());
}

struct AspectCase
{
    const char* name;
    int year;
    uint8_t par;
    int aspect;
    int expectedYear;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// place of the raw bytes.
void PrintTo(const AspectCase& c, std::ostream* out)
{
    *out << c.name;
}

class LectureApsValuesTest : public ::testing::TestWithParam<AspectCase>
{
};

TEST_P(LectureApsValuesTest, AspectAndCentury)
{
    CLectureAps reader;
    // The data sits in the second track with the first one empty, so this also covers a read from
    // one track alone.
    reader.AjouterDatasTrack(SRawDataAps(nullptr, 0),
                             RawTrack(CameraFrame(GetParam().year, GetParam().par, 0)), 0);
    ASSERT_TRUE(reader.LireDatasTrack());
    EXPECT_EQ(GetParam().aspect, reader.Donne_Cadrage());
    EXPECT_EQ(1, reader.Donne_Chol());
    CDateHeure date;
    ASSERT_TRUE(reader.Donne_Date(date));
    EXPECT_EQ(GetParam().expectedYear, date.Donne_Annee());
}

// Years 69 and 70 stand on either side of the century change, and aspect 0 covers the fallback to
// H. The names become part of the test names, so they must be unique and free of spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Frames, LectureApsValuesTest,
    ::testing::Values(AspectCase{"NotPermittedIsH", 69, 0, 2, 2069}, AspectCase{"CFrame", 70, 1, 1, 1970},
                      AspectCase{"HFrame", 99, 2, 2, 1999}, AspectCase{"PFrame", 0, 3, 3, 2000}),
    [](const ::testing::TestParamInfo<AspectCase>& info) { return std::string(info.param.name); });

TEST(LectureApsTest, DamagedTrackStillGivesFrames)
{
    auto bytes = CameraFrame(98, 3, 1).Bytes();
    // AncToInt ignores this bit, so the character still stands for the same number; the decoder
    // nevertheless has to withhold the date, and the aspect falls back to H.
    bytes[5] ^= 0x80;
    std::vector<uint8_t> raw{Coded(42)};
    raw.insert(raw.end(), bytes.begin(), bytes.end());
    CLectureAps reader;
    reader.AjouterDatasTrack(SRawDataAps(raw.data(), static_cast<int32_t>(raw.size())),
                             SRawDataAps(nullptr, 0), 0);
    EXPECT_TRUE(reader.LireDatasTrack());
    EXPECT_EQ(2, reader.Donne_Cadrage());
    CDateHeure date;
    EXPECT_FALSE(reader.Donne_Date(date));
    // Taking the frames clears the reader's ownership, so the test must delete both itself.
    CMTR_RawFrame* raw_frame = reader.Donne_pRawFrame();
    ASSERT_NE(nullptr, raw_frame);
    delete raw_frame;
    delete reader.Donne_pProcessedFrame();
}

TEST(LectureApsTest, FramesHandedOverAreNoLongerReleased)
{
    CLectureAps reader;
    reader.AjouterDatasTrack(RawTrack(CameraFrame(98, 3, 1)), SRawDataAps(nullptr, 0), 0);
    reader.LireDatasTrack();
    CMTR_RawFrame* first = reader.Donne_pRawFrame();
    EXPECT_EQ(first, reader.Donne_pRawFrame());
    CMTR_ProcessedFrame* processed = reader.Donne_pProcessedFrame();
    ASSERT_NE(nullptr, processed);
    EXPECT_EQ(3u, processed->m_CombinedPrintAspectRatio);
    // The reader is still alive and holds both pointers; its destructor would delete them twice if
    // the flags were not cleared.
    delete first;
    delete processed;
}

TEST(LectureApsTest, ReadingAgainReleasesFramesStillOwned)
{
    CLectureAps reader;
    reader.AjouterDatasTrack(RawTrack(CameraFrame(98, 3, 1)), SRawDataAps(nullptr, 0), 0);
    reader.LireDatasTrack();
    // Only the raw frame is taken. The processed one stays with the reader, which has to release
    // it at the next AjouterDatasTrack.
    CMTR_RawFrame* kept = reader.Donne_pRawFrame();
    reader.AjouterDatasTrack(RawTrack(CameraFrame(97, 1, 0)), SRawDataAps(nullptr, 0), 0);
    ASSERT_TRUE(reader.LireDatasTrack());
    EXPECT_EQ(1, reader.Donne_Cadrage());
    // The frame kept from the first read must still show aspect 3, although the second read gave
    // 1.
    EXPECT_EQ(3u, kept->m_PrintAspectRatio);
    delete kept;
}

TEST(LectureApsTest, CallersFramesAreReadNotOwned)
{
    CMTR_ProcessedFrame* frame = GenererMTRProcessedFrameNul();
    frame->m_CombinedPrintAspectRatio = 1;
    frame->m_CombinedCHOL = 1;
    {
        // The inner scope destroys the reader first, so the check after it shows that the caller's
        // frame survived.
        CLectureAps reader;
        reader.LireProcessedFrame(frame);
        EXPECT_EQ(1, reader.Donne_Cadrage());
        EXPECT_EQ(0, reader.Donne_Chol());
    }
    EXPECT_EQ(1u, frame->m_CombinedPrintAspectRatio);
    delete frame;
}

TEST(LectureApsTest, EmptyProcessedFrameHoldsTheUndefinedCodes)
{
    CMTR_ProcessedFrame* frame = GenererMTRProcessedFrameNul();
    ASSERT_NE(nullptr, frame);
    const auto* bytes = reinterpret_cast<const uint8_t*>(frame);
    // Copies four bytes whatever type the member is declared with, so codes of different types
    // compare as plain words.
    auto word = [&](const void* member)
    {
        uint32_t value = 0;
        std::memcpy(&value, member, 4);
        return value;
    };
    EXPECT_EQ(1u, word(&frame->m_CombinedFramePaperSize));
    EXPECT_EQ(16u, word(&frame->m_ReorderFramePaperSurface4));
    EXPECT_EQ(2u, word(&frame->m_ForcePrintFlag3));
    EXPECT_EQ(8u, word(&frame->m_CombinedIlluminant));
    EXPECT_EQ(2u, word(&frame->m_CombinedCHOL));
    EXPECT_EQ(5u, word(&frame->m_SceneBrightnessValue));
    EXPECT_EQ(4u, word(&frame->m_ExpBeyondRange));
    EXPECT_EQ(0u, word(&frame->m_FlashFire));
    EXPECT_EQ(0, bytes[0]);
    EXPECT_EQ(nullptr, frame->m_UserInputFrameTitle.text);
    delete frame;
}

class LectureApsTitleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Both files use key 5 with different texts, so the title shows which language file was
        // read. The paths have to match what Donne_TitreUser builds under platform::data_root().
        m_root.write("Constantes/Aps/12_Aps.cst", "[TITRES]\n5=Vacances\n");
        m_root.write("Constantes/Aps/3_Aps.cst", "[TITRES]\n5=Holidays\n");
    }

    testsupport::TempRoot m_root{"filmmag"};
};

TEST_F(LectureApsTitleTest, NoTitleCodesGivesFalse)
{
    CLectureAps reader;
    std::string title = "x";
    // A new reader holds title code 0xFFFF, above the limit of 99.
    EXPECT_FALSE(reader.Donne_TitreUser(title));
}

TEST_F(LectureApsTitleTest, LanguageZeroReadsTheDefaultLanguageFile)
{
    CLectureAps reader;
    reader.AffecterCodesTitres(0, 5);
    std::string title;
    ASSERT_TRUE(reader.Donne_TitreUser(title));
    EXPECT_EQ("Vacances", title);
    reader.AffecterCodesTitres(3, 5);
    ASSERT_TRUE(reader.Donne_TitreUser(title));
    EXPECT_EQ("Holidays", title);
}

TEST_F(LectureApsTitleTest, MissingFileOrKeyGivesAnEmptyTitle)
{
    CLectureAps reader;
    // Language 7 is within range, so it is not replaced by the default; its file is simply absent,
    // which gives true with an empty text.
    reader.AffecterCodesTitres(7, 5);
    std::string title = "x";
    EXPECT_TRUE(reader.Donne_TitreUser(title));
    EXPECT_TRUE(title.empty());
    // 100 is the first code refused, even though the file for language 3 exists.
    reader.AffecterCodesTitres(3, 100);
    EXPECT_FALSE(reader.Donne_TitreUser(title));
}

} // namespace
