#include "MTRProducer.h"

#include "MTRMessageList.h"
#include "magtrack/MTRTitleDatabase.h"
#include "magtrack/MTRValueLayouts.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

namespace
{

constexpr uint16_t kNoOffset = 0xFFFF;
constexpr size_t kTrackBytes = sizeof(Track::data);
constexpr uint8_t kFormatCharacter = 42 + 28;
constexpr size_t kMaxBlock = 99;
constexpr size_t kMaxTitle = 100;

constexpr uint32_t kFrameFields[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15, 16, 17, 18, 19};
constexpr uint32_t kLeaderFields[] = {9, 10, 11, 12, 20, 21, 22, 23, 24, 25, 26};

constexpr uint32_t kCameraOwnerId = 39;
constexpr uint32_t kDealerName = 112;
constexpr uint32_t kCustomerName = 131;
constexpr uint32_t kExposureBias = 25;
constexpr uint32_t kCameraPriority = 45;
constexpr uint32_t kFinisherPriority = 100;
constexpr uint32_t kExposuresPrinted = 121;
constexpr uint32_t kRejectPrints = 122;
constexpr uint32_t kRemakePrints = 123;
constexpr uint32_t kCameraOwnerCharSet = 13;
constexpr uint8_t kSizeNotDefined = 1 + 28;
constexpr uint8_t kSurfaceNotDefined = 16 + 28;

uint8_t Char(int64_t number)
{
    return number >= 0 && number <= 99 ? static_cast<uint8_t>(number + 28) : 0xFF;
}

uint8_t WithParity(uint8_t value)
{
    value &= 0x7F;
    return (std::popcount(static_cast<unsigned>(value)) & 1) ? value : static_cast<uint8_t>(value | 0x80);
}

void Message(const std::string& text)
{
    CMTRMessageList::Instance().Append(text);
}

std::string Suffix(const CMTRDataItem& item)
{
    return std::string(":") + item.GetDataItemName() + "," + item.GetDataFieldName() + "\n";
}

template <class T> T Read(const uint8_t* object, size_t offset)
{
    T value;
    std::memcpy(&value, object + offset, sizeof(T));
    return value;
}

template <class T> void Write(uint8_t* object, size_t offset, const T& value)
{
    std::memcpy(object + offset, &value, sizeof(T));
}

// The size item of a paper pair for a surface item, and the other way round.
uint32_t PaperPartner(uint32_t item)
{
    if (item >= 63 && item <= 66)
        return item + 4;
    if (item >= 67 && item <= 70)
        return item - 4;
    if (item == 110)
        return 111;
    if (item == 111)
        return 110;
    return 0;
}

bool IsPaperSize(uint32_t item)
{
    return (item >= 63 && item <= 66) || item == 110;
}

bool IsPrintCount(uint32_t item)
{
    return item == kExposuresPrinted || item == kRejectPrints || item == kRemakePrints;
}

const MTRSlotDef* FindSlot(const MTRSlotDef* map, size_t count, uint32_t item)
{
    for (size_t i = 0; i < count; ++i)
        if (map[i].item == item)
            return &map[i];
    const uint32_t combined = MTRItemTable()[item].combined;
    if (combined == 0)
        return nullptr;
    for (uint32_t other = 0; other < MTR_ITEM_COUNT; ++other)
        if (other != item && MTRItemTable()[other].combined == combined)
            for (size_t i = 0; i < count; ++i)
                if (map[i].item == other)
                    return &map[i];
    return nullptr;
}

bool IsCodeValue(uint32_t table, uint32_t value)
{
    if (table == 0)
        return true;
    for (const MTRCodeEntry* entry = MTRCodeTable(table); entry && entry->code != -1; ++entry)
        if (static_cast<uint32_t>(static_cast<int32_t>(entry->nominal)) == value)
            return true;
    return false;
}

// Checks one value; a failure is told, flagged and, when given, replaced.
template <class T>
bool Check(bool bad, const char* text, const CMTRDataItem& item, uint32_t& flags, T& value,
           std::optional<T> replacement)
{
    if (!bad)
        return true;
    Message(text + Suffix(item));
    flags |= ER_OUT_OF_RANGE;
    if (replacement)
        value = *replacement;
    return false;
}

// Builds the characters of one field block.
class CBlockWriter
{
  public:
    CBlockWriter(const MTRFieldDef& field, CMTRProducer::eKind kind)
        : m_field(field), m_missing(kind == CMTRProducer::KIND_FRAME ? ER_FRAME_DATA_NOT_PROVIDED
                                                                     : ER_LEADER_DATA_NOT_PROVIDED)
    {
    }

    MTRTrackType TrackType() const
    {
        if (m_field.onC1 && m_field.onC2 && m_field.onP1 && m_field.onP2)
            return MTR_TRACK_ALL;
        if (m_field.onP2)
            return MTR_TRACK_P2;
        if (m_field.onP1)
            return MTR_TRACK_P1;
        if (m_field.onC2)
            return MTR_TRACK_C2;
        if (m_field.onC1)
            return MTR_TRACK_C1;
        return MTR_TRACK_NONE;
    }

    std::vector<uint8_t> m_data;
    uint8_t m_presence = 0x40;
    uint8_t m_group = 0;
    bool m_groupWritten = false;
    size_t m_paperAt = SIZE_MAX;
    size_t m_printsAt = SIZE_MAX;
    uint64_t m_groupsWritten = 0; // bit g: a character of group g was written
    const MTRFieldDef& m_field;
    uint32_t m_missing;
};

bool AllZero(const uint8_t* bytes, size_t count)
{
    return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

} // namespace

uint32_t CMTRProducer::Convert(CMTR_RawFrame& frame)
{
    size_t count = 0;
    const MTRSlotDef* map = CMTR_RawFrame::ValueMap(count);
    return ConvertObject(reinterpret_cast<uint8_t*>(&frame), map, count, KIND_FRAME);
}

uint32_t CMTRProducer::Convert(CMTR_RawLeader& leader)
{
    size_t count = 0;
    const MTRSlotDef* map = CMTR_RawLeader::ValueMap(count);
    return ConvertObject(reinterpret_cast<uint8_t*>(&leader), map, count, KIND_LEADER);
}

uint32_t CMTRProducer::ConvertObject(uint8_t* object, const MTRSlotDef* map, size_t count, eKind kind)
{
    uint32_t result = ER_SUCCESS;
    const MTRFieldDef* fields = MTRFieldTable();
    const uint32_t* walk = kind == KIND_FRAME ? kFrameFields : kLeaderFields;
    const size_t walkCount = kind == KIND_FRAME ? std::size(kFrameFields) : std::size(kLeaderFields);
    for (size_t f = 0; f < walkCount; ++f)
    {
        const MTRFieldDef& field = fields[walk[f]];
        for (uint32_t r = 0; r < field.rowCount; ++r)
        {
            const uint32_t flags = ConvertRow(object, map, count, MTRRowTable()[field.firstRow + r]);
            result |= flags;
            if (flags & (ER_FRAME_DATA_NOT_PROVIDED | ER_LEADER_DATA_NOT_PROVIDED))
                return result;
        }
    }
    return result;
}

uint32_t CMTRProducer::ConvertRow(uint8_t* object, const MTRSlotDef* map, size_t count, const MTRRowDef& row)
{
    const MTRItemDef& def = MTRItemTable()[row.item];
    if (def.dataType == MTR_DT_RESERVED)
        return ER_SUCCESS;
    std::unique_ptr<CMTRDataItem> item(new (std::nothrow) CMTRDataItem(
        MTR_TRACK_ALL, row.field, row.item, static_cast<MTRDataType>(def.dataType), def.bits));
    if (!item)
        return ER_INSUFFICIENT_MEMORY;
    const MTRSlotDef* slot = FindSlot(map, count, row.item);
    if (!slot || slot->offset == kNoOffset)
    {
        Message("Invalid input :Offset not found in table" + Suffix(*item));
        return ER_SUCCESS | ER_INVALID_BYTE_STREAM;
    }
    const size_t at = slot->offset;
    uint32_t flags = 0;
    bool keep = true;
    switch (def.dataType)
    {
    case MTR_DT_BIT_ENUM:
    {
        const auto code = Read<uint32_t>(object, at);
        keep = def.bits < 32 && code < (1u << def.bits);
        if (keep)
            item->SetBitEnum(code, "");
        break;
    }
    case MTR_DT_INT:
    {
        const auto value = Read<MTRIntValue>(object, at);
        keep = value.valid == 1;
        if (keep)
            item->SetInt(value.value);
        break;
    }
    case MTR_DT_PURE_INT:
    {
        const auto value = Read<uint32_t>(object, at);
        keep = IsCodeValue(def.codeTable, value);
        if (keep)
            item->SetInt(value, MTR_DT_PURE_INT);
        break;
    }
    case MTR_DT_APEX:
        if (row.item == kExposureBias)
        {
            const auto value = Read<MTRApexShortValue>(object, at);
            keep = value.valid == 1;
            if (keep)
                item->SetApex(static_cast<float>(value.nominal), value.apex);
        }
        else
        {
            const auto value = Read<MTRApexValue>(object, at);
            keep = value.valid == 1;
            if (keep)
                item->SetApex(value.nominal, value.apex);
        }
        break;
    case MTR_DT_STRING:
    {
        std::u16string text;
        uint32_t charSet = 0;
        uint8_t valid = 0;
        if (row.item == kDealerName)
        {
            const auto value = Read<MTRString20Value>(object, at);
            valid = value.valid;
            charSet = value.code;
            text.assign(value.text, std::find(value.text, value.text + 20, u'\0'));
        }
        else if (row.item == kCameraOwnerId)
        {
            const auto value = Read<MTRString30Value>(object, at);
            valid = value.valid;
            charSet = kCameraOwnerCharSet;
            text.assign(value.text, std::find(value.text, value.text + 30, u'\0'));
        }
        else if (row.item == kCustomerName)
        {
            const auto value = Read<MTRCodeString30Value>(object, at);
            valid = value.valid;
            charSet = value.code;
            text.assign(value.text, std::find(value.text, value.text + 30, u'\0'));
        }
        else
        {
            const auto value = Read<UserInputTitle>(object, at);
            valid = value.present;
            charSet = value.language;
            if (value.text)
                for (size_t i = 0; value.text[i] != 0 && i <= kMaxTitle; ++i)
                    text += value.text[i];
        }
        keep = valid == 1;
        if (keep && text.size() >= kMaxTitle)
        {
            Message("String length exceeded in" + Suffix(*item));
            flags |= ER_OUT_OF_RANGE;
            keep = false;
        }
        if (keep)
            item->SetString(charSet, text.c_str());
        break;
    }
    case MTR_DT_STRING_CODE:
    {
        const auto value = Read<UserSelectTitle>(object, at);
        keep = value.present == 1;
        if (keep)
            item->SetStringCode(value.titleCode, value.language, nullptr, nullptr);
        break;
    }
    case MTR_DT_DATE_TIME:
    case MTR_DT_SHORT_DATE_TIME:
    {
        MTRDateTime date{};
        const bool full = def.dataType == MTR_DT_DATE_TIME;
        if (full)
        {
            date = Read<MTRDateTime>(object, at);
        }
        else
        {
            const auto value = Read<MTRShortDateTimeValue>(object, at);
            date = MTRDateTime{value.valid,  value.year, value.month, value.day, value.hour,
                               value.minute, 2,          4,           4};
        }
        keep = date.valid == 1;
        if (!keep)
            break;
        using U = uint16_t;
        Check<U>(date.year >= 100, "year out of range", *item, flags, date.year, U{0});
        Check<U>(date.month == 0 || date.month > 12, "month data out of range", *item, flags, date.month,
                 U{1});
        Check<U>(date.day == 0 || date.day > 31, "day data out of range", *item, flags, date.day, U{1});
        Check<U>(date.hour >= 24, "hour data out of range", *item, flags, date.hour, U{0});
        Check<U>(date.minute >= 60, "minute data out of range", *item, flags, date.minute, U{0});
        if (full)
        {
            Write(object, at, date);
            item->SetDateTime(date);
        }
        else
        {
            Write(object, at,
                  MTRShortDateTimeValue{1, date.year, date.month, date.day, date.hour, date.minute});
            item->SetShortDateTime(date);
        }
        break;
    }
    case MTR_DT_ELAPSED_TIME:
    {
        auto time = Read<ElapsedTime>(object, at);
        keep = time.valid == 1;
        if (!keep)
            break;
        using U = uint16_t;
        Check<U>(time.hours >= 100, "Hour data out of range", *item, flags, time.hours, std::nullopt);
        Check<U>(time.minutes >= 60, "Min data out of range", *item, flags, time.minutes, std::nullopt);
        Check<U>(time.seconds >= 60, "Sec data out of range", *item, flags, time.seconds, std::nullopt);
        Check<U>(time.hundredths >= 100, "1/100 sec data out of range", *item, flags, time.hundredths,
                 std::nullopt);
        item->SetTime(time);
        break;
    }
    case MTR_DT_INPUT_PRIORITY_LIST:
    {
        const auto list = Read<InputPriorityList>(object, at);
        keep = list.valid == 1;
        if (!keep)
            break;
        uint8_t bytes[34] = {};
        uint32_t n = 1;
        for (uint8_t code = 0; code <= 32; ++code)
            if (list.flags[code])
                bytes[n++] = code;
        bytes[0] = static_cast<uint8_t>(n);
        item->SetInputPriorityList(bytes, n);
        break;
    }
    case MTR_DT_EXPOSURE:
    {
        auto value = Read<MTRExposureValue>(object, at);
        keep = value.valid == 1;
        if (!keep)
            break;
        uint8_t chars[15];
        auto digitPairs = [&](const char* digits, const char* text, uint8_t* out)
        {
            int n[12];
            for (int i = 0; i < 12; ++i)
            {
                const bool digit = digits[i] >= '0' && digits[i] <= '9';
                if (!digit)
                {
                    Message(text + Suffix(*item));
                    flags |= ER_OUT_OF_RANGE;
                }
                n[i] = digit ? digits[i] - '0' : 0;
            }
            for (int i = 0; i < 6; ++i)
                out[i] = Char(n[2 * i] * 10 + n[2 * i + 1]);
        };
        digitPairs(value.information, "CustomerExpInformation:only digits allowed ", chars);
        digitPairs(value.correction, "CustomerExpCorrection:only digits allowed ", chars + 6);
        if (value.vendor >= 1000000)
        {
            Message("VendorID more than 6 digits" + Suffix(*item));
            flags |= ER_OUT_OF_RANGE;
        }
        chars[12] = Char(value.vendor / 10000);
        chars[13] = Char((value.vendor / 100) % 100);
        chars[14] = Char(value.vendor % 100);
        item->SetExposure(chars);
        break;
    }
    case MTR_DT_CROP:
    {
        auto crop = Read<MTRCropValue>(object, at);
        keep = crop.valid == 1;
        if (!keep)
            break;
        using U = uint32_t;
        Check<U>(crop.x >= 96, "Crop.x is out of range", *item, flags, crop.x, U{0});
        Check<U>(crop.y >= 54, "Crop.y is out of range", *item, flags, crop.y, U{0});
        Check<U>(crop.w >= 91, "Crop.z is out of range", *item, flags, crop.w, U{0});
        Write(object, at, crop);
        const uint8_t chars[4] = {Char(crop.x), Char(crop.y), Char(crop.w), Char(crop.size)};
        item->SetCrop(chars);
        break;
    }
    case MTR_DT_ROTATION:
    {
        auto rotation = Read<MTRRotationValue>(object, at);
        keep = rotation.valid == 1;
        if (!keep)
            break;
        Check<float>(!(rotation.value >= 0.0f && rotation.value <= 359.9f), "Rotation Inst is out of range",
                     *item, flags, rotation.value, 0.0f);
        Write(object, at, rotation);
        item->SetRotation(rotation.value);
        break;
    }
    case MTR_DT_CID:
    {
        auto cid = Read<MTRCIDValue>(object, at);
        keep = cid.valid == 1;
        if (!keep)
            break;
        using U = uint32_t;
        Check<U>(cid.number >= 1000000000, "CID number is greater than 9 digits", *item, flags, cid.number,
                 U{0});
        Check<U>(cid.length >= 4, "CID length is greater than 3", *item, flags, cid.length, U{3});
        Check<U>(cid.type >= 2, "CID type is greater than 1", *item, flags, cid.type, U{0});
        Write(object, at, cid);
        item->SetCID(cid.number, static_cast<uint8_t>(cid.length), static_cast<uint8_t>(cid.type));
        break;
    }
    case MTR_DT_BYTE_ARRAY:
    {
        const auto bytes = Read<VendorData>(object, at);
        keep = bytes.present == 1;
        if (keep)
            item->SetByteArray(bytes.bytes,
                               bytes.bytes && bytes.length > 0 ? std::min<uint32_t>(bytes.length, 100) : 0);
        break;
    }
    case MTR_DT_EQUIPMENT:
    {
        auto equipment = Read<MTREquipmentValue>(object, at);
        keep = equipment.valid == 1;
        if (!keep)
            break;
        using U = uint16_t;
        Check<U>(equipment.hour >= 24, "eqipment hour out of range", *item, flags, equipment.hour, U{0});
        Check<U>(equipment.minute >= 60, "eqipment min out of range", *item, flags, equipment.minute, U{0});
        Write(object, at, equipment);
        const uint8_t chars[4] = {Char(equipment.identification), Char(equipment.type), Char(equipment.hour),
                                  Char(equipment.minute)};
        item->SetEquipment(chars);
        break;
    }
    case MTR_DT_CAMERA_SN:
    {
        const auto serial = Read<MTRCameraSNValue>(object, at);
        keep = serial.valid == 1;
        if (!keep)
            break;
        uint8_t chars[5];
        for (int i = 0; i < 5; ++i)
        {
            const char a = serial.digits[2 * i];
            const char b = serial.digits[2 * i + 1];
            const bool number = a >= '0' && a <= '9' && b >= '0' && b <= '9';
            chars[i] = number ? Char((a - '0') * 10 + (b - '0')) : 0xFF;
        }
        item->SetCameraSN(chars);
        break;
    }
    case MTR_DT_FRAME_NUMBERS:
    {
        const auto frames = Read<MTRFrameNumbersValue>(object, at);
        keep = frames.valid == 1;
        if (!keep)
            break;
        uint8_t chars[7];
        for (int c = 0; c < 7; ++c)
        {
            chars[c] = 0x40;
            for (int bit = 0; bit < 6 && c * 6 + bit < 40; ++bit)
                if (frames.flags[c * 6 + bit])
                    chars[c] |= static_cast<uint8_t>(1 << bit);
        }
        item->SetFrameNumbers(chars);
        break;
    }
    case MTR_DT_SUBJECT_LOCATION:
    {
        const auto location = Read<MTRSubjectLocationValue>(object, at);
        keep = location.valid == 1;
        if (keep)
            item->SetSubjectLocation(location.value);
        break;
    }
    default:
        keep = false;
        break;
    }
    if (keep)
    {
        const uint32_t added = m_record.AddItem(item.release(), row.field);
        if (added != ER_SUCCESS)
            flags |= added;
    }
    return ER_SUCCESS | flags;
}

namespace
{

enum class eRowOutcome
{
    WRITTEN,
    SKIPPED,
    END_FIELD,
    END_ENCODING,
};

// Appends the characters of one present item; see the table of characters per data type.
eRowOutcome WriteItem(CBlockWriter& block, const MTRRowDef& row, const MTRRowDef* previousRow,
                      CMTRDataItem& item, uint32_t& flags)
{
    const MTRItemDef& def = MTRItemTable()[row.item];
    std::vector<uint8_t>& out = block.m_data;
    auto announce = [&](uint32_t mask)
    {
        if (row.optional)
            block.m_presence |= static_cast<uint8_t>(mask);
    };
    auto endMandatory = [&](const char* text)
    {
        if (row.optional)
            return eRowOutcome::SKIPPED;
        Message(text + Suffix(item));
        flags |= block.m_missing;
        return eRowOutcome::END_ENCODING;
    };

    switch (item.GetDataType())
    {
    case MTR_DT_BIT_ENUM:
    {
        if (row.item > 0 && MTRItemTable()[row.item - 1].dataType == MTR_DT_RESERVED && block.m_group == 0)
            block.m_group = 0x40;
        uint32_t code = 0;
        item.GetBitEnum(code, nullptr);
        uint32_t bit = 0;
        for (uint32_t m = 0; m < 7 && bit < def.bits; ++m)
            if (def.mask & (1u << m))
            {
                if (code & (1u << bit))
                    block.m_group |= static_cast<uint8_t>(1u << m);
                else
                    block.m_group &= static_cast<uint8_t>(~(1u << m));
                ++bit;
            }
        block.m_groupWritten = true;
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_INT:
    {
        const uint32_t value = item.GetInt();
        const size_t chars = def.bits / 7;
        if (value == 0 && !row.optional && !IsPrintCount(row.item))
            return endMandatory("Reqd data not provided");
        uint8_t digits[4] = {};
        uint32_t rest = value;
        for (size_t i = chars; i-- > 0;)
        {
            digits[i] = Char(i == 0 ? rest : rest % 100);
            rest /= 100;
        }
        if (IsPaperSize(row.item) || PaperPartner(row.item) != 0)
        {
            if (IsPaperSize(row.item))
            {
                block.m_paperAt = out.size();
                out.push_back(digits[0]);
                out.push_back(kSurfaceNotDefined);
            }
            else if (block.m_paperAt != SIZE_MAX)
            {
                out[block.m_paperAt + 1] = digits[0];
            }
            else
            {
                out.push_back(kSizeNotDefined);
                out.push_back(digits[0]);
            }
            announce(row.mask);
            return eRowOutcome::WRITTEN;
        }
        if (IsPrintCount(row.item))
        {
            if (block.m_printsAt == SIZE_MAX)
            {
                block.m_printsAt = out.size();
                out.insert(out.end(), 4, Char(0));
            }
            const size_t at = block.m_printsAt + (row.item == kExposuresPrinted ? 0
                                                  : row.item == kRejectPrints   ? 2
                                                                                : 3);
            std::copy_n(digits, chars, out.begin() + static_cast<std::ptrdiff_t>(at));
            announce(row.mask);
            return eRowOutcome::WRITTEN;
        }
        out.insert(out.end(), digits, digits + chars);
        if (row.item == kFinisherPriority && out.back() > 0x31)
            out.back() = 0x4D;
        if (row.item == kCameraPriority && out.back() > 0x32)
            out.back() = 0x4E;
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_APEX:
    {
        float nominal = 0;
        float apex = 0;
        item.GetApex(nominal, apex);
        uint8_t code = 0xFF;
        for (const MTRCodeEntry* e = MTRCodeTable(def.codeTable); e && e->code != -1; ++e)
            if (e->nominal == nominal && e->apex == apex)
            {
                code = static_cast<uint8_t>(e->code);
                break;
            }
        out.push_back(code);
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_STRING:
    {
        uint32_t charSet = 0;
        char16_t text[200];
        item.GetString(charSet, text);
        if (row.item == kCameraOwnerId)
            charSet = kCameraOwnerCharSet;
        std::vector<uint8_t> encoded;
        const size_t length = std::char_traits<char16_t>::length(text);
        if (CMTRTitleDatabase::Instance().Encode(charSet, text, length, false, encoded) != 0)
        {
            Message("Multi Language Error in " + Suffix(item));
            flags |= ER_MULTILANGUAGE_ERROR;
            return row.optional ? eRowOutcome::SKIPPED
                                : endMandatory("Reqd data not provided/data could not be converted properly");
        }
        if (encoded.size() >= kMaxTitle)
        {
            Message("Logic Error in " + Suffix(item));
            flags |= ER_LOGIC_ERROR;
            return row.optional ? eRowOutcome::SKIPPED
                                : endMandatory("Reqd data not provided/data could not be converted properly");
        }
        // Fixed-width texts never spill into the next item.
        size_t width = 0;
        if (row.item == kDealerName)
            width = 10;
        else if (row.item == kCustomerName || row.item == kCameraOwnerId)
            width = 15;
        if (width && encoded.size() > width)
            encoded.resize(width);
        if (row.item != kCameraOwnerId)
            out.push_back(Char(charSet));
        if (width && row.item != kCameraOwnerId)
            out.insert(out.end(), width - encoded.size(), 0x20);
        out.insert(out.end(), encoded.begin(), encoded.end());
        if (row.item == kCameraOwnerId)
            out.insert(out.end(), width - encoded.size(), 0x20);
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_STRING_CODE:
    {
        uint32_t second = 0;
        uint32_t first = 0;
        item.GetStringCode(second, first, nullptr, nullptr);
        out.push_back(Char(first));
        out.push_back(Char(second));
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_DATE_TIME:
    case MTR_DT_SHORT_DATE_TIME:
    {
        MTRDateTime date{};
        item.GetDateTime(date);
        if (date.valid != 1)
            return endMandatory("Reqd data not provided");
        auto sum = [](int value) { return value > 127 ? uint8_t{0xFF} : static_cast<uint8_t>(value); };
        if (item.GetDataType() == MTR_DT_SHORT_DATE_TIME)
        {
            for (int n : {date.year, date.month, date.day, date.hour, date.minute})
                out.push_back(Char(n));
        }
        else
        {
            const int monthAdd =
                date.dateFormat >= 1 && date.dateFormat <= 3 ? 16 * static_cast<int>(date.dateFormat) : 0;
            const int hourAdd = date.timeFormat == 2 ? 24 : date.timeFormat == 3 ? 48 : 0;
            out.push_back(Char(date.year));
            out.push_back(sum(date.month + 28 + monthAdd));
            out.push_back(sum(date.day + 28 + (date.dayFlag == 1 ? 32 : 0)));
            out.push_back(sum(date.hour + 28 + hourAdd));
            out.push_back(Char(date.minute));
        }
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_ELAPSED_TIME:
    {
        ElapsedTime time{};
        item.GetTime(time);
        if (time.valid != 1)
            return endMandatory("Reqd data not provided");
        for (int n : {time.hours, time.minutes, time.seconds, time.hundredths})
            out.push_back(Char(n));
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_INPUT_PRIORITY_LIST:
    {
        uint8_t bytes[100];
        uint32_t count = 0;
        item.GetInputPriorityList(bytes, count);
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(Char(bytes[i]));
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_EXPOSURE:
    case MTR_DT_CROP:
    case MTR_DT_EQUIPMENT:
    case MTR_DT_CAMERA_SN:
    {
        uint8_t bytes[15];
        size_t count = 0;
        if (item.GetDataType() == MTR_DT_EXPOSURE)
        {
            item.GetExposure(bytes);
            count = 15;
        }
        else if (item.GetDataType() == MTR_DT_CROP)
        {
            item.GetCrop(bytes);
            count = 4;
        }
        else if (item.GetDataType() == MTR_DT_EQUIPMENT)
        {
            item.GetEquipment(bytes);
            count = 4;
        }
        else
        {
            item.GetCameraSN(bytes);
            count = 5;
        }
        out.insert(out.end(), bytes, bytes + count);
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_ROTATION:
    {
        const auto tenths =
            static_cast<uint16_t>(static_cast<int>(static_cast<float>(item.GetRotation()) * 10.0f));
        out.push_back(Char(tenths / 100));
        out.push_back(Char(tenths % 100));
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_CID:
    {
        uint32_t number = 0;
        uint8_t length = 0;
        uint8_t type = 0;
        item.GetCID(number, length, type);
        // The reader takes code 3 for (2, 0) and code 2 for (3, 0).
        int code = length;
        if (length == 2 && type == 1)
            code = 8;
        else if (length == 2 && type == 0)
            code = 3;
        else if (length == 0 && type == 1)
            code = 5;
        else if (length == 1 && type == 1)
            code = 6;
        else if (length == 3 && type == 1)
            code = 7;
        else if (length == 3 && type == 0)
            code = 2;
        out.push_back(Char(code * 10 + static_cast<int>(number / 100000000 % 10)));
        const uint32_t low = number % 100000000;
        out.push_back(Char(low / 1000000));
        out.push_back(Char(low / 10000 % 100));
        out.push_back(Char(low / 100 % 100));
        out.push_back(Char(low % 100));
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_BYTE_ARRAY:
    {
        uint8_t bytes[100];
        uint32_t count = 0;
        item.GetByteArray(bytes, count);
        if (!row.optional && AllZero(bytes, count))
            return endMandatory("Reqd data not provided");
        out.insert(out.end(), bytes, bytes + count);
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_FRAME_NUMBERS:
    {
        const uint8_t* set = item.GetFrameNumbers();
        if (!row.optional && std::all_of(set, set + 7, [](uint8_t b) { return (b & 0x3F) == 0; }))
            return endMandatory("Reqd data not provided");
        out.insert(out.end(), set, set + 7);
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    case MTR_DT_SUBJECT_LOCATION:
    {
        const uint32_t value = item.GetSubjectLocation();
        if (value == 0)
            return eRowOutcome::SKIPPED;
        const MTRTrackType track = item.GetTrackType();
        const bool camera = track == MTR_TRACK_C1 || track == MTR_TRACK_C2;
        const bool invalid = value > 127 || (camera && value < 26) || (!camera && value < 26 && value != 18);
        if (invalid)
        {
            Message("Invalid data in " + Suffix(item));
            flags |= ER_VALIDATION_ERROR;
            return eRowOutcome::SKIPPED;
        }
        if (previousRow && previousRow->mask == row.mask && previousRow->group != row.group &&
            !(block.m_groupsWritten & (uint64_t{1} << (previousRow->group & 63))))
        {
            out.push_back(0x41);
            block.m_presence |= static_cast<uint8_t>(previousRow->mask);
        }
        out.push_back(static_cast<uint8_t>(value));
        announce(row.mask);
        return eRowOutcome::WRITTEN;
    }
    default:
        return eRowOutcome::SKIPPED;
    }
}

} // namespace

uint32_t CMTRProducer::Encode(Data& data, eKind kind)
{
    uint32_t flags = 0;
    const MTRFieldDef* fields = MTRFieldTable();
    const uint32_t* walk = kind == KIND_FRAME ? kFrameFields : kLeaderFields;
    const size_t walkCount = kind == KIND_FRAME ? std::size(kFrameFields) : std::size(kLeaderFields);
    for (size_t f = 0; f < walkCount; ++f)
    {
        const uint32_t fieldIndex = walk[f];
        const MTRFieldDef& field = fields[fieldIndex];
        const MTRRowDef* rows = MTRRowTable() + field.firstRow;
        bool any = false;
        for (uint32_t r = 0; r < field.rowCount && !any; ++r)
            any = m_record.ItemAt(rows[r].item, fieldIndex) != nullptr;
        if (!any)
            continue;

        CBlockWriter block(field, kind);
        // Bit fields of one group share a character, written when the group ends.
        auto flushGroup = [&](CBlockWriter& writer, uint32_t r)
        {
            const bool lastOfGroup = r + 1 == field.rowCount || rows[r + 1].group != rows[r].group;
            if (!lastOfGroup)
                return;
            if (writer.m_groupWritten)
            {
                writer.m_data.push_back(writer.m_group);
                writer.m_groupsWritten |= uint64_t{1} << (rows[r].group & 63);
            }
            writer.m_group = 0;
            writer.m_groupWritten = false;
        };
        bool dropField = false;
        for (uint32_t r = 0; r < field.rowCount && !dropField; ++r)
        {
            const MTRRowDef& row = rows[r];
            const MTRItemDef& def = MTRItemTable()[row.item];
            auto* item = const_cast<CMTRDataItem*>(m_record.ItemAt(row.item, fieldIndex));
            if (!item)
            {
                if (row.optional || def.dataType == MTR_DT_RESERVED)
                {
                    flushGroup(block, r);
                    continue;
                }
                Message(std::string("Reqd data not provided -") + field.name + "," + def.name);
                flags |= block.m_missing;
                dropField = true;
                break;
            }
            item->SetTrackType(block.TrackType());
            const size_t before = block.m_data.size();
            const eRowOutcome outcome = WriteItem(block, row, r > 0 ? &rows[r - 1] : nullptr, *item, flags);
            if (outcome == eRowOutcome::END_ENCODING)
                return flags ? flags : ER_SUCCESS;
            if (block.m_data.size() != before)
                block.m_groupsWritten |= uint64_t{1} << (row.group & 63);
            flushGroup(block, r);
        }
        if (dropField || block.m_data.empty())
            continue;

        const size_t length = block.m_data.size() + 4;
        if (length > kMaxBlock)
        {
            Message("The Length of data Field exceeds the limit");
            return flags | ER_LOGIC_ERROR;
        }
        std::vector<uint8_t> bytes;
        bytes.reserve(length);
        bytes.push_back(field.idCode);
        bytes.push_back(block.m_presence);
        bytes.push_back(static_cast<uint8_t>(length + 28));
        for (uint8_t c : block.m_data)
            bytes.push_back(c);
        uint8_t check = 0;
        for (uint8_t c : bytes)
            check ^= c;
        bytes.push_back(check);
        for (uint8_t& c : bytes)
            c = WithParity(c);
        flags |= Pack(bytes, fieldIndex, data) & ~static_cast<uint32_t>(ER_SUCCESS);
    }
    for (Track* track : {&data.C1, &data.C2, &data.P1, &data.P2})
        if (track->length != 0)
            track->id = WithParity(kFormatCharacter);
    return flags ? flags : ER_SUCCESS;
}

uint32_t CMTRProducer::Pack(const std::vector<uint8_t>& block, uint32_t field, Data& data)
{
    const MTRFieldDef& def = MTRFieldTable()[field];
    const int c = block[2] & 0x7F;
    const size_t count = static_cast<size_t>(c > 27 ? c - 28 : c);
    uint32_t flags = 0;
    auto append = [&](Track& track, const char* name)
    {
        const size_t used = track.length > 0 ? static_cast<size_t>(track.length) : 0;
        if (used > kTrackBytes)
        {
            Message(std::string("Max Data bytes exceeded in ") + name + " Track ");
            flags |= ER_OUT_OF_RANGE;
        }
        // Only what fits in the data area is kept; the length still counts the whole block.
        if (used < kTrackBytes)
            std::copy_n(block.begin(), std::min(count, kTrackBytes - used), track.data + used);
        track.length = static_cast<int32_t>(used + count);
    };
    const std::string name = def.name;
    const bool camera = name.find("Camera") != std::string::npos;
    const bool finisher = name.find("Photofinishing") != std::string::npos;
    if (def.onC1 && camera)
        append(data.C1, "C1");
    if (def.onC2 && camera)
        append(data.C2, "C2");
    if (def.onP2 && finisher)
        append(data.P2, "P2");
    if (def.onP1 && finisher)
        append(data.P1, "P1");
    return flags ? flags : ER_SUCCESS;
}
