/*
 * Checks how a CMTRDataItem stores one value and gives it back. A setter fills the item, then
 * FormatResultValue writes a binary layout picked by the kind of value and the requested size, or
 * FormatResultString renders text that a parameterised table compares. The offset goes in as the
 * write position and comes out behind the written bytes, so tests that reuse a buffer set it back
 * to 0 before the next layout. Layouts that hold pointers give the caller allocated copies, which
 * the tests release with CoTaskMemFree.
 */
#include "magtrack/MTRDataItem.h"
#include "magtrack/MTRValueLayouts.h"

#include "platform/task_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace
{

// Copies the bytes out instead of casting the pointer, because the offset need not be aligned for
// T. T must be trivially copyable, and the caller must keep offset + sizeof(T) inside the buffer.
template <class T> T At(const uint8_t* buffer, size_t offset)
{
    T value;
    std::memcpy(&value, buffer + offset, sizeof(T));
    return value;
}

TEST(DataItemTest, ConstructorCopiesNamesFromTheTables)
{
    // The positions 0 and 2 on track C1 select the two names expected below; the last argument
    // comes back as the data length.
    const CMTRDataItem item(MTR_TRACK_C1, 0, 2, MTR_DT_BIT_ENUM, 2);
    EXPECT_STREQ("Camera Frame Data Field 1", item.GetDataFieldName());
    EXPECT_STREQ("Print Aspect Ratio", item.GetDataItemName());
    EXPECT_EQ(MTR_TRACK_C1, item.GetTrackType());
    EXPECT_EQ(2u, item.GetDataLength());
}

TEST(DataItemTest, PureIntegerIsStoredAsIntegerWithFlag)
{
    CMTRDataItem item;
    // MTR_DT_PURE_INT does not survive as a type: the item reports MTR_DT_INT and IsPureInt keeps
    // the difference. With size 8 the result is a flag in byte 0 and the number at byte 4.
    item.SetInt(1234, MTR_DT_PURE_INT);
    EXPECT_EQ(MTR_DT_INT, item.GetDataType());
    EXPECT_TRUE(item.IsPureInt());
    uint8_t buffer[16] = {};
    size_t offset = 0;
    EXPECT_EQ(ER_SUCCESS, item.FormatResultValue(buffer, offset, 8));
    EXPECT_EQ(8u, offset);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(1234u, At<uint32_t>(buffer, 4));
}

TEST(DataItemTest, SettersZeroTheValueFirst)
{
    CMTRDataItem item;
    // A text longer than the integer that follows it, so anything left over from it would show up
    // in HasSameValue.
    item.SetString(3, u"Long text to be replaced");
    item.SetInt(7);
    CMTRDataItem fresh;
    fresh.SetInt(7);
    EXPECT_TRUE(item.HasSameValue(fresh));
}

TEST(DataItemTest, BitEnumIsWrittenAtTheNextMultipleOfFour)
{
    CMTRDataItem item;
    item.SetBitEnum(3, "P-frame");
    uint8_t buffer[16] = {};
    // Offset 6 is rounded up to 8, the four bytes go to 8..11 and the offset ends at 12. Byte 6
    // keeps its initial zero, so the value did not start at the unaligned position.
    size_t offset = 6;
    EXPECT_EQ(ER_SUCCESS, item.FormatResultValue(buffer, offset, 4));
    EXPECT_EQ(12u, offset);
    EXPECT_EQ(3u, At<uint32_t>(buffer, 8));
    EXPECT_EQ(0, buffer[6]);
}

TEST(DataItemTest, IntegerSizes)
{
    CMTRDataItem item;
    item.SetInt(0x12345678);
    for (size_t size : {1u, 2u, 4u})
    {
        uint8_t buffer[8] = {};
        size_t offset = 0;
        item.FormatResultValue(buffer, offset, size);
        EXPECT_EQ(size, offset);
        // Zeroed first, because only the lowest size bytes are overwritten; this relies on a
        // little-endian platform.
        uint32_t value = 0;
        std::memcpy(&value, buffer, size);
        // The mask keeps the low bytes: size 1 expects 0x78 and size 2 expects 0x5678. Size 4 has
        // its own branch because shifting a 32-bit value by 32 is undefined.
        EXPECT_EQ(0x12345678u & (size == 4 ? 0xFFFFFFFFu : (1u << (8 * size)) - 1), value);
    }
}

TEST(DataItemTest, ApexAskedWithUnlistedSizeWritesNothing)
{
    CMTRDataItem item;
    item.SetApex(5.6f, 5.0f);
    uint8_t buffer[16] = {};
    size_t offset = 0;
    // A size without a layout still returns ER_SUCCESS, so only the unchanged offset tells the
    // caller that nothing was written.
    EXPECT_EQ(ER_SUCCESS, item.FormatResultValue(buffer, offset, 4));
    EXPECT_EQ(0u, offset);
    offset = 0;
    item.FormatResultValue(buffer, offset, 8);
    EXPECT_EQ(8u, offset);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(5, buffer[1]);
    // Size 8 has room for one float and carries the second setter argument, 5.0. Size 12 puts the
    // first argument, 5.6, at byte 4 and moves the second to byte 8.
    EXPECT_FLOAT_EQ(5.0f, At<float>(buffer, 4));
    offset = 0;
    item.FormatResultValue(buffer, offset, 12);
    EXPECT_FLOAT_EQ(5.6f, At<float>(buffer, 4));
    EXPECT_FLOAT_EQ(5.0f, At<float>(buffer, 8));
}

TEST(DataItemTest, StringOf44KeepsTwentyCharacters)
{
    CMTRDataItem item;
    // These are 25 letters, so the last five, U to Y, must be cut off. The comparison passes the
    // count 20 because all twenty places hold letters and no terminator can be relied on.
    item.SetString(12, u"ABCDEFGHIJKLMNOPQRSTUVWXY");
    uint8_t buffer[64] = {};
    size_t offset = 0;
    item.FormatResultValue(buffer, offset, 44);
    EXPECT_EQ(44u, offset);
    const auto value = At<MTRString20Value>(buffer, 0);
    EXPECT_EQ(1, value.valid);
    EXPECT_EQ(12, value.code);
    EXPECT_EQ(std::u16string(u"ABCDEFGHIJKLMNOPQRST"), std::u16string(value.text, 20));
}

TEST(DataItemTest, StringOf8HandsOutACopy)
{
    CMTRDataItem item;
    item.SetString(1, u"Holiday");
    UserInputTitle title{};
    size_t offset = 0;
    // The 8 selects the layout, while the offset advances by the real size of the struct, which
    // depends on the pointer width.
    ASSERT_EQ(ER_SUCCESS, item.FormatResultValue(reinterpret_cast<uint8_t*>(&title), offset, 8));
    EXPECT_EQ(sizeof(UserInputTitle), offset);
    EXPECT_EQ(1, title.present);
    EXPECT_EQ(1, title.language);
    ASSERT_NE(nullptr, title.text);
    EXPECT_EQ(std::u16string(u"Holiday"), std::u16string(title.text));
    // The text is the caller's own allocation, separate from the item, and leaks unless it is
    // freed here.
    CoTaskMemFree(title.text);
}

TEST(DataItemTest, StringCodeHandsOutBothTexts)
{
    CMTRDataItem item;
    item.SetStringCode(5, 1, u"Happy Birthday", u"Birthday");
    uint32_t second = 0;
    uint32_t first = 0;
    char16_t a[100];
    char16_t b[100];
    // The codes come out in the order they were set: 5 lands in second and 1 in first. In the
    // struct below the same 5 is titleCode and the 1 is language.
    item.GetStringCode(second, first, a, b);
    EXPECT_EQ(5u, second);
    EXPECT_EQ(1u, first);
    UserSelectTitle title{};
    size_t offset = 0;
    ASSERT_EQ(ER_SUCCESS, item.FormatResultValue(reinterpret_cast<uint8_t*>(&title), offset, 16));
    EXPECT_EQ(1, title.language);
    EXPECT_EQ(5u, title.titleCode);
    EXPECT_EQ(std::u16string(u"Happy Birthday"), std::u16string(title.firstText));
    EXPECT_EQ(std::u16string(u"Birthday"), std::u16string(title.secondText));
    // Each text is an allocation of its own, so both must be freed.
    CoTaskMemFree(title.firstText);
    CoTaskMemFree(title.secondText);
}

TEST(DataItemTest, FixedLayouts)
{
    uint8_t buffer[64] = {};
    size_t offset = 0;

    CMTRDataItem exposure;
    // Bytes 1 to 12 become two strings with two digits per byte, so 1 is written as "01". The last
    // three form one number: 12 * 10000 + 34 * 100 + 56 = 123456.
    const uint8_t numbers[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 34, 56};
    exposure.SetExposure(numbers);
    exposure.FormatResultValue(buffer, offset, 32);
    EXPECT_EQ(32u, offset);
    const auto exp = At<MTRExposureValue>(buffer, 0);
    EXPECT_EQ(std::string("010203040506"), std::string(exp.information, 12));
    EXPECT_EQ(std::string("070809101112"), std::string(exp.correction, 12));
    EXPECT_EQ(123456u, exp.vendor);

    CMTRDataItem serial;
    // Five bytes give ten digits starting at byte 1, behind the flag, and byte 11 ends the text.
    const uint8_t sn[5] = {12, 34, 56, 78, 90};
    serial.SetCameraSN(sn);
    offset = 0;
    serial.FormatResultValue(buffer, offset, 21);
    EXPECT_EQ(21u, offset);
    EXPECT_EQ(std::string("1234567890"), std::string(reinterpret_cast<char*>(buffer + 1), 10));
    EXPECT_EQ(0, buffer[11]);

    CMTRDataItem frames;
    // The first six bytes give six flags each, lowest bit first, and the seventh gives four: 1 +
    // 36 + 4 = 41 bytes. Bit 0 of 0x41 lands at 1, and bits 0 and 3 of 0x4F land at 37 and 40. Bit
    // 6 yields no flag.
    const uint8_t set[7] = {0x41, 0, 0, 0, 0, 0, 0x4F};
    frames.SetFrameNumbers(set);
    offset = 0;
    frames.FormatResultValue(buffer, offset, 41);
    EXPECT_EQ(41u, offset);
    EXPECT_EQ(1, buffer[1]);
    EXPECT_EQ(0, buffer[2]);
    EXPECT_EQ(1, buffer[37]);
    EXPECT_EQ(1, buffer[40]);

    CMTRDataItem cid;
    cid.SetCID(123456789, 2, 1);
    offset = 0;
    cid.FormatResultValue(buffer, offset, 16);
    const auto c = At<MTRCIDValue>(buffer, 0);
    EXPECT_EQ(1u, c.type);
    EXPECT_EQ(2u, c.length);
    EXPECT_EQ(123456789u, c.number);

    CMTRDataItem list;
    // An input n sets the flag at byte 1 + n, so 0 and 5 give bytes 1 and 6. Input 40 would fall
    // at byte 41, outside the 34 bytes, and is left out; hence two flags in total.
    const uint8_t inputs[3] = {0, 5, 40};
    list.SetInputPriorityList(inputs, 3);
    offset = 0;
    list.FormatResultValue(buffer, offset, 34);
    EXPECT_EQ(34u, offset);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(1, buffer[1]);
    EXPECT_EQ(1, buffer[6]);
    int set_flags = 0;
    for (int i = 1; i < 34; ++i)
        set_flags += buffer[i];
    EXPECT_EQ(2, set_flags);
}

// One row of the table: set fills a default item and expected is the exact text. The name becomes
// the test's suffix, so it must be unique and made of letters, digits or underscores.
struct StringCase
{
    const char* name;
    std::function<void(CMTRDataItem&)> set;
    const char* expected;
};

// GoogleTest finds this through the argument's namespace and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const StringCase& c, std::ostream* out)
{
    *out << c.name;
}

class DataItemStringTest : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(DataItemStringTest, FormatsReadably)
{
    CMTRDataItem item;
    GetParam().set(item);
    // Filled beforehand, so an item that writes nothing fails instead of passing with an empty
    // string.
    char text[256] = "junk";
    item.FormatResultString(text, sizeof(text));
    EXPECT_STREQ(GetParam().expected, text);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DataItemStringTest,
    ::testing::Values(
        StringCase{"BitEnum", [](CMTRDataItem& i) { i.SetBitEnum(2, "H-frame"); }, "2 (H-frame)"},
        StringCase{"Integer", [](CMTRDataItem& i) { i.SetInt(255); }, "255 (0xFF)"},
        StringCase{"Apex", [](CMTRDataItem& i) { i.SetApex(5.6f, 5.0f); }, "5.60 : 5.00"},
        StringCase{"Text", [](CMTRDataItem& i) { i.SetString(1, u"Caf\u00e9"); }, "Caf\xc3\xa9"},
        StringCase{"Date",
                   [](CMTRDataItem& i) {
                       // Printed as month/day/year and hour:minute; the leading 1 and the last
                       // three members do not appear.
                       i.SetDateTime(MTRDateTime{1, 99, 12, 31, 23, 59, 0, 0, 1});
                   },
                   "12/31/99 23:59"},
        StringCase{"ElapsedTime",
                   [](CMTRDataItem& i) {
                       i.SetTime(ElapsedTime{1, 1, 2, 3, 4});
                   },
                   "1:2:3.4"},
        StringCase{"PriorityList",
                   [](CMTRDataItem& i)
                   {
                       // The count and a colon come first, then a colon and two digits for each
                       // byte. With no bytes just "0:" is left, and a null pointer is accepted
                       // together with a count of 0.
                       const uint8_t b[] = {1, 2, 3};
                       i.SetInputPriorityList(b, 3);
                   },
                   "3::01:02:03"},
        StringCase{"EmptyPriorityList", [](CMTRDataItem& i) { i.SetInputPriorityList(nullptr, 0); }, "0:"},
        StringCase{"Crop",
                   [](CMTRDataItem& i)
                   {
                       const uint8_t b[] = {1, 2, 3, 4};
                       i.SetCrop(b);
                   },
                   "X:01 Y:02 W:03 Size:04"},
        StringCase{"Rotation", [](CMTRDataItem& i) { i.SetRotation(90.5); }, "90.50"},
        StringCase{"CID", [](CMTRDataItem& i) { i.SetCID(42, 3, 1); }, "ID = 42, length = 3, type = 1"},
        StringCase{"Equipment",
                   [](CMTRDataItem& i)
                   {
                       const uint8_t b[] = {7, 2, 13, 5};
                       i.SetEquipment(b);
                   },
                   "ID = 7, Type = 2, Time = 13:5"},
        StringCase{"FrameNumbers",
                   [](CMTRDataItem& i)
                   {
                       // Bit 6 is masked out of the first byte, so 0x7F is shown as 0x3F.
                       const uint8_t b[] = {0x7F, 1, 2, 3, 4, 5, 6};
                       i.SetFrameNumbers(b);
                   },
                   "0x3F 0x01 0x02 0x03 0x04 0x05 0x06"}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

TEST(DataItemTest, FormatResultStringRespectsTheBufferSize)
{
    CMTRDataItem item;
    item.SetBitEnum(2, "H-frame");
    char text[4] = "abc";
    item.FormatResultString(text, sizeof(text));
    // Four bytes hold three characters of "2 (H-frame)" and the terminator; the text is cut, not
    // refused.
    EXPECT_STREQ("2 (", text);
}

} // namespace

namespace
{

TEST(DataItemLayoutTest, DatesTimesAndNumberGroups)
{
    uint8_t buffer[64] = {};
    size_t offset = 0;

    CMTRDataItem date;
    const MTRDateTime value{1, 98, 4, 15, 4, 30, 1, 1, 2};
    date.SetDateTime(value);
    date.FormatResultValue(buffer, offset, 24);
    EXPECT_EQ(24u, offset);
    // Compares the whole struct byte by byte, so the item must hand the date back exactly as it
    // was set.
    EXPECT_EQ(0, std::memcmp(&value, buffer, sizeof(value)));

    CMTRDataItem lab;
    // The short layout takes half the bytes of the 24-byte date above.
    lab.SetShortDateTime(MTRDateTime{1, 97, 6, 15, 13, 45, 2, 4, 4});
    offset = 0;
    lab.FormatResultValue(buffer, offset, 12);
    EXPECT_EQ(12u, offset);
    const auto shortDate = At<MTRShortDateTimeValue>(buffer, 0);
    EXPECT_EQ(1, shortDate.valid);
    EXPECT_EQ(97, shortDate.year);
    EXPECT_EQ(45, shortDate.minute);

    CMTRDataItem elapsed;
    elapsed.SetTime(ElapsedTime{1, 2, 3, 4, 5});
    offset = 0;
    elapsed.FormatResultValue(buffer, offset, 10);
    EXPECT_EQ(10u, offset);
    EXPECT_EQ(5, At<ElapsedTime>(buffer, 0).hundredths);

    CMTRDataItem crop;
    const uint8_t c[4] = {10, 20, 30, 40};
    crop.SetCrop(c);
    offset = 0;
    crop.FormatResultValue(buffer, offset, 20);
    EXPECT_EQ(20u, offset);
    const auto cropValue = At<MTRCropValue>(buffer, 0);
    EXPECT_EQ(1u, cropValue.valid);
    EXPECT_EQ(40u, cropValue.size);

    CMTRDataItem rotation;
    rotation.SetRotation(359.9);
    offset = 0;
    rotation.FormatResultValue(buffer, offset, 8);
    EXPECT_EQ(8u, offset);
    EXPECT_FLOAT_EQ(359.9f, At<MTRRotationValue>(buffer, 0).value);

    CMTRDataItem equipment;
    const uint8_t e[4] = {7, 2, 13, 5};
    equipment.SetEquipment(e);
    offset = 0;
    equipment.FormatResultValue(buffer, offset, 12);
    EXPECT_EQ(12u, offset);
    const auto eq = At<MTREquipmentValue>(buffer, 0);
    EXPECT_EQ(7, eq.identification);
    EXPECT_EQ(2u, eq.type);
    EXPECT_EQ(13, eq.hour);
    EXPECT_EQ(5, eq.minute);

    CMTRDataItem location;
    // One byte is kept for the location: 0x1234 comes out as 0x34 behind the flag.
    location.SetSubjectLocation(0x1234);
    offset = 0;
    location.FormatResultValue(buffer, offset, 2);
    EXPECT_EQ(2u, offset);
    EXPECT_EQ(1, buffer[0]);
    EXPECT_EQ(0x34, buffer[1]);
}

TEST(DataItemLayoutTest, InlineTextLayouts)
{
    CMTRDataItem item;
    // Has 36 characters, of which both layouts keep 30, ending in "0123". Size 62 is 60 bytes of
    // text and 2 more; size 64 also carries the code 13.
    item.SetString(13, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    uint8_t buffer[64] = {};
    size_t offset = 0;
    item.FormatResultValue(buffer, offset, 62);
    EXPECT_EQ(62u, offset);
    const auto owner = At<MTRString30Value>(buffer, 0);
    EXPECT_EQ(std::u16string(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"), std::u16string(owner.text, 30));
    offset = 0;
    item.FormatResultValue(buffer, offset, 64);
    EXPECT_EQ(64u, offset);
    EXPECT_EQ(13, At<MTRCodeString30Value>(buffer, 0).code);
}

TEST(DataItemLayoutTest, ByteArrayHandsOutACopy)
{
    CMTRDataItem item;
    const uint8_t bytes[3] = {1, 2, 3};
    item.SetByteArray(bytes, 3);
    ScratchPad pad{};
    size_t offset = 0;
    // Size 12 selects the ScratchPad layout, whose bytes pointer is a copy that the caller frees.
    ASSERT_EQ(ER_SUCCESS, item.FormatResultValue(reinterpret_cast<uint8_t*>(&pad), offset, 12));
    EXPECT_EQ(1u, pad.present);
    EXPECT_EQ(3, pad.length);
    ASSERT_NE(nullptr, pad.bytes);
    EXPECT_EQ(3, pad.bytes[2]);
    CoTaskMemFree(pad.bytes);
}

} // namespace
