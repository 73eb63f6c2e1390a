/*
 * Finds photos on a scanned film strip and cuts each one into its own image. Setters store
 * switches, a search fills m_Photos with row ranges, and DecoupeListePhotos cuts the pixels before
 * the search returns, so the getters only read finished results. Public calls other than verify
 * and clear check the descriptor and switches first, and return the failing code unchanged. A
 * search that passes its argument checks drops the previous list, so switches must be set before
 * the search they are meant to affect. The strip's pixels stay in the caller's buffer and are read
 * again by later searches.
 */
#include "FsegContext.h"

#include "FsegLog.h"
#include "ParamConversion.h"
#include "algframe/AlgLog.h"
#include "fseg/FsegInterface.h"

#include <algorithm>
#include <cstring>

namespace fseg
{

namespace
{

// Switches arrive as int32_t from the flat interface, so 2 or -1 is possible and is refused
// instead of being taken as true.
bool isSwitch(int32_t value)
{
    return value == 0 || value == 1;
}

constexpr uint64_t MAX_CUT_COVERAGE = 16;

} // namespace

// Copies the descriptor but not the pixels: the buffer behind pPixels must outlive the context.
// With a null strip the descriptor stays zeroed, so construction succeeds and verify reports
// FSEG_ERR_IMAGE.
CFsegContext::CFsegContext(const ALGImage* strip)
{
    if (strip)
        std::memcpy(&m_Image, strip, sizeof m_Image);
}

int32_t CFsegContext::verify() const
{
    if ((m_Image.dwFlags & ALG_HAS_BASIC) != ALG_HAS_BASIC || m_Image.dwFormat != ALG_FORMAT_PACKED30 ||
        !m_Image.pPixels)
        return FSEG_ERR_IMAGE;
    // StripImage holds its sizes as int. The limit also keeps the product below in range: (2^31 -
    // 1)^2 * 4 is still under 2^64.
    if (m_Image.nWidth > INT32_MAX || m_Image.nHeight > INT32_MAX)
        return FSEG_ERR_IMAGE;
    // A buffer announced smaller than its rows would be read past its end.
    if ((m_Image.dwFlags & ALG_HAS_BYTE_SIZE) &&
        uint64_t(m_Image.nByteSize) < uint64_t(m_Image.nWidth) * m_Image.nHeight * 4)
        return FSEG_ERR_IMAGE;
    if (!isSwitch(m_MediaType))
        return FSEG_ERR_MEDIA_TYPE;
    if (!isSwitch(m_UseFramesPositions))
        return FSEG_ERR_USE_POSITIONS;
    if (!isSwitch(m_AutoCropping))
        return FSEG_ERR_AUTO_CROPPING;
    if (!isSwitch(m_PhotoPacker))
        return FSEG_ERR_PHOTO_PACKER;
    if (!isSwitch(m_ImageOp))
        return FSEG_ERR_IMAGE_OP;
    return FSEG_OK;
}

// Returns from the enclosing method when verify gives a negative code; FSEG_OK lets it go on. The
// do/while makes the macro a single statement and keeps its local variable out of the method's
// scope.
#define FSEG_VERIFY_FIRST()                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        const int32_t code = verify();                                                                       \
        if (code < 0)                                                                                        \
            return code;                                                                                     \
    } while (0)

int32_t CFsegContext::setMediaType(int32_t mediaType)
{
    FSEG_VERIFY_FIRST();
    if (!isSwitch(mediaType))
        return FSEG_ERR_MEDIA_TYPE;
    m_MediaType = mediaType;
    return FSEG_OK;
}

// Hands the rows to the cutter whatever the switch says. A search is told to use them only when
// useFramesPositions(1) has put DPTT_FRAME_POSITIONS in the flags.
int32_t CFsegContext::setFramesPositions(int32_t count, const int32_t* rows)
{
    FSEG_VERIFY_FIRST();
    if (count <= 0 || !rows)
        return FSEG_ERR_POSITIONS;
    m_Decoupeur.setFramePositions(count, rows);
    return FSEG_OK;
}

int32_t CFsegContext::useFramesPositions(int32_t use)
{
    FSEG_VERIFY_FIRST();
    if (!isSwitch(use))
        return FSEG_ERR_USE_POSITIONS;
    m_UseFramesPositions = use;
    return FSEG_OK;
}

int32_t CFsegContext::useAutoCropping(int32_t use)
{
    FSEG_VERIFY_FIRST();
    if (!isSwitch(use))
        return FSEG_ERR_AUTO_CROPPING;
    m_AutoCropping = use;
    return FSEG_OK;
}

int32_t CFsegContext::usePhotoPacker(int32_t use)
{
    FSEG_VERIFY_FIRST();
    if (!isSwitch(use))
        return FSEG_ERR_PHOTO_PACKER;
    m_PhotoPacker = use;
    return FSEG_OK;
}

int32_t CFsegContext::useImageOp(int32_t use)
{
    FSEG_VERIFY_FIRST();
    if (!isSwitch(use))
        return FSEG_ERR_IMAGE_OP;
    m_ImageOp = use;
    return FSEG_OK;
}

// Builds a view on the caller's pixels without copying them. The casts to int rely on the limits
// checked by verify.
StripImage CFsegContext::strip() const
{
    StripImage image;
    image.pixels = static_cast<const uint32_t*>(m_Image.pPixels);
    image.width = int(m_Image.nWidth);
    image.height = int(m_Image.nHeight);
    return image;
}

// Turns the switches into the cutter's bit mask. With the default switches only
// DPTT_PHOTOS_OUBLIEES is set. The media type travels as a separate argument and m_ImageOp matters
// only when cutting, so neither appears here.
uint32_t CFsegContext::processingFlags() const
{
    uint32_t flags = 0;
    if (m_PhotoPacker == 1)
        flags |= DPTT_PHOTOS_OUBLIEES;
    if (m_UseFramesPositions == 1)
        flags |= DPTT_FRAME_POSITIONS;
    if (m_AutoCropping == 1)
        flags |= DPTT_DECADRAGE_VLS;
    return flags;
}

void CFsegContext::clear()
{
    m_Photos.clear();
}

int32_t CFsegContext::findPhotos(const SFsegParamDecoup* param)
{
    FSEG_VERIFY_FIRST();
    if (!param)
        return FSEG_ERR_NULL_PARAM;
    // Argument errors return before this point and leave the former list readable; from here on it
    // is gone.
    clear();
    // The mask is rebuilt for each search, so a switch changed since the last call takes effect.
    m_Decoupeur.setTypeTraitement(processingFlags());
    const ParamDecoup decoup = toParamDecoup(*param);
    m_Decoupeur.prepare(strip(), m_MediaType == 1, decoup);
    m_Decoupeur.search(decoup, m_Photos, SearchMode::Fine, param->nLongueurNominale, nullptr);
    // The cutting step does no bounds check of its own, so the found ranges must be brought inside
    // the strip first.
    keepPhotosOnStrip();
    return DecoupeListePhotos() ? FSEG_OK : FSEG_ERR_CONTEXT;
}

// Lays photos at a regular pitch without looking at the pixels. The strip is divided into slots
// separated by gaps, and a photo of the nominal length is centred in each slot.
int32_t CFsegContext::findPhotosMax(const SFsegParamDecoup* param)
{
    FSEG_VERIFY_FIRST();
    if (!param)
        return FSEG_ERR_NULL_PARAM;
    clear();
    const int64_t gap = param->dwTailleIntervue;
    const int64_t slot = param->dwTaillePhoto;
    const int64_t length = param->nLongueurNominale;
    // A further slot is started only while the last one ended below this limit, so the next end,
    // slotEnd + gap + slot, stays below the strip height. A positive limit means the first slot
    // fits too.
    const int64_t limit = int64_t(m_Image.nHeight) - slot - gap;
    // Slots that never advance would tile forever.
    if (limit <= 0 || slot + gap == 0)
        return FSEG_OK;
    int64_t slotBegin = gap / 2;
    int64_t slotEnd = 0;
    do
    {
        slotEnd = slotBegin + slot;
        SPhotoDecoupe photo;
        // Centres the photo on its slot. For a slot from 10 to 310 and a length of 280, the middle
        // is 160 and the photo runs from 20 to 300. A length above the slot size makes neighbours
        // overlap and may give a negative start.
        const int64_t begin = (slotBegin + slotEnd) / 2 - length / 2;
        photo.nDebut = clampToInt32(begin);
        photo.nFin = clampToInt32(begin + length);
        // Both sizes are provisional: DecoupeListePhotos replaces them with the length left after
        // trimming and the strip width.
        photo.nLargeur = clampToInt32(length);
        photo.nHauteur = param->nHauteurNominale;
        m_Photos.push_back(std::move(photo));
        slotBegin = slotEnd + gap;
    } while (slotEnd < limit);
    keepPhotosOnStrip();
    return DecoupeListePhotos() ? FSEG_OK : FSEG_ERR_CONTEXT;
}

// Takes the caller's frames in order, reading only nDebut and nFin. A frame over one edge is
// shifted inside with its length kept; one that still does not fit makes the whole call fail,
// where keepPhotosOnStrip would trim it.
int32_t CFsegContext::findPhotosFixed(int32_t count, const SFsegPhotoInfo* photos)
{
    FSEG_VERIFY_FIRST();
    if (count <= 0)
        return FSEG_ERR_COUNT;
    if (!photos)
        return FSEG_ERR_NULL_INFO;
    clear();
    const int64_t height = m_Image.nHeight;
    for (int32_t i = 0; i < count; ++i)
    {
        // On 1000 rows, -20 to 480 becomes 0 to 500, and 900 to 1100 moves back by 101 to become
        // 799 to 999. The largest end kept here is height - 1.
        int64_t begin = photos[i].nDebut;
        int64_t end = photos[i].nFin;
        if (begin < 0)
        {
            end -= begin;
            begin = 0;
        }
        else if (end >= height)
        {
            begin -= end - (height - 1);
            end = height - 1;
        }
        // A failed call leaves no half-made list behind.
        if (begin < 0 || end >= height || end <= begin)
        {
            clear();
            return FSEG_ERR_FRAME_RANGE;
        }
        SPhotoDecoupe photo;
        photo.nDebut = int32_t(begin);
        photo.nFin = int32_t(end);
        m_Photos.push_back(std::move(photo));
    }
    return DecoupeListePhotos() ? FSEG_OK : FSEG_ERR_CONTEXT;
}

// Only chooses an index: neither the parameter set nor the photo list changes. bestIndex is
// written even when no ratio suits, and then holds the negative value.
int32_t CFsegContext::findBestParamSet(const SFsegParamDecoup* param, const float* ratios, int32_t* bestIndex)
{
    FSEG_VERIFY_FIRST();
    if (!param)
        return FSEG_ERR_NULL_PARAM;
    if (!ratios || !bestIndex)
        return FSEG_ERR_RATIO;
    m_Decoupeur.setTypeTraitement(processingFlags());
    const int index = m_Decoupeur.chooseFilmSize(strip(), m_MediaType == 1, toParamDecoup(*param),
                                                 param->nLongueurNominale, param->nHauteurNominale, ratios);
    *bestIndex = index;
    return index < 0 ? FSEG_ERR_NO_RATIO : FSEG_OK;
}

int32_t CFsegContext::ajustParamSet(SFsegParamDecoup* param, const float* ratios, int32_t index)
{
    FSEG_VERIFY_FIRST();
    if (!param)
        return FSEG_ERR_NULL_PARAM;
    // The list must end with 0.0, since ratioCount reads up to it. An accepted index implies at
    // least one ratio, so ratios[0] is not zero when scaleParamSet divides by it.
    if (!ratios || index < 0 || index >= ratioCount(ratios))
        return FSEG_ERR_RATIO;
    scaleParamSet(*param, ratios, index);
    return FSEG_OK;
}

int32_t CFsegContext::getPhotoCount(int32_t* count) const
{
    FSEG_VERIFY_FIRST();
    if (!count)
        return FSEG_ERR_COUNT;
    *count = int32_t(m_Photos.size());
    return FSEG_OK;
}

int32_t CFsegContext::getPhotoInfo(int32_t index, SFsegPhotoInfo* info) const
{
    FSEG_VERIFY_FIRST();
    if (index < 0 || size_t(index) >= m_Photos.size())
        return FSEG_ERR_INDEX;
    if (!info)
        return FSEG_ERR_NULL_INFO;
    const SPhotoDecoupe& photo = m_Photos[size_t(index)];
    info->nDebut = photo.nDebut;
    info->nFin = photo.nFin;
    info->fQualite = float(photo.fQualite);
    info->nLargeur = photo.nLargeur;
    info->nHauteur = photo.nHauteur;
    return FSEG_OK;
}

int32_t CFsegContext::getCuttedImage(int32_t index, ALGImage* image) const
{
    FSEG_VERIFY_FIRST();
    if (index < 0 || size_t(index) >= m_Photos.size())
        return FSEG_ERR_INDEX;
    const SPhotoDecoupe& photo = m_Photos[size_t(index)];
    // The caller allocates the image from the sizes given by getPhotoInfo. 50 rows cut from a
    // strip 8 wide need a 50 x 8 image of exactly 1600 bytes; a larger buffer size is refused too.
    const uint64_t bytes = uint64_t(photo.pixels.size()) * 4;
    if (!image || (image->dwFlags & ALG_HAS_BASIC) != ALG_HAS_BASIC ||
        image->dwFormat != ALG_FORMAT_PACKED30 || int64_t(image->nWidth) != photo.nLargeur ||
        int64_t(image->nHeight) != photo.nHauteur || uint64_t(image->nByteSize) != bytes || !image->pPixels)
        return FSEG_ERR_IMAGE;
    // An empty vector may return a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (bytes)
        std::memcpy(image->pPixels, photo.pixels.data(), bytes);
    return FSEG_OK;
}

int32_t CFsegContext::setCallback(int32_t kind, void* function)
{
    FSEG_VERIFY_FIRST();
    return alg::setCallback(kind, function) ? FSEG_OK : FSEG_ERR_CALLBACK_KIND;
}

// Whatever a search produced, a photo is cut only from rows of the strip:
// it is moved inside with its length kept, then trimmed to the strip.
void CFsegContext::keepPhotosOnStrip()
{
    const int64_t height = m_Image.nHeight;
    std::vector<SPhotoDecoupe> kept;
    kept.reserve(m_Photos.size());
    for (SPhotoDecoupe& photo : m_Photos)
    {
        int64_t begin = photo.nDebut;
        int64_t end = photo.nFin;
        // Unlike in findPhotosFixed, both edges are tested in turn. On 1000 rows, -50 to 1100
        // first becomes 0 to 1150, then is trimmed to 0 to 1000.
        if (begin < 0)
        {
            end -= begin;
            begin = 0;
        }
        if (end > height)
        {
            begin = std::max<int64_t>(begin - (end - height), 0);
            end = height;
        }
        // Drops empty and reversed ranges, such as those a negative nominal length gives.
        // DecoupeListePhotos converts lengths to unsigned, so a negative one would become huge.
        if (end <= begin)
            continue;
        photo.nDebut = int32_t(begin);
        photo.nFin = int32_t(end);
        kept.push_back(std::move(photo));
    }
    m_Photos = std::move(kept);
}

bool CFsegContext::DecoupeListePhotos()
{
    const StripImage source = strip();
    const size_t width = size_t(source.width);
    // Overlapping photos may cover the strip several times over, but a list
    // that would need more than MAX_CUT_COVERAGE strips is refused.
    uint64_t pixelsToCut = 0;
    for (const SPhotoDecoupe& photo : m_Photos)
        pixelsToCut += uint64_t(photo.longueur()) * width;
    // The total is checked before anything is allocated. On 1000 rows, 16 photos of 999 rows make
    // 15984 and pass; 17 make 16983, above 16000, and are refused.
    if (pixelsToCut > MAX_CUT_COVERAGE * uint64_t(source.height) * width)
    {
        FSEG_LOG2("DecoupeListePhotos : %d photos couvrent trop de lignes", int(m_Photos.size()));
        clear();
        return false;
    }
    try
    {
        for (size_t index = 0; index < m_Photos.size(); ++index)
        {
            SPhotoDecoupe& photo = m_Photos[index];
            const size_t length = size_t(photo.longueur());
            photo.nLargeur = int32_t(length);
            photo.nHauteur = int32_t(width);
            // The byte count saturates at INT32_MAX for very large cuts; pixels.size() remains the
            // exact measure.
            photo.nTailleOctets = clampToInt32(int64_t(width * length * 4));
            // The photo turns a quarter turn: the film runs along the cut image's
            // width. Every pixel is written, so the image needs no clearing first.
            photo.pixels.clear();
            photo.pixels.resize(width * length);
            coupeQuartDeTour(source.pixels, width, size_t(photo.nDebut), length, m_ImageOp == 1,
                             photo.pixels.data());
            FSEG_LOG0("DecoupeListePhotos --> photo %d (%d,%d) [longueur = %d]\n", int(index), photo.nDebut,
                      photo.nFin, int(length));
        }
    }
    catch (...)
    {
        // An allocation may fail after some photos are cut. Emptying the list keeps the getters
        // from showing photos that have no image.
        clear();
        throw;
    }
    return true;
}

} // namespace fseg
