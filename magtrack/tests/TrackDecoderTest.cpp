/*
 * Checks the magnetic track decoder end to end: a test builds field blocks by hand, packs them
 * into a track, decodes that into a record and reads items back by item number and field index.
 * Two parameter tables cover the item types and the rejected values, and single tests damage
 * parity, check byte, length or header. Later tests fill records from optical and trailer data,
 * merge two records, and combine values found in several fields into one chosen value. A record
 * keeps its items from one decode to the next, so the order of decode calls within a test matters.
 */
#include "MagtrackTestSupport.h"

#include <functional>
#include <ostream>

using namespace mtr_test;

namespace
{

// Camera Frame Data Field 1 with only its mandatory items: date (98, month code 20,
// day 15, hour code 40, minute 30) and the PAR / CHOL / flash / brightness character.
FieldBlock CameraFrameBlock(uint8_t presence = 0, uint8_t par = 3)
{
    FieldBlock block(kCameraFrame1, presence);
    // Each Bits pair is a mask and the code read back from it: par under 0x60 becomes item 2, and
    // the codes 1, 3 and 1 become items 3, 4 and 5. A caller that sets presence bits must append
    // the characters of those optional items itself, in the order the decoder reads them.
    block.Numbers({98, 20, 15, 40, 30}).Bits({{0x60, par}, {0x10, 1}, {0x0C, 3}, {0x03, 1}});
    return block;
}

class TrackDecoderTest : public WithTitleDatabase
{
  protected:
    // Wraps one block in a track and decodes it into the shared m_record without emptying it
    // first, so a second call adds to what the first one left. Format 42 decodes without a
    // warning; LaterFormatDecodesWithAWarning passes 43.
    uint32_t Decode(const FieldBlock& block, MTRTrackType type, int format = 42)
    {
        return DecodeOne(m_record, TrackBuilder().Add(block), type, format);
    }

    CMTRRecord m_record;
};

// Traces the raw numbers {98, 20, 15, 40, 30} to a date. Month code 20 comes out as month 4 with
// dateFormat 1, and hour code 40 as hour 4 with timeFormat 2, so one character holds both the
// value and the way to display it.
TEST_F(TrackDecoderTest, MandatoryItemsOfACameraFrameField)
{
    ASSERT_EQ(ER_SUCCESS, Decode(CameraFrameBlock(), MTR_TRACK_C1));
    const CMTRDataItem* date = m_record.ItemAt(0, 0);
    ASSERT_NE(nullptr, date);
    // Zeroed first, so that the check on valid can pass only if GetDateTime sets it.
    MTRDateTime value{};
    date->GetDateTime(value);
    EXPECT_EQ(1, value.valid);
    EXPECT_EQ(98, value.year);
    EXPECT_EQ(4, value.month);
    EXPECT_EQ(1u, value.dateFormat);
    EXPECT_EQ(15, value.day);
    EXPECT_EQ(0u, value.dayFlag);
    EXPECT_EQ(4, value.hour);
    EXPECT_EQ(2u, value.timeFormat);
    EXPECT_EQ(30, value.minute);
    EXPECT_EQ(MTR_TRACK_C1, date->GetTrackType());

    // The two formats are also available as integer items of the same field: item 171 repeats
    // dateFormat 1 and item 172 repeats timeFormat 2.
    ASSERT_NE(nullptr, m_record.ItemAt(171, 0));
    EXPECT_EQ(1u, m_record.ItemAt(171, 0)->GetInt());
    EXPECT_EQ(2u, m_record.ItemAt(172, 0)->GetInt());

    const struct
    {
        uint32_t item;
        uint32_t code;
        const char* text;
    } bits[] = {{2, 3, "P-frame"}, {3, 1, "Left Hand Load"}, {4, 3, "Flash did fire"}, {5, 1, "5 > BV >= 3"}};
    for (const auto& expected : bits)
    {
        const CMTRDataItem* item = m_record.ItemAt(expected.item, 0);
        ASSERT_NE(nullptr, item) << expected.item;
        uint32_t code = 0;
        char text[64];
        item->GetBitEnum(code, text);
        EXPECT_EQ(expected.code, code) << expected.item;
        EXPECT_STREQ(expected.text, text);
    }
    // Comparing pointers, not values, shows that items 160 and 161 are the same objects as items 2
    // and 3 and not copies. Code that removes one of them has to remove the other too.
    EXPECT_EQ(m_record.ItemAt(2, 0), m_record.ItemAt(160, 0));
    EXPECT_EQ(m_record.ItemAt(3, 0), m_record.ItemAt(161, 0));
}

TEST_F(TrackDecoderTest, AbsentOptionalItemsTakeNoBytes)
{
    // Bit 0x08 announces item 19 and bit 0x20 the title, item 21. Items 9 and 20 stay unannounced,
    // so the decoder must take the character right after the mandatory ones as item 19. If it
    // skipped space for an absent item, the 3 and the pair {1, 7} would land in the wrong places.
    FieldBlock block = CameraFrameBlock(0x08 | 0x20);
    block.Number(3).Numbers({1, 7});
    ASSERT_EQ(ER_SUCCESS, Decode(block, MTR_TRACK_C1));
    ASSERT_NE(nullptr, m_record.ItemAt(19, 0));
    EXPECT_EQ(3u, m_record.ItemAt(19, 0)->GetInt());
    EXPECT_EQ(nullptr, m_record.ItemAt(9, 0));
    EXPECT_EQ(nullptr, m_record.ItemAt(20, 0));
    const CMTRDataItem* title = m_record.ItemAt(21, 0);
    ASSERT_NE(nullptr, title);
    uint32_t code = 0;
    uint32_t language = 0;
    char16_t first[100];
    char16_t second[100];
    // The pair {1, 7} is language 1 and title code 7. The lookup yields two texts for it, which is
    // why the call needs two buffers; UnknownTitle in the failure table uses code 6 of the same
    // language, which has no entry.
    title->GetStringCode(code, language, first, second);
    EXPECT_EQ(1u, language);
    EXPECT_EQ(7u, code);
    EXPECT_EQ(std::u16string(u"Wedding"), std::u16string(first));
    EXPECT_EQ(std::u16string(u"Just Married"), std::u16string(second));
}

// One row of the item type table: a block, the place where its item must turn up, and the check on
// its value.
struct TypeCase
{
    // Becomes the suffix of the test name, so it must be unique in the table and hold only
    // letters, digits and underscores, or GoogleTest rejects it.
    const char* name;
    MTRTrackType track;
    // A function and not a finished block, so the block is built only when its test runs and no
    // row can change the input of another.
    std::function<FieldBlock()> block;
    uint32_t item;
    // The index of the field in the record, not the identifier byte of the block: kCameraFrame3 is
    // found at index 2 and kOrderRequest1 at 13.
    uint32_t field;
    std::function<void(const CMTRDataItem&)> check;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of TypeCase. Without
// it a failure message would show the raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.name;
}

// Uses WithParamInterface and not TestWithParam, because the fixture base already brings in
// ::testing::Test and a second copy of it would make the class ambiguous.
class FieldTypeTest : public WithTitleDatabase, public ::testing::WithParamInterface<TypeCase>
{
};

// Decodes the block of the row into a fresh record, then finds the item by number and field. The
// track type is compared as well, since an item remembers which track it came from. The value
// check runs last and relies on the item not being null.
TEST_P(FieldTypeTest, HandBuiltBlockDecodesToTheItem)
{
    CMTRRecord record;
    const TypeCase& c = GetParam();
    ASSERT_EQ(ER_SUCCESS, DecodeOne(record, TrackBuilder().Add(c.block()), c.track));
    const CMTRDataItem* item = record.ItemAt(c.item, c.field);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(c.track, item->GetTrackType());
    c.check(*item);
}

// GetApex writes both numbers at once; this and Apex each keep one, so a table row can compare
// them in a single expression.
float Nominal(const CMTRDataItem& item)
{
    float nominal = 0;
    float apex = 0;
    item.GetApex(nominal, apex);
    return nominal;
}

float Apex(const CMTRDataItem& item)
{
    float nominal = 0;
    float apex = 0;
    item.GetApex(nominal, apex);
    return apex;
}

// Takes a pointer to the getter, so one helper serves crop, exposure, equipment and serial number.
// The getter receives only a bare pointer and no size, so n must be at least the number of bytes
// it writes: 4 for GetCrop, 15 for GetExposure.
std::vector<uint8_t> Bytes(const CMTRDataItem& item, void (CMTRDataItem::*get)(uint8_t*) const, size_t n)
{
    std::vector<uint8_t> bytes(n);
    (item.*get)(bytes.data());
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Types, FieldTypeTest,
    ::testing::Values(
        TypeCase{"TwoCharacterInteger", MTR_TRACK_C1,
                 [] {
                     // Two characters form one number in base 100: 12 * 100 + 34 = 1234.
                     return FieldBlock(kCameraFrame3, 0x20).Numbers({12, 34});
                 },
                 29, 2, [](const CMTRDataItem& i) { EXPECT_EQ(1234u, i.GetInt()); }},
        TypeCase{"ApexFNumber", MTR_TRACK_C2,
                 [] {
                     // One presence bit brings two characters: 88 is the aperture, checked here,
                     // and 72 the shutter, checked in the next row. By the APEX formulas a value
                     // of 5 gives 2^(5/2), about F5.6, and a shutter value of 1 gives 2^-1 = 0.5
                     // s.
                     return FieldBlock(kCameraFrame3, 0x01).Chars({88, 72});
                 },
                 22, 2,
                 [](const CMTRDataItem& i)
                 {
                     EXPECT_FLOAT_EQ(5.6f, Nominal(i));
                     EXPECT_FLOAT_EQ(5.0f, Apex(i));
                 }},
        TypeCase{"ApexShutter", MTR_TRACK_C2,
                 [] {
                     return FieldBlock(kCameraFrame3, 0x01).Chars({88, 72});
                 },
                 23, 2,
                 [](const CMTRDataItem& i)
                 {
                     EXPECT_FLOAT_EQ(0.5f, Nominal(i));
                     EXPECT_FLOAT_EQ(1.0f, Apex(i));
                 }},
        TypeCase{"PriorityList", MTR_TRACK_C2,
                 [] {
                     // The list is 3, 5, 7: the 3 is not an entry, and the count must come out as
                     // 2. The 1 after it is the language of the title that follows, which the next
                     // row reads from the same characters.
                     return FieldBlock(kCameraFrame4, 0x03).Numbers({3, 5, 7, 1}).Chars({72, 105});
                 },
                 30, 3,
                 [](const CMTRDataItem& i)
                 {
                     uint8_t list[100];
                     uint32_t count = 0;
                     i.GetInputPriorityList(list, count);
                     ASSERT_EQ(2u, count);
                     EXPECT_EQ(5, list[0]);
                     EXPECT_EQ(7, list[1]);
                 }},
        TypeCase{"UserInputTitle", MTR_TRACK_C2,
                 [] {
                     // The title begins right after the priority list, so it is found only if the
                     // list is measured correctly. Language 1 comes first, then 72 and 105, the
                     // ASCII codes of "Hi"; the text has no length of its own and ends with the
                     // block.
                     return FieldBlock(kCameraFrame4, 0x03).Numbers({3, 5, 7, 1}).Chars({72, 105});
                 },
                 31, 3,
                 [](const CMTRDataItem& i)
                 {
                     uint32_t language = 0;
                     char16_t text[200];
                     i.GetString(language, text);
                     EXPECT_EQ(1u, language);
                     EXPECT_EQ(std::u16string(u"Hi"), std::u16string(text));
                 }},
        TypeCase{"ElapsedTime", MTR_TRACK_C1,
                 [] {
                     return CameraFrameBlock(0x10).Numbers({1, 2, 3, 4});
                 },
                 20, 0,
                 [](const CMTRDataItem& i)
                 {
                     ElapsedTime t{};
                     i.GetTime(t);
                     EXPECT_EQ(1, t.valid);
                     EXPECT_EQ(1, t.hours);
                     EXPECT_EQ(2, t.minutes);
                     EXPECT_EQ(3, t.seconds);
                     EXPECT_EQ(4, t.hundredths);
                 }},
        TypeCase{"SubjectLocationOnCamera", MTR_TRACK_C1, [] { return CameraFrameBlock(0x04).Char(30); }, 18,
                 0, [](const CMTRDataItem& i) { EXPECT_EQ(30u, i.GetSubjectLocation()); }},
        TypeCase{"SubjectLocation18OnFinisher", MTR_TRACK_P2,
                 [] {
                     // The value 18 is valid here, on a photofinisher track, but
                     // SubjectLocation18OnCamera expects it to fail on a camera track. The
                     // permitted range therefore depends on where the item was written.
                     return FieldBlock(kFinisherFrame2, 0x10).Bits({{0x18, 2}, {0x07, 4}}).Char(18);
                 },
                 89, 17, [](const CMTRDataItem& i) { EXPECT_EQ(18u, i.GetSubjectLocation()); }},
        TypeCase{"PaperSizeWithTable", MTR_TRACK_P2,
                 [] {
                     return FieldBlock(kOrderRequest1, 0x02).Numbers({0, 2, 5, 19});
                 },
                 63, 13,
                 [](const CMTRDataItem& i)
                 {
                     // GetInt gives the 5, the first of the two characters after {0, 2}; the 19
                     // does not alter it.
                     EXPECT_EQ(5u, i.GetInt());
                     EXPECT_TRUE(i.IsPureInt());
                 }},
        TypeCase{"Crop", MTR_TRACK_P2,
                 [] {
                     // The mandatory {0, 2} comes first, then four characters for the crop and two
                     // for the rotation. This row and the next use the same numbers, so together
                     // they show that the crop takes exactly four.
                     return FieldBlock(kOrderRequest1, 0x04 | 0x08).Numbers({0, 2, 10, 20, 30, 40, 35, 99});
                 },
                 71, 13,
                 [](const CMTRDataItem& i) {
                     EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 40}), Bytes(i, &CMTRDataItem::GetCrop, 4));
                 }},
        TypeCase{"Rotation", MTR_TRACK_P2,
                 [] {
                     // The last two characters, 35 and 99, join to 3599 in base 100 and are read
                     // as tenths of a degree, hence 359.9.
                     return FieldBlock(kOrderRequest1, 0x04 | 0x08).Numbers({0, 2, 10, 20, 30, 40, 35, 99});
                 },
                 75, 13, [](const CMTRDataItem& i) { EXPECT_NEAR(359.9, i.GetRotation(), 1e-9); }},
        TypeCase{"Exposure", MTR_TRACK_P2,
                 [] {
                     return FieldBlock(kFinisherFrame2, 0x02)
                         .Numbers({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 34, 56});
                 },
                 60, 17,
                 [](const CMTRDataItem& i)
                 {
                     EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 34, 56}),
                               Bytes(i, &CMTRDataItem::GetExposure, 15));
                 }},
        TypeCase{"LabDate", MTR_TRACK_P1,
                 [] {
                     // The month is 6 and the hour 13 just as written, unlike in a camera date,
                     // where codes above the plain range also carry a format. The item therefore
                     // has its own data type, and its dateFormat 4 and dayFlag 2 are not among the
                     // numbers given.
                     return FieldBlock(kFinisherLeader1, 0x01).Numbers({97, 6, 15, 13, 45});
                 },
                 113, 20,
                 [](const CMTRDataItem& i)
                 {
                     MTRDateTime d{};
                     i.GetShortDateTime(d);
                     EXPECT_EQ(MTR_DT_SHORT_DATE_TIME, i.GetDataType());
                     EXPECT_EQ(97, d.year);
                     EXPECT_EQ(6, d.month);
                     EXPECT_EQ(13, d.hour);
                     EXPECT_EQ(4u, d.dateFormat);
                     EXPECT_EQ(2u, d.dayFlag);
                 }},
        TypeCase{"CID", MTR_TRACK_P1,
                 [] {
                     // The last digit of 81 starts the number and the four other pairs continue
                     // it: 1, 23, 45, 67, 89 give 123456789. The leading 8 supplies both the
                     // length 2 and the type 1.
                     return FieldBlock(kFinisherLeader1, 0x02).Numbers({81, 23, 45, 67, 89});
                 },
                 114, 20,
                 [](const CMTRDataItem& i)
                 {
                     uint32_t number = 0;
                     uint8_t length = 0;
                     uint8_t type = 0;
                     i.GetCID(number, length, type);
                     EXPECT_EQ(123456789u, number);
                     EXPECT_EQ(2, length);
                     EXPECT_EQ(1, type);
                 }},
        TypeCase{"Equipment", MTR_TRACK_P1,
                 [] {
                     return FieldBlock(kFinisherLeader2, 0x01).Numbers({7, 2, 13, 5});
                 },
                 119, 21,
                 [](const CMTRDataItem& i) {
                     EXPECT_EQ((std::vector<uint8_t>{7, 2, 13, 5}), Bytes(i, &CMTRDataItem::GetEquipment, 4));
                 }},
        TypeCase{"ByteArrayTakesTheRest", MTR_TRACK_P2,
                 [] {
                     // No count is written in front, so the array runs to the end of the block
                     // data and its size, 3, follows from the block length alone.
                     return FieldBlock(kFinisherLeader7, 0).Chars({1, 2, 0x7F});
                 },
                 132, 26,
                 [](const CMTRDataItem& i)
                 {
                     uint8_t bytes[100];
                     uint32_t count = 0;
                     i.GetByteArray(bytes, count);
                     ASSERT_EQ(3u, count);
                     EXPECT_EQ(0x7F, bytes[2]);
                 }},
        TypeCase{"CameraSerialNumber", MTR_TRACK_C1,
                 [] {
                     return FieldBlock(kCameraLeader1, 0x08).Numbers({12, 34, 56, 78, 90});
                 },
                 40, 9,
                 [](const CMTRDataItem& i) {
                     EXPECT_EQ((std::vector<uint8_t>{12, 34, 56, 78, 90}),
                               Bytes(i, &CMTRDataItem::GetCameraSN, 5));
                 }},
        TypeCase{"ReorderFrameNumbers", MTR_TRACK_C2,
                 [] {
                     return FieldBlock(kCameraLeader3, 0)
                         .Number(2)
                         .Chars({0x41, 0x40, 0x40, 0x40, 0x40, 0x40, 0x48});
                 },
                 46, 11,
                 [](const CMTRDataItem& i)
                 {
                     // Only the low seven bits are compared, since the top bit of a track
                     // character is its parity bit.
                     EXPECT_EQ(0x41, i.GetFrameNumbers()[0] & 0x7F);
                     EXPECT_EQ(0x48, i.GetFrameNumbers()[6] & 0x7F);
                 }}),
    [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

// A row whose block is well framed but holds something the decoder must refuse, with the exact
// flags expected.
struct FailureCase
{
    const char* name;
    MTRTrackType track;
    std::function<FieldBlock()> block;
    // The complete error word, compared for equality, so one extra flag fails the row. 0x280 is
    // the two bits 0x200 and 0x80 together, and 0x1020 is 0x1000 and 0x20.
    uint32_t flags;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class FieldFailureTest : public WithTitleDatabase, public ::testing::WithParamInterface<FailureCase>
{
};

// The flags must arrive by both routes, as the return value of the decode and as the last error
// kept in the record.
TEST_P(FieldFailureTest, ReportsTheFlagsAndKeepsNoItem)
{
    CMTRRecord record;
    const FailureCase& c = GetParam();
    EXPECT_EQ(c.flags, DecodeOne(record, TrackBuilder().Add(c.block()), c.track));
    EXPECT_EQ(c.flags, record.GetLastError().errorCode);
}

INSTANTIATE_TEST_SUITE_P(
    Checks, FieldFailureTest,
    ::testing::Values(
        FailureCase{"MonthCode14", MTR_TRACK_C1,
                    [] {
                        // Code 14 lies between the plain months and the codes that carry a format,
                        // such as 20 for month 4, so it stands for no month.
                        return FieldBlock(kCameraFrame1, 0).Numbers({98, 14, 15, 10, 30}).Char(0);
                    },
                    0x280},
        FailureCase{"Day32", MTR_TRACK_C1,
                    [] {
                        return FieldBlock(kCameraFrame1, 0).Numbers({98, 1, 32, 10, 30}).Char(0);
                    },
                    0x280},
        FailureCase{"Minute60", MTR_TRACK_C1,
                    [] {
                        return FieldBlock(kCameraFrame1, 0).Numbers({98, 1, 1, 10, 60}).Char(0);
                    },
                    0x280},
        FailureCase{"SubjectLocation18OnCamera", MTR_TRACK_C1, [] { return CameraFrameBlock(0x04).Char(18); },
                    ER_VALIDATION_ERROR},
        FailureCase{"ElapsedMinutes60", MTR_TRACK_C1,
                    [] {
                        return CameraFrameBlock(0x10).Numbers({1, 60, 3, 4});
                    },
                    0x280},
        FailureCase{"LabMonth13", MTR_TRACK_P1,
                    [] {
                        return FieldBlock(kFinisherLeader1, 0x01).Numbers({97, 13, 15, 13, 45});
                    },
                    0x280},
        FailureCase{"UnknownTitle", MTR_TRACK_C1,
                    [] {
                        return CameraFrameBlock(0x20).Numbers({1, 6});
                    },
                    ER_MULTILANGUAGE_ERROR},
        FailureCase{"TitleLanguageWithoutPage", MTR_TRACK_C2,
                    [] {
                        return FieldBlock(kCameraFrame4, 0x02).Number(7).Chars({72, 105});
                    },
                    ER_MULTILANGUAGE_ERROR},
        FailureCase{"ItemShorterThanItsLength", MTR_TRACK_C1,
                    [] {
                        // A date needs five characters and only three are supplied, so the block
                        // ends in the middle of the item.
                        return FieldBlock(kCameraFrame1, 0).Numbers({98, 1, 1});
                    },
                    0x1020},
        FailureCase{"UnknownApexCode", MTR_TRACK_C2,
                    [] {
                        // 88 and 72 in the value table are known codes for this item, while 10 is
                        // not. The error concerns the byte stream and not a value out of range.
                        return FieldBlock(kCameraFrame3, 0x01).Chars({10, 72});
                    },
                    ER_INVALID_BYTE_STREAM}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(TrackDecoderTest, FirstByteWithEvenParityGivesExactly2)
{
    auto bytes = CameraFrameBlock().Bytes();
    // Byte 0 is the field identifier. With its parity broken the block cannot be assigned to a
    // field, so just the parity flag is reported and no item is kept.
    bytes[0] = mtr_fixtures::BreakParity(bytes[0]);
    EXPECT_EQ(ER_PARITY_ERROR, DecodeOne(m_record, TrackBuilder().AddBytes(bytes), MTR_TRACK_C1));
    EXPECT_TRUE(m_record.Items().empty());
}

TEST_F(TrackDecoderTest, FirstDataByteWithEvenParity)
{
    // Data characters whose XOR is zero leave the check byte agreeing with the bytes before the fault.
    auto balanced = FieldBlock(kCameraFrame3, 0x20).Numbers({12, 12}).Bytes();
    // A block is identifier, presence, length, data and check byte, so index 3 is the first data
    // character.
    balanced[3] = mtr_fixtures::BreakParity(balanced[3]);
    EXPECT_EQ(ER_PARITY_ERROR, DecodeOne(m_record, TrackBuilder().AddBytes(balanced), MTR_TRACK_C1));

    CMTRRecord other;
    // Here the data do not cancel out, as 12 and 34 differ, so stopping at the fault leaves the
    // check byte in disagreement and both flags appear.
    auto plain = FieldBlock(kCameraFrame3, 0x20).Numbers({12, 34}).Bytes();
    plain[3] = mtr_fixtures::BreakParity(plain[3]);
    EXPECT_EQ(ER_PARITY_ERROR | ER_LRC_ERROR, DecodeOne(other, TrackBuilder().AddBytes(plain), MTR_TRACK_C1));
}

// A bad check byte costs more than its own block: the items of the earlier, successful decode go
// as well. The error stays on record under field 2, with the track it came from.
TEST_F(TrackDecoderTest, WrongCheckByteClearsEverythingDecoded)
{
    ASSERT_EQ(ER_SUCCESS, Decode(CameraFrameBlock(), MTR_TRACK_C1));
    ASSERT_FALSE(m_record.Items().empty());
    auto bytes = FieldBlock(kCameraFrame3, 0x20).Numbers({12, 34}).Bytes();
    // Parity is computed again after the bit is flipped, so the check byte is a valid character
    // with a wrong value and only the LRC flag can result.
    bytes.back() = WithParity(static_cast<uint8_t>(bytes.back() ^ 0x01));
    EXPECT_EQ(ER_LRC_ERROR, DecodeOne(m_record, TrackBuilder().AddBytes(bytes), MTR_TRACK_C2));
    EXPECT_TRUE(m_record.Items().empty());
    EXPECT_EQ(nullptr, m_record.ItemAt(0, 0));
    EXPECT_EQ(ER_LRC_ERROR, m_record.GetFieldError(2).flags);
    EXPECT_EQ(static_cast<uint32_t>(MTR_TRACK_C2), m_record.GetFieldError(2).track);
    EXPECT_EQ(ER_LRC_ERROR, m_record.GetErrorWord());
}

TEST_F(TrackDecoderTest, ParityErrorIsRecordedForItsField)
{
    auto bytes = FieldBlock(kCameraFrame3, 0x20).Numbers({12, 12}).Bytes();
    // Index 4 is the second data character. The loop masks out the parity flag, so other flags may
    // accompany it, but no field other than 2 may carry a parity error.
    bytes[4] = mtr_fixtures::BreakParity(bytes[4]);
    Decode(CameraFrameBlock(), MTR_TRACK_C1);
    DecodeOne(m_record, TrackBuilder().AddBytes(bytes), MTR_TRACK_C1);
    for (size_t field = 0; field < MTR_FIELD_COUNT; ++field)
        EXPECT_EQ(field == 2 ? uint32_t{ER_PARITY_ERROR} : 0u,
                  m_record.GetFieldError(field).flags & ER_PARITY_ERROR)
            << field;
}

TEST_F(TrackDecoderTest, LaterFormatDecodesWithAWarning)
{
    // The warning comes back in place of ER_SUCCESS although the items are there, so a caller must
    // not treat every nonzero result as a failed decode.
    EXPECT_EQ(ER_VERSION_WARNING, Decode(CameraFrameBlock(), MTR_TRACK_C1, 43));
    EXPECT_NE(nullptr, m_record.ItemAt(0, 0));
}

TEST_F(TrackDecoderTest, TrackLongerThanItsAreaReadsTheFirstBlockOnly)
{
    TrackBuilder builder;
    builder.Add(CameraFrameBlock()).Add(FieldBlock(kCameraFrame3, 0x20).Numbers({12, 34}));
    Track track = builder.Build();
    // Set after Build, so the blocks stay intact and only the stated length is wrong. The decoder
    // then reads the first block and goes no further, which is why item 29 of the second block is
    // missing.
    track.length = 122;
    EXPECT_EQ(ER_FRAMING_ERROR, m_record.DecodeTrack(track, MTR_TRACK_C1));
    EXPECT_NE(nullptr, m_record.ItemAt(0, 0));
    EXPECT_EQ(nullptr, m_record.ItemAt(29, 2));
}

TEST_F(TrackDecoderTest, NegativeLengthReadsNothing)
{
    Track track = TrackBuilder().Add(CameraFrameBlock()).Build();
    // A negative length must be caught before it is used as a size or a loop limit; the block is
    // complete, yet no item may come out of it.
    track.length = -5;
    EXPECT_EQ(ER_FRAMING_ERROR, m_record.DecodeTrack(track, MTR_TRACK_C1));
    EXPECT_TRUE(m_record.Items().empty());
}

TEST_F(TrackDecoderTest, BadHeaderReadsOnlyTheFirstBlock)
{
    TrackBuilder builder;
    builder.Add(CameraFrameBlock()).Add(FieldBlock(kCameraFrame3, 0x20).Numbers({12, 34}));
    Track track = builder.Build();
    // With an unreliable header the first block is still read, but the second is not, the same
    // outcome as for a track that is too long.
    track.id = mtr_fixtures::BreakParity(track.id);
    EXPECT_EQ(ER_PARITY_ERROR, m_record.DecodeTrack(track, MTR_TRACK_C1));
    EXPECT_NE(nullptr, m_record.ItemAt(0, 0));
    EXPECT_EQ(nullptr, m_record.ItemAt(29, 2));
}

TEST_F(TrackDecoderTest, BlockRunningPastTheUsedBytes)
{
    Track track = TrackBuilder().Add(CameraFrameBlock()).Build();
    // One byte less than the block occupies, so its own length now points past the end of the used
    // bytes. The block is dropped whole, not decoded in part.
    track.length -= 1;
    EXPECT_EQ(ER_FRAMING_ERROR, m_record.DecodeTrack(track, MTR_TRACK_C1));
    EXPECT_TRUE(m_record.Items().empty());
}

TEST_F(TrackDecoderTest, ShortBlockIsInvalid)
{
    CMTRRecord record(true, false);
    // Identifier, presence and a length of 3, each with good parity: the length agrees with the
    // bytes, but there is no room left for data or a check byte.
    const std::vector<uint8_t> bytes{WithParity(kCameraFrame1), WithParity(0x40), Coded(3)};
    EXPECT_EQ(ER_INVALID_BYTE_STREAM, DecodeOne(record, TrackBuilder().AddBytes(bytes), MTR_TRACK_C1));
}

TEST_F(TrackDecoderTest, FieldNotAllowedOnTheTrackIsALogicError)
{
    // The same field decodes well on track C2 in the value table, so it is the pairing with C1
    // that is refused, not the content.
    EXPECT_EQ(ER_LOGIC_ERROR, Decode(FieldBlock(kCameraFrame4, 0x01).Numbers({1, 5}), MTR_TRACK_C1));
}

TEST_F(TrackDecoderTest, ZeroLengthCharacterEndsTheTrack)
{
    TrackBuilder builder;
    // The second block has 0 where its length belongs. That is an ordinary end of data and not an
    // error, so the items of the first block stay and the result is success.
    builder.Add(CameraFrameBlock()).AddBytes({WithParity(kCameraFrame3), WithParity(0x40), 0, 0});
    EXPECT_EQ(ER_SUCCESS, DecodeOne(m_record, builder, MTR_TRACK_C1));
    EXPECT_NE(nullptr, m_record.ItemAt(0, 0));
}

TEST_F(TrackDecoderTest, ParityCheckCanBeSwitchedOff)
{
    // The first argument turns the parity check off. The numbers 12 and 12 are chosen again
    // because their XOR is zero, and the value still reads 12 * 100 + 12 = 1212.
    CMTRRecord record(false, true);
    auto bytes = FieldBlock(kCameraFrame3, 0x20).Numbers({12, 12}).Bytes();
    bytes[3] = mtr_fixtures::BreakParity(bytes[3]);
    EXPECT_EQ(ER_SUCCESS, DecodeOne(record, TrackBuilder().AddBytes(bytes), MTR_TRACK_C1));
    EXPECT_EQ(1212u, record.ItemAt(29, 2)->GetInt());
}

TEST_F(TrackDecoderTest, DataDecodesAllFourTracks)
{
    // Just two of the tracks are filled; the others stay as Data creates them and must not cause
    // an error.
    Data data;
    data.C1 = TrackBuilder().Add(CameraFrameBlock()).Build();
    data.P2 = TrackBuilder().Add(FieldBlock(kOrderRequest1, 0).Numbers({0, 2})).Build();
    EXPECT_EQ(ER_SUCCESS, m_record.DecodeData(&data));
    EXPECT_EQ(MTR_TRACK_P2, m_record.ItemAt(49, 13)->GetTrackType());
    EXPECT_EQ(ER_FRAME_DATA_NOT_PROVIDED, m_record.DecodeData(nullptr));
}

struct ParCase
{
    const char* name;
    uint8_t par;
    bool present;
    uint32_t value;
    const char* text;
};

void PrintTo(const ParCase& c, std::ostream* out)
{
    *out << c.name;
}

class OpticalParTest : public ::testing::TestWithParam<ParCase>
{
};

// The optical code is not the item code: 0 becomes 2, 1 becomes 3 and 2 becomes 1. Code 3 means no
// item at all, and 9, which has no meaning of its own, falls back to H like 0.
TEST_P(OpticalParTest, OpticalCodeBecomesTheAspectRatio)
{
    CMTRRecord record;
    OpticalFrameDataIn optical;
    optical.par = GetParam().par;
    EXPECT_EQ(ER_SUCCESS, record.AddOpticalFrameData(&optical));
    const CMTRDataItem* item = record.ItemAt(134, MTR_FIELD_FRAME_OPTICAL);
    ASSERT_EQ(GetParam().present, item != nullptr);
    // A null item is the expected result for the NotRead row, so the test ends here before using
    // it.
    if (!item)
        return;
    EXPECT_EQ(item, record.ItemAt(160, MTR_FIELD_FRAME_OPTICAL));
    uint32_t code = 0;
    char text[64];
    item->GetBitEnum(code, text);
    EXPECT_EQ(GetParam().value, code);
    EXPECT_STREQ(GetParam().text, text);
    EXPECT_EQ(MTR_TRACK_OPTICAL, item->GetTrackType());
}

INSTANTIATE_TEST_SUITE_P(Codes, OpticalParTest,
                         ::testing::Values(ParCase{"Zero", 0, true, 2, "H"}, ParCase{"One", 1, true, 3, "P"},
                                           ParCase{"Two", 2, true, 1, "C"},
                                           ParCase{"NotRead", 3, false, 0, ""},
                                           ParCase{"Other", 9, true, 2, "H"}),
                         [](const ::testing::TestParamInfo<ParCase>& info)
                         { return std::string(info.param.name); });

TEST(OpticalDataTest, FrameNumberBecomesTheCombinedFrameNumber)
{
    CMTRRecord record;
    OpticalFrameDataIn optical;
    optical.frameNumber = 12;
    record.AddOpticalFrameData(&optical);
    ASSERT_NE(nullptr, record.ItemAt(133, MTR_FIELD_FRAME_OPTICAL));
    // The frame number is stored as item 133 and can also be read as item 170. The null input that
    // follows is reported both as the result and as the last error.
    EXPECT_EQ(12u, record.ItemAt(170, MTR_FIELD_FRAME_OPTICAL)->GetInt());
    EXPECT_EQ(ER_FRAME_DATA_NOT_PROVIDED, record.AddOpticalFrameData(nullptr));
    EXPECT_EQ(uint32_t{ER_FRAME_DATA_NOT_PROVIDED}, record.GetLastError().errorCode);
}

TEST(OpticalDataTest, LeaderValuesAndRanges)
{
    CMTRRecord record;
    OpticalLeaderDataIn optical;
    optical.lotNumber = 4711;
    optical.productClass = 3;
    optical.filmSpecifier = 15;
    optical.fid = 800000000;
    optical.exposures = 25;
    optical.chol = 1;
    optical.ssu = 0;
    EXPECT_EQ(ER_SUCCESS, record.AddOpticalLeaderData(&optical));
    EXPECT_EQ(4711u, record.ItemAt(177, MTR_FIELD_LEADER_OPTICAL)->GetInt());
    EXPECT_EQ(800000000u, record.ItemAt(178, MTR_FIELD_LEADER_OPTICAL)->GetInt());
    EXPECT_EQ(25u, record.ItemAt(179, MTR_FIELD_LEADER_OPTICAL)->GetInt());
    EXPECT_EQ(1u, record.ItemAt(161, MTR_FIELD_LEADER_OPTICAL)->GetInt());
    // A value of 0 is still a value: the item must exist, because the call goes through its
    // pointer.
    EXPECT_EQ(0u, record.ItemAt(141, MTR_FIELD_LEADER_OPTICAL)->GetInt());

    CMTRRecord bad;
    optical.productClass = 0x83;
    EXPECT_EQ(ER_OUT_OF_RANGE, bad.AddOpticalLeaderData(&optical));
    // Restored to the valid 3 so that the film specifier is the only fault in the next call; 15
    // was accepted above and 16 is the first value outside the range.
    optical.productClass = 3;
    optical.filmSpecifier = 16;
    CMTRRecord bad2;
    EXPECT_EQ(ER_OUT_OF_RANGE, bad2.AddOpticalLeaderData(&optical));
    EXPECT_EQ(ER_LEADER_DATA_NOT_PROVIDED, bad2.AddOpticalLeaderData(nullptr));
}

TEST(OpticalDataTest, TrailerValues)
{
    CMTRRecord record;
    TrailerDataIn trailer;
    trailer.fid = 123;
    trailer.exposures = 40;
    EXPECT_EQ(ER_SUCCESS, record.AddTrailerData(&trailer));
    EXPECT_EQ(123u, record.ItemAt(138, MTR_FIELD_TRAILER)->GetInt());
    EXPECT_EQ(40u, record.ItemAt(179, MTR_FIELD_TRAILER)->GetInt());
    // Only two members of the trailer were set, and item 135 must not appear on their account.
    EXPECT_EQ(nullptr, record.ItemAt(135, MTR_FIELD_TRAILER));
    EXPECT_EQ(ER_TRAILER_DATA_NOT_PROVIDED, record.AddTrailerData(nullptr));
}

// Merge hands back a new record that the caller owns. All items of both inputs are kept, so the
// sizes add up, but a cell of item and field can point to one of them, and that is the one from
// the second record: par 1, not 3.
TEST_F(TrackDecoderTest, MergeTakesBothAndTheSecondWinsACell)
{
    Decode(CameraFrameBlock(0, 3), MTR_TRACK_C1);
    CMTRRecord second;
    DecodeOne(second, TrackBuilder().Add(CameraFrameBlock(0, 1)), MTR_TRACK_C1);
    auto bytes = FieldBlock(kCameraFrame3, 0x20).Numbers({12, 34}).Bytes();
    bytes.back() ^= 0x01;
    CMTRRecord failed;
    DecodeOne(failed, TrackBuilder().AddBytes(bytes), MTR_TRACK_C2);

    std::unique_ptr<CMTRRecord> merged(CMTRRecord::Merge(m_record, second));
    ASSERT_NE(nullptr, merged);
    EXPECT_EQ(m_record.Items().size() + second.Items().size(), merged->Items().size());
    uint32_t code = 0;
    merged->ItemAt(2, 0)->GetBitEnum(code, nullptr);
    EXPECT_EQ(1u, code);
    // Different pointers show that the merged record holds its own copies and does not depend on
    // the lifetime of the inputs.
    EXPECT_NE(second.ItemAt(2, 0), merged->ItemAt(2, 0));

    std::unique_ptr<CMTRRecord> withError(CMTRRecord::Merge(*merged, failed));
    EXPECT_EQ(uint32_t{ER_LRC_ERROR}, withError->GetFieldError(2).flags);
    // Field errors survive a merge, but their track does not: it becomes 0xFFFFFFFF, while the
    // decoded record itself would name the track.
    EXPECT_EQ(0xFFFFFFFFu, withError->GetFieldError(2).track);
    EXPECT_EQ(failed.GetErrorWord(), withError->GetErrorWord());
}

// Fills one record from several tracks and lets Combine pick a single value per item. Chosen
// returns the pick, or null when there is none.
class CombinationTest : public WithTitleDatabase
{
  protected:
    // Prints this frame 3 from the camera (field 0) and 7 from the order request (field 13).
    void AddPrintCounts()
    {
        DecodeOne(m_record, TrackBuilder().Add(CameraFrameBlock(0x08).Number(3)), MTR_TRACK_C1);
        DecodeOne(m_record, TrackBuilder().Add(FieldBlock(kOrderRequest1, 0).Numbers({0, 7})), MTR_TRACK_P2);
    }

    // The photofinisher leader's priority indicator 2 and prints each frame 5.
    void AddFinisherPriority()
    {
        DecodeOne(m_record, TrackBuilder().Add(FieldBlock(kFinisherLeader5, 0).Numbers({2, 5})),
                  MTR_TRACK_P2);
    }

    // Turns a missing choice into 0xFFFFFFFF, a number the tests never expect, so a missing value
    // fails the comparison and does not crash the test.
    uint32_t ChosenInt(uint32_t item) const
    {
        const CMTRDataItem* chosen = m_record.Chosen(item);
        return chosen ? chosen->GetInt() : 0xFFFFFFFF;
    }

    CMTRRecord m_record;
};

// Fields 0 and 5 give different par codes, 3 and 2. Combine reports the conflict and chooses
// neither, for item 2 or its twin 160, and removes the item of field 0 while that of field 5
// stays. The date agrees in both fields, so it is still chosen.
TEST_F(CombinationTest, DifferingCameraValuesConflict)
{
    DecodeOne(m_record, TrackBuilder().Add(CameraFrameBlock(0, 3)), MTR_TRACK_C1);
    DecodeOne(
        m_record,
        TrackBuilder().Add(FieldBlock(0x06, 0).Numbers({98, 20, 15, 40, 30}).Bits({{0x60, 2}, {0x10, 1}})),
        MTR_TRACK_C2);
    EXPECT_EQ(ER_VALIDATION_ERROR | ER_EVALUATION_ERROR,
              m_record.Combine(1, CMTRRecord::PRIORITY_CAMERA, false));
    EXPECT_EQ(nullptr, m_record.Chosen(2));
    EXPECT_EQ(nullptr, m_record.Chosen(160));
    EXPECT_EQ(nullptr, m_record.ItemAt(2, 0));
    EXPECT_NE(nullptr, m_record.ItemAt(2, 5));
    ASSERT_NE(nullptr, m_record.Chosen(0));
    EXPECT_EQ(m_record.ItemAt(0, 0), m_record.Chosen(0));
}

TEST_F(CombinationTest, EqualValuesDoNotConflictAndTheLowestFieldWins)
{
    DecodeOne(m_record, TrackBuilder().Add(CameraFrameBlock(0, 3)), MTR_TRACK_C1);
    DecodeOne(m_record,
              TrackBuilder().Add(FieldBlock(0x06, 0)
                                     .Numbers({98, 20, 15, 40, 30})
                                     .Bits({{0x60, 3}, {0x10, 1}, {0x0C, 3}, {0x03, 1}})),
              MTR_TRACK_C2);
    EXPECT_EQ(ER_SUCCESS, m_record.Combine(1, CMTRRecord::PRIORITY_CAMERA, true));
    EXPECT_EQ(m_record.ItemAt(2, 0), m_record.Chosen(2));
}

TEST_F(CombinationTest, CameraPriorityIsTheDefault)
{
    AddPrintCounts();
    EXPECT_EQ(CMTRRecord::PRIORITY_CAMERA, m_record.PrioritySide());
    // The arguments are the frame number, the side that has priority, and whether the object is
    // processed.
    EXPECT_EQ(ER_SUCCESS, m_record.Combine(1, m_record.PrioritySide(), true));
    EXPECT_EQ(3u, ChosenInt(169));
    // Under camera priority a processed object takes no photofinisher value of a priority field.
    EXPECT_EQ(nullptr, m_record.Chosen(49));
}

TEST_F(CombinationTest, FinisherPriorityKeepsTheFinisherValue)
{
    AddPrintCounts();
    AddFinisherPriority();
    ASSERT_EQ(CMTRRecord::PRIORITY_PHOTOFINISHER, m_record.PrioritySide());
    EXPECT_EQ(ER_SUCCESS, m_record.Combine(1, CMTRRecord::PRIORITY_PHOTOFINISHER, true));
    // The order request's 7 wins over the leader's 5, which applies to every frame, and over the
    // camera's 3.
    EXPECT_EQ(7u, ChosenInt(169));
}

TEST_F(CombinationTest, RawObjectsTakeTheLowestFieldWhateverThePriority)
{
    AddPrintCounts();
    AddFinisherPriority();
    // With false for the last argument the priority side has no effect: field 0 precedes field 13,
    // so the camera's 3 is taken although the photofinisher has priority.
    EXPECT_EQ(ER_SUCCESS, m_record.Combine(1, CMTRRecord::PRIORITY_PHOTOFINISHER, false));
    EXPECT_EQ(3u, ChosenInt(169));
}

TEST_F(CombinationTest, CameraPriorityIndicatorAtLeastTheFinisherOne)
{
    AddFinisherPriority();
    DecodeOne(m_record,
              TrackBuilder().Add(FieldBlock(kCameraLeader3, 0).Number(2).Chars({0x7F, 0, 0, 0, 0, 0, 0})),
              MTR_TRACK_C2);
    // Both indicators are 2, and a tie goes to the camera. The photofinisher needs a strictly
    // higher one to win.
    EXPECT_EQ(CMTRRecord::PRIORITY_CAMERA, m_record.PrioritySide());
}

// Each character marks six frames in its low bits, so 0x41 in the first marks frame 1 and 0x41 in
// the second marks frame 7. Combine works the choice out afresh on each call: frame 2 loses the
// count and frame 7 gets it back.
TEST_F(CombinationTest, FrameOutsideTheReorderSetLosesItsPrintCount)
{
    AddPrintCounts();
    // Frames 1 and 7 are in the set.
    DecodeOne(
        m_record,
        TrackBuilder().Add(FieldBlock(kCameraLeader3, 0).Number(0).Chars({0x41, 0x41, 0x40, 0, 0, 0, 0})),
        MTR_TRACK_C2);
    m_record.Combine(1, CMTRRecord::PRIORITY_CAMERA, true);
    EXPECT_EQ(3u, ChosenInt(169));
    m_record.Combine(2, CMTRRecord::PRIORITY_CAMERA, true);
    EXPECT_EQ(nullptr, m_record.Chosen(169));
    m_record.Combine(7, CMTRRecord::PRIORITY_CAMERA, true);
    EXPECT_NE(nullptr, m_record.Chosen(169));
    // Seven characters of six frames reach frame 42, so 43 lies beyond the set and must count as
    // not included, without reading past the last character.
    m_record.Combine(43, CMTRRecord::PRIORITY_CAMERA, true);
    EXPECT_EQ(nullptr, m_record.Chosen(169));
}

} // namespace
