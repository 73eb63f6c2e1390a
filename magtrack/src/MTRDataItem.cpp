/*
 * Stores one decoded track value as a type tag plus a raw byte area, and turns it into either a
 * binary result structure or readable text. Each setter first clears the whole area through
 * ResetValue, sets the tag and then places its parts at fixed offsets. The getters read those
 * offsets back without checking the tag, so a caller has to pick the getter that fits the stored
 * type. FormatResultValue and FormatResultString switch on the tag and read the same offsets,
 * which means a changed layout must be changed in setter, getter and both formatters together.
 */
#include "magtrack/MTRDataItem.h"

#include "RecordBlocks.h"
#include "magtrack/MTRTables.h"
#include "magtrack/MTRValueLayouts.h"

#include "platform/task_allocator.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Offsets inside the value area, by data type.
constexpr size_t kStringCodeOffset = 400;
// Two texts share the area in a string code value. The first takes up to 99 characters, 198 bytes,
// plus a two-byte zero, so the second can begin at 200 and ends with its zero before 400, where
// the codes start.
constexpr size_t kSecondTextOffset = 200;
constexpr size_t kFirstCodeOffset = 400;
constexpr size_t kSecondCodeOffset = 404;
// The count lies directly behind the at most 100 list bytes, so the two cannot overlap.
constexpr size_t kListCountOffset = 100;
constexpr size_t kMaxListBytes = 100;
// 199 characters take 398 bytes and the ending zero two more, which fills the space up to the code
// at 400.
constexpr size_t kMaxStringChars = 199;
constexpr size_t kMaxStringCodeChars = 99;

// The target must have room for 64 bytes. At most 63 are copied over the cleared buffer, so the
// text keeps its ending zero even when cut; a null source gives an empty name.
void CopyName(char* target, const char* source)
{
    std::memset(target, 0, 64);
    if (source)
        std::strncpy(target, source, 63);
}

// Copying bytes instead of casting the pointer avoids alignment and aliasing trouble, as offsets
// in the area are plain byte positions. There is no bounds check: offset plus the size of T has to
// stay within the area.
template <class T> void Put(uint8_t* area, size_t offset, const T& value)
{
    std::memcpy(area + offset, &value, sizeof(T));
}

template <class T> T Take(const uint8_t* area, size_t offset)
{
    T value;
    std::memcpy(&value, area + offset, sizeof(T));
    return value;
}

// Writes no ending zero of its own. It relies on ResetValue having cleared the area just before
// and on maxChars leaving one character free.
void PutText(uint8_t* area, size_t offset, const char16_t* text, size_t maxChars)
{
    const size_t length = std::min(mtr_blocks::WideLength(text), maxChars);
    if (text)
        std::memcpy(area + offset, text, length * sizeof(char16_t));
}

// Copies a zero-ended text out of the value area; the area always keeps the zero.
void TakeText(const uint8_t* area, size_t offset, size_t maxChars, char16_t* text)
{
    if (!text)
        return;
    size_t i = 0;
    for (; i < maxChars; ++i)
    {
        const auto c = Take<char16_t>(area, offset + i * sizeof(char16_t));
        if (c == 0)
            break;
        text[i] = c;
    }
    // The index can reach maxChars, so the receiving buffer needs one character more than the
    // limit: 200 for GetString and 100 for each text of GetStringCode.
    text[i] = 0;
}

// Allocates room for the longest text and its zero, lets TakeText fill it, then trims the string
// to the real length so that size() can be used by the formatters.
std::u16string TextAt(const uint8_t* area, size_t offset, size_t maxChars)
{
    std::u16string text(maxChars + 1, u'\0');
    TakeText(area, offset, maxChars, text.data());
    text.resize(mtr_blocks::WideLength(text.c_str()));
    return text;
}

// Returns the number of bytes written so the caller can advance its offset. The buffer is not
// measured here; its owner has to provide room for the whole structure.
template <class Layout> size_t Write(uint8_t* buffer, size_t offset, const Layout& layout)
{
    std::memcpy(buffer + offset, &layout, sizeof(Layout));
    return sizeof(Layout);
}

// Writes exactly two characters and no ending zero: 7 gives "07". Hundreds are dropped, so 142
// would give "42".
void TwoDigits(char* out, uint8_t number)
{
    out[0] = static_cast<char>('0' + (number / 10) % 10);
    out[1] = static_cast<char>('0' + number % 10);
}

} // namespace

CMTRDataItem::CMTRDataItem() = default;

// An id outside its table is accepted and only leaves the matching name unset. The type given here
// is provisional, because each setter replaces it with its own.
CMTRDataItem::CMTRDataItem(MTRTrackType track, uint32_t dataFieldId, uint32_t dataItemId, MTRDataType type,
                           uint32_t length)
    : m_trackType(track), m_dataItemId(dataItemId), m_dataFieldId(dataFieldId), m_dataType(type),
      m_dataLength(length)
{
    if (dataFieldId < MTR_FIELD_COUNT)
        CopyName(m_dataFieldName, MTRFieldTable()[dataFieldId].name);
    if (dataItemId < MTR_ITEM_COUNT)
        CopyName(m_dataItemName, MTRItemTable()[dataItemId].name);
}

void CMTRDataItem::SetDataFieldName(const char* name)
{
    CopyName(m_dataFieldName, name);
}

// Memory from here comes from the COM task allocator and has to be released with CoTaskMemFree.
void* CMTRDataItem::AllocateMemory(size_t size)
{
    return CoTaskMemAlloc(size);
}

// Clearing the full area matters beyond tidiness: PutText depends on it for the ending zeros, and
// HasSameValue would otherwise compare leftovers of an earlier, longer value. The names and
// m_enumText are not touched.
void CMTRDataItem::ResetValue(MTRDataType type)
{
    std::memset(m_value, 0, sizeof(m_value));
    m_dataType = type;
}

// The count is not limited here; the callers pass constants between 4 and 15. A null pointer
// leaves an all-zero value of the given type.
void CMTRDataItem::SetFixedBytes(MTRDataType type, const uint8_t* bytes, uint32_t count)
{
    ResetValue(type);
    if (bytes)
        std::memcpy(m_value, bytes, count);
}

void CMTRDataItem::GetFixedBytes(uint8_t* bytes, uint32_t count) const
{
    if (bytes)
        std::memcpy(bytes, m_value, count);
}

// A list keeps its byte count beside its bytes; both are bounded by the value area.
void CMTRDataItem::SetCountedBytes(MTRDataType type, const uint8_t* bytes, uint32_t count)
{
    ResetValue(type);
    if (!bytes)
        return;
    // Bytes past the hundredth are dropped, and the stored count is the reduced one, so count and
    // content agree. With a null pointer the count stays zero.
    count = std::min<uint32_t>(count, kMaxListBytes);
    std::memcpy(m_value, bytes, count);
    Put(m_value, kListCountOffset, count);
}

// The count is output only and is not read as the capacity of the caller's buffer, which therefore
// needs room for 100 bytes. Passing null for the bytes fetches the count alone.
void CMTRDataItem::GetCountedBytes(uint8_t* bytes, uint32_t& count) const
{
    count = std::min<uint32_t>(Take<uint32_t>(m_value, kListCountOffset), kMaxListBytes);
    if (bytes)
        std::memcpy(bytes, m_value, count);
}

// The code goes into the value area, but the text goes into its own member, so HasSameValue
// compares the code and not the text.
void CMTRDataItem::SetBitEnum(uint32_t code, const char* text)
{
    ResetValue(MTR_DT_BIT_ENUM);
    Put(m_value, 0, code);
    CopyName(m_enumText, text);
}

void CMTRDataItem::GetBitEnum(uint32_t& code, char* text) const
{
    code = Take<uint32_t>(m_value, 0);
    // The text can be 63 characters long, so the caller's buffer has to hold 64 bytes.
    if (text)
        std::strcpy(text, m_enumText);
}

void CMTRDataItem::SetInt(uint32_t value, MTRDataType type)
{
    // A pure integer is also tagged MTR_DT_INT and differs only by m_pureInt, so both formatters
    // handle it through their integer case.
    ResetValue(MTR_DT_INT);
    if (type == MTR_DT_PURE_INT)
        m_pureInt = 1;
    Put(m_value, 0, value);
}

uint32_t CMTRDataItem::GetInt() const
{
    return Take<uint32_t>(m_value, 0);
}

void CMTRDataItem::SetApex(float nominal, float apex)
{
    ResetValue(MTR_DT_APEX);
    Put(m_value, 0, nominal);
    Put(m_value, 4, apex);
}

void CMTRDataItem::GetApex(float& nominal, float& apex) const
{
    nominal = Take<float>(m_value, 0);
    apex = Take<float>(m_value, 4);
}

// Text beyond 199 characters is cut without notice. The code sits behind the text area, so its
// position does not depend on the text length.
void CMTRDataItem::SetString(uint32_t code, const char16_t* text)
{
    ResetValue(MTR_DT_STRING);
    PutText(m_value, 0, text, kMaxStringChars);
    Put(m_value, kStringCodeOffset, code);
}

void CMTRDataItem::GetString(uint32_t& code, char16_t* text) const
{
    code = Take<uint32_t>(m_value, kStringCodeOffset);
    TakeText(m_value, 0, kMaxStringChars, text);
}

// Mind the argument order: the second code comes before the first, while the texts come first then
// second. GetStringCode uses the same order.
void CMTRDataItem::SetStringCode(uint32_t secondCode, uint32_t firstCode, const char16_t* firstText,
                                 const char16_t* secondText)
{
    ResetValue(MTR_DT_STRING_CODE);
    PutText(m_value, 0, firstText, kMaxStringCodeChars);
    PutText(m_value, kSecondTextOffset, secondText, kMaxStringCodeChars);
    Put(m_value, kFirstCodeOffset, firstCode);
    Put(m_value, kSecondCodeOffset, secondCode);
}

void CMTRDataItem::GetStringCode(uint32_t& secondCode, uint32_t& firstCode, char16_t* firstText,
                                 char16_t* secondText) const
{
    secondCode = Take<uint32_t>(m_value, kSecondCodeOffset);
    firstCode = Take<uint32_t>(m_value, kFirstCodeOffset);
    TakeText(m_value, 0, kMaxStringCodeChars, firstText);
    TakeText(m_value, kSecondTextOffset, kMaxStringCodeChars, secondText);
}

void CMTRDataItem::SetDateTime(const MTRDateTime& value)
{
    ResetValue(MTR_DT_DATE_TIME);
    Put(m_value, 0, value);
}

void CMTRDataItem::GetDateTime(MTRDateTime& value) const
{
    value = Take<MTRDateTime>(m_value, 0);
}

// Stores the same full MTRDateTime as SetDateTime. Only the tag differs, and it makes
// FormatResultValue choose the shorter output structure.
void CMTRDataItem::SetShortDateTime(const MTRDateTime& value)
{
    ResetValue(MTR_DT_SHORT_DATE_TIME);
    Put(m_value, 0, value);
}

void CMTRDataItem::GetShortDateTime(MTRDateTime& value) const
{
    value = Take<MTRDateTime>(m_value, 0);
}

void CMTRDataItem::SetTime(const ElapsedTime& value)
{
    ResetValue(MTR_DT_ELAPSED_TIME);
    Put(m_value, 0, value);
}

void CMTRDataItem::GetTime(ElapsedTime& value) const
{
    value = Take<ElapsedTime>(m_value, 0);
}

void CMTRDataItem::SetInputPriorityList(const uint8_t* bytes, uint32_t count)
{
    SetCountedBytes(MTR_DT_INPUT_PRIORITY_LIST, bytes, count);
}

void CMTRDataItem::GetInputPriorityList(uint8_t* bytes, uint32_t& count) const
{
    GetCountedBytes(bytes, count);
}

void CMTRDataItem::SetExposure(const uint8_t* bytes)
{
    SetFixedBytes(MTR_DT_EXPOSURE, bytes, 15);
}

void CMTRDataItem::GetExposure(uint8_t* bytes) const
{
    GetFixedBytes(bytes, 15);
}

void CMTRDataItem::SetCrop(const uint8_t* bytes)
{
    SetFixedBytes(MTR_DT_CROP, bytes, 4);
}

void CMTRDataItem::GetCrop(uint8_t* bytes) const
{
    GetFixedBytes(bytes, 4);
}

void CMTRDataItem::SetRotation(double value)
{
    ResetValue(MTR_DT_ROTATION);
    Put(m_value, 0, value);
}

double CMTRDataItem::GetRotation() const
{
    return Take<double>(m_value, 0);
}

// Number, length and type occupy bytes 0 to 3, 4 and 5. The first four are written in native byte
// order, so the area is not a portable format.
void CMTRDataItem::SetCID(uint32_t number, uint8_t length, uint8_t type)
{
    ResetValue(MTR_DT_CID);
    Put(m_value, 0, number);
    m_value[4] = length;
    m_value[5] = type;
}

void CMTRDataItem::GetCID(uint32_t& number, uint8_t& length, uint8_t& type) const
{
    number = Take<uint32_t>(m_value, 0);
    length = m_value[4];
    type = m_value[5];
}

void CMTRDataItem::SetByteArray(const uint8_t* bytes, uint32_t count)
{
    SetCountedBytes(MTR_DT_BYTE_ARRAY, bytes, count);
}

void CMTRDataItem::GetByteArray(uint8_t* bytes, uint32_t& count) const
{
    GetCountedBytes(bytes, count);
}

void CMTRDataItem::SetEquipment(const uint8_t* bytes)
{
    SetFixedBytes(MTR_DT_EQUIPMENT, bytes, 4);
}

void CMTRDataItem::GetEquipment(uint8_t* bytes) const
{
    GetFixedBytes(bytes, 4);
}

void CMTRDataItem::SetCameraSN(const uint8_t* bytes)
{
    SetFixedBytes(MTR_DT_CAMERA_SN, bytes, 5);
}

void CMTRDataItem::GetCameraSN(uint8_t* bytes) const
{
    GetFixedBytes(bytes, 5);
}

void CMTRDataItem::SetFrameNumbers(const uint8_t* bytes)
{
    SetFixedBytes(MTR_DT_FRAME_NUMBERS, bytes, 7);
}

// Hands out a pointer into the item instead of a copy. It is valid only as long as the item lives,
// and the next setter call changes the seven bytes behind it.
const uint8_t* CMTRDataItem::GetFrameNumbers() const
{
    return m_value;
}

void CMTRDataItem::SetSubjectLocation(uint32_t value)
{
    ResetValue(MTR_DT_SUBJECT_LOCATION);
    Put(m_value, 0, value);
}

uint32_t CMTRDataItem::GetSubjectLocation() const
{
    return Take<uint32_t>(m_value, 0);
}

// Compares the complete area, including parts the type does not use, which works because setters
// clear it first. Floating-point values are compared by their bits, and track, ids and names do
// not count.
bool CMTRDataItem::HasSameValue(const CMTRDataItem& other) const
{
    return m_dataType == other.m_dataType && std::memcmp(m_value, other.m_value, sizeof(m_value)) == 0;
}

// Writes the value at offset and moves offset past it by the size of the structure written. The
// size argument is the width of the destination and selects the layout for integers, apex values
// and strings; other types ignore it. A width with no matching layout writes nothing, leaves
// offset alone and still returns ER_SUCCESS, as does a null buffer. When memory runs out, offset
// is not advanced.
uint32_t CMTRDataItem::FormatResultValue(uint8_t* buffer, size_t& offset, size_t size) const
{
    if (!buffer)
        return ER_SUCCESS;
    size_t written = 0;
    switch (m_dataType)
    {
    case MTR_DT_BIT_ENUM:
    {
        // Rounds up to a multiple of four: 5 becomes 8, while 8 stays 8. This is the one case that
        // aligns the offset itself; the others write exactly where they are told. GetInt works
        // here because SetBitEnum keeps its code in the same first four bytes.
        offset = (offset + 3) & ~size_t{3};
        written = Write(buffer, offset, GetInt());
        break;
    }
    case MTR_DT_INT:
    {
        const uint32_t value = GetInt();
        // Narrow destinations keep only the low bits, so 300 written to one byte becomes 44. The
        // eight-byte form adds a leading 1 before the value.
        if (size == 1)
            written = Write(buffer, offset, static_cast<uint8_t>(value));
        else if (size == 2)
            written = Write(buffer, offset, static_cast<uint16_t>(value));
        else if (size == 4)
            written = Write(buffer, offset, value);
        else if (size == 8)
            written = Write(buffer, offset, MTRIntValue{1, value});
        break;
    }
    case MTR_DT_APEX:
    {
        float nominal = 0;
        float apex = 0;
        GetApex(nominal, apex);
        // The long form keeps the nominal value as a float, the short one cuts it to a byte, so
        // 5.6 becomes 5. Going through int gives a negative nominal a defined result, where a
        // direct conversion from float to an unsigned byte would not.
        if (size == 12)
            written = Write(buffer, offset, MTRApexValue{1, nominal, apex});
        else if (size == 8)
            written = Write(buffer, offset,
                            MTRApexShortValue{1, static_cast<uint8_t>(static_cast<int>(nominal)), apex});
        break;
    }
    case MTR_DT_STRING:
    {
        const uint32_t code = Take<uint32_t>(m_value, kStringCodeOffset);
        const std::u16string text = TextAt(m_value, 0, kMaxStringChars);
        if (size == 8)
        {
            // This layout carries a pointer to a separately allocated copy of the text. The item
            // keeps no reference to it, so whoever takes the buffer also takes over that memory.
            UserInputTitle title{1, static_cast<uint16_t>(code), mtr_blocks::DuplicateText(text.c_str())};
            if (!title.text)
                return ER_INSUFFICIENT_MEMORY;
            written = Write(buffer, offset, title);
        }
        else if (size == 44)
        {
            // The remaining layouts hold the text inline. Longer text is cut at 20 or 30
            // characters, and the zero-initialised structure fills the rest; the 62-byte form has
            // no place for the code.
            MTRString20Value value{};
            value.valid = 1;
            value.code = static_cast<uint16_t>(code);
            std::copy_n(text.begin(), std::min<size_t>(text.size(), 20), value.text);
            written = Write(buffer, offset, value);
        }
        else if (size == 62)
        {
            MTRString30Value value{};
            value.valid = 1;
            std::copy_n(text.begin(), std::min<size_t>(text.size(), 30), value.text);
            written = Write(buffer, offset, value);
        }
        else if (size == 64)
        {
            MTRCodeString30Value value{};
            value.valid = 1;
            value.code = static_cast<uint16_t>(code);
            std::copy_n(text.begin(), std::min<size_t>(text.size(), 30), value.text);
            written = Write(buffer, offset, value);
        }
        break;
    }
    case MTR_DT_STRING_CODE:
    {
        UserSelectTitle title{};
        title.present = 1;
        // The first stored code is the language and the second the title, matching the order in
        // which ReadTitleCode reads them from the track.
        title.language = static_cast<uint16_t>(Take<uint32_t>(m_value, kFirstCodeOffset));
        title.titleCode = static_cast<uint16_t>(Take<uint32_t>(m_value, kSecondCodeOffset));
        title.firstText = mtr_blocks::DuplicateText(TextAt(m_value, 0, kMaxStringCodeChars).c_str());
        if (!title.firstText)
            return ER_INSUFFICIENT_MEMORY;
        title.secondText =
            mtr_blocks::DuplicateText(TextAt(m_value, kSecondTextOffset, kMaxStringCodeChars).c_str());
        if (!title.secondText)
        {
            // The first copy has to be released here, because the structure holding its pointer is
            // never written to the buffer and the pointer would be lost.
            CoTaskMemFree(title.firstText);
            return ER_INSUFFICIENT_MEMORY;
        }
        written = Write(buffer, offset, title);
        break;
    }
    case MTR_DT_DATE_TIME:
        written = Write(buffer, offset, Take<MTRDateTime>(m_value, 0));
        break;
    case MTR_DT_SHORT_DATE_TIME:
    {
        const auto date = Take<MTRDateTime>(m_value, 0);
        written = Write(buffer, offset,
                        MTRShortDateTimeValue{1, date.year, date.month, date.day, date.hour, date.minute});
        break;
    }
    case MTR_DT_ELAPSED_TIME:
        written = Write(buffer, offset, Take<ElapsedTime>(m_value, 0));
        break;
    case MTR_DT_INPUT_PRIORITY_LIST:
    {
        InputPriorityList list{};
        list.valid = 1;
        uint8_t bytes[kMaxListBytes];
        uint32_t count = 0;
        GetInputPriorityList(bytes, count);
        // Turns the list into flags indexed by its values, so order and repeats disappear: 3, 7, 3
        // sets flags 3 and 7. Values above 32 are skipped, since they have no flag.
        for (uint32_t i = 0; i < count; ++i)
            if (bytes[i] <= 32)
                list.flags[bytes[i]] = 1;
        written = Write(buffer, offset, list);
        break;
    }
    case MTR_DT_EXPOSURE:
    {
        MTRExposureValue value{};
        value.valid = 1;
        // Twelve bytes become two runs of twelve digits, the first six for information and the
        // next six for correction. The last three are joined in base 100: 1, 2, 3 gives 10203.
        for (int i = 0; i < 6; ++i)
        {
            TwoDigits(value.information + 2 * i, m_value[i]);
            TwoDigits(value.correction + 2 * i, m_value[6 + i]);
        }
        value.vendor = m_value[12] * 10000u + m_value[13] * 100u + m_value[14];
        written = Write(buffer, offset, value);
        break;
    }
    case MTR_DT_CROP:
        written = Write(buffer, offset, MTRCropValue{1, m_value[0], m_value[1], m_value[2], m_value[3]});
        break;
    case MTR_DT_ROTATION:
        // The stored double is narrowed to float here, while FormatResultString prints it in full
        // width.
        written = Write(buffer, offset, MTRRotationValue{1, static_cast<float>(GetRotation())});
        break;
    case MTR_DT_CID:
    {
        uint32_t number = 0;
        uint8_t length = 0;
        uint8_t type = 0;
        GetCID(number, length, type);
        written = Write(buffer, offset, MTRCIDValue{1, type, length, number});
        break;
    }
    case MTR_DT_BYTE_ARRAY:
    {
        uint8_t bytes[kMaxListBytes];
        uint32_t count = 0;
        GetByteArray(bytes, count);
        VendorData data{1, static_cast<int32_t>(count), mtr_blocks::DuplicateBytes(bytes, count)};
        if (!data.bytes)
            return ER_INSUFFICIENT_MEMORY;
        written = Write(buffer, offset, data);
        break;
    }
    case MTR_DT_EQUIPMENT:
        written = Write(buffer, offset, MTREquipmentValue{1, m_value[0], m_value[1], m_value[2], m_value[3]});
        break;
    case MTR_DT_CAMERA_SN:
    {
        MTRCameraSNValue value{};
        value.valid = 1;
        for (int i = 0; i < 5; ++i)
            TwoDigits(value.digits + 2 * i, m_value[i]);
        written = Write(buffer, offset, value);
        break;
    }
    case MTR_DT_FRAME_NUMBERS:
    {
        MTRFrameNumbersValue value{};
        value.valid = 1;
        // Each byte carries six frames, lowest bit first: frame 13 is bit 1 of byte 2. Forty
        // frames end at bit 3 of the seventh byte, so its higher bits are ignored.
        for (int frame = 0; frame < 40; ++frame)
            value.flags[frame] = (m_value[frame / 6] >> (frame % 6)) & 1;
        written = Write(buffer, offset, value);
        break;
    }
    case MTR_DT_SUBJECT_LOCATION:
        written =
            Write(buffer, offset, MTRSubjectLocationValue{1, static_cast<uint8_t>(GetSubjectLocation())});
        break;
    default:
        break;
    }
    offset += written;
    return ER_SUCCESS;
}

// Produces text for display, cut to size - 1 bytes and always ended with a zero. A null buffer or
// a size of zero does nothing, and a type with no case of its own gives an empty text.
void CMTRDataItem::FormatResultString(char* text, size_t size) const
{
    if (!text || size == 0)
        return;
    text[0] = 0;
    std::string out;
    char line[256];
    switch (m_dataType)
    {
    case MTR_DT_BIT_ENUM:
        std::snprintf(line, sizeof(line), "%d (%s)", static_cast<int>(GetInt()), m_enumText);
        out = line;
        break;
    case MTR_DT_INT:
    case MTR_DT_SUBJECT_LOCATION:
        std::snprintf(line, sizeof(line), "%d (0x%X)", static_cast<int>(GetInt()), GetInt());
        out = line;
        break;
    case MTR_DT_APEX:
    {
        float nominal = 0;
        float apex = 0;
        GetApex(nominal, apex);
        std::snprintf(line, sizeof(line), "%.2f : %.2f", nominal, apex);
        out = line;
        break;
    }
    case MTR_DT_STRING:
    case MTR_DT_STRING_CODE:
        // Both types keep their first text at the start of the area, so one call serves them with
        // different limits. For a string code, the second text is not shown.
        out = platform::utf16_to_utf8(
            TextAt(m_value, 0, m_dataType == MTR_DT_STRING ? kMaxStringChars : kMaxStringCodeChars));
        break;
    case MTR_DT_DATE_TIME:
    case MTR_DT_SHORT_DATE_TIME:
    {
        const auto date = Take<MTRDateTime>(m_value, 0);
        std::snprintf(line, sizeof(line), "%d/%d/%d %d:%d", date.month, date.day, date.year, date.hour,
                      date.minute);
        out = line;
        break;
    }
    case MTR_DT_ELAPSED_TIME:
    {
        const auto time = Take<ElapsedTime>(m_value, 0);
        std::snprintf(line, sizeof(line), "%d:%d:%d.%d", time.hours, time.minutes, time.seconds,
                      time.hundredths);
        out = line;
        break;
    }
    case MTR_DT_INPUT_PRIORITY_LIST:
    {
        uint8_t bytes[kMaxListBytes];
        uint32_t count = 0;
        GetInputPriorityList(bytes, count);
        std::snprintf(line, sizeof(line), "%d:", static_cast<int>(count));
        out = line;
        // Entries are appended to the string one at a time because 100 of them, at three
        // characters or more, would not fit in line. A list of 3 and 7 reads "2::03:07".
        for (uint32_t i = 0; i < count; ++i)
        {
            std::snprintf(line, sizeof(line), ":%02d", bytes[i]);
            out += line;
        }
        break;
    }
    case MTR_DT_EXPOSURE:
    {
        const uint8_t* n = m_value;
        std::snprintf(line, sizeof(line),
                      "%02d%02d:%02d%02d:%02d%02d %02d%02d:%02d%02d:%02d%02d %02d%02d%02d", n[0], n[1], n[2],
                      n[3], n[4], n[5], n[6], n[7], n[8], n[9], n[10], n[11], n[12], n[13], n[14]);
        out = line;
        break;
    }
    case MTR_DT_CROP:
        std::snprintf(line, sizeof(line), "X:%02d Y:%02d W:%02d Size:%02d", m_value[0], m_value[1],
                      m_value[2], m_value[3]);
        out = line;
        break;
    case MTR_DT_ROTATION:
        std::snprintf(line, sizeof(line), "%.2f", GetRotation());
        out = line;
        break;
    case MTR_DT_CID:
    {
        uint32_t number = 0;
        uint8_t length = 0;
        uint8_t type = 0;
        GetCID(number, length, type);
        std::snprintf(line, sizeof(line), "ID = %lu, length = %d, type = %d",
                      static_cast<unsigned long>(number), length, type);
        out = line;
        break;
    }
    case MTR_DT_EQUIPMENT:
        std::snprintf(line, sizeof(line), "ID = %d, Type = %d, Time = %d:%d", m_value[0], m_value[1],
                      m_value[2], m_value[3]);
        out = line;
        break;
    case MTR_DT_CAMERA_SN:
        std::snprintf(line, sizeof(line), "%02d%02d%02d%02d%02d", m_value[0], m_value[1], m_value[2],
                      m_value[3], m_value[4]);
        out = line;
        break;
    case MTR_DT_FRAME_NUMBERS:
    {
        const uint8_t* b = m_value;
        // ReadFrameNumbers stores the track characters unmasked, so the two bits above the six
        // frame flags are removed here.
        std::snprintf(line, sizeof(line), "0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X 0x%02X", b[0] & 0x3F,
                      b[1] & 0x3F, b[2] & 0x3F, b[3] & 0x3F, b[4] & 0x3F, b[5] & 0x3F, b[6] & 0x3F);
        out = line;
        break;
    }
    default:
        break;
    }
    const size_t length = std::min(out.size(), size - 1);
    std::memcpy(text, out.data(), length);
    text[length] = 0;
}
