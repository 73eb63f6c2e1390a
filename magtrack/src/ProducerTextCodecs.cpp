// Codecs of texts, title codes, dates and times.
#include "ProducerCodecs.h"

#include "magtrack/MTRTitleDatabase.h"
#include "magtrack/MTRValueLayouts.h"

#include <algorithm>
#include <initializer_list>
#include <string>

namespace mtr_producer
{

namespace
{

// The common form into which TextOf brings the different text layouts, so that ReadString needs a
// single set of checks.
struct TextValue
{
    uint8_t valid = 0;
    uint32_t charSet = 0;
    std::u16string text;
};

// The text ends at its first zero or, if the field is filled completely, after N characters, so a
// full field needs no closing zero.
template <class Layout, size_t N> TextValue FixedText(const Layout& value, uint32_t charSet)
{
    return {value.valid, charSet, std::u16string(value.text, std::find(value.text, value.text + N, u'\0'))};
}

// The dealer, customer and camera owner texts have fixed layouts; every other text is a title.
TextValue TextOf(const SlotReading& slot)
{
    if (slot.row.item == kDealerName)
    {
        const auto value = slot.Value<MTRString20Value>();
        return FixedText<MTRString20Value, 20>(value, value.code);
    }
    // This layout's character set is not taken from the object: the constant is used here, and
    // WriteString sets it again.
    if (slot.row.item == kCameraOwnerId)
        return FixedText<MTRString30Value, 30>(slot.Value<MTRString30Value>(), kCameraOwnerCharSet);
    if (slot.row.item == kCustomerName)
    {
        const auto value = slot.Value<MTRCodeString30Value>();
        return FixedText<MTRCodeString30Value, 30>(value, value.code);
    }
    const auto title = slot.Value<UserInputTitle>();
    TextValue value{title.present, title.language, {}};
    // A null text leaves the value empty. At most 101 characters are copied, which is enough for
    // ReadString to see that the limit is passed: a title of 150 arrives as 101 and is refused
    // there, not stored in a shortened form.
    if (title.text)
        for (size_t i = 0; title.text[i] != 0 && i <= kMaxTitle; ++i)
            value.text += title.text[i];
    return value;
}

bool ReadString(SlotReading& slot)
{
    const TextValue value = TextOf(slot);
    if (value.valid != 1)
        return false;
    // The longest text accepted has 99 characters. A longer one is reported and flagged, and the
    // item is left unset.
    if (value.text.size() >= kMaxTitle)
    {
        Message("String length exceeded in" + Suffix(slot.item));
        slot.flags |= ER_OUT_OF_RANGE;
        return false;
    }
    slot.item.SetString(value.charSet, value.text.c_str());
    return true;
}

// Fixed-width texts never spill into the next item.
size_t FixedWidth(uint32_t item)
{
    if (item == kDealerName)
        return 10;
    if (item == kCustomerName || item == kCameraOwnerId)
        return 15;
    // Zero means no fixed width: the text is neither cut nor padded.
    return 0;
}

// A text goes out in its character set's codes: the set first, then the codes; a fixed-width
// text is padded with spaces in front, the camera owner (whose set is implied) behind.
eRowOutcome WriteString(ItemWriting& w)
{
    uint32_t charSet = 0;
    char16_t text[200];
    w.item.GetString(charSet, text);
    const bool owner = w.row.item == kCameraOwnerId;
    if (owner)
        charSet = kCameraOwnerCharSet;
    std::vector<uint8_t> encoded;
    const size_t length = std::char_traits<char16_t>::length(text);
    const char* const notConverted = "Reqd data not provided/data could not be converted properly";
    // A failed conversion is told and flagged in either case. After that an optional text is left
    // out, while a mandatory one adds the second message and ends the encoding.
    if (CMTRTitleDatabase::Instance().Encode(charSet, text, length, false, encoded) != 0)
    {
        Message("Multi Language Error in " + Suffix(w.item));
        w.flags |= ER_MULTILANGUAGE_ERROR;
        return w.EndMandatory(notConverted);
    }
    // The limit applies to the encoded codes, which may differ in number from the characters, and
    // is tested before the cut to a fixed width.
    if (encoded.size() >= kMaxTitle)
    {
        Message("Logic Error in " + Suffix(w.item));
        w.flags |= ER_LOGIC_ERROR;
        return w.EndMandatory(notConverted);
    }
    const size_t width = FixedWidth(w.row.item);
    // The cut has to come before the padding: width - encoded.size() is unsigned and would wrap to
    // a huge count for a longer text.
    if (width && encoded.size() > width)
        encoded.resize(width);
    std::vector<uint8_t>& out = w.Out();
    if (!owner)
        out.push_back(Char(charSet));
    // A dealer name of 7 codes goes out as the set, 3 spaces and the 7 codes, 11 characters in
    // all.
    if (width && !owner)
        out.insert(out.end(), width - encoded.size(), 0x20);
    out.insert(out.end(), encoded.begin(), encoded.end());
    // An owner text of 12 codes is followed by 3 spaces, 15 characters in all with no set in
    // front.
    if (owner)
        out.insert(out.end(), width - encoded.size(), 0x20);
    return w.Written();
}

bool ReadStringCode(SlotReading& slot)
{
    const auto value = slot.Value<UserSelectTitle>();
    if (value.present != 1)
        return false;
    slot.item.SetStringCode(value.titleCode, value.language, nullptr, nullptr);
    return true;
}

eRowOutcome WriteStringCode(ItemWriting& w)
{
    uint32_t second = 0;
    uint32_t first = 0;
    w.item.GetStringCode(second, first, nullptr, nullptr);
    // GetStringCode hands its two numbers back in the opposite order to the track's, so first is
    // placed ahead of second. A number above 99 goes out as 0xFF.
    const uint8_t chars[] = {Char(first), Char(second)};
    return w.Append(chars, std::size(chars));
}

// Both date layouts; a bad part is told and replaced, in the object too.
bool ReadDateTime(SlotReading& slot)
{
    const bool full = slot.def.dataType == MTR_DT_DATE_TIME;
    MTRDateTime date{};
    if (full)
    {
        date = slot.Value<MTRDateTime>();
    }
    else
    {
        const auto value = slot.Value<MTRShortDateTimeValue>();
        // The short layout ends with the minute, so the last three members of the long form are
        // filled with constants.
        date =
            MTRDateTime{value.valid, value.year, value.month, value.day, value.hour, value.minute, 2, 4, 4};
    }
    if (date.valid != 1)
        return false;
    using U = uint16_t;
    // The type is spelled out because it cannot be deduced from a plain number passed for the
    // optional replacement. A month of 13, for example, is reported, flagged and becomes 1, and
    // reading goes on with the remaining parts.
    slot.Check<U>(date.year >= 100, "year out of range", date.year, U{0});
    slot.Check<U>(date.month == 0 || date.month > 12, "month data out of range", date.month, U{1});
    slot.Check<U>(date.day == 0 || date.day > 31, "day data out of range", date.day, U{1});
    slot.Check<U>(date.hour >= 24, "hour data out of range", date.hour, U{0});
    slot.Check<U>(date.minute >= 60, "minute data out of range", date.minute, U{0});
    if (full)
    {
        slot.Replace(date);
        slot.item.SetDateTime(date);
    }
    else
    {
        // The valid mark can be written as 1 because any other value has already returned above.
        slot.Replace(MTRShortDateTimeValue{1, date.year, date.month, date.day, date.hour, date.minute});
        slot.item.SetShortDateTime(date);
    }
    return true;
}

// The full form carries the date and time formats and the day flag in the month, day and
// hour characters.
eRowOutcome WriteDateTime(ItemWriting& w)
{
    MTRDateTime date{};
    w.item.GetDateTime(date);
    if (date.valid != 1)
        return w.EndMandatory("Reqd data not provided");
    std::vector<uint8_t>& out = w.Out();
    // The form is chosen by the type the item itself carries, which ReadDateTime set through
    // SetDateTime or SetShortDateTime.
    if (w.item.GetDataType() == MTR_DT_SHORT_DATE_TIME)
    {
        for (int n : {date.year, date.month, date.day, date.hour, date.minute})
            out.push_back(Char(n));
        return w.Written();
    }
    // Keeps the sums within 7 bits; anything above 127 becomes 0xFF, the mark Char also uses for a
    // number it cannot express.
    auto sum = [](int value) { return value > 127 ? uint8_t{0xFF} : static_cast<uint8_t>(value); };
    // Steps of 16 leave room for the months 1 to 12, so month and format can be told apart again:
    // month 12 in format 3 gives 12 + 28 + 48 = 88. Other formats add nothing.
    const int monthAdd =
        date.dateFormat >= 1 && date.dateFormat <= 3 ? 16 * static_cast<int>(date.dateFormat) : 0;
    // Steps of 24 do the same for the hours 0 to 23: hour 23 in format 3 gives 23 + 28 + 48 = 99.
    const int hourAdd = date.timeFormat == 2 ? 24 : date.timeFormat == 3 ? 48 : 0;
    out.push_back(Char(date.year));
    out.push_back(sum(date.month + 28 + monthAdd));
    // The flag adds 32, more than the highest day, so day 31 with the flag gives 91.
    out.push_back(sum(date.day + 28 + (date.dayFlag == 1 ? 32 : 0)));
    out.push_back(sum(date.hour + 28 + hourAdd));
    out.push_back(Char(date.minute));
    return w.Written();
}

// Bad parts of an elapsed time are told, not replaced.
bool ReadElapsedTime(SlotReading& slot)
{
    auto time = slot.Value<ElapsedTime>();
    if (time.valid != 1)
        return false;
    using U = uint16_t;
    // With no replacement given, Check only reports and flags. The item therefore keeps the part
    // as it was read, and the slot still counts as valid.
    slot.Check<U>(time.hours >= 100, "Hour data out of range", time.hours, std::nullopt);
    slot.Check<U>(time.minutes >= 60, "Min data out of range", time.minutes, std::nullopt);
    slot.Check<U>(time.seconds >= 60, "Sec data out of range", time.seconds, std::nullopt);
    slot.Check<U>(time.hundredths >= 100, "1/100 sec data out of range", time.hundredths, std::nullopt);
    slot.item.SetTime(time);
    return true;
}

eRowOutcome WriteElapsedTime(ItemWriting& w)
{
    ElapsedTime time{};
    w.item.GetTime(time);
    if (time.valid != 1)
        return w.EndMandatory("Reqd data not provided");
    // Char limits each part to 0 to 99 only, so 100 hours go out as 0xFF.
    const uint8_t chars[] = {Char(time.hours), Char(time.minutes), Char(time.seconds), Char(time.hundredths)};
    return w.Append(chars, std::size(chars));
}

} // namespace

const Codec kStringCodec{ReadString, WriteString};
const Codec kStringCodeCodec{ReadStringCode, WriteStringCode};
const Codec kDateTimeCodec{ReadDateTime, WriteDateTime};
const Codec kElapsedTimeCodec{ReadElapsedTime, WriteElapsedTime};

} // namespace mtr_producer
