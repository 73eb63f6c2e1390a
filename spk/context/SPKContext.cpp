/*
 * Holds copies of one photo's image descriptors together with its settings, and puts a full
 * verification in front of every change and of the processing. A setter first verifies the context
 * as it stands, then tests its own argument, and stores the value last. Until a result image is
 * set, the result descriptor is a copy of the colour one and points to the same pixels. Callbacks
 * are the exception: they are handed on to alg and not kept here.
 */
#include "SPKContext.h"

#include "SpkLibrary.h"

#include "algframe/AlgLog.h"

#include <filesystem>
#include <system_error>

namespace spk
{

namespace
{

constexpr uint32_t kInfraredFlag = 0x10;
constexpr uint32_t kInfraredFormatBitmap = ALG_FORMAT_BITMAP8;

// Uses the overload that reports through an error code, so an unreadable current folder gives an
// empty string instead of an exception.
std::string currentFolder()
{
    std::error_code error;
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::string() : folder.string();
}

// A size of 0 counts as given when the flag is set, and then fails the checks below; without the
// flag it means that no size is known.
bool byteSizeGiven(const ALGImage& image)
{
    return (image.dwFlags & ALG_HAS_BYTE_SIZE) || image.nByteSize != 0;
}

// The three planes are read and written whole, so a buffer said to be shorter is refused.
bool isColourPlanes(const ALGImage& image)
{
    if (image.nChannels != 3 || image.dwFormat != ALG_FORMAT_PLANAR16)
        return false;
    // Three channels of two bytes make 6 bytes a pixel, so an 8 by 6 image needs 288. Widening the
    // first factor keeps the product from being cut to 32 bits.
    return !byteSizeGiven(image) || uint64_t(image.nByteSize) >= uint64_t(image.nWidth) * image.nHeight * 6;
}

// Rows of the infrared plane lie bytes per row apart, so its rows and its
// buffer must hold what width and height promise.
bool isInfraredPlane(const ALGImage& image)
{
    if (image.nChannels != 1 ||
        (image.dwFormat != ALG_FORMAT_PLANE8 && image.dwFormat != kInfraredFormatBitmap) ||
        !(image.dwFlags & kInfraredFlag))
        return false;
    if (image.nBytesPerRow < image.nWidth)
        return false;
    return !byteSizeGiven(image) || uint64_t(image.nByteSize) >= uint64_t(image.nBytesPerRow) * image.nHeight;
}

bool sameSize(const ALGImage& a, const ALGImage& b)
{
    return a.nWidth == b.nWidth && a.nHeight == b.nHeight;
}

} // namespace

bool isComplete(const ALGImage& image)
{
    // Compared with the whole mask because every one of its bits is needed, not just one.
    return (image.dwFlags & ALG_HAS_BASIC) == ALG_HAS_BASIC && image.nWidth != 0 && image.nHeight != 0 &&
           image.pPixels != nullptr;
}

SPKContext::SPKContext(const ALGImage& rgb, const ALGImage& infrared)
    : m_rgbImage(rgb), m_infraredImage(infrared), m_resultImage(rgb), m_settingsFolder(currentFolder())
{
}

// All three images are checked for completeness before any format, so an incomplete infrared image
// is reported ahead of a colour image in the wrong format. Sizes are compared only once all the
// formats have passed.
int32_t SPKContext::verify() const
{
    if (!isComplete(m_rgbImage))
        return SPK_ERR_RGB_IMAGE;
    if (!isComplete(m_infraredImage))
        return SPK_ERR_IR_IMAGE;
    if (!isComplete(m_resultImage))
        return SPK_ERR_RESULT_IMAGE;
    if (!isColourPlanes(m_rgbImage))
        return SPK_ERR_RGB_IMAGE;
    if (!isColourPlanes(m_resultImage))
        return SPK_ERR_RESULT_IMAGE;
    if (!isInfraredPlane(m_infraredImage))
        return SPK_ERR_IR_IMAGE;
    if (!sameSize(m_rgbImage, m_infraredImage) || !sameSize(m_rgbImage, m_resultImage))
        return SPK_ERR_CONTEXT;
    if (m_mediaType != 0 && m_mediaType != 1)
        return SPK_ERR_MEDIA_TYPE;
    if (m_filmAging < 0 || m_filmAging > 2)
        return SPK_ERR_FILM_AGING;
    if (m_resolution < 0 || m_resolution > 2)
        return SPK_ERR_RESOLUTION;
    return SPK_OK;
}

// -1 is a value that can be stored, so it differs from a carrier type that was never set.
int32_t SPKContext::setFilmCarrierType(int32_t type)
{
    if (const int32_t code = verify())
        return code;
    if (type < -1 || type > 4)
        return SPK_ERR_MEDIA_TYPE;
    m_filmCarrierType = type;
    return SPK_OK;
}

int32_t SPKContext::setCallback(int32_t kind, void* function)
{
    if (const int32_t code = verify())
        return code;
    return alg::setCallback(kind, function) ? SPK_OK : SPK_ERR_CALLBACK_KIND;
}

int32_t SPKContext::setConfigFilePath(const char* folder)
{
    if (const int32_t code = verify())
        return code;
    if (!folder)
        return SPK_ERR_CONFIG_PATH;
    // Kept as given, without a look at whether the folder exists.
    m_settingsFolder = folder;
    return SPK_OK;
}

// setting refers to the member itself, so it is written only after both checks. Media type passes
// last = 1: 0 and 1 are kept, 2 gets the refusal code.
int32_t SPKContext::setChoice(int32_t& setting, int32_t value, int32_t last, int32_t refusal)
{
    if (const int32_t code = verify())
        return code;
    if (value < 0 || value > last)
        return refusal;
    setting = value;
    return SPK_OK;
}

int32_t SPKContext::setFilmAging(int32_t aging)
{
    return setChoice(m_filmAging, aging, 2, SPK_ERR_FILM_AGING);
}

int32_t SPKContext::setMediaType(int32_t media)
{
    return setChoice(m_mediaType, media, 1, SPK_ERR_MEDIA_TYPE);
}

int32_t SPKContext::setResolution(int32_t resolution)
{
    return setChoice(m_resolution, resolution, 2, SPK_ERR_RESOLUTION);
}

int32_t SPKContext::setResultImage(const ALGImage* result)
{
    if (const int32_t code = verify())
        return code;
    if (!result || !isComplete(*result))
        return SPK_ERR_RESULT_IMAGE;
    m_resultImage = *result;
    return SPK_OK;
}

int32_t SPKContext::findAndRemoveDefects()
{
    if (const int32_t code = verify())
        return code;
    // Returns nothing, so a failure inside can only come out as an exception, which the exported
    // function turns into a code.
    processDefects(*this);
    return SPK_OK;
}

} // namespace spk
