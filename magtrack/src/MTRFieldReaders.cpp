/*
 * Decodes one item of a track field from its seven-bit characters into a CMTRDataItem. MTRReadItem
 * looks up the item's definition, checks that enough characters are left and passes everything to
 * the reader for its data type in a Context. Most readers turn characters into numbers from 0 to
 * 99 with ReadNumbers, check their ranges and fill a new item. Trouble is reported by setting bits
 * in the shared flags and returning null. Readers of variable-length items also correct bitsUsed,
 * which tells the caller how much of the track the item took.
 */
#include "MTRFieldReaders.h"

#include "magtrack/MTRTitleDatabase.h"

#include <cmath>
#include <new>
#include <string>

namespace
{

// Texts of this length or more are refused, so at most 99 characters pass, which is just what
// SetStringCode can store without cutting.
constexpr size_t kMaxTitleChars = 100;
constexpr size_t kMaxBytes = 99;

// A track character stands for two decimal digits, so anything outside 0 to 99 is not a number.
bool IsNumber(uint8_t byte)
{
    const int n = MTRCharNumber(byte);
    return n >= 0 && n <= 99;
}

// Reads count numbers; false (with ER_VALIDATION_ERROR) when one is not a number.
bool ReadNumbers(const uint8_t* bytes, size_t count, uint8_t* out, uint32_t& flags, uint32_t failure)
{
    // The failure bits come from the caller, and the date readers add a range error to them. There
    // is no length check here; for fixed-size items MTRReadItem has already made it. After a
    // failure, out may be partly filled.
    for (size_t i = 0; i < count; ++i)
    {
        if (!IsNumber(bytes[i]))
        {
            flags |= failure;
            return false;
        }
        out[i] = static_cast<uint8_t>(MTRCharNumber(bytes[i]));
    }
    return true;
}

// Gives the shift that moves a masked code down to bit 0: mask 0x30 gives 4. Only the seven data
// bits are searched, and an empty mask gives 0.
int LowestBit(uint32_t mask)
{
    for (int bit = 0; bit < 7; ++bit)
        if (mask & (1u << bit))
            return bit;
    return 0;
}

// Bundles the arguments of one MTRReadItem call. The last three members refer to the caller's
// variables, so readers can change them even through a const Context, and the object must not
// outlive the call.
struct Context
{
    MTRTrackType track;
    uint32_t field;
    const MTRItemDef& def;
    const uint8_t* bytes;
    size_t left;
    uint32_t& bitsUsed;
    uint32_t& flags;
    std::vector<std::unique_ptr<CMTRDataItem>>& extras;
};

// Allocation failure becomes a flag instead of an exception, so readers only have to test the
// pointer. The nominal bit length comes from the item table, or is 0 for an id outside it.
std::unique_ptr<CMTRDataItem> NewItem(const Context& ctx, uint32_t itemId, MTRDataType type)
{
    std::unique_ptr<CMTRDataItem> item(new (std::nothrow) CMTRDataItem(
        ctx.track, ctx.field, itemId, type, itemId < MTR_ITEM_COUNT ? MTRItemTable()[itemId].bits : 0));
    if (!item)
        ctx.flags |= ER_INSUFFICIENT_MEMORY;
    return item;
}

std::unique_ptr<CMTRDataItem> ReadBitEnum(const Context& ctx, uint32_t mask)
{
    // With mask 0x30, the byte 0x25 leaves 0x20, and shifting by 4 gives code 2. Other items can
    // share the same character through other masks.
    const int code = (ctx.bytes[0] & mask) >> LowestBit(mask);
    const MTRCodeEntry* entry = MTRFindCode(ctx.def.codeTable, code);
    if (!entry)
    {
        ctx.flags |= ER_INVALID_BYTE_STREAM;
        return nullptr;
    }
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_BIT_ENUM);
    // The item stores the table's nominal value, not the code read from the track. The step
    // through int lets a negative nominal keep its bit pattern.
    if (item)
        item->SetBitEnum(static_cast<uint32_t>(static_cast<int>(entry->nominal)), entry->text);
    return item;
}

std::unique_ptr<CMTRDataItem> ReadInteger(const Context& ctx)
{
    const size_t count = ctx.def.bits / 7;
    // A length outside one to four characters is an error in the item table, not in the track,
    // hence the logic error. The limit also protects digits.
    if (count < 1 || count > 4)
    {
        ctx.flags |= ER_LOGIC_ERROR;
        return nullptr;
    }
    uint8_t digits[4];
    if (!ReadNumbers(ctx.bytes, count, digits, ctx.flags, ER_VALIDATION_ERROR))
        return nullptr;
    uint32_t value = 0;
    // Characters are joined in base 100: 12 and 34 give 1234. Four of them reach at most 99999999,
    // well within 32 bits.
    for (size_t i = 0; i < count; ++i)
        value = value * 100 + digits[i];
    // A code found in the table is replaced by its nominal value. An unknown one is no error here,
    // unlike in ReadBitEnum; the number simply stays as read.
    if (ctx.def.codeTable != 0)
        if (const MTRCodeEntry* entry = MTRFindCode(ctx.def.codeTable, static_cast<int32_t>(value & 0xFF)))
            value = static_cast<uint32_t>(static_cast<int>(entry->nominal));
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_INT);
    if (item)
        item->SetInt(value, static_cast<MTRDataType>(ctx.def.dataType));
    return item;
}

std::unique_ptr<CMTRDataItem> ReadApex(const Context& ctx)
{
    // The mask drops the eighth bit, which is not part of the code.
    const MTRCodeEntry* entry = MTRFindCode(ctx.def.codeTable, ctx.bytes[0] & 0x7F);
    if (!entry)
    {
        ctx.flags |= ER_INVALID_BYTE_STREAM;
        return nullptr;
    }
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_APEX);
    if (item)
        item->SetApex(entry->nominal, entry->apex);
    return item;
}

std::unique_ptr<CMTRDataItem> ReadString(const Context& ctx)
{
    // A defined length of zero means the text runs to the end of the remaining characters.
    size_t chars = ctx.def.bits == 0 ? ctx.left : ctx.def.bits / 7;
    if (chars > ctx.left)
    {
        ctx.flags |= ER_FRAMING_ERROR | ER_INVALID_BYTE_STREAM;
        return nullptr;
    }
    const uint8_t* text = ctx.bytes;
    size_t textChars = chars;
    uint32_t language = ctx.def.charSet;
    // Character set 0 means the track names the language itself in the first character. That
    // character is then left out of the text to decode.
    if (language == 0)
    {
        if (chars == 0 || !IsNumber(ctx.bytes[0]))
        {
            ctx.flags |= ER_VALIDATION_ERROR;
            return nullptr;
        }
        language = static_cast<uint32_t>(MTRCharNumber(ctx.bytes[0]));
        ++text;
        --textChars;
    }
    // Counts the language character as well: 12 characters take 84 bits, even if only 11 are text.
    // It is set before decoding, so the caller knows the width even when decoding fails.
    ctx.bitsUsed = static_cast<uint32_t>(7 * chars);
    std::u16string decoded;
    bool endMarker = false;
    if (CMTRTitleDatabase::Instance().Decode(language, text, textChars, decoded, endMarker) != 0)
    {
        ctx.flags |= ER_MULTILANGUAGE_ERROR;
        return nullptr;
    }
    if (decoded.size() >= kMaxTitleChars)
    {
        ctx.flags |= ER_LOGIC_ERROR;
        return nullptr;
    }
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_STRING);
    if (item)
        item->SetString(language, decoded.c_str());
    return item;
}

std::unique_ptr<CMTRDataItem> ReadTitleCode(const Context& ctx)
{
    uint8_t codes[2];
    if (!ReadNumbers(ctx.bytes, 2, codes, ctx.flags, ER_VALIDATION_ERROR))
        return nullptr;
    std::u16string first;
    std::u16string second;
    if (CMTRTitleDatabase::Instance().LookupTitle(codes[0], codes[1], first, second) != 0)
    {
        ctx.flags |= ER_MULTILANGUAGE_ERROR;
        return nullptr;
    }
    if (first.size() >= kMaxTitleChars || second.size() >= kMaxTitleChars)
    {
        ctx.flags |= ER_LOGIC_ERROR;
        return nullptr;
    }
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_STRING_CODE);
    // SetStringCode wants the title code before the language code, so the two are passed in
    // reverse of their order on the track.
    if (item)
        item->SetStringCode(codes[1], codes[0], first.c_str(), second.c_str());
    return item;
}

// Makes an item that has no characters of its own, from a format worked out by the date reader. A
// format without a table entry keeps its number and gets an empty text. The id has to lie inside
// the item table, as it is not checked.
std::unique_ptr<CMTRDataItem> NewFormatItem(const Context& ctx, uint32_t itemId, uint32_t format)
{
    const MTRItemDef& def = MTRItemTable()[itemId];
    const MTRCodeEntry* entry = MTRFindCode(def.codeTable, static_cast<int32_t>(format));
    auto item = NewItem(ctx, itemId, MTR_DT_BIT_ENUM);
    if (item)
        item->SetBitEnum(format, entry ? entry->text : "");
    return item;
}

// Reads year, month, day, hour and minute, where month, day and hour also carry display formats in
// ranges added to the plain number. Besides the date itself, it adds two items for the date and
// time formats to extras.
std::unique_ptr<CMTRDataItem> ReadCameraDate(const Context& ctx)
{
    constexpr uint32_t kBad = ER_OUT_OF_RANGE | ER_VALIDATION_ERROR;
    uint8_t n[5];
    if (!ReadNumbers(ctx.bytes, 5, n, ctx.flags, kBad))
        return nullptr;
    MTRDateTime date{1, n[0], 0, 0, 0, 0, 2, 4, 4};
    const int m = n[1];
    // Each date format shifts the month by 16, so 35 means format 2 and month 3. The gaps between
    // the ranges, such as 13 to 16, are refused.
    if (m >= 1 && m <= 12)
    {
        date.dateFormat = 0;
        date.month = static_cast<uint16_t>(m);
    }
    else if (m >= 17 && m <= 28)
    {
        date.dateFormat = 1;
        date.month = static_cast<uint16_t>(m - 16);
    }
    else if (m >= 33 && m <= 44)
    {
        date.dateFormat = 2;
        date.month = static_cast<uint16_t>(m - 32);
    }
    else if (m >= 49 && m <= 60)
    {
        date.dateFormat = 3;
        date.month = static_cast<uint16_t>(m - 48);
    }
    else
    {
        ctx.flags |= kBad;
        return nullptr;
    }
    const int d = n[2];
    // Days 1 to 31 are plain, and 33 to 63 are the same days with the day flag set: 45 is day 13
    // with flag 1. Both 0 and 32 would give day zero. The day is not checked against the month.
    if (d < 1 || d > 63 || d == 32)
    {
        ctx.flags |= kBad;
        return nullptr;
    }
    date.day = static_cast<uint16_t>(d < 32 ? d : d - 32);
    date.dayFlag = d < 32 ? 0 : 1;
    const int h = n[3];
    // 71 is the last hour of the highest range, where 48 is subtracted: 50 gives hour 2 in time
    // format 3.
    if (h > 71)
    {
        ctx.flags |= kBad;
        return nullptr;
    }
    if (h < 24)
    {
        date.timeFormat = 1;
        date.hour = static_cast<uint16_t>(h);
    }
    else if (h < 36)
    {
        date.timeFormat = 2;
        date.hour = static_cast<uint16_t>(h - 24);
    }
    else if (h < 48)
    {
        date.timeFormat = 2;
        date.hour = static_cast<uint16_t>(h - 36);
    }
    else
    {
        date.timeFormat = 3;
        date.hour = static_cast<uint16_t>(h - 48);
    }
    if (n[4] >= 60)
    {
        ctx.flags |= kBad;
        return nullptr;
    }
    date.minute = n[4];
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_DATE_TIME);
    if (!item)
        return nullptr;
    item->SetDateTime(date);
    constexpr uint32_t kDateFormatItem = 171;
    constexpr uint32_t kTimeFormatItem = 172;
    auto dateFormat = NewFormatItem(ctx, kDateFormatItem, date.dateFormat);
    auto timeFormat = NewFormatItem(ctx, kTimeFormatItem, date.timeFormat);
    // Both format items must exist before either is added, so extras receives the pair or nothing.
    // On failure the date item is released by its unique_ptr.
    if (!dateFormat || !timeFormat)
        return nullptr;
    ctx.extras.push_back(std::move(dateFormat));
    ctx.extras.push_back(std::move(timeFormat));
    return item;
}

std::unique_ptr<CMTRDataItem> ReadLabDate(const Context& ctx)
{
    constexpr uint32_t kBad = ER_OUT_OF_RANGE | ER_VALIDATION_ERROR;
    uint8_t n[5];
    if (!ReadNumbers(ctx.bytes, 5, n, ctx.flags, kBad))
        return nullptr;
    // Here the numbers are plain, with no format ranges added as in ReadCameraDate, so ordinary
    // calendar and clock limits apply. The year may be anything from 0 to 99.
    if (n[1] < 1 || n[1] > 12 || n[2] < 1 || n[2] > 31 || n[3] > 23 || n[4] > 59)
    {
        ctx.flags |= kBad;
        return nullptr;
    }
    const MTRDateTime date{1, n[0], n[1], n[2], n[3], n[4], 2, 4, 4};
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_SHORT_DATE_TIME);
    if (item)
        item->SetShortDateTime(date);
    return item;
}

std::unique_ptr<CMTRDataItem> ReadElapsedTime(const Context& ctx)
{
    uint8_t n[4];
    if (!ReadNumbers(ctx.bytes, 4, n, ctx.flags, ER_VALIDATION_ERROR))
        return nullptr;
    // Only minutes and seconds need a limit; hours and hundredths may use the full 0 to 99 that
    // ReadNumbers already guarantees.
    if (n[1] >= 60 || n[2] >= 60)
    {
        ctx.flags |= ER_OUT_OF_RANGE | ER_VALIDATION_ERROR;
        return nullptr;
    }
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_ELAPSED_TIME);
    if (item)
        item->SetTime(ElapsedTime{1, n[0], n[1], n[2], n[3]});
    return item;
}

// The count character counts itself, as the write direction puts it on the track.
std::unique_ptr<CMTRDataItem> ReadPriorityList(const Context& ctx)
{
    if (!IsNumber(ctx.bytes[0]))
    {
        ctx.flags |= ER_VALIDATION_ERROR;
        return nullptr;
    }
    const size_t count = static_cast<size_t>(MTRCharNumber(ctx.bytes[0]));
    // A count of 0 is treated like 1, an empty list that still takes up its count character. A
    // count of 4 means three entries and 28 bits.
    const size_t chars = count == 0 ? 1 : count;
    if (chars > ctx.left)
    {
        ctx.flags |= ER_FRAMING_ERROR | ER_INVALID_BYTE_STREAM;
        return nullptr;
    }
    uint8_t list[100];
    // At most 98 entries follow the count, so list is large enough. For an empty list nothing is
    // read, and the setter gets a count of zero.
    if (chars > 1 && !ReadNumbers(ctx.bytes + 1, chars - 1, list, ctx.flags, ER_VALIDATION_ERROR))
        return nullptr;
    ctx.bitsUsed = static_cast<uint32_t>(7 * chars);
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_INPUT_PRIORITY_LIST);
    if (item)
        item->SetInputPriorityList(list, static_cast<uint32_t>(chars - 1));
    return item;
}

std::unique_ptr<CMTRDataItem> ReadNumberBytes(const Context& ctx, size_t count, MTRDataType type)
{
    // Sized for the exposure, the longest of the four types. The count passed in has to match what
    // the type's setter copies: 15, 4, 4 or 5.
    uint8_t n[15];
    if (!ReadNumbers(ctx.bytes, count, n, ctx.flags, ER_VALIDATION_ERROR))
        return nullptr;
    auto item = NewItem(ctx, ctx.def.id, type);
    if (!item)
        return nullptr;
    switch (type)
    {
    case MTR_DT_EXPOSURE:
        item->SetExposure(n);
        break;
    case MTR_DT_CROP:
        item->SetCrop(n);
        break;
    case MTR_DT_EQUIPMENT:
        item->SetEquipment(n);
        break;
    default:
        item->SetCameraSN(n);
        break;
    }
    return item;
}

std::unique_ptr<CMTRDataItem> ReadRotation(const Context& ctx)
{
    uint8_t n[2];
    if (!ReadNumbers(ctx.bytes, 2, n, ctx.flags, ER_VALIDATION_ERROR))
        return nullptr;
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_ROTATION);
    // Two characters give the angle in tenths: 12 and 34 make 1234, stored as 123.4.
    if (item)
        item->SetRotation((100.0 * n[0] + n[1]) * 0.1);
    return item;
}

std::unique_ptr<CMTRDataItem> ReadCID(const Context& ctx)
{
    const uint8_t* c = ctx.bytes;
    if (!IsNumber(c[0]) || !IsNumber(c[1]) || !IsNumber(c[3]) || !IsNumber(c[4]))
    {
        ctx.flags |= ER_VALIDATION_ERROR;
        return nullptr;
    }
    const uint32_t c0 = static_cast<uint32_t>(MTRCharNumber(c[0]));
    const uint32_t number = static_cast<uint32_t>(MTRCharNumber(c[4])) + 100u * MTRCharNumber(c[3]) +
                            10000u * MTRCharNumber(c[2]) + 1000000u * MTRCharNumber(c[1]) +
                            100000000u * (c0 % 10);
    // The first character packs three things. Its units digit is the leading digit of the number,
    // and its tens digit m holds the type as m / 5 and a length code as m % 5. For 73, the number
    // starts with 3, m is 7, the type is 1 and the length code 2 stands for length 3.
    const uint32_t m = c0 / 10;
    uint8_t length = static_cast<uint8_t>(m % 5);
    // Length codes 2 and 4 both mean length 3 and code 3 means length 2, while 0 and 1 stand for
    // themselves.
    if (m == 2 || m == 4 || m == 7 || m == 9)
        length = 3;
    else if (m == 3 || m == 8)
        length = 2;
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_CID);
    if (item)
        item->SetCID(number, length, static_cast<uint8_t>(m / 5));
    return item;
}

std::unique_ptr<CMTRDataItem> ReadByteArray(const Context& ctx)
{
    const size_t count = ctx.def.bits == 0 ? ctx.left : ctx.def.bits / 7;
    // Tested before copying, because bytes has room for only 99. The limit also stays below the
    // 100 that SetByteArray would keep.
    if (count > kMaxBytes)
    {
        ctx.flags |= ER_LOGIC_ERROR;
        return nullptr;
    }
    if (count > ctx.left)
    {
        ctx.flags |= ER_FRAMING_ERROR | ER_INVALID_BYTE_STREAM;
        return nullptr;
    }
    uint8_t bytes[kMaxBytes];
    for (size_t i = 0; i < count; ++i)
        bytes[i] = ctx.bytes[i] & 0x7F;
    ctx.bitsUsed = static_cast<uint32_t>(7 * count);
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_BYTE_ARRAY);
    if (item)
        item->SetByteArray(bytes, static_cast<uint32_t>(count));
    return item;
}

// Seven characters of six frame flags each, although the item's length counts only the flag bits.
std::unique_ptr<CMTRDataItem> ReadFrameNumbers(const Context& ctx)
{
    constexpr size_t kChars = 7;
    // Needed in addition to the check in MTRReadItem, which goes by the item's shorter defined
    // length and could let too few characters through.
    if (ctx.left < kChars)
    {
        ctx.flags |= ER_FRAMING_ERROR | ER_INVALID_BYTE_STREAM;
        return nullptr;
    }
    ctx.bitsUsed = 7 * kChars;
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_FRAME_NUMBERS);
    if (item)
        item->SetFrameNumbers(ctx.bytes);
    return item;
}

std::unique_ptr<CMTRDataItem> ReadSubjectLocation(const Context& ctx)
{
    const uint32_t code = ctx.bytes[0] & 0x7F;
    const bool camera = ctx.track == MTR_TRACK_C1 || ctx.track == MTR_TRACK_C2;
    const bool finisher = ctx.track == MTR_TRACK_P1 || ctx.track == MTR_TRACK_P2;
    // Codes above 25 are valid on the C and P tracks, and 18 only on the P tracks, so 18 fails on
    // C1 but passes on P1. On any other track each code is refused.
    if (!((camera && code > 25) || (finisher && (code > 25 || code == 18))))
    {
        ctx.flags |= ER_VALIDATION_ERROR;
        return nullptr;
    }
    auto item = NewItem(ctx, ctx.def.id, MTR_DT_SUBJECT_LOCATION);
    if (item)
        item->SetSubjectLocation(code);
    return item;
}

} // namespace

// Flags must be zero on entry, since any bit found there at the end makes the call return null. A
// null result with flags still zero means a reserved item: there is nothing to store, and the
// caller can move on by bitsUsed.
std::unique_ptr<CMTRDataItem> MTRReadItem(MTRTrackType track, uint32_t field, const MTRRowDef& row,
                                          const uint8_t* bytes, size_t bytesLeft, uint32_t& bitsUsed,
                                          uint32_t& flags, std::vector<std::unique_ptr<CMTRDataItem>>& extras)
{
    if (row.item >= MTR_ITEM_COUNT)
    {
        flags |= ER_LOGIC_ERROR;
        return nullptr;
    }
    const MTRItemDef& def = MTRItemTable()[row.item];
    bitsUsed = def.bits;
    // The separate test for zero matters for items shorter than seven bits: their bits / 7 is 0,
    // yet they still need one character to read from.
    if (bytesLeft == 0 || bytesLeft < def.bits / 7)
    {
        flags |= ER_FRAMING_ERROR | ER_INVALID_BYTE_STREAM;
        return nullptr;
    }
    const Context ctx{track, field, def, bytes, bytesLeft, bitsUsed, flags, extras};
    std::unique_ptr<CMTRDataItem> item;
    switch (def.dataType)
    {
    case MTR_DT_RESERVED:
        return nullptr;
    case MTR_DT_BIT_ENUM:
        item = ReadBitEnum(ctx, def.mask);
        break;
    case MTR_DT_INT:
    case MTR_DT_PURE_INT:
        item = ReadInteger(ctx);
        break;
    case MTR_DT_APEX:
        item = ReadApex(ctx);
        break;
    case MTR_DT_STRING:
        item = ReadString(ctx);
        break;
    case MTR_DT_STRING_CODE:
        item = ReadTitleCode(ctx);
        break;
    case MTR_DT_DATE_TIME:
        item = ReadCameraDate(ctx);
        break;
    case MTR_DT_SHORT_DATE_TIME:
        item = ReadLabDate(ctx);
        break;
    case MTR_DT_ELAPSED_TIME:
        item = ReadElapsedTime(ctx);
        break;
    case MTR_DT_INPUT_PRIORITY_LIST:
        item = ReadPriorityList(ctx);
        break;
    case MTR_DT_EXPOSURE:
        item = ReadNumberBytes(ctx, 15, MTR_DT_EXPOSURE);
        break;
    case MTR_DT_CROP:
        item = ReadNumberBytes(ctx, 4, MTR_DT_CROP);
        break;
    case MTR_DT_ROTATION:
        item = ReadRotation(ctx);
        break;
    case MTR_DT_CID:
        item = ReadCID(ctx);
        break;
    case MTR_DT_BYTE_ARRAY:
        item = ReadByteArray(ctx);
        break;
    case MTR_DT_EQUIPMENT:
        item = ReadNumberBytes(ctx, 4, MTR_DT_EQUIPMENT);
        break;
    case MTR_DT_CAMERA_SN:
        item = ReadNumberBytes(ctx, 5, MTR_DT_CAMERA_SN);
        break;
    case MTR_DT_FRAME_NUMBERS:
        item = ReadFrameNumbers(ctx);
        break;
    case MTR_DT_SUBJECT_LOCATION:
        item = ReadSubjectLocation(ctx);
        break;
    default:
        flags |= ER_LOGIC_ERROR;
        break;
    }
    // One failure discards the whole result, including format items already placed in extras, so
    // the caller does not get half a date.
    if (flags != 0)
    {
        extras.clear();
        return nullptr;
    }
    return item;
}
