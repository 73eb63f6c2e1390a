/*
 * Keeps a private copy of one strip and runs the decode on it. takeImage fills the pixel buffer,
 * the setters adjust the settings until a decode has run, findAndDecode builds a decoder over the
 * buffer and fills m_result, and getBarcode hands out the flagged part of that result. m_state
 * ties these steps together: verify, which the setters, the decode and the read call first, skips
 * its checks until the state is DECODED.
 */
#include "ContexteDx.h"

#include "algframe/AlgLog.h"
#include "filmcode/DxInterface.h"

#include <cstring>

namespace dx
{

// Members are written only after the last check, so a refused strip leaves the object as it was.
int32_t CContexteDx::takeImage(const ALGImage* strip)
{
    if (!strip || (strip->dwFlags & 0x4F) != 0x4F)
        return DX_ERR_IMAGE;
    if (strip->dwFormat != ALG_FORMAT_PACKED30)
        return DX_ERR_FORMAT;
    if (strip->nByteSize == 0 || strip->nWidth == 0 || strip->nHeight == 0 || strip->nHeight < strip->nWidth)
        return DX_ERR_IMAGE_SIZE;
    // The decode reads width x height words: a shorter buffer would be read past its end.
    if (uint64_t(strip->nByteSize) < alg::requiredByteSize(*strip) || !strip->pPixels)
        return DX_ERR_IMAGE_SIZE;

    m_byteSize = strip->nByteSize;
    m_width = strip->nWidth;
    m_height = strip->nHeight;
    // Rounds up to whole 32-bit words: 10 bytes take (10 + 3) / 4 = 3 words, and the unused tail
    // stays zero.
    m_pixels.assign((size_t(m_byteSize) + 3) / 4, 0);
    std::memcpy(m_pixels.data(), strip->pPixels, m_byteSize);
    return DX_OK;
}

// Answers DX_OK without looking at the image or settings until a decode has started, so a new
// context accepts its setters in any order.
int32_t CContexteDx::verify() const
{
    if (m_state == NOTHING_DECODED)
        return DX_OK;
    if (m_state != DECODED)
        return DX_ERR_CONTEXT;
    if (m_pixels.empty())
        return DX_ERR_IMAGE;
    // The limit must lie in 1 .. width - 1: for a width of 400, 399 passes and 400 is refused.
    if (m_interfaceMax < 1 || uint32_t(m_interfaceMax) >= m_width)
        return DX_ERR_INTERFACE_MAX;
    if (m_filmType == DX_FILM_135 || m_filmType == DX_FILM_APS)
        return m_decoder ? DX_OK : DX_ERR_CONTEXT;
    return DX_ERR_FILM_TYPE;
}

int32_t CContexteDx::setFilmType(int32_t filmType)
{
    if (const int32_t code = verify(); code < 0)
        return code;
    if (m_state == DECODED)
        return DX_ERR_ALREADY_DECODED;
    if (filmType != DX_FILM_135 && filmType != DX_FILM_APS)
        return DX_ERR_FILM_TYPE;
    m_filmType = filmType;
    return DX_OK;
}

int32_t CContexteDx::setInterfaceMax(int32_t interfaceMax)
{
    if (const int32_t code = verify(); code < 0)
        return code;
    if (m_state == DECODED)
        return DX_ERR_ALREADY_DECODED;
    if (interfaceMax < 1 || uint32_t(interfaceMax) >= m_width)
        return DX_ERR_INTERFACE_MAX;
    m_interfaceMax = interfaceMax;
    return DX_OK;
}

int32_t CContexteDx::setDebug(int32_t debug)
{
    if (const int32_t code = verify(); code < 0)
        return code;
    if (m_state == DECODED)
        return DX_ERR_ALREADY_DECODED;
    // Only 1 turns debugging on; 2 or -1 turn it off without an error.
    m_debug = debug == 1;
    return DX_OK;
}

int32_t CContexteDx::setCallback(int32_t kind, void* function)
{
    if (const int32_t code = verify(); code < 0)
        return code;
    // Allowed after a decode too, unlike the settings.
    return alg::setCallback(kind, function) ? DX_OK : DX_ERR_CALLBACK_KIND;
}

int32_t CContexteDx::findAndDecode()
{
    if (const int32_t code = verify(); code < 0)
        return code;
    if (m_state == DECODED)
    {
        m_decoder.reset();
        m_state = NOTHING_DECODED;
    }
    // The decoder keeps the pixel pointer, so m_pixels must not be reallocated while the decoder
    // is in use.
    m_decoder = std::make_unique<CDecodeurDx>(m_byteSize, m_width, m_height, m_pixels.data(), m_interfaceMax,
                                              m_debug);
    // The state changes before this verify because with NOTHING_DECODED it would return DX_OK
    // untested; this way the film type and limit are checked ahead of the decode.
    m_state = DECODED;
    if (const int32_t code = verify(); code < 0)
        return code;

    m_result = SDxCode{};
    if (m_filmType == DX_FILM_135)
        m_decoder->decode135(m_result);
    else
        m_decoder->decodeAps(m_result);
    // DX_OK says that the decode ran, not that a code was found; the result flags tell that.
    return DX_OK;
}

int32_t CContexteDx::getBarcode(SDxCode* result) const
{
    if (!result)
        return DX_ERR_NULL_RESULT;
    if (const int32_t code = verify(); code < 0)
        return code;
    if (m_state == NOTHING_DECODED)
        return DX_ERR_NOT_DECODED;

    *result = SDxCode{};
    // Fields without their flag stay at the SDxCode{} values, which hides leftovers such as the
    // frame number 1 written by a failed frame search.
    const uint32_t flags = m_result.dwFlags;
    if (flags & DX_HAS_BEGIN_LEFT)
        result->bBeginLeft = m_result.bBeginLeft ? 1 : 0;
    if (flags & DX_HAS_BEGIN_TOP)
        result->bBeginTop = m_result.bBeginTop ? 1 : 0;
    if (flags & DX_HAS_DX_POSITION)
        result->DxPosition = m_result.DxPosition;
    if (flags & DX_HAS_FRAME_NUMBER)
        result->nFrameNumber = m_result.nFrameNumber;
    if (flags & DX_HAS_SEMI_FRAME)
        result->bSemiFrame = m_result.bSemiFrame ? 1 : 0;
    if (flags & DX_HAS_PRODUCT_CLASS)
        result->nProductClass = m_result.nProductClass;
    if (flags & DX_HAS_FILM_SPECIFIER)
        result->nFilmSpecifier = m_result.nFilmSpecifier;
    if (flags & DX_HAS_FID_POSITION)
        result->FidPosition = m_result.FidPosition;
    if (flags & DX_HAS_APS_FILM_ID)
        std::memcpy(result->nApsFilmID, m_result.nApsFilmID, sizeof result->nApsFilmID);
    if (flags & DX_HAS_APS_FRAME_COUNT)
        result->nApsFrameCount = m_result.nApsFrameCount;
    result->dwFlags = flags;
    return DX_OK;
}

void CContexteDx::clear()
{
    m_interfaceMax = DEFAULT_INTERFACE_MAX;
    m_filmType = DX_FILM_135;
    m_state = NOTHING_DECODED;
    // The decoder goes first since it points into m_pixels.
    m_decoder.reset();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_byteSize = m_width = m_height = 0;
    m_result = SDxCode{};
}

} // namespace dx
