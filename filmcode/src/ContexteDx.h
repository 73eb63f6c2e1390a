#pragma once
// The object behind a DX_HANDLE: one strip, its settings and the last result.

#include "DecodeurDx.h"
#include "algframe/ALGImage.h"
#include "filmcode/SDxCode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace dx
{

class CContexteDx
{
  public:
    static constexpr int32_t DEFAULT_INTERFACE_MAX = 60;

    CContexteDx() = default;
    virtual ~CContexteDx() = default;
    CContexteDx(const CContexteDx&) = delete;
    CContexteDx& operator=(const CContexteDx&) = delete;

    // Checks the descriptor and copies the strip; 0 or the refusal code.
    int32_t takeImage(const ALGImage* strip);
    int32_t verify() const;
    int32_t setFilmType(int32_t filmType);
    int32_t setInterfaceMax(int32_t interfaceMax);
    int32_t setDebug(int32_t debug);
    int32_t setCallback(int32_t kind, void* function);
    int32_t findAndDecode();
    int32_t getBarcode(SDxCode* result) const;
    // Back to the defaults, buffers freed.
    void clear();

  private:
    enum State : int32_t
    {
        NOTHING_DECODED = 0,
        DECODED = 1
    };

    int32_t m_filmType = 0;
    uint32_t m_byteSize = 0;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::vector<uint32_t> m_pixels;
    std::unique_ptr<CDecodeurDx> m_decoder;
    int32_t m_interfaceMax = DEFAULT_INTERFACE_MAX;
    int32_t m_state = NOTHING_DECODED;
    bool m_debug = false;
    SDxCode m_result{};
};

} // namespace dx
