/*
 * Holds one value together with its track, field and item numbers, names, data type and length.
 * The typed Set and Get methods come in pairs and have no storage of their own per type, so an
 * item carries one value at a time. The getters mostly return nothing that tells of a wrong type,
 * so look at GetDataType before choosing one. FormatResultValue and FormatResultString turn the
 * value into output bytes or text.
 */
#pragma once

#include "magtrack/MTRTypes.h"

#include <cstddef>
#include <cstdint>

// One typed value read from or written to the magnetic tracks.
class CMTRDataItem
{
  public:
    // Each item carries this many bytes inside itself, however short its value, so copying one
    // needs no allocation.
    static constexpr size_t VALUE_SIZE = 408;

    CMTRDataItem();
    // Names are copied from the field and item tables; both identifiers must lie inside them.
    CMTRDataItem(MTRTrackType track, uint32_t dataFieldId, uint32_t dataItemId, MTRDataType type,
                 uint32_t length);
    // Memberwise copying is enough because the members are plain numbers and arrays. A member
    // owning memory would need its own copy code.
    CMTRDataItem(const CMTRDataItem& other) = default;
    CMTRDataItem& operator=(const CMTRDataItem& other) = default;
    virtual ~CMTRDataItem() = default;

    MTRTrackType GetTrackType() const { return m_trackType; }
    void SetTrackType(MTRTrackType track) { m_trackType = track; }
    uint32_t GetDataFieldID() const { return m_dataFieldId; }
    // Changes the number alone; the stored name stays until SetDataFieldName is called.
    void SetDataFieldID(uint32_t field) { m_dataFieldId = field; }
    uint32_t GetDataItemID() const { return m_dataItemId; }
    // Points into this object, so it must not be used after the item is gone.
    const char* GetDataFieldName() const { return m_dataFieldName; }
    void SetDataFieldName(const char* name);
    const char* GetDataItemName() const { return m_dataItemName; }
    MTRDataType GetDataType() const { return m_dataType; }
    uint32_t GetDataLength() const { return m_dataLength; }
    const char* GetEnumText() const { return m_enumText; }
    bool IsPureInt() const { return m_pureInt != 0; }

    // COM task memory; the receiver frees it with CoTaskMemFree.
    static void* AllocateMemory(size_t size);

    void SetBitEnum(uint32_t code, const char* text);
    // No size is passed for the text, so the caller must provide enough room.
    void GetBitEnum(uint32_t& code, char* text) const;
    // The type can be chosen because other data types also hold a plain integer.
    void SetInt(uint32_t value, MTRDataType type = MTR_DT_INT);
    uint32_t GetInt() const;
    void SetApex(float nominal, float apex);
    void GetApex(float& nominal, float& apex) const;
    void SetString(uint32_t code, const char16_t* text);
    void GetString(uint32_t& code, char16_t* text) const;
    // Mind the order: the second code comes before the first, while the texts come first, then
    // second. Swapped codes would still compile.
    void SetStringCode(uint32_t secondCode, uint32_t firstCode, const char16_t* firstText,
                       const char16_t* secondText);
    void GetStringCode(uint32_t& secondCode, uint32_t& firstCode, char16_t* firstText,
                       char16_t* secondText) const;
    void SetDateTime(const MTRDateTime& value);
    void GetDateTime(MTRDateTime& value) const;
    void SetShortDateTime(const MTRDateTime& value);
    void GetShortDateTime(MTRDateTime& value) const;
    void SetTime(const ElapsedTime& value);
    void GetTime(ElapsedTime& value) const;
    void SetInputPriorityList(const uint8_t* bytes, uint32_t count);
    void GetInputPriorityList(uint8_t* bytes, uint32_t& count) const;
    // No count is passed, here or in the other setters that take only bytes, so the caller's array
    // must have the full length of that type.
    void SetExposure(const uint8_t* bytes);
    void GetExposure(uint8_t* bytes) const;
    void SetCrop(const uint8_t* bytes);
    void GetCrop(uint8_t* bytes) const;
    void SetRotation(double value);
    double GetRotation() const;
    void SetCID(uint32_t number, uint8_t length, uint8_t type);
    void GetCID(uint32_t& number, uint8_t& length, uint8_t& type) const;
    void SetByteArray(const uint8_t* bytes, uint32_t count);
    void GetByteArray(uint8_t* bytes, uint32_t& count) const;
    void SetEquipment(const uint8_t* bytes);
    void GetEquipment(uint8_t* bytes) const;
    void SetCameraSN(const uint8_t* bytes);
    void GetCameraSN(uint8_t* bytes) const;
    void SetFrameNumbers(const uint8_t* bytes);
    // Hands out a pointer, where the other byte getters fill the caller's buffer.
    const uint8_t* GetFrameNumbers() const;
    void SetSubjectLocation(uint32_t value);
    uint32_t GetSubjectLocation() const;

    // Writes the value into an output object at buffer + offset in the layout the
    // size asks for, and advances the offset by the bytes written.
    uint32_t FormatResultValue(uint8_t* buffer, size_t& offset, size_t size) const;
    // A readable form of the value; always terminated when size > 0.
    void FormatResultString(char* text, size_t size) const;

    // Same data type and the same value area, byte for byte.
    bool HasSameValue(const CMTRDataItem& other) const;
    // The area is VALUE_SIZE bytes long whatever the value's own length.
    const uint8_t* ValueArea() const { return m_value; }

  private:
    void ResetValue(MTRDataType type);
    // The fixed pair relies on a count known to the caller; the counted pair below gives the count
    // back on reading.
    void SetFixedBytes(MTRDataType type, const uint8_t* bytes, uint32_t count);
    void GetFixedBytes(uint8_t* bytes, uint32_t count) const;
    void SetCountedBytes(MTRDataType type, const uint8_t* bytes, uint32_t count);
    void GetCountedBytes(uint8_t* bytes, uint32_t& count) const;

    MTRTrackType m_trackType = MTR_TRACK_NONE;
    uint32_t m_dataItemId = 0;
    uint32_t m_dataFieldId = 0;
    // Room for 63 characters and the terminator. The zero initialisers make the names valid empty
    // strings from the start.
    char m_dataFieldName[64] = {};
    char m_dataItemName[64] = {};
    MTRDataType m_dataType = MTR_DT_RESERVED;
    uint32_t m_dataLength = 0;
    char m_enumText[64] = {};
    uint8_t m_pureInt = 0;
    // HasSameValue compares this whole area, so bytes left over from a longer earlier value would
    // make two equal values differ.
    uint8_t m_value[VALUE_SIZE] = {};
};
