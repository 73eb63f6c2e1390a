// Codecs of the data types written as a run of characters: priority lists, exposure
// information, crops, rotations, CIDs, byte arrays, equipment stamps, camera serial
// numbers, frame number sets.
#include "ProducerCodecs.h"

#include "magtrack/MTRValueLayouts.h"

#include <algorithm>

namespace mtr_producer
{

namespace
{

// Size of the buffers that the getters fill without being told a capacity, and also the cap on
// what ReadByteArray stores, so the cap must not grow beyond the buffers.
constexpr uint32_t kMaxBytes = 100;

// True for an empty run too, so a mandatory byte array of length 0 counts as not provided.
bool AllZero(const uint8_t* bytes, size_t count)
{
    return std::all_of(bytes, bytes + count, [](uint8_t b) { return b == 0; });
}

// The item's fixed run of characters, as it holds them.
template <size_t N, void (CMTRDataItem::*Get)(uint8_t*) const> eRowOutcome WriteChars(ItemWriting& w)
{
    // The buffer starts uninitialised and all N characters are sent, so N must equal the number
    // the getter fills.
    uint8_t chars[N];
    (w.item.*Get)(chars);
    return w.Append(chars, N);
}

// The list is stored as its count and the codes flagged in the object.
bool ReadInputPriorityList(SlotReading& slot)
{
    const auto list = slot.Value<InputPriorityList>();
    if (list.valid != 1)
        return false;
    uint8_t bytes[34] = {};
    // Starts at 1 because bytes[0] is kept for the count. Codes 0 to 32 add at most 33 entries,
    // which just fills the 34 bytes.
    uint32_t n = 1;
    for (uint8_t code = 0; code <= 32; ++code)
        if (list.flags[code])
            bytes[n++] = code;
    // The count includes its own byte: with codes 3 and 7 flagged the list is 3, 3, 7.
    bytes[0] = static_cast<uint8_t>(n);
    slot.item.SetInputPriorityList(bytes, n);
    return true;
}

// The list is stored as plain numbers, so each one goes through Char here, unlike the types whose
// Read function already stores characters.
eRowOutcome WriteInputPriorityList(ItemWriting& w)
{
    uint8_t bytes[kMaxBytes];
    uint32_t count = 0;
    w.item.GetInputPriorityList(bytes, count);
    for (uint32_t i = 0; i < count; ++i)
        w.Out().push_back(Char(bytes[i]));
    return w.Written();
}

// Twelve digits as six characters; a character that is no digit is told and counts as 0.
void DigitPairs(SlotReading& slot, const char* digits, const char* text, uint8_t* out)
{
    // Reads exactly twelve characters and looks for no terminator. '0', '7', '4', '2' begin the
    // output with Char(7) and Char(42), while "1x" is flagged and counts as 10.
    int n[12];
    for (int i = 0; i < 12; ++i)
    {
        const bool digit = digits[i] >= '0' && digits[i] <= '9';
        if (!digit)
        {
            Message(text + Suffix(slot.item));
            slot.flags |= ER_OUT_OF_RANGE;
        }
        n[i] = digit ? digits[i] - '0' : 0;
    }
    for (int i = 0; i < 6; ++i)
        out[i] = Char(n[2 * i] * 10 + n[2 * i + 1]);
}

bool ReadExposure(SlotReading& slot)
{
    const auto value = slot.Value<MTRExposureValue>();
    if (value.valid != 1)
        return false;
    // Six characters of information, six of correction, then three for the vendor number: 123456
    // is split into 12, 34 and 56.
    uint8_t chars[15];
    DigitPairs(slot, value.information, "CustomerExpInformation:only digits allowed ", chars);
    DigitPairs(slot, value.correction, "CustomerExpCorrection:only digits allowed ", chars + 6);
    if (value.vendor >= 1000000)
    {
        Message("VendorID more than 6 digits" + Suffix(slot.item));
        slot.flags |= ER_OUT_OF_RANGE;
    }
    chars[12] = Char(value.vendor / 10000);
    chars[13] = Char((value.vendor / 100) % 100);
    chars[14] = Char(value.vendor % 100);
    slot.item.SetExposure(chars);
    return true;
}

bool ReadCrop(SlotReading& slot)
{
    auto crop = slot.Value<MTRCropValue>();
    if (crop.valid != 1)
        return false;
    using U = uint32_t;
    // The limits allow x up to 95, y up to 53 and w up to 90; size is not checked. The checks come
    // before Replace and the packing, so that both use the crop as the checks leave it.
    slot.Check<U>(crop.x >= 96, "Crop.x is out of range", crop.x, U{0});
    slot.Check<U>(crop.y >= 54, "Crop.y is out of range", crop.y, U{0});
    slot.Check<U>(crop.w >= 91, "Crop.z is out of range", crop.w, U{0});
    slot.Replace(crop);
    const uint8_t chars[4] = {Char(crop.x), Char(crop.y), Char(crop.w), Char(crop.size)};
    slot.item.SetCrop(chars);
    return true;
}

bool ReadRotation(SlotReading& slot)
{
    auto rotation = slot.Value<MTRRotationValue>();
    if (rotation.valid != 1)
        return false;
    // Written as a negated range so that a NaN, for which both comparisons are false, is caught as
    // well.
    slot.Check<float>(!(rotation.value >= 0.0f && rotation.value <= 359.9f), "Rotation Inst is out of range",
                      rotation.value, 0.0f);
    slot.Replace(rotation);
    slot.item.SetRotation(rotation.value);
    return true;
}

// Tenths of a degree in two characters.
eRowOutcome WriteRotation(ItemWriting& w)
{
    // The cast cuts off anything below a tenth: 90.5 degrees gives 905, sent as 9 and 5.
    const auto tenths =
        static_cast<uint16_t>(static_cast<int>(static_cast<float>(w.item.GetRotation()) * 10.0f));
    const uint8_t chars[] = {Char(tenths / 100), Char(tenths % 100)};
    return w.Append(chars, std::size(chars));
}

bool ReadCid(SlotReading& slot)
{
    auto cid = slot.Value<MTRCIDValue>();
    if (cid.valid != 1)
        return false;
    using U = uint32_t;
    // The number must fit nine digits, since WriteCid has room for no more. The fallback handed
    // over for length is 3, its upper limit, while the others get 0.
    slot.Check<U>(cid.number >= 1000000000, "CID number is greater than 9 digits", cid.number, U{0});
    slot.Check<U>(cid.length >= 4, "CID length is greater than 3", cid.length, U{3});
    slot.Check<U>(cid.type >= 2, "CID type is greater than 1", cid.type, U{0});
    slot.Replace(cid);
    slot.item.SetCID(cid.number, static_cast<uint8_t>(cid.length), static_cast<uint8_t>(cid.type));
    return true;
}

// The code of a length and type pair; the reader takes code 3 for (2, 0) and code 2 for (3, 0).
int CidCode(uint8_t length, uint8_t type)
{
    if (length == 2 && type == 1)
        return 8;
    if (length == 2 && type == 0)
        return 3;
    if (length == 0 && type == 1)
        return 5;
    if (length == 1 && type == 1)
        return 6;
    if (length == 3 && type == 1)
        return 7;
    if (length == 3 && type == 0)
        return 2;
    // Of the pairs that pass ReadCid's checks, only (0, 0) and (1, 0) arrive here, and their code
    // equals the length.
    return length;
}

// The code and the first of nine digits share a character; the other eight follow in pairs.
eRowOutcome WriteCid(ItemWriting& w)
{
    uint32_t number = 0;
    uint8_t length = 0;
    uint8_t type = 0;
    w.item.GetCID(number, length, type);
    // For number 123456789 with length 2 and type 1 the code is 8, so the first character is 81
    // and low is 23456789, sent as 23, 45, 67 and 89.
    const uint32_t low = number % 100000000;
    const uint8_t chars[] = {Char(CidCode(length, type) * 10 + static_cast<int>(number / 100000000 % 10)),
                             Char(low / 1000000), Char(low / 10000 % 100), Char(low / 100 % 100),
                             Char(low % 100)};
    return w.Append(chars, std::size(chars));
}

bool ReadByteArray(SlotReading& slot)
{
    const auto bytes = slot.Value<VendorData>();
    if (bytes.present != 1)
        return false;
    // A null pointer or a length that is not positive stores an empty array and still counts as a
    // value; longer input is cut to kMaxBytes.
    slot.item.SetByteArray(bytes.bytes,
                           bytes.bytes && bytes.length > 0 ? std::min<uint32_t>(bytes.length, kMaxBytes) : 0);
    return true;
}

eRowOutcome WriteByteArray(ItemWriting& w)
{
    uint8_t bytes[kMaxBytes];
    uint32_t count = 0;
    w.item.GetByteArray(bytes, count);
    // Only a mandatory row treats all zeros as missing; an optional one sends the zeros.
    if (!w.row.optional && AllZero(bytes, count))
        return w.EndMandatory("Reqd data not provided");
    return w.Append(bytes, count);
}

bool ReadEquipment(SlotReading& slot)
{
    auto equipment = slot.Value<MTREquipmentValue>();
    if (equipment.valid != 1)
        return false;
    using U = uint16_t;
    // Only hour and minute are checked; identification and type go straight to Char.
    slot.Check<U>(equipment.hour >= 24, "eqipment hour out of range", equipment.hour, U{0});
    slot.Check<U>(equipment.minute >= 60, "eqipment min out of range", equipment.minute, U{0});
    slot.Replace(equipment);
    const uint8_t chars[4] = {Char(equipment.identification), Char(equipment.type), Char(equipment.hour),
                              Char(equipment.minute)};
    slot.item.SetEquipment(chars);
    return true;
}

// Ten digits in pairs; a pair that is not two digits gives 0xFF.
bool ReadCameraSN(SlotReading& slot)
{
    const auto serial = slot.Value<MTRCameraSNValue>();
    if (serial.valid != 1)
        return false;
    uint8_t chars[5];
    for (int i = 0; i < 5; ++i)
    {
        const char a = serial.digits[2 * i];
        const char b = serial.digits[2 * i + 1];
        const bool number = a >= '0' && a <= '9' && b >= '0' && b <= '9';
        // The 0xFF is stored as it is, without Char, and no flag is set for it. The pair '4', '2'
        // gives Char(42).
        chars[i] = number ? Char((a - '0') * 10 + (b - '0')) : 0xFF;
    }
    slot.item.SetCameraSN(chars);
    return true;
}

// Six frames per character, 40 frames in seven.
bool ReadFrameNumbers(SlotReading& slot)
{
    const auto frames = slot.Value<MTRFrameNumbersValue>();
    if (frames.valid != 1)
        return false;
    uint8_t chars[7];
    for (int c = 0; c < 7; ++c)
    {
        // Bit 6 is set in each character, so even an empty set has no zero bytes. Flag 8 falls in
        // character 1 at bit 2 and makes it 0x44; the last character covers only flags 36 to 39.
        chars[c] = 0x40;
        for (int bit = 0; bit < 6 && c * 6 + bit < 40; ++bit)
            if (frames.flags[c * 6 + bit])
                chars[c] |= static_cast<uint8_t>(1 << bit);
    }
    slot.item.SetFrameNumbers(chars);
    return true;
}

eRowOutcome WriteFrameNumbers(ItemWriting& w)
{
    const uint8_t* set = w.item.GetFrameNumbers();
    // The mask leaves out the 0x40 that ReadFrameNumbers always sets; without it an empty set
    // would never be noticed.
    if (!w.row.optional && std::all_of(set, set + 7, [](uint8_t b) { return (b & 0x3F) == 0; }))
        return w.EndMandatory("Reqd data not provided");
    return w.Append(set, 7);
}

} // namespace

// Each codec pairs a reader, from slot to item, with a writer, from item to characters. Both must
// agree on how the item holds the value. A namespace-level const is private to its source file
// unless an extern declaration comes first, so a new codec needs one in an included header.
const Codec kInputPriorityListCodec{ReadInputPriorityList, WriteInputPriorityList};
const Codec kExposureCodec{ReadExposure, WriteChars<15, &CMTRDataItem::GetExposure>};
const Codec kCropCodec{ReadCrop, WriteChars<4, &CMTRDataItem::GetCrop>};
const Codec kRotationCodec{ReadRotation, WriteRotation};
const Codec kCidCodec{ReadCid, WriteCid};
const Codec kByteArrayCodec{ReadByteArray, WriteByteArray};
const Codec kEquipmentCodec{ReadEquipment, WriteChars<4, &CMTRDataItem::GetEquipment>};
const Codec kCameraSNCodec{ReadCameraSN, WriteChars<5, &CMTRDataItem::GetCameraSN>};
const Codec kFrameNumbersCodec{ReadFrameNumbers, WriteFrameNumbers};

} // namespace mtr_producer
