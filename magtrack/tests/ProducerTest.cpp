/*
 * Checks how MTRRoll encodes raw frames and leaders into track data, and what it does with values
 * it cannot write. ProducerTest loads the title database, empties the shared message list and
 * starts from a frame on which nothing was read; a test then sets a few values, produces the
 * tracks and looks at the result bits, the messages and the encoded blocks. Two tests feed the
 * tracks to a second MTRRoll to compare the decoded values. ConverterCheckTest runs a table of bad
 * leader values, each of which must be reported and replaced in the caller's own struct.
 */
#include "MagtrackTestSupport.h"

#include "MTRMessageList.h"

#include "magtrack/MTRRoll.h"

#include <array>
#include <cstring>
#include <functional>
#include <ostream>

using namespace mtr_test;

namespace
{

// Empties the message list, which is one instance shared by all tests, and returns what was in it.
// A second call therefore sees only newer messages, so a test that needs several checks must keep
// the returned vector.
std::vector<std::string> TakeMessages()
{
    std::vector<std::string> messages;
    char buffer[256];
    bool more = true;
    while (more && CMTRMessageList::Instance().Size() > 0)
    {
        more = CMTRMessageList::Instance().TakeNext(buffer);
        messages.emplace_back(buffer);
    }
    return messages;
}

// Compares whole messages, so a trailing newline or space in the expected text matters.
bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// A raw frame as a roll hands it out when nothing was read.
CMTR_RawFrame* NotReadFrame()
{
    // Nothing is decoded into this record, so Combine and Fill give the members their "not read"
    // state. The caller owns the returned frame.
    CMTRRecord record;
    record.Combine(1, CMTRRecord::PRIORITY_CAMERA, false);
    auto* frame = new CMTR_RawFrame;
    record.Fill(*frame);
    return frame;
}

// The camera values of Camera Frame Data Fields 1 and 6, and no paper for print 1.
void SetCameraValues(CMTR_RawFrame& frame)
{
    frame.m_ReorderFramePaperSize1 = 200;
    frame.m_ReorderFramePaperSurface1 = 200;
    // Camera Frame Data Field 1 needs this date: without it the whole block is dropped, even if
    // the aspect ratio is set.
    frame.m_CameraExposureDateAndTime = MTRDateTime{1, 98, 4, 15, 4, 30, 0, 1, 2};
    frame.m_PrintAspectRatio = 3;
    frame.m_CartridgeHandOfLoad = 1;
    frame.m_FlashFire = 3;
    frame.m_SceneBrightnessValue = 1;
}

// Drops the top bit of a track character and leaves the seven bits that carry the value, so 0x8C
// becomes 0x0C.
uint8_t Plain(uint8_t byte)
{
    return byte & 0x7F;
}

class ProducerTest : public WithTitleDatabase
{
  protected:
    void SetUp() override
    {
        WithTitleDatabase::SetUp();
        // Messages outlive the test that caused them, so leftovers are removed before the frame is
        // built.
        TakeMessages();
        m_frame = NotReadFrame();
    }
    void TearDown() override { delete m_frame; }

    // Clears the tracks first, because the encoder appends behind whatever length a track already
    // has. Tests that want a partly filled track call ProduceRawFrame directly. The null path
    // means that no dump file is asked for.
    uint32_t Produce()
    {
        m_data = Data{};
        return m_roll.ProduceRawFrame(1, m_frame, m_data, nullptr);
    }

    // The block of a field on a track, found by its identifier; empty when absent.
    static std::vector<uint8_t> BlockOf(const Track& track, uint8_t id)
    {
        size_t pos = 0;
        // A negative length counts as empty, and a length beyond the array is cut to its size,
        // since an overfull track reports more than it can hold.
        const size_t used = std::min<size_t>(track.length > 0 ? track.length : 0, sizeof(track.data));
        // The length is the third character of a block, so at least three must be left.
        while (pos + 2 < used)
        {
            // The length character is offset by 28 and counts the whole block with its three
            // leading characters: 127 stands for 99. Adding it to pos leads to the next
            // identifier.
            const size_t length = Plain(track.data[pos + 2]) - 28;
            if (Plain(track.data[pos]) == id)
                return std::vector<uint8_t>(track.data + pos, track.data + std::min(pos + length, used));
            pos += length;
        }
        return {};
    }

    MTRRoll m_roll;
    CMTR_RawFrame* m_frame = nullptr;
    Data m_data;
};

TEST_F(ProducerTest, NullFrameIsReportedExactly)
{
    // The code is compared as a whole, not as a bit, and exactly one message is expected. The
    // leader call below behaves the same with its own code and text.
    EXPECT_EQ(ER_FRAME_DATA_NOT_PROVIDED, m_roll.ProduceRawFrame(1, nullptr, m_data, nullptr));
    EXPECT_EQ(std::vector<std::string>{"Frame Data is not provided"}, TakeMessages());
    LeaderDataIn leader;
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, m_roll.ProduceRawLeader(nullptr, leader, nullptr));
    EXPECT_EQ(std::vector<std::string>{"Leader Data is not provided"}, TakeMessages());
}

TEST_F(ProducerTest, ProducedTracksDecodeToTheSameValues)
{
    SetCameraValues(*m_frame);
    m_frame->m_NumberOfPrintsThisFrame1 = MTRIntValue{1, 2};
    m_frame->m_ReorderCropInstructions1 = MTRCropValue{1, 10, 20, 30, 40};
    m_frame->m_RenderEnlargementRotation1 = MTRRotationValue{1, 359.9f};
    m_frame->m_ReorderFramePaperSize1 = 5;
    m_frame->m_ReorderFramePaperSurface1 = 19;
    char16_t title[] = u"Hello";
    m_frame->SetUserInputFrameTitle(UserInputTitle{1, 1, title});
    // Only language 1 and code 7 go onto the track; the text pointers are null. The "Wedding"
    // expected after reading comes from the title database loaded by the fixture.
    m_frame->m_UserSelectFrameTitle = UserSelectTitle{1, 1, 7, nullptr, nullptr};
    const uint32_t result = Produce();
    EXPECT_EQ(0u, result & ER_OUT_OF_RANGE);
    EXPECT_EQ(0x46, m_data.C1.id);
    EXPECT_EQ(0x46, m_data.C2.id);
    EXPECT_EQ(0x46, m_data.P2.id);
    // No value set here belongs to P1, and a track without blocks gets no id.
    EXPECT_EQ(0, m_data.P1.id);
    EXPECT_EQ(0, m_data.P1.length);

    // A separate roll does the reading, so the values must come from the tracks and not from state
    // left in the producer.
    MTRRoll reader;
    Data* data = &m_data;
    OpticalFrameDataIn optical;
    OpticalFrameDataIn* pOptical = &optical;
    ASSERT_EQ(ER_SUCCESS, reader.AddFrame(1, data, pOptical));
    CMTR_RawFrame* back = nullptr;
    // Creates a new frame, which this test has to delete.
    reader.getRawFrame(1, back);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(0, std::memcmp(&m_frame->m_CameraExposureDateAndTime, &back->m_CameraExposureDateAndTime,
                             sizeof(MTRDateTime)));
    EXPECT_EQ(3u, back->m_PrintAspectRatio);
    EXPECT_EQ(1u, back->m_CartridgeHandOfLoad);
    EXPECT_EQ(2u, back->m_NumberOfPrintsThisFrame1.value);
    EXPECT_EQ(40u, back->m_ReorderCropInstructions1.size);
    EXPECT_FLOAT_EQ(359.9f, back->m_RenderEnlargementRotation1.value);
    EXPECT_EQ(5u, back->m_ReorderFramePaperSize1);
    EXPECT_EQ(19u, back->m_ReorderFramePaperSurface1);
    ASSERT_EQ(1, back->m_UserInputFrameTitle.present);
    EXPECT_EQ(std::u16string(u"Hello"), std::u16string(back->m_UserInputFrameTitle.text));
    EXPECT_EQ(std::u16string(u"Wedding"), std::u16string(back->m_UserSelectFrameTitle.firstText));
    delete back;
}

TEST_F(ProducerTest, MandatoryValueMissingDropsTheFieldAndSaysSo)
{
    // The aspect ratio alone is not enough for its field: the exposure date is missing, so the
    // block is left out although one of its values is present.
    m_frame->m_PrintAspectRatio = 3;
    const uint32_t result = Produce();
    EXPECT_EQ(uint32_t{ER_FRAME_DATA_NOT_PROVIDED}, result & ER_FRAME_DATA_NOT_PROVIDED);
    const auto messages = TakeMessages();
    EXPECT_TRUE(Contains(messages,
                         "Reqd data not provided -Camera Frame Data Field 1,Camera Exposure Date And Time"));
    EXPECT_TRUE(BlockOf(m_data.C1, 0x0C).empty());
}

TEST_F(ProducerTest, ZeroPrintCountEndsTheEncoding)
{
    SetCameraValues(*m_frame);
    // The value is marked valid but counts 0 prints, which is handled like missing data.
    m_frame->m_NumberOfPrintsThisFrame1 = MTRIntValue{1, 0};
    const uint32_t result = Produce();
    EXPECT_EQ(uint32_t{ER_FRAME_DATA_NOT_PROVIDED}, result & ER_FRAME_DATA_NOT_PROVIDED);
    EXPECT_TRUE(Contains(
        TakeMessages(),
        "Reqd data not provided:Number Of Prints This Frame 1,Photofinishing Order Request Field 1\n"));
    EXPECT_EQ(0, m_data.P2.length);
    // The camera values were complete, yet the id stays 0: when the encoding ends early, the
    // tracks are not given their ids.
    EXPECT_EQ(0, m_data.C1.id);
}

TEST_F(ProducerTest, CropXOutOfRangeIsReplaced)
{
    SetCameraValues(*m_frame);
    m_frame->m_NumberOfPrintsThisFrame1 = MTRIntValue{1, 2};
    // An x of 96 is out of range and becomes 0, while the other crop values are kept.
    m_frame->m_ReorderCropInstructions1 = MTRCropValue{1, 96, 20, 30, 40};
    const uint32_t result = Produce();
    EXPECT_EQ(uint32_t{ER_OUT_OF_RANGE}, result & ER_OUT_OF_RANGE);
    EXPECT_TRUE(Contains(
        TakeMessages(),
        "Crop.x is out of range:Reorder Crop Instructions 1,Photofinishing Order Request Field 1\n"));
    // The replacement is also written back into the caller's frame, not just onto the track.
    EXPECT_EQ(0u, m_frame->m_ReorderCropInstructions1.x);
    const auto block = BlockOf(m_data.P2, 0x07);
    // identifier, presence, length, two print characters, then the crop.
    ASSERT_GT(block.size(), 6u);
    // Values are written with 28 added: the replaced x gives 0 + 28 = 28 and the untouched y gives
    // 20 + 28 = 48.
    EXPECT_EQ(28, Plain(block[5]));
    EXPECT_EQ(20 + 28, Plain(block[6]));
}

TEST_F(ProducerTest, MonthThirteenIsWrittenAsJanuary)
{
    SetCameraValues(*m_frame);
    m_frame->m_CameraExposureDateAndTime.month = 13;
    Produce();
    EXPECT_TRUE(Contains(
        TakeMessages(), "month data out of range:Camera Exposure Date And Time,Camera Frame Data Field 1\n"));
    // The caller's frame is corrected too, so producing the same frame again would start from
    // month 1.
    EXPECT_EQ(1, m_frame->m_CameraExposureDateAndTime.month);
    const auto block = BlockOf(m_data.C1, 0x0C);
    ASSERT_GT(block.size(), 4u);
    // Fifth character of the block, after identifier, presence, length and one data character.
    // January gives 1 + 28 + 16 = 45.
    EXPECT_EQ(1 + 28 + 16, Plain(block[4]));
}

TEST_F(ProducerTest, PaperSizeWithoutSurfaceGetsThePlaceholder)
{
    SetCameraValues(*m_frame);
    m_frame->m_NumberOfPrintsThisFrame1 = MTRIntValue{1, 2};
    // Only the size is set; the surface keeps the 200 from SetCameraValues, which stands for no
    // paper.
    m_frame->m_ReorderFramePaperSize1 = 5;
    Produce();
    const auto block = BlockOf(m_data.P2, 0x07);
    ASSERT_GT(block.size(), 6u);
    EXPECT_EQ(0x40 | 0x02, Plain(block[1]));
    // Size 5 is written as 5 + 28 = 33. The surface still takes its place in the block, with 44 as
    // the filler, so that a reader finds both characters.
    EXPECT_EQ(33, Plain(block[5]));
    EXPECT_EQ(44, Plain(block[6]));
}

TEST_F(ProducerTest, RotationOf359Point9)
{
    SetCameraValues(*m_frame);
    m_frame->m_NumberOfPrintsThisFrame1 = MTRIntValue{1, 2};
    m_frame->m_RenderEnlargementRotation1 = MTRRotationValue{1, 359.9f};
    Produce();
    const auto block = BlockOf(m_data.P2, 0x07);
    ASSERT_GT(block.size(), 6u);
    // The angle is written in tenths, split into two pairs of digits: 3599 gives 35 and 99, or 63
    // and 127 with 28 added. As a float, 359.9 lies slightly below the true value, so cutting off
    // the tenths instead of rounding could yield 3598.
    EXPECT_EQ(35 + 28, Plain(block[5]));
    EXPECT_EQ(99 + 28, Plain(block[6]));
}

TEST_F(ProducerTest, BlockOf99IsWrittenAnd100EndsTheEncoding)
{
    // Room for the longer title of 95 letters and its terminator.
    char16_t title[96];
    // A title block has five characters besides the text, so 94 letters make 99 and 95 make 100.
    // With 28 added, 99 becomes 127, the largest seven-bit value, while 100 would need 128.
    for (size_t length : {94u, 95u})
    {
        std::fill(title, title + length, u'a');
        title[length] = 0;
        m_frame->SetUserInputFrameTitle(UserInputTitle{1, 1, title});
        const uint32_t result = Produce();
        const auto messages = TakeMessages();
        if (length == 94)
        {
            const auto block = BlockOf(m_data.C2, 0x09);
            ASSERT_EQ(99u, block.size());
            EXPECT_EQ(127, Plain(block[2]));
            EXPECT_EQ(0u, result & ER_LOGIC_ERROR);
        }
        else
        {
            EXPECT_EQ(uint32_t{ER_LOGIC_ERROR}, result & ER_LOGIC_ERROR);
            EXPECT_TRUE(Contains(messages, "The Length of data Field exceeds the limit"));
            EXPECT_TRUE(BlockOf(m_data.C2, 0x09).empty());
            // Ending the encoding also leaves the ids unset, as with a print count of zero.
            EXPECT_EQ(0, m_data.C1.id);
        }
    }
}

TEST_F(ProducerTest, OverflowingTrackKeepsCountingAndWarnsAfterwards)
{
    m_data = Data{};
    // Starting both tracks at 110 leaves little room, so the blocks added here run past the end.
    m_data.C1.length = 110;
    m_data.C2.length = 110;
    char16_t title[] = u"abcdefghijklmnop";
    m_frame->SetUserInputFrameTitle(UserInputTitle{1, 1, title});
    SetCameraValues(*m_frame);
    const uint32_t result = m_roll.ProduceRawFrame(1, m_frame, m_data, nullptr);
    const auto messages = TakeMessages();
    // The length is not capped at the limit, so a caller can see from it how much was asked for.
    // The warning and the range bit come on top of that.
    EXPECT_GT(m_data.C1.length, 121);
    EXPECT_TRUE(Contains(messages, "Max Data bytes exceeded in C1 Track "));
    EXPECT_TRUE(Contains(messages, "Max Data bytes exceeded in C2 Track "));
    EXPECT_EQ(uint32_t{ER_OUT_OF_RANGE}, result & ER_OUT_OF_RANGE);
}

TEST_F(ProducerTest, FirstBlockPastTheAreaGivesNoMessage)
{
    m_data = Data{};
    m_data.C2.length = 110;
    char16_t title[] = u"abcdefghijklmnop";
    // With no camera values set, this title is the only block on C2, unlike in the test above.
    m_frame->SetUserInputFrameTitle(UserInputTitle{1, 1, title});
    const uint32_t result = m_roll.ProduceRawFrame(1, m_frame, m_data, nullptr);
    const auto messages = TakeMessages();
    for (const auto& message : messages)
        EXPECT_EQ(std::string::npos, message.find("Max Data")) << message;
    // The block has 16 letters and five other characters, 21 in all, so the track ends at 131.
    // Even so, neither a message nor the range bit is expected for a single block that starts at
    // 110.
    EXPECT_EQ(110 + 21, m_data.C2.length);
    EXPECT_EQ(0u, result & ER_OUT_OF_RANGE);
    EXPECT_EQ(0x09, Plain(m_data.C2.data[110]));
    EXPECT_EQ(0, m_data.C1.length);
}

TEST_F(ProducerTest, FieldWhoseItemsGiveNoCharacterIsDropped)
{
    // Marked valid, but a location of 0 yields no character. A field without characters is left
    // out entirely, not written as an empty block.
    m_frame->m_SubjectLocationOverride = MTRSubjectLocationValue{1, 0};
    Produce();
    EXPECT_TRUE(BlockOf(m_data.P2, 0x0B).empty());
    m_frame->m_SubjectLocationOverride = MTRSubjectLocationValue{1, 18};
    Produce();
    const auto block = BlockOf(m_data.P2, 0x0B);
    ASSERT_EQ(6u, block.size());
    EXPECT_EQ(0x40 | 0x10, Plain(block[1]));
    EXPECT_EQ(0x41, Plain(block[3]));
    // The location is written as it is, without the 28 added to the values above.
    EXPECT_EQ(18, Plain(block[4]));
}

TEST_F(ProducerTest, CidRoundTripKeepsLengthAndType)
{
    auto* leader = new CMTR_RawLeader;
    {
        CMTRRecord record;
        // Brings the leader into the "not read" state, in the same way as NotReadFrame does for
        // frames.
        record.Combine(0, CMTRRecord::PRIORITY_CAMERA, false);
        record.Fill(*leader);
    }
    for (auto [length, type] : {std::pair{2u, 0u}, {3u, 0u}, {2u, 1u}, {0u, 1u}, {1u, 0u}})
    {
        // The pairs are length first and type second, while the struct takes type before length.
        // The whole value is set anew in each pass, so one leader serves all five pairs.
        leader->m_CIDNumberFilmstripLength = MTRCIDValue{1, type, length, 123456789};
        LeaderDataIn data{};
        m_roll.ProduceRawLeader(leader, data, nullptr);
        TakeMessages();
        MTRRoll reader;
        LeaderDataIn* pData = &data;
        OpticalLeaderDataIn optical;
        OpticalLeaderDataIn* pOptical = &optical;
        reader.setLeaderData(pData, pOptical);
        CMTR_RawLeader* back = nullptr;
        reader.getRawLeader(back);
        ASSERT_NE(nullptr, back);
        EXPECT_EQ(length, back->m_CIDNumberFilmstripLength.length) << length << "," << type;
        EXPECT_EQ(type, back->m_CIDNumberFilmstripLength.type) << length << "," << type;
        EXPECT_EQ(123456789u, back->m_CIDNumberFilmstripLength.number);
        // Each getRawLeader call hands out a new leader, so it is deleted inside the loop.
        delete back;
    }
    delete leader;
}

TEST_F(ProducerTest, LeaderIsCopiedIntoTheSecondRecording)
{
    auto* leader = new CMTR_RawLeader;
    leader->m_CameraSerialNumber = MTRCameraSNValue{1, "1234567890"};
    LeaderDataIn data{};
    m_roll.ProduceRawLeader(leader, data, nullptr);
    EXPECT_EQ(0, std::memcmp(&data.first, &data.second, sizeof(Data)));
    // Without this check, two empty recordings would also compare as equal.
    EXPECT_NE(0, data.first.C1.length);
    delete leader;
}

} // namespace

namespace
{

// One bad value: set stores it, message is the exact text expected, and check looks at what
// replaced it in the same leader after producing.
struct ConverterCase
{
    const char* name;
    std::function<void(CMTR_RawLeader&)> set;
    const char* message;
    std::function<void(const CMTR_RawLeader&)> check;
};

void PrintTo(const ConverterCase& c, std::ostream* out)
{
    *out << c.name;
}

// Takes the parameter interface on its own, because TestWithParam would bring in a second
// ::testing::Test base beside the one from WithTitleDatabase.
class ConverterCheckTest : public WithTitleDatabase, public ::testing::WithParamInterface<ConverterCase>
{
};

TEST_P(ConverterCheckTest, BadValueIsToldAndReplaced)
{
    // This fixture has no SetUp of its own that empties the list, so old messages are removed
    // here.
    while (CMTRMessageList::Instance().Size() > 0)
        CMTRMessageList::Instance().TakeNext(std::array<char, 256>{}.data());
    auto* leader = new CMTR_RawLeader;
    GetParam().set(*leader);
    MTRRoll roll;
    LeaderDataIn data{};
    const uint32_t result = roll.ProduceRawLeader(leader, data, nullptr);
    EXPECT_EQ(uint32_t{ER_OUT_OF_RANGE}, result & ER_OUT_OF_RANGE);
    std::vector<std::string> messages;
    char buffer[256];
    while (CMTRMessageList::Instance().Size() > 0)
    {
        CMTRMessageList::Instance().TakeNext(buffer);
        messages.emplace_back(buffer);
    }
    // Looks for the text anywhere in the list, so other messages about the mostly unset leader do
    // not matter.
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), std::string(GetParam().message)));
    GetParam().check(*leader);
    delete leader;
}

// Replacements differ by value: a CID length that is too large becomes the maximum 3, a day of 0
// becomes 1, and the other bad values here become 0. The message texts must match letter for
// letter, including "eqipment" and the closing newline.
INSTANTIATE_TEST_SUITE_P(
    Values, ConverterCheckTest,
    ::testing::Values(
        ConverterCase{"CidNumber",
                      [](CMTR_RawLeader& l) {
                          // The smallest number with ten digits, one above the largest that is
                          // accepted.
                          l.m_CIDNumberFilmstripLength = MTRCIDValue{1, 0, 0, 1000000000};
                      },
                      "CID number is greater than 9 digits:CID Number/Filmstrip Length,Photofinishing Leader "
                      "Data Field 1\n",
                      [](const CMTR_RawLeader& l) { EXPECT_EQ(0u, l.m_CIDNumberFilmstripLength.number); }},
        ConverterCase{
            "CidLength",
            [](CMTR_RawLeader& l) {
                l.m_CIDNumberFilmstripLength = MTRCIDValue{1, 0, 4, 5};
            },
            "CID length is greater than 3:CID Number/Filmstrip Length,Photofinishing Leader Data Field 1\n",
            [](const CMTR_RawLeader& l) { EXPECT_EQ(3u, l.m_CIDNumberFilmstripLength.length); }},
        ConverterCase{
            "CidType",
            [](CMTR_RawLeader& l) {
                // Type 2 falls back to 0, not to the largest accepted type 1.
                l.m_CIDNumberFilmstripLength = MTRCIDValue{1, 2, 1, 5};
            },
            "CID type is greater than 1:CID Number/Filmstrip Length,Photofinishing Leader Data Field 1\n",
            [](const CMTR_RawLeader& l) { EXPECT_EQ(0u, l.m_CIDNumberFilmstripLength.type); }},
        ConverterCase{
            "EquipmentHour",
            [](CMTR_RawLeader& l) {
                // Hour 24 is the first one past the end of the day; the minute case below does the
                // same with 60.
                l.m_EquipmentIDAndTimeStamp = MTREquipmentValue{1, 7, 2, 24, 5};
            },
            "eqipment hour out of range:Equipment ID and TimeStamp,Photofinishing Leader Data Field 2\n",
            [](const CMTR_RawLeader& l) { EXPECT_EQ(0, l.m_EquipmentIDAndTimeStamp.hour); }},
        ConverterCase{
            "EquipmentMinute",
            [](CMTR_RawLeader& l) {
                l.m_EquipmentIDAndTimeStamp = MTREquipmentValue{1, 7, 2, 5, 60};
            },
            "eqipment min out of range:Equipment ID and TimeStamp,Photofinishing Leader Data Field 2\n",
            [](const CMTR_RawLeader& l) { EXPECT_EQ(0, l.m_EquipmentIDAndTimeStamp.minute); }},
        ConverterCase{"LabDateDay",
                      [](CMTR_RawLeader& l)
                      { l.m_LabDateAndTimeReceived = MTRShortDateTimeValue{1, 97, 6, 0, 13, 45}; },
                      "day data out of range:Lab Date and Time Received,Photofinishing Leader Data Field 1\n",
                      [](const CMTR_RawLeader& l) { EXPECT_EQ(1, l.m_LabDateAndTimeReceived.day); }},
        ConverterCase{"LabDateYear",
                      [](CMTR_RawLeader& l)
                      { l.m_LabDateAndTimeReceived = MTRShortDateTimeValue{1, 1997, 6, 1, 13, 45}; },
                      "year out of range:Lab Date and Time Received,Photofinishing Leader Data Field 1\n",
                      [](const CMTR_RawLeader& l) { EXPECT_EQ(0, l.m_LabDateAndTimeReceived.year); }}),
    [](const ::testing::TestParamInfo<ConverterCase>& info) { return std::string(info.param.name); });

TEST_F(ProducerTest, ProducedTracksAreDumpedToTheGivenPath)
{
    TempFolder folder;
    SetCameraValues(*m_frame);
    const std::string path = folder.file("frame.track");
    {
        // The variable is set just around the call; the inner scope ends it before the file is
        // checked.
        ScopedEnv dump("MTR_DATADUMP", "1");
        m_roll.ProduceRawFrame(1, m_frame, m_data, path.c_str());
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // The dump is exactly as large as the Data struct, so nothing is written before or after it.
    EXPECT_EQ(sizeof(Data), std::filesystem::file_size(path));
}

} // namespace
