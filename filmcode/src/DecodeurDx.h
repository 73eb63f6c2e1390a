#pragma once
// Working object of one decode: the strip facts copied from the context when
// the decode starts. It borrows the context's pixel copy and owns nothing.

#include "BarcodeTrack.h"
#include "StripView.h"
#include "filmcode/SDxCode.h"

#include <cstdint>

namespace dx
{

class CDecodeurDx
{
  public:
    CDecodeurDx(uint32_t byteSize, uint32_t width, uint32_t height, const uint32_t* pixels, int interfaceMax,
                bool debug);
    virtual ~CDecodeurDx() = default;

    void decode135(SDxCode& result) const;
    void decodeAps(SDxCode& result) const;
    // Turns a reading into result fields (shared by the 135 and APS flows).
    void takeResults(const CBDecodes& codes, int interfaceColumn, int filmType, SDxCode& result) const;

    uint32_t byteSize() const { return m_byteSize; }

  private:
    int majorityField(const CBDecodes& codes, int firstBit, int bitCount, const char* label,
                      int logFactor) const;
    void takeFrameNumber(const CBDecodes& codes, int filmType, SDxCode& result) const;
    void takeApsFields(const CBDecodes& codes, SDxCode& result) const;

    uint32_t m_byteSize;
    StripView m_strip;
    int m_interfaceMax;
    bool m_debug;
};

} // namespace dx
